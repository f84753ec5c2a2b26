// The planner statistics a library keeps (sqlite_stat1): checked at every opening for writing
// and renewed when they no longer describe the library.
#include "store/engine/Connection.h"
#include "store/engine/EngineLog.h"

#include <QList>
#include <cstdlib>
#include <sqlite3.h>

namespace zelvik::db {

namespace {

// The link counts of planner statistics are renewed when they are off by more than a factor of
// two and more than this many links (small libraries are not rewritten at every other open).
constexpr qint64 kStatisticsSlack = 1000;

// The leading whole numbers of a statistics text ("150003 2" or "150003 150 unordered").
QList<qint64> leadingNumbers(const char *text, int count)
{
    QList<qint64> numbers;
    const QByteArrayList words = QByteArray(text ? text : "").split(' ');
    for (const QByteArray &word : words) {
        if (numbers.size() == count)
            break;
        bool ok = false;
        const qint64 n = word.toLongLong(&ok);
        if (!ok)
            break;
        numbers << n;
    }
    return numbers;
}

} // namespace

bool Connection::statisticsDescribeLibrary()
{
    auto rowsOf = [this](const char *sql, auto &&onRow) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            onRow(stmt);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw engineError(rc);
    };
    bool present = false;
    rowsOf("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'",
           [&present](sqlite3_stmt *) { present = true; });
    if (!present)
        return false;
    qint64 links = 0;
    rowsOf("SELECT count(*) FROM FileRelation",
           [&links](sqlite3_stmt *stmt) { links = sqlite3_column_int64(stmt, 0); });

    // One row for `file` (it has no index: its row count) and one for each index of
    // FileRelation (links, then links per key); any other row about these tables is junk.
    int fileRows = 0, parentRows = 0, childRows = 0;
    bool sound = true;
    rowsOf("SELECT lower(tbl), lower(idx), stat FROM sqlite_stat1 WHERE lower(tbl) IN "
           "('file', 'filerelation')",
           [&](sqlite3_stmt *stmt) {
               const auto text = [stmt](int column) {
                   const auto *value = sqlite3_column_text(stmt, column);
                   return QByteArray(value ? reinterpret_cast<const char *>(value) : "");
               };
               const QByteArray table = text(0);
               const QByteArray index = text(1);
               const bool isFile = table == "file" && sqlite3_column_type(stmt, 1) == SQLITE_NULL;
               const bool isParent = table == "filerelation" && index == "filerelation_parentid";
               const bool isChild = table == "filerelation" && index == "filerelation_childid";
               const QList<qint64> numbers =
                   leadingNumbers(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)), 2);
               fileRows += isFile;
               parentRows += isParent;
               childRows += isChild;
               if (isFile) {
                   sound = sound && !numbers.isEmpty() && numbers[0] >= 1;
               } else if (isParent || isChild) {
                   const bool valid = numbers.size() == 2 && numbers[0] >= 1 && numbers[1] >= 1 &&
                                      numbers[1] <= numbers[0];
                   const qint64 counted = valid ? numbers[0] : 0;
                   const bool current = std::abs(counted - links) <= kStatisticsSlack ||
                                        (counted <= 2 * links && links <= 2 * counted);
                   sound = sound && valid && current;
               } else {
                   sound = false;
               }
           });
    return sound && fileRows == 1 && parentRows == 1 && childRows == 1;
}

void Connection::keepStatistics()
{
    // A wait for another program would hold the opening: without the lock at once, the
    // statistics wait for another opening.
    sqlite3_busy_timeout(m_db, 0);
    try {
        if (!statisticsDescribeLibrary()) {
            exec("BEGIN IMMEDIATE");
            try {
                exec("ANALYZE file");
                exec("ANALYZE FileRelation");
                exec("COMMIT");
            } catch (...) {
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                schemaMayHaveChanged();
                throw;
            }
            // The statistics are part of the schema SQLite plans with.
            schemaMayHaveChanged();
            qCDebug(lcEngine) << "planner statistics renewed for" << m_path;
        }
    } catch (const DbError &error) {
        // The library still opens; its queries may only be slower.
        qCInfo(lcEngine) << "planner statistics not renewed for" << m_path << error.message();
    }
    sqlite3_busy_timeout(m_db, m_busyTimeout);
}

} // namespace zelvik::db
