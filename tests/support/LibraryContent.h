#pragma once
// Content for a test's library, written through an engine connection of its own before a window
// opens the library (so the tree is built from it), or through any open connection (the
// window's, a TestLibrary's) afterwards.
//
//   const QString path = w.makeLibrary("a.mdb");
//   LibraryContent c(path);
//   const QString papers = c.collection("0", "Papers");
//   const QString report = c.file(papers, "report", "pdf", 2047, 21);
//   c.close();
//   w.main().AddLibrary(path, {});
//
// collection(), note() and query() go through myDB::NewItem, as the program adds items;
// writeRows() writes rows as given, for libraries that the program would not write (chosen IDs
// and row order, broken links). The fixed content of the engine's tests is seedLibrary()
// (SeedLibrary.h). Reads: LibraryQueries.h.

#include "store/engine/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace zelvik::test {

// An item with a chosen ID and its one link, for LibraryContent::writeRows().
struct LibraryRow
{
    qint64 id;
    QString name;
    QString type;
    QString parent; // the link's ParentID: an ID, or "NULL" for none
    bool deleted = false;
    QString comments = {};
};

class LibraryContent
{
public:
    // Opens its own connection on the library at `path`.
    explicit LibraryContent(const QString &path);
    // Works on `connection` (not owned).
    explicit LibraryContent(db::Connection &connection);
    ~LibraryContent();

    // New items linked under `parentId` (NewItem); return the new ID.
    QString collection(const QString &parentId, const QString &name);
    QString note(const QString &parentId, const QString &name, const QString &text = {});
    QString query(const QString &parentId, const QString &name, const QString &criteria);
    // A file item linked under `parentId`; a null `size` or `status` stays NULL.
    QString file(const QString &parentId, const QString &name, const QString &ext,
                 const QVariant &size = 1000, const QVariant &status = 0,
                 const QDateTime &importDate = QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    // One more live link of `childId` under `parentId` (linknum raised).
    void link(const QString &parentId, const QString &childId);
    // Moves the link (parentId, childId) to the recycle bin.
    void deleteLink(const QString &parentId, const QString &childId);
    // Writes each row's item (linknum 1) and then its link, in the order given; checks nothing.
    void writeRows(const QList<LibraryRow> &rows);

    // LibraryQueries' scalar() on the content's connection.
    QVariant scalar(const QString &jetSql);
    void execute(const QString &jetSql);
    void close();

private:
    std::unique_ptr<db::Connection> m_own;
    db::Connection *m_connection = nullptr;
};

} // namespace zelvik::test
