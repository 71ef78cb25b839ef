// The comment filter of a run: what an engine gets is stable when filtered again (so no "//"
// comment is left outside quotes), and a statement is refused exactly when it holds nothing to run.

#include "FuzzCheck.h"
#include "SqlDialect.h"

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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    check(sql, SqlDialect::Brackets::QuoteNames);
    check(sql, SqlDialect::Brackets::Code);
    return 0;
}
