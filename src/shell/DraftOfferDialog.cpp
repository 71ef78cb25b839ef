/*
 * Shows the drafts as a list beside a read-only preview and turns the user's button into a Choice.
 * choose() loads the offers, clears the previous choice and runs the dialog modally. Each button,
 * and a double-click on the list, goes through finish(), which records the action together with
 * the list's current row and closes the dialog. Changing the row repaints the preview and tints
 * the lines the draft removes or adds.
 */
#include "DraftOfferDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

DraftOfferDialog::DraftOfferDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DraftOfferDialog"));
    setWindowTitle(QStringLiteral("Nicht gespeicherte Entwürfe"));
    resize(900, 520);

    auto *intro = new QLabel(QStringLiteral(
        "Beim letzten Mal wurden diese Änderungen nicht gespeichert. Ein wiederhergestellter Entwurf "
        "steht danach im Editor und wird erst beim Speichern in die Bibliothek geschrieben."), this);
    intro->setWordWrap(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DraftList"));
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("DraftPreview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    m_preview->setFont(mono);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_list);
    splitter->addWidget(m_preview);
    // The starting widths give the preview two parts and the list one part.
    splitter->setSizes({300, 600});

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *restore = buttons->addButton(QStringLiteral("Wiederherstellen"), QDialogButtonBox::AcceptRole);
    restore->setObjectName(QStringLiteral("DraftRestore"));
    QPushButton *discard = buttons->addButton(QStringLiteral("Verwerfen"), QDialogButtonBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("DraftDiscard"));
    QPushButton *later = buttons->addButton(QStringLiteral("Später"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("DraftLater"));
    // Restore is the default button, so Return restores the highlighted draft.
    restore->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &DraftOfferDialog::showPreview);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { finish(Action::Restore); });
    connect(restore, &QPushButton::clicked, this, [this] { finish(Action::Restore); });
    connect(discard, &QPushButton::clicked, this, [this] { finish(Action::Discard); });
    connect(later, &QPushButton::clicked, this, [this] { finish(Action::Later); });
}

void DraftOfferDialog::setOffers(const QList<DraftOffer> &offers)
{
    m_offers = offers;
    m_list->clear();
    for (const DraftOffer &offer : offers)
        m_list->addItem(offer.title);
    // Selecting row 0 fires currentRowChanged, which fills the preview; with no offers the row is
    // -1 and the preview stays empty.
    m_list->setCurrentRow(offers.isEmpty() ? -1 : 0);
}

DraftOfferPrompt::Choice DraftOfferDialog::choose(const QList<DraftOffer> &offers)
{
    setOffers(offers);
    // The reset means that closing the dialog another way, such as with Escape, returns Later with
    // index -1 instead of the previous answer.
    m_choice = {};
    exec();
    return m_choice;
}

void DraftOfferDialog::showPreview(int row)
{
    m_preview->clear();
    // This guard covers the -1 that an emptied list reports and any row beyond the stored offers.
    if (row < 0 || row >= m_offers.size())
        return;
    m_preview->setPlainText(m_offers.at(row).preview);
    // Removed lines in red, added ones in green, as people read a change.
    for (QTextBlock block = m_preview->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextCharFormat format;
        // Only lines with the two-character prefix "- " or "+ " get a background; kept lines,
        // which start with two spaces, are skipped.
        if (text.startsWith(QStringLiteral("- ")))
            format.setBackground(QColor(255, 220, 220));
        else if (text.startsWith(QStringLiteral("+ ")))
            format.setBackground(QColor(215, 245, 215));
        else
            continue;
        QTextCursor cursor(block);
        // Line wrapping is off, so each block is a single visual line and LineUnderCursor tints
        // the whole of it.
        cursor.select(QTextCursor::LineUnderCursor);
        cursor.mergeCharFormat(format);
    }
}

void DraftOfferDialog::finish(Action action)
{
    // The index is the list's row at the moment of the click, so it points into the offers given
    // to the most recent setOffers.
    m_choice = {action, m_list->currentRow()};
    // Later rejects and the other two actions accept; choose() ignores exec()'s result and returns
    // m_choice.
    if (action == Action::Later)
        reject();
    else
        accept();
}
