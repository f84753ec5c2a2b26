#pragma once
// ImportRoom: whether one more item of an import still fits on the disk, leaving the room the
// open batch needs to commit. The import asks before every file and folder; when the answer is
// no it commits the batch first (which frees the rollback journal) and asks again, and when it is
// still no it stops with "disk full" before writing anything of that item. So a full disk ends
// an import at an item boundary with everything before it committed, instead of failing in the
// middle of a copy or of the batch's COMMIT, where SQLite would undo the whole batch.
//
// What an item needs (bytes; f_bavail * f_frsize of statvfs is the room):
//   - on the stored copies' file system: the copy's size rounded up to whole blocks, plus two
//     blocks for the file's own metadata and the directory entry;
//   - on the database's file system: the pages the item's statements may change. They touch five
//     b-trees (the `file` table, sqlite_sequence for its AUTOINCREMENT, FileRelation and its two
//     indexes); in each, one insert changes at most the leaf, a new sibling when the leaf splits,
//     and the parent that gains the new leaf: 15 pages, plus page 1 (the change counter), 16 in
//     all. Each such page either existed when the batch began, so its old content goes to the
//     journal at once (page size + 8 bytes for its number and checksum), or is new, so the file
//     grows by it at COMMIT (page size): the larger of the two, page size + 8, bounds both;
//   - what the open batch has added but not yet written: the growth of the database in SQLite's
//     cache (PRAGMA page_count against the file's size before the batch; the journal's pages are
//     written as the statements run, so they are already counted in the room);
//   - slack for the journal's header (one sector, at most 64 KiB) and the rounding of the journal
//     and the database to whole blocks.
// The bound is generous for a single item (one item's rows change about a tenth of a page on
// average), but it is only the margin kept free at the end of a disk: it does not grow with the
// batch, whose own needs are measured.
//
// When the stored copies and the database lie on one file system both needs come out of its
// room. Another program filling the disk at the same time can still make a copy or a statement
// fail with ENOSPC or SQLITE_FULL; the importer handles those too.
//
// Threading: the importing thread; the connection must stay open while the object lives.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct sqlite3_stmt;

namespace zelvik::db {
class Connection;
}

namespace zelvik::files {

class ImportRoom
{
public:
    // `databasePath`: the library's database file; its stored copies go to databasePath + "_tmp".
    ImportRoom(db::Connection &connection, const QString &databasePath);
    ~ImportRoom();
    ImportRoom(const ImportRoom &) = delete;
    ImportRoom &operator=(const ImportRoom &) = delete;

    // The verdict for one more item whose stored copy has `copyBytes` bytes (0 for a folder).
    struct Verdict
    {
        bool fits = true;
        qint64 needed = 0;    // bytes wanted on the fuller of the file systems concerned
        qint64 available = 0; // bytes free there
        QString where;        // that file system's folder (the temporary directory or the
                              // database's folder)
    };
    // Never throws: a file system that cannot be examined counts as having room (the write
    // itself then reports what is wrong).
    Verdict check(qint64 copyBytes);

    // The bytes reserved per item for its rows (see the top of this header).
    qint64 rowReserve() const;

private:
    qint64 pendingGrowth();

    db::Connection &m_connection;
    QByteArray m_databaseFile;
    QByteArray m_databaseFolder;
    QByteArray m_copiesFolder;
    qint64 m_pageSize = 4096;
    qint64 m_fileSize = -1; // the database file's size when the batch began
    bool m_sameFileSystem = true;
    sqlite3_stmt *m_pageCount = nullptr;
};

} // namespace zelvik::files
