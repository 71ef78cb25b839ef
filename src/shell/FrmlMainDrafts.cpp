// TForm1's draft journal: every unsaved change to the current statement is kept on disk within a
// moment of the keystroke, and drafts of an instance that ended without storing them are offered
// once the window shows.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AliasCatalogue.h"
#include "AliasChooser.h"
#include "AutomationHook.h"
#include "CodePage.h"
#include "DBAdvMemo.h"
#include "DescriptionText.h"
#include "DraftJournal.h"
#include "DraftOfferDialog.h"
#include "LineDiff.h"
#include "StatementStore.h"
#include "StatementTable.h"
#include "TextFile.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

const QString kLabel = QStringLiteral("SUCHBEGRIFF");
const QString kSql = QStringLiteral("SQL_BEFEHL");
const QString kDescription = QStringLiteral("BESCHREIBUNG");

// Calls back for the events it is told to watch; lives as long as its parent.
class EventWatch : public QObject
{
public:
    using Callback = std::function<void(QObject *, QEvent *)>;
    EventWatch(QObject *parent, Callback callback)
        : QObject(parent)
        , m_callback(std::move(callback))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_callback(watched, event);
        return false;
    }

private:
    Callback m_callback;
};

// Which library the journal belongs to: the same file or database, however it was reached.
QString libraryIdentity(const AliasLocation &location)
{
    switch (location.kind) {
    case AliasLocation::Kind::SqliteFile:
        return QStringLiteral("sqlite:") + location.filePath;
    case AliasLocation::Kind::PostgresUrl:
        return QStringLiteral("postgresql://%1:%2/%3").arg(location.host).arg(location.port).arg(location.databaseName);
    case AliasLocation::Kind::Odbc:
        return QStringLiteral("odbc:") + location.odbcConnection;
    case AliasLocation::Kind::Invalid:
        break;
    }
    return QString();
}

// A field's text as a person reads it: the description's visible text, the SQL text as it is.
QStringList readableLines(const QString &field, const QByteArray &bytes)
{
    const QString text = field == kDescription ? DescriptionText::visibleText(bytes) : TextFile::decode(bytes);
    return TextFile::splitLines(text);
}

QString previewOf(const DraftEntry &entry, const std::optional<StatementValues> &stored)
{
    QStringList lines;
    const QString storedLabel = stored ? stored->label : QString();
    if (!stored)
        lines << QStringLiteral("Neuer Befehl (nicht in der Bibliothek)");
    if (entry.label != storedLabel)
        lines << QStringLiteral("Bezeichnung: „%1“ → „%2“").arg(storedLabel, entry.label);
    for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it) {
        QByteArray before;
        if (stored && it.key() == kDescription)
            before = stored->description;
        else if (stored && it.key() == kSql)
            before = stored->sqlText;
        const QString caption = it.key() == kSql           ? QStringLiteral("SQL-Befehl")
                                : it.key() == kDescription ? QStringLiteral("Beschreibung")
                                                           : it.key();
        if (!lines.isEmpty())
            lines << QString();
        lines << caption + u':';
        lines += LineDiff::compare(readableLines(it.key(), before), readableLines(it.key(), it.value()));
    }
    return lines.join(u'\n');
}

} // namespace

Status TForm1::openDraftJournal()
{
    DraftJournal::Options options;
    options.rootFolder = m_startup.draftFolder;
    options.libraryIdentity = libraryIdentity(AdsConnection_GLOBAL->location());
    m_drafts = new DraftJournal(options, this);
    if (const Status opened = m_drafts->open(); !opened) {
        // Without a journal the program works as before; the user is told once.
        m_prompts->showError(opened.error());
        delete m_drafts;
        m_drafts = nullptr;
        return {};
    }
    m_drafts->setSnapshot([this] { return draftSnapshot(); });

    connect(Tbl_SQLDatenbank, &StatementTable::stateChanged, this, &TForm1::draftStateChanged);
    // Runs after the new-record hook: the placeholder label is what the new statement starts with.
    connect(Tbl_SQLDatenbank, &StatementTable::newRecord, this, [this] { m_draftBaseLabel = EditBezeichnung->text(); });
    connect(DBAdvMemo1, &QsciScintilla::textChanged, m_drafts, &DraftJournal::changed);
    connect(EditBezeichnung, &QLineEdit::textChanged, m_drafts, &DraftJournal::changed);
    // Editors bound to other fields report their changes through the user's input itself.
    qApp->installEventFilter(new EventWatch(m_drafts, [this](QObject *watched, QEvent *event) {
        switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::MouseButtonRelease:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == this)
                m_drafts->changed();
            break;
        default:
            break;
        }
    }));
    // The offer waits until the window is on screen, with the library open behind it.
    installEventFilter(new EventWatch(m_drafts, [this](QObject *watched, QEvent *event) {
        if (watched == this && event->type() == QEvent::Show && !m_draftsOffered) {
            m_draftsOffered = true;
            QTimer::singleShot(0, this, &TForm1::offerDrafts);
        }
    }));
    m_automation = AutomationHook::installIfRequested(DBAdvMemo1, this);
    draftStateChanged();
    return {};
}

void TForm1::draftStateChanged()
{
    const StatementTable &table = *Tbl_SQLDatenbank;
    if (!table.isEditing()) {
        // Stored or cancelled: the entry goes.
        if (!m_draftKey.isEmpty())
            m_drafts->remove(m_draftKey);
        m_draftKey.clear();
        return;
    }
    if (!m_draftKey.isEmpty())
        return;
    if (table.state() == StatementTable::State::Insert) {
        m_draftKey = DraftJournal::newKey();
        m_draftBaseLabel = EditBezeichnung->text();
    } else {
        m_draftKey = DraftJournal::keyForId(table.currentId());
        m_draftBaseLabel = table.fieldAsString(kLabel);
    }
    m_drafts->changed();
}

std::optional<DraftEntry> TForm1::draftSnapshot() const
{
    const StatementTable &table = *Tbl_SQLDatenbank;
    if (!table.isEditing() || m_draftKey.isEmpty())
        return std::nullopt;
    DraftEntry entry;
    entry.key = m_draftKey;
    entry.statementId = table.currentId();
    entry.label = EditBezeichnung->text();
    entry.alias = sAlias;
    for (const FieldLink *link : table.links()) {
        const QString field = link->fieldName();
        if (link->isModified())
            entry.fields.insert(field, link->contentForPost());
        else if (table.isFieldChanged(field))
            entry.fields.insert(field, table.fieldAsBytes(field));
    }
    if (entry.fields.isEmpty() && entry.label == m_draftBaseLabel)
        return std::nullopt;
    return entry;
}

void TForm1::offerDrafts()
{
    if (!m_drafts)
        return;
    QList<DraftEntry> orphans = m_drafts->orphans();
    DraftOfferPrompt *prompt = m_startup.draftPrompt ? m_startup.draftPrompt : m_automation;
    std::unique_ptr<DraftOfferDialog> dialog;
    if (!prompt && !orphans.isEmpty()) {
        dialog = std::make_unique<DraftOfferDialog>(this);
        prompt = dialog.get();
    }
    std::optional<StatementStore> store;
    if (const auto engine = StatementStore::engineOf(AdsConnection_GLOBAL->database()))
        store.emplace(AdsConnection_GLOBAL->database(), *engine);
    while (!orphans.isEmpty()) {
        QList<DraftOffer> offers;
        for (const DraftEntry &entry : std::as_const(orphans)) {
            std::optional<StatementValues> stored;
            if (store && entry.statementId > 0)
                stored = store->loadRecord(entry.statementId).valueOr(std::nullopt);
            const QString label = entry.label.isEmpty() ? QStringLiteral("(ohne Bezeichnung)") : entry.label;
            offers.append({entry, QStringLiteral("%1 – %2").arg(label, entry.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
                           previewOf(entry, stored)});
        }
        const DraftOfferPrompt::Choice choice = prompt->choose(offers);
        if (choice.action == DraftOfferPrompt::Action::Later || choice.index < 0 || choice.index >= orphans.size())
            break;
        const DraftEntry chosen = orphans.takeAt(choice.index);
        if (choice.action == DraftOfferPrompt::Action::Discard) {
            m_drafts->discardOrphan(chosen);
            continue;
        }
        // Restored: this instance journals it anew before the old file goes. One draft at a time,
        // since a second restore would have to store the first.
        if (restoreDraft(chosen)) {
            m_drafts->snapshotNow();
            m_drafts->waitForWrites();
            m_drafts->discardOrphan(chosen);
        }
        break;
    }
    m_drafts->releaseOrphans();
    if (m_automation)
        m_automation->ready();
}

bool TForm1::restoreDraft(const DraftEntry &entry)
{
    StatementTable &table = *Tbl_SQLDatenbank;
    // A statement deleted meanwhile comes back as a new one.
    const bool found = entry.statementId > 0 && table.locate(entry.statementId);
    if (!found && table.isEditing() && table.isModified())
        return false; // the pending change could not be stored; its banner has been shown
    if (found ? !table.edit() : !table.insert())
        return false;
    for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it)
        table.setFieldBytes(it.key(), it.value());
    EditBezeichnung->setText(entry.label);
    if (!entry.alias.isEmpty()) {
        sAlias = entry.alias;
        ColumnComboBoxAliase->selectByText(entry.alias);
    }
    m_drafts->changed();
    return true;
}
