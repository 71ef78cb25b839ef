#pragma once
// The 8-bit code page of every text file and text column the program writes: Windows-1252.

#include <QByteArray>
#include <QString>

namespace CodePage {

// Bytes in Windows-1252 to text. The five bytes the code page leaves undefined map to U+0081 etc.
QString toUnicode(QByteArrayView bytes);

// Text to Windows-1252; a character the code page cannot hold becomes '?'.
QByteArray fromUnicode(QStringView text);

} // namespace CodePage
