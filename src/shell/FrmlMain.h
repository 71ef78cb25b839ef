#pragma once
// The main window TForm1: owns every component and the window's fields, runs the creation and
// close sequences, and forwards each handler to the area that does the work.

#include "Result.h"
#include "WindowPlacement.h"

#include <QDateTime>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccessCodePrompt;
class AutomationHook;
class DraftJournal;
class DraftOfferPrompt;
struct DraftEntry;
class AdsConnection;
class AliasCatalogue;
class AdsQuery;
class AliasChooser;
class DataSource;
class DescriptionEditor;
class EditorCommands;
class FullTextSearch;
class GeometryStores;
class ListSplitter;
class SplitterPanel;
class EditorDialogs;
class DBAdvMemo;
class MessagePanel;
class OfficeStatusBar;
class QLineEdit;
class QPoint;
class QPushButton;
class SearchEntry;
class QSlider;
class ResultView;
class SnippetList;
class SnippetModel;
class SortChooser;
class SoundPlayer;
class SqlStyler;
class StatementChooser;
class StatementNavigator;
class StatementRunner;
class StatementTable;
class UserPrompts;
class WaveList;

// What the window takes from its surroundings; tests put their own folders and recorders here.
struct TForm1Startup
{
    QString programPath;              // full path of the program file
    UserPrompts *prompts = nullptr;   // null: the application's message boxes
    SoundPlayer *sounds = nullptr;    // null: the sound list LMDWaveList1
    int closeSavePauseMs = 2000;      // pause after the save sound at close
    EditorDialogs *editorDialogs = nullptr; // null: the file and printer dialogs
    QString draftFolder;              // empty: the draft journal's folder in the user's local data
    DraftOfferPrompt *draftPrompt = nullptr; // null: the restore dialog (or the automation hook)
    // Service access lock: null prompt shows the dialog AdvInputTaskDialog1; an empty clock reads
    // the system clock (the code of the day).
    AccessCodePrompt *accessCodePrompt = nullptr;
    std::function<QDateTime()> clock;
    QString geometryFolder;           // empty: the stores in the user's configuration folder

    static TForm1Startup fromApplication();
};

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(const TForm1Startup &startup = TForm1Startup::fromApplication(),
                    QWidget *parent = nullptr);
    ~TForm1() override;

    // True when the creation sequence asked the program to end (access lock refused or cancelled).
    // The entry then leaves the event loop as soon as it starts, without the close sequence.
    bool terminationRequested() const { return m_terminationRequested; }

    // Window fields.
    QString sAlias;
    QString sPfadOXNetLocal;
    QString sPfadMemosLocal;
    QString sTagespasswort;
    bool L_Abbruch = false;
    bool L_SQLCodeListe_wurde_verändert = false;

    // Components, under the names the rest of the program knows them by.
    OfficeStatusBar *AdvOfficeStatusBar1 = nullptr;
    MessagePanel *MessageMemo = nullptr;
    QSlider *Slider1 = nullptr;
    DBAdvMemo *DBAdvMemo1 = nullptr;
    SqlStyler *AdvSQLMemoStyler1 = nullptr;
    AliasChooser *ColumnComboBoxAliase = nullptr;
    QLineEdit *EditBezeichnung = nullptr;
    AdsConnection *AdsConnection_GLOBAL = nullptr;
    AdsConnection *AdsConnectionErgebnisAbfrage = nullptr;
    StatementTable *Tbl_SQLDatenbank = nullptr;
    SnippetModel *AdvCodeList1Blocks = nullptr;
    QPushButton *BtnSQLausfuehren = nullptr;
    AdsQuery *QRY = nullptr;
    DataSource *DS_QryErgebnis = nullptr;
    ResultView *ResultPane = nullptr; // DBGrid1, its navigation buttons and record labels
    DescriptionEditor *wwDBRichEdit1 = nullptr; // pane 2, bound to BESCHREIBUNG

    SoundPlayer *sounds() const { return m_sounds; }
    UserPrompts *prompts() const { return m_prompts; }
    const AliasCatalogue &aliasCatalogue() const { return *m_catalogue; }
    // Item height of the snippet list, taken from the slider at creation.
    int snippetItemHeight() const { return m_snippetItemHeight; }

    // Creation and close sequences. The creation steps run in the order of their names.
    static QStringList creationStepNames();
    void FormCreate();
    // Runs the close sequence; false leaves the window open (the next close runs it all again).
    bool FormClose();

    // Window routines used across the program.
    void AliaseEinlesen();
    void AnzeigeAktualisieren();
    void MeldungEinblenden(const QString &caption, const QString &message, const QString &pictureName,
                           const QString &soundName, int minimumMs, int maximumMs);

    // Handlers.
    void AdsConnection_GLOBALLogin(AdsConnection *connection, QString &userName, QString &password);
    void AdsConnectionErgebnisAbfrageLogin(AdsConnection *connection, QString &userName,
                                           QString &password);
    void Tbl_SQLDatenbankBeforeScroll();
    void Tbl_SQLDatenbankNewRecord();
    void Tbl_SQLDatenbankAfterScroll();
    void Tbl_SQLDatenbankPostError(const QString &errorText, bool uniqueViolation);
    void DBAdvMemo1KeyUp();
    void BtnSQLausfuehrenClick();
    void spbNewClick();
    void spbOpenClick();
    void spbSaveClick();
    void spbCutClick();
    void spbCopyClick();
    void spbPasteClick();
    void spbUndoClick();
    void spbRedoClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void BtnMarkerClick();
    EditorCommands *editorCommands() const { return m_editorCommands; }
    StatementRunner *statementRunner() const { return m_runner; }

    // Choosing, labelling and saving statements (FrmlMainLibrary.cpp).
    StatementChooser *wwDBLookupCombo_BefehlsAuswahl = nullptr;
    SortChooser *wwKeyCombo1 = nullptr;
    StatementNavigator *DBAdvGlowNavigator1 = nullptr;
    QPushButton *AdvGlowButton1 = nullptr;
    void wwDBLookupCombo_BefehlsAuswahlCloseUp();
    void EditBezeichnungKeyUp();
    void DBAdvGlowNavigator1BtnPost();
    void ColumnComboBoxAliaseChange(const QString &alias);
    void AdvGlowButton1Click();
    // Clears *editorLoads to keep the editor from loading the file, sets *stopDrop to skip the rest.
    void DBAdvMemo1FileDrop(const QString &path, bool *editorLoads, bool *stopDrop);

    // The snippet list beside the editor (FrmlMainSnippets.cpp).
    SnippetList *AdvCodeList1 = nullptr;
    // Adds a block made from the editor's lines when the editor was dropped on the list.
    void AdvCodeList1DragDrop(QObject *source);
    // Inserts the list's selected block at `point` (editor viewport pixels) when the list was dropped.
    void DBAdvMemo1DragDrop(QObject *source, const QPoint &point);
    void Slider1PositionChanged(int position);

    // Full-text search over the library (FrmlMainSearch.cpp).
    SearchEntry *Edit_Suchbegriff = nullptr;
    // The latest search's query; null before the first search.
    AdsQuery *QrySuche() const;
    FullTextSearch *fullTextSearch() const { return m_search; }
    void Edit_SuchbegriffKeyUp(int key);
    void Edit_SuchbegriffDblClick();
    void VolltextsucheAusfuehren();
    void DBGrid1DblClick();

    // The window's layout and its geometry kept between runs (FrmlMain.cpp, FrmlMainGeometry.cpp).
    QWidget *Panel1 = nullptr;
    SplitterPanel *LMDSplitterPanel1 = nullptr;
    ListSplitter *AdvSplitter1 = nullptr;
    void LMDSplitterPanel1SplitChange(int bar);
    GeometryStores geometryStores() const;

private:
    void setDesignedTabOrder();
    void fitCaptions();
    // Read when the controls are loaded, written when the window is destroyed.
    void readGeometry();
    void writeGeometry();
    ListWidthMemory m_listWidth;

private:
    // Places the search caption and entry in the upper panel.
    void buildSearchControls(QWidget *panel);
    // Creates the search controller and connects the entry, the controller and the grid once.
    void wireSearch();
    FullTextSearch *m_search = nullptr;

private:
    // Puts the snippet list left of `editorSide` behind the splitter bar AdvSplitter1 and wires
    // the list, the slider and the editor's drop; returns the splitter.
    QWidget *buildSnippetList(QWidget *editorSide);

    // Places the library controls in the upper panel and returns the editor pane with the
    // navigator strip along its bottom; connects their handlers.
    QWidget *buildLibraryControls(QWidget *panel, QWidget *editorPane);

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    // The draft journal: unsaved changes kept on disk, offered after a crash (FrmlMainDrafts.cpp).
    DraftJournal *draftJournal() const { return m_drafts; }
    // Puts a draft into its statement (a new one when that is gone): the editors show it, the
    // record is in edit state, nothing is stored yet.
    bool restoreDraft(const DraftEntry &entry);
    // Shows the drafts of instances that are gone, to restore or discard; runs once the window shows.
    void offerDrafts();

private:
    Status openDraftJournal();
    std::optional<DraftEntry> draftSnapshot() const;
    void draftStateChanged();
    DraftJournal *m_drafts = nullptr;
    AutomationHook *m_automation = nullptr;
    QString m_draftKey;       // the entry of the edit in progress
    QString m_draftBaseLabel; // the label the edit started with
    bool m_draftsOffered = false;

private:
    void buildComponents();
    void createDataComponents();
    QWidget *createTopPanel();
    QWidget *createEditorPane(QWidget *toolBarPanel);
    void createResultPane();
    // Pane 2: the description editor (FrmlMainDescription.cpp).
    QWidget *createDescriptionPane();
    void arrangePanes(QWidget *panel, QWidget *editorPane);
    void createStatusBar();
    void wireComponents();
    void wireRunner();

    struct CreationStep
    {
        QString name;
        Status (TForm1::*run)(); // null: a step that a later feature fills in
    };
    static const QList<CreationStep> &creationSteps();
    Status seedRandom();
    Status setEditorFont();
    Status fillCompletionList();
    Status showVersion();
    Status readAliasCatalogue();
    Status connectLibrary();
    Status setPaths();
    Status readSettings();
    Status runAccessLock();
    Status requestTerminationIfCancelled();
    Status openStatementTable();
    Status locateRememberedStatement();
    Status pointExecutionConnection();
    Status loadSnippets();

    bool writeSnippets();
    bool postPendingEdit();
    bool leaveWithDraft();
    bool writeSettings();
    void buildEditorToolBar(QWidget *panel);
    void wireEditorNotices();
    bool saveBeforeRun();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TForm1Startup m_startup;
    UserPrompts *m_prompts = nullptr;
    SoundPlayer *m_sounds = nullptr;
    std::unique_ptr<UserPrompts> m_ownPrompts;
    WaveList *LMDWaveList1 = nullptr;
    std::unique_ptr<EditorDialogs> m_ownEditorDialogs;
    EditorCommands *m_editorCommands = nullptr;
    StatementRunner *m_runner = nullptr;
    std::unique_ptr<AliasCatalogue> m_catalogue;
    QRandomGenerator m_random;
    int m_snippetItemHeight = 50;
    qint64 m_rememberedId = 1;
    bool m_settingsRead = false;
    bool m_snippetsLoaded = false; // the list holds the snippet file's blocks
    bool m_closing = false;
    bool m_terminationRequested = false;
};
