#include "SpellHighlighter.h"

#include "Speller.h"

#include <QScrollBar>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The word lists a paragraph was last checked against; -1 while some of its words are unchecked.
struct SpellBlockData : QTextBlockUserData
{
    int generation = -1;
};

} // namespace

SpellHighlighter::SpellHighlighter(QTextEdit *editor, Speller *speller)
    : QSyntaxHighlighter(editor), m_editor(editor), m_speller(speller)
{
    m_misspelt.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    m_misspelt.setUnderlineColor(Qt::red);
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellHighlighter::continueChecking);
    if (speller) {
        connect(speller, &Speller::ready, this, &SpellHighlighter::restartSweep);
        connect(speller, &Speller::wordsChanged, this, &SpellHighlighter::restartSweep);
        speller->startLoading();
    }
    // The QTextEdit parent has already given us its document.
    connect(editor, &QTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor caret = m_editor->textCursor();
        if (caret.position() != m_heldWordEnd || caret.hasSelection())
            releaseHeldWord();
    });
    editor->installEventFilter(this);
    // Scrolling shows paragraphs the sweep has not reached yet: they go first.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!isSettled())
            m_timer.start();
    });
}

bool SpellHighlighter::withinSlice()
{
    // Our own work per turn of the event loop is limited; the count starts afresh once the loop
    // has run again. A long load in one turn is charged only for the time spent here.
    if (!m_resetPosted) {
        m_resetPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_spentNs = 0;
            m_resetPosted = false;
        });
    }
    return m_spentNs + (m_busy.isValid() ? m_busy.nsecsElapsed() : 0) < kSliceNs;
}

SpellHighlighter::BusyClock::BusyClock(SpellHighlighter *owner) : m_owner(owner), m_outer(!owner->m_busy.isValid())
{
    if (m_outer)
        m_owner->m_busy.start();
}

SpellHighlighter::BusyClock::~BusyClock()
{
    if (!m_outer)
        return;
    m_owner->m_spentNs += m_owner->m_busy.nsecsElapsed();
    m_owner->m_busy.invalidate();
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    if (!m_speller || !m_speller->isLoaded() || !m_speller->isAvailable())
        return;
    const BusyClock busy(this);
    auto *data = static_cast<SpellBlockData *>(currentBlockUserData());
    if (!data) {
        data = new SpellBlockData;
        setCurrentBlockUserData(data);
    }
    // Past the slice a paragraph waits for the sweep as a whole: a freshly loaded long text costs
    // the loading no more than one slice.
    if (!withinSlice()) {
        data->generation = -1;
        m_stale = true;
        m_timer.start();
        return;
    }
    // The word the user is typing (the caret at its end) is marked only once they leave it.
    int caretInBlock = -1;
    if (m_editor && m_editor->hasFocus()) {
        const QTextCursor caret = m_editor->textCursor();
        if (!caret.hasSelection() && caret.block() == currentBlock())
            caretInBlock = caret.positionInBlock();
    }
    bool complete = true;
    const QStringView view(text);
    for (const SpellWord &w : SpellWords::split(view)) {
        const QStringView word = view.sliced(w.start, w.length);
        std::optional<bool> correct = m_speller->knownVerdict(word, w.dotAfter);
        if (!correct) {
            if (!withinSlice()) {
                complete = false;
                continue;
            }
            correct = m_speller->isCorrect(word, w.dotAfter);
        }
        if (*correct)
            continue;
        if (w.start + w.length == caretInBlock)
            m_heldWordEnd = currentBlock().position() + caretInBlock;
        else
            setFormat(w.start, w.length, m_misspelt);
    }
    data->generation = complete ? m_speller->generation() : -1;
    if (!complete) {
        m_stale = true;
        m_timer.start();
    }
}

bool SpellHighlighter::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusOut)
        releaseHeldWord();
    return QSyntaxHighlighter::eventFilter(watched, e);
}

void SpellHighlighter::releaseHeldWord()
{
    if (m_heldWordEnd < 0 || !document())
        return;
    const QTextBlock block = document()->findBlock(m_heldWordEnd);
    m_heldWordEnd = -1;
    if (block.isValid())
        rehighlightQuietly(block);
}

bool SpellHighlighter::event(QEvent *e)
{
    // Qt's own full pass after a document is set arrives as a queued call and reports itself as a
    // content change; underlines are no change of the text, so the editor must not hear of it.
    if (e->type() == QEvent::MetaCall && document()) {
        const QSignalBlocker quiet(document());
        return QSyntaxHighlighter::event(e);
    }
    return QSyntaxHighlighter::event(e);
}

void SpellHighlighter::rehighlightQuietly(const QTextBlock &block)
{
    const QSignalBlocker quiet(document());
    rehighlightBlock(block);
}

bool SpellHighlighter::isStale(const QTextBlock &block) const
{
    const auto *data = static_cast<const SpellBlockData *>(block.userData());
    return !data || data->generation != m_speller->generation();
}

bool SpellHighlighter::isSettled() const
{
    if (!m_speller || !m_speller->isLoaded() || !m_speller->isAvailable() || !document())
        return m_speller && m_speller->isLoaded();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (isStale(b))
            return false;
    return true;
}

void SpellHighlighter::restartSweep()
{
    m_sweepBlock = 0;
    m_stale = true;
    m_timer.start();
}

void SpellHighlighter::continueChecking()
{
    QTextDocument *doc = document();
    if (!doc || !m_speller || !m_speller->isLoaded() || !m_speller->isAvailable())
        return;
    m_spentNs = 0;
    const BusyClock busy(this);
    // What the user sees first.
    if (m_editor) {
        const QRect area = m_editor->viewport()->rect();
        const QTextBlock last = m_editor->cursorForPosition(area.bottomRight()).block();
        for (QTextBlock b = m_editor->cursorForPosition(area.topLeft()).block(); b.isValid() && withinSlice(); b = b.next()) {
            if (isStale(b))
                rehighlightQuietly(b);
            if (b == last)
                break;
        }
    }
    // Then the whole document, in order.
    if (m_sweepBlock == 0)
        m_stale = false;
    QTextBlock b = doc->findBlockByNumber(m_sweepBlock);
    for (; b.isValid() && withinSlice(); b = b.next())
        if (isStale(b))
            rehighlightQuietly(b);
    if (b.isValid()) {
        m_sweepBlock = b.blockNumber();
        m_timer.start();
    } else if (m_stale) {
        m_sweepBlock = 0;
        m_timer.start();
    } else {
        m_sweepBlock = 0;
    }
}
