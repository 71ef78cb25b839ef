#pragma once
// Underlines misspelt words of a QTextEdit with a red wave. The underline is a highlighter
// format, so it never enters the document or its RTF. Words the speller already knows are marked
// at once, the word being typed once the caret leaves it; dictionary look-ups are spent in small
// slices, visible paragraphs first, so a long description never holds up typing.

#include <QElapsedTimer>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

class QTextEdit;
class Speller;

class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    SpellHighlighter(QTextEdit *editor, Speller *speller);

    // True when every paragraph has been checked against the current word lists.
    bool isSettled() const;
    // The longest time one slice of dictionary look-ups may take before the loop gets its turn.
    static constexpr qint64 kSliceNs = 6'000'000;

protected:
    void highlightBlock(const QString &text) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool withinSlice();
    bool isStale(const QTextBlock &block) const;
    void restartSweep();
    void continueChecking();
    void rehighlightQuietly(const QTextBlock &block);
    void releaseHeldWord();

    QPointer<QTextEdit> m_editor;
    QPointer<Speller> m_speller;
    QTextCharFormat m_misspelt;
    // Times our work for withinSlice(); nested uses count once.
    struct BusyClock
    {
        explicit BusyClock(SpellHighlighter *owner);
        ~BusyClock();
        SpellHighlighter *m_owner;
        bool m_outer;
    };

    QTimer m_timer;
    QElapsedTimer m_busy;
    qint64 m_spentNs = 0;
    bool m_resetPosted = false;
    // The sweep over all paragraphs resumes at this one; `m_stale` says a paragraph was left
    // unfinished since the sweep began, so it goes round once more.
    int m_sweepBlock = 0;
    // Where the misspelt word being typed ends; -1 when none is held back.
    int m_heldWordEnd = -1;
    bool m_stale = false;
};
