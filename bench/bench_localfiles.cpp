// Speed of the local file routines against the plain work they wrap, measured in the same run:
// the version scan of a large executable against reading it whole, and the snippet file's
// write and read against replacing and reading the same bytes with QSaveFile and QFile.

#include "SnippetFile.h"
#include "TextRoutines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Best of several runs, in microseconds: the least disturbed by other work on the machine.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1000.0);
    }
    return best;
}

void report(const char *name, double measured, double baseline)
{
    QTextStream(stdout) << name << ": " << measured << " us, baseline " << baseline << " us, ratio "
                        << measured / baseline << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // An 8 MB "executable" of varied bytes with its record at the very end: the scan's worst case.
    const QString exe = dir.filePath(QStringLiteral("big"));
    {
        QFile f(exe);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray body(8 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator random(42);
        for (char &c : body)
            c = static_cast<char>(random.bounded(256));
        f.write(body);
        f.write(QByteArray("@@OXNET") + "-FILEVERSION@@" + "1.2.3.4");
    }
    QString version;
    const double scan = bestOf(20, [&] { version = DATEIVERSION(exe); });
    const double readWhole = bestOf(20, [&] {
        QFile f(exe);
        if (f.open(QIODevice::ReadOnly))
            version += QString::number(f.readAll().size() & 1);
    });
    report("DATEIVERSION 8 MB", scan, readWhole);

    QList<SnippetBlock> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.append(SnippetBlock{QStringLiteral("Snippet %1 Übersicht").arg(i),
                                   {QStringLiteral("select k.*, a.betrag"), QStringLiteral("  from kunden k"),
                                    QStringLiteral("  join auftrag a on a.kunde = k.id where k.id = %1").arg(i)}});
    const QString snippets = dir.filePath(SnippetFile::fileName());
    const QByteArray bytes = SnippetFile::toBytes(blocks);
    const double writeRead = bestOf(10, [&] {
        if (SnippetFile::write(snippets, blocks))
            blocks = SnippetFile::read(snippets).valueOr({});
    });
    const double plain = bestOf(10, [&] {
        // The same atomic, synced replacement without the format's work.
        QSaveFile out(dir.filePath(QStringLiteral("plain")));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        out.commit();
        QFile in(out.fileName());
        if (in.open(QIODevice::ReadOnly))
            version += QString::number(in.readAll().size() & 1);
    });
    report("SnippetFile write+read 2000 blocks", writeRead, plain);
    return version.startsWith(QStringLiteral("1.2.3.4")) && blocks.size() == 2000 ? 0 : 2;
}
