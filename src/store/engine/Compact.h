#pragma once
// Compaction of a closed library database file into a new file, the swap that puts the new file
// in place of the old one, and the check of a library file.
//
// compactDatabase(source, target):
// 1. Assumes no connection of this program has `source` open (asserted through
//    Connection::isFileOpen) and that `target` does not exist (DbError otherwise: the caller
//    deletes an old scratch file first).
// 2. Opens `source` read/write (so that a journal a crash left behind is rolled back), checks it
//    is a library, and writes a compacted copy with VACUUM INTO: every table, every row and every
//    ID as they are (IDs are INTEGER PRIMARY KEY, so nothing is renumbered; the AUTOINCREMENT
//    counter is kept).
// 3. Flushes the new file to disk, then checks it: PRAGMA quick_check says "ok", the three tables
//    are there and hold as many rows as in the source.
// On any failure the target is removed and DbError (source "Compact") is thrown; the source is
// never changed.
// Fault points (FaultInjector.h), in order: Statement 1-3 the source's row counts, Statement 4
// the VACUUM INTO, Flush 1 the new file, Statement 5 its quick_check, Statement 6-8 its row
// counts.
//
// replaceWithCompacted(database, compacted, backup): puts the file that compactDatabase wrote at
// `compacted` in place of the library database `database`, and keeps the database as it was at
// `backup` (replacing an earlier backup) unless `backup` is empty.
// 1. Refuses (DbError SQLITE_BUSY) while a connection of this program has `database` open, or
//    while a journal beside it is not empty (another program is writing it: its journal would
//    be played back into the new file). Both files must exist (SQLITE_CANTOPEN). A refusal
//    changes nothing.
// 2. With a backup: hard-links the database to backup + ".part" (where the file systems allow no
//    link, copies and flushes it there).
// 3. Renames the compacted file over the database: the one step that changes the library, atomic,
//    with no moment without a database file. A compacted file on another file system is first
//    copied beside the database as database + ".compact.part" and flushed, and that is renamed.
// 4. Flushes the database's folder; with a backup, renames the part to `backup` and flushes its
//    folder.
// A failure before step 3 removes what the swap made (the parts) and the compacted file: the
// database and an earlier backup are as they were. A failure after it leaves the compacted
// database in place (it holds the same rows) and is reported; the backup is then the earlier one
// (the part is removed), or the new one when only the flush of its folder failed. Either way
// DbError (source "Compact") is thrown and no part is left; after a crash a part may remain, which
// the next swap replaces. Fault points, in order: Copy 1 the backup's link (an EXDEV there takes
// the copy instead: Copy 2 and Flush 1 its bytes), Rename 1 the swap (an EXDEV there takes the copy
// beside the database: Copy, Flush and Rename again), then Flush the database's folder, Rename the
// backup, Flush its folder.
//
// restoreBackup(database, backup): puts a byte copy of the library file `backup` in place of the
// database `database` (which may be missing); the backup stays.
// 1. Refuses (DbError SQLITE_BUSY) while a connection of this program has `database` open, and
//    (SQLITE_CANTOPEN) when `backup` is not a file. checkLibraryFile(backup) must pass (its error
//    otherwise, SQLITE_CORRUPT for a damaged file). A refusal changes nothing.
// 2. A journal beside the database that is not empty is first rolled back into it (a crash's);
//    one that stays because another program holds the database refuses (SQLITE_BUSY). The
//    journal that remains then belongs to the file being replaced and is removed, so that it is
//    never played back into the restored file.
// 3. Copies the backup beside the database as database + ".restore.part" and flushes it.
// 4. Renames the part over the database (atomic: there is always a database file) and flushes
//    the folder.
// A failure before step 4 removes the part and leaves the database as it was. Throws DbError
// (source "Compact"). Fault points, in order: Statement 1 the backup's quick_check, Remove 1 the
// leftover journal (only when there is one), Copy 1 and Flush 1 the part, Rename 1 the swap,
// Flush 2 the folder.
//
// checkLibraryFile(path): opens the file read-only and runs PRAGMA quick_check (a Statement fault
// point) and the library check of Connection; throws DbError (source "Compact") naming the file
// and the fault.
//
// `faults` (not owned, null for none) is the test seam. Threading: any one thread (they use their
// own SQLite handles).

#include <QString>

namespace zelvik::db {

class FaultInjector;

void compactDatabase(const QString &sourcePath, const QString &targetPath,
                     FaultInjector *faults = nullptr);
void replaceWithCompacted(const QString &databasePath, const QString &compactedPath,
                          const QString &backupPath, FaultInjector *faults = nullptr);
void restoreBackup(const QString &databasePath, const QString &backupPath,
                   FaultInjector *faults = nullptr);
void checkLibraryFile(const QString &path, FaultInjector *faults = nullptr);

} // namespace zelvik::db
