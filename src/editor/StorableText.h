#pragma once
// What a text loses when it is stored: statements and labels are kept in Windows-1252, and every
// character that code page cannot hold is stored as "?". Used to tell the user before that happens.

#include <QStringList>
#include <QStringView>

namespace StorableText {

// True when the character (one code unit, or a surrogate pair) survives the code page.
bool isStorable(QStringView character);

// The distinct characters of `text` that would be stored as "?", in order of first appearance.
QStringList unstorableCharacters(QStringView text);

// The message panel's line naming `characters`, typed into the field called `field`.
QString notice(const QString &field, const QStringList &characters);

} // namespace StorableText
