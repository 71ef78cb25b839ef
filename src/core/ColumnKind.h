#pragma once
// The kind of a result column, and the one place where the engines' column types are mapped to it.
// The kind decides how a value is stored, how it is edited and whether a negative value is drawn red.

#include <QByteArray>
#include <cstdint>

enum class ColumnKind : std::uint8_t {
    Untyped,       // no declared type (an SQLite expression): the value's own type decides
    Integer8,
    Integer16,
    Integer32,
    Integer64,
    Float,         // double precision
    Currency,
    Single,        // single precision: never red
    Decimal,       // numeric/decimal: never red
    AutoIncrement, // rowid alias, serial, identity: never red
    Unsigned,      // never red
    Boolean,
    Text,
    Blob,
    Date,
    Time,
    DateTime,
};

namespace ColumnKinds {

// True for the kinds whose negative values are drawn red.
bool isRedCapable(ColumnKind kind);
// True for kinds whose values are numbers (used when editing and comparing).
bool isNumeric(ColumnKind kind);

// SQLite: from the declared type of the column (may be empty) and whether the column is the
// table's rowid alias (INTEGER PRIMARY KEY).
ColumnKind fromSqliteDeclaredType(const QByteArray &declaredType, bool isRowidAlias);

// PostgreSQL: from the type oid of the column and whether it takes its default from a sequence
// (serial) or is an identity column.
ColumnKind fromPostgresType(unsigned int typeOid, bool isAutoIncrement);

// Readable name of a kind, for messages and tests.
const char *name(ColumnKind kind);

} // namespace ColumnKinds
