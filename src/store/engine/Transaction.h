#pragma once
// RAII unit of work on a Connection. The outermost Transaction on a connection runs
// BEGIN IMMEDIATE (waiting up to the busy timeout for another writer, then DbError SQLITE_BUSY);
// one made while a transaction is open runs SAVEPOINT, so it commits or undoes only its own part.
// Destroying it without commit() undoes its work (ROLLBACK, or ROLLBACK TO + RELEASE of its
// savepoint) and never throws.
//
//   db::Transaction batch(conn);           // BEGIN IMMEDIATE
//   for (const QString &path : files) {
//       db::Transaction item(conn);        // SAVEPOINT: a failure undoes this file only
//       ... item.commit();                 // RELEASE
//   }
//   batch.commit();                        // COMMIT
//
// Transactions must end in the reverse order of their making (assert). The connection must stay
// open while a Transaction lives. Threading: user-interface thread only.

namespace zelvik::db {

class Connection;

class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // COMMIT or RELEASE. Throws DbError (for example SQLITE_BUSY when another program reads the
    // file at COMMIT past the busy timeout); the transaction is then still open and undone by the
    // destructor.
    void commit();
    // Undoes the work now; afterwards the object is inert. Never throws.
    void rollback();

    bool isNested() const { return m_level > 0; }
    bool isActive() const { return m_active; }

private:
    Connection &m_connection;
    int m_level;
    bool m_active = true;
};

} // namespace zelvik::db
