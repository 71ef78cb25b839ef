// TForm1's execute button: save what is pending and hand the statement to the runner; the
// runner's outcome reaches the message panel, the sounds and the result view through wireRunner().

#include "FrmlMain.h"

#include "AdsQuery.h"
#include "CodePage.h"
#include "DataSource.h"
#include "MessagePanel.h"
#include "SoundPlayer.h"
#include "StatementNavigator.h"
#include "StatementRunner.h"
#include "StatementTable.h"
#include "UserPrompts.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

void TForm1::BtnSQLausfuehrenClick()
{
    DBAdvGlowNavigator1->setFocus();
    MessageMemo->clearLines();
    if (!saveBeforeRun())
        return; // a refused post has shown its banner; nothing runs
    // The stored text runs, not the editor's.
    m_runner->run(sAlias, CodePage::toUnicode(Tbl_SQLDatenbank->fieldAsBytes(QStringLiteral("SQL_BEFEHL"))));
}

void TForm1::wireRunner()
{
    connect(m_runner, &StatementRunner::succeeded, this, [this](const StatementRunner::Outcome &outcome) {
        MessageMemo->showSuccess(outcome.messageLines.join(u'\n'));
        m_sounds->play(QStringLiteral("OK"));
        // A statement without result set leaves the view with what it showed.
        if (outcome.hasResultSet)
            DS_QryErgebnis->setDataSet(QRY);
    });
    connect(m_runner, &StatementRunner::failed, this, [this](const QString &text) {
        MessageMemo->showFailure(text);
        m_sounds->play(QStringLiteral("ERROR"));
    });
}

// The record's alias becomes the current one and a pending change is posted; a record without
// alias is completed with the current alias and the label field and saved.
bool TForm1::saveBeforeRun()
{
    const QString alias = Tbl_SQLDatenbank->fieldAsString(QStringLiteral("ALIASNAME"));
    if (!alias.isEmpty()) {
        sAlias = alias;
        return !Tbl_SQLDatenbank->isEditing() || Tbl_SQLDatenbank->post();
    }
    if (!Tbl_SQLDatenbank->isEditing() && !Tbl_SQLDatenbank->edit()) {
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
