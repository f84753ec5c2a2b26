#pragma once
// Garbage collection: hands every live link whose parent is not a node of the library's tree (the
// parent item is gone, or it is a file or a note) to the collection for lost items (ID 3), so that
// the items such links reach can be found again from the tree.
//
// A node of the tree is the root (ID 0) or an item of type "GRO", "REC" or "SER" that has a link,
// as the tree builder makes them. Examined are the links listed by
// "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID " whose child is
// not the root and whose delFlag is false; recycle bin entries are left alone. Handing over sets
// the link's ParentID to 3; no item row changes, no link is added or removed, so linknum stays.
//
// The writes run in batches of `batchLinks` links, one savepoint per link. Fault points, in order:
// Statement once per link handed over (before its UPDATE), Commit once per batch (before its
// commit). On a failure the failed link's savepoint is undone, the links of the batch handed over
// before it are committed when the commit still succeeds (a failed commit undoes its batch), and
// the DbError is rethrown; `result` then tells what was kept. Nothing is written when no link
// needs handing over.
//
// Threading: the thread that owns the connection.

#include <QString>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik {

struct GarbageResult
{
    qint64 examined = 0;   // live links looked at
    qint64 handedOver = 0; // links now under the collection with ID 3 (committed)
    // The parent ID of the last examined link whose parent is a tree node ("" when none).
    QString lastParentInTree;
};

// The collection every library keeps for lost items.
inline constexpr qint64 LostItemsId = 3;

void collectGarbage(db::Connection &connection, GarbageResult &result,
                    db::FaultInjector *faults = nullptr, int batchLinks = 500);

} // namespace zelvik
