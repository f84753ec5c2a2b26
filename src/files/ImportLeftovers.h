#pragma once
// What an import that did not end by itself (its process was killed, the system went down) left
// in the library's temporary directory, and its removal.
//
// An import makes each stored copy first as an unnamed file or a hidden part
// ".zelvik-import-<pid>-<n>.part", then names it ID[.ext] once its row is added, and commits the
// rows of a batch only after its copies are flushed. A crash therefore leaves, besides its marker
// (ImportMarker), at most the part being written and the named copies of the batch in flight,
// whose rows were rolled back.
// Rows get IDs above the highest ID in `file` (the IDs of rolled-back rows are handed out again),
// so those copies are exactly the files named like a stored copy (a decimal ID, then "." and an
// extension or nothing) whose ID is above that highest ID: left alone, a later item would take
// such an ID while a stale file sat under its name.
//
// removeImportLeftovers() removes those two kinds and nothing else: not the backup, not working
// copies (the subfolder "blocks", and those in the directory itself under a block's number: a
// name that any row's BlockID gives is kept whatever its number), not markers (the next report
// of interrupted imports reads and removes them), not folders, and not any other file. It holds
// the library's write lock while it looks and removes (BEGIN IMMEDIATE, rolled back), so that no
// writer of another connection has uncommitted rows whose copies could be taken for leftovers;
// and it does nothing while any import into the library still runs (a marker held locked), since
// that import's parts and copies come before its rows. It also does nothing on a read-only
// connection, on one already inside a transaction (other work of this program is writing) or
// when another program holds the library's write lock past the busy timeout.
//
// Returns the names removed, in the order the directory lists them. Never throws: a failure is
// logged and what was removed stays removed (nothing names it).
// Threading: the connection's thread.

#include <QString>
#include <QStringList>

namespace zelvik::db {
class Connection;
} // namespace zelvik::db

namespace zelvik::files {

QStringList removeImportLeftovers(db::Connection &connection, const QString &databasePath);

} // namespace zelvik::files
