// Speed of the description editor with a 200 KB description, as ratios measured in one run:
//  1. load: the field's RTF into the editor (reloadFromField) against QTextDocument::setHtml of the
//     same content into an editor set up alike (goal: <= 1.5x);
//  2. save: the editor's content as RTF (contentForPost) against QTextDocument::toHtml (goal: <= 1.5x).
// The description is made here: paragraphs, bold, italic, colours, umlauts, a bulleted list.
// Run: build/<dir>/bench/bench_description [repetitions]   (QT_QPA_PLATFORM=offscreen without a display)

#include "DescriptionEditor.h"
#include "RtfDocument.h"
#include "RtfTextDocument.h"
#include "RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

Rtf::Document makeDescription(qsizetype targetBytes)
{
    static const char16_t *const words[] = {
        u"Umsätze", u"je", u"Kunde", u"Gutschriften", u"mindern", u"den", u"Betrag;", u"stornierte",
        u"Aufträge", u"zählen", u"nicht.", u"Übersicht", u"über", u"Größe", u"und", u"Straße", u"der",
        u"Warengruppe", u"Büro,", u"Möbel", u"–", u"Preiserhöhung", u"€", u"ohne", u"Rabatt",
    };
    const int wordCount = int(std::size(words));
    Rtf::Document d;
    Rtf::CharFormat plain;
    plain.font = QStringLiteral("Arial");
    plain.halfPoints = 20;
    qsizetype bytes = 0;
    int n = 0;
    while (bytes < targetBytes) {
        Rtf::Paragraph p;
        if (n % 7 >= 4) {
            p.list = Rtf::ListKind::Bullet; // three list items after every four paragraphs
            p.leftIndent = 720;
            p.firstLineIndent = -360;
        }
        for (int r = 0; r < 6; ++r) {
            Rtf::Run run;
            run.format = plain;
            run.format.bold = (r == 1);
            run.format.italic = (r == 4);
            if (r == 3)
                run.format.color = (n % 2) ? 0xC00000u : 0x008000u;
            for (int w = 0; w < 4 + (n + r) % 5; ++w)
                run.text += QString::fromUtf16(words[(n * 7 + r * 3 + w) % wordCount]) + u' ';
            p.runs.append(run);
        }
        d.paragraphs.append(p);
        bytes = n % 50 == 0 ? Rtf::write(d).size() : bytes + 180;
        ++n;
    }
    return d;
}

struct Timing
{
    std::vector<double> ms;
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void row(const char *measure, const Timing &ours, const Timing &base, double goal)
{
    // The median decides; the ratio of the minimums shows the cost without the machine's noise.
    const double ratio = ours.median() / base.median();
    std::printf("%-34s %9.2f %9.2f %9.2f %9.2f %7.2fx %7.2fx  <= %.1fx  %s\n", measure, ours.min(), ours.median(),
                base.min(), base.median(), ours.min() / base.min(), ratio, goal, ratio <= goal ? "pass" : "FAIL");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);

    const Rtf::Document model = makeDescription(200 * 1024);
    const QByteArray rtf = Rtf::write(model);
    DescriptionEditor editor;
    editor.resize(600, 800);
    editor.reloadFromField(rtf);
    const QString html = editor.document()->toHtml();
    DescriptionEditor baseline; // the same widget and settings, fed through Qt's own HTML path
    baseline.resize(600, 800);
    baseline.document()->setHtml(html);
    if (editor.toPlainText() != baseline.toPlainText()) {
        std::fprintf(stderr, "the RTF and the HTML do not hold the same text\n");
        return 1;
    }

    Timing load, setHtml, save, toHtml, toModel, write;
    // Each pair runs in turn first and second, so neither side always meets caches the other
    // has just filled or emptied.
    const auto pair = [](int i, const std::function<void()> &first, const std::function<void()> &second) {
        if (i % 2 == 0) {
            first();
            second();
        } else {
            second();
            first();
        }
    };
    for (int i = 0; i < runs; ++i) {
        pair(i, [&] { load.ms.push_back(elapsedMs([&] { editor.reloadFromField(rtf); })); },
             [&] { setHtml.ms.push_back(elapsedMs([&] { baseline.document()->setHtml(html); })); });
        QByteArray out;
        QString outHtml;
        pair(i, [&] { save.ms.push_back(elapsedMs([&] { out = editor.contentForPost(); })); },
             [&] { toHtml.ms.push_back(elapsedMs([&] { outHtml = baseline.document()->toHtml(); })); });
        Rtf::Document saved;
        toModel.ms.push_back(elapsedMs([&] { saved = RtfTextDocument::toModel(*editor.document()); }));
        write.ms.push_back(elapsedMs([&] { out = Rtf::write(saved); }));
        if (out != rtf) {
            std::fprintf(stderr, "saving changed the description\n");
            return 1;
        }
    }

    std::printf("description: %lld bytes RTF, %lld bytes HTML, %lld paragraphs, %d runs each\n",
                static_cast<long long>(rtf.size()), static_cast<long long>(html.toUtf8().size()),
                static_cast<long long>(model.paragraphs.size()), runs);
    std::printf("%-34s %9s %9s %9s %9s %8s %8s  %s\n", "measure (ms)", "ours min", "ours med", "base min",
                "base med", "min/min", "med/med", "goal");
    row("load: reloadFromField / setHtml", load, setHtml, 1.5);
    row("save: contentForPost / toHtml", save, toHtml, 1.5);
    // Where saving spends its time, for whoever makes it faster.
    std::printf("%-34s %9.2f %9.2f\n", "  of it: document to model", toModel.min(), toModel.median());
    std::printf("%-34s %9.2f %9.2f\n", "  of it: model to RTF", write.min(), write.median());
    return 0;
}
