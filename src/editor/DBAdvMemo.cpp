/*
 * Sets up a QScintilla editor whose document stays read-only between changes, so every edit needs
 * permission first. A UserChange scope asks the field-link host through beginUserChange and
 * releases the grant through endUserChange. A ProgrammaticEdit scope raises m_programmaticDepth so
 * the program's own loads skip the host. Edits that Scintilla starts by itself arrive in
 * onModifyAttempt, which asks the host and, when allowed, keeps the document writable only until
 * the event loop next runs. reloadFromField and contentForPost convert between the stored code
 * page and the editor's lines, and onModified marks edited lines and reports characters that
 * cannot be stored.
 */
#include "DBAdvMemo.h"

#include "CodePage.h"
#include "MarkerImages.h"
#include "TextFile.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTimer>

namespace {

// Used for the one-pixel border margin and also as the colour of the margin text, such as line
// numbers.
const QColor kBorder(0x00, 0x2D, 0x96);
// QScintilla draws no gradients in margins: the middle of #7DA5E0 and #CBE1FC stands in.
const QColor kGutter(0xA4, 0xC3, 0xEE);

// Margin indices 0..4, all of which exist because applySettings sets SCI_SETMARGINS to 5.
constexpr int kNumberMargin = 0;
constexpr int kMarkerMargin = 1;
constexpr int kChangeMargin = 2;
constexpr int kFoldMargin = 3;
constexpr int kBorderMargin = 4;
// Bits for marker numbers 0..3, the picture markers that defineMarkers creates from ImageList1 by
// index.
constexpr int kPictureMask = 0x0F;

} // namespace

ProgrammaticEdit::ProgrammaticEdit(DBAdvMemo *editor)
    : m_editor(editor)
{
    // Only the outermost scope lifts read-only, and nested scopes only count, so an inner
    // destructor cannot re-arm the guard while an outer scope is still open.
    if (m_editor->m_programmaticDepth++ == 0)
        m_editor->armReadOnly(false);
}

ProgrammaticEdit::~ProgrammaticEdit()
{
    // The guard is re-armed only when the last scope closes and no user change is granted, so a
    // programmatic edit inside a granted change leaves the document writable.
    if (--m_editor->m_programmaticDepth == 0 && !m_editor->m_granted)
        m_editor->armReadOnly(true);
}

UserChange::UserChange(DBAdvMemo *editor, Ask ask)
    : m_editor(editor)
    , m_outer(!editor->m_granted)
{
    // With OnFirstEdit nothing is asked here and m_allowed stays true; the first edit Scintilla
    // attempts asks through onModifyAttempt instead.
    if (ask == Ask::Now)
        m_allowed = m_editor->beginUserChange();
}

UserChange::~UserChange()
{
    // Also ends a change that Scintilla's own edit was granted while the scope was open.
    if (m_outer)
        m_editor->endUserChange();
}

DBAdvMemo::DBAdvMemo(QWidget *parent)
    : QsciScintilla(parent)
    , m_marks(this)
{
    setObjectName(QStringLiteral("DBAdvMemo1"));
    m_completionTimer = new QTimer(this);
    m_completionTimer->setSingleShot(true);
    m_completionTimer->setInterval(500);
    connect(m_completionTimer, &QTimer::timeout, this, &DBAdvMemo::showCompletionList);

    // Scintilla emits this when it tries to change the read-only document, and that is where its
    // own edits get the host's permission.
    connect(this, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, this, &DBAdvMemo::onModifyAttempt);
    // Of the notification's fields, only position, type, length and linesAdded are passed on.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int linesAdded, int, int, int, int, int) {
                onModified(position, type, length, linesAdded);
            });
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &DBAdvMemo::onCharAdded);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    m_font = fixed;
    QsciScintilla::setFont(m_font);
    applySettings();
    defineMarkers();
    // The document stays read-only between user changes, so any change Scintilla attempts on its
    // own (key bindings, list choices, drags) reaches onModifyAttempt before it is made.
    armReadOnly(true);
}

DBAdvMemo::~DBAdvMemo() = default;

void DBAdvMemo::applySettings()
{
    // In UTF-8 mode, positions used by onModified, ErrorMark and the marks are byte offsets into
    // UTF-8 text.
    setUtf8(true);
    // CR LF line ends, matching the "\r\n" that contentForPost appends to each line.
    setEolMode(EolWindows);
    setWrapMode(WrapNone);
    setPaper(Qt::white);
    setColor(Qt::black);
    setEdgeMode(EdgeLine);
    setEdgeColumn(140);
    setEdgeColor(QColor(0xE2, 0xE2, 0xE2));
    setSelectionForegroundColor(Qt::white);
    setSelectionBackgroundColor(QColor(0x00, 0x00, 0x80));
    setCaretLineVisible(false);
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setTabIndents(true);
    setAutoIndent(true);
    setBackspaceUnindents(true);
    setIndentationGuides(true);
    // With no source and a threshold of -1, Scintilla never opens a completion list by itself;
    // lists come only from showCompletionList.
    setAutoCompletionSource(AcsNone);
    setAutoCompletionThreshold(-1);
    // The selector matches the object name set in the constructor, so the border applies only to
    // this widget.
    setStyleSheet(QStringLiteral("QsciScintilla#DBAdvMemo1 { border: 1px solid #002D96; }"));

    // Enhanced Home: first to the first non-blank, then to column 1.
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_HOME, SCI_VCHOME);
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_HOME | (SCMOD_SHIFT << 16), SCI_VCHOMEEXTEND);

    // A few blank pixels keep the first column of text off the gutter's border line.
    SendScintilla(SCI_SETMARGINLEFT, 0UL, 3L);
    SendScintilla(SCI_SETMARGINS, 5UL);
    setMarginType(kNumberMargin, NumberMargin);
    setMarginLineNumbers(kNumberMargin, true);
    setMarginType(kMarkerMargin, SymbolMargin);
    setMarginWidth(kMarkerMargin, 18);
    setMarginMarkerMask(kMarkerMargin, kPictureMask | (1 << BookmarkMarker));
    setMarginType(kChangeMargin, SymbolMargin);
    setMarginWidth(kChangeMargin, 5);
    setMarginMarkerMask(kChangeMargin, (1 << ChangedMarker) | (1 << SavedMarker));
    setFolding(BoxedTreeFoldStyle, kFoldMargin);
    // A colour margin fills its whole width with the SCI_SETMARGINBACKN colour, which gives a
    // one-pixel kBorder line that shows no markers.
    SendScintilla(SCI_SETMARGINTYPEN, kBorderMargin, SC_MARGIN_COLOUR);
    SendScintilla(SCI_SETMARGINBACKN, kBorderMargin, kBorder);
    setMarginWidth(kBorderMargin, 1);
    setMarginMarkerMask(kBorderMargin, 0);
    // The fold marker numbers run without gaps from SC_MARKNUM_FOLDEREND to SC_MARKNUM_FOLDEROPEN,
    // so this loop colours every one of them.
    for (int foldMarker = int(SC_MARKNUM_FOLDEREND); foldMarker <= int(SC_MARKNUM_FOLDEROPEN); ++foldMarker) {
        setMarkerForegroundColor(Qt::white, foldMarker);
        setMarkerBackgroundColor(Qt::gray, foldMarker);
    }

    applyMarginLook();
}

void DBAdvMemo::applyMarginLook()
{
    // Scintilla takes sizes in points only: 13 pixels converted at the screen's resolution.
    QFont marginFont(QStringLiteral("Courier New"));
    marginFont.setStyleHint(QFont::TypeWriter);
    // Worked example: at 96 dpi the size is 13 × 72 / 96 = 9.75 points; qMax keeps a zero DPI from
    // dividing by zero.
    marginFont.setPointSizeF(13.0 * 72.0 / qMax(1, logicalDpiY()));
    setMarginsFont(marginFont);
    setMarginsBackgroundColor(kGutter);
    setMarginsForegroundColor(kBorder);
    setFoldMarginColors(kGutter, kGutter);
    // The width is measured after setMarginsFont, so five digits of the margin font fit, which
    // covers line numbers up to 99999.
    setMarginWidth(kNumberMargin, QStringLiteral("00000"));
}

void DBAdvMemo::defineMarkers()
{
    // Picture i becomes marker number i, which is what kPictureMask and addMarker's picture
    // argument refer to.
    const QList<QPixmap> pictures = MarkerImages::ImageList1();
    for (int i = 0; i < pictures.size(); ++i)
        markerDefine(pictures.at(i), i);
    markerDefine(MarkerImages::bookmark(), BookmarkMarker);
    // Both change marks are full rectangles in the five-pixel change margin, and only their colour
    // tells changed from saved.
    markerDefine(FullRectangle, ChangedMarker);
    setMarkerBackgroundColor(QColor(0xF0, 0xC0, 0x00), ChangedMarker);
    markerDefine(FullRectangle, SavedMarker);
    setMarkerBackgroundColor(QColor(0x10, 0xA0, 0x30), SavedMarker);
}

void DBAdvMemo::armReadOnly(bool on)
{
    SendScintilla(SCI_SETREADONLY, on ? 1UL : 0UL);
}

// --- binding -------------------------------------------------------------------------------

QString DBAdvMemo::fieldName() const
{
    return QStringLiteral("SQL_BEFEHL");
}

void DBAdvMemo::reloadFromField(const QByteArray &stored)
{
    if (m_askingInsideEdit) {
        // Scintilla is half-way into a change: reloading now would pull the text from under it.
        m_pendingReload = stored;
        m_hasPendingReload = true;
        return;
    }
    // Stops a pending completion timeout and closes an open list, so neither of them acts on the
    // replaced text.
    m_completionTimer->stop();
    cancelList();
    markerDeleteAll(BookmarkMarker); // bookmarks belong to the lines that go away
    // The stored bytes are decoded from the code page and split into lines, then they replace the
    // text without asking the host.
    replaceWholeText(TextFile::splitLines(CodePage::toUnicode(stored)));
    // Emptying the undo buffer stops undo from going back into the previous record's text.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setCursorPosition(0, 0);
    SendScintilla(SCI_SETXOFFSET, 0UL);
    clearChangeMarks();
    m_fieldModified = false;
    QsciScintilla::setModified(false);
    // A reload ends any granted change, and read-only returns unless a programmatic edit is still
    // open.
    m_granted = false;
    if (m_programmaticDepth == 0)
        armReadOnly(true);
}

QByteArray DBAdvMemo::contentForPost() const
{
    // Every line, including the last, gets CR LF, so the lines "a" and "b" become "a\r\nb\r\n",
    // and an editor with no lines gives empty bytes.
    QString whole;
    for (const QString &line : textLines())
        whole += line + QStringLiteral("\r\n");
    return CodePage::fromUnicode(whole);
}

bool DBAdvMemo::beginUserChange()
{
    // When a change is already granted or a programmatic edit is open, there is nothing to ask.
    if (m_granted || m_programmaticDepth > 0)
        return true;
    // Without a host, every change is allowed.
    if (m_host && !m_host->requestEdit())
        return false;
    m_granted = true;
    armReadOnly(false);
    return true;
}

void DBAdvMemo::endUserChange()
{
    m_granted = false;
    if (m_programmaticDepth == 0)
        armReadOnly(true);
}

void DBAdvMemo::onModifyAttempt()
{
    // Clearing read-only inside the notification lets the attempted edit go through.
    if (m_granted || m_programmaticDepth > 0) {
        armReadOnly(false);
        return;
    }
    // Marks the window in which reloadFromField must defer instead of replacing the text.
    m_askingInsideEdit = true;
    bool allowed = !m_host || m_host->requestEdit();
    m_askingInsideEdit = false;
    if (m_hasPendingReload) {
        // The table moved to a new record while asking: show that record, drop this change.
        allowed = false;
        // Runs on the next event-loop turn, after Scintilla has finished the refused edit; the
        // flag check makes any second scheduled call do nothing.
        QTimer::singleShot(0, this, [this] {
            if (!m_hasPendingReload)
                return;
            m_hasPendingReload = false;
            reloadFromField(std::exchange(m_pendingReload, QByteArray()));
        });
    }
    if (!allowed)
        return;
    m_granted = true;
    armReadOnly(false);
    // The grant covers only the edit Scintilla is making now: endUserChange re-arms read-only on
    // the next turn, unless an open UserChange scope ends it first.
    QTimer::singleShot(0, this, &DBAdvMemo::endUserChange);
}

void DBAdvMemo::onModified(int position, int type, int length, int linesAdded)
{
    // Only text inserts and deletes count, and a whole-text setText load (m_loading) is skipped.
    if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) || m_loading)
        return;
    // Programmatic edits still get line marks but leave the field's modified flag alone.
    if (m_programmaticDepth == 0)
        m_fieldModified = true;
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    int last = first;
    if (type & SC_MOD_INSERTTEXT)
        last = int(SendScintilla(SCI_LINEFROMPOSITION, position + length));
    Q_UNUSED(linesAdded);
    markLines(first, last);
    // Only the touched lines are scanned, and nameUnstorable emits only when the scan finds
    // characters.
    nameUnstorable(m_marks.scanLines(first, last));
}

// --- commands through the guard --------------------------------------------------------------

bool DBAdvMemo::asUserChange(const std::function<void()> &edit)
{
    // Asks now, and when this is the outer scope its destructor ends the change after edit()
    // returns.
    UserChange change(this);
    if (!change.allowed())
        return false;
    edit();
    return true;
}

void DBAdvMemo::cut()
{
    // Each command first checks that it can do something, so a command that would do nothing never
    // asks the host for edit state.
    if (hasSelectedText())
        asUserChange([this] { QsciScintilla::cut(); });
}

void DBAdvMemo::paste()
{
    if (!QGuiApplication::clipboard()->text().isEmpty())
        asUserChange([this] { QsciScintilla::paste(); });
}

void DBAdvMemo::undo()
{
    if (isUndoAvailable())
        asUserChange([this] { QsciScintilla::undo(); });
}

void DBAdvMemo::redo()
{
    if (isRedoAvailable())
        asUserChange([this] { QsciScintilla::redo(); });
}

void DBAdvMemo::removeSelectedText()
{
    if (hasSelectedText())
        asUserChange([this] { QsciScintilla::removeSelectedText(); });
}

void DBAdvMemo::replaceSelectedText(const QString &text)
{
    // These text commands always ask, whatever the text they would insert.
    asUserChange([&] { QsciScintilla::replaceSelectedText(text); });
}

void DBAdvMemo::replace(const QString &replaceStr)
{
    asUserChange([&] { QsciScintilla::replace(replaceStr); });
}

void DBAdvMemo::insert(const QString &text)
{
    asUserChange([&] { QsciScintilla::insert(text); });
}

void DBAdvMemo::insertAt(const QString &text, int line, int index)
{
    asUserChange([&] { QsciScintilla::insertAt(text, line, index); });
}

void DBAdvMemo::setText(const QString &text)
{
    {
        // The programmatic scope lets the load pass the guard without asking, and m_loading keeps
        // onModified from marking lines during it.
        ProgrammaticEdit edit(this);
        m_loading = true;
        QsciScintilla::setText(text);
        m_loading = false;
    }
    // Because onModified skipped the load, all change marks are cleared here and the whole text is
    // rescanned.
    clearChangeMarks();
    nameUnstorable(m_marks.rescanAll());
}

void DBAdvMemo::nameUnstorable(const QStringList &characters)
{
    if (!characters.isEmpty())
        Q_EMIT unstorableCharactersEntered(characters);
}

bool DBAdvMemo::isUndoAvailable() const
{
    // Scintilla answers "no" for a read-only document, and ours is read-only between changes.
    const long readOnly = SendScintilla(SCI_GETREADONLY);
    SendScintilla(SCI_SETREADONLY, 0UL);
    const bool can = SendScintilla(SCI_CANUNDO) != 0;
    // Restores the earlier flag exactly, so the probe leaves the guard's state as it found it.
    SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    return can;
}

bool DBAdvMemo::isRedoAvailable() const
{
    const long readOnly = SendScintilla(SCI_GETREADONLY);
    SendScintilla(SCI_SETREADONLY, 0UL);
    const bool can = SendScintilla(SCI_CANREDO) != 0;
    SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    return can;
}

bool DBAdvMemo::isReadOnly() const
{
    return false; // the document's read-only flag is only the change guard, never a user setting
}

bool DBAdvMemo::insertTextAtPoint(const QString &text, const QPoint &point)
{
    return asUserChange([&] {
        // Converts the viewport point to a byte position; the caret moves there, and the text is
        // inserted at that same position.
        const long pos = SendScintilla(SCI_POSITIONFROMPOINT, point.x(), point.y());
        SendScintilla(SCI_SETEMPTYSELECTION, pos);
        SendScintilla(SCI_INSERTTEXT, pos, text.toUtf8().constData());
    });
}

QString DBAdvMemo::openErrorText(const QString &path, const QString &reason)
{
    // %1 is the path and %2 is the system's reason.
    return QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(path, reason);
}
