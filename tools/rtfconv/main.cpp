// rtfconv --text FILE: the visible text as UTF-8, each paragraph ended by LF.
// rtfconv --rtf FILE:  the file read into the description model and written back as RTF.
// rtfconv --model FILE: the model itself, one line per paragraph and run.

#include "RtfReader.h"
#include "RtfWriter.h"
#include "TextFile.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "--text" && mode != "--rtf" && mode != "--model") {
        std::fputs("usage: rtfconv --text FILE | --rtf FILE | --model FILE\n", stderr);
        return 2;
    }
    const Result<QByteArray> bytes = TextFile::readBytes(QString::fromLocal8Bit(argv[2]));
    if (!bytes) {
        std::fprintf(stderr, "rtfconv: %s: %s\n", argv[2], qPrintable(bytes.error()));
        return 1;
    }
    const Rtf::Document document = Rtf::read(*bytes);
    const QByteArray out = mode == "--text"  ? document.plainText().toUtf8()
                         : mode == "--model" ? Rtf::describe(document).toUtf8()
                                             : Rtf::write(document);
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
