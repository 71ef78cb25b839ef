#pragma once
// One row of SQL_ABFRAGEN as the statement table holds it: the fields, the small key entry kept
// for every row, and the conversions of text and time stamps to and from their stored form.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <limits>

namespace StatementFields {

// In the table's declared order.
enum Field { AliasName, Description, Changed, SqlText, Label, Id, FieldCount };

QString name(Field field);
// The field of that name (letter case ignored), or -1.
int indexOf(const QString &fieldName);
// Character limit of a text field, 0 for the others.
int maxLength(Field field);
bool isText(Field field);
bool isBytes(Field field);

// What a text field keeps of an assigned string: cut to `maxLength` characters, and every
// character Windows-1252 cannot hold turned into '?'. A null string stays null (NULL).
QString fitText(const QString &text, int maxLength);

// Time stamps are kept as a local wall-clock value, ordered and compared without time zones:
// Julian day * 86,400,000 + milliseconds of the day. kNoStamp stands for an empty field.
constexpr qint64 kNoStamp = std::numeric_limits<qint64>::min();
qint64 stampOf(const QDateTime &local);
QDateTime dateTimeOf(qint64 stamp);
// Stored text form 'yyyy-MM-ddTHH:mm:ss.zzz' (sorts as text); kNoStamp gives a null string.
QString stampText(qint64 stamp);
// Reads the stored text form (a space instead of 'T', and fewer fraction digits, are accepted).
qint64 stampFromText(QStringView text);

} // namespace StatementFields

// The engines the library can live on, and the orders its key list is read in.
enum class StatementEngine { SQLite, PostgreSQL };
enum class StatementOrder { Natural, Label, ChangedNewestFirst };

// What the statement table keeps of every row, in the active order; large fields stay on disk.
struct StatementKey
{
    qint64 id = 0;
    QString label;
    qint64 changed = StatementFields::kNoStamp;
};

// The current record's fields. A null QString/QByteArray and kNoStamp stand for NULL.
struct StatementValues
{
    QString aliasName;
    QByteArray description;
    qint64 changed = StatementFields::kNoStamp;
    QByteArray sqlText;
    QString label;
    qint64 id = 0;
};
