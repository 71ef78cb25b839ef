/*
 * Styles SQL for a QsciScintilla: styleText hands the requested range to SqlTokenizer line by
 * line, writes the resulting style bytes unchanged and keeps each line's open-comment state in
 * Scintilla's line states. The editor's font and colours are adopted on attach and on FontChange,
 * then spread to every style through defaultFont, defaultColor and defaultPaper. Each append to
 * the completion list emits autoCompletionListChanged.
 */
#include "SqlStyler.h"

#include "SqlTokenizer.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>

#include <algorithm>

namespace {

// The number of styles that setControlFont and setControlColors loop over.
constexpr int StyleCount = SqlTokenizer::ElementCount;

bool isBold(int style)
{
    // These three styles are drawn bold; all others use the control font as it is.
    return style == SqlStyler::KeyWord || style == SqlStyler::Comment || style == SqlStyler::Number;
}

} // namespace

SqlStyler::SqlStyler(QObject *parent)
    : QsciLexerCustom(parent)
    , m_completion(SqlTokenizer::completionWordList())
    , m_controlText(Qt::black)
    , m_controlPaper(Qt::white)
{
    setObjectName(QStringLiteral("AdvSQLMemoStyler1"));
    // The order matters: front() is the key-word style that keyWordCount, keyWord and
    // appendKeyWordsToAutoCompletion read.
    m_elementStyles = {
        {KeyWord, QStringLiteral("SQL Standard Default"), SqlTokenizer::keyWordList()},
        {DoubleQuoted, QStringLiteral("Double Quote"), {}},
        {Symbol, QStringLiteral("Symbols Delimiters"), {}},
        {SingleQuoted, QStringLiteral("Textfelder"), {}},
    };
    // Kept as a member so the pointer keywords() returns stays valid after the call.
    m_keyWordText = SqlTokenizer::keyWordList().join(u' ').toLatin1();
    // Applies the initial colours and the default-constructed font to every style.
    setControlColors(m_controlText, m_controlPaper);
    setControlFont(m_controlFont);
}

void SqlStyler::appendAutoCompletionWord(const QString &word)
{
    m_completion.append(word);
    Q_EMIT autoCompletionListChanged();
}

void SqlStyler::appendKeyWordsToAutoCompletion()
{
    m_completion.append(m_elementStyles.front().keyWords);
    Q_EMIT autoCompletionListChanged();
}

void SqlStyler::setControlFont(const QFont &font)
{
    m_controlFont = font;
    setDefaultFont(font);
    // Each style re-reads defaultFont, so its bold setting follows the new font.
    for (int s = 0; s < StyleCount; ++s)
        setFont(defaultFont(s), s);
}

void SqlStyler::setControlColors(const QColor &text, const QColor &paper)
{
    m_controlText = text;
    m_controlPaper = paper;
    setDefaultColor(text);
    setDefaultPaper(paper);
    for (int s = 0; s < StyleCount; ++s) {
        setColor(defaultColor(s), s);
        setPaper(defaultPaper(s), s);
    }
}

QString SqlStyler::description(int style) const
{
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Comment: return QStringLiteral("Comment");
    case Number: return QStringLiteral("Number");
    default: break;
    }
    for (const SqlElementStyle &e : m_elementStyles) {
        if (e.style == style)
            return e.name;
    }
    return {}; // an empty name ends the editor's walk over the styles
}

const char *SqlStyler::keywords(int set) const
{
    // Only key-word set 1 exists; every other set has none.
    return set == 1 ? m_keyWordText.constData() : nullptr;
}

QColor SqlStyler::defaultColor(int style) const
{
    switch (style) {
    case KeyWord: return QColor(0x00, 0x00, 0xFF);
    case DoubleQuoted:
    case SingleQuoted: return QColor(0x00, 0x80, 0x00);
    case Symbol: return QColor(0xFF, 0x00, 0x00);
    case Comment:
    case Number: return QColor(0x00, 0x00, 0x80);
    // The default style, and any style number not listed, follows the control text colour.
    default: return m_controlText;
    }
}

QColor SqlStyler::defaultPaper(int style) const
{
    switch (style) {
    case KeyWord:
    case Symbol: return QColor(0xFF, 0xFF, 0xFF);
    case DoubleQuoted:
    case SingleQuoted: return QColor(0xDD, 0xFF, 0xDD);
    case Comment: return QColor(0xFF, 0xFF, 0xAE);
    case Number: return QColor(0xE1, 0xF0, 0xFF);
    default: return m_controlPaper;
    }
}

QFont SqlStyler::defaultFont(int style) const
{
    QFont f = m_controlFont;
    f.setBold(isBold(style));
    return f;
}

void SqlStyler::setEditor(QsciScintilla *editor)
{
    // Moving the filter off the previous editor stops its font changes from restyling this scheme.
    if (QsciScintilla *old = this->editor())
        old->removeEventFilter(this);
    if (editor) {
        // Takes the new editor's font and colours before the base class attaches it.
        adoptEditorLook(editor);
        editor->installEventFilter(this);
    }
    QsciLexerCustom::setEditor(editor);
}

bool SqlStyler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && event->type() == QEvent::FontChange)
        adoptEditorLook(editor());
    return QsciLexerCustom::eventFilter(watched, event);
}

void SqlStyler::adoptEditorLook(QsciScintilla *editor)
{
    // Each value is compared first, so an unchanged font or colour pair does not reapply every
    // style.
    if (editor->font() != m_controlFont)
        setControlFont(editor->font());
    // The colours the editor was given for text without a scheme (QsciScintilla::setColor/setPaper).
    if (editor->color() != m_controlText || editor->paper() != m_controlPaper)
        setControlColors(editor->color(), editor->paper());
}

void SqlStyler::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The range is clipped to the document; an empty or negative range is left unstyled.
    end = int(std::min<long>(end, length));
    if (start < 0 || end <= start)
        return;

    // Scintilla hands over a range that begins at a line start; the line before says whether a
    // "/*" is still open. Lines past the range stay unstyled for Scintilla and come back here
    // (reading the state stored now) before they are shown, so nothing after `end` is touched.
    long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    auto state = SqlTokenizer::LineState::Normal;
    if (line > 0)
        state = SqlTokenizer::LineState(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1)));

    const qsizetype count = end - start;
    // A direct pointer to `count` bytes of the document; without it nothing is styled.
    const auto *text = reinterpret_cast<const char *>(
        ed->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), long(count)));
    if (!text)
        return;
    // The buffer only grows, so a longer range once keeps its capacity for later calls.
    if (m_styleBuffer.size() < std::size_t(count))
        m_styleBuffer.resize(std::size_t(count));
    unsigned char *styles = m_styleBuffer.data();

    qsizetype pos = 0;
    while (pos < count) {
        qsizetype consumed = 0;
        // Each pass styles from `pos` and reports the bytes it consumed, moving on one line at a
        // time.
        state = SqlTokenizer::scanLine(text + pos, count - pos, state, styles + pos, &consumed);
        pos += consumed;
        // A line cut off by the range end is finished by a later call, which stores its state then.
        const bool lineComplete = text[pos - 1] == '\n' || text[pos - 1] == '\r';
        // The last line of the document has no terminator, so its state is stored once the range
        // reaches `length`.
        if (lineComplete || end == length)
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line), long(state));
        ++line;
    }

    // All `count` style bytes are written in one call from the position set here.
    startStyling(start);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(count),
                      static_cast<const char *>(static_cast<const void *>(styles)));
}
