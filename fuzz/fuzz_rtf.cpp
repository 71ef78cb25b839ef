// libFuzzer target over the description RTF reader. Besides not crashing or hanging, whatever the
// reader makes of the input must come back unchanged when written as RTF and read again.

#include "RtfReader.h"
#include "RtfWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Rtf::Document first = Rtf::read(bytes);
    const QByteArray written = Rtf::write(first);
    const Rtf::Document second = Rtf::read(written);
    if (!(second == first) || second.plainText() != first.plainText()) {
        std::fprintf(stderr, "model changed by writing and reading back:\n%s\n---\n%s\n",
                     qPrintable(Rtf::describe(first)), qPrintable(Rtf::describe(second)));
        std::abort();
    }
    return 0;
}
