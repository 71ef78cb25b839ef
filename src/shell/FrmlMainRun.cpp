// TForm1's execute button: save what is pending, re-point the execution connection, run the
// statement and show its result or its error.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "CodePage.h"
#include "DataSource.h"
#include "MessagePanel.h"
#include "SoundPlayer.h"
#include "StatementNavigator.h"
#include "StatementRun.h"
#include "StatementTable.h"
#include "UserPrompts.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool hasPendingChange(const StatementTable &table)
{
    return table.state() == StatementTable::State::Edit || table.state() == StatementTable::State::Insert;
}

} // namespace

void TForm1::BtnSQLausfuehrenClick()
{
    DBAdvGlowNavigator1->setFocus();
    MessageMemo->clearLines();

    if (!saveBeforeRun())
        return; // a refused post has shown its banner; nothing runs

    const auto fail = [this](const QString &text) {
        MessageMemo->showFailure(text);
        m_sounds->play(QStringLiteral("ERROR"));
    };

    AdsConnectionErgebnisAbfrage->disconnectFromDatabase();
    AdsConnectionErgebnisAbfrage->setAliasName(sAlias);
    if (!AdsConnectionErgebnisAbfrage->connectToDatabase()) {
        fail(AdsConnectionErgebnisAbfrage->errorText());
        return;
    }

    const QString sql = CodePage::toUnicode(Tbl_SQLDatenbank->fieldAsBytes(QStringLiteral("SQL_BEFEHL")));
    StatementRun run;
    const StatementRun::Outcome outcome = run.execute(*QRY, AdsConnectionErgebnisAbfrage->database(), sql);
    if (!outcome.ok) {
        fail(outcome.messageLines.join(u'\n'));
        return;
    }
    MessageMemo->showSuccess(outcome.messageLines.join(u'\n'));
    m_sounds->play(QStringLiteral("OK"));
    // A statement without result set leaves the view with what it showed.
    if (QRY->hasResultSet())
        DS_QryErgebnis->setDataSet(QRY);
}

// The record's alias becomes the current one and a pending change is posted; a record without
// alias is completed with the current alias and the label field and saved.
bool TForm1::saveBeforeRun()
{
    const QString alias = Tbl_SQLDatenbank->fieldAsString(QStringLiteral("ALIASNAME"));
    if (!alias.isEmpty()) {
        sAlias = alias;
        return !hasPendingChange(*Tbl_SQLDatenbank) || Tbl_SQLDatenbank->post();
    }
    if (!hasPendingChange(*Tbl_SQLDatenbank) && !Tbl_SQLDatenbank->edit()) {
        m_prompts->showError(Tbl_SQLDatenbank->lastError());
        return false;
    }
    Tbl_SQLDatenbank->setFieldString(QStringLiteral("ALIASNAME"), sAlias);
    Tbl_SQLDatenbank->setFieldString(QStringLiteral("SUCHBEGRIFF"), EditBezeichnung->text());
    Tbl_SQLDatenbank->setFieldDateTime(QStringLiteral("GEAENDERT"), QDateTime::currentDateTime());
    if (!Tbl_SQLDatenbank->post())
        return false;
    m_sounds->play(QStringLiteral("GESPEICHERT"));
    AnzeigeAktualisieren();
    return true;
}
