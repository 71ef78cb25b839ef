// TForm1's full-text search: the entry and its caption in the upper panel, the search itself
// (run by FullTextSearch, bound into the result view here) and the way from a hit back to its
// statement by a double-click on the grid.

#include "FrmlMain.h"

#include "AdsQuery.h"
#include "DataSource.h"
#include "FullTextSearch.h"
#include "ResultView.h"
#include "SearchEntry.h"
#include "SoundPlayer.h"
#include "StatementNavigator.h"
#include "StatementTable.h"
#include "UserPrompts.h"

#include <QLabel>
#include <QPushButton>

namespace {

// A term starts a search from three characters on, blanks included.
bool longEnough(const QString &term)
{
    return term.size() > 2;
}

} // namespace

void TForm1::buildSearchControls(QWidget *panel)
{
    auto *label = new QLabel(QStringLiteral("Volltextsuche\nVollständigen Suchbegriff eingeben und\n"
                                            "mit doppelklick oder ENTER-Taste ausführen"),
                             panel);
    label->setObjectName(QStringLiteral("LMDLabel3"));
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(11);
    captionFont.setBold(true);
    label->setFont(captionFont);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    label->setGeometry(662, 11, 246, 44);

    Edit_Suchbegriff = new SearchEntry(panel);
    QFont entryFont(QStringLiteral("Arial"));
    entryFont.setPixelSize(13);
    entryFont.setBold(true);
    Edit_Suchbegriff->setFont(entryFont);
    Edit_Suchbegriff->setFrame(false);
    Edit_Suchbegriff->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    Edit_Suchbegriff->setGeometry(662, 58, 279, 21);
    setTabOrder(EditBezeichnung, Edit_Suchbegriff);
}

void TForm1::wireSearch()
{
    m_search = new FullTextSearch(AdsConnection_GLOBAL, this, this);
    connect(m_search, &FullTextSearch::succeeded, this, [this](AdsQuery *query) {
        DS_QryErgebnis->setDataSet(query);
        m_sounds->play(QStringLiteral("OK"));
    });
    connect(m_search, &FullTextSearch::failed, this, [this](const QString &text) { m_prompts->showError(text); });
    connect(Edit_Suchbegriff, &SearchEntry::keyReleased, this, &TForm1::Edit_SuchbegriffKeyUp);
    connect(Edit_Suchbegriff, &SearchEntry::doubleClicked, this, &TForm1::Edit_SuchbegriffDblClick);
    connect(ResultPane, &ResultView::gridDoubleClicked, this, [this] { DBGrid1DblClick(); });
}

AdsQuery *TForm1::QrySuche() const
{
    return m_search ? m_search->QrySuche() : nullptr;
}

void TForm1::Edit_SuchbegriffKeyUp(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !longEnough(Edit_Suchbegriff->text()))
        return;
    VolltextsucheAusfuehren();
    // After a failed search the entry keeps the focus, so the term can be corrected.
    if (m_search->lastRunSucceeded())
        DBAdvGlowNavigator1->setFocus();
}

void TForm1::Edit_SuchbegriffDblClick()
{
    if (longEnough(Edit_Suchbegriff->text()))
        VolltextsucheAusfuehren();
}

void TForm1::VolltextsucheAusfuehren()
{
    m_search->run(Edit_Suchbegriff->text());
}

void TForm1::DBGrid1DblClick()
{
    AdsQuery *hits = QrySuche();
    if (!hits)
        return; // no search yet: nothing to go to
    const bool wasEditing = Tbl_SQLDatenbank->isEditing();
    if (!Tbl_SQLDatenbank->setOrderByKeyFields(QStringLiteral("SUCHBEGRIFF"))) {
        // A refused post of the pending change has shown its banner already.
        if (!(wasEditing && Tbl_SQLDatenbank->isEditing()))
            m_prompts->showError(Tbl_SQLDatenbank->lastError());
        return;
    }
    const int field = hits->fieldIndex(QStringLiteral("SUCHBEGRIFF"));
    if (field < 0) {
        m_prompts->showError(QStringLiteral("Feld SUCHBEGRIFF nicht gefunden."));
        return;
    }
    if (hits->currentRow() < 0)
        return; // a search without hits
    // A label that no statement has any more (relabelled or deleted) leaves the table where it is.
    static_cast<void>(Tbl_SQLDatenbank->seek(hits->fieldValue(field).toString()));
}
