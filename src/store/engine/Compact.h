#pragma once
// Compaction of a closed library database file into a new file, and the check of a library file.
//
// compactDatabase(source, target):
// 1. Assumes no connection of this program has `source` open (asserted through
//    Connection::isFileOpen) and that `target` does not exist (DbError otherwise: the caller
//    deletes an old scratch file first).
// 2. Opens `source` read-only, checks it is a library, and writes a compacted copy with
//    VACUUM INTO: every table, every row and every ID as they are (IDs are INTEGER PRIMARY KEY,
//    so nothing is renumbered; the AUTOINCREMENT counter is kept).
// 3. Flushes the new file to disk, then checks it: PRAGMA quick_check says "ok", the three tables
//    are there and hold as many rows as in the source.
// On any failure the target is removed and DbError (source "Compact") is thrown; the source is
// never changed. Swapping the new file in (and keeping the backup) is the caller's.
//
// checkLibraryFile(path): opens the file read-only and runs PRAGMA quick_check and the library
// check of Connection; throws DbError (source "Compact") naming the file and the fault.
//
// Threading: any one thread (they use their own SQLite handles).

#include <QString>

namespace zelvik::db {

void compactDatabase(const QString &sourcePath, const QString &targetPath);
void checkLibraryFile(const QString &path);

} // namespace zelvik::db
