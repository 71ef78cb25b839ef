#pragma once
// The PostgreSQL type numbers (pg_type.oid) the program tells apart. They are fixed by the server's
// own catalogue and never change between versions.

namespace PgTypeOids {

constexpr unsigned int Bool = 16;
constexpr unsigned int Bytea = 17;
constexpr unsigned int Int8 = 20;
constexpr unsigned int Int2 = 21;
constexpr unsigned int Int4 = 23;
constexpr unsigned int Oid = 26;
constexpr unsigned int Xid = 28;
constexpr unsigned int Float4 = 700;
constexpr unsigned int Float8 = 701;
constexpr unsigned int Money = 790;
constexpr unsigned int Date = 1082;
constexpr unsigned int Time = 1083;
constexpr unsigned int Timestamp = 1114;
constexpr unsigned int TimestampTz = 1184;
constexpr unsigned int TimeTz = 1266;
constexpr unsigned int Numeric = 1700;

} // namespace PgTypeOids
