// Printing the SQL editor: job name, no margins, lines per page from the line height, page count.
#include "DBAdvMemo.h"
#include "EditorCommands.h"
#include "EditorPrinter.h"
#include "FakeEditorDialogs.h"
#include "PromptRecorder.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestPrint : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Counts page objects in the raw PDF; the lookahead skips "/Pages" and longer names so only
    // single pages count, and -1 marks a file that cannot be opened.
    static int pdfPages(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
        // Latin-1 maps every byte to one character, so the binary PDF can be searched as text.
        return int(QString::fromLatin1(file.readAll()).count(page));
    }

    // Prints the editor's lines through the print command into an A4 PDF; returns the page count.
    // *perPage receives the lines per page the print routine works with on that printer.
    int printLines(int lineCount, int *perPage = nullptr)
    {
        DBAdvMemo editor;
        editor.setEditorFont(QStringLiteral("DejaVu Sans Mono"), 10);
        QStringList lines;
        for (int i = 0; i < lineCount; ++i)
            lines << QStringLiteral("line %1, far too long for the page: %2").arg(i).arg(QString(300, 'x'));
        editor.replaceWholeText(lines);

        FakeEditorDialogs dialogs;
        PromptRecorder prompts;
        // One file per line count, so the measuring run and the counted run write different files.
        const QString pdf = dir.filePath(QStringLiteral("out%1.pdf").arg(lineCount));
        QString jobName;
        // Runs inside print on the printer it is given, so perPage is measured after
        // preparePrinter on that same printer.
        dialogs.configurePrinter = [&](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPageSize(QPageSize(QPageSize::A4));
            EditorPrinter::preparePrinter(printer);
            if (perPage)
                *perPage = EditorPrinter::linesPerPage(printer, editor.editorFont());
        };
        EditorCommands commands(&editor, &dialogs, &prompts);
        commands.print();
        // -2 tells a shown prompt apart from -1 for a PDF that cannot be read.
        if (!prompts.entries.isEmpty())
            return -2;
        return pdfPages(pdf);
    }

private Q_SLOTS:
    void pageCountFormula_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        // Pages are the line count divided by perPage and rounded up, but at least 1: 0 lines give
        // 1 page, 61 give 2, 121 give 3.
        QTest::newRow("empty") << 0 << 60 << 1;
        QTest::newRow("one") << 1 << 60 << 1;
        QTest::newRow("full page") << 60 << 60 << 1;
        QTest::newRow("one more") << 61 << 60 << 2;
        QTest::newRow("two pages and one") << 121 << 60 << 3;
    }
    void pageCountFormula()
    {
        QFETCH(int, lines);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QCOMPARE(EditorPrinter::pageCount(lines, perPage), pages);
    }

    void printerIsPreparedWithoutMargins()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("prep.pdf")));
        EditorPrinter::preparePrinter(&printer);
        QCOMPARE(printer.docName(), QStringLiteral("ORVEX! SQL-Editor"));
        QVERIFY(printer.fullPage());
        QCOMPARE(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
        // Without margins the printable height is the whole sheet.
        QCOMPARE(printer.height(), printer.pageLayout().fullRectPixels(printer.resolution()).height());
        const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
        // The line height used for paging is taller than the font's own height, so fewer lines fit
        // a page than the font alone suggests.
        QVERIFY(EditorPrinter::lineHeight(&printer, font) > QFontMetrics(font, &printer).height());
    }

    void printedPages_data()
    {
        QTest::addColumn<int>("extra"); // lines beyond one full page (-1: an empty editor)
        QTest::addColumn<int>("pages");
        QTest::newRow("empty editor") << -1 << 1;
        QTest::newRow("exactly one page") << 0 << 1;
        QTest::newRow("one line more") << 1 << 2;
    }
    void printedPages()
    {
        QFETCH(int, extra);
        QFETCH(int, pages);
        int perPage = 0;
        // A first run only to learn perPage on an A4 PDF; its page count is ignored.
        printLines(1, &perPage);
        QVERIFY(perPage > 1);
        // An empty editor still prints one page; perPage plus one line needs a second.
        const int lines = extra < 0 ? 0 : perPage + extra;
        QCOMPARE(printLines(lines), pages);
    }

    void cancelledSetupPrintsNothing()
    {
        DBAdvMemo editor;
        editor.setText(QStringLiteral("SELECT 1"));
        FakeEditorDialogs dialogs;
        PromptRecorder prompts;
        const QString pdf = dir.filePath(QStringLiteral("cancel.pdf"));
        // The printer dialog answers with cancel, while configurePrinter still sets a PDF file
        // name.
        dialogs.printerAnswer = false;
        dialogs.configurePrinter = [&](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        };
        EditorCommands commands(&editor, &dialogs, &prompts);
        commands.print();
        QCOMPARE(dialogs.printerCalls, 1);
        // No output file exists, so nothing was printed after the cancel.
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
