#pragma once
// Internal to the engine layer: the state of a Recordset and the helpers its sources share.

#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace zelvik::db {

// How a field's values are presented and what it accepts.
enum class FieldKind { Plain, Bool, Date };
enum class Affinity { None, Integer, Real, Numeric, Text };

struct FieldInfo
{
    QString name;
    FieldKind kind = FieldKind::Plain;
    Affinity affinity = Affinity::None;
};

FieldInfo fieldInfoFromDecltype(const QString &name, const char *decltype_);

// One value of a row, as SQLite gives it (type is SQLITE_INTEGER ... SQLITE_NULL).
struct CellView
{
    int type = 5; // SQLITE_NULL
    qint64 i = 0;
    double d = 0;
    const char *p = nullptr;
    qsizetype n = 0;
};

// A row copied out of SQLite: cells with text and blob bytes in one arena.
struct StoredCell
{
    qint64 value = 0; // integer, the bits of a double, or the arena offset
    quint32 size = 0;
    quint8 type = 5;
};

class RowStore
{
public:
    void clear();
    // Appends the current row of `stmt` (all its columns).
    void append(sqlite3_stmt *stmt, int columns);
    CellView cell(qint64 row, int column) const;
    qint64 rows() const { return m_columns ? qint64(m_cells.size()) / m_columns : 0; }

private:
    int m_columns = 0;
    std::vector<StoredCell> m_cells;
    QByteArray m_arena;
};

CellView cellOfStatement(sqlite3_stmt *stmt, int column);
// The value as value() returns it (dates as QDateTime, yes/no as bool).
QVariant presentCell(const CellView &cell, FieldKind kind);
QVariant presentPending(const QVariant &stored, FieldKind kind);
// The value as it will be bound for `field`; throws DbError (SQLITE_MISMATCH).
QVariant coerceForField(const QVariant &value, const FieldInfo &field);
void bindVariant(sqlite3_stmt *stmt, int index, const QVariant &value);

// A SELECT of plain columns from one table: the pieces needed to track rows by rowid.
struct SingleTableShape
{
    QString table;      // as written (quoted or not), schema included
    QString selectList; // as written
    QString from;       // table and alias as written
    qsizetype insertAt; // where the rowid column goes into the text
};
std::optional<SingleTableShape> analyseSingleTable(const QString &sqliteSql);

// Find's criteria: "column operator value".
struct FindCriteria
{
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    enum class Kind { Null, Number, Text, Date };
    QString field;
    Op op = Op::Eq;
    Kind kind = Kind::Null;
    bool isInteger = false;
    qint64 integer = 0;
    double number = 0;
    QByteArray text; // UTF-8; the stored form for dates; the number's text for numbers
};
std::optional<FindCriteria> parseFindCriteria(const QString &criteria);
bool criteriaMatch(const FindCriteria &criteria, const CellView &cell);

// The columns of `stmt` (prepared from `sqliteText`) that are their table's INTEGER PRIMARY KEY
// (RecordsetShape::integerKey). None in a compound select, whose later arms may hold anything.
std::vector<bool> integerKeyColumns(Connection &connection, sqlite3_stmt *stmt,
                                    const QString &sqliteText);

inline constexpr char kRowidColumn[] = "__zelvik_rowid";

// What a source text (or table) gives: built once per connection and source, and kept in the
// connection's cache while the statement still has these columns.
struct RecordsetShape
{
    QByteArray baseSql;  // the query (with the rowid column first when rows are tracked)
    QByteArray fetchSql; // one tracked row by rowid
    QString table;       // as written, for the INSERT/UPDATE/DELETE of a tracked set
    bool tracked = false;
    int columns = 0;     // of the statement, the rowid column included
    int rowidField = -1; // the field that is the table's INTEGER PRIMARY KEY, if any
    std::vector<FieldInfo> fields;
    std::vector<QByteArray> columnNames; // of the statement, to tell when it changed
    std::vector<QByteArray> declTypes;
    // Per statement column: the INTEGER PRIMARY KEY of the table it comes from, so it holds
    // integers only and SQL's "=" finds exactly the rows Find's integer equality matches.
    std::vector<bool> integerKey;

    bool matches(sqlite3_stmt *stmt) const;

    // The INSERT and UPDATE texts by the set of fields written ('1' per written field), made
    // once per shape.
    mutable QHash<QByteArray, QByteArray> writeSql;
};

struct Recordset::Private
{
    enum class Pos { Closed, NotStarted, OnRow, OnBuffer, Deleted, AtEOF };
    enum class Edit { None, Editing, Adding };

    Connection *conn = nullptr;
    QString source;
    CursorType cursor = CursorType::Keyset;
    LockType lock = LockType::Optimistic;

    std::shared_ptr<const RecordsetShape> shape; // set while open
    QByteArray currentSql;                       // shape->baseSql, or that wrapped with the filter
    std::optional<qint64> boundId;               // the value of "?1" (openWithId)
    QString filter;
    StatementPtr stmt;
    bool updatable = false;
    size_t nextFieldGuess = 0; // fieldIndex(): where the next name is likely to be

    Pos pos = Pos::Closed;
    bool afterInsert = false; // the current row is one this set inserted: next is EOF
    qint64 bufferRowid = 0;
    bool bufferLoaded = false;
    RowStore buffer;

    bool materialized = false; // Static cursor
    RowStore snapshot;
    qint64 snapshotRow = 0;

    qint64 count = -1;

    // Releasing the statement between user actions (parkStatement): `stepped` counts the rows
    // the statement gave since it was last reset; a parked set had its statement reset while it
    // stood on row `parkedAt` (1-based; 0 when a look-up by key found the row, place unknown), a
    // copy of which is `parkedRow`, and finds that row again before it steps on.
    qint64 stepped = 0;
    bool parked = false;
    qint64 parkedAt = 0;
    RowStore parkedRow;

    Edit edit = Edit::None;
    std::vector<QVariant> pending;
    std::vector<bool> pendingSet;

    bool tracked() const { return shape && shape->tracked; }
    int offset() const { return tracked() ? 1 : 0; }
    bool isStatic() const { return cursor == CursorType::Static; }
    // The statement was reset (or replaced): it stands before its first row.
    void statementReset()
    {
        stepped = 0;
        parked = false;
        parkedRow.clear();
    }
};

// One step of the set's statement (counted in `stepped`). A failed step has reset it: the
// position is lost, so the next read starts the query again.
bool stepStatement(Recordset::Private &p);
// Find "key = n" from the first row, by one look-up of the key instead of a walk: the set then
// stands on the row found (or at EOF), parked at a place not known yet (parkedAt 0), which the
// next move looks for. False when it cannot answer (the column is no integer key, the set is not
// at its start, the key is on two rows): the caller walks.
bool findByKey(Recordset::Private &p, const FindCriteria &criteria, int column);
// Before the row of a set parked by findByKey is deleted: finds its place among the rows, so
// that the next move goes on from there.
void locateParkedRow(Recordset::Private &p);
// Resets a statement left on a row, keeping the current row's values readable (RecordsetPark.cpp).
void parkStatement(Recordset::Private &p) noexcept;
// Before a parked set steps on: runs the query again up to the row it stood on. False when the
// rows ran out before it (the next step is past the end).
bool resumeStatement(Recordset::Private &p);

// Shared by the reading and the writing halves of Recordset (Recordset.cpp, RecordsetWrite.cpp).
// An error of the result set (source "Recordset").
DbError recordsetError(const QString &description, int code);
// "Either BOF or EOF is True, or the current record has been deleted. …" (no current row).
DbError noCurrentRecord();
// The rowid of the current row (the buffered one when the statement was parked).
qint64 currentRowid(Recordset::Private &p);
// Throws unless the set is open and updatable, saying why not.
void requireUpdatable(const Recordset::Private &p);
// The index of field `field`; throws the engine's "Item cannot be found" error for an unknown one.
int checkedIndex(const Recordset &rs, const QString &field);

} // namespace zelvik::db
