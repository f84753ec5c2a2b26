#pragma once
// Importer: turns files and folder trees into items of one library (the work of ImportFiles,
// without a window). Each file becomes an item of type "FIL" linked under the target collection,
// with its stored copy in the library's temporary directory (database path + "_tmp", which must
// exist); each folder becomes a collection (myDB::NewItem, type "GRO", the folder's name) into
// which its files and then its subfolders are imported, each group in the order the file system
// lists it (hidden files included), to any depth.
//
// Durability:
// - A file is atomic: its stored copy is written completely first, unnamed or under a temporary
//   name (StoredCopyWriter); then, inside a savepoint, its row is added, the copy named ID[.ext],
//   the link
//   "INSERT INTO FileRelation (ParentID,ChildID)  VALUES (" parent "," ID ")" added and
//   "UPDATE file SET linknum = linknum + 1 WHERE ID=" ID run. A failure at any step undoes the
//   savepoint and removes the copy: no row without its link or its copy, no partial copy.
// - Work is committed in batches (batchFiles files or batchMilliseconds, whichever comes first,
//   and before every message the window shows); before each commit the batch's copies and their
//   directory entries are flushed to disk (StoredCopyWriter: one syncfs per batch). A crash loses
//   at most the batch in flight; the copies it leaves behind are orphans no row names, which the
//   next open of the library or the next import removes (removeImportLeftovers). A flush that
//   fails (EIO, ENOSPC) ends the import: the batch is rolled back and its copies removed.
// - A failure ends the whole import; what was imported before it stays committed. Where SQLite
//   undid the whole batch by itself (it may, after SQLITE_FULL or an I/O error inside a
//   statement), the batch's copies go too and importCount() falls back to what is stored.
// - A full disk ends the import at an item boundary with everything counted so far committed
//   (ImportFailure::diskFull): before each file and folder the free space is checked against
//   what the item and the batch's commit need (ImportRoom); when it is short the batch commits
//   early, and when even that leaves too little the import stops before the item. A copy that
//   still meets ENOSPC (another program filled the disk) removes its partial copy first, then
//   the batch commits what it has.
// - While it runs the import is recorded in a marker file in the temporary directory
//   (ImportMarker), removed when importFiles() returns, so that a crash is reported at the next
//   open.
//
// Paths: the given paths are texts; folder contents are listed with the system's own calls and
// kept as native byte strings, so a file whose name is not valid UTF-8 imports as itself (its
// `name` and `path` columns hold the decoded text). A file is a regular file (after following
// symbolic links), a folder a directory; a folder listing skips every other kind of entry. A
// path given that is neither is reported (ImportObserver::pathMissing). A folder whose identity
// (device and inode: the canonical folder) is on the current recursion stack is not entered
// again (a symbolic-link loop), and makes no collection. A given path becomes bytes through
// files::nativePath (a name a dialog decoded from bytes that are not UTF-8 is found again).
//
// Cancel: ImportObserver::proceed() before each path, and stillWaiting() while a batch's flush
// takes longer than StoredCopyWriter::WaitSliceMs; either one's "no" stops before the next path.
//
// Threading: the calling thread only (the copies' write-out and the flush's syncfs run on threads
// of the StoredCopyWriter, which touch nothing of the import); not re-entrant (ImportObserver calls
// must not start another import on the same Importer).

#include "files/ImportObserver.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik::files {

struct ImportOptions
{
    // Each batch costs the importing thread a syncfs and a commit it waits for: 512 small files
    // (about 130 ms of work here) halve the waits of 256, and the time bound keeps a batch of
    // larger files, and so what a crash can lose, to about 200 ms of work.
    int batchFiles = 512;
    int batchMilliseconds = 200;
};

// Why an import ended early: the path being imported and the error's source and description.
struct ImportFailure
{
    QString path;
    QString source;
    QString description;
    // The disk of the stored copies or of the database had no room left (ENOSPC, EDQUOT,
    // SQLITE_FULL, or too little room for the next item): what was counted before is committed.
    bool diskFull = false;
    // "importfile error: when " + path + " Save block " + source + "->" + description
    QString message() const;
};

// The message of a full disk: "The disk is full: " + imported + " files were imported, the rest
// were not." (`imported` counts files and folders, as "Imported N files" does).
QString diskFullMessage(qint64 imported);

struct ImportResult
{
    bool cancelled = false;
    std::optional<ImportFailure> failure;
};

class Importer
{
public:
    // `connection`: the library's open connection; `databasePath`: the path under which it is
    // open (the stored copies go to databasePath + "_tmp"). `observer` may be null; not owned.
    Importer(db::Connection &connection, const QString &databasePath,
             ImportObserver *observer = nullptr);
    ~Importer();
    Importer(const Importer &) = delete;
    Importer &operator=(const Importer &) = delete;

    void setOptions(const ImportOptions &options);
    // The test seam (db/FaultInjector.h; not owned, null for none). Its hits, in the order the
    // import reaches them: Copy for each file's copy, after its first bytes are written (an
    // error fails the copy as a failed write of it would); Statement before each database
    // statement of the import (a folder's NewItem, then per file its row, its link and its link
    // count); per batch, Flush before its copies are flushed (the one syncfs; where that is
    // refused, once more before each copy's fdatasync), then Commit before its commit (after the
    // flush, before the rows are committed).
    void setFaultInjector(db::FaultInjector *faults);

    // Imports `paths` in order into collection `parentId` (a decimal item ID). Returns when all
    // paths are done, when the observer cancels, or at the first failure. An empty list does
    // nothing. Never throws (a parentId that is not an ID is a failure).
    ImportResult importFiles(const QString &parentId, const QStringList &paths);

    // Files and folders imported so far by this Importer (ImportCnt); after a batch that failed
    // to commit it counts only what is stored.
    qint64 importCount() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zelvik::files
