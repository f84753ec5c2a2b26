// Writing through a result set over one table: AddNew, field assignment, Update, CancelUpdate
// and Delete of the current row (the contract is in Recordset.h).

#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/JetTokenizer.h"
#include "store/engine/RecordsetPrivate.h"

#include <sqlite3.h>

namespace zelvik::db {

using Pos = Recordset::Private::Pos;
using Edit = Recordset::Private::Edit;

// Collects field assignments in memory and writes them as one INSERT or UPDATE, or deletes the
// current row by rowid. Adding starts with addNew, while editing starts by itself with the first
// setValue on a current row; update then writes and cancelUpdate drops what was collected. The
// edit state, the pending values and their set flags change together and tell update which
// statement to build. After a write the position and the row count are adjusted to match.
void Recordset::addNew()
{
    requireUpdatable(*d);
    // An edit still open is written first. If that write throws, the old edit stays pending and no
    // new row is begun.
    update();
    d->edit = Edit::Adding;
    d->pending.assign(d->shape->fields.size(), QVariant());
    // Separate flags are needed because an assigned NULL looks the same as a field never assigned.
    d->pendingSet.assign(d->shape->fields.size(), false);
}

void Recordset::setValue(const QString &field, const QVariant &value)
{
    setValue(checkedIndex(*this, field), value);
}

void Recordset::setValue(int index, const QVariant &value)
{
    requireUpdatable(*d);
    if (index < 0 || index >= fieldCount())
        (void)fieldName(index); // throws
    if (d->edit == Edit::None) {
        // Called before the edit is opened, so a failure leaves no half-started edit.
        currentRowid(*d); // throws at EOF or on a deleted row
        if (d->pos == Pos::Deleted)
            throw noCurrentRecord();
        d->edit = Edit::Editing;
        d->pending.assign(d->shape->fields.size(), QVariant());
        d->pendingSet.assign(d->shape->fields.size(), false);
    }
    // Coercion may throw; the field then keeps its earlier pending value and flag.
    d->pending[size_t(index)] = coerceForField(value, d->shape->fields[size_t(index)]);
    d->pendingSet[size_t(index)] = true;
}

void Recordset::update()
{
    if (d->edit == Edit::None)
        return;
    requireUpdatable(*d);
    std::vector<size_t> columns;
    // The mask is the cache key for the SQL text: with three fields and the first and third set,
    // an edit gives "U101" and an added row "I101".
    QByteArray mask(qsizetype(d->shape->fields.size()) + 1, '0');
    mask[0] = d->edit == Edit::Adding ? 'I' : 'U';
    for (size_t i = 0; i < d->shape->fields.size(); ++i) {
        if (d->pendingSet[i]) {
            columns.push_back(i);
            mask[qsizetype(i) + 1] = '1';
        }
    }
    // An edit with nothing assigned has nothing to write. An added row goes on, since it still has
    // to be inserted.
    if (d->edit == Edit::Editing && columns.empty()) {
        d->edit = Edit::None;
        return;
    }
    QByteArray sql = d->shape->writeSql.value(mask);
    if (sql.isEmpty()) {
        const QByteArray table = d->shape->table.toUtf8();
        // SQL has no INSERT with an empty column list, so a row without assigned fields needs its
        // own form.
        if (d->edit == Edit::Adding && columns.empty()) {
            sql = "INSERT INTO " + table + " DEFAULT VALUES";
        } else if (d->edit == Edit::Adding) {
            QByteArray names;
            QByteArray marks;
            for (size_t i : columns) {
                if (!names.isEmpty()) {
                    names += ',';
                    marks += ',';
                }
                names += jet::quoteIdentifier(d->shape->fields[i].name).toUtf8();
                marks += '?';
            }
            sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        } else {
            sql = "UPDATE " + table + " SET ";
            for (size_t k = 0; k < columns.size(); ++k) {
                if (k)
                    sql += ',';
                sql += jet::quoteIdentifier(d->shape->fields[columns[k]].name).toUtf8() + "=?";
            }
            sql += " WHERE rowid=?";
        }
        // Keeps the cache bounded by dropping it whole, the delete text included; texts are
        // rebuilt when next needed.
        if (d->shape->writeSql.size() > 64)
            d->shape->writeSql.clear();
        d->shape->writeSql.insert(mask, sql);
    }
    const qint64 rowid = d->edit == Edit::Editing ? currentRowid(*d) : 0;
    StatementPtr stmt = d->conn->prepare(sql, true);
    int bind = 1;
    // Binding follows the order in which the columns were written into the SQL. For "U101" the
    // values take parameters 1 and 2, and the rowid takes 3.
    for (size_t i : columns)
        bindVariant(stmt.get(), bind++, d->pending[i]);
    if (d->edit == Edit::Editing)
        sqlite3_bind_int64(stmt.get(), bind, rowid);
    qint64 changes = 0;
    try {
        changes = d->conn->runWrite(stmt.get());
    } catch (...) {
        // The statement goes back to the connection on failure too. The edit stays open, so the
        // caller can change values and try again or cancel.
        d->conn->recycle(sql, std::move(stmt));
        throw;
    }
    d->conn->recycle(sql, std::move(stmt));
    if (d->edit == Edit::Adding) {
        // Must be read before anything else inserts on this connection.
        d->bufferRowid = sqlite3_last_insert_rowid(d->conn->handle());
        d->afterInsert = true;
        // A new row shows in the set even when the filter would hide it (as ADO shows it).
        if (d->count >= 0 && (d->filter.isEmpty() || d->isStatic()))
            ++d->count;
        else
            d->count = -1;
    } else {
        // No row had this rowid any more. The throw comes before the edit is closed, so the
        // pending values are kept.
        if (changes == 0)
            throw recordsetError(QStringLiteral("Row cannot be located for updating. Some values "
                                                "may have been changed since it was last read."),
                                 SQLITE_NOTFOUND);
        d->bufferRowid = rowid;
    }
    d->pos = Pos::OnBuffer;
    // The stored row can differ from the pending values, through defaults or affinity, so the
    // buffer is marked as not loaded.
    d->bufferLoaded = false;
    d->edit = Edit::None;
    d->pending.clear();
    d->pendingSet.clear();
}

void Recordset::cancelUpdate()
{
    d->edit = Edit::None;
    d->pending.clear();
    d->pendingSet.clear();
}

void Recordset::deleteCurrent()
{
    requireUpdatable(*d);
    // A row being added is not in the table yet, so deleting it only drops the pending values.
    if (d->edit == Edit::Adding) {
        cancelUpdate();
        return;
    }
    cancelUpdate();
    const qint64 rowid = currentRowid(*d);
    if (d->pos == Pos::Deleted)
        throw noCurrentRecord();
    // Once the row is gone it cannot be looked for: its place is needed now.
    locateParkedRow(*d);
    // The key "D" cannot clash with a mask, as those begin with "I" or "U".
    QByteArray sql = d->shape->writeSql.value(QByteArrayLiteral("D"));
    if (sql.isEmpty()) {
        sql = "DELETE FROM " + d->shape->table.toUtf8() + " WHERE rowid=?";
        d->shape->writeSql.insert(QByteArrayLiteral("D"), sql);
    }
    StatementPtr stmt = d->conn->prepare(sql, true);
    sqlite3_bind_int64(stmt.get(), 1, rowid);
    try {
        d->conn->runWrite(stmt.get());
    } catch (...) {
        d->conn->recycle(sql, std::move(stmt));
        throw;
    }
    d->conn->recycle(sql, std::move(stmt));
    d->pos = Pos::Deleted;
    // A count of -1 means unknown and must stay so.
    if (d->count > 0)
        --d->count;
}

} // namespace zelvik::db
