/*
 * Builds and runs the main SQL editor window. The constructor takes injected prompts or creates
 * message-box prompts of its own. It then builds every component, data components first, followed
 * by the top panel, the panes and the status bar, picks the sound player and connects the signals.
 * The stored geometry is read next, and FormCreate runs only after that. The statement table's
 * scroll, new-record and post-error signals refresh the label and alias fields, clear editor
 * markers and show banners. The destructor saves the geometry and deletes the table while the
 * connections still exist.
 */
#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AliasCatalogue.h"
#include "AdsQuery.h"
#include "AliasChooser.h"
#include "Banner.h"
#include "BevelPanel.h"
#include "DBAdvMemo.h"
#include "DataSource.h"
#include "DescriptionEditor.h"
#include "EditorCommands.h"
#include "EditorDialogs.h"
#include "MessagePanel.h"
#include "OfficeStatusBar.h"
#include "ResultView.h"
#include "SearchEntry.h"
#include "SnippetList.h"
#include "SortChooser.h"
#include "SnippetModel.h"
#include "SplitterPanel.h"
#include "SqlStyler.h"
#include "StatementChooser.h"
#include "StatementNavigator.h"
#include "StatementRunner.h"
#include "StatementTable.h"
#include "WaveList.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same pale yellow appears in the alias chooser's palette and, as #FFFFE6, in the label
// field's style sheet.
const QColor kPaleYellow(0xFF, 0xFF, 0xE6);

QFont arialBold16()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

// Creates a grey 15-pixel Arial caption on the parent; the caller places it, and fitCaptions may
// widen it later.
QLabel *caption(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

} // namespace

TForm1Startup TForm1Startup::fromApplication()
{
    TForm1Startup startup;
    // Only the program path is filled in; every other member keeps its default value.
    startup.programPath = QCoreApplication::applicationFilePath();
    return startup;
}

TForm1::TForm1(const TForm1Startup &startup, QWidget *parent)
    : QMainWindow(parent)
    , m_startup(startup)
    , m_catalogue(std::make_unique<AliasCatalogue>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORVEX! - SQL - EDITOR "));
    m_prompts = startup.prompts;
    // Both branches set m_prompts, and the same object is later handed to the editor, its commands
    // and the result view.
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<MessageBoxPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    buildComponents();
    // This is chosen after buildComponents because the fallback wave list is created there, and
    // before wireComponents and FormCreate run.
    m_sounds = startup.sounds ? startup.sounds : static_cast<SoundPlayer *>(LMDWaveList1);
    wireComponents();
    // The stored geometry is read once the controls exist, before the creation sequence.
    readGeometry();
    // FormCreate runs last, once the controls, connections and geometry are in place.
    FormCreate();
}

TForm1::~TForm1()
{
    // The geometry is written while the child widgets still exist.
    writeGeometry();
    // The table holds the library connection's database: it goes before the connections do.
    Tbl_SQLDatenbank->detachLink(DBAdvMemo1);
    Tbl_SQLDatenbank->detachLink(wwDBRichEdit1);
    delete Tbl_SQLDatenbank;
    Tbl_SQLDatenbank = nullptr;
}

void TForm1::buildComponents()
{
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    // Child widgets inherit this 11-pixel face unless they set their own, as the top panel's Arial
    // controls do.
    setFont(windowFont);
    // The background is the button face.
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    resize(1208, 707);

    // The order matters: the editor pane uses the styler and the result pane uses QRY and
    // DS_QryErgebnis made here, and fitCaptions measures the captions that createTopPanel places.
    createDataComponents();
    QWidget *panel = createTopPanel();
    QWidget *editorPane = createEditorPane(panel);
    // The message panel is created before arrangePanes puts it into pane 3 and before the tab
    // order lists it.
    MessageMemo = new MessagePanel;
    createResultPane();
    arrangePanes(panel, editorPane);
    createStatusBar();
    fitCaptions();
    setDesignedTabOrder();
}

// The components without a place on screen: sounds, connections, table, queries, styler, list.
void TForm1::createDataComponents()
{
    LMDWaveList1 = new WaveList(this);
    LMDWaveList1->setObjectName(QStringLiteral("LMDWaveList1"));

    AdsConnection_GLOBAL = new AdsConnection(this);
    AdsConnection_GLOBAL->setObjectName(QStringLiteral("AdsConnection_GLOBAL"));
    AdsConnectionErgebnisAbfrage = new AdsConnection(this);
    AdsConnectionErgebnisAbfrage->setObjectName(QStringLiteral("AdsConnectionErgebnisAbfrage"));

    Tbl_SQLDatenbank = new StatementTable(QSqlDatabase(), this);
    Tbl_SQLDatenbank->setObjectName(QStringLiteral("Tbl_SQLDatenbank"));

    QRY = new AdsQuery(this);
    QRY->setObjectName(QStringLiteral("QRY"));
    QRY->setRequestLive(true);
    DS_QryErgebnis = new DataSource(this);
    DS_QryErgebnis->setObjectName(QStringLiteral("DS_QryErgebnis"));
    // The runner shares QRY and the execution connection; the result view shows the same query
    // through DS_QryErgebnis.
    m_runner = new StatementRunner(AdsConnectionErgebnisAbfrage, QRY, this);

    AdvSQLMemoStyler1 = new SqlStyler(this);
    AdvSQLMemoStyler1->setObjectName(QStringLiteral("AdvSQLMemoStyler1"));
    AdvCodeList1Blocks = new SnippetModel(this);
    AdvCodeList1Blocks->setObjectName(QStringLiteral("AdvCodeList1Blocks"));
}

// Upper panel: the choosers, the label field and the execute button.
QWidget *TForm1::createTopPanel()
{
    auto *panel = new BevelPanel(QColor(0xC6, 0xDD, 0xFA), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The height is fixed, and the controls inside are placed by absolute geometry rather than by
    // a layout.
    panel->setFixedHeight(145);
    Panel1 = panel;

    ColumnComboBoxAliase = new AliasChooser(panel);
    ColumnComboBoxAliase->setGeometry(97, 73, 552, 22);
    // The window's face has no 16-pixel size; the panel's other face has.
    QFont aliasFont(QStringLiteral("Arial"));
    aliasFont.setPixelSize(16);
    ColumnComboBoxAliase->setFont(aliasFont);
    QPalette aliasPalette = ColumnComboBoxAliase->palette();
    aliasPalette.setColor(QPalette::Button, kPaleYellow);
    aliasPalette.setColor(QPalette::Base, kPaleYellow);
    ColumnComboBoxAliase->setPalette(aliasPalette);
    EditBezeichnung = new QLineEdit(panel);
    EditBezeichnung->setObjectName(QStringLiteral("EditBezeichnung"));
    EditBezeichnung->setGeometry(97, 104, 592, 27);
    EditBezeichnung->setFont(arialBold16());
    EditBezeichnung->setStyleSheet(QStringLiteral("QLineEdit { color: maroon; background: #FFFFE6; }"));
    BtnSQLausfuehren = new QPushButton(QStringLiteral("SQL - ausführen"), panel);
    BtnSQLausfuehren->setObjectName(QStringLiteral("BtnSQLausfuehren"));
    BtnSQLausfuehren->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    BtnSQLausfuehren->setIconSize(QSize(24, 24));
    buildSearchControls(panel);
    // This is the starting geometry; eventFilter recomputes the width whenever the panel is
    // resized.
    BtnSQLausfuehren->setGeometry(950, 11, 255, 128);
    BtnSQLausfuehren->setFont(arialBold16());
    BtnSQLausfuehren->setStyleSheet(QStringLiteral(
        "QPushButton { color: navy; border: 1px solid #7DA5E0; border-radius: 8px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #CBE1FC); }"
        "QPushButton:pressed { background: #A9C8F0; }"));
    // The button keeps its right margin when the window is resized.
    panel->installEventFilter(this);
    caption(QStringLiteral("LMDLabel4"), QStringLiteral("Aliasname"), panel)->setGeometry(8, 75, 70, 19);
    caption(QStringLiteral("LMDLabel1"), QStringLiteral("Bezeichnung"), panel)->setGeometry(8, 110, 87, 19);
    return panel;
}

// Pane 1: the snippet list, its height slider and the SQL editor; its tool buttons sit on the panel.
QWidget *TForm1::createEditorPane(QWidget *toolBarPanel)
{
    auto *pane1 = new QWidget;
    auto *pane1Layout = new QHBoxLayout(pane1);
    pane1Layout->setContentsMargins(0, 0, 0, 0);
    Slider1 = new QSlider(Qt::Vertical, pane1);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(50, 250);
    Slider1->setSingleStep(10);
    Slider1->setPageStep(10);
    Slider1->setValue(50);
    Slider1->setFixedWidth(30);
    // The editor receives the prompts before EditorCommands is built on it.
    DBAdvMemo1 = new DBAdvMemo(pane1);
    DBAdvMemo1->setPrompts(m_prompts);
    DBAdvMemo1->setLexer(AdvSQLMemoStyler1);
    EditorDialogs *dialogs = m_startup.editorDialogs;
    // As with the prompts, injected editor dialogs win; otherwise the window owns Qt dialogs that
    // stay alive as long as the window, for the EditorCommands that uses them.
    if (!dialogs) {
        m_ownEditorDialogs = std::make_unique<QtEditorDialogs>();
        dialogs = m_ownEditorDialogs.get();
    }
    m_editorCommands = new EditorCommands(DBAdvMemo1, dialogs, m_prompts, this);
    buildEditorToolBar(toolBarPanel);
    auto *editorSide = new QWidget(pane1);
    auto *editorSideLayout = new QHBoxLayout(editorSide);
    editorSideLayout->setContentsMargins(0, 0, 0, 0);
    editorSideLayout->setSpacing(0);
    editorSideLayout->addWidget(Slider1);
    editorSideLayout->addWidget(DBAdvMemo1, 1);
    // The widget that buildSnippetList returns for the slider-and-editor side fills the whole pane
    // with stretch 1.
    pane1Layout->addWidget(buildSnippetList(editorSide), 1);
    return pane1;
}

// Pane 4: the result view on DS_QryErgebnis.
void TForm1::createResultPane()
{
    ResultPane = new ResultView;
    ResultPane->setDataSource(DS_QryErgebnis);
    ResultPane->setRunQuery(QRY);
    // The view shows the (closed, so empty) run query until the first run or search.
    DS_QryErgebnis->setDataSet(QRY);
    ResultPane->setPrompts(m_prompts);
}

// The panel on top, the four panes below it, the status bar at the bottom.
void TForm1::arrangePanes(QWidget *panel, QWidget *editorPane)
{
    LMDSplitterPanel1 = new SplitterPanel;
    // Panes are set by number, 1 to 4; pane 1 gets what buildLibraryControls returns for the top
    // panel and the editor pane.
    LMDSplitterPanel1->setPaneWidget(1, buildLibraryControls(panel, editorPane));
    LMDSplitterPanel1->setPaneWidget(2, createDescriptionPane());
    LMDSplitterPanel1->setPaneWidget(3, MessageMemo);
    // The result view's strips: navigation buttons at the right, record labels along the bottom.
    ResultPane->NavKarteiFirst->parentWidget()->setObjectName(QStringLiteral("LMDPanelFill1"));
    ResultPane->LMDDBInformationLabel1->parentWidget()->setObjectName(QStringLiteral("LMDPanelFill2"));
    LMDSplitterPanel1->setPaneWidget(4, ResultPane);
    connect(LMDSplitterPanel1, &SplitterPanel::splitChanged, this, &TForm1::LMDSplitterPanel1SplitChange);

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(panel);
    // Stretch 1 gives the splitter all of the height left over by the fixed-height panel and the
    // status bar.
    centralLayout->addWidget(LMDSplitterPanel1, 1);
    setCentralWidget(central);
}

void TForm1::createStatusBar()
{
    AdvOfficeStatusBar1 = new OfficeStatusBar(this);
    AdvOfficeStatusBar1->setClock(m_startup.clock);
    setStatusBar(AdvOfficeStatusBar1);
}

// The order of the upper panel's controls, then pane by pane.
void TForm1::setDesignedTabOrder()
{
    // Returns the widget itself if Tab reaches it, otherwise its first descendant in findChildren
    // order that Tab reaches, or null; a null input stays null.
    const auto firstStop = [](QWidget *w) -> QWidget * {
        if (!w || (w->focusPolicy() & Qt::TabFocus))
            return w;
        for (QWidget *child : w->findChildren<QWidget *>()) {
            if (child->focusPolicy() & Qt::TabFocus)
                return child;
        }
        return nullptr;
    };
    // Members that were never created are null and are skipped below, so the chain links only the
    // remaining widgets, in the listed order.
    const QList<QWidget *> order = {
        ColumnComboBoxAliase, wwDBLookupCombo_BefehlsAuswahl, EditBezeichnung, Edit_Suchbegriff,
        BtnSQLausfuehren, wwKeyCombo1, AdvGlowButton1,
        DBAdvMemo1, firstStop(DBAdvGlowNavigator1), AdvCodeList1, Slider1,
        firstStop(LMDSplitterPanel1->pane(2)), MessageMemo, ResultPane->DBGrid1,
    };
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        if (!w)
            continue;
        // Each call pairs the previous kept widget with the next one; for example, the list A,
        // null, B gives the single pair A then B.
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

// A face standing in for a missing designed one may be wider: its captions then grow to the right
// instead of being cut off. With the designed faces every caption keeps its designed width.
void TForm1::fitCaptions()
{
    // Only QLabels that are direct children of the panel are measured, and the widest line of a
    // multi-line text decides the width.
    for (QLabel *label : Panel1->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QFontMetrics metrics(label->font());
        int needed = 0;
        for (const QString &line : label->text().split(u'\n'))
            needed = qMax(needed, metrics.horizontalAdvance(line));
        // The label's margins and frame are added so the comparison uses its full width; for
        // example, a 70-pixel label with 68 pixels of contents whose text needs 75 becomes 77
        // wide.
        needed += label->width() - label->contentsRect().width();
        // Labels only grow: a label that is already wide enough keeps its width, and no label's
        // height changes.
        if (needed > label->width())
            label->resize(needed, label->height());
    }
}

void TForm1::LMDSplitterPanel1SplitChange(int)
{
    // Moving a bar starts nothing.
}

void TForm1::wireComponents()
{
    // The login signal passes the user and password by reference, so each handler fills them in
    // for its connection.
    connect(AdsConnection_GLOBAL, &AdsConnection::login, this,
            [this](QString &user, QString &password) {
                AdsConnection_GLOBALLogin(AdsConnection_GLOBAL, user, password);
            });
    connect(AdsConnectionErgebnisAbfrage, &AdsConnection::login, this,
            [this](QString &user, QString &password) {
                AdsConnectionErgebnisAbfrageLogin(AdsConnectionErgebnisAbfrage, user, password);
            });

    connect(Tbl_SQLDatenbank, &StatementTable::beforeScroll, this, &TForm1::Tbl_SQLDatenbankBeforeScroll);
    connect(Tbl_SQLDatenbank, &StatementTable::newRecord, this, &TForm1::Tbl_SQLDatenbankNewRecord);
    connect(Tbl_SQLDatenbank, &StatementTable::afterScroll, this, &TForm1::Tbl_SQLDatenbankAfterScroll);
    connect(Tbl_SQLDatenbank, &StatementTable::postError, this, &TForm1::Tbl_SQLDatenbankPostError);

    // Re-pointing the execution connection closes the run query first.
    connect(AdsConnectionErgebnisAbfrage, &AdsConnection::aboutToDisconnect, QRY, &AdsQuery::close);
    connect(BtnSQLausfuehren, &QPushButton::clicked, this, &TForm1::BtnSQLausfuehrenClick);
    wireRunner();
    wireSearch();

    // The editor is told its host table before the table attaches it as a link; the destructor
    // detaches it again.
    DBAdvMemo1->setFieldLinkHost(Tbl_SQLDatenbank);
    Tbl_SQLDatenbank->attachLink(DBAdvMemo1);
    connect(DBAdvMemo1, &DBAdvMemo::keyReleased, this, &TForm1::DBAdvMemo1KeyUp);
    wireEditorNotices();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the execute button's parent, the top panel, are handled, and every event
    // still goes on to the base filter.
    if (event->type() == QEvent::Resize && watched == BtnSQLausfuehren->parentWidget()) {
        const int width = static_cast<QResizeEvent *>(event)->size().width();
        // The button stays at x 950 with 3 pixels left to the right edge; a 1208-pixel panel gives
        // 1208 - 950 - 3 = 255, the designed width, and a panel narrower than 953 pixels gives
        // width 0.
        BtnSQLausfuehren->setGeometry(950, 11, qMax(0, width - 950 - 3), 128);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::AliaseEinlesen()
{
    // The folder of the program file, with a trailing slash added, is handed to
    // AliasCatalogue::load.
    const QString programFolder = QFileInfo(m_startup.programPath).absolutePath() + u'/';
    *m_catalogue = AliasCatalogue::load(programFolder);
    sAlias = m_catalogue->defaultAlias();
    AdsConnection_GLOBAL->setCatalogue(*m_catalogue);
    AdsConnectionErgebnisAbfrage->setCatalogue(*m_catalogue);
    ColumnComboBoxAliase->fill(m_catalogue->entries());
}

void TForm1::AnzeigeAktualisieren()
{
    // The label field is refilled only in Browse state, so a record being edited or inserted keeps
    // what was typed.
    if (Tbl_SQLDatenbank->state() == StatementTable::State::Browse)
        EditBezeichnung->setText(Tbl_SQLDatenbank->fieldAsString(QStringLiteral("SUCHBEGRIFF")));
    const QString alias = Tbl_SQLDatenbank->fieldAsString(QStringLiteral("ALIASNAME"));
    // An empty ALIASNAME leaves the chooser's current selection unchanged.
    if (!alias.isEmpty())
        ColumnComboBoxAliase->selectByText(alias);
}

void TForm1::MeldungEinblenden(const QString &caption, const QString &message, const QString &pictureName,
                               const QString &soundName, int minimumMs, int maximumMs)
{
    BannerSettings settings;
    // The banner uses the same sound player that the constructor chose.
    settings.sounds = m_sounds;
    Banner::showBanner(this, caption, message, pictureName, soundName, minimumMs, maximumMs, settings);
}

void TForm1::AdsConnection_GLOBALLogin(AdsConnection *, QString &userName, QString &password)
{
    // Fixed credentials answer the login request of the library connection.
    userName = QStringLiteral("AdsSys");
    password = QStringLiteral("kelto");
}

void TForm1::AdsConnectionErgebnisAbfrageLogin(AdsConnection *, QString &userName, QString &password)
{
    userName = QStringLiteral("ADSSYS");
    password = QStringLiteral("kelto");
}

void TForm1::Tbl_SQLDatenbankBeforeScroll()
{
    // Editor markers are cleared before the table moves to another record.
    DBAdvMemo1->removeAllMarkers();
}

void TForm1::Tbl_SQLDatenbankNewRecord()
{
    ColumnComboBoxAliase->selectByText(QStringLiteral("QAR_GLOBAL"));
    EditBezeichnung->setText(QStringLiteral("Beschreibung ??? (%1)").arg(m_random.bounded(10000)));
    // Focus moves to the editor so the statement can be typed at once.
    DBAdvMemo1->setFocus();
}

void TForm1::Tbl_SQLDatenbankAfterScroll()
{
    AnzeigeAktualisieren();
}

void TForm1::Tbl_SQLDatenbankPostError(const QString &errorText, bool uniqueViolation)
{
    // Focus moves to the label field before the banner is shown.
    EditBezeichnung->setFocus();
    // A refusal other than a duplicate label shows the database's own words.
    MeldungEinblenden(QStringLiteral("Fehlermeldung"),
                      uniqueViolation ? QStringLiteral("Datensatz existiert bereits!") : errorText.toHtmlEscaped(),
                      QStringLiteral("Stop"), QStringLiteral("ERROR"), 4000, 8000);
    // This sound plays after showBanner returns, in addition to the sound name handed to the
    // banner.
    m_sounds->play(QStringLiteral("ABGEBROCHEN"));
}

void TForm1::DBAdvMemo1KeyUp()
{
    // The flag is set on every key release in the editor, including keys that change no text.
    L_SQLCodeListe_wurde_verändert = true;
}
