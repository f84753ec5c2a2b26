/*
 * Creates and renames item rows, and prepares their names and icon keys. NewItem writes through
 * recordsets and one SQL statement inside a Transaction, and reports trouble by throwing;
 * RenameItem builds its statement as text, and turns a DbError into a message box and a return
 * value. Both test IDs with isDecimalId before using them. CleanName and IconKey touch no
 * database.
 */
#include "store/myDB.h"
#include "shell/services/Prompts.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <sqlite3.h>

namespace zelvik::myDB {

namespace {

// IDs travel as decimal text; anything else must not become part of a statement.
bool isDecimalId(const QString &id)
{
    // The largest signed 64-bit integer, 9223372036854775807, has 19 digits. A sign, a point or a
    // blank inside the text is refused by the loop below.
    if (id.isEmpty() || id.size() > 19)
        return false;
    for (QChar c : id)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

db::DbError myDBError(const QString &description, int code)
{
    return db::DbError(QString::fromLatin1(db::ErrorSource::MyDB), description, code);
}

} // namespace

QString NewItem(db::Connection &connection, const QString &parentId, const QString &name,
                const QString &type, const QString &criteria)
{
    if (name.isEmpty())
        return {};
    // Blanks around the ID are accepted: " 12 " is stored as "12".
    const QString parent = parentId.trimmed();
    if (!isDecimalId(parent))
        throw myDBError(
            QStringLiteral("NewItem: the parent ID '%1' is not a number.").arg(parentId),
            SQLITE_MISMATCH);

    // Row, link and link count commit together, or not at all.
    db::Transaction transaction(connection);
    // Declared outside the block because the link row and the count need it after the first
    // recordset has gone out of scope.
    QString id;
    {
        db::Recordset rs;
        rs.open(QStringLiteral("file"), connection, db::CursorType::Keyset,
                db::LockType::Optimistic, db::CommandType::Table);
        rs.addNew();
        rs.setValue(QStringLiteral("name"), name);
        rs.setValue(QStringLiteral("type"), type);
        rs.setValue(QStringLiteral("subject"), QStringLiteral(""));
        rs.setValue(QStringLiteral("path"), QStringLiteral(""));
        rs.setValue(QStringLiteral("status"), 0);
        // Starts at 0 and is raised to 1 by the UPDATE below, once the link row exists.
        rs.setValue(QStringLiteral("linknum"), 0);
        if (type == u"SER")
            rs.setValue(QStringLiteral("comments"), criteria);
        rs.update();
        // Read after update(), when the row has been stored and has its ID.
        id = rs.value(QStringLiteral("ID")).toString().trimmed();
    }
    {
        db::Recordset rs;
        rs.open(QStringLiteral("FileRelation"), connection, db::CursorType::Keyset,
                db::LockType::Optimistic, db::CommandType::Table);
        rs.addNew();
        rs.setValue(QStringLiteral("ParentID"), parent);
        rs.setValue(QStringLiteral("ChildID"), id);
        rs.update();
    }
    bool isNumber = false;
    const qint64 newId = id.toLongLong(&isNumber);
    // Throwing here leaves the transaction uncommitted, so its destructor undoes both rows.
    if (!isNumber)
        throw myDBError(QStringLiteral("NewItem: the new row has no ID."), SQLITE_MISMATCH);
    connection.executeWithId(QStringLiteral("UPDATE file SET linknum=linknum+1 WHERE ID="), newId);
    transaction.commit();
    return id;
}

QString RenameItem(db::Connection &connection, const QString &id, const QString &newName)
{
    QString doubled = newName;
    // Inside an SQL text literal a quote is written twice: O'Brien becomes O''Brien. Otherwise it
    // would end the literal early.
    doubled.replace(u'\'', QStringLiteral("''"));
    try {
        // Tested inside the try block, so a bad ID ends in the same message box as a database
        // error.
        if (!isDecimalId(id.trimmed()))
            throw myDBError(QStringLiteral("RenameItem: the ID '%1' is not a number.").arg(id),
                            SQLITE_MISMATCH);
        connection.execute(QStringLiteral("UPDATE file SET name = '") + doubled +
                           QStringLiteral("' WHERE ID = ") + id);
    } catch (const db::DbError &error) {
        Prompts::msgBox(QStringLiteral("Bad name:") + doubled, MsgButtons::OK);
        return error.message();
    }
    return {};
}

void CleanName(QString &name)
{
    static const char16_t removed[] = u"\\/:*?<>|\n\r\"";
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        bool drop = false;
        // The array also holds the literal's closing null character; the test of r skips it.
        for (char16_t r : removed)
            if (r && c.unicode() == r)
                drop = true;
        if (!drop)
            out.append(c);
    }
    qsizetype keep = std::min<qsizetype>(out.size(), 50);
    // A cut after 50 would keep only the first half of a pair when index 49 holds a high
    // surrogate, so 49 are kept. With exactly 50 characters nothing is cut.
    if (keep == 50 && out.size() > 50 && out[49].isHighSurrogate())
        keep = 49;
    out.truncate(keep);
    name = out;
}

QString IconKey(const QString &type)
{
    if (type == u"FIL")
        return QStringLiteral("book");
    if (type == u"NOT")
        return QStringLiteral("note");
    if (type == u"GRO")
        return QStringLiteral("vclosed");
    if (type == u"SER")
        return QStringLiteral("search");
    if (type == u"REC")
        return QStringLiteral("recycle");
    return {};
}

} // namespace zelvik::myDB
