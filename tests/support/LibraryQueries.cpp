/*
 * Runs each query on a forward-only, read-only recordset while a LogPause keeps the SQL log off.
 * idOf() only builds its text and leaves the reading to scalar().
 */
#include "LibraryQueries.h"

#include "store/engine/Connection.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"

#include <QDateTime>

namespace zelvik::test {

namespace {
// The helpers' own queries stay out of the log the test reads.
struct LogPause
{
    // Remembers the setting before switching it off, so a log that was already off stays off.
    // Being a destructor's work, the restore also happens when a query throws.
    explicit LogPause(db::Connection &c) : connection(c), was(c.sqlLogEnabled())
    {
        connection.setSqlLog(false);
    }
    ~LogPause() { connection.setSqlLog(was); }
    db::Connection &connection;
    bool was;
};
} // namespace

QVariant scalar(db::Connection &connection, const QString &jetSql)
{
    // Declared before the recordset, so that rs is destroyed while the log is still off.
    const LogPause pause(connection);
    db::Recordset rs;
    rs.open(jetSql, connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    return rs.isEOF() ? QVariant() : rs.value(0);
}

QStringList rows(db::Connection &connection, const QString &jetSql)
{
    const LogPause pause(connection);
    db::Recordset rs;
    rs.open(jetSql, connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    QStringList out;
    for (; !rs.isEOF(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant v = rs.value(i);
            // An invalid value stands for NULL, so an empty text stays distinct: NULL and "" give
            // "NULL|".
            if (!v.isValid())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QDateTime)
                cells << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                cells << v.toString();
        }
        out << cells.join(u'|');
    }
    return out;
}

QString idOf(db::Connection &connection, const QString &name, const QString &type)
{
    // Without an ordering, several items of that name give whichever row comes first.
    QString sql = QStringLiteral("select ID from file where name = ") + db::jetTextLiteral(name);
    if (!type.isEmpty())
        sql += QStringLiteral(" and type = ") + db::jetTextLiteral(type);
    return scalar(connection, sql).toString();
}

} // namespace zelvik::test
