#include "browse/ListChanges.h"

#include "store/engine/Connection.h"
#include "store/engine/QueryWatch.h"

#include <QLoggingCategory>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcListChanges, "zelvik.browse.listchanges")

namespace zelvik {

namespace {

// IF NOT EXISTS everywhere: start() runs these on every full fill. The triggers are TEMP, and
// name their tables with `main.`, so they live with this connection only.
constexpr char Install[] =
    "CREATE TEMP TABLE IF NOT EXISTS zelvik_list_changes (ID INTEGER PRIMARY KEY);"
    "CREATE TEMP TRIGGER IF NOT EXISTS zelvik_list_file_insert AFTER INSERT ON main.file BEGIN "
    "INSERT OR IGNORE INTO zelvik_list_changes VALUES (new.ID); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS zelvik_list_file_update AFTER UPDATE ON main.file BEGIN "
    "INSERT OR IGNORE INTO zelvik_list_changes VALUES (old.ID); "
    "INSERT OR IGNORE INTO zelvik_list_changes VALUES (new.ID); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS zelvik_list_file_delete AFTER DELETE ON main.file BEGIN "
    "INSERT OR IGNORE INTO zelvik_list_changes VALUES (old.ID); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS zelvik_list_link_insert AFTER INSERT ON main.FileRelation "
    "BEGIN INSERT OR IGNORE INTO zelvik_list_changes VALUES (new.ChildID); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS zelvik_list_link_update AFTER UPDATE ON main.FileRelation "
    "BEGIN INSERT OR IGNORE INTO zelvik_list_changes VALUES (old.ChildID); "
    "INSERT OR IGNORE INTO zelvik_list_changes VALUES (new.ChildID); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS zelvik_list_link_delete AFTER DELETE ON main.FileRelation "
    "BEGIN INSERT OR IGNORE INTO zelvik_list_changes VALUES (old.ChildID); END;";

bool run(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        qCDebug(lcListChanges) << "not logged:" << (message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// The handle when it may be used now: never while a watched query is inside SQLite (a call then
// would re-enter the connection from its own progress handler).
sqlite3 *usableHandle(db::Connection &connection)
{
    return connection.isOpen() && !db::queryRunning() ? connection.handle() : nullptr;
}

} // namespace

qint64 ListChanges::dataVersion(db::Connection &connection)
{
    sqlite3 *db = usableHandle(connection);
    if (!db)
        return -1;
    sqlite3_stmt *stmt = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA main.data_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

bool ListChanges::start(db::Connection &connection)
{
    sqlite3 *db = usableHandle(connection);
    // Inside a transaction the log would go with a rollback of work that is not ours.
    if (!db || !sqlite3_get_autocommit(db))
        return false;
    return run(db, Install) && run(db, "DELETE FROM temp.zelvik_list_changes");
}

ListChanges::Delta ListChanges::take(db::Connection &connection, qint64 version)
{
    Delta delta;
    sqlite3 *db = usableHandle(connection);
    if (!db || !sqlite3_get_autocommit(db) || version < 0 || dataVersion(connection) != version)
        return delta;
    sqlite3_stmt *stmt = nullptr;
    // A log that is not there (the connection was reopened) fails to prepare.
    if (sqlite3_prepare_v2(db, "SELECT ID FROM temp.zelvik_list_changes ORDER BY ID", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return delta;
    }
    bool complete = true;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (delta.ids.size() >= size_t(MaximumIds)) {
            complete = false;
            break;
        }
        delta.ids.push_back(sqlite3_column_int64(stmt, 0));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        complete = false;
    sqlite3_finalize(stmt);
    delta.complete = complete && run(db, "DELETE FROM temp.zelvik_list_changes");
    if (!delta.complete)
        delta.ids.clear();
    return delta;
}

} // namespace zelvik
