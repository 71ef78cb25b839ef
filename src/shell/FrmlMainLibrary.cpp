// TForm1's statement library controls: the statement and sort-order choosers, the label field,
// the record navigator with its save, the alias change, the copy button and the file drop.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AliasChooser.h"
#include "CodePage.h"
#include "DBAdvMemo.h"
#include "DescriptionEditor.h"
#include "LabelField.h"
#include "SortChooser.h"
#include "SoundPlayer.h"
#include "StatementChooser.h"
#include "StatementNavigator.h"
#include "StatementTable.h"
#include "TextFile.h"
#include "UserPrompts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kLabel = QStringLiteral("SUCHBEGRIFF");
const QString kAlias = QStringLiteral("ALIASNAME");
const QString kChanged = QStringLiteral("GEAENDERT");

// A failed table operation is shown, unless it failed because its post was refused: the
// post-error hook has reported that already, and the record is still being edited.
void reportFailure(const StatementTable &table, UserPrompts *prompts)
{
    if (!table.isEditing())
        prompts->showError(table.lastError());
}

QLabel *panelCaption(const QString &name, const QString &text, const QFont &font, const QString &color,
                     QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

} // namespace

QWidget *TForm1::buildLibraryControls(QWidget *panel, QWidget *editorPane)
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    panelCaption(QStringLiteral("LMDLabel2"), QStringLiteral("Auswahl"), arial, QStringLiteral("grey"), panel)
        ->setGeometry(8, 39, 57, 19);
    panelCaption(QStringLiteral("Label1"), QStringLiteral("Sortierung"), font(), QStringLiteral("black"), panel)
        ->setGeometry(368, 8, 48, 13);

    wwDBLookupCombo_BefehlsAuswahl = new StatementChooser(Tbl_SQLDatenbank, panel);
    wwDBLookupCombo_BefehlsAuswahl->setGeometry(97, 37, 552, 24);
    QFont chooserFont(QStringLiteral("Arial"));
    chooserFont.setPixelSize(16);
    wwDBLookupCombo_BefehlsAuswahl->setFont(chooserFont);
    wwDBLookupCombo_BefehlsAuswahl->setFrame(false);
    wwDBLookupCombo_BefehlsAuswahl->setStyleSheet(QStringLiteral("QLineEdit { color: navy; background: #FFFFE6; }"));
    wwDBLookupCombo_BefehlsAuswahl->listView()->setFont(font());
    wwDBLookupCombo_BefehlsAuswahl->setListColor(QColor(255, 255, 230));

    wwKeyCombo1 = new SortChooser(Tbl_SQLDatenbank, panel);
    wwKeyCombo1->setGeometry(429, 5, 220, 21);
    wwKeyCombo1->setPrompts(m_prompts);

    LabelField *labelField = LabelField::install(EditBezeichnung);

    AdvGlowButton1 = new QPushButton(QStringLiteral("Kopiere SQL - Befehl --> Rich"), panel);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setGeometry(695, 85, 246, 53);
    AdvGlowButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    AdvGlowButton1->setStyleSheet(BtnSQLausfuehren->styleSheet());

    // Pane 1 gets the navigator strip AdvPanel1 along its bottom.
    auto *pane = new QWidget;
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    paneLayout->addWidget(editorPane, 1);
    auto *strip = new QWidget(pane);
    strip->setObjectName(QStringLiteral("AdvPanel1"));
    strip->setFixedHeight(35);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    DBAdvGlowNavigator1 = new StatementNavigator(Tbl_SQLDatenbank, strip);
    DBAdvGlowNavigator1->setPrompts(m_prompts);
    stripLayout->addWidget(DBAdvGlowNavigator1);
    paneLayout->addWidget(strip);

    connect(wwDBLookupCombo_BefehlsAuswahl, &StatementChooser::closedUp, this,
            &TForm1::wwDBLookupCombo_BefehlsAuswahlCloseUp);
    connect(labelField, &LabelField::keyReleased, this, &TForm1::EditBezeichnungKeyUp);
    connect(DBAdvGlowNavigator1, &StatementNavigator::postClicked, this, &TForm1::DBAdvGlowNavigator1BtnPost);
    connect(ColumnComboBoxAliase, &AliasChooser::aliasChosen, this, &TForm1::ColumnComboBoxAliaseChange);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TForm1::AdvGlowButton1Click);
    connect(DBAdvMemo1, &DBAdvMemo::fileDropped, this, &TForm1::DBAdvMemo1FileDrop);

    // The chooser holds the input focus when the window opens; it is set once the panel has
    // found its place in the window, since moving a widget to another parent drops its focus.
    QTimer::singleShot(0, wwDBLookupCombo_BefehlsAuswahl, [chooser = wwDBLookupCombo_BefehlsAuswahl] {
        chooser->setFocus();
    });
    return pane;
}

void TForm1::wwDBLookupCombo_BefehlsAuswahlCloseUp()
{
    // Also when nothing was chosen: a label typed but not saved is thrown away.
    EditBezeichnung->setText(Tbl_SQLDatenbank->fieldAsString(kLabel));
    wwDBLookupCombo_BefehlsAuswahl->clear();
    DBAdvGlowNavigator1->setFocus();
}

void TForm1::EditBezeichnungKeyUp()
{
    // On an empty table this starts a new statement, whose hook shows the placeholder label.
    if (!Tbl_SQLDatenbank->edit())
        reportFailure(*Tbl_SQLDatenbank, m_prompts);
}

void TForm1::DBAdvGlowNavigator1BtnPost()
{
    StatementTable &table = *Tbl_SQLDatenbank;
    if (!table.edit()) {
        reportFailure(table, m_prompts);
        return;
    }
    table.setFieldString(kAlias, sAlias);
    table.setFieldString(kLabel, EditBezeichnung->text());
    table.setFieldDateTime(kChanged, QDateTime::currentDateTime());
    if (!table.post()) {
        reportFailure(table, m_prompts);
        return;
    }
    m_sounds->play(QStringLiteral("GESPEICHERT"));
    EditBezeichnung->setText(table.fieldAsString(kLabel));
    AnzeigeAktualisieren();
    DBAdvGlowNavigator1->setFocus();
}

void TForm1::ColumnComboBoxAliaseChange(const QString &alias)
{
    StatementTable &table = *Tbl_SQLDatenbank;
    sAlias = alias;
    if (!table.edit()) {
        reportFailure(table, m_prompts);
        return;
    }
    table.setFieldString(kAlias, sAlias);
    table.setFieldString(kLabel, EditBezeichnung->text());
    if (!table.post()) {
        // The execution connection stays where it was.
        reportFailure(table, m_prompts);
        return;
    }
    AdsConnectionErgebnisAbfrage->disconnectFromDatabase();
    AdsConnectionErgebnisAbfrage->setAliasName(sAlias);
    if (!AdsConnectionErgebnisAbfrage->connectToDatabase())
        m_prompts->showError(AdsConnectionErgebnisAbfrage->errorText());
}

void TForm1::AdvGlowButton1Click()
{
    StatementTable &table = *Tbl_SQLDatenbank;
    if (!table.edit()) {
        reportFailure(table, m_prompts);
        return;
    }
    // The SQL text replaces the description as plain text; the post stores the editor's RTF.
    if (!wwDBRichEdit1->replaceWithPlainText(DBAdvMemo1->textLines().join(u'\n')))
        return;
    if (!table.post())
        reportFailure(table, m_prompts);
}

void TForm1::DBAdvMemo1FileDrop(const QString &path, bool *editorLoads, bool *stopDrop)
{
    const auto stop = [&] {
        *editorLoads = false;
        *stopDrop = true;
    };
    const QFileInfo info(path);
    // Only regular files (the reader refuses the rest): a pipe would block the window, a device
    // might never end.
    const Result<QByteArray> read = info.exists() ? TextFile::readBytes(path)
                                                  : Result<QByteArray>(errorResult(QStringLiteral("Die Datei existiert nicht.")));
    if (!read) {
        m_prompts->showError(DBAdvMemo::openErrorText(path, read.error()));
        stop();
        return;
    }
    const QByteArray &bytes = *read;
    StatementTable &table = *Tbl_SQLDatenbank;
    if (!table.insert()) {
        reportFailure(table, m_prompts);
        stop();
        return;
    }
    table.setFieldString(kLabel, info.fileName());
    table.setFieldBytes(QStringLiteral("BESCHREIBUNG"), CodePage::fromUnicode(info.absoluteFilePath()));
    table.setFieldString(kAlias, sAlias);
    table.setFieldDateTime(kChanged, QDateTime::currentDateTime());
    table.setFieldBytes(QStringLiteral("SQL_BEFEHL"), bytes);
    if (!table.post()) {
        // The new record stays in insert state with these values; the editor loads nothing.
        reportFailure(table, m_prompts);
        stop();
        return;
    }
    EditBezeichnung->setText(table.fieldAsString(kLabel));
}
