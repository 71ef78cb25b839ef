// The snippet file round trip: whatever the reader makes of a file, writing it, reading that and
// writing again gives the same bytes; and blocks as a user types them survive a write and a read.

#include "FuzzCheck.h"
#include "SnippetFile.h"

#include "CodePage.h"

#include <cstdint>

namespace {

// Blocks separated by NUL bytes; in each, the first line is the caption and the rest the code.
QList<SnippetBlock> blocksFrom(const QByteArray &bytes)
{
    QList<SnippetBlock> blocks;
    for (const QByteArray &part : bytes.split('\0')) {
        QStringList lines = CodePage::toUnicode(part).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        SnippetBlock block;
        block.caption = lines.takeFirst();
        block.code = lines;
        blocks.append(block);
    }
    return blocks;
}

void checkStable(const QByteArray &written, const char *what)
{
    const QByteArray again = SnippetFile::toBytes(SnippetFile::fromBytes(written));
    if (again != written) {
        fuzzShowBytes("written", written);
        fuzzShowBytes("read and written again", again);
    }
    FUZZ_CHECK(again == written, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // A leading NUL (never in a file the program writes) marks typed blocks; anything else is a file.
    if (input.startsWith('\0'))
        checkStable(SnippetFile::toBytes(blocksFrom(input.sliced(1))), "typed blocks survive a write and a read");
    else
        checkStable(SnippetFile::toBytes(SnippetFile::fromBytes(input)), "a file read and written stays as it is");
    return 0;
}
