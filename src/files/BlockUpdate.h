#pragma once
// Content held in the database: a file item whose `BlockID` is set names a row of table `block`
// holding its bytes, and its working copy (the file the user edits) lies in the temporary
// directory. Update All writes changed working copies back into their rows.
//
// Where the working copy lies (workingCopyPath): temporary directory + "/" + BlockID, + "." + ext
// when ext is not empty, as libraries have always kept it; but block numbers and item IDs are
// separate number spaces, and that name is also the stored copy of item BlockID when that item is
// an imported file with the same extension. Such a file is the other item's content, never taken
// for a working copy: the working copy of that block lies in the subfolder "blocks" of the
// temporary directory instead (blocks/BlockID[.ext]), a name no stored copy can have. The one
// exception is the item's own stored copy (ID equal to BlockID): that file is its content either
// way. Names are made by myDB::StoredCopyName, so extensions are cut and trimmed alike.
//
// Threading: user-interface thread only.

#include <QDateTime>
#include <QString>
#include <optional>

namespace zelvik::db {
class Connection;
class FaultInjector;
class Recordset;
} // namespace zelvik::db

namespace zelvik::files {

// The subfolder of the temporary directory for working copies whose usual name is taken.
inline constexpr char WorkingCopyFolder[] = "blocks";

// Replaces the bytes of block `blockId` with the whole content of file `fileName` (blanks at its
// ends trimmed): "select * from block where BlockID=" + blockId, field `block` set and stored.
// Does not touch `file`. Throws DbError (no such row, a database error, a block ID that is not a
// number) or db::DbError from the stream for a file that cannot be read.
void UpdateBlock(db::Connection &connection, const QString &blockId, const QString &fileName);

// The working copy of block `blockId` of item `itemId` whose `ext` column is `ext` (see above).
// Throws DbError.
QString workingCopyPath(db::Connection &connection, const QString &databasePath,
                        const QString &itemId, const QString &blockId, const QString &ext);

// The file's last-modified time, local, to the second; nothing when the file does not exist.
std::optional<QDateTime> modificationTime(const QString &path);

// A changed working copy found by the scan.
struct UpdateCandidate
{
    QString id;      // the item
    QString blockId; // its block
    QString path;    // its working copy
};

// What the scan makes of one listed file item.
enum class ScanResult { NoRow, NotCandidate, Candidate };

// Finds item `itemId` in `rs` (first row, then "ID=" + itemId) and, when its BlockID is set and
// its working copy exists with a last-modified time other than FileModifyDate (a NULL date never
// differs), fills `candidate`. Throws DbError.
ScanResult scanItem(db::Connection &connection, const QString &databasePath, db::Recordset &rs,
                    const QString &itemId, UpdateCandidate &candidate);

// Writes the candidate's working copy into its block and records the copy's time in the item's
// FileModifyDate ("Update file set FileModifyDate =#" + date + "# where ID=" + id), both in one
// transaction: either both change or neither. Returns the error text on failure, else empty.
// `faults` is the test seam (not owned, null for none): Statement before the block is written and
// before the date, then Commit.
QString updateCandidate(db::Connection &connection, const UpdateCandidate &candidate,
                        db::FaultInjector *faults = nullptr);

} // namespace zelvik::files
