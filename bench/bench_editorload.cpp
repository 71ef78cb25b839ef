// Switching to a 5 MB statement: the SQL editor DBAdvMemo with the window's SqlStyler loads the
// stored bytes (reloadFromField, the path a statement switch takes: code page, marks, styling) and
// paints; against a plain QsciScintilla with the same styler that only gets setText and paints.
// Goal: ours <= 2x. Run: build/<dir>/bench/bench_editorload   (QT_QPA_PLATFORM=offscreen)

#include "CodePage.h"
#include "DBAdvMemo.h"
#include "SqlStyler.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeats = 5;

// About 5 MB in 100,000 lines of SQL with comments, umlauts and now and then an address.
QString makeText()
{
    static const char *const lines[] = {
        "SELECT k.NR, k.NAME, SUM(r.BETRAG) AS umsatz FROM kunden k",
        "  INNER JOIN rechnung r ON r.NR = k.NR AND r.jahr >= 2019",
        "WHERE k.ort = 'München' AND k.straße LIKE '%weg%'",
        "// Umsätze des Vorjahres, ohne Stornos; Rückfragen an controlling@example.com",
        "GROUP BY k.NR HAVING SUM(r.BETRAG) > 1500.75 ORDER BY 3;",
        "/* siehe https://intranet.example.com/wiki/Umsatz",
        "   'quotes' do not count */ UPDATE a SET p = p * 1.05",
        "insert into log (zeit, \"text\") values (now, 'ok');",
        "DELETE FROM t1 WHERE id BETWEEN 100 AND 2e3",
        "create index ix_name on kunden (name); commit;",
    };
    QString text;
    for (int i = 0; text.size() < 5 * 1000 * 1000; ++i) {
        text += QString::fromUtf8(lines[i % 10]);
        text += QStringLiteral("\r\n");
    }
    return text;
}

double paint(QWidget *editor)
{
    QImage image(editor->size(), QImage::Format_ARGB32_Premultiplied);
    editor->render(&image);
    return 0;
}

std::pair<double, double> minMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString text = makeText();
    const QByteArray stored = CodePage::fromUnicode(text);
    SqlStyler styler;

    // One load into a shown editor with the styler, timed from the load to the painted pixels.
    auto timeLoad = [&styler](QsciScintilla &editor, const std::function<void()> &load) {
        editor.setLexer(&styler);
        editor.resize(900, 500);
        editor.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        load();
        paint(&editor);
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        editor.setLexer(nullptr);
        return elapsed;
    };
    std::vector<double> ours, plain;
    for (int i = 0; i < Repeats; ++i) {
        DBAdvMemo memo;
        ours.push_back(timeLoad(memo, [&] { memo.reloadFromField(stored); }));
        QsciScintilla bare;
        plain.push_back(timeLoad(bare, [&] { bare.setText(text); }));
    }
    const auto [oMin, oMed] = minMedian(ours);
    const auto [pMin, pMed] = minMedian(plain);
    std::printf("== switch to a 5 MB statement, painted (min / median of %d)\n", Repeats);
    std::printf("  %-34s ours %8.1f / %8.1f ms   setText+styling %8.1f / %8.1f ms   ratio %5.2f (goal <= 2) %s\n",
                "DBAdvMemo reloadFromField", oMin, oMed, pMin, pMed, oMed / pMed, oMed / pMed <= 2 ? "pass" : "FAIL");
    return 0;
}
