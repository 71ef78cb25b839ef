// The banner markup: whatever the author writes, the rich text holds only the few tags the
// converter emits, balanced, with attribute values that cannot break out of their quotes and
// text in which every '&' starts an entity.

#include "BannerMarkup.h"
#include "FuzzCheck.h"

#include <QRegularExpression>

#include <cstdint>

namespace {

// Prints the markup and the rich text as UTF-8 hex, then aborts through FUZZ_CHECK, so it never
// returns and the scan loop does not go on after a broken rule.
void fail(const QString &markup, const QString &rich, const char *what)
{
    fuzzShowText("markup", markup);
    fuzzShowText("rich text", rich);
    FUZZ_CHECK(false, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Invalid UTF-8 in the fuzz input turns into replacement characters, so every input gives some
    // markup to convert.
    const QString markup = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Built once and kept for all runs. Only these two picture names resolve, which is why the tag
    // pattern admits just the STOP and OK paths.
    static const BannerMarkup::PictureResolver pictures =
        BannerMarkup::resolverFor({{QStringLiteral("Stop"), QStringLiteral(":/feedback/STOP.jpg")},
                                   {QStringLiteral("Ok"), QStringLiteral(":/feedback/OK.jpg")}});
    const QString rich = BannerMarkup::toRichText(markup, pictures);

    // Every tag the converter may write; a colour is always #rrggbb.
    static const QRegularExpression tag(QStringLiteral(
        R"re((?:<br>|<p>|<p align="(?:left|center|right|justify)">|</p>|</span>|<img src=":/feedback/(?:STOP|OK)\.jpg">)re"
        R"re(|<span style="(?:font-family:'[^'"<>;]+'; ?)?(?:font-size:\d+px; ?)?(?:font-weight:bold; ?)?)re"
        R"re((?:font-style:italic; ?)?(?:text-decoration:underline; ?)?(?:color:#[0-9a-f]{6};)?">))re"));
    // A named or numeric entity such as "&amp;" or "&#38;": one to ten letters or digits, then
    // ';'. It is matched anchored at the '&' itself.
    static const QRegularExpression entity(QStringLiteral(R"re(&#?[A-Za-z0-9]{1,10};)re"));
    int spans = 0;
    bool inParagraph = false;
    // Plain characters advance by one. Entities and tags jump past their whole match, so a '>' or
    // '"' inside a tag is never seen as text.
    for (qsizetype i = 0; i < rich.size();) {
        const QChar c = rich[i];
        if (c == u'>' || c == u'"')
            fail(markup, rich, "'>' and '\"' in text are escaped");
        if (c == u'&') {
            const auto m = entity.match(rich, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                fail(markup, rich, "every '&' in text starts an entity");
            i += m.capturedLength();
            continue;
        }
        if (c != u'<') {
            ++i;
            continue;
        }
        // Anchored at this '<': a '<' that does not begin one of the listed tags fails, so a
        // literal '<' in text must arrive escaped.
        const auto m = tag.match(rich, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            fail(markup, rich, "only the converter's own tags, with clean attributes");
        const QStringView t = m.capturedView();
        // Span depth. For "<span style=\"\"></span></span>" the count goes 1, 0, -1, and the
        // second close fails.
        if (t.startsWith(u"<span"))
            ++spans;
        else if (t == u"</span>" && --spans < 0)
            fail(markup, rich, "a span is closed only after it was opened");
        else if (t.startsWith(u"<p")) {
            if (inParagraph || spans > 0)
                fail(markup, rich, "paragraphs do not nest and never start inside a span");
            inParagraph = true;
        } else if (t == u"</p>") {
            if (!inParagraph || spans > 0)
                fail(markup, rich, "a paragraph is closed once, outside any span");
            inParagraph = false;
        }
        i += t.size();
    }
    // Both the span and paragraph checks only fire on a wrong tag order, so an unclosed tail is
    // caught here.
    if (spans != 0 || inParagraph)
        fail(markup, rich, "every span and paragraph is closed");
    return 0;
}
