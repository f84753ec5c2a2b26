/*
 * Runs a query and presents its rows through a cursor, with finding, filtering and counting on
 * top. Opening takes a shape (SQL texts and column layout) from the connection's cache or builds
 * one, prepares the statement and leaves the position at NotStarted; the query first runs when a
 * row is needed. From then on `pos` says where the current row lives: in the snapshot of a static
 * set, in the live statement, or in a one-row buffer fetched again by rowid. Moving, finding and
 * filtering call update() first, so a pending edit is dealt with before the position changes. Code
 * that steps or resets the statement must keep `pos`, `count` and the snapshot in agreement with
 * it.
 */
#include "store/engine/Recordset.h"
#include "store/engine/EngineLog.h"
#include "store/engine/JetSql.h"
#include "store/engine/JetTokenizer.h"
#include "store/engine/QueryWatch.h"
#include "store/engine/RecordsetPrivate.h"

#include <sqlite3.h>

namespace zelvik::db {

DbError recordsetError(const QString &description, int code)
{
    return DbError(QString::fromLatin1(ErrorSource::Recordset), description, code);
}

// Built here and thrown by the caller: advance() uses it at the end of the rows, currentCell()
// when the position holds no readable row.
DbError noCurrentRecord()
{
    return recordsetError(QStringLiteral("Either BOF or EOF is True, or the current record has "
                                         "been deleted. Requested operation requires a current "
                                         "record."),
                          SQLITE_MISUSE);
}

namespace {

using Pos = Recordset::Private::Pos;
using Edit = Recordset::Private::Edit;

} // namespace

Recordset::Recordset() : d(std::make_unique<Private>()) {}

// The connection was given a pointer to this object by attach(), so close() has to detach it
// before the memory goes.
Recordset::~Recordset()
{
    close();
}

bool Recordset::isOpen() const
{
    return d->pos != Pos::Closed;
}

QString Recordset::source() const
{
    return d->source;
}

CursorType Recordset::cursorType() const
{
    return d->cursor;
}

LockType Recordset::lockType() const
{
    return d->lock;
}

QString Recordset::filter() const
{
    return d->filter;
}

bool Recordset::isUpdatable() const
{
    return d->updatable;
}

bool Recordset::isEditing() const
{
    return d->edit != Edit::None;
}

// The rowid column that buildShape() puts in front of a tracked query is not counted, as it never
// enters `fields`. A closed set has no shape and gives 0.
int Recordset::fieldCount() const
{
    return d->shape ? int(d->shape->fields.size()) : 0;
}

// On a closed set fieldCount() is 0, so any index ends in this error. value(int) calls this
// function just for the throw.
QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw recordsetError(
            QStringLiteral("Item cannot be found in the collection: field %1.").arg(index),
            SQLITE_RANGE);
    return d->shape->fields[size_t(index)].name;
}

// Gives -1 for an unknown name and for a closed set; callers that need an error go through
// checkedIndex().
int Recordset::fieldIndex(const QString &name) const
{
    if (!d->shape)
        return -1;
    auto matches = [&name](const FieldInfo &f) {
        return f.name.size() == name.size() && f.name.compare(name, Qt::CaseInsensitive) == 0;
    };
    // Readers mostly ask for the fields in column order: try the one after the last first.
    const size_t guess = d->nextFieldGuess;
    // With fields A, B, C read in that order, each lookup hits at once. After C the guess is 3,
    // past the end, so the scan below runs and finds A for the next row at its first comparison.
    if (guess < d->shape->fields.size() && matches(d->shape->fields[guess])) {
        d->nextFieldGuess = guess + 1;
        return int(guess);
    }
    for (size_t i = 0; i < d->shape->fields.size(); ++i) {
        if (matches(d->shape->fields[i])) {
            d->nextFieldGuess = i + 1;
            return int(i);
        }
    }
    return -1;
}

namespace {

// Must stay the first column of the statements it is put into: currentRowid() reads column 0, and
// buildShape() leaves column 0 out of the fields.
QByteArray rowidColumn()
{
    return QByteArrayLiteral("rowid AS \"") + kRowidColumn + '"';
}

// The table's INTEGER PRIMARY KEY column (the rowid under its own name), if it has one.
QString rowidAlias(Connection &connection, const QString &table)
{
    // The count excludes composite keys: in PRIMARY KEY (a, b) column a also has pk = 1 but is no
    // alias of the rowid. The type has to be exactly INTEGER, since SQLite gives an INT PRIMARY
    // KEY a column of its own.
    const QByteArray sql("SELECT name FROM pragma_table_info(?1) WHERE pk = 1 AND "
                         "upper(type) = 'INTEGER' AND (SELECT count(*) FROM "
                         "pragma_table_info(?1) WHERE pk > 0) = 1");
    StatementPtr stmt = connection.prepare(sql, true);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QString alias;
    try {
        if (connection.step(stmt.get()))
            alias = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    } catch (const DbError &) {
        // Without the answer, the ID is read back from the row.
    }
    connection.recycle(sql, std::move(stmt));
    return alias;
}

// The unquoted name of the last part of a table name as written ("main"."file" -> file).
QString tableName(const QString &written)
{
    const QList<jet::Token> tokens = jet::tokenize(written);
    // Walks from the end, passing over blanks, comments and the dots. A text with no other token
    // is returned as written.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
        if (it->kind != jet::TokenKind::Operator && jet::isSignificant(*it))
            return jet::unquote(written, *it);
    return written;
}

// Builds what `source` gives, and prepares its statement.
std::shared_ptr<RecordsetShape> buildShape(Connection &connection, const QString &source,
                                           CommandType command, StatementPtr &stmt, bool bound)
{
    // Two texts are prepared for: `base` with the rowid in front, which makes rows traceable for
    // editing, and `plain` without it as the fallback. `stmt` must come in empty, because the
    // fallback is prepared only if it still is; it goes out holding the statement of `baseSql`.
    auto shape = std::make_shared<RecordsetShape>();
    QByteArray plain;
    QByteArray base;
    QString table;
    QString name;
    if (command == CommandType::Table) {
        name = source.trimmed();
        // [My Table] becomes My Table here and "My Table" once quoted. The length check keeps a
        // lone quote, which both starts and ends the name, from being taken for a pair.
        if (name.size() >= 2 && ((name.startsWith(u'[') && name.endsWith(u']')) ||
                                 (name.startsWith(u'"') && name.endsWith(u'"'))))
            name = name.mid(1, name.size() - 2);
        table = jet::quoteIdentifier(name);
        plain = "SELECT * FROM " + table.toUtf8();
        base = "SELECT " + rowidColumn() + ", * FROM " + table.toUtf8();
        shape->fetchSql = base + " WHERE rowid = ?1";
    } else {
        plain = connection.translate(source);
        const QString sql = QString::fromUtf8(plain);
        // `insertAt` is a position in the translated text, so the analysis must run on `sql` and
        // not on `source`. The fetch text keeps the select list but looks the row up by rowid
        // alone: a row just written can be read back even if it no longer meets the query's own
        // condition.
        if (auto single = analyseSingleTable(sql)) {
            base = (sql.left(single->insertAt) + u' ' + QString::fromUtf8(rowidColumn()) + u',' +
                    sql.mid(single->insertAt))
                       .toUtf8();
            shape->fetchSql = "SELECT " + rowidColumn() + ", " + single->selectList.toUtf8() +
                              " FROM " + single->from.toUtf8() + " WHERE rowid = ?1";
            table = single->table;
            name = tableName(single->table);
        }
    }
    if (!base.isEmpty()) {
        try {
            stmt = connection.prepare(base, bound);
            shape->tracked = true;
        } catch (const DbError &) {
            // A view or a table without rowid: read-only over the plain text.
            qCDebug(lcEngine) << "rows not trackable, read-only:" << source;
        }
    }
    // Reached with an empty `stmt` when there is no single table or the rowid text was refused. An
    // error in the plain text itself is not caught and goes to the caller.
    if (!stmt)
        stmt = connection.prepare(plain, bound);
    shape->baseSql = shape->tracked ? base : plain;
    if (!shape->tracked)
        shape->fetchSql.clear();
    shape->table = shape->tracked ? table : QString();
    shape->columns = sqlite3_column_count(stmt.get());
    for (int c = 0; c < shape->columns; ++c) {
        const char *columnName = sqlite3_column_name(stmt.get(), c);
        const char *declType = sqlite3_column_decltype(stmt.get(), c);
        // Copied because SQLite's name pointers do not outlive the statement, while the shape
        // stays in the cache. A missing name or type is stored as "", which matches() relies on.
        shape->columnNames.emplace_back(columnName ? columnName : "");
        shape->declTypes.emplace_back(declType ? declType : "");
        // In a tracked set field 0 is statement column 1; `columns` still counts the rowid.
        if (c >= (shape->tracked ? 1 : 0))
            shape->fields.push_back(
                fieldInfoFromDecltype(QString::fromUtf8(columnName ? columnName : ""), declType));
    }
    shape->integerKey =
        integerKeyColumns(connection, stmt.get(), QString::fromUtf8(shape->baseSql));
    // Remembers which field shows the rowid, so that value() can answer it for a row just written
    // without fetching the row.
    if (shape->tracked) {
        const QString alias = rowidAlias(connection, name);
        for (size_t i = 0; !alias.isEmpty() && i < shape->fields.size(); ++i)
            if (shape->fields[i].name.compare(alias, Qt::CaseInsensitive) == 0)
                shape->rowidField = int(i);
    }
    return shape;
}

} // namespace

// A cached text can still prepare after its table has changed, for instance when SELECT * now
// gives one column more or a column has another declared type. The cached field list would then
// describe the wrong columns, so openSource() drops the shape and builds it anew.
bool RecordsetShape::matches(sqlite3_stmt *stmt) const
{
    if (sqlite3_column_count(stmt) != columns)
        return false;
    for (int c = 0; c < columns; ++c) {
        const char *name = sqlite3_column_name(stmt, c);
        const char *declType = sqlite3_column_decltype(stmt, c);
        if (columnNames[size_t(c)] != (name ? name : "") ||
            declTypes[size_t(c)] != (declType ? declType : ""))
            return false;
    }
    return true;
}

void Recordset::open(const QString &source, Connection &connection, CursorType cursor,
                     LockType lock, CommandType command)
{
    openSource(source, source, connection, cursor, lock, command, std::nullopt);
}

// `source` with the real number serves the log and the error messages, while the text with ?1
// forms the cache key: IDs 5 and 9 share one shape and one SQL text. The prefix must end where a
// value may stand, as in "... WHERE id = ".
void Recordset::openWithId(const QString &jetPrefix, qint64 id, Connection &connection,
                           CursorType cursor, LockType lock)
{
    // The whole text is translated with the ID as a parameter, as Connection::executeWithId does.
    openSource(jetPrefix + QString::number(id), jetPrefix + QStringLiteral("?1"), connection,
               cursor, lock, CommandType::Text, id);
}

namespace {

void bindId(sqlite3_stmt *stmt, const std::optional<qint64> &id)
{
    // Bindings survive sqlite3_reset(), so moveFirst() and requery() need not bind again; a newly
    // prepared statement does.
    if (id)
        sqlite3_bind_int64(stmt, 1, *id);
}

} // namespace

void Recordset::openSource(const QString &source, const QString &jetText, Connection &connection,
                           CursorType cursor, LockType lock, CommandType command,
                           const std::optional<qint64> &id)
{
    // Closing first means that a failed open leaves the set closed, not on its former rows.
    close();
    if (!connection.isOpen())
        throw recordsetError(QStringLiteral("The connection is closed."), SQLITE_MISUSE);
    connection.appendLog(source);

    const bool bound = id.has_value();
    // The letter keeps a table name, a plain text and a text with a bound ID apart, since the same
    // characters lead to different SQL in each case.
    const QString key = (command == CommandType::Table ? u'T' : (bound ? u'P' : u'S')) + jetText;
    std::shared_ptr<const RecordsetShape> shape = connection.cachedShape(key);
    StatementPtr stmt;
    if (shape) {
        // The schema may have changed since (snapshot tables come and go): check the columns.
        try {
            stmt = connection.prepare(shape->baseSql, bound);
        } catch (const DbError &) {
            // Not an error yet: the shape is built again below, and if the text really is wrong
            // that attempt throws.
            shape.reset();
        }
        if (shape && !shape->matches(stmt.get())) {
            // The statement goes back under its own text, so this has to happen before the shape
            // holding that text is released.
            connection.recycle(shape->baseSql, std::move(stmt));
            shape.reset();
        }
    }
    if (!shape) {
        shape = buildShape(connection, jetText, command, stmt, bound);
        connection.cacheShape(key, shape);
    }
    // Exactly one parameter, the ID, may be present. The count is 0 if the prefix leaves ?1 inside
    // a comment or literal, and above 1 if the text brings further parameters.
    if (bound && sqlite3_bind_parameter_count(stmt.get()) != 1) {
        connection.recycle(shape->baseSql, std::move(stmt));
        throw recordsetError(QStringLiteral("The SQL text takes parameters: %1").arg(source),
                             SQLITE_MISUSE);
    }
    bindId(stmt.get(), id);
    // Statements such as INSERT or CREATE have no columns. They are refused before the first step,
    // so nothing has been written.
    if (shape->columns == 0) {
        connection.recycle(shape->baseSql, std::move(stmt));
        throw recordsetError(
            QStringLiteral("The SQL text gives no rows; run it with Execute: %1").arg(source),
            SQLITE_MISUSE);
    }
    // A result set only reads: a writing text that also gives rows ("DELETE ... RETURNING *",
    // "PRAGMA journal_mode=WAL") would write at its first step, outside BEGIN IMMEDIATE and once
    // more at every requery.
    if (!sqlite3_stmt_readonly(stmt.get())) {
        connection.recycle(shape->baseSql, std::move(stmt));
        throw recordsetError(
            QStringLiteral("The SQL text changes the library; run it with Execute: %1").arg(source),
            SQLITE_MISUSE);
    }

    // From here on nothing is refused; up to this point the members are untouched, so each throw
    // above leaves a closed set.
    d->conn = &connection;
    d->source = source;
    d->cursor = cursor;
    d->lock = lock;
    d->shape = std::move(shape);
    d->updatable = d->shape->tracked && lock != LockType::ReadOnly;
    d->currentSql = d->shape->baseSql;
    d->boundId = id;
    d->filter.clear();
    d->stmt = std::move(stmt);
    d->pos = Pos::NotStarted;
    // -1 means not counted yet.
    d->count = -1;
    connection.attach(this);
}

// A pending edit is dropped, as update() is not called here. The statement is handed back under
// `currentSql`, which differs from the shape's text while a filter is set. Closing a closed set
// does no harm.
void Recordset::close()
{
    if (d->conn) {
        d->conn->recycle(d->currentSql, std::move(d->stmt));
        d->conn->detach(this);
    }
    *d = Private();
}

void Recordset::releaseStatement() noexcept
{
    parkStatement(*d);
}

void Recordset::connectionClosing()
{
    // Unlike close(), this drops the statement instead of handing it back for reuse: SQLite does
    // not fully close a connection that still has statements.
    d->stmt.reset();
    if (d->conn)
        d->conn->detach(this);
    *d = Private();
}

// ---- position ----

namespace {

void requireOpen(const Recordset::Private &p)
{
    if (p.pos == Pos::Closed)
        throw recordsetError(QStringLiteral("Operation is not allowed when the object is closed."),
                             SQLITE_MISUSE);
}

} // namespace

// A failed step has reset the statement: the position is lost, so the next read starts the
// query again rather than reading a reset statement's empty columns.
bool stepStatement(Recordset::Private &p)
{
    try {
        const bool row = p.conn->step(p.stmt.get());
        if (row)
            ++p.stepped;
        return row;
    } catch (...) {
        // A query stopped by the QueryWatch arrives here too, as the step throws for it.
        p.pos = Pos::NotStarted;
        p.afterInsert = false;
        p.statementReset();
        throw;
    }
}

namespace {

void materialize(Recordset::Private &p)
{
    // The sqlite3_reset() below goes straight to SQLite without passing through Connection, so the
    // check for a running query has to be made here.
    requireNoRunningQuery();
    // A fill that failed halfway leaves its rows behind with `materialized` still false; without
    // this the next attempt would add to them.
    p.snapshot.clear();
    sqlite3_reset(p.stmt.get());
    while (stepStatement(p))
        p.snapshot.append(p.stmt.get(), p.shape->columns);
    // Done stepping: the statement holds no lock while the snapshot is read.
    sqlite3_reset(p.stmt.get());
    p.statementReset();
    p.materialized = true;
    p.count = p.snapshot.rows();
}

void ensureStarted(Recordset::Private &p)
{
    // The query runs at the first read and not in openSource(), so its run-time errors surface
    // here. After a normal return the position is no longer NotStarted.
    requireOpen(p);
    if (p.pos != Pos::NotStarted)
        return;
    if (p.isStatic()) {
        if (!p.materialized)
            materialize(p);
        p.snapshotRow = 0;
        p.pos = p.snapshotRow < p.snapshot.rows() ? Pos::OnRow : Pos::AtEOF;
        return;
    }
    p.pos = stepStatement(p) ? Pos::OnRow : Pos::AtEOF;
}

void advance(Recordset::Private &p)
{
    if (p.pos == Pos::AtEOF)
        throw noCurrentRecord();
    // The current row is then not one the cursor stepped to, so the move ends the set instead of
    // going on from the old place.
    if (p.afterInsert) {
        p.afterInsert = false;
        p.pos = Pos::AtEOF;
        return;
    }
    // With 3 rows, moving on from snapshotRow 2 gives 3, and 3 < 3 fails: AtEOF. The row number
    // also moves on from a buffered or deleted row, so the next snapshot row follows.
    if (p.isStatic()) {
        ++p.snapshotRow;
        p.pos = p.snapshotRow < p.snapshot.rows() ? Pos::OnRow : Pos::AtEOF;
        return;
    }
    // If the statement cannot be taken up again at its old place, the set ends quietly rather than
    // with an error.
    if (p.parked && !resumeStatement(p)) {
        p.pos = Pos::AtEOF;
        return;
    }
    p.pos = stepStatement(p) ? Pos::OnRow : Pos::AtEOF;
}

void loadBuffer(Recordset::Private &p)
{
    // Needs a tracked set, as the fetch text is empty otherwise. The row is fetched at the first
    // read; if the fetch throws, `bufferLoaded` stays false and the next read tries again.
    if (p.bufferLoaded)
        return;
    StatementPtr fetch = p.conn->prepare(p.shape->fetchSql, true);
    sqlite3_bind_int64(fetch.get(), 1, p.bufferRowid);
    bool found = false;
    try {
        found = p.conn->step(fetch.get());
        p.buffer.clear();
        if (found)
            p.buffer.append(fetch.get(), p.shape->columns);
    } catch (...) {
        p.conn->recycle(p.shape->fetchSql, std::move(fetch));
        throw;
    }
    p.conn->recycle(p.shape->fetchSql, std::move(fetch));
    p.bufferLoaded = true;
    if (!found)
        p.pos = Pos::Deleted; // gone since it was written
}

// The value of `column` (a statement column: the rowid column counts) of the current row.
CellView currentCell(Recordset::Private &p, int column)
{
    // The data of a live statement lasts only until its next step or reset, so use the cell before
    // moving.
    ensureStarted(p);
    if (p.pos == Pos::OnBuffer) {
        loadBuffer(p);
        // Checked again because loadBuffer() may have found the row gone and set Deleted, which
        // then ends in the error below.
        if (p.pos == Pos::OnBuffer)
            return p.buffer.cell(0, column);
    }
    if (p.pos != Pos::OnRow)
        throw noCurrentRecord();
    if (p.isStatic())
        return p.snapshot.cell(p.snapshotRow, column);
    return cellOfStatement(p.stmt.get(), column);
}

} // namespace

// Only for tracked sets: in others column 0 is an ordinary field. On the buffer the number is
// known without fetching the row.
qint64 currentRowid(Recordset::Private &p)
{
    if (p.pos == Pos::OnBuffer)
        return p.bufferRowid;
    return currentCell(p, 0).i;
}

void requireUpdatable(const Recordset::Private &p)
{
    requireOpen(p);
    if (p.updatable)
        return;
    // An updatable set is one that is tracked and not locked read-only, so a tracked set that gets
    // here must have been opened read-only. For an untracked one the rows are named as the reason,
    // whatever the lock.
    const QString why = p.shape->tracked ? QStringLiteral("it was opened read-only")
                                         : QStringLiteral("its rows do not come from one table (a "
                                                          "join, a grouping or computed columns)");
    throw recordsetError(QStringLiteral("The result set cannot be updated: %1.").arg(why),
                         SQLITE_READONLY);
}

int checkedIndex(const Recordset &rs, const QString &field)
{
    const int index = rs.fieldIndex(field);
    if (index < 0)
        throw recordsetError(
            QStringLiteral("Item cannot be found in the collection corresponding to the "
                           "requested name or ordinal: %1.")
                .arg(field),
            SQLITE_RANGE);
    return index;
}

// May run the query, and so may take long or throw. While a row is being added the answer is false
// even for an empty set. A deleted current row is not the end either, though reading it throws.
bool Recordset::isEOF()
{
    ensureStarted(*d);
    if (d->edit == Edit::Adding)
        return false;
    return d->pos == Pos::AtEOF;
}

// On a set not read yet, ensureStarted() goes to row 1 and advance() to row 2, so a first
// moveNext() skips the first row. If there are no rows, it throws.
void Recordset::moveNext()
{
    update();
    ensureStarted(*d);
    advance(*d);
}

void Recordset::moveFirst()
{
    // Before update(), so that a refusal leaves the pending edit as it was.
    requireNoRunningQuery();
    update();
    requireOpen(*d);
    d->afterInsert = false;
    if (d->isStatic()) {
        // A static set goes back over the rows it already holds and shows no later changes;
        // requery() is the call that reads them anew.
        if (d->materialized) {
            d->snapshotRow = 0;
            d->pos = d->snapshot.rows() > 0 ? Pos::OnRow : Pos::AtEOF;
        } else {
            d->pos = Pos::NotStarted;
        }
        return;
    }
    sqlite3_reset(d->stmt.get());
    d->statementReset();
    d->pos = Pos::NotStarted;
    // The live query runs again and may give another number of rows.
    d->count = -1;
}

void Recordset::requery()
{
    requireNoRunningQuery();
    update();
    requireOpen(*d);
    // The same statement is reset, so the filter and the bound ID stay in force. Dropping the
    // snapshot makes a static set fill again at the next read.
    sqlite3_reset(d->stmt.get());
    d->statementReset();
    d->afterInsert = false;
    d->materialized = false;
    d->snapshot.clear();
    d->pos = Pos::NotStarted;
    d->count = -1;
}

qint64 Recordset::recordCount()
{
    requireOpen(*d);
    // A static set is filled completely to be counted. A live one is counted by a second
    // statement, which leaves the cursor where it is.
    if (d->isStatic()) {
        ensureStarted(*d);
        if (d->count < 0)
            d->count = d->snapshot.rows();
        return d->count;
    }
    if (d->count >= 0)
        return d->count;
    // The line break ends a possible "--" comment in the query, as in "SELECT a FROM t -- all",
    // which would otherwise hide the parenthesis.
    const QByteArray sql = "SELECT count(*) FROM (" + d->currentSql + "\n)";
    StatementPtr stmt = d->conn->prepare(sql, d->boundId.has_value());
    bindId(stmt.get(), d->boundId);
    qint64 count = 0;
    try {
        if (d->conn->step(stmt.get()))
            count = sqlite3_column_int64(stmt.get(), 0);
    } catch (...) {
        d->conn->recycle(sql, std::move(stmt));
        throw;
    }
    d->conn->recycle(sql, std::move(stmt));
    d->count = count;
    return count;
}

// ---- values ----

QVariant Recordset::value(const QString &field)
{
    return value(checkedIndex(*this, field));
}

QVariant Recordset::value(int index)
{
    requireOpen(*d);
    if (index < 0 || index >= fieldCount())
        (void)fieldName(index); // throws
    const FieldInfo &info = d->shape->fields[size_t(index)];
    // Values set during an edit come before the stored ones, so a caller reads back what it has
    // just assigned.
    if (d->edit != Edit::None && d->pendingSet[size_t(index)])
        return presentPending(d->pending[size_t(index)], info.kind);
    // A row being added has no stored cells behind it: fields not set yet read as null.
    if (d->edit == Edit::Adding)
        return QVariant();
    if (d->pos == Pos::OnBuffer && !d->bufferLoaded && index == d->shape->rowidField)
        return QVariant(qlonglong(d->bufferRowid)); // the row just written: its counter
    // The offset steps over the rowid column: in a tracked set field 0 is read from column 1.
    return presentCell(currentCell(*d, index + d->offset()), info.kind);
}

bool Recordset::isNull(const QString &field)
{
    // Goes through value(), so pending values count, and a field not yet set in a new row is null.
    return !value(field).isValid();
}

bool Recordset::isNull(int index)
{
    return !value(index).isValid();
}

// ---- find and filter ----

void Recordset::find(const QString &criteria)
{
    // The criteria and the column are checked before update(), so a wrong text changes neither the
    // edit nor the position.
    requireOpen(*d);
    const auto parsed = parseFindCriteria(criteria);
    if (!parsed)
        throw recordsetError(
            QStringLiteral("Find criteria must be \"column operator value\": %1").arg(criteria),
            SQLITE_ERROR);
    const int column = checkedIndex(*this, parsed->field) + d->offset();
    update();
    if (findByKey(*d, *parsed, column))
        return;
    ensureStarted(*d);
    // The scan starts with the current row, not the one after it: to get the next match, call
    // moveNext() first. With no match it stops at AtEOF without an error. A deleted row meets
    // neither test and is passed over.
    while (d->pos != Pos::AtEOF) {
        if (d->pos == Pos::OnBuffer)
            loadBuffer(*d); // may find the row gone
        if (d->pos == Pos::OnRow || d->pos == Pos::OnBuffer) {
            if (criteriaMatch(*parsed, currentCell(*d, column)))
                return;
        }
        advance(*d);
    }
}

void Recordset::setFilter(const QString &condition)
{
    requireOpen(*d);
    update();
    // Starts from the shape's text and not from `currentSql`, so a new filter replaces the old one
    // instead of narrowing it. SELECT * around it keeps the rowid as column 0.
    QByteArray sql = d->shape->baseSql;
    if (!condition.trimmed().isEmpty()) {
        requireOneExpression(condition);
        // Each closing parenthesis on a line of its own: a "--" comment at the end of the query
        // cannot swallow it.
        sql = "SELECT * FROM (" + d->shape->baseSql + "\n) WHERE (" +
              translateJetFilter(condition).toUtf8() + "\n)";
    }
    // The new statement is prepared and checked before the old one is given up: if the condition
    // is refused, the former filter and statement remain in use.
    StatementPtr stmt = d->conn->prepare(sql, d->boundId.has_value());
    if (d->boundId && sqlite3_bind_parameter_count(stmt.get()) != 1) {
        // The condition brought a parameter of its own: it would be bound to null.
        d->conn->recycle(sql, std::move(stmt));
        throw recordsetError(QStringLiteral("No value given for one or more required parameters."),
                             SQLITE_ERROR);
    }
    bindId(stmt.get(), d->boundId);
    // Must come before `currentSql` is overwritten, since the old statement is handed back under
    // its own text.
    d->conn->recycle(d->currentSql, std::move(d->stmt));
    d->stmt = std::move(stmt);
    d->currentSql = sql;
    d->statementReset();
    // A blank condition removes the filter and is reported as an empty string.
    d->filter = condition.trimmed().isEmpty() ? QString() : condition;
    d->afterInsert = false;
    d->materialized = false;
    d->snapshot.clear();
    d->pos = Pos::NotStarted;
    d->count = -1;
}

} // namespace zelvik::db
