#pragma once
// A connection to one library database (an SQLite file), one per open library. It speaks the
// Jet SQL texts the program builds: each text goes through translateJetSql() (JetSql.h) before
// SQLite sees it.
//
// Contract:
// - Opening never creates a file (no SQLITE_OPEN_CREATE) and checks that the file is a library:
//   the tables `file`, `FileRelation` and `block` with their key columns are readable. A failure
//   throws DbError (source "Connection") whose description names the file and the reason: the
//   file does not exist, is not a library database, is damaged or truncated, may not be written
//   (file or folder read-only), or is locked by another program. The open check waits at most
//   openCheckWait() for another program's lock (not the busy timeout, which may be long and
//   would hold the window for each locked library): a lock held longer is reported at once.
//   After a failed open the connection is closed.
// - Settings of every connection: rollback journal (journal_mode DELETE), synchronous=FULL,
//   foreign keys off, a busy timeout (busyTimeout(), default 5 s), reads through a memory map
//   of up to 256 MiB and a page cache of up to 32 MiB (a library of 100,000 items is 25 MB and
//   more). Writes begin with BEGIN IMMEDIATE: a statement run outside a transaction that changes
//   the database is wrapped in BEGIN IMMEDIATE ... COMMIT; a second writer waits up to the busy
//   timeout and then gets DbError code SQLITE_BUSY, "... is locked by another program".
// - Planner statistics: the joins of `file` and FileRelation need them to read `file` in its
//   own order where that is the cheaper way. Opening read/write checks that sqlite_stat1 holds
//   exactly one sound row for `file` and for each index of FileRelation, whose link count is
//   within a factor of two (or 1,000 links) of the table's; otherwise (a library never analysed,
//   made by an older build, grown or shrunk since, or junk rows) it runs ANALYZE of the two
//   tables in one transaction. A library locked by another program (not waited for), or a
//   failing ANALYZE, opens all the same with the statistics it has. Read-only connections never
//   write them.
// - Text compares without regard to case: the library's text columns are declared
//   COLLATE NOCASE, and every connection replaces SQLite's ASCII-only NOCASE by Unicode simple
//   case folding, and LIKE, upper() and lower() likewise (see JetFunctions.h). The template has
//   no index on a text column, because an index ordered by one NOCASE must never be searched
//   under the other.
// - Statements are prepared once and kept (a text from its second use on), translations too;
//   CREATE, DROP and ALTER run through execute(), and rollbacks, drop what was kept.
// - Exactly one statement per text: a trailing ";" is accepted, any further statement is an
//   error. Parameters ("?", ":name", an untranslatable "#...#") are an error, never bound to null.
// - A query that runs long can be watched and stopped (QueryWatch.h): every connection sets the
//   progress handler; while a watched query is inside SQLite, calls into any connection throw.
// - Between user actions no statement stays unfinished, so an idle program holds no lock on the
//   library and other programs (zelvik-sql included) can read and write it. A statement stepped
//   to a row holds SQLite's read transaction until it is reset or done; statements handed back
//   to the cache are reset. After a step that gave a row, the connection posts
//   releaseIdleStatements() to the event loop: when control goes back to it (or to a modal
//   dialog's loop), every Recordset on the connection standing on a row is parked (Recordset.h):
//   its row copied, its statement reset. While a watched query is inside SQLite the release waits
//   for the next round of events. Without a QCoreApplication nothing is posted.
// - Closing (close() or the destructor) closes every Recordset still open on the connection.
// - Threading: user-interface thread only. Not copyable, not movable (result sets point at it).

#include "store/engine/DbError.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

class QObject;
struct sqlite3;
struct sqlite3_stmt;

namespace zelvik::db {

class Recordset;
struct RecordsetShape;

enum class OpenMode { ReadWrite, ReadOnly };

struct StatementDeleter
{
    void operator()(sqlite3_stmt *stmt) const;
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens from a connection text such as
    //   "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=PATH;
    //   Mode=Read|Write"
    // Only "Data Source" and "Mode" are read (keys without regard to case). The path is the text
    // after "Data Source=" up to the ";" that begins the next known key ("Mode", "Provider",
    // "Persist Security Info", "User ID", "Password", "Jet OLEDB:...") or the end, so a path that
    // itself contains ";" is read whole, unless it contains "; Mode=" or the like. Mode "Read"
    // opens read-only; "Write", "Read|Write", "Share ..." flags or no Mode open read/write.
    // Code that has the path at hand should call openPath(). Throws DbError; an open connection
    // is closed first.
    void open(const QString &connectionText);
    void openPath(const QString &path, OpenMode mode = OpenMode::ReadWrite);

    // The parse of open(): the data source path (empty when the text has none) and the mode.
    static QString dataSourceOf(const QString &connectionText, OpenMode *mode = nullptr);

    // The longest the open check waits for another program's lock, in milliseconds (or the busy
    // timeout when that is shorter).
    static constexpr int openCheckWait() { return 250; }

    // The open error for a failure met while the library's content is first read after the
    // opening (its tree branch): "Cannot open the library '" + path() + "': " + the open check's
    // reason for the error's code ("the database is damaged or truncated (...)", "it is locked by
    // another program ...", ...), with that code. For an open connection.
    DbError openFailure(const DbError &readError) const;

    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const { return m_readOnly; }
    // The path as given to open (not canonicalised); empty when closed.
    QString path() const { return m_path; }
    // Finalises all statements, closes every open Recordset on it, closes the file. Never throws.
    void close();

    // Runs one statement without rows (INSERT, UPDATE, DELETE, DROP TABLE, SELECT ... INTO, or a
    // SELECT whose rows are discarded) and returns the number of rows it changed.
    qint64 execute(const QString &jetSql);
    // Runs the Jet SQL text `jetPrefix` + `id` (a fixed statement that ends in a decimal ID, such
    // as "UPDATE file SET linknum=linknum+1 WHERE ID=" + id) exactly as execute() would, and logs
    // that whole text. The statement is translated and prepared once per connection with the ID
    // bound, so a text run once for every new item costs no translation and pushes no other
    // statement out of the caches. `jetPrefix` holds no parameter of its own.
    qint64 executeWithId(const QString &jetPrefix, qint64 id);
    // Runs the Jet SQL text `jetTemplate` with "?1" ... "?9" replaced by the decimal IDs `ids`
    // (first, second ...) exactly as execute() would run that text, and logs that whole text.
    // Like executeWithId(), the template is translated and prepared once with the IDs bound, so
    // a statement run for every new item with only its IDs differing (an INSERT of a link) costs
    // no translation. `jetTemplate` holds no "?" but those placeholders, each of which has an ID.
    qint64 executeWithIds(const QString &jetTemplate, std::initializer_list<qint64> ids);
    // The text of `jetTemplate` with its placeholders "?1" ... "?9" replaced by `ids`.
    static QString withIds(const QString &jetTemplate, std::initializer_list<qint64> ids);
    // True when the text is a statement that gives rows and only reads (a SELECT), the texts a
    // Recordset opens; false for one that writes, even when it also gives rows (RETURNING).
    // Throws DbError for a text SQLite rejects. Reads nothing.
    bool returnsRows(const QString &jetSql);

    // Parks every Recordset on the connection that stands on a row and finalises the statements
    // handed back while a query ran, so that the connection holds no read transaction; a
    // statement some other owner left unfinished is logged. Run from the event loop after every
    // step that gave a row (see the contract); callable at any time outside a running query.
    // Never throws.
    void releaseIdleStatements();

    // Names of the tables (not views, not SQLite's own), in the order of the schema.
    QStringList tableNames();

    // Transactions. begin() = BEGIN IMMEDIATE (waits up to the busy timeout for other writers);
    // commit() = COMMIT; rollback() = ROLLBACK. Prefer the RAII Transaction (Transaction.h), which
    // nests as savepoints. inTransaction() is true between BEGIN and COMMIT/ROLLBACK.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Busy timeout in milliseconds: how long a statement waits for another program's lock.
    // setBusyTimeout() may be called before open (it applies to the opening checks) or after.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeout; }
    // The timeout new connections start with (tests shorten it).
    static void setDefaultBusyTimeout(int ms);
    static int defaultBusyTimeout();

    // Log of the Jet SQL texts run on this connection, as given: execute() texts and the sources
    // of Recordset::open (a SQL text, or the table name with the Table command type). Engine
    // statements (transactions, a result set's own INSERT/UPDATE/DELETE, counts) are not logged.
    void setSqlLog(bool on);
    bool sqlLogEnabled() const { return m_logEnabled; }
    QStringList executedSql() const { return m_log; }
    void clearSqlLog() { m_log.clear(); }

    // Whether a Connection of this process has the file open (compared by canonical path).
    // Maintenance checks it before it renames or deletes a database file.
    static bool isFileOpen(const QString &path);

    // The SQLite handle (nullptr when closed); owned by the connection.
    sqlite3 *handle() const { return m_db; }

    // ---- For the engine's own classes (Recordset, Transaction, compaction) ----
    // The SQLite text of a Jet SQL text (translations are kept).
    QByteArray translate(const QString &jetSql);
    // A prepared statement for the SQLite text, from the cache or newly prepared; the caller owns
    // it until it hands it back with recycle(). Throws DbError (source Engine) on a prepare error,
    // for more than one statement, or for parameters when `allowParameters` is false.
    StatementPtr prepare(const QByteArray &sqliteSql, bool allowParameters = false);
    void recycle(const QByteArray &sqliteSql, StatementPtr stmt);
    // Steps `stmt` once; returns true for a row, false when done. Throws DbError (busy errors
    // name the library; a query stopped through the QueryWatch: DbError::QueryStopped, the
    // statement reset); wraps nothing in a transaction.
    bool step(sqlite3_stmt *stmt);
    // Runs a statement that writes, inside BEGIN IMMEDIATE ... COMMIT when no transaction is open.
    // Returns sqlite3_changes(). Leaves the statement reset.
    qint64 runWrite(sqlite3_stmt *stmt);
    // Steps a prepared statement to its end (a write through runWrite), hands it back to the
    // statement cache and returns the number of rows it changed.
    qint64 runToEnd(const QByteArray &sql, StatementPtr stmt);
    // DbError for the connection's last error (`rc` the failing result code).
    DbError engineError(int rc) const;
    void appendLog(const QString &text);
    void attach(Recordset *rs);
    void detach(Recordset *rs);
    // Runs an engine statement (BEGIN, SAVEPOINT ...) that takes no values; throws DbError.
    void exec(const char *sql);
    // Drops the cached statements and shapes (after CREATE/DROP/ALTER and rollbacks).
    void schemaMayHaveChanged();
    // What a Recordset source gives (its statement text and fields), kept per source text.
    std::shared_ptr<const RecordsetShape> cachedShape(const QString &key) const;
    void cacheShape(const QString &key, std::shared_ptr<const RecordsetShape> shape);

private:
    friend class Transaction;
    void checkLibrary();
    // Renews the planner statistics (ANALYZE of `file` and FileRelation) when they do not
    // describe the library; a failure (a lock, a damaged page) is logged, never thrown.
    void keepStatistics();
    bool statisticsDescribeLibrary();
    [[noreturn]] void failOpen(const QString &reason, int code);
    // The reason texts of the open check for SQLite result code `rc` with its message; `table` is
    // the table being read (or empty); `waitedMs` how long a lock was waited for. Sets `code` to
    // the code the open error carries.
    static QString openFailureReason(int rc, const QString &message, const QString &table,
                                     int waitedMs, int &code);
    void postIdleRelease();

    int m_transactionDepth = 0; // Transaction objects alive on this connection

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_canonicalPath;
    bool m_readOnly = false;
    int m_busyTimeout;
    bool m_logEnabled = false;
    QStringList m_log;
    QHash<QString, QByteArray> m_translations;
    QHash<QString, std::shared_ptr<const RecordsetShape>> m_shapes;
    std::vector<std::pair<QByteArray, StatementPtr>> m_cache; // most recently used last
    std::vector<StatementPtr> m_deferred; // handed back while a query ran; finalised later
    QSet<size_t> m_seen;                  // hashes of the texts prepared once
    std::vector<Recordset *> m_recordsets;
    std::unique_ptr<QObject> m_idle; // receives the posted releaseIdleStatements()
    bool m_releasePosted = false;
};

} // namespace zelvik::db
