// The snippet list with 10,000 snippets against the same list with 10: reading the snippet file
// into the model and the list, and the time per frame while scrolling through the rows, each
// frame painted by the list's own delegate with the editor's highlighting.
//
//   bench_snippets [rounds=5]

#include "SnippetFile.h"
#include "SnippetList.h"
#include "SnippetModel.h"
#include "SqlStyler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray snippetFile(int count)
{
    QList<SnippetBlock> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.append(SnippetBlock(QStringLiteral("Kunden je Ort %1 // Übersicht").arg(i),
                                   {QStringLiteral("SELECT K.NAME, K.ORT, COUNT(*) AS ANZAHL -- Zählung %1").arg(i),
                                    QStringLiteral("  FROM KUNDEN K JOIN AUFTRAEGE A ON A.KUNDE = K.ID"),
                                    QStringLiteral(" WHERE K.ORT = 'München' /* Filiale */"),
                                    QStringLiteral(" GROUP BY K.NAME, K.ORT ORDER BY 3 DESC")}));
    }
    return SnippetFile::toBytes(blocks);
}

struct Figures
{
    double loadMs = 0;
    double frameMs = 0;
    int frames = 0;
};

// One round: the file's bytes into a fresh model and list, then scrolling from top to bottom a
// page at a time (at most 200 frames), each frame painted into an image.
Figures round(const QByteArray &file, const SqlStyler &styler)
{
    Figures f;
    SnippetModel model;
    SnippetList list;
    list.setStyler(&styler);
    list.setRowHeight(90);
    list.resize(260, 700);
    list.show();
    QElapsedTimer t;
    t.start();
    model.appendBlocks(SnippetFile::fromBytes(file));
    list.setBlocks(&model);
    list.doItemsLayout();
    f.loadMs = t.nsecsElapsed() / 1e6;

    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = list.verticalScrollBar();
    const int steps = std::max(1, std::min(200, bar->maximum() / std::max(1, bar->pageStep()) + 1));
    t.restart();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / std::max(1, steps - 1)));
        QPainter painter(&image);
        list.viewport()->render(&painter);
    }
    f.frames = steps;
    f.frameMs = t.nsecsElapsed() / 1e6 / steps;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = std::max(5, app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 5);
    SqlStyler styler;
    std::printf("snippet list, min and median of %d rounds\n", rounds);
    std::vector<double> loads[2], frames[2];
    const int counts[2] = {10, 10000};
    for (int k = 0; k < 2; ++k) {
        const QByteArray file = snippetFile(counts[k]);
        round(file, styler); // warm up fonts and caches
        for (int i = 0; i < rounds; ++i) {
            const Figures f = round(file, styler);
            loads[k].push_back(f.loadMs);
            frames[k].push_back(f.frameMs);
        }
        std::printf("%6d snippets (%7lld bytes): load min %8.2f ms, median %8.2f ms | frame min %6.3f ms, median %6.3f ms\n",
                    counts[k], static_cast<long long>(file.size()), *std::min_element(loads[k].begin(), loads[k].end()),
                    median(loads[k]), *std::min_element(frames[k].begin(), frames[k].end()), median(frames[k]));
    }
    const double frameRatio = median(frames[1]) / median(frames[0]);
    std::printf("frame time 10,000 vs 10: ratio %.2f (goal 1.50) %s\n", frameRatio, frameRatio <= 1.5 ? "pass" : "FAIL");
    std::printf("load per snippet: %.2f us at 10,000\n", median(loads[1]) * 1000.0 / counts[1]);
    return 0;
}
