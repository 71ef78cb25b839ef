// Cost of the full-text predicate CONTAINS over a library of 100,000 statements (~170 MB in three
// fields), against a query that only reads every value, measured in the same run.
// Usage: bench_contains [rows] [bytes]   ("bytes": byte fields only; the database file goes to
// the temp folder and is removed)

#include "CodePage.h"
#include "SqlContains.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Word pool for the generated text; the umlauts and ß give the code-page conversion and the search
// non-ASCII bytes to handle.
const char *const Words[] = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "JOIN", "LEFT", "ON", "GROUP", "BY", "ORDER", "HAVING",
    "Kunden", "Aufträge", "Lieferanten", "Größe", "Menge", "Preis", "Straße", "Ort", "Änderung",
    "Rechnungsnummer", "Buchungsdatum", "count(*)", "sum(Betrag)", "=", "<>", "'Müller'", "42",
    "a.ID", "b.KUNDEN_ID", "(", ")", ",", "IS", "NULL", "NOT", "IN", "LIKE", "'%GmbH%'", "Übersicht",
};

// Appends random words until the text reaches `size` bytes, so it may run one word and a separator
// past `size`; the extra 40 reserved bytes cover that.
std::string sqlText(std::mt19937 &rng, size_t size)
{
    std::uniform_int_distribution<size_t> pick(0, std::size(Words) - 1);
    std::string text;
    text.reserve(size + 40);
    int onLine = 0;
    while (text.size() < size) {
        text += Words[pick(rng)];
        // Every ninth word ends a CRLF line; all other words are followed by a space.
        if (++onLine == 9) {
            text += "\r\n";
            onLine = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

// Turns the UTF-8 text into CodePage's byte encoding; it is used only for the byte-field table.
std::string toCodePage(const std::string &utf8)
{
    const QByteArray bytes = CodePage::fromUnicode(QString::fromStdString(utf8));
    return bytes.toStdString();
}

// OK, DONE and ROW all count as success; any other code prints SQLite's message under `what` and
// exits with status 1.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Reads every value the way a predicate must: its bytes, not only its stored length.
void touchFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Asking for the blob or text pointer makes SQLite load the value's bytes. The result is the
    // byte count, or 0 for NULL, and never -1, so a WHERE ... = -1 test matches no row but reads
    // every value.
    const void *data = sqlite3_value_type(argv[0]) == SQLITE_BLOB ? sqlite3_value_blob(argv[0])
                                                                   : sqlite3_value_text(argv[0]);
    sqlite3_result_int(context, data ? sqlite3_value_bytes(argv[0]) : 0);
}

// Drops and rebuilds the table, with blob or text columns for the two fields, and fills all rows
// in one transaction.
void fill(sqlite3 *db, int rows, bool asBlobs)
{
    check(sqlite3_exec(db, "DROP TABLE IF EXISTS lib", nullptr, nullptr, nullptr), db, "drop");
    const char *create = asBlobs
        ? "CREATE TABLE lib (ID INTEGER PRIMARY KEY, SUCHBEGRIFF TEXT, SQL_BEFEHL BLOB, BESCHREIBUNG BLOB)"
        : "CREATE TABLE lib (ID INTEGER PRIMARY KEY, SUCHBEGRIFF TEXT, SQL_BEFEHL TEXT, BESCHREIBUNG TEXT)";
    check(sqlite3_exec(db, create, nullptr, nullptr, nullptr), db, "create");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO lib (SUCHBEGRIFF, SQL_BEFEHL, BESCHREIBUNG) VALUES (?, ?, ?)",
                             -1, &insert, nullptr), db, "prepare insert");
    // A fixed seed gives both fills the same word sequence, so the text and byte tables hold the
    // same statements.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<size_t> sqlSize(600, 1800);
    std::uniform_int_distribution<size_t> descSize(200, 700);
    for (int i = 0; i < rows; ++i) {
        const std::string label = "Auswertung " + std::to_string(i) + " Kunden Größe";
        std::string sql = sqlText(rng, sqlSize(rng));
        std::string desc = "{\\rtf1\\ansi " + sqlText(rng, descSize(rng)) + "}";
        // Converts before binding, so the stored blobs hold code-page bytes and not UTF-8.
        if (asBlobs) {
            sql = toCodePage(sql);
            desc = toCodePage(desc);
        }
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because these strings are replaced on the
        // next pass of the loop.
        sqlite3_bind_text(insert, 1, label.data(), int(label.size()), SQLITE_TRANSIENT);
        if (asBlobs) {
            sqlite3_bind_blob(insert, 2, sql.data(), int(sql.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 3, desc.data(), int(desc.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_text(insert, 2, sql.data(), int(sql.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, desc.data(), int(desc.size()), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(insert), db, "insert");
        // Reset lets the one prepared insert be reused for every row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// One run of a counting query, in milliseconds; *count gets its single result.
double runQuery(sqlite3 *db, const char *sql, const char *term, long long *count)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    // Only the search query has a parameter; baseline queries pass a null term and bind nothing.
    if (term)
        sqlite3_bind_text(stmt, 1, term, -1, SQLITE_TRANSIENT);
    QElapsedTimer timer;
    timer.start();
    // Prepare and bind are left out of the timing; the single step runs the whole count(*) and
    // yields its one row.
    check(sqlite3_step(stmt), db, sql);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return ms;
}

// The machine is shared: both queries run in turns and the best run of each counts.
void compare(sqlite3 *db, const char *title, const char *baselineSql, const char *term)
{
    // The numbered parameter ?1 appears three times, so one binding gives the same term to all
    // three CONTAINS calls.
    const char *searchSql = "SELECT count(*) FROM lib WHERE CONTAINS ( SQL_BEFEHL, ?1 ) "
                            "OR CONTAINS ( SUCHBEGRIFF, ?1 ) OR CONTAINS ( BESCHREIBUNG, ?1 )";
    long long baseCount = 0, hits = 0;
    // The result of this first run is discarded.
    runQuery(db, baselineSql, nullptr, &baseCount); // warms the page cache
    double base = 1e300, search = 1e300;
    // Seven rounds, each running the baseline and then the search; the minimum of each side is
    // kept.
    for (int run = 0; run < 7; ++run) {
        base = std::min(base, runQuery(db, baselineSql, nullptr, &baseCount));
        search = std::min(search, runQuery(db, searchSql, term, &hits));
    }
    // The ratio is search time over baseline time, so 1.00 would mean CONTAINS costs no more than
    // reading the values.
    std::printf("%-40s term %-20s baseline %7.1f ms  CONTAINS %7.1f ms  ratio %.2f  (hits %lld)\n",
                title, term, base, search, search / base, hits);
}

} // namespace

int main(int argc, char **argv)
{
    // atoi gives 0 for text that is not a number; the table is then empty.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_contains.sqlite"));
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // Turning off the journal and sync speeds up the fill; the file is temporary and removed with
    // the folder.
    check(sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr),
          db, "pragmas");
    // A failed registration of CONTAINS prints the Status error and ends with status 1.
    if (const Status registered = SqlContains::registerOnSqlite(db); !registered) {
        std::fprintf(stderr, "%s\n", qPrintable(registered.error()));
        return 1;
    }
    // TOUCH takes one argument; it is declared deterministic, and its result depends on its
    // argument alone.
    check(sqlite3_create_function_v2(db, "TOUCH", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     touchFunction, nullptr, nullptr, nullptr), db, "touch");

    // With "bytes" as the second argument, the text-field phase is skipped and only the byte-field
    // table is measured.
    const bool bytesOnly = argc > 2 && qstrcmp(argv[2], "bytes") == 0;
    if (!bytesOnly) {
    fill(db, rows, false);
    std::printf("%d statements, %.0f MB in three text fields\n", rows,
                double(QFileInfo(path).size()) / 1e6);
    const char *lengthSql = "SELECT count(*) FROM lib WHERE length(SQL_BEFEHL) = -1 "
                            "OR length(SUCHBEGRIFF) = -1 OR length(BESCHREIBUNG) = -1";
    // The same baseline against three search terms; "kunden" is the common term, matching the
    // "Kunden" in every label and in the word pool.
    compare(db, "text fields vs length()", lengthSql, "VARIABLEOXN");
    compare(db, "text fields vs length()", lengthSql, "überweisungsträger");
    compare(db, "text fields vs length(), common term", lengthSql, "kunden");
    }

    // length() of a blob is read from the record header without loading the bytes, so byte
    // fields are measured against a function that reads them.
    fill(db, rows, true);
    // Matches no row, but makes TOUCH read all three fields of every row.
    const char *touchSql = "SELECT count(*) FROM lib WHERE TOUCH(SQL_BEFEHL) = -1 "
                           "OR TOUCH(SUCHBEGRIFF) = -1 OR TOUCH(BESCHREIBUNG) = -1";
    compare(db, "byte fields (Windows-1252) vs touch()", touchSql, "VARIABLEOXN");
    compare(db, "byte fields (Windows-1252) vs touch()", touchSql, "überweisungsträger");
    // The same length() query as for the text fields, here on blobs, where it reads only the
    // record header.
    const char *blobLengthSql = "SELECT count(*) FROM lib WHERE length(SQL_BEFEHL) = -1 "
                                "OR length(SUCHBEGRIFF) = -1 OR length(BESCHREIBUNG) = -1";
    compare(db, "byte fields vs length()", blobLengthSql, "VARIABLEOXN");
    // The database file goes away when QTemporaryDir removes its folder at the end of main.
    sqlite3_close(db);
    return 0;
}
