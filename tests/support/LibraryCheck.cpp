#include "LibraryCheck.h"

#include "store/Naming.h"
#include "store/engine/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace zelvik::test {

namespace {

// Every row of `sql` as its columns' texts (NULL as "NULL").
QList<QStringList> query(db::Connection &connection, const char *sql)
{
    QList<QStringList> rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
        rows.append({QStringLiteral("query failed: ") +
                     QString::fromUtf8(sqlite3_errmsg(connection.handle()))});
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

QSet<QString> namedCopies(db::Connection &connection, QStringList *problems,
                          const QString &databasePath)
{
    QSet<QString> names;
    const QString dir = databasePath + QStringLiteral("_tmp/");
    for (const QStringList &row :
         query(connection, "SELECT ID, ext, FileSize FROM file WHERE type = 'FIL'")) {
        if (row.size() < 3) {
            *problems << row.join(u' ');
            continue;
        }
        const QString name = myDB::StoredCopyName(row[0], row[1] == u"NULL" ? QString() : row[1]);
        names.insert(name);
        const QFileInfo copy(dir + name);
        if (!copy.exists())
            *problems << QStringLiteral("item %1 has no stored copy %2").arg(row[0], name);
        else if (QString::number(copy.size()) != row[2])
            *problems << QStringLiteral("stored copy %1 has %2 bytes, FileSize says %3")
                             .arg(name)
                             .arg(copy.size())
                             .arg(row[2]);
    }
    return names;
}

QStringList filesOf(const QString &databasePath)
{
    return QDir(databasePath + QStringLiteral("_tmp"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

QStringList libraryProblems(db::Connection &connection, const QString &databasePath,
                            bool allowOrphans)
{
    QStringList problems;
    for (const QStringList &row :
         query(connection, "SELECT ID, linknum, (SELECT count(*) FROM FileRelation "
                           "WHERE ChildID = file.ID) FROM file WHERE linknum IS NOT "
                           "(SELECT count(*) FROM FileRelation WHERE ChildID = file.ID)"))
        problems << QStringLiteral("item %1: linknum %2, links %3")
                        .arg(row.value(0), row.value(1), row.value(2));
    for (const QStringList &row :
         query(connection, "SELECT ParentID, ChildID FROM FileRelation WHERE ChildID NOT IN "
                           "(SELECT ID FROM file) OR (ParentID IS NOT NULL AND ParentID NOT IN "
                           "(SELECT ID FROM file))"))
        problems
            << QStringLiteral("link %1 -> %2 names a missing item").arg(row.value(0), row.value(1));
    const QSet<QString> named = namedCopies(connection, &problems, databasePath);
    for (const QString &name : filesOf(databasePath)) {
        if (allowOrphans || named.contains(name) || name == u"backup.mdb")
            continue;
        if (name.endsWith(QLatin1String(".part")))
            problems << QStringLiteral("unfinished copy %1").arg(name);
        else
            problems << QStringLiteral("orphan copy %1").arg(name);
    }
    return problems;
}

QStringList orphanCopies(db::Connection &connection, const QString &databasePath)
{
    QStringList problems;
    const QSet<QString> named = namedCopies(connection, &problems, databasePath);
    QStringList orphans;
    for (const QString &name : filesOf(databasePath)) {
        if (!named.contains(name) && name != u"backup.mdb")
            orphans << name;
    }
    return orphans;
}

} // namespace zelvik::test
