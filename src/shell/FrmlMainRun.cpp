// TForm1's execute button: save what is pending and hand the statement to the runner; the
// runner's outcome reaches the message panel, the sounds and the result view through wireRunner().
// While a statement runs, the button and Escape stop it.

#include "FrmlMain.h"

#include "AdsQuery.h"
#include "CodePage.h"
#include "DBAdvMemo.h"
#include "DBAdvMemoErrorMark.h"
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
#include <QApplication>
#include <QKeyEvent>

namespace {

// Escape stops the run whichever widget of the window has the focus; editors that bind Escape
// themselves (the SQL editor's completion) do not get it while a statement runs.
class EscapeStopsRun : public QObject
{
public:
    EscapeStopsRun(QWidget *window, StatementRunner *runner)
        : QObject(window)
        , m_window(window)
        , m_runner(runner)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (key->key() != Qt::Key_Escape || !widget || widget->window() != m_window || !m_runner->isRunning())
            return false;
        // Claiming the override keeps window shortcuts off the key; the press itself stops the run.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_runner->cancel();
        return true;
    }

private:
    QWidget *m_window;
    StatementRunner *m_runner;
};

} // namespace

void TForm1::BtnSQLausfuehrenClick()
{
    if (m_runner->isRunning()) {
        m_runner->cancel();
        return;
    }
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

    auto *errorMark = new ErrorMark(DBAdvMemo1);
    connect(m_runner, &StatementRunner::errorAt, errorMark, &ErrorMark::show);
    auto *escape = new EscapeStopsRun(this, m_runner);
    const QString caption = BtnSQLausfuehren->text();
    connect(m_runner, &StatementRunner::started, this, [this, escape, errorMark] {
        errorMark->clear();
        qApp->installEventFilter(escape);
        BtnSQLausfuehren->setText(QStringLiteral("SQL - abbrechen"));
        MessageMemo->showProgress(StatementRunner::runningLine(0, locale()));
    });
    connect(m_runner, &StatementRunner::elapsed, this, [this](double seconds) {
        MessageMemo->showProgress(StatementRunner::runningLine(seconds, locale()));
    });
    connect(m_runner, &StatementRunner::finished, this, [this, escape, caption] {
        qApp->removeEventFilter(escape);
        BtnSQLausfuehren->setText(caption);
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
