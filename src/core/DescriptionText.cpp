/*
 * Both functions read the description through the RTF reader's description mode; contains hands
 * that text, encoded as UTF-8, to the CONTAINS matcher.
 */
#include "DescriptionText.h"

#include "RtfReader.h"
#include "SqlContains.h"

namespace DescriptionText {

QString visibleText(const QByteArray &description)
{
    return Rtf::plainText(description, Rtf::TextMode::Description);
}

bool contains(const QByteArray &description, const QString &term)
{
    const QByteArray text = visibleText(description).toUtf8();
    return SqlContains::matches(text.constData(), text.size(), false, term);
}

} // namespace DescriptionText
