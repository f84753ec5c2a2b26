#pragma once
// Keeping one item of a group of duplicates: the kept item is linked into every live collection
// of the group (DuplicateFinder.h says which collections are live), and each other item's links
// in live collections go to the recycle bin. The links are written by the statements of the
// existing commands: PlacementCommands::linkUnder ("Add to Collection"), RecycleBin::deleteLink
// (the list's "Delete") and RecycleBin::restoreLink (the restore commands), so linknum stays the
// number of link rows and the others can be restored from the recycle bin as any deleted item.
//
// - The collections are read again from the library when keeping, not taken from the search: an
//   item that has meanwhile left every live collection has nothing to delete, and a collection
//   added meanwhile is taken too.
// - A collection where the kept item has a link in the recycle bin gets that link restored (Add
//   to Collection would leave it deleted, and the kept item would not be in the collection).
// - The kept item must still be an imported file ("FIL"); otherwise nothing is written and
//   DbError (source "Find Duplicates") says so.
// - Everything runs in one transaction: a failure leaves the library as it was and is thrown
//   (DbError).
// Fault points (db::FaultInjector, not owned, null outside tests), in order: Statement before
// each restore, each link and each delete (restores and links by collection, then deletes by
// item and collection, ascending IDs), then Commit.
// Threading: the connection's thread (the user-interface thread).

#include <QList>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik::collections {

struct KeepResult
{
    qint64 linked = 0;   // new links of the kept item
    qint64 restored = 0; // links of the kept item back from the recycle bin
    qint64 deleted = 0;  // links of the others moved to the recycle bin
};

KeepResult keepDuplicate(db::Connection &connection, qint64 keptId, const QList<qint64> &others,
                         db::FaultInjector *faults = nullptr);

} // namespace zelvik::collections
