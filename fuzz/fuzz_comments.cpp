// The comment filter of a run: what an engine gets is stable when filtered again, keeps no "//"
// comment line, and is refused exactly when the statement holds nothing to run.

#include "FuzzCheck.h"
#include "SqlDialect.h"

#include <QStringList>

#include <cstdint>

namespace {

void check(const QString &sql, SqlDialect::Brackets brackets)
{
    const Result<QString> text = SqlDialect::engineText(sql, brackets);
    FUZZ_CHECK(text.ok() != SqlDialect::isBlankOrCommentOnly(sql, brackets),
               "refused exactly when there is nothing to run");
    if (!text)
        return;
    const Result<QString> again = SqlDialect::engineText(*text, brackets);
    if (!again || *again != *text) {
        fuzzShowText("text", sql);
        fuzzShowText("filtered", *text);
    }
    FUZZ_CHECK(again.ok() && *again == *text, "filtering twice changes nothing more");
    for (const QString &line : text->split(u'\n')) {
        qsizetype first = 0;
        while (first < line.size() && line[first].unicode() <= 32)
            ++first;
        FUZZ_CHECK(!QStringView(line).sliced(first).startsWith(u"//"), "no kept line is a comment line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    check(sql, SqlDialect::Brackets::QuoteNames);
    check(sql, SqlDialect::Brackets::Code);
    return 0;
}
