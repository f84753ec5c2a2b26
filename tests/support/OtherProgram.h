#pragma once
// Another program on a library file: a plain SQLite connection (the C API, none of the engine's
// settings), busy timeout 0, so that a lock the program under test holds fails at once.
//
//   OtherProgram other(libraryPath);
//   QCOMPARE(other.write(), SQLITE_OK);   // BEGIN IMMEDIATE, an UPDATE, COMMIT
//   QCOMPARE(other.holdWriteLock(), SQLITE_OK);  // ... until release()
//
// User-interface thread only.

#include <QString>

struct sqlite3;

namespace zelvik::test {

class OtherProgram
{
public:
    explicit OtherProgram(const QString &path);
    ~OtherProgram();
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // BEGIN IMMEDIATE, "UPDATE file SET subject = subject WHERE ID = 0", COMMIT: the first
    // result code that is not SQLITE_OK (the transaction rolled back then), or SQLITE_OK.
    int write();
    // BEGIN IMMEDIATE and an UPDATE, left uncommitted: the program's writers must wait.
    int holdWriteLock();
    // Rolls back what holdWriteLock() began.
    void release();
    // Runs `sql` (statements without rows) as it is: its result code.
    int execute(const char *sql);
    // The error message of the last failure.
    QString lastError() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

} // namespace zelvik::test
