/*
 * Stores one result as packed bytes. A row is appended by beginRow, one add call per column in
 * order, then endRow. Each value is written as a one-byte tag plus its payload into the last arena
 * chunk. endRow records the row's locator (chunk number and offset) in a block-wise row index.
 * Reading a cell finds the row through its locator and skips the earlier cells' values by their
 * tags. Live edits re-encode a whole row at the arena's end and repoint its locator. m_rowBegin
 * ties beginRow, reserve and finishRow together, so any add call must come after a beginRow, which
 * also creates the first chunk.
 */
#include "ResultSet.h"

#include "CodePage.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <QTime>

#include <charconv>
#include <cstring>

namespace {

// Values sit at any byte offset in the arena, so they are read and written through memcpy rather
// than through a cast pointer.
template<typename T>
T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template<typename T>
void store(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

ResultSet::ResultSet() = default;
ResultSet::~ResultSet() = default;

// m_kinds is resized to the number of names: missing kinds become Untyped and extra ones are
// dropped. The chunks and index blocks are freed, not kept for reuse.
void ResultSet::reset(const QStringList &names, const QList<ColumnKind> &kinds)
{
    m_names = names;
    m_kinds = kinds;
    m_kinds.resize(m_names.size(), ColumnKind::Untyped);
    m_rowCount = 0;
    m_payload = 0;
    m_chunks.clear();
    m_index.clear();
    m_rowBegin = 0;
    ++m_generation;
}

// m_rowBegin marks where this row starts, so reserveInNewChunk can carry the row along and
// finishRow can locate it.
void ResultSet::beginRow()
{
    if (m_chunks.empty()) {
        Chunk c;
        c.size = ChunkSize;
        c.data.reset(new char[c.size]);
        m_chunks.push_back(std::move(c));
    }
    m_rowBegin = m_chunks.back().used;
}

// Example: used 1048570, m_rowBegin 1048500, n 100. Then partial is 70, the new chunk is 1 MiB,
// the 70 bytes are copied, used becomes 170, and the pointer returned is at offset 70. A value
// larger than ChunkSize gets a chunk sized exactly to fit the row.
char *ResultSet::reserveInNewChunk(std::size_t n)
{
    // The row so far moves along to a fresh chunk: rows never span chunks.
    Chunk &c = m_chunks.back();
    const std::size_t partial = c.used - m_rowBegin;
    Chunk next;
    next.size = std::max(ChunkSize, partial + n);
    next.data.reset(new char[next.size]);
    std::memcpy(next.data.get(), c.data.get() + m_rowBegin, partial);
    next.used = partial + n;
    // The copied partial row no longer counts as used in the old chunk. Later writes only ever go
    // to the back chunk.
    c.used = m_rowBegin;
    m_chunks.push_back(std::move(next));
    m_rowBegin = 0;
    return m_chunks.back().data.get() + partial;
}

// Example: 300 falls outside int8, so it is stored as an Int16 tag plus 2 bytes, 3 bytes in all.
// The payload still counts 8 bytes, matching how payloadBytes counts any number.
void ResultSet::addInteger(std::int64_t v)
{
    // Small numbers take the small encodings: most integer columns hold far less than 64 bits.
    if (v >= INT8_MIN && v <= INT8_MAX) {
        char *p = reserve(2);
        p[0] = char(Tag::Int8);
        p[1] = char(std::int8_t(v));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        char *p = reserve(3);
        p[0] = char(Tag::Int16);
        store(p + 1, std::int16_t(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        char *p = reserve(5);
        p[0] = char(Tag::Int32);
        store(p + 1, std::int32_t(v));
    } else {
        char *p = reserve(9);
        p[0] = char(Tag::Int64);
        store(p + 1, v);
    }
    m_payload += 8;
}

void ResultSet::addDouble(double v)
{
    char *p = reserve(9);
    p[0] = char(Tag::Double);
    store(p + 1, v);
    m_payload += 8;
}

// The long tag is the short tag plus one, which relies on TextShort/TextLong and
// BlobShort/BlobLong being adjacent in Tag. Example: a 300-byte text takes 5 + 300 bytes, and a
// 10-byte text takes 2 + 10.
void ResultSet::addBytes(Tag shortTag, const char *data, std::size_t size)
{
    char *p;
    if (size < 256) {
        p = reserve(2 + size);
        p[0] = char(shortTag);
        p[1] = char(std::uint8_t(size));
        p += 2;
    } else {
        p = reserve(5 + size);
        p[0] = char(std::uint8_t(shortTag) + 1);
        store(p + 1, std::uint32_t(size));
        p += 5;
    }
    if (size)
        std::memcpy(p, data, size);
    m_payload += qint64(size);
}

// A Bool is stored as the integer 0 or 1. value() turns it back into a bool only when the column's
// kind is Boolean.
void ResultSet::addVariant(const QVariant &v, ColumnKind kind)
{
    if (!v.isValid() || v.isNull()) {
        addNull();
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        addInteger(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Kept as the number it is, as the engine streams it (text of 17 digits would show
        // 0.10000000000000001 for 0.1 after an edit).
        addDouble(v.toDouble());
        return;
    // A byte array becomes a blob only in Blob or Untyped columns. In any other column it is kept
    // as text bytes.
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (kind == ColumnKind::Blob || kind == ColumnKind::Untyped)
            addBlob(b.constData(), std::size_t(b.size()));
        else
            addText(b.constData(), std::size_t(b.size()));
        return;
    }
    // A date-time is stored as its ISO text with milliseconds, not as a number.
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        addText(t.constData(), std::size_t(t.size()));
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        double money = 0;
        // In a Currency column, a money text that parses is stored as a Double. Otherwise the text
        // itself is kept.
        if (kind == ColumnKind::Currency && parseMoney(t.constData(), t.size(), &money)) {
            addDouble(money);
            return;
        }
        addText(t.constData(), std::size_t(t.size()));
        return;
    }
    }
}

// Every '-' or '(' anywhere in the text makes the value negative. Example: "($5.00)" keeps "5.00"
// and gives -5.0, and "-$1,234.56" gives -1234.56. The result is false for more than 64 digits and
// points, for no digits, or when from_chars does not consume them all, as with "1.2.3".
bool ResultSet::parseMoney(const char *text, qsizetype size, double *value)
{
    // Money comes formatted ("-$1,234.56", "($5.00)"): keep the digits, the point and the sign.
    // The largest money value has 19 digits, so a small buffer always holds them.
    char digits[64] = {};
    std::size_t count = 0;
    bool negative = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = text[i];
        if ((ch >= '0' && ch <= '9') || ch == '.') {
            if (count == sizeof digits)
                return false;
            digits[count++] = ch;
        } else if (ch == '-' || ch == '(') {
            negative = true;
        }
    }
    if (count == 0)
        return false;
    double d = 0;
    const auto parsed = std::from_chars(digits, digits + count, d);
    if (parsed.ec != std::errc() || parsed.ptr != digits + count)
        return false;
    *value = negative ? -d : d;
    return true;
}

// The stateless decoder reports any invalid sequence through hasError. In that case the whole text
// is decoded by CodePage instead, never a mix of the two.
QString ResultSet::textOfBytes(QByteArrayView bytes)
{
    // Windows-1252 text with any letter above 0x7F is hardly ever valid UTF-8 by chance: an
    // umlaut there is a lone lead or continuation byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return CodePage::toUnicode(bytes);
}

// The locator holds the chunk number in its high 32 bits and the row's offset in the low 32 bits.
// Example: chunk 2, offset 4096 gives (2 << 32) | 4096. The row count is left as it is, so
// replaceRow can reuse this.
std::uint64_t ResultSet::finishRow()
{
    return (std::uint64_t(m_chunks.size() - 1) << 32) | std::uint64_t(m_rowBegin);
}

void ResultSet::endRow()
{
    pushLocator(finishRow());
    ++m_rowCount;
}

// Rows arrive one at a time, so a new block is needed only at a multiple of IndexBlockRows.
// Example: row 16384 opens block 1 at slot 0.
void ResultSet::pushLocator(std::uint64_t loc)
{
    const int block = m_rowCount / IndexBlockRows;
    if (block >= int(m_index.size()))
        m_index.emplace_back(new std::uint64_t[IndexBlockRows]);
    m_index[std::size_t(block)][m_rowCount % IndexBlockRows] = loc;
}

std::uint64_t &ResultSet::locator(int row)
{
    return m_index[std::size_t(row / IndexBlockRows)][row % IndexBlockRows];
}

std::uint64_t ResultSet::locator(int row) const
{
    return m_index[std::size_t(row / IndexBlockRows)][row % IndexBlockRows];
}

void ResultSet::encodeValues(const QVariantList &values)
{
    beginRow();
    for (int c = 0; c < columnCount(); ++c)
        addVariant(c < values.size() ? values.at(c) : QVariant(), m_kinds.at(c));
}

void ResultSet::appendRow(const QVariantList &values)
{
    encodeValues(values);
    endRow();
}

// The new bytes go to the arena's end and the old ones stay where they were. memoryUsed and
// payloadBytes therefore grow with every edit.
void ResultSet::replaceRow(int row, const QVariantList &values)
{
    // The old bytes stay in their chunk: edits are few, and the arena never moves rows.
    encodeValues(values);
    locator(row) = finishRow();
}

// Each later locator moves down one slot, so the cost grows with the rows after the removed one.
// The row's bytes and any emptied index block stay allocated.
void ResultSet::removeRow(int row)
{
    for (int r = row; r + 1 < m_rowCount; ++r)
        locator(r) = locator(r + 1);
    --m_rowCount;
}

const char *ResultSet::rowStart(int row) const
{
    const std::uint64_t loc = locator(row);
    return m_chunks[std::size_t(loc >> 32)].data.get() + (loc & 0xffffffffu);
}

// The tag alone gives the length of its payload. A byte that is no known tag advances by one.
const char *ResultSet::skipValue(const char *p)
{
    switch (Tag(std::uint8_t(*p))) {
    case Tag::Null: return p + 1;
    case Tag::Int8: return p + 2;
    case Tag::Int16: return p + 3;
    case Tag::Int32: return p + 5;
    case Tag::Int64:
    case Tag::Double: return p + 9;
    case Tag::TextShort:
    case Tag::BlobShort: return p + 2 + std::uint8_t(p[1]);
    case Tag::TextLong:
    case Tag::BlobLong: return p + 5 + load<std::uint32_t>(p + 1);
    }
    return p + 1;
}

// Reaching column c decodes the c values before it, so a cell far to the right of a wide row costs
// more to read.
const char *ResultSet::cellStart(int row, int column) const
{
    const char *p = rowStart(row);
    for (int c = 0; c < column; ++c)
        p = skipValue(p);
    return p;
}

ResultSet::ValueType ResultSet::type(int row, int column) const
{
    switch (Tag(std::uint8_t(*cellStart(row, column)))) {
    case Tag::Null: return ValueType::Null;
    case Tag::Int8:
    case Tag::Int16:
    case Tag::Int32:
    case Tag::Int64: return ValueType::Integer;
    case Tag::Double: return ValueType::Double;
    case Tag::TextShort:
    case Tag::TextLong: return ValueType::Text;
    case Tag::BlobShort:
    case Tag::BlobLong: return ValueType::Blob;
    }
    return ValueType::Null;
}

// A Double is truncated toward zero by the conversion. NULL, text and blob cells give 0.
std::int64_t ResultSet::integer(int row, int column) const
{
    const char *p = cellStart(row, column);
    switch (Tag(std::uint8_t(*p))) {
    case Tag::Int8: return std::int8_t(p[1]);
    case Tag::Int16: return load<std::int16_t>(p + 1);
    case Tag::Int32: return load<std::int32_t>(p + 1);
    case Tag::Int64: return load<std::int64_t>(p + 1);
    case Tag::Double: return std::int64_t(load<double>(p + 1));
    default: return 0;
    }
}

double ResultSet::real(int row, int column) const
{
    const char *p = cellStart(row, column);
    if (Tag(std::uint8_t(*p)) == Tag::Double)
        return load<double>(p + 1);
    return double(integer(row, column));
}

QByteArrayView ResultSet::bytes(int row, int column) const
{
    const char *p = cellStart(row, column);
    switch (Tag(std::uint8_t(*p))) {
    case Tag::TextShort:
    case Tag::BlobShort: return QByteArrayView(p + 2, std::uint8_t(p[1]));
    case Tag::TextLong:
    case Tag::BlobLong: return QByteArrayView(p + 5, qsizetype(load<std::uint32_t>(p + 1)));
    default: return {};
    }
}

// Text cells are decoded as UTF-8 here. textOfBytes is not used.
QVariant ResultSet::value(int row, int column) const
{
    const ColumnKind kind = m_kinds.at(column);
    switch (type(row, column)) {
    case ValueType::Null:
        return {};
    case ValueType::Integer:
        if (kind == ColumnKind::Boolean)
            return QVariant(integer(row, column) != 0);
        return QVariant(qlonglong(integer(row, column)));
    case ValueType::Double:
        return QVariant(real(row, column));
    case ValueType::Text: {
        const QByteArrayView b = bytes(row, column);
        return QVariant(QString::fromUtf8(b.data(), b.size()));
    }
    case ValueType::Blob: {
        const QByteArrayView b = bytes(row, column);
        return QVariant(QByteArray(b.data(), b.size()));
    }
    }
    return {};
}

// b[cut] is the first byte left out. While it is a continuation byte (10xxxxxx), the cut moves
// back. Example: maxBytes 10 with a three-byte character starting at 9 gives cut 9, keeping 9
// bytes.
QVariant ResultSet::valuePrefix(int row, int column, qsizetype maxBytes) const
{
    const ValueType t = type(row, column);
    if (t != ValueType::Text && t != ValueType::Blob)
        return value(row, column);
    QByteArrayView b = bytes(row, column);
    if (b.size() <= maxBytes)
        return value(row, column);
    // Step back over at most three UTF-8 continuation bytes so no character is split.
    qsizetype cut = maxBytes;
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(b[cut]) & 0xC0) == 0x80; ++i)
        --cut;
    b = b.first(cut);
    if (t == ValueType::Text)
        return QVariant(QString::fromUtf8(b.data(), b.size()));
    return QVariant(QByteArray(b.data(), b.size()));
}

QVariantList ResultSet::rowValues(int row) const
{
    QVariantList out;
    out.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        out.append(value(row, c));
    return out;
}

// Only Integer and Double cells can be negative. Text, blob and NULL cells give false.
bool ResultSet::isNegative(int row, int column) const
{
    switch (type(row, column)) {
    case ValueType::Integer: return integer(row, column) < 0;
    case ValueType::Double: return real(row, column) < 0;
    default: return false;
    }
}

// This counts whole allocations, not bytes in use. A single row already counts one 16384-slot
// index block (131072 bytes) plus a 1 MiB chunk.
qint64 ResultSet::memoryUsed() const
{
    qint64 total = qint64(m_index.size()) * IndexBlockRows * qint64(sizeof(std::uint64_t));
    for (const Chunk &c : m_chunks)
        total += qint64(c.size);
    return total;
}
