/*
 * Checks characters against Windows-1252 through CodePage::fromUnicode and builds the message
 * naming those that would be stored as "?".
 */
#include "StorableText.h"

#include "CodePage.h"

namespace StorableText {

bool isStorable(QStringView character)
{
    if (character.size() != 1)
        return false; // beyond the Basic Multilingual Plane
    // A literal "?" also converts to "?", so it is accepted by itself; any other character that
    // converts to "?" is lost.
    return character.at(0) == QLatin1Char('?') || CodePage::fromUnicode(character) != "?";
}

QStringList unstorableCharacters(QStringView text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate followed by another unit is taken as a pair; one at the very end stands
        // alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = text.mid(i, width);
        if (!isStorable(character) && !found.contains(character))
            found << character.toString();
        i += width;
    }
    return found;
}

QString notice(const QString &field, const QStringList &characters)
{
    QStringList quoted;
    for (const QString &character : characters)
        quoted << QLatin1Char('"') + character + QLatin1Char('"');
    return QStringLiteral("%1: %2 – nicht in Windows-1252 darstellbar, wird als \"?\" gespeichert.")
        .arg(field, quoted.join(QStringLiteral(", ")));
}

} // namespace StorableText
