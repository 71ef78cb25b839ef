// Speed of the SQL highlighting scheme in a real QsciScintilla, as ratios measured in one run:
//  1. load and fully style a 5 MB, 100,000-line SQL text: SqlStyler against QScintilla's QsciLexerSQL
//     (goal: ours <= 0.4x theirs);
//  2. one keystroke in the middle of that text plus the restyling it causes: SqlStyler against an
//     editor without any lexer (goal: <= 1.1x).
// Run: build/<dir>/bench/bench_styler [repetitions]   (QT_QPA_PLATFORM=offscreen without a display)

#include "SqlStyler.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

namespace {

// About 5 MB in 100,000 lines: statements, line and block comments, quoted text, numbers, umlauts.
QByteArray makeSqlText()
{
    static const char *const lines[] = {
        "SELECT k.NR, k.NAME, SUM(r.BETRAG) AS umsatz FROM kunden k",
        "  INNER JOIN rechnung r ON r.NR = k.NR AND r.jahr >= 2019",
        "WHERE k.ort = 'München' AND k.straße LIKE '%weg%'",
        "// Umsätze des Vorjahres, ohne Stornos",
        "GROUP BY k.NR HAVING SUM(r.BETRAG) > 1500.75 ORDER BY 3;",
        "/* comment over two lines: select from where",
        "   'quotes' do not count */ UPDATE a SET p = p * 1.05",
        "insert into log (zeit, \"text\") values (now, 'ok');",
        "DELETE FROM t1 WHERE id BETWEEN 100 AND 2e3 -- x",
        "create index ix_name on kunden (name); commit;",
    };
    QByteArray text;
    text.reserve(5 * 1024 * 1024 + 4096);
    QRandomGenerator rng(42);
    const int lineCount = 100000;
    for (int i = 0; i < lineCount; ++i) {
        const int kind = (i % 10 == 5) ? 5 : int(rng.bounded(10));
        // A block comment is always followed by its closing line, so the text stays balanced.
        if (kind == 5) {
            text += lines[5];
            text += "\r\n";
            text += lines[6];
            ++i;
        } else if (kind == 6) {
            text += lines[0];
        } else {
            text += lines[kind];
        }
        text += "\r\n";
    }
    return text;
}

struct Timing {
    double best = 1e300;
    void add(double ms) { best = std::min(best, ms); }
};

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void loadAndStyle(QsciScintilla &editor, const QByteArray &text)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.constData());
    editor.recolor();
}

// Keystrokes in the middle of the text of both editors, one editor after the other for each stroke,
// so a load swing on a shared machine hits both alike: type a letter, then take it back, so the line
// keeps its length; after each, `restyle` does what Scintilla would style for it. Returns ms per editor.
std::pair<double, double> keystrokes(QsciScintilla &a, QsciScintilla &b, int count,
                                     const std::function<void(QsciScintilla &, int line)> &restyle)
{
    const int line = int(a.lines() / 2);
    a.setCursorPosition(line, 20);
    b.setCursorPosition(line, 20);
    double msA = 0;
    double msB = 0;
    for (int i = 0; i < count; ++i) {
        const Qt::Key key = i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace;
        msA += elapsedMs([&] {
            QTest::keyClick(a.viewport(), key);
            restyle(a, line);
        });
        msB += elapsedMs([&] {
            QTest::keyClick(b.viewport(), key);
            restyle(b, line);
        });
    }
    return {msA, msB};
}

void restyleLine(QsciScintilla &editor, int line)
{
    const int from = editor.positionFromLineIndex(line, 0);
    const int to = int(editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
    editor.recolor(from, to);
}

std::unique_ptr<QsciScintilla> loadedEditor(const QByteArray &text, QsciLexer *lexer, bool shown)
{
    auto editor = std::make_unique<QsciScintilla>();
    editor->resize(900, 700);
    if (lexer)
        editor->setLexer(lexer);
    loadAndStyle(*editor, text);
    if (shown) {
        editor->show();
        if (!QTest::qWaitForWindowExposed(editor.get()))
            std::fprintf(stderr, "window not exposed\n");
        editor->setCursorPosition(editor->lines() / 2, 20);
        editor->ensureLineVisible(editor->lines() / 2);
        editor->viewport()->repaint();
    }
    editor->setFocus();
    return editor;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0); // figures show up as they are measured
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const QByteArray text = makeSqlText();
    std::printf("text: %.2f MB, %d lines; best of %d runs\n", text.size() / 1048576.0, int(text.count('\n')), reps);

    // 1. Load and style everything.
    Timing loadOnly, oursFull, theirsFull;
    for (int r = 0; r < reps; ++r) {
        {
            QsciScintilla editor;
            loadOnly.add(elapsedMs([&] { editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.constData()); }));
        }
        {
            QsciScintilla editor;
            SqlStyler styler;
            editor.setLexer(&styler);
            oursFull.add(elapsedMs([&] { loadAndStyle(editor, text); }));
            editor.setLexer(nullptr);
        }
        {
            QsciScintilla editor;
            QsciLexerSQL sql;
            editor.setLexer(&sql);
            theirsFull.add(elapsedMs([&] { loadAndStyle(editor, text); }));
            editor.setLexer(nullptr);
        }
    }
    std::printf("\nload + full style          SqlStyler %8.1f ms   QsciLexerSQL %8.1f ms   ratio %.2f (goal <= 0.40)\n",
                oursFull.best, theirsFull.best, oursFull.best / theirsFull.best);
    std::printf("  styling alone (- load %.1f ms)  SqlStyler %8.1f ms   QsciLexerSQL %8.1f ms   ratio %.2f\n",
                loadOnly.best, oursFull.best - loadOnly.best, theirsFull.best - loadOnly.best,
                (oursFull.best - loadOnly.best) / (theirsFull.best - loadOnly.best));

    // 2. Keystrokes, with and without the scheme.
    // Few strokes: QScintilla itself spends milliseconds per edit in the middle of a 5 MB text.
    const int strokes = 100;
    Timing lineOurs, lineNone, paintOurs, paintNone;
    const auto restyleItsLine = [](QsciScintilla &editor, int line) { restyleLine(editor, line); };
    // What the user waits for: the keystroke and the repaint, which styles the visible lines.
    const auto repaintView = [](QsciScintilla &editor, int) { editor.viewport()->repaint(); };
    for (int r = 0; r < reps; ++r) {
        for (bool shown : {false, true}) {
            SqlStyler styler;
            auto ours = loadedEditor(text, &styler, shown);
            auto none = loadedEditor(text, nullptr, shown);
            const auto [msOurs, msNone] = keystrokes(*ours, *none, strokes, shown ? repaintView : restyleItsLine);
            (shown ? paintOurs : lineOurs).add(msOurs);
            (shown ? paintNone : lineNone).add(msNone);
            ours->setLexer(nullptr);
        }
    }
    std::printf("\nkeystroke + restyle of its line   SqlStyler %7.2f us   no lexer %7.2f us   ratio %.2f (goal <= 1.10)\n",
                lineOurs.best * 1000 / strokes, lineNone.best * 1000 / strokes, lineOurs.best / lineNone.best);
    std::printf("keystroke + repaint of the view   SqlStyler %7.2f us   no lexer %7.2f us   ratio %.2f (goal <= 1.10)\n",
                paintOurs.best * 1000 / strokes, paintNone.best * 1000 / strokes, paintOurs.best / paintNone.best);

    // 3. What the scheme itself adds to a keystroke: restyling the changed line, nothing else.
    const int restyles = 20000;
    Timing restyleOurs, restyleNone;
    for (int r = 0; r < reps; ++r) {
        SqlStyler styler;
        auto withScheme = loadedEditor(text, &styler, false);
        auto without = loadedEditor(text, nullptr, false);
        const int line = int(text.count('\n') / 2);
        restyleOurs.add(elapsedMs([&] { for (int i = 0; i < restyles; ++i) restyleLine(*withScheme, line); }));
        restyleNone.add(elapsedMs([&] { for (int i = 0; i < restyles; ++i) restyleLine(*without, line); }));
        withScheme->setLexer(nullptr);
    }
    std::printf("restyle of one line alone         SqlStyler %7.2f us   no lexer %7.2f us\n",
                restyleOurs.best * 1000 / restyles, restyleNone.best * 1000 / restyles);
    return 0;
}
