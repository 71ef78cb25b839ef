#pragma once
// The main window's small text routines that other areas share: repeating a text, finding the
// n-th occurrence from the right, trimming control characters, reading an executable's version
// record, and the suite paths.

#include <QChar>
#include <QString>

// sZeichen repeated nAnzahl times; 0 (or less) gives the empty text.
QString REPLICATE(const QString &sZeichen, int nAnzahl);

// 1-based position of the n-th occurrence of s in t, counted from the right; 0 when there is none.
// Near the end of t the compared piece is shorter than s, so it never matches a longer s there.
int POS_VON_RECHTS(int n, const QString &s, const QString &t);

// text without the characters of codes 0 to 32 (blanks, tabs, line breaks and other control
// characters) at both ends. The view points into text.
QStringView trimmedOfControls(QStringView text);

// The four numbers of the file's version record joined by "." ("-1" when the file is missing,
// empty when it has no record or cannot be read). A missing "x.exe" is looked up as "x".
QString DATEIVERSION(const QString &fileName);

// The suite folder (parent of the program's folder) and its MEMOS folder, each with a
// trailing separator, computed from the program file's full path.
struct SuitePaths
{
    QString oxnetLocal; // sPfadOXNetLocal
    QString memosLocal; // sPfadMemosLocal
};

SuitePaths suitePaths(const QString &programPath, QChar separator);
