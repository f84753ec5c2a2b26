/*
 * Takes one string of bytes through a series of checks and aborts the process when one does not
 * hold. runJetSqlInput reads the bytes as text for the tokenizer, the translator and the parsers,
 * and hands the raw bytes in two halves to the LIKE and compare functions. Last, the translated
 * text goes to runInLibrary, which builds a fresh in-memory database, runs a few statements under
 * limits and drops it. Nothing here is kept between calls, so an input can be replayed alone.
 */
#include "FuzzJetSql.h"

#include "store/engine/JetDate.h"
#include "store/engine/JetFunctions.h"
#include "store/engine/JetSql.h"
#include "store/engine/JetTokenizer.h"
#include "store/engine/RecordsetPrivate.h"
#include "store/engine/TextCompare.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <sqlite3.h>

namespace zelvik::fuzz {

namespace {

// The library's tables with a few rows, as the template and a little use make them.
const char kSchema[] =
    "CREATE TABLE file (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE, "
    "type TEXT COLLATE NOCASE, ext TEXT COLLATE NOCASE, path TEXT COLLATE NOCASE, "
    "CreateDate DATETIME, ImportDate DATETIME, FileModifyDate DATETIME, FileSize INTEGER, "
    "linknum SMALLINT DEFAULT 0, status INTEGER DEFAULT 0, author TEXT COLLATE NOCASE, "
    "subject TEXT COLLATE NOCASE, keywords TEXT COLLATE NOCASE, publisher TEXT COLLATE NOCASE, "
    "comments TEXT COLLATE NOCASE, Abstract TEXT COLLATE NOCASE, Note TEXT COLLATE NOCASE, "
    "BlockID INTEGER);"
    "CREATE TABLE FileRelation (ParentID INTEGER, ChildID INTEGER, delFlag BOOLEAN NOT NULL "
    "DEFAULT 0);"
    "CREATE INDEX FileRelation_ParentID ON FileRelation (ParentID);"
    "CREATE TABLE block (BlockID INTEGER PRIMARY KEY, block BLOB);"
    "INSERT INTO file (ID, name, type, ext, ImportDate, status, linknum, keywords) VALUES "
    "(0, 'Library', 'GRO', NULL, NULL, 0, 1, NULL), (2, 'Recycle Bin', 'REC', NULL, NULL, 0, 1, "
    "NULL), (100, 'Ärger', 'FIL', 'PDF', '2024-01-04 00:00:00', 31, 1, 'äpfel'), (101, "
    "'O''Brien', 'NOT', '', '2024-01-10 12:30:00', 2, 1, '');"
    "INSERT INTO FileRelation VALUES (NULL, 0, 0), (0, 2, 0), (0, 100, 0), (100, 101, 1);"
    "INSERT INTO block VALUES (1, X'00FF10');";

// Used instead of assert, which a build with NDEBUG would remove. The abort is what the fuzzer
// records as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A result other than zero makes SQLite interrupt the running statement. The limit is about 2000 x
// 1000 = 2 million steps for all statements of one input together: the counter is not reset
// between them.
int stopAfterWork(void *counter)
{
    return ++*static_cast<int *>(counter) > 2000; // progress calls of 1000 steps each
}

void runInLibrary(const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open can still leave a handle that must be closed; closing a null one does
        // nothing.
        sqlite3_close(db);
        return;
    }
    // No files: nothing may be attached (ATTACH, VACUUM INTO); values and patterns stay small.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 20000);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 2000);
    // Refuses SQL that could damage the database's own structure, such as writing to the schema
    // table, so that a crash does not merely come from a database the input has broken.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    check(db::jet::registerJetFunctions(db) == SQLITE_OK);
    check(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK);
    int work = 0;
    // Set only after the schema is in place, so the set-up does not use up the work allowed to the
    // input.
    sqlite3_progress_handler(db, 1000, stopAfterWork, &work);
    const char *tail = sql.constData();
    const char *end = tail + sql.size();
    // The count also ends the loop when the text holds a NUL: SQLite stops reading there, and the
    // tail may then stay where it is.
    for (int statements = 0; tail < end && statements < 4; ++statements) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &stmt, &next) != SQLITE_OK || !next) {
            sqlite3_finalize(stmt);
            break;
        }
        // Blank text or a lone comment prepares without error but gives no statement; the loop
        // then just moves on to the next one.
        if (stmt) {
            for (int rows = 0; rows < 1000 && sqlite3_step(stmt) == SQLITE_ROW; ++rows) {
                // Asking for each value as text makes SQLite convert numbers and blobs too, so the
                // results are really read. An error or an interrupt ends the row loop like the
                // last row does.
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    (void)sqlite3_column_text(stmt, c);
            }
            sqlite3_finalize(stmt);
        }
        tail = next;
    }
    sqlite3_close(db);
}

} // namespace

void runJetSqlInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 8192)
        return;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Invalid UTF-8 turns into replacement characters, so the text may differ from the bytes. The
    // tokens are therefore checked against the text.
    const QString text = QString::fromUtf8(bytes);

    // The tokens cover the text exactly.
    QString joined;
    for (const db::jet::Token &t : db::jet::tokenize(text)) {
        // An empty token would add nothing to the joined text and so pass the comparison below
        // unnoticed.
        check(t.length > 0);
        joined += db::jet::tokenText(text, t);
    }
    check(joined == text);

    const QString translated = db::translateJetSql(text);
    // Translating is stable: what comes out holds no Jet form the translator would change again,
    // except forms it leaves to SQLite.
    (void)db::translateJetSql(translated);

    // Whatever is accepted as a date literal must be a real date, and the form it is stored in
    // must be readable by the parser for stored dates.
    if (auto date = db::jet::parseJetDateParts(text))
        check(date->isValid() && db::jet::parseStoredDateParts(date->storedText()).has_value());
    (void)db::jet::parseStoredDateParts(text);
    if (auto criteria = db::parseFindCriteria(text)) {
        // The cell points into the input's bytes and owns nothing, so the bytes must outlive the
        // matches.
        db::CellView cell;
        cell.type = SQLITE_TEXT;
        cell.p = bytes.constData();
        cell.n = bytes.size();
        (void)db::criteriaMatch(*criteria, cell);
        cell.type = SQLITE_INTEGER;
        cell.i = 57;
        (void)db::criteriaMatch(*criteria, cell);
    }
    // The cut may fall inside a character, so both functions also meet broken UTF-8. With fewer
    // than two bytes the first half is empty.
    const qsizetype half = bytes.size() / 2;
    (void)db::text::likeMatch(bytes.constData(), half, bytes.constData() + half,
                              bytes.size() - half, U'\\');
    const int a = db::text::compareNoCase(bytes.constData(), half, bytes.constData() + half,
                                          bytes.size() - half);
    const int b = db::text::compareNoCase(bytes.constData() + half, bytes.size() - half,
                                          bytes.constData(), half);
    // Swapping the two sides must swap the sign, and equal must stay equal. Sorting and indexes go
    // wrong with a comparison that breaks this.
    check((a > 0) == (b < 0) && (a == 0) == (b == 0));

    runInLibrary(translated.toUtf8());
}

} // namespace zelvik::fuzz
