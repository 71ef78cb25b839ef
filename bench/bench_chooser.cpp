// The statement chooser and the navigator on a library of 100,000 statements, in the real
// window, against the raw key list and the engine in the same run, and against a library of 10:
// dropping the list down and painting it, a type-ahead keystroke to the row painted, moving onto
// a statement of 1 MB with a 200 KB description, and the chooser's own memory per statement.
//
//   bench_chooser [statements=100000] [rounds=7]
// Runs on SQLite; the figures are median milliseconds. Run it with QT_QPA_PLATFORM=offscreen or
// under xvfb-run.

#include "FrmlMain.h"

#include "DBAdvMemo.h"
#include "SoundPlayer.h"
#include "StatementChooser.h"
#include "StatementKeyModel.h"
#include "StatementNavigator.h"
#include "StatementTable.h"
#include "TextFile.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct QuietPrompts : UserPrompts
{
    void showError(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void showInformation(const QString &, const QString &) override {}
    bool confirm(const QString &, const QString &) override { return true; }
};

struct Silence : SoundPlayer
{
    void play(const QString &) override {}
};

long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Label of statement i: all share a long common start, so the type-ahead compares several
// characters per row before it can reject one (the hard case for a scan).
QString labelOf(int i)
{
    return QStringLiteral("Abfrage %1").arg(i, 6, 10, QLatin1Char('0'));
}

const QString kBigLabel = QStringLiteral("Abfrage 000001");

// A suite folder with a library of `count` statements; statement 1 holds 1 MB of SQL and a
// 200 KB description.
bool makeSuite(const QString &root, int count)
{
    QDir dir(root);
    for (const char *folder : {"PROGRAMM", "DATEN", "MEMOS", "work"})
        dir.mkpath(QString::fromLatin1(folder));
    if (!TextFile::writeLines(root + QStringLiteral("/PROGRAMM/ADS.ini"),
                              {QStringLiteral("[DATABASES]"), QStringLiteral("QAR_GLOBAL=../DATEN/lib.sqlite")}))
        return false;
    const QString connection = QStringLiteral("bench-seed-%1").arg(count);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(root + QStringLiteral("/DATEN/lib.sqlite"));
        ok = db.open();
        if (ok) {
            StatementTable table(db);
            ok = table.open();
            table.close();
        }
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("BEGIN"))
            && q.prepare(QStringLiteral("INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, "
                                        "SUCHBEGRIFF) VALUES ('QAR_GLOBAL', ?, '2026-01-01T10:00:00.000', ?, ?)"));
        QByteArray bigSql;
        for (int line = 0; bigSql.size() < 1024 * 1024; ++line)
            bigSql += "SELECT A, B, C FROM T WHERE A = " + QByteArray::number(line) + " -- Zeile\r\n";
        const QByteArray bigDescription = "{\\rtf1\\ansi " + QByteArray(200 * 1024, 'd') + "}";
        for (int i = 0; i < count && ok; ++i) {
            const bool big = labelOf(i) == kBigLabel;
            q.bindValue(0, big ? bigDescription : QByteArray("{\\rtf1 kurz}"));
            q.bindValue(1, big ? bigSql : QByteArray("SELECT ") + QByteArray::number(i) + "\r\n");
            q.bindValue(2, labelOf(i));
            ok = q.exec();
        }
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            std::fprintf(stderr, "seeding failed: %s\n", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Counts the paints a widget really received, so a figure never times a paint that was skipped.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Asks for a paint and runs the event loop until the widget has painted (the user's pixels).
void paintNow(QWidget *widget, const PaintCounter &counter)
{
    const int before = counter.paints;
    widget->update();
    QElapsedTimer waited;
    waited.start();
    while (counter.paints == before && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (counter.paints == before)
        std::fprintf(stderr, "no paint of %s\n", qPrintable(widget->objectName()));
}

struct Figures
{
    double dropDown = 0;
    double keystrokeMedian = 0;
    double keystrokeWorst = 0;
    double keystrokeLongScan = 0; // the one keystroke per round whose match lies 90 % down the list
    double rawKeystroke = 0; // binary search over the key list plus one paint of the list
    double moveOntoBig = 0;
    double engineReadBig = 0;
    double editorLoadBig = 0; // the SQL editor's own reload of the 1 MB text, alone
    double chooserBytesPerStatement = 0;
    double keyListBytesPerStatement = 0;
};

Figures measure(int count, int rounds)
{
    Figures f;
    QTemporaryDir dir;
    if (!makeSuite(dir.path(), count))
        return f;
    QDir::setCurrent(dir.path() + QStringLiteral("/work"));
    QuietPrompts prompts;
    Silence silence;
    TForm1Startup startup;
    startup.programPath = dir.path() + QStringLiteral("/PROGRAMM/oxnet_sql_editor");
    startup.prompts = &prompts;
    startup.sounds = &silence;
    startup.closeSavePauseMs = 0;
    TForm1 form(startup);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "window not shown\n");
    StatementTable &table = *form.Tbl_SQLDatenbank;
    StatementChooser *chooser = form.wwDBLookupCombo_BefehlsAuswahl;
    QTableView *list = chooser->listView();
    PaintCounter listPaints;
    list->viewport()->installEventFilter(&listPaints);
    PaintCounter editorPaints;
    form.DBAdvMemo1->viewport()->installEventFilter(&editorPaints);

    // Drop down and paint the visible rows.
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        table.moveTo(count / 2);
        times.push_back(timeMs([&] {
            chooser->dropDown();
            paintNow(list->viewport(), listPaints);
        }));
        chooser->closeUp();
        QCoreApplication::processEvents();
    }
    f.dropDown = median(times);

    // Type-ahead: each keystroke of the last label, through the open list, to the row painted.
    const QString target = labelOf(count - 1).toLower();
    std::vector<double> keys;
    std::vector<double> longScans;
    for (int r = 0; r < rounds; ++r) {
        table.moveTo(0);
        chooser->clear();
        chooser->setFocus();
        double roundWorst = 0;
        for (const QChar c : target) {
            QWidget *receiver = QApplication::activePopupWidget();
            if (!receiver)
                receiver = chooser;
            keys.push_back(timeMs([&] {
                QTest::sendKeyEvent(QTest::Click, receiver, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                paintNow(list->viewport(), listPaints);
            }));
            roundWorst = std::max(roundWorst, keys.back());
        }
        longScans.push_back(roundWorst);
        if (table.fieldAsString(QStringLiteral("SUCHBEGRIFF")) != labelOf(count - 1))
            std::fprintf(stderr, "type-ahead missed: %s\n", qPrintable(table.fieldAsString(QStringLiteral("SUCHBEGRIFF"))));
        chooser->closeUp();
        QCoreApplication::processEvents();
    }
    if (std::getenv("BENCH_VERBOSE")) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            std::fprintf(stderr, "%d:%c %.3f  ", count, target.at(int(i % target.size())).toLatin1(), keys[i]);
        std::fprintf(stderr, "\n");
    }
    f.keystrokeMedian = median(keys);
    f.keystrokeWorst = *std::max_element(keys.begin(), keys.end());
    f.keystrokeLongScan = median(longScans);

    // The baseline keystroke: a binary search over the raw key list plus one paint of the list.
    chooser->dropDown();
    times.clear();
    const QString wanted = labelOf(count - 1);
    for (int r = 0; r < rounds; ++r) {
        times.push_back(timeMs([&] {
            int lo = 0;
            int hi = table.recordCount();
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (table.keyAt(mid).label < wanted)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            list->scrollTo(list->model()->index(lo, 0));
            paintNow(list->viewport(), listPaints);
        }));
    }
    f.rawKeystroke = median(times);
    chooser->closeUp();
    QCoreApplication::processEvents();

    // Moving onto the big statement with the navigator, to the editor painted.
    const int bigRow = 1;
    times.clear();
    std::vector<double> engine;
    for (int r = 0; r < rounds; ++r) {
        table.moveTo(bigRow - 1);
        paintNow(form.DBAdvMemo1->viewport(), editorPaints);
        times.push_back(timeMs([&] {
            form.DBAdvGlowNavigator1->click(StatementNavigator::Next);
            paintNow(form.DBAdvMemo1->viewport(), editorPaints);
        }));
        const qint64 id = table.currentId();
        engine.push_back(timeMs([&] {
            QSqlQuery q(table.database());
            q.prepare(QStringLiteral("SELECT SQL_BEFEHL, BESCHREIBUNG FROM SQL_ABFRAGEN WHERE ID = ?"));
            q.bindValue(0, id);
            q.exec();
            q.next();
            volatile qsizetype sink = q.value(0).toByteArray().size() + q.value(1).toByteArray().size();
            (void)sink;
        }));
    }
    if (table.fieldAsString(QStringLiteral("SUCHBEGRIFF")) != kBigLabel)
        std::fprintf(stderr, "navigator missed the big statement\n");
    f.moveOntoBig = median(times);
    f.engineReadBig = median(engine);
    const QByteArray bigText = table.fieldAsBytes(QStringLiteral("SQL_BEFEHL"));
    times.clear();
    for (int r = 0; r < rounds; ++r) {
        times.push_back(timeMs([&] {
            form.DBAdvMemo1->reloadFromField(bigText);
            paintNow(form.DBAdvMemo1->viewport(), editorPaints);
        }));
    }
    f.editorLoadBig = median(times);

    // Memory: a second chooser over the same table, dropped down once; and the key list itself.
    long before = heapInUse();
    {
        auto *second = new StatementChooser(&table, &form);
        second->dropDown();
        QCoreApplication::processEvents();
        f.chooserBytesPerStatement = double(heapInUse() - before) / count;
        delete second;
    }
    before = heapInUse();
    {
        StatementTable keysOnly(table.database());
        keysOnly.open();
        f.keyListBytesPerStatement = double(heapInUse() - before) / count;
    }
    return f;
}

void row(const char *measure, double ours, double baseline, const char *goal, bool pass)
{
    std::printf("%-46s %10.3f %10.3f %7.2f  %-28s %s\n", measure, ours, baseline, baseline > 0 ? ours / baseline : 0.0,
                goal, pass ? "pass" : "FAIL");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 7;

    const Figures small = measure(10, rounds);
    const Figures large = measure(count, rounds);

    std::printf("library of %d statements, against one of 10 and the raw key list; median ms of %d rounds\n",
                count, rounds);
    std::printf("%-46s %10s %10s %7s  %-28s %s\n", "measure", "ours", "baseline", "ratio", "goal", "");
    row("drop down + paint 25 rows (vs 10 statements)", large.dropDown, small.dropDown, "<= 16 ms", large.dropDown <= 16);
    row("keystroke to row painted, median (vs raw)", large.keystrokeMedian, large.rawKeystroke, "<= 16 ms",
        large.keystrokeMedian <= 16);
    row("slowest keystroke of a round, median (vs raw)", large.keystrokeLongScan, large.rawKeystroke,
        "<= 16 ms, goal 2x raw", large.keystrokeLongScan <= 16);
    row("keystroke to row painted, worst (vs raw)", large.keystrokeWorst, large.rawKeystroke,
        "<= 16 ms, goal 2x raw", large.keystrokeWorst <= 16);
    row("keystroke, median (vs 10 statements)", large.keystrokeMedian, small.keystrokeMedian, "feels like 10",
        large.keystrokeMedian <= 16);
    row("navigator next onto 1 MB + 200 KB (vs engine)", large.moveOntoBig, large.engineReadBig, "<= 50 ms",
        large.moveOntoBig <= 50);
    row("  of which the editor's own load of 1 MB", large.editorLoadBig, large.engineReadBig, "(editor area)",
        large.editorLoadBig <= 50);
    row("chooser bytes per statement (vs key list)", large.chooserBytesPerStatement, large.keyListBytesPerStatement,
        "no copy of the labels", large.chooserBytesPerStatement < large.keyListBytesPerStatement / 4);
    return 0;
}
