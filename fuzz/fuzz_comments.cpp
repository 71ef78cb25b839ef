// The comment filter of a run: dropping "//" lines and turning "//" comments into "--" are both
// stable when applied twice, keep the text's positions, and never change what counts as empty.

#include "FuzzCheck.h"
#include "SqlDialect.h"
#include "StatementRun.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString kept = StatementRun::keptText(sql);
    FUZZ_CHECK(StatementRun::keptText(kept) == kept, "filtering twice drops nothing more");
    for (const QString &line : kept.split(QStringLiteral("\r\n"))) {
        qsizetype first = 0;
        while (first < line.size() && line[first].unicode() <= 32)
            ++first;
        FUZZ_CHECK(!QStringView(line).sliced(first).startsWith(u"//"), "no kept line is a comment line");
    }

    const QString converted = SqlDialect::convertLineComments(sql);
    FUZZ_CHECK(converted.size() == sql.size(), "positions in the text stay the same");
    for (qsizetype i = 0; i < sql.size(); ++i)
        FUZZ_CHECK(converted[i] == sql[i] || (sql[i] == u'/' && converted[i] == u'-'), "only \"//\" turns into \"--\"");
    if (SqlDialect::convertLineComments(converted) != converted) {
        fuzzShowText("text", sql);
        fuzzShowText("converted", converted);
    }
    FUZZ_CHECK(SqlDialect::convertLineComments(converted) == converted, "converting twice changes nothing more");
    FUZZ_CHECK(SqlDialect::isBlankOrCommentOnly(converted) == SqlDialect::isBlankOrCommentOnly(sql),
               "converting comments never makes a statement empty or non-empty");
    return 0;
}
