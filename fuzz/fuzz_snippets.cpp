// The snippet file round trip: a file in the writer's form (Windows-1252 lines, each ended by
// CR LF) is written back byte for byte, whatever its lines are; any other file is stable after
// one cycle; and blocks as a user types them survive a write and a read.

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

// Lines ended by CR LF only, no byte-order mark: what the writer itself could have made.
bool inWriterForm(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    // An empty file is an empty list, which the writer writes as one separator.
    if (bytes.isEmpty() || !bytes.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // A leading NUL (never in a file the program writes) marks typed blocks; anything else is a file.
    if (input.startsWith('\0'))
        checkStable(SnippetFile::toBytes(blocksFrom(input.sliced(1))), "typed blocks survive a write and a read");
    else if (inWriterForm(input))
        FUZZ_CHECK(SnippetFile::toBytes(SnippetFile::fromBytes(input)) == input, "a file read and written keeps its bytes");
    else
        checkStable(SnippetFile::toBytes(SnippetFile::fromBytes(input)), "a file read and written stays as it is");
    return 0;
}
