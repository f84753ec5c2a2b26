#pragma once
// A result set over a Connection: the rows of one Jet SQL text, or of a whole table.
//
// Cost model:
// - open() prepares the statement and reads nothing; rows are read from SQLite as they are
//   navigated to (one sqlite3_step per moveNext), so walking a result set is one pass and never
//   a query per row. Only the Static cursor reads all rows into memory, at its first navigation,
//   and shows them as they were then.
// - recordCount() runs one "SELECT count(*)" over the query (with the filter) the first time it
//   is asked and keeps the figure until requery(), moveFirst(), setFilter(); addNew()+update()
//   and deleteCurrent() adjust it.
// - find() scans forward row by row from the current row (cost: the rows passed). From the first
//   row (after open, moveFirst, requery, setFilter) "key = n" on a column that is its table's
//   INTEGER PRIMARY KEY is one look-up of the key instead (found on one row only; a key on two
//   rows is walked to): the row is read at once, and its place among the rows is looked for
//   only when the set moves on from it or deletes it.
// - addNew()+update() on a result set over one table inserts one row: O(1), whatever the size.
// Keyset, Dynamic and ForwardOnly cursors behave alike: moveFirst() and requery() run the query
// again, so they show the rows as they are then.
//
// Current row: after open(), requery(), setFilter() and moveFirst() the first row (or EOF); the
// first read of the position or of a field runs the query. isEOF() is true after the last row and
// in an empty set. Reading or writing a field at EOF, or on a deleted row, throws DbError
// (SQLITE_MISUSE).
//
// Field values (value()): NULL as an invalid QVariant (isNull() true); integers as qint64, except
// yes/no columns (declared BOOLEAN) as bool; reals as double; text as QString, except date
// columns (declared DATETIME or DATE) holding "YYYY-MM-DD HH:MM:SS" (local time), which come back
// as QDateTime of that local time (carrying the day's UTC offset, Qt::OffsetFromUTC, which
// compares and formats as the local time and is much cheaper to make than Qt::LocalTime);
// blobs as QByteArray. Field names compare without regard to case; the first field
// of that name counts. An unknown name throws DbError.
//
// Writing: a result set whose text selects plain columns (or "*") from one table, or a table
// opened with CommandType::Table, is updatable (rows tracked by SQLite's rowid, so FileRelation
// with no key of its own works), unless its lock type is ReadOnly. Over a join, a DISTINCT, a
// GROUP BY or computed columns it is read-only: setValue/addNew/deleteCurrent throw DbError
// (SQLITE_READONLY) saying so. setValue() starts editing the current row (or the row that
// addNew() began); update() writes it (INSERT or UPDATE, inside BEGIN IMMEDIATE when no
// transaction is open), after which the row's values, its new counter ID included, can be read.
// Moving (moveNext, moveFirst, find, requery, setFilter) with pending changes calls update()
// first; close() and cancelUpdate() drop them. Values written: QDateTime as
// "YYYY-MM-DD HH:MM:SS" (its local time), QDate as "YYYY-MM-DD 00:00:00", bool as 1/0, an
// invalid/null QVariant as NULL, text into a number column converted when it is a number (empty
// text as NULL, other text throws DbError SQLITE_MISMATCH).
//
// Between user actions no statement stays unfinished: a statement left on a row keeps a read
// transaction open, and no other program could write the library meanwhile. So when control goes
// back to the event loop the connection parks every result set standing on a row
// (Connection::releaseIdleStatements): the current row is copied, the statement reset. Reading
// the row costs nothing more; the next move runs the query again up to that row (the rows passed
// once more, found by rowid, or by their values over a join) and goes on from there. When other
// programs changed the rows meanwhile, the set goes on after that row wherever it now is; when it
// is not found, a tracked set (its row deleted) goes on with the row now in its place, a join
// (its row changed or deleted) after that place. A set read to its end, or a static one, holds
// nothing.
//
// Lifetime: the Connection must outlive the Recordset or close it; closing the Connection
// closes its result sets. Threading: user-interface thread only. Not copyable or movable (the
// connection keeps track of it).

#include "store/engine/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace zelvik::db {

enum class CursorType { ForwardOnly, Keyset, Dynamic, Static };
enum class LockType { ReadOnly, Pessimistic, Optimistic, BatchOptimistic };
enum class CommandType { Text, Table };

class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Opens on `connection` (must be open). With CommandType::Table `source` is a table name
    // ("file", "FileRelation", "block"); otherwise a Jet SQL text giving rows. Throws DbError for
    // a text SQLite rejects, that gives no rows, or that writes (an INSERT, UPDATE or DELETE with
    // RETURNING, a PRAGMA that sets or may set a value: run those with Connection::execute); the
    // set then stays closed. An open set is closed first.
    void open(const QString &source, Connection &connection, CursorType cursor = CursorType::Keyset,
              LockType lock = LockType::Optimistic, CommandType command = CommandType::Text);
    // Opens the Jet SQL text `jetPrefix` + `id` (a fixed query that ends in a decimal ID, such as
    // "select * from file where ID=" + id) exactly as open() would, and logs and reports that
    // whole text as the source. The query is translated and prepared once per connection with
    // the ID bound (see Connection::executeWithId), so a text opened once for every item costs
    // no translation and no new statement. `jetPrefix` holds no parameter of its own.
    void openWithId(const QString &jetPrefix, qint64 id, Connection &connection,
                    CursorType cursor = CursorType::Keyset, LockType lock = LockType::Optimistic);
    // ADO State: open or closed.
    bool isOpen() const;
    // Drops pending changes and the statement; the set is closed. Never throws.
    void close();

    // Exact number of visible rows (the filter applied).
    qint64 recordCount();
    bool isEOF();
    void moveFirst();
    void moveNext();

    int fieldCount() const;
    QString fieldName(int index) const;
    // Index of the field of that name (any letter case), or -1.
    int fieldIndex(const QString &name) const;
    QVariant value(const QString &field);
    QVariant value(int index);
    bool isNull(const QString &field);
    bool isNull(int index);

    bool isUpdatable() const;
    // Begins a new row; its fields read as NULL (or the values set) until update().
    void addNew();
    void setValue(const QString &field, const QVariant &value);
    void setValue(int index, const QVariant &value);
    // Writes the pending changes (no-op without any). Throws DbError; the changes stay pending.
    void update();
    // Drops the pending changes (and a row begun with addNew()).
    void cancelUpdate();
    bool isEditing() const;
    // Deletes the current row from its table; the position stays on it (its fields can no longer
    // be read) until the next move.
    void deleteCurrent();

    // Moves forward from the current row (itself included) to the first row meeting `criteria`,
    // a single-column condition "column operator value" as ADO's Find takes it: operator one of
    // = <> < > <= >= LIKE; value a number, a 'text' (or "text") literal, a #date# literal, or
    // null with = / <>. "ID=57", "ID =57", "ID = 57", "ChildID=" + id, "name LIKE 'a%'".
    // Text compares without regard to case. No match leaves isEOF() true. A criteria text of
    // another form throws DbError.
    void find(const QString &criteria);

    // A condition (Jet SQL, as after WHERE) hiding the rows not meeting it; empty = no filter.
    // The set moves to its first visible row. An invalid condition, or one that is not one
    // expression (requireOneExpression, JetSql.h), throws DbError and keeps the previous filter.
    void setFilter(const QString &condition);
    QString filter() const;
    // Runs the query again (the filter kept) and moves to the first row.
    void requery();

    QString source() const;
    CursorType cursorType() const;
    LockType lockType() const;

    struct Private;

private:
    friend class Connection;
    void openSource(const QString &source, const QString &jetText, Connection &connection,
                    CursorType cursor, LockType lock, CommandType command,
                    const std::optional<qint64> &id);
    void connectionClosing();
    void releaseStatement() noexcept;
    std::unique_ptr<Private> d;
};

} // namespace zelvik::db
