#pragma once
// Compact storage of one result: the rows live packed in large arena chunks (per value a one-byte
// tag and its payload) and are decoded only when a cell is asked for. No QVariant per cell.

#include "ColumnKind.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class ResultSet
{
public:
    enum class ValueType : std::uint8_t { Null, Integer, Double, Text, Blob };

    ResultSet();
    ~ResultSet();
    ResultSet(const ResultSet &) = delete;
    ResultSet &operator=(const ResultSet &) = delete;

    // Drops every row and sets new columns (bumps generation()).
    void reset(const QStringList &names, const QList<ColumnKind> &kinds);
    void clear() { reset({}, {}); }

    int columnCount() const { return int(m_names.size()); }
    int rowCount() const { return m_rowCount; }
    const QStringList &columnNames() const { return m_names; }
    ColumnKind columnKind(int column) const { return m_kinds.at(column); }
    void setColumnKind(int column, ColumnKind kind) { m_kinds[column] = kind; }
    // Counts resets, so a reader notices that the rows it published are gone.
    int generation() const { return m_generation; }

    // Appending a row: beginRow(), one add… per column in order, endRow(). Values are written
    // straight into the arena.
    void beginRow();
    void addNull() { *reserve(1) = char(Tag::Null); }
    void addInteger(std::int64_t v);
    void addDouble(double v);
    void addText(const char *data, std::size_t size) { addBytes(Tag::TextShort, data, size); }
    void addBlob(const char *data, std::size_t size) { addBytes(Tag::BlobShort, data, size); }
    // A value read through Qt SQL, stored as the engines' own runners store that kind.
    void addVariant(const QVariant &v, ColumnKind kind);
    // The number in a money text of the server ("-$1,234.56"); false when it holds none.
    static bool parseMoney(const char *text, qsizetype size, double *value);
    void endRow();

    // The text a blob of text bytes reads as: valid UTF-8 as UTF-8 (what other programs store),
    // anything else as Windows-1252 (what the statement library and older tools store).
    static QString textOfBytes(QByteArrayView bytes);

    // Whole-row changes made by live edits.
    void appendRow(const QVariantList &values);
    void replaceRow(int row, const QVariantList &values);
    void removeRow(int row);

    // Reading one cell.
    ValueType type(int row, int column) const;
    bool isNull(int row, int column) const { return type(row, column) == ValueType::Null; }
    std::int64_t integer(int row, int column) const;
    double real(int row, int column) const;
    QByteArrayView bytes(int row, int column) const;
    // The cell as a value of the column's kind (NULL gives an invalid QVariant).
    QVariant value(int row, int column) const;
    // The same, but a text or blob longer than maxBytes gives only its first maxBytes (cut before a
    // character, never inside one): what a grid cell can show of a large value.
    QVariant valuePrefix(int row, int column, qsizetype maxBytes) const;
    QVariantList rowValues(int row) const;
    // True when the cell holds a number below zero (whatever the column kind).
    bool isNegative(int row, int column) const;

    // Memory held by rows and row index, and the values' own size (8 bytes per number, the
    // bytes of texts and blobs, nothing for NULL) for comparing the two.
    qint64 memoryUsed() const;
    qint64 payloadBytes() const { return m_payload; }

private:
    enum class Tag : std::uint8_t {
        Null, Int8, Int16, Int32, Int64, Double, TextShort, TextLong, BlobShort, BlobLong
    };
    static constexpr std::size_t ChunkSize = std::size_t(1) << 20;
    static constexpr int IndexBlockRows = 1 << 14;

    void addBytes(Tag shortTag, const char *data, std::size_t size);
    const char *rowStart(int row) const;
    const char *cellStart(int row, int column) const;
    static const char *skipValue(const char *p);
    // Room for n more bytes of the row being written (moves the row to a new chunk if needed).
    char *reserve(std::size_t n)
    {
        Chunk &c = m_chunks.back();
        if (c.size - c.used < n)
            return reserveInNewChunk(n);
        char *p = c.data.get() + c.used;
        c.used += n;
        return p;
    }
    char *reserveInNewChunk(std::size_t n);
    std::uint64_t finishRow();
    std::uint64_t &locator(int row);
    std::uint64_t locator(int row) const;
    void pushLocator(std::uint64_t loc);
    void encodeValues(const QVariantList &values);

    QStringList m_names;
    QList<ColumnKind> m_kinds;
    int m_rowCount = 0;
    int m_generation = 0;
    qint64 m_payload = 0;
    std::size_t m_rowBegin = 0; // offset of the row being written in the last chunk
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> m_chunks;
    // Row index in fixed blocks, so growing it never copies (or doubles) the whole index.
    std::vector<std::unique_ptr<std::uint64_t[]>> m_index;
};
