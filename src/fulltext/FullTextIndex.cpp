#include "fulltext/FullTextIndex.h"

#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <sqlite3.h>

namespace zelvik::fulltext {

int ensureIndexTables(sqlite3 *db)
{
    const char *sql = "BEGIN IMMEDIATE;"
                      "CREATE VIRTUAL TABLE IF NOT EXISTS FullText USING fts5(body, "
                      "tokenize = 'trigram');"
                      "CREATE TABLE IF NOT EXISTS FullTextState (ID INTEGER PRIMARY KEY, "
                      "outcome INTEGER NOT NULL, reason TEXT);"
                      "COMMIT;";
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

bool hasIndex(db::Connection &connection)
{
    sqlite3 *db = connection.handle();
    if (!db)
        return false;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('FullText', 'FullTextState')",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    const bool both = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 2;
    sqlite3_finalize(stmt);
    return both;
}

void forgetItem(db::Connection &connection, qint64 id)
{
    if (!hasIndex(connection))
        return;
    connection.executeWithId(QStringLiteral("DELETE FROM FullText WHERE rowid = "), id);
    connection.executeWithId(QStringLiteral("DELETE FROM FullTextState WHERE ID = "), id);
}

QList<SkippedItem> skippedItems(db::Connection &connection)
{
    QList<SkippedItem> out;
    if (!hasIndex(connection))
        return out;
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT ID, reason FROM FullTextState WHERE outcome = 2 AND ID IN "
                           "(SELECT ID FROM file) ORDER BY ID"),
            connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    for (; !rs.isEOF(); rs.moveNext())
        out.append({rs.value(QStringLiteral("ID")).toLongLong(),
                    rs.value(QStringLiteral("reason")).toString()});
    return out;
}

} // namespace zelvik::fulltext
