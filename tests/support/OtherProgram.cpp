/*
 * Takes the write lock of a library file from a second connection, either for one committed change
 * or until release(). Both ways run their statements through execute(), which keeps the last error
 * text in m_error; holdWriteLock() opens the transaction that write() commits.
 */
#include "OtherProgram.h"

#include <QFile>
#include <sqlite3.h>

namespace zelvik::test {

OtherProgram::OtherProgram(const QString &path)
{
    sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(m_db, 0);
}

OtherProgram::~OtherProgram()
{
    sqlite3_close_v2(m_db);
}

int OtherProgram::execute(const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        m_error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

int OtherProgram::write()
{
    int rc = holdWriteLock();
    if (rc == SQLITE_OK)
        rc = execute("COMMIT");
    if (rc != SQLITE_OK)
        release();
    return rc;
}

int OtherProgram::holdWriteLock()
{
    int rc = execute("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        rc = execute("UPDATE file SET subject = subject WHERE ID = 0");
    return rc;
}

void OtherProgram::release()
{
    // Autocommit is off only inside a transaction, so a call without one does nothing. ROLLBACK
    // bypasses execute() to leave m_error as it was.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace zelvik::test
