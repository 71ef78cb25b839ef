/*
 * Builds a modeless, always-on-top find window over a DBAdvMemo and drives an EditorSearch bound
 * to that editor. The search text and the three matching options feed two paths. Typing or
 * toggling re-highlights every occurrence. The buttons run one selecting search from the current
 * selection, turning to the text's edge after a miss when wrapping is on. Highlights live only
 * while the dialog is shown: showing the dialog draws them and hiding it clears them. The member
 * m_restartAtEdge carries the outcome of one search into the next, so a search that found nothing
 * makes the next one start at the start or end of the text.
 */
#include "FindDialog.h"

#include "DialogControls.h"
#include "UserPrompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using DialogControls::button;
using DialogControls::checkBox;

// Qt::WindowStaysOnTopHint keeps the dialog above the editor while the user goes back to typing in
// it.
FindDialog::FindDialog(DBAdvMemo *editor, UserPrompts *prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_editor(editor)
    , m_search(editor)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("AdvFindDialog1"));
    setWindowTitle(QStringLiteral("find"));
    // Non-modal, so the editor stays usable while the dialog is open.
    setModal(false);

    auto *label = new QLabel(QStringLiteral("Suche ..."), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("EditSuche"));
    label->setBuddy(m_text);

    m_matchCase = checkBox(QStringLiteral("&Groß- / Kleinschreibung"), "CbGrossKlein", this);
    m_wholeWords = checkBox(QStringLiteral("Nur ganze Wörter"), "CbGanzeWoerter", this);
    m_wrap = checkBox(QStringLiteral("umbrechen am Ende"), "CbUmbrechen", this);

    auto *direction = new QGroupBox(QStringLiteral(" Richtung "), this);
    direction->setObjectName(QStringLiteral("GrpRichtung"));
    m_up = new QRadioButton(QStringLiteral("nach oben"), direction);
    m_up->setObjectName(QStringLiteral("RbNachOben"));
    m_down = new QRadioButton(QStringLiteral("nach unten"), direction);
    m_down->setObjectName(QStringLiteral("RbNachUnten"));
    // Downwards is the starting direction; search() reads it on every call.
    m_down->setChecked(true);
    auto *directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    // These extra options sit in their own widget so that toggleMore can show and hide them as one
    // block; they start hidden.
    m_moreOptions = new QWidget(this);
    m_moreOptions->setObjectName(QStringLiteral("MehrOptionen"));
    m_expression = checkBox(QStringLiteral("Ausdruck"), "CbAusdruck", m_moreOptions);
    m_closeOnHit = checkBox(QStringLiteral("schliessen / gefunden"), "CbSchliessen", m_moreOptions);
    // With one document open there is no next file to go on to; the option is kept for its place.
    m_nextFile = checkBox(QStringLiteral("weiter mit nächster Datei"), "CbNaechsteDatei", m_moreOptions);
    auto *moreLayout = new QVBoxLayout(m_moreOptions);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->addWidget(m_expression);
    moreLayout->addWidget(m_closeOnHit);
    moreLayout->addWidget(m_nextFile);
    m_moreOptions->hide();

    auto *find = button(QStringLiteral("Suche"), "BtnSuche", this);
    find->setDefault(true);
    auto *previous = button(QStringLiteral("vorherige"), "BtnVorherige", this);
    auto *bookmark = button(QStringLiteral("setze Marker"), "BtnSetzeMarker", this);
    auto *close = button(QStringLiteral("&schliessen"), "BtnSchliessen", this);
    m_more = button(QStringLiteral("more"), "BtnMehr", this);

    auto *options = new QVBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWords);
    options->addWidget(m_wrap);
    options->addWidget(m_moreOptions);
    options->addStretch();
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {find, previous, bookmark, close, m_more})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addLayout(options, 1, 0);
    grid->addWidget(direction, 1, 1, Qt::AlignTop);
    // The button column spans both grid rows, beside the text row and the options row.
    grid->addLayout(buttons, 0, 2, 2, 1);

    // A miss still sends the next search to the edge when the text was changed meanwhile.
    connect(m_text, &QLineEdit::textChanged, this, &FindDialog::refreshHighlights);
    // Only the options that change what counts as a match re-highlight; wrap and direction affect
    // only the selecting search.
    for (QCheckBox *box : {m_matchCase, m_wholeWords, m_expression})
        connect(box, &QCheckBox::toggled, this, &FindDialog::refreshHighlights);
    connect(find, &QPushButton::clicked, this, [this] { search(false); });
    connect(previous, &QPushButton::clicked, this, [this] { search(true); });
    // The bookmark goes on the editor's caret line and does not depend on the search text.
    connect(bookmark, &QPushButton::clicked, this, [this] { m_editor->toggleBookmark(m_editor->caretLine()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_more, &QPushButton::clicked, this, &FindDialog::toggleMore);
}

void FindDialog::setSearchText(const QString &text)
{
    m_text->setText(text);
}

EditorSearch::Options FindDialog::options() const
{
    // Brace-initialises EditorSearch::Options from match case, whole words and expression, in that
    // order; wrap and close-on-hit are read in search() instead.
    return {m_matchCase->isChecked(), m_wholeWords->isChecked(), m_expression->isChecked()};
}

void FindDialog::refreshHighlights()
{
    // Uses the live text and options, so every keystroke or toggle redraws the full set of
    // occurrences.
    m_search.highlightOccurrences(m_text->text(), options());
}

void FindDialog::toggleMore()
{
    // The current visibility decides the new one, so each click flips between shown and hidden.
    const bool show = m_moreOptions->isHidden();
    m_moreOptions->setVisible(show);
    m_more->setText(show ? QStringLiteral("weniger") : QStringLiteral("more"));
    // Resizes the dialog to fit, so it grows and shrinks with the extra options.
    adjustSize();
}

bool FindDialog::searchFrom(bool forward, long from)
{
    return m_search.findAndSelect(m_text->text(), options(), forward, from);
}

bool FindDialog::search(bool reverse)
{
    // An empty search text neither searches nor prompts, and m_restartAtEdge keeps its value.
    if (m_text->text().isEmpty())
        return false;
    // Direction is the radio choice flipped by `reverse`: with "nach unten" checked, "vorherige"
    // gives forward == false, an upward search.
    const bool forward = m_down->isChecked() != reverse;
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The edge is 0 for a forward search and the text length for a backward one; for example, with
    // 500 characters, a backward search that restarts begins at 500.
    const long edge = forward ? 0 : end;
    long from = edge;
    // Normally the search continues past the current selection: from its end going forward, so the
    // hit already selected is skipped, or from its start going backward.
    if (!m_restartAtEdge) {
        from = forward ? m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)
                       : m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    }
    bool found = searchFrom(forward, from);
    // The "Text Not Found" box is shown for the first miss even when wrapping then goes on to
    // search from the edge.
    if (!found) {
        if (m_prompts)
            m_prompts->showInformation(windowTitle(), QStringLiteral("Text Not Found"));
        // The wrapped search starts from the same edge a restart would use and shows the box a
        // second time if it also misses.
        if (m_wrap->isChecked()) {
            found = searchFrom(forward, edge);
            if (!found && m_prompts)
                m_prompts->showInformation(windowTitle(), QStringLiteral("Text Not Found"));
        }
    }
    // A final miss makes the next call start at the edge even with wrapping off, so pressing again
    // after a miss searches from the top (or bottom).
    m_restartAtEdge = !found;
    if (found) {
        // A hit moves focus to the editor so the user can work on the selected match straight
        // away.
        m_editor->activateWindow();
        m_editor->setFocus();
        // With close-on-hit checked, the dialog closes after the first successful search, and
        // hideEvent then clears the highlights.
        if (m_closeOnHit->isChecked())
            close();
    }
    return found;
}

void FindDialog::showEvent(QShowEvent *e)
{
    // Runs after the base class has shown the dialog, so the highlights match the text already
    // present, for example text set through setSearchText.
    QDialog::showEvent(e);
    refreshHighlights();
}

void FindDialog::hideEvent(QHideEvent *e)
{
    // Clears before the base hide, so no occurrence highlights stay behind in the editor once the
    // dialog is gone.
    m_search.clearOccurrenceHighlights();
    QDialog::hideEvent(e);
}
