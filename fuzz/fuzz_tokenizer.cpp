// The SQL scanner: every byte gets a valid element, runs tile the text exactly, a line's colours
// do not depend on the lines after it, and the UTF-16 runs agree with the byte runs.

#include "FuzzCheck.h"
#include "SqlTokenizer.h"

#include <QString>

#include <cstdint>
#include <vector>

using namespace SqlTokenizer;

namespace {

// Each run must start where the previous one ended, beginning at 0. For runs (0,3),(3,2) and
// length 5, `at` goes 0, 3, 5. With `merged` set, two neighbouring runs of one element count as a
// fault; lineRuns output is checked without that rule.
void checkTiling(const QList<Run> &runs, qsizetype length, bool merged)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        FUZZ_CHECK(r.start == at, "runs follow each other without gap or overlap");
        FUZZ_CHECK(r.length > 0, "no empty run");
        FUZZ_CHECK(int(r.element) < ElementCount, "a known element");
        if (merged && i > 0)
            FUZZ_CHECK(runs[i - 1].element != r.element, "neighbouring bytes of one element form one run");
        at += r.length;
    }
    FUZZ_CHECK(at == length, "the runs cover the whole text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const qsizetype n = qsizetype(size);
    // The first byte's low bit picks the starting state, so both states are exercised. That byte
    // still belongs to the scanned text.
    const LineState in = size > 0 && data[0] % 2 ? LineState::InBlockComment : LineState::Normal;

    // Line by line as the editor styles, remembering where each line ends.
    std::vector<unsigned char> styles(size + 1);
    std::vector<std::pair<qsizetype, LineState>> lineEnds;
    LineState state = in;
    for (qsizetype pos = 0; pos < n;) {
        qsizetype consumed = 0;
        // scanLine writes one element per consumed byte into styles at pos and returns the state
        // after the line. A consumed count of zero would stall this loop, hence the check below.
        state = scanLine(text + pos, n - pos, state, styles.data() + pos, &consumed);
        FUZZ_CHECK(consumed > 0 && consumed <= n - pos, "a line is at least one byte of the rest");
        for (qsizetype i = pos; i < pos + consumed; ++i) {
            FUZZ_CHECK(styles[i] < ElementCount, "a known element");
            const bool lineBreak = text[i] == '\r' || text[i] == '\n';
            // A break may only be one of the last two consumed bytes, which admits a CR LF ending.
            // For "ab\r\ncd" the first line consumes 4 bytes, and its breaks sit at 2 and 3.
            FUZZ_CHECK(!lineBreak || i >= pos + consumed - 2, "a line ends at its first break");
            FUZZ_CHECK(!lineBreak || styles[i] == 0, "line breaks are in no element");
        }
        pos += consumed;
        // The end offset and state after each line are kept for the prefix test below.
        lineEnds.push_back({pos, state});
    }

    LineState out = LineState::Normal;
    // One call over the whole text must end in the same state as the line-by-line pass and give
    // each byte the same element.
    const QList<Run> runs = byteRuns(text, n, in, &out);
    checkTiling(runs, n, true);
    FUZZ_CHECK(out == state, "the state after the text is the state after its last line");
    for (const Run &r : runs) {
        for (qsizetype i = r.start; i < r.start + r.length; ++i)
            FUZZ_CHECK(styles[i] == static_cast<unsigned char>(r.element), "runs agree with the line scan");
    }

    // The first line alone is coloured as it is inside the whole text.
    if (!lineEnds.empty()) {
        const auto [end, stateAfter] = lineEnds.front();
        LineState alone = LineState::Normal;
        // Scanning only up to the first line's end must reproduce that line's elements and end
        // state, so nothing after the line feeds back into it.
        const QList<Run> first = byteRuns(text, end, in, &alone);
        FUZZ_CHECK(alone == stateAfter, "a line's state does not depend on the lines after it");
        for (const Run &r : first) {
            for (qsizetype i = r.start; i < r.start + r.length; ++i)
                FUZZ_CHECK(styles[i] == static_cast<unsigned char>(r.element), "a line's colours do not depend on the lines after it");
        }
    }

    // The same text as UTF-16: each character has the element of its first UTF-8 byte.
    const QString line = QString::fromUtf8(text, n);
    const QList<Run> units = lineRuns(line, in);
    checkTiling(units, line.size(), false);
    const QByteArray utf8 = line.toUtf8();
    // The text is encoded again because invalid input bytes became U+FFFD, so offsets into `line`
    // no longer match the raw input. Byte elements are taken from the re-encoded bytes instead.
    std::vector<unsigned char> utf8Styles(size_t(utf8.size()) + 1);
    for (const Run &r : byteRuns(utf8.constData(), utf8.size(), in))
        std::fill(utf8Styles.begin() + r.start, utf8Styles.begin() + r.start + r.length, static_cast<unsigned char>(r.element));
    qsizetype byte = 0;
    qsizetype unit = 0;
    for (const Run &r : units) {
        // `byte` tracks the UTF-8 offset of the current character's first byte. For "é" the width
        // is 2, so byte advances by 2 while unit advances by 1. A surrogate pair is 4 bytes over
        // two units.
        for (; unit < r.start + r.length; ++unit) {
            const bool pair = line[unit].isHighSurrogate() && unit + 1 < line.size() && line[unit + 1].isLowSurrogate();
            const qsizetype width = QStringView(line).sliced(unit, pair ? 2 : 1).toUtf8().size();
            FUZZ_CHECK(utf8Styles[size_t(byte)] == static_cast<unsigned char>(r.element), "UTF-16 runs agree with the byte runs");
            byte += width;
            if (pair) {
                ++unit;
                // The low half of a pair is consumed here, so it must still lie inside the same
                // run as the high half.
                FUZZ_CHECK(unit < r.start + r.length, "a surrogate pair is never split between runs");
            }
        }
    }
    return 0;
}
