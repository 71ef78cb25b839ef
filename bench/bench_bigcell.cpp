// A result cell holding a 10 MB text: one repaint of the real grid (DBGrid1 in ResultView) with that
// cell in view, against the same grid showing a 40-character text. Goal: at most 16 ms a repaint.

#include "AdsQuery.h"
#include "DataSource.h"
#include "ResultView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Seven timed repaints per grid; after sorting, the median is element 3, the fourth fastest.
constexpr int Repeats = 7;

// Repaint times in milliseconds: the fastest and the median of the Repeats runs.
struct Figures
{
    double min = 0;
    double median = 0;
};

// Opens `sql` on `db`, shows the result in a new ResultView and times Repeats renders of the
// grid's viewport into an offscreen image, so only painting is measured, not the query.
Figures repaints(const QSqlDatabase &db, const QString &sql)
{
    AdsQuery qry;
    qry.setDatabase(db);
    qry.setSqlText(sql);
    // A failed open ends the whole benchmark with status 1, since the figures would mean nothing.
    if (!qry.open()) {
        std::fprintf(stderr, "open failed\n");
        std::exit(1);
    }
    DataSource source;
    ResultView view;
    view.setRunQuery(&qry);
    view.setDataSource(&source);
    source.setDataSet(&qry);
    view.resize(1000, 400);
    view.show();
    // Handles the pending show and resize events, so the grid is laid out before the first timed
    // render.
    QCoreApplication::processEvents();
    auto *grid = view.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    // The image has the viewport's size, so each render paints the whole visible part of the grid,
    // including the big cell.
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < Repeats; ++i) {
        QElapsedTimer t;
        t.start();
        grid->viewport()->render(&image);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With Repeats = 7, times.size() / 2 is 3, the middle of the sorted times.
    return {times.front(), times[times.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("big.db")));
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE t (id INTEGER, txt TEXT)"));
    q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    q.addBindValue(1);
    QString big;
    // QString::size counts UTF-16 units, so the loop stops at the first whole sentence at or past
    // 10 × 1024 × 1024 characters; the reserve keeps the appends from reallocating.
    big.reserve(10 * 1024 * 1024);
    while (big.size() < 10 * 1024 * 1024)
        big += QStringLiteral("Zeile mit Text, Zahlen 12345 und Umlauten äöü; ");
    q.addBindValue(big);
    q.exec();
    q.finish();

    // Both runs read the same row; substr cuts the text to 40 characters, so any difference comes
    // from the cell's length alone.
    const Figures large = repaints(db, QStringLiteral("SELECT id, txt FROM t"));
    const Figures small = repaints(db, QStringLiteral("SELECT id, substr(txt, 1, 40) FROM t"));
    std::printf("== grid repaint with a 10 MB text cell (min / median of %d)\n", Repeats);
    // Pass or FAIL depends only on the big cell's median; the 40-character figures are there for
    // comparison.
    std::printf("  %-34s ours %8.2f / %8.2f ms   40-char cell %6.2f / %6.2f ms   (goal <= 16 ms) %s\n",
                "10 MB cell, one repaint", large.min, large.median, small.min, small.median,
                large.median <= 16 ? "pass" : "FAIL");
    return 0;
}
