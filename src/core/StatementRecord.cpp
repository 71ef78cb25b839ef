/*
 * Implements the StatementFields helpers: a static name table for lookups by field, limits and
 * kinds per field, fitting text through the code page, and converting between QDateTime, a
 * millisecond stamp and its stored text. A stamp is the Julian day times milliseconds per day plus
 * the milliseconds of the day. stampOf, dateTimeOf and stampFromText all share that arithmetic, so
 * a stamp written by stampText reads back unchanged.
 */
#include "StatementRecord.h"

#include "CodePage.h"

#include <array>

namespace StatementFields {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;

const std::array<QString, FieldCount> &names()
{
    // The order must match the Field enum, because name() and indexOf() index this array by enum
    // value.
    static const std::array<QString, FieldCount> list = {
        QStringLiteral("ALIASNAME"),  QStringLiteral("BESCHREIBUNG"), QStringLiteral("GEAENDERT"),
        QStringLiteral("SQL_BEFEHL"), QStringLiteral("SUCHBEGRIFF"),  QStringLiteral("ID"),
    };
    return list;
}

// Reads `count` decimal digits at `pos`; -1 when any is not a digit or the text is too short.
int digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QString name(Field field)
{
    return names()[field];
}

int indexOf(const QString &fieldName)
{
    for (int i = 0; i < FieldCount; ++i) {
        if (names()[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int maxLength(Field field)
{
    switch (field) {
    case AliasName:
        return 30;
    case Label:
        return 60;
    default:
        return 0;
    }
}

bool isText(Field field)
{
    return field == AliasName || field == Label;
}

bool isBytes(Field field)
{
    return field == Description || field == SqlText;
}

QString fitText(const QString &text, int maxLength)
{
    if (text.isNull())
        return {};
    // Count characters, not UTF-16 units: a character beyond the BMP is one '?', not two.
    QString bmp;
    bmp.reserve(qMin<qsizetype>(text.size(), maxLength));
    for (qsizetype i = 0; i < text.size() && bmp.size() < maxLength; ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            // A lone surrogate, high or low, also becomes one '?', and the next unit is not
            // skipped.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            bmp.append(u'?');
        } else {
            bmp.append(c);
        }
    }
    // Encoding to the code page and decoding back leaves only characters that the code page can
    // hold.
    QString fitted = CodePage::toUnicode(CodePage::fromUnicode(bmp));
    // An empty assignment stays an empty value, not NULL.
    if (fitted.isNull())
        fitted = QLatin1String("");
    return fitted;
}

qint64 stampOf(const QDateTime &local)
{
    if (!local.isValid())
        return kNoStamp;
    const QDateTime wall = local.toLocalTime();
    return wall.date().toJulianDay() * kMsPerDay + wall.time().msecsSinceStartOfDay();
}

QDateTime dateTimeOf(qint64 stamp)
{
    if (stamp == kNoStamp)
        return {};
    // This is floor division. For stamp -1, day is (-1 - 86,400,000 + 1) / 86,400,000 = -1 and ms
    // is 86,399,999, so ms always stays within 0..86,399,999.
    const qint64 day = stamp >= 0 ? stamp / kMsPerDay : (stamp - kMsPerDay + 1) / kMsPerDay;
    const int ms = int(stamp - day * kMsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
}

QString stampText(qint64 stamp)
{
    if (stamp == kNoStamp)
        return {};
    const QDateTime dt = dateTimeOf(stamp);
    return dt.date().toString(u"yyyy-MM-dd") + u'T' + dt.time().toString(u"HH:mm:ss.zzz");
}

qint64 stampFromText(QStringView text)
{
    // Hand-parsed: the key list reads one stamp per row, and QDateTime::fromString is slow.
    const int year = digits(text, 0, 4);
    // The separators at offsets 4, 7, 10, 13 and 16 are never checked, which is why a space in
    // place of 'T' is accepted.
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return kNoStamp;
    int ms = 0;
    // Up to three fraction digits are read from offset 20, each scaled down in turn: '.5' gives
    // 500 ms and '.25' gives 250. A non-digit ends the fraction.
    if (text.size() > 20 && text[19] == u'.') {
        int scale = 100;
        for (qsizetype i = 20; i < text.size() && i < 23; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                break;
            ms += (c.unicode() - u'0') * scale;
            scale /= 10;
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    // QDate and QTime reject impossible values such as month 13 or hour 25, which gives kNoStamp
    // instead of a wrapped stamp.
    if (!date.isValid() || !time.isValid())
        return kNoStamp;
    return date.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay();
}

} // namespace StatementFields
