/*
 * Keeps nested units of work in step with SQLite's single real transaction. The constructor picks
 * BEGIN or SAVEPOINT from the connection's depth counter, which the objects on that connection
 * share. commit() or rollback() then ends that level once and lowers the counter, and the
 * destructor falls back on rollback().
 */
#include "store/engine/Transaction.h"
#include "store/engine/Connection.h"
#include "store/engine/EngineLog.h"

#include <sqlite3.h>

namespace zelvik::db {

namespace {
QByteArray savepointName(int level)
{
    return "zelvik_sp" + QByteArray::number(level);
}
} // namespace

Transaction::Transaction(Connection &connection)
    : m_connection(connection), m_level(connection.m_transactionDepth)
{
    // With Connection::begin open and depth 0, the level becomes 1; inside an outermost
    // Transaction (depth 1) it becomes 2, hence "zelvik_sp2".
    if (m_level == 0 && !connection.inTransaction()) {
        connection.exec("BEGIN IMMEDIATE");
    } else {
        // Inside a transaction (ours or one begun with Connection::begin): a savepoint.
        m_level = connection.m_transactionDepth + 1;
        connection.exec(("SAVEPOINT " + savepointName(m_level)).constData());
    }
    // Counted only after the statement ran: if exec throws, no destructor follows to lower it
    // again.
    ++connection.m_transactionDepth;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_active)
        return;
    Q_ASSERT_X(m_connection.m_transactionDepth == (m_level == 0 ? 1 : m_level),
               "Transaction::commit", "transactions must end in reverse order");
    if (m_level == 0)
        m_connection.exec("COMMIT");
    else
        m_connection.exec(("RELEASE " + savepointName(m_level)).constData());
    // Reached only when exec succeeded, so a failed COMMIT leaves the object active for
    // rollback().
    m_active = false;
    --m_connection.m_transactionDepth;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_connection.isOpen())
        return; // closing the connection rolled everything back
    --m_connection.m_transactionDepth;
    sqlite3 *db = m_connection.handle();
    if (sqlite3_get_autocommit(db))
        return; // SQLite already ended the transaction (an error that rolls back)
    m_connection.schemaMayHaveChanged(); // what is undone may be a CREATE or DROP
    if (m_level == 0) {
        // Plain sqlite3_exec, so a failure is logged instead of thrown out of a destructor.
        if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
            qCWarning(lcEngine) << "ROLLBACK failed:" << sqlite3_errmsg(db);
        return;
    }
    const QByteArray name = savepointName(m_level);
    // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE removes it.
    const QByteArray sql = "ROLLBACK TO " + name + "; RELEASE " + name;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qCWarning(lcEngine) << "rolling back a savepoint failed:" << sqlite3_errmsg(db);
}

} // namespace zelvik::db
