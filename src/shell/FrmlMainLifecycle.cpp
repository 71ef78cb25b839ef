// TForm1's creation and close sequences.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AliasCatalogue.h"
#include "AliasChooser.h"
#include "DBAdvMemo.h"
#include "OfficeStatusBar.h"
#include "SettingsFile.h"
#include "SnippetFile.h"
#include "SnippetModel.h"
#include "SoundPlayer.h"
#include "SqlStyler.h"
#include "StatementTable.h"
#include "TextRoutines.h"
#include "UserPrompts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSlider>
#include <QTimer>

namespace {

constexpr int kCreationSteps = 15;

// The version file is looked up by its bare name in the working directory.
const QString kVersionFile = QStringLiteral("oxnet_sql_editor.exe");

} // namespace

void TForm1::FormCreate()
{
    qint64 rememberedId = SettingsFile::kDefaultAdtId;
    for (int step = 1; step <= kCreationSteps; ++step) {
        const QString error = creationStep(step, &rememberedId);
        if (!error.isEmpty()) {
            // The rest of the sequence is skipped; the window still opens with what is set up.
            m_prompts->showError(error);
            return;
        }
    }
}

// Runs one step of the creation sequence; a non-empty answer is the error that stops it.
QString TForm1::creationStep(int step, qint64 *rememberedId)
{
    switch (step) {
    case 1:
        m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
        return {};
    case 2:
        DBAdvMemo1->setEditorFont(QStringLiteral("Fixedsys"), 10);
        return {};
    case 3:
        AdvOfficeStatusBar1->setPanelText(
            2, QStringLiteral("<P align = \"center\">SQL-Engine Vers. ") + DATEIVERSION(kVersionFile));
        return {};
    case 4:
        // The statement chooser's drop-down colour: the chooser joins the window with the
        // statement selection; until then there is nothing to colour.
        return {};
    case 5:
        AliaseEinlesen();
        return {};
    case 6:
        AdsConnection_GLOBAL->disconnectFromDatabase();
        AdsConnection_GLOBAL->setAliasName(sAlias);
        if (!AdsConnection_GLOBAL->connectToDatabase())
            return AdsConnection_GLOBAL->errorText();
        // A shared library on a server carries the full-text predicate in its own schema. A role
        // that may not create it still gets its library: a search then reports the engine's words.
        if (AdsConnection_GLOBAL->engine() == AdsConnection::Engine::PostgreSQL)
            AdsConnection_GLOBAL->ensurePgContainsFunction();
        return {};
    case 7: {
        const SuitePaths paths = suitePaths(m_startup.programPath, QDir::separator());
        sPfadOXNetLocal = paths.oxnetLocal;
        sPfadMemosLocal = paths.memosLocal;
        return {};
    }
    case 8: {
        const Result<SettingsFile::Values> settings = SettingsFile::read(SettingsFile::pathIn(sPfadMemosLocal));
        if (!settings)
            return settings.error();
        const SettingsFile::Values &values = *settings;
        if (values.fileExisted) {
            // The slider takes only values of its range; anything else leaves it where it is.
            if (values.sliderCodeList >= Slider1->minimum() && values.sliderCodeList <= Slider1->maximum())
                Slider1->setValue(values.sliderCodeList);
            *rememberedId = values.adtId;
        }
        m_rememberedId = *rememberedId;
        m_settingsRead = true;
        m_snippetItemHeight = Slider1->value();
        return {};
    }
    case 9:
        // The service access lock runs here once it is part of the program.
        return {};
    case 10:
        if (L_Abbruch)
            m_terminationRequested = true;
        return {};
    case 11:
        Tbl_SQLDatenbank->setDatabase(AdsConnection_GLOBAL->database());
        if (!Tbl_SQLDatenbank->open())
            return Tbl_SQLDatenbank->lastError();
        return {};
    case 12:
        Tbl_SQLDatenbank->locate(*rememberedId);
        return {};
    case 13:
        AdsConnectionErgebnisAbfrage->disconnectFromDatabase();
        AdsConnectionErgebnisAbfrage->setAliasName(Tbl_SQLDatenbank->fieldAsString(QStringLiteral("ALIASNAME")));
        return {};
    case 14: {
        const Result<QList<SnippetBlock>> snippets = SnippetFile::read(SnippetFile::fileName());
        if (!snippets)
            return snippets.error();
        AdvCodeList1Blocks->appendBlocks(*snippets);
        return {};
    }
    case 15:
        AdvSQLMemoStyler1->appendKeyWordsToAutoCompletion();
        DBAdvMemo1->setCompletionEntries(AdvSQLMemoStyler1->autoCompletionList());
        return {};
    default:
        return {};
    }
}

bool TForm1::FormClose()
{
    if (L_SQLCodeListe_wurde_verändert) {
        if (const Status written = SnippetFile::write(SnippetFile::fileName(), AdvCodeList1Blocks->blocks()); !written) {
            m_prompts->showError(written.error());
            return false;
        }
        const auto state = Tbl_SQLDatenbank->state();
        if (state == StatementTable::State::Edit || state == StatementTable::State::Insert) {
            // A refused post has shown its banner; the window stays open.
            if (!Tbl_SQLDatenbank->post())
                return false;
            m_sounds->play(QStringLiteral("GESPEICHERT"));
            // The pause lets the save sound be heard before the window goes; it takes no input.
            QEventLoop pause;
            QTimer::singleShot(m_startup.closeSavePauseMs, &pause, &QEventLoop::quit);
            pause.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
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
    m_closing = true;
    const bool closed = FormClose();
    m_closing = false;
    if (closed)
        event->accept();
    else
        event->ignore();
}
