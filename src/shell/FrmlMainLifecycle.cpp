// TForm1's creation and close sequences.

#include "FrmlMain.h"

#include "StatementRunner.h"

#include "AccessLock.h"
#include "AccessLockDialog.h"
#include "AdsConnection.h"
#include "AliasCatalogue.h"
#include "AliasChooser.h"
#include "DBAdvMemo.h"
#include "OfficeStatusBar.h"
#include "SettingsFile.h"
#include "SnippetFile.h"
#include "SnippetModel.h"
#include "SoundPlayer.h"
#include "DraftJournal.h"
#include "SqlStyler.h"
#include "StatementRunner.h"
#include "StatementTable.h"
#include "TextRoutines.h"
#include "UserPrompts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

namespace {

// The version file is looked up by its bare name in the working directory.
const QString kVersionFile = QStringLiteral("oxnet_sql_editor.exe");

} // namespace

// The creation sequence, in order. The completion list comes early: it needs nothing that can
// fail, and the editor must have it even when a later step stops the sequence. A row without a
// function waits for the feature that fills it in.
const QList<TForm1::CreationStep> &TForm1::creationSteps()
{
    static const QList<CreationStep> steps = {
        {QStringLiteral("randomSeed"), &TForm1::seedRandom},
        {QStringLiteral("editorFont"), &TForm1::setEditorFont},
        {QStringLiteral("completionList"), &TForm1::fillCompletionList},
        {QStringLiteral("versionText"), &TForm1::showVersion},
        {QStringLiteral("chooserColour"), nullptr}, // the statement chooser joins with the statement selection
        {QStringLiteral("aliasCatalogue"), &TForm1::readAliasCatalogue},
        {QStringLiteral("libraryConnection"), &TForm1::connectLibrary},
        {QStringLiteral("paths"), &TForm1::setPaths},
        {QStringLiteral("settings"), &TForm1::readSettings},
        {QStringLiteral("accessLock"), &TForm1::runAccessLock},
        {QStringLiteral("termination"), &TForm1::requestTerminationIfCancelled},
        {QStringLiteral("statementTable"), &TForm1::openStatementTable},
        {QStringLiteral("locateStatement"), &TForm1::locateRememberedStatement},
        {QStringLiteral("draftJournal"), &TForm1::openDraftJournal},
        {QStringLiteral("executionAlias"), &TForm1::pointExecutionConnection},
        {QStringLiteral("snippetList"), &TForm1::loadSnippets},
    };
    return steps;
}

QStringList TForm1::creationStepNames()
{
    QStringList names;
    for (const CreationStep &step : creationSteps())
        names << step.name;
    return names;
}

void TForm1::FormCreate()
{
    for (const CreationStep &step : creationSteps()) {
        if (!step.run)
            continue;
        const Status status = (this->*step.run)();
        if (!status) {
            // The rest of the sequence is skipped; the window still opens with what is set up.
            m_prompts->showError(status.error());
            return;
        }
    }
}

Status TForm1::seedRandom()
{
    m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    return {};
}

Status TForm1::setEditorFont()
{
    DBAdvMemo1->setEditorFont(QStringLiteral("Fixedsys"), 10);
    return {};
}

Status TForm1::fillCompletionList()
{
    AdvSQLMemoStyler1->appendKeyWordsToAutoCompletion();
    DBAdvMemo1->setCompletionEntries(AdvSQLMemoStyler1->autoCompletionList());
    return {};
}

Status TForm1::showVersion()
{
    AdvOfficeStatusBar1->setPanelText(
        2, QStringLiteral("<P align = \"center\">SQL-Engine Vers. ") + DATEIVERSION(kVersionFile));
    return {};
}

Status TForm1::readAliasCatalogue()
{
    AliaseEinlesen();
    return {};
}

Status TForm1::connectLibrary()
{
    AdsConnection_GLOBAL->disconnectFromDatabase();
    AdsConnection_GLOBAL->setAliasName(sAlias);
    if (!AdsConnection_GLOBAL->connectToDatabase())
        return errorResult(AdsConnection_GLOBAL->errorText());
    // A shared library on a server carries the full-text predicate in its own schema. A role
    // that may not create it still gets its library: a search then reports the engine's words.
    if (AdsConnection_GLOBAL->engine() == AdsConnection::Engine::PostgreSQL)
        AdsConnection_GLOBAL->ensurePgContainsFunction();
    return {};
}

Status TForm1::setPaths()
{
    const SuitePaths paths = suitePaths(m_startup.programPath, QDir::separator());
    sPfadOXNetLocal = paths.oxnetLocal;
    sPfadMemosLocal = paths.memosLocal;
    return {};
}

Status TForm1::readSettings()
{
    const Result<SettingsFile::Values> settings = SettingsFile::read(SettingsFile::pathIn(sPfadMemosLocal));
    if (!settings)
        return errorResult(settings.error());
    const SettingsFile::Values &values = *settings;
    if (values.fileExisted) {
        // The slider takes only values of its range; anything else leaves it where it is.
        if (values.sliderCodeList >= Slider1->minimum() && values.sliderCodeList <= Slider1->maximum())
            Slider1->setValue(values.sliderCodeList);
        m_rememberedId = values.adtId;
    }
    m_settingsRead = true;
    m_snippetItemHeight = Slider1->value();
    return {};
}

// Internal workstations pass without a prompt; elsewhere the code of the day or a fixed code is
// asked for. A refusal or ABBRUCH lets the rest of the sequence run and ends the program after it.
Status TForm1::runAccessLock()
{
    AccessLock lock(QFileInfo(m_startup.programPath).absolutePath(), sPfadMemosLocal, m_startup.clock);
    const Result<bool> internal = lock.IstInternerArbeitsplatz(AdsConnection_GLOBAL->database());
    if (!internal)
        return errorResult(internal.error());
    if (*internal)
        return {};
    AccessCodePrompt::Answer answer;
    if (m_startup.accessCodePrompt) {
        answer = m_startup.accessCodePrompt->ask();
    } else {
        AccessLockDialog dialog(this);
        answer = dialog.ask();
    }
    if (answer.button == AccessLock::ButtonAbbruch) {
        L_Abbruch = true;
        return {};
    }
    if (answer.button != AccessLock::ButtonOk)
        return {};
    const bool accepted = lock.accepts(answer.text);
    sTagespasswort = lock.tagespasswort();
    if (!accepted) {
        MeldungEinblenden(QStringLiteral("Zugang verweigert"),
                          QStringLiteral("Das eingegebene Tagespasswort ist falsch. Das Programm wird beendet."),
                          QStringLiteral("Stop"), QStringLiteral("ERROR"), 2000, 4000);
        m_sounds->play(QStringLiteral("ABGEBROCHEN"));
        m_terminationRequested = true;
    }
    return {};
}

Status TForm1::requestTerminationIfCancelled()
{
    if (L_Abbruch)
        m_terminationRequested = true;
    return {};
}

Status TForm1::openStatementTable()
{
    Tbl_SQLDatenbank->setDatabase(AdsConnection_GLOBAL->database());
    if (!Tbl_SQLDatenbank->open())
        return errorResult(Tbl_SQLDatenbank->lastError());
    return {};
}

Status TForm1::locateRememberedStatement()
{
    Tbl_SQLDatenbank->locate(m_rememberedId);
    return {};
}

Status TForm1::pointExecutionConnection()
{
    AdsConnectionErgebnisAbfrage->disconnectFromDatabase();
    AdsConnectionErgebnisAbfrage->setAliasName(Tbl_SQLDatenbank->fieldAsString(QStringLiteral("ALIASNAME")));
    return {};
}

Status TForm1::loadSnippets()
{
    const Result<QList<SnippetBlock>> snippets = SnippetFile::read(SnippetFile::fileName());
    if (!snippets)
        return errorResult(snippets.error());
    AdvCodeList1Blocks->appendBlocks(*snippets);
    m_snippetsLoaded = true;
    return {};
}

bool TForm1::FormClose()
{
    if (L_SQLCodeListe_wurde_verändert) {
        if (!writeSnippets() || !postPendingEdit())
            return false;
    }
    return writeSettings();
}

bool TForm1::writeSnippets()
{
    // A list that was never loaded lacks the file's blocks: writing it would wipe them.
    if (!m_snippetsLoaded)
        return true;
    if (const Status written = SnippetFile::write(SnippetFile::fileName(), AdvCodeList1Blocks->blocks()); !written) {
        m_prompts->showError(written.error());
        return false;
    }
    return true;
}

bool TForm1::postPendingEdit()
{
    if (!Tbl_SQLDatenbank->isEditing())
        return true;
    if (!Tbl_SQLDatenbank->post())
        return leaveWithDraft(); // the refusal has shown its banner
    m_sounds->play(QStringLiteral("GESPEICHERT"));
    // The pause lets the save sound be heard before the window goes; it takes no input.
    QEventLoop pause;
    QTimer::singleShot(m_startup.closeSavePauseMs, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

// The edit could not be stored (a dead library connection can refuse every post): the user may
// still leave, and the change stays in the draft journal, offered again at the next start.
bool TForm1::leaveWithDraft()
{
    const QString label = EditBezeichnung->text();
    if (m_drafts) {
        m_drafts->snapshotNow();
        m_drafts->waitForWrites();
    }
    const bool kept = m_drafts && !m_drafts->entries().isEmpty();
    const QString text = kept ? QStringLiteral("Die Änderung an „%1“ konnte nicht gespeichert werden. Trotzdem beenden? "
                                               "Sie bleibt als Entwurf erhalten und wird beim nächsten Start angeboten.")
                              : QStringLiteral("Die Änderung an „%1“ konnte nicht gespeichert werden und auch nicht als "
                                               "Entwurf aufbewahrt werden. Trotzdem beenden? Sie geht dann verloren.");
    return m_prompts->confirm(QStringLiteral("Nicht gespeichert"), text.arg(label));
}

bool TForm1::writeSettings()
{
    if (sPfadMemosLocal.isEmpty()) {
        // Creation stopped before the paths were known; they depend on nothing that can fail.
        const SuitePaths paths = suitePaths(m_startup.programPath, QDir::separator());
        sPfadOXNetLocal = paths.oxnetLocal;
        sPfadMemosLocal = paths.memosLocal;
    }
    const QString settingsPath = SettingsFile::pathIn(sPfadMemosLocal);
    qint64 slider = qRound(double(Slider1->value()));
    // A library that never opened keeps the statement remembered from the last good run.
    qint64 adtId = Tbl_SQLDatenbank->isOpen() ? Tbl_SQLDatenbank->currentId() : m_rememberedId;
    if (!m_settingsRead) {
        // Creation stopped before the settings were read: what the file holds stays as it is.
        const Result<SettingsFile::Values> stored = SettingsFile::read(settingsPath);
        if (stored && stored->fileExisted) {
            slider = stored->sliderCodeList;
            adtId = stored->adtId;
        }
    }
    if (const Status written = SettingsFile::write(settingsPath, slider, adtId); !written) {
        m_prompts->showError(written.error());
        return false;
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A close request that arrives during the pause after the save sound is not a second close.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_runner->cancel(); // a running statement is stopped first; the close does not wait for it
    m_closing = true;
    const bool closed = FormClose();
    m_closing = false;
    if (closed)
        event->accept();
    else
        event->ignore();
}
