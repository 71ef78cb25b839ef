// The word splitter for spelling: on any text the words lie inside it, in order, without overlap,
// start and end on word characters, and splitting a word again gives that word back.

#include "FuzzCheck.h"
#include "SpellWords.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Half the inputs as UTF-16, so lone surrogates and marks reach the splitter too.
    const QString text = size > 0 && data[0] % 2
                             ? QString(reinterpret_cast<const QChar *>(data + 1), qsizetype((size - 1) / 2))
                             : QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    int end = 0;
    for (const SpellWord &w : SpellWords::split(text)) {
        FUZZ_CHECK(w.start >= end, "words in order and apart");
        FUZZ_CHECK(w.length > 0 && w.start + w.length <= text.size(), "words inside the text");
        const QStringView word = QStringView(text).sliced(w.start, w.length);
        FUZZ_CHECK(word.front().isLetterOrNumber() || word.front().isMark() || word.front() == u'\u00AD',
                   "a word starts on a word character");
        FUZZ_CHECK(!SpellWords::isExempt(word), "exempt words are left out");
        FUZZ_CHECK(!w.dotAfter || (w.start + w.length < text.size() && text[w.start + w.length] == u'.'),
                   "a full stop after the word when it says so");
        const QList<SpellWord> again = SpellWords::split(word);
        if (again.size() != 1 || again[0].length != w.length)
            fuzzShowText("word", word.toString());
        FUZZ_CHECK(again.size() == 1 && again[0].start == 0 && again[0].length == w.length,
                   "a word split again is the same word");
        end = w.start + w.length;
    }
    return 0;
}
