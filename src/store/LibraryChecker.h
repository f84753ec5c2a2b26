#pragma once
// The library check: what is wrong with one library's rows and its temporary directory, and the
// repairs that are safe. The program's "Check Library ..." and the tests' invariant checker use
// the same check, so both look for the same faults.
//
// checkLibrary(connection, databasePath) finds, without changing anything:
//   - items whose linknum differs from the number of their FileRelation rows;
//   - links whose child, or whose (non-null) parent, has no row in `file`;
//   - items without any link;
//   - "FIL" items stored in the temporary directory (BlockID null) whose stored copy
//     (myDB::StoredCopyName) is missing or has another size than FileSize;
//   - the files of the temporary directory that nothing names, sorted into orphans (a stored-copy
//     name ID[.ext] that no item has, an import's hidden partial copy ".zelvik-import-*.part",
//     the unlocked ".zelvik-import-*.marker-new" of an import killed while making its marker)
//     and files it does not understand, which it only lists;
//   - what PRAGMA integrity_check says when it is not "ok";
//   - the files whose text the content index could not read (listed only).
// Named, and never orphans: every item's stored-copy name, every block's working copy (BlockID
// [.ext], which may collide with a stored-copy name), the backup "backup.mdb" and the part
// "backup.mdb.part" of its making, and the markers of imports (".zelvik-import-*.marker"). A
// marker that another import still holds locked means an import is running: its copies come
// before its rows, so no orphan may then be removed.
// The check reads inside BEGIN IMMEDIATE (db::Transaction, rolled back at the end), so that no
// other program writes while it looks and a library another program holds is refused:
// `refusal` says so and nothing else is filled. A read-only connection is checked without the
// transaction and cannot be repaired. A connection already inside a transaction (work of this
// program still running on it) is refused too. Throws DbError only for a failing query.
//
// Repairs (each takes `faults`, not owned, null outside tests; each throws DbError, or
// a DbError of source "Library check" for a file, after undoing its own database part):
//   handLostItems: one transaction: every item without a link except the root (0) and the lost
//     items collection (3) gets a link under 3 and linknum = its links. Statement hits: one
//     INSERT and one UPDATE per item; then Commit. Needs item 3.
//   recountLinks: one transaction: linknum = the number of links for every item whose count
//     differs. Statement hits: one UPDATE per item; then Commit.
//   removeOrphans: removes the named files if each is still an orphan by a fresh check (the
//     caller passes the names the user confirmed; a name that is no longer an orphan is kept).
//     Remove hit per file; a failure stops there and is thrown, files removed before stay removed
//     (nothing names them). Returns the names removed.
// Threading: user-interface thread (the connection's).

#include <QList>
#include <QString>
#include <QStringList>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik::store {

struct LibraryCheckReport
{
    struct LinkCount
    {
        qint64 id = 0;
        qint64 linknum = 0; // -1 for null
        qint64 links = 0;
    };
    struct Link
    {
        QString parentId; // "NULL" for the root's own link
        QString childId;
    };

    QString databasePath;
    QString refusal; // not empty: the library was not checked, and why
    bool readOnly = false;
    bool importRunning = false;
    bool hasLostItems = true; // item 3 exists
    QStringList integrity;    // integrity_check's lines when not "ok"
    QList<LinkCount> wrongLinkCounts;
    QList<Link> danglingLinks;
    QList<qint64> unlinkedItems;
    QStringList missingCopies; // "item ID: NAME"
    QStringList wrongSizes;    // "NAME: N bytes, FileSize M"
    QStringList orphans;       // file names, removable
    QStringList unknownFiles;  // file names nothing explains, left alone
    QStringList importMarkers; // file names, left alone
    // Files the content index skipped ("item ID: why", fulltext/FullTextIndex.h): listed in the
    // report, left alone, and no problem of the library (problems() leaves them out).
    QStringList unindexedFiles;

    // One line per problem (orphans and unknown files included), empty for a sound library.
    QStringList problems() const;
    bool canRecount() const;
    bool canHandLostItems() const;
    bool canRemoveOrphans() const;
    bool repairable() const { return canRecount() || canHandLostItems() || canRemoveOrphans(); }
    // The report for the window: per section, what was found, what is left alone and why.
    QString text() const;
};

LibraryCheckReport checkLibrary(db::Connection &connection, const QString &databasePath);

void handLostItems(db::Connection &connection, const LibraryCheckReport &report,
                   db::FaultInjector *faults = nullptr);
void recountLinks(db::Connection &connection, const LibraryCheckReport &report,
                  db::FaultInjector *faults = nullptr);
QStringList removeOrphans(db::Connection &connection, const QString &databasePath,
                          const QStringList &confirmedNames, db::FaultInjector *faults = nullptr);

} // namespace zelvik::store
