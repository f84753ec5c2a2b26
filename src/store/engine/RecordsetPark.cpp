// Releasing a result set's statement between user actions. A statement stepped to a row and not
// reset keeps SQLite's read transaction open, and with it a lock that makes every other
// program's write wait and fail. The connection parks its result sets when control goes back to
// the event loop (Connection::releaseIdleStatements); a parked set goes on where it stood.
#include "store/engine/EngineLog.h"
#include "store/engine/RecordsetPrivate.h"

#include <cstring>
#include <sqlite3.h>

namespace zelvik::db {

namespace {

using Pos = Recordset::Private::Pos;

// Whether the statement's current row is the row the set was parked on: the same rowid for a
// set that tracks rows, the same values otherwise.
bool isParkedRow(const Recordset::Private &p)
{
    sqlite3_stmt *stmt = p.stmt.get();
    const int columns = p.tracked() ? 1 : p.shape->columns;
    for (int c = 0; c < columns; ++c) {
        const CellView now = cellOfStatement(stmt, c);
        const CellView then = p.parkedRow.cell(0, c);
        if (now.type != then.type)
            return false;
        switch (now.type) {
        case SQLITE_INTEGER:
            if (now.i != then.i)
                return false;
            break;
        case SQLITE_FLOAT:
            if (std::memcmp(&now.d, &then.d, sizeof now.d) != 0)
                return false;
            break;
        case SQLITE_NULL:
            break;
        default:
            if (now.n != then.n || (now.n > 0 && std::memcmp(now.p, then.p, size_t(now.n)) != 0))
                return false;
        }
    }
    return true;
}

void restart(Recordset::Private &p)
{
    sqlite3_reset(p.stmt.get());
    p.stepped = 0;
}

} // namespace

void parkStatement(Recordset::Private &p) noexcept
{
    // A static set never holds its statement: it was reset once the rows were copied.
    if (!p.stmt || p.isStatic() || p.parked || !sqlite3_stmt_busy(p.stmt.get()))
        return;
    sqlite3_stmt *stmt = p.stmt.get();
    try {
        p.parkedRow.clear();
        p.parkedRow.append(stmt, p.shape->columns);
        if (p.pos == Pos::OnRow) {
            // The current row is read from the copy from now on, as a row just written is.
            p.buffer.clear();
            p.buffer.append(stmt, p.shape->columns);
            p.bufferLoaded = true;
            p.bufferRowid = p.tracked() ? sqlite3_column_int64(stmt, 0) : 0;
            p.pos = Pos::OnBuffer;
        }
    } catch (const std::exception &error) {
        // Out of memory copying one row: the position is given up, the lock is not kept.
        qCWarning(lcEngine) << "result set position dropped:" << error.what();
        sqlite3_reset(stmt);
        p.statementReset();
        p.pos = Pos::NotStarted;
        return;
    }
    p.parkedAt = p.stepped;
    sqlite3_reset(stmt);
    p.parked = true;
}

void locateParkedRow(Recordset::Private &p)
{
    if (!p.parked || p.parkedAt != 0)
        return;
    restart(p);
    while (stepStatement(p)) {
        if (isParkedRow(p)) {
            p.parkedAt = p.stepped;
            break;
        }
    }
    restart(p);
}

bool resumeStatement(Recordset::Private &p)
{
    p.parked = false;
    const qint64 at = p.parkedAt;
    restart(p);
    // A deleted row is not there to be found: the set goes on from its place.
    if (p.pos != Pos::Deleted) {
        while (p.stepped < at && stepStatement(p)) {
        }
        if (p.stepped == at && at > 0 && isParkedRow(p))
            return true;
        // Rows before it came or went meanwhile (another program wrote), or its place was never
        // known (found by its key): look for it.
        restart(p);
        while (stepStatement(p)) {
            if (isParkedRow(p))
                return true;
        }
        restart(p);
    }
    if (at == 0)
        return false; // gone, and no place to go on from: the set ends
    // Not found: a tracked row was deleted, so the row now in its place comes next; a row of a
    // join was changed (or deleted, which cannot be told apart), so the set goes on after it.
    const qint64 before = p.pos == Pos::Deleted || p.tracked() ? at - 1 : at;
    while (p.stepped < before) {
        if (!stepStatement(p))
            return false;
    }
    return true;
}

} // namespace zelvik::db
