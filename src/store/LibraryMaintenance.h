#pragma once
// compactdb: the maintenance of one open library's database file behind the library properties
// dialog: compaction (keeping the database as it was as the library's backup) and the restore of
// that backup. Both close the library's connection, replace the file and open a new connection
// under the same library index through the register; the caller first lets go of everything it
// holds on that connection (the list's result set) and afterwards rebuilds the library's tree
// branch and refreshes the list.
//
// Nothing here deletes or renames a database file that a connection of this program holds, and
// at no moment is the library without its database file: the engine's swaps (Compact.h) write,
// flush and check the new file first and put it in place with one rename.
//
// Part of zelvik_core (no widgets, no questions). Threading: user-interface thread only.

#include "store/engine/DbError.h"

#include <QString>
#include <functional>
#include <optional>

namespace zelvik {

class LibraryRegister;

namespace db {
class FaultInjector;
}

namespace compactdb {

// The library's backup: TempDir(databasePath) + "/backup.mdb".
QString backupPath(const QString &databasePath);
// The scratch file of a compaction: `tempFolder` (the system's, ending with "/") + "temp.mdb".
QString scratchPath(const QString &tempFolder);
// The size as the dialog shows it: the whole kilobytes of `bytes` (rounded down) + " KB".
QString sizeText(qint64 bytes);

// The procedure on closed files: compacts `databasePath` into `scratchPath` (an old file there is
// deleted first), checks the result, and swaps it in place of the database, keeping the database
// as it was at `backupPath` (replacing an earlier backup only once the new file is in place) or,
// with an empty `backupPath`, keeping none. Throws db::DbError when the database does not exist,
// when an old scratch file cannot be deleted, and for every failure of the engine's compaction or
// swap (see Compact.h for what each leaves: never a lost library or backup).
void CompactDatabase(const QString &databasePath, const QString &backupPath,
                     const QString &scratchPath, db::FaultInjector *faults = nullptr);

// What compactLibrary / restoreLibrary did.
struct Outcome
{
    // Why the work was not done, or failed; empty on success. The library keeps all its data.
    std::optional<db::DbError> failure;
    // The library's database could not be opened again afterwards (say, deleted from outside in
    // between): the library was then closed in the register (its files stay on disk), and the
    // caller removes its branch.
    std::optional<db::DbError> reopenFailure;
    // Whether the connection was closed and opened again (false when a check refused first, with
    // the connection untouched).
    bool reconnected = false;

    bool succeeded() const { return !failure && !reopenFailure; }
};

// "Compact" for open library `libIdx`: checks that its database file is still there (a file
// deleted from outside while the connection held it is refused, the connection kept, so the
// data it holds is not dropped), closes its connection, CompactDatabase(path, backupPath(path),
// scratchPath, faults), and opens the connection again whatever the compaction's outcome.
// `beforeClosing` (may be empty) runs just before the connection is closed, after the checks: the
// caller lets go of what it holds on the connection there.
Outcome compactLibrary(LibraryRegister &libraries, qint16 libIdx, const QString &scratchPath,
                       const std::function<void()> &beforeClosing = {},
                       db::FaultInjector *faults = nullptr);

// "Restore" for open library `libIdx`: refuses, with the connection untouched, a missing
// database file (as above), a missing backup, and a backup that is not a readable library
// (db::checkLibraryFile). Then runs `beforeClosing`, closes the connection, puts a copy of the
// backup in place (db::restoreBackup: the backup stays) and opens the connection again.
Outcome restoreLibrary(LibraryRegister &libraries, qint16 libIdx,
                       const std::function<void()> &beforeClosing = {},
                       db::FaultInjector *faults = nullptr);

} // namespace compactdb
} // namespace zelvik
