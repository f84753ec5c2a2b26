/*
 * Fills a library through one connection, owned or borrowed; m_connection points to it in both
 * cases, so the writing methods need not tell them apart. Items come from myDB::NewItem or from
 * SQL text put together here, with IDs passed as strings and pasted in unquoted, so they must be
 * numbers.
 */
#include "LibraryContent.h"
#include "LibraryQueries.h"

#include "store/engine/JetSql.h"
#include "store/myDB.h"

#include <QDir>

namespace zelvik::test {

LibraryContent::LibraryContent(const QString &path) : m_own(std::make_unique<db::Connection>())
{
    m_own->openPath(path);
    m_connection = m_own.get();
}

LibraryContent::LibraryContent(db::Connection &connection) : m_connection(&connection) {}

LibraryContent::~LibraryContent() = default;

// Closes only a connection opened by the path constructor; a borrowed one stays open for its
// owner. After closing its own, the object can no longer write.
void LibraryContent::close()
{
    if (m_own)
        m_own->close();
}

QString LibraryContent::collection(const QString &parentId, const QString &name)
{
    return myDB::NewItem(*m_connection, parentId, name, QStringLiteral("GRO"), {});
}

QString LibraryContent::note(const QString &parentId, const QString &name, const QString &text)
{
    const QString id = myDB::NewItem(*m_connection, parentId, name, QStringLiteral("NOT"), {});
    // The text is written by a second statement, using the ID that NewItem returned.
    execute(QStringLiteral("UPDATE file SET comments = ") + db::jetTextLiteral(text) +
            QStringLiteral(" WHERE ID = ") + id);
    return id;
}

QString LibraryContent::query(const QString &parentId, const QString &name, const QString &criteria)
{
    return myDB::NewItem(*m_connection, parentId, name, QStringLiteral("SER"), criteria);
}

QString LibraryContent::file(const QString &parentId, const QString &name, const QString &ext,
                             const QVariant &size, const QVariant &status,
                             const QDateTime &importDate)
{
    // Keeps a null apart from zero: QVariant() becomes NULL, while 0 is written as 0.
    const auto number = [](const QVariant &v) {
        return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toLongLong());
    };
    // linknum starts at 0 because link() below raises it to 1.
    execute(QStringLiteral("INSERT INTO file (name, type, ext, path, subject, FileSize, status, "
                           "ImportDate, linknum) VALUES (") +
            db::jetTextLiteral(name) + QStringLiteral(", 'FIL', ") + db::jetTextLiteral(ext) +
            QStringLiteral(", '', '', ") + number(size) + u',' + number(status) + u',' +
            db::jetDateLiteral(importDate) + QStringLiteral(", 0)"));
    // Takes the highest ID as the new row's, so nothing else may insert an item in between.
    const QString id = scalar(QStringLiteral("select max(ID) from file")).toString();
    link(parentId, id);
    // A library with file items has its temporary directory (opening one without it warns).
    QDir().mkpath(m_connection->path() + QStringLiteral("_tmp"));
    return id;
}

void LibraryContent::link(const QString &parentId, const QString &childId)
{
    execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (") +
            parentId + u',' + childId + QStringLiteral(", false)"));
    // Keeps linknum in step with the link just added. An unknown childId changes no row here,
    // though its link has been written.
    execute(QStringLiteral("UPDATE file SET linknum=linknum+1 WHERE ID=") + childId);
}

void LibraryContent::deleteLink(const QString &parentId, const QString &childId)
{
    // Only sets the flag: the link row stays, and linknum is not changed here.
    execute(QStringLiteral("Update FileRelation SET delFlag = true WHERE ParentID =") + parentId +
            QStringLiteral(" and ChildID =") + childId);
}

void LibraryContent::writeRows(const QList<LibraryRow> &rows)
{
    for (const LibraryRow &row : rows) {
        // arg() is applied before the texts are appended, so a "%1" within a name is stored as it
        // is.
        execute(QStringLiteral("INSERT INTO file (ID, name, type, comments, linknum) VALUES (%1, ")
                    .arg(row.id) +
                db::jetTextLiteral(row.name) + u',' + db::jetTextLiteral(row.type) + u',' +
                db::jetTextLiteral(row.comments) + QStringLiteral(", 1)"));
        // The parent goes in unquoted, so the string "NULL" becomes an SQL NULL.
        execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES "
                               "(%1, %2, %3)")
                    .arg(row.parent)
                    .arg(row.id)
                    .arg(row.deleted ? "true" : "false"));
    }
}

QVariant LibraryContent::scalar(const QString &jetSql)
{
    // The qualifier is needed because this member hides the free function of the same name.
    return test::scalar(*m_connection, jetSql);
}

void LibraryContent::execute(const QString &jetSql)
{
    m_connection->execute(jetSql);
}

} // namespace zelvik::test
