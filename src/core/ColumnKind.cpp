/*
 * Maps the engines' column types onto ColumnKind and answers two questions about a kind. SQLite
 * declared types go through an ordered series of string tests in which earlier tests win, and
 * PostgreSQL type oids go through a switch. isRedCapable's kinds are a strict subset of
 * isNumeric's: Single, Decimal, AutoIncrement and Unsigned count as numbers but are never drawn
 * red.
 */
#include "ColumnKind.h"

#include "PgTypeOids.h"

namespace ColumnKinds {

bool isRedCapable(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer8:
    case ColumnKind::Integer16:
    case ColumnKind::Integer32:
    case ColumnKind::Integer64:
    case ColumnKind::Float:
    case ColumnKind::Currency:
        return true;
    default:
        return false;
    }
}

bool isNumeric(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer8:
    case ColumnKind::Integer16:
    case ColumnKind::Integer32:
    case ColumnKind::Integer64:
    case ColumnKind::Float:
    case ColumnKind::Currency:
    case ColumnKind::Single:
    case ColumnKind::Decimal:
    case ColumnKind::AutoIncrement:
    case ColumnKind::Unsigned:
        return true;
    default:
        return false;
    }
}

ColumnKind fromSqliteDeclaredType(const QByteArray &declaredType, bool isRowidAlias)
{
    // The rowid alias wins over whatever type was declared, so "INTEGER PRIMARY KEY" yields
    // AutoIncrement rather than Integer64.
    if (isRowidAlias)
        return ColumnKind::AutoIncrement;
    // Trimmed and upper-cased so that "  int " and "INT" compare alike; a type of only blanks
    // counts as empty.
    const QByteArray t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnKind::Untyped;
    // The name before any "(precision)" decides; "UNSIGNED" anywhere makes it unsigned.
    const QByteArray base = t.left(t.indexOf('(') < 0 ? t.size() : t.indexOf('(')).trimmed();
    // Tested on the whole text before any base name, so "unsigned int(10)" (base "UNSIGNED INT")
    // and "BIGINT UNSIGNED" both become Unsigned.
    if (t.contains("UNSIGNED"))
        return ColumnKind::Unsigned;
    // Exact base names come first. For example, "INT(11)" has the base "INT" and becomes
    // Integer32, while a bare "INTEGER" becomes Integer64.
    if (base == "TINYINT")
        return ColumnKind::Integer8;
    if (base == "SMALLINT" || base == "INT2")
        return ColumnKind::Integer16;
    if (base == "INT" || base == "INT4" || base == "MEDIUMINT")
        return ColumnKind::Integer32;
    if (base == "INTEGER" || base == "BIGINT" || base == "INT8")
        return ColumnKind::Integer64;
    // This comes before the affinity fallback, so "INTEGER AUTOINCREMENT" (base "INTEGER
    // AUTOINCREMENT", not equal to "INTEGER") and "BIGSERIAL" both become AutoIncrement.
    if (base == "AUTOINC" || base.contains("AUTOINCREMENT") || base.contains("SERIAL"))
        return ColumnKind::AutoIncrement;
    if (base == "REAL" || base == "DOUBLE" || base == "DOUBLE PRECISION" || base == "FLOAT"
        || base == "FLOAT8")
        return ColumnKind::Float;
    if (base == "FLOAT4" || base == "SINGLE")
        return ColumnKind::Single;
    if (base == "MONEY" || base == "CURRENCY" || base == "CURDOUBLE")
        return ColumnKind::Currency;
    if (base == "NUMERIC" || base == "DECIMAL")
        return ColumnKind::Decimal;
    if (base == "BOOLEAN" || base == "BOOL" || base == "LOGICAL")
        return ColumnKind::Boolean;
    if (base == "DATE")
        return ColumnKind::Date;
    if (base == "TIME")
        return ColumnKind::Time;
    // startsWith also catches variants such as "TIMESTAMPTZ" or "TIMESTAMP WITH TIME ZONE".
    if (base == "DATETIME" || base == "TIMESTAMP" || base.startsWith("TIMESTAMP"))
        return ColumnKind::DateTime;
    // Blob names are tested before the "INT" fallback, so "VARBINARY" becomes Blob and not Text.
    if (base.contains("BLOB") || base == "BYTEA" || base.contains("BINARY") || base == "RAW")
        return ColumnKind::Blob;
    // SQLite's affinity rules for whatever else was declared.
    if (base.contains("INT"))
        return ColumnKind::Integer64;
    // This runs only after every "INT" test, so "VARCHAR(40)" (base "VARCHAR") lands here as Text.
    // Any base holding "INT", even "POINT", has already become Integer64.
    if (base.contains("CHAR") || base.contains("CLOB") || base.contains("TEXT"))
        return ColumnKind::Text;
    if (base.contains("REAL") || base.contains("FLOA") || base.contains("DOUB"))
        return ColumnKind::Float;
    // Everything left over, such as "BOOLEANISH" or "NUMBER", falls to Decimal, matching SQLite's
    // numeric affinity.
    return ColumnKind::Decimal;
}

ColumnKind fromPostgresType(unsigned int typeOid, bool isAutoIncrement)
{
    // The auto-increment flag matters only for the three integer oids; every other oid ignores it.
    switch (typeOid) {
    case PgTypeOids::Int2:
        return isAutoIncrement ? ColumnKind::AutoIncrement : ColumnKind::Integer16;
    case PgTypeOids::Int4:
        return isAutoIncrement ? ColumnKind::AutoIncrement : ColumnKind::Integer32;
    case PgTypeOids::Int8:
        return isAutoIncrement ? ColumnKind::AutoIncrement : ColumnKind::Integer64;
    case PgTypeOids::Oid:
    case PgTypeOids::Xid:
        return ColumnKind::Unsigned;
    case PgTypeOids::Float8:
        return ColumnKind::Float;
    case PgTypeOids::Float4:
        return ColumnKind::Single;
    case PgTypeOids::Money:
        return ColumnKind::Currency;
    case PgTypeOids::Numeric:
        return ColumnKind::Decimal;
    case PgTypeOids::Bool:
        return ColumnKind::Boolean;
    case PgTypeOids::Bytea:
        return ColumnKind::Blob;
    case PgTypeOids::Date:
        return ColumnKind::Date;
    case PgTypeOids::Time:
    case PgTypeOids::TimeTz:
        return ColumnKind::Time;
    case PgTypeOids::Timestamp:
    case PgTypeOids::TimestampTz:
        return ColumnKind::DateTime;
    // Any oid not listed, including character, JSON or UUID types, is treated as Text.
    default:
        return ColumnKind::Text;
    }
}

const char *name(ColumnKind kind)
{
    // Every enumerator has a case and there is no default, so a compiler can warn when a kind is
    // added without a name.
    switch (kind) {
    case ColumnKind::Untyped: return "Untyped";
    case ColumnKind::Integer8: return "Integer8";
    case ColumnKind::Integer16: return "Integer16";
    case ColumnKind::Integer32: return "Integer32";
    case ColumnKind::Integer64: return "Integer64";
    case ColumnKind::Float: return "Float";
    case ColumnKind::Currency: return "Currency";
    case ColumnKind::Single: return "Single";
    case ColumnKind::Decimal: return "Decimal";
    case ColumnKind::AutoIncrement: return "AutoIncrement";
    case ColumnKind::Unsigned: return "Unsigned";
    case ColumnKind::Boolean: return "Boolean";
    case ColumnKind::Text: return "Text";
    case ColumnKind::Blob: return "Blob";
    case ColumnKind::Date: return "Date";
    case ColumnKind::Time: return "Time";
    case ColumnKind::DateTime: return "DateTime";
    }
    // Reached only by a value outside the listed enumerators, for example a cast integer.
    return "?";
}

} // namespace ColumnKinds
