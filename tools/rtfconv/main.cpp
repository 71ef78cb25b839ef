// rtfconv --text FILE: the visible text as UTF-8, each paragraph ended by LF.
// rtfconv --rtf FILE:  the file read into the description model and written back as RTF.

#include "RtfReader.h"
#include "RtfWriter.h"
#include "TextFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "--text") != 0 && std::strcmp(argv[1], "--rtf") != 0)) {
        std::fputs("usage: rtfconv --text FILE | --rtf FILE\n", stderr);
        return 2;
    }
    QByteArray bytes;
    QString reason;
    if (!TextFile::readBytes(QString::fromLocal8Bit(argv[2]), &bytes, &reason)) {
        std::fprintf(stderr, "rtfconv: %s: %s\n", argv[2], qPrintable(reason));
        return 1;
    }
    const Rtf::Document document = Rtf::read(bytes);
    const QByteArray out = std::strcmp(argv[1], "--text") == 0 ? document.plainText().toUtf8()
                                                              : Rtf::write(document);
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
