// Spelling a 200 KB description in the rich-text editor, against the same editor without spelling,
// measured in one run:
//  1. first underlines painted: from the first paint of the loaded text to the first paint that
//     shows underlines in view (goal: <= 50 ms), and what spelling adds to the first paint;
//  2. typing into it right after loading, while the rest is still being checked: the longest
//     event-loop gap and the longest wait of a keystroke (goal: no keystroke waits, i.e. the gap
//     stays near the plain editor's);
//  3. how long until the whole text is checked (for information).
// Run: build/<dir>/bench/bench_spelling [repetitions]   (QT_QPA_PLATFORM=offscreen without a display)

#include "RtfTextDocument.h"
#include "SpellHighlighter.h"
#include "Speller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// German prose of about 200 KB: common words, compounds made of parts (so many distinct words),
// umlauts, some bold runs, and a few percent of words with two letters swapped.
QByteArray makeDescription(QString *plain)
{
    static const char *const words[] = {
        "die", "der", "und", "mit", "für", "auf", "wird", "werden", "nicht", "eine", "einer", "aus", "bei",
        "Abfrage", "Tabelle", "Kunde", "Rechnung", "Größe", "Straße", "Übersicht", "Änderung", "Datum",
        "liefert", "enthält", "zeigt", "berechnet", "prüft", "gelöscht", "gespeichert", "täglich", "schnell",
        "Ergebnis", "Spalte", "Zeile", "Umsatz", "Filiale", "Lieferant", "Bestellung", "Auswertung", "Jahr",
    };
    static const char *const heads[] = {"Kunden", "Rechnungs", "Liefer", "Artikel", "Lager", "Monats",
                                        "Jahres", "Daten", "Auftrags", "Preis", "Steuer", "Zahlungs"};
    static const char *const tails[] = {"nummer", "liste", "betrag", "datum", "stand", "bericht",
                                        "gruppe", "übersicht", "änderung", "summe", "art", "tabelle"};
    QRandomGenerator rng(7);
    const auto word = [&]() -> QString {
        QString w = rng.bounded(3) == 0
                        ? QString::fromUtf8(heads[rng.bounded(int(std::size(heads)))]) + QString::fromUtf8(tails[rng.bounded(int(std::size(tails)))])
                        : QString::fromUtf8(words[rng.bounded(int(std::size(words)))]);
        if (rng.bounded(100) < 3 && w.size() > 4) { // a typing error
            const int at = 1 + int(rng.bounded(w.size() - 2));
            std::swap(w[at], w[at + 1]);
        }
        return w;
    };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    plain->clear();
    while (rtf.size() < 200 * 1024) {
        for (int i = 0; i < 40; ++i) {
            QString w = word();
            *plain += w + u' ';
            QByteArray bytes;
            for (QChar c : w)
                bytes += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                            : QByteArray("\\'") + QByteArray::number(c.unicode(), 16);
            rtf += i % 17 == 5 ? "{\\b " + bytes + "} " : bytes + ' ';
        }
        rtf += "\\par\n";
        *plain += u'\n';
    }
    return rtf + '}';
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Notes paints of an editor's viewport and whether the first visible paragraph has underlines then.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QTextEdit *editor) : m_editor(editor) { editor->viewport()->installEventFilter(this); }
    QElapsedTimer clock;
    double firstPaintMs = -1;
    double firstUnderlineMs = -1;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !clock.isValid() || m_editor->document()->isEmpty())
            return false;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (firstPaintMs < 0)
            firstPaintMs = ms;
        if (firstUnderlineMs < 0 && visibleUnderline())
            firstUnderlineMs = ms;
        return false;
    }

private:
    bool visibleUnderline() const
    {
        const QRect area = m_editor->viewport()->rect();
        const QTextBlock last = m_editor->cursorForPosition(area.bottomRight()).block();
        for (QTextBlock b = m_editor->cursorForPosition(QPoint(0, 0)).block(); b.isValid(); b = b.next()) {
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                    return true;
            if (b == last)
                break;
        }
        return false;
    }

    QTextEdit *m_editor;
};

// Records the longest gap between two turns of the event loop and how long keystrokes wait.
class LoopWatch : public QObject
{
public:
    explicit LoopWatch(QTextEdit *editor)
    {
        editor->installEventFilter(this);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            maxGapMs = std::max(maxGapMs, double(now - m_last) / 1e6);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_tick.start(0);
    }
    void stop() { m_tick.stop(); }
    qint64 now() const { return m_clock.nsecsElapsed(); }
    // A keystroke that was due at `due` (on this clock) is posted now.
    void posted(qint64 due) { m_posted.push_back(due); }

    double maxGapMs = 0;
    double maxWaitMs = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && m_handled < m_posted.size())
            maxWaitMs = std::max(maxWaitMs, double(m_clock.nsecsElapsed() - m_posted[m_handled++]) / 1e6);
        return false;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<qint64> m_posted;
    size_t m_handled = 0;
};

struct Run {
    double firstPaint = 0;
    double firstUnderline = 0;
    double maxGap = 0;
    double maxWait = 0;
    double settled = 0;
};

Run runOnce(const QByteArray &rtf, bool spelling)
{
    Run run;
    QTextEdit editor;
    editor.resize(900, 700);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        std::fprintf(stderr, "window not exposed\n");
    std::unique_ptr<Speller> speller;
    SpellHighlighter *highlighter = nullptr;
    if (spelling) {
        speller = std::make_unique<Speller>(Speller::defaultFolders(), QString());
        speller->waitUntilLoaded(); // the dictionary loads in the background at start, before any description
        highlighter = new SpellHighlighter(&editor, speller.get());
        QCoreApplication::processEvents();
    }
    PaintWatch paints(&editor);
    QElapsedTimer clock;
    paints.clock.start();
    clock.start();
    RtfTextDocument::load(editor.document(), rtf);
    while ((paints.firstPaintMs < 0 || (spelling && paints.firstUnderlineMs < 0)) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    run.firstPaint = paints.firstPaintMs;
    run.firstUnderline = paints.firstUnderlineMs;

    // Type at a quick typist's pace in the middle of the screen while the rest is being checked.
    QTextCursor caret = editor.cursorForPosition(QPoint(300, 300));
    editor.setTextCursor(caret);
    editor.setFocus();
    LoopWatch loop(&editor);
    loop.start();
    const QString typed = QStringLiteral("Rechnugsnummer der Bestellung ");
    // A keystroke every 40 ms; its wait is from when it was due until the editor gets it.
    for (int i = 0; i < 60; ++i) {
        const qint64 due = qint64(i + 1) * 40'000'000;
        while (loop.now() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QChar c = typed[i % typed.size()];
        loop.posted(due);
        QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
    }
    QCoreApplication::processEvents();
    loop.stop();
    run.maxGap = loop.maxGapMs;
    run.maxWait = loop.maxWaitMs;
    if (highlighter) {
        while (!highlighter->isSettled() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        run.settled = double(clock.nsecsElapsed()) / 1e6;
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int reps = argc > 1 ? std::max(5, atoi(argv[1])) : 5;

    if (Speller::findDictionary(Speller::defaultFolders()).isEmpty()) {
        std::printf("no German dictionary installed\n");
        return 1;
    }
    QString plain;
    const QByteArray rtf = makeDescription(&plain);
    {
        QElapsedTimer t;
        t.start();
        Speller speller(Speller::defaultFolders(), QString());
        speller.startLoading();
        const double started = double(t.nsecsElapsed()) / 1e6;
        speller.waitUntilLoaded();
        std::printf("RTF %.0f KB, %lld words, %lld misspelt; dictionary load %.0f ms in the background "
                    "(GUI thread busy %.2f ms)\n",
                    rtf.size() / 1024.0, qlonglong(SpellWords::split(plain).size()),
                    qlonglong(speller.misspellings(plain).size()), double(t.nsecsElapsed()) / 1e6, started);
    }

    std::vector<double> underline, oursPaint, plainPaint, added, gapOurs, gapPlain, waitOurs, waitPlain, settled;
    for (int r = 0; r < reps; ++r) {
        const Run ours = runOnce(rtf, true);
        const Run base = runOnce(rtf, false);
        underline.push_back(ours.firstUnderline);
        plainPaint.push_back(base.firstPaint);
        added.push_back(ours.firstUnderline - ours.firstPaint);
        oursPaint.push_back(ours.firstPaint);
        gapOurs.push_back(ours.maxGap);
        gapPlain.push_back(base.maxGap);
        waitOurs.push_back(ours.maxWait);
        waitPlain.push_back(base.maxWait);
        settled.push_back(ours.settled);
    }
    const auto row = [](const char *what, const std::vector<double> &v, const std::vector<double> &base, double goal,
                        const char *goalText) {
        const double mn = *std::min_element(v.begin(), v.end());
        const double md = median(v);
        std::printf("%-40s ours min %7.1f median %7.1f ms | plain editor min %7.1f median %7.1f ms | goal %s: %s\n",
                    what, mn, md, *std::min_element(base.begin(), base.end()), median(base), goalText,
                    md <= goal ? "pass" : "FAIL");
    };
    std::printf("\n%d runs each\n", reps);
    row("load start to first paint of the text", oursPaint, plainPaint, median(plainPaint) * 1.2, "<= 1.2x plain");
    row("load start to first underlines painted", underline, plainPaint, 1e300, "-");
    std::vector<double> zero(added.size(), 0.0);
    row("first underlines after the text's paint", added, zero, 50, "<= 50 ms");
    row("longest event-loop gap while typing", gapOurs, gapPlain, median(gapPlain) + 16, "<= plain + 16 ms");
    row("longest keystroke wait", waitOurs, waitPlain, median(waitPlain) + 16, "<= plain + 16 ms");
    std::printf("%-40s min %7.1f median %7.1f ms (information)\n", "whole text checked after load start",
                *std::min_element(settled.begin(), settled.end()), median(settled));
    return 0;
}
