#pragma once
// ItemCopier: copies items of one library under a collection of a library (the same one or
// another): the work of CopyToCollection and CopyItem, without a window.
//
// What a copy is:
// - a new `file` row holding every column of the source row except `ID`, by column name, with
//   `ImportDate` set to today (date only) and `linknum` counting the copy's links;
// - a live link "INSERT INTO FileRelation (ParentID,ChildID) VALUES (" parent "," new ID ");"
//   followed by "UPDATE file set linknum = linknum + 1 where ID=" new ID;
// - for a "FIL" item, its stored copy copied to the destination's temporary directory under
//   the new ID (myDB::StoredCopyName of the new ID and the source's `ext`);
// - for a "GRO" item, its live children ("select * from FileRelation where delFlag = false and
//   ParentID=" source ID, in table order) copied under the new collection, recursively. Links in
//   the recycle bin are not followed.
// - the copy memo: within one copyItems() call an item met a second time (linked in two of the
//   copied collections) is not copied again; its copy gets one more link. Items this call has
//   made are never copied again (a destination inside the copied collection).
// - into another library, an item whose `BlockID` names a `block` row gets a copy of that row in
//   the destination, and the new item points at the new row: the bare number would name another
//   item's content there, or nothing. A `BlockID` naming no row becomes NULL in such a copy.
//   Within one library the copy shares the block row, as the number says.
// The source library is only read; into another library its reads of a batch run inside one
// transaction on it (one lock and one check of its file per batch instead of per statement),
// which is undone when the batch ends.
//
// Durability (the import's rules): each item is atomic: inside a savepoint its row is added, its
// stored copy written under its final name, its link added and the link count raised; a failure
// undoes the savepoint and removes the copy, so no row is ever left without its link or its
// copy. Work commits in batches (batchItems items or batchMilliseconds); before each commit the
// batch's copies and their names are made durable with one syncfs of the destination's file
// system (a failure there, a write-back error included, abandons the batch and removes its
// copies), so a committed row never names a copy a crash could lose. A crash leaves at most the
// copies of the uncommitted batch: orphans that no row names. While copies are made, a thread of
// the copier's own keeps the file system writing them out (syncfs rounds whose results are not
// used), so the disk works while the next copies are made and each batch's flush, the one that
// counts, waits for little more than the last copies and the journal.
// A failure (a missing source copy, a full disk, a failing statement) ends the whole operation:
// what was copied before it stays committed, and the failure is returned.
//
// Threading: the calling thread only (the write-out thread touches no database and no file of
// the copy, only a descriptor of the directory); not re-entrant.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik::collections {

// What the copy tells its window. Calls come synchronously from inside copyItems().
class CopyObserver
{
public:
    virtual ~CopyObserver() = default;
    // Before each item, at every nesting level (where the window lets pending events run).
    virtual void itemStarting() {}
    // The row of the item named `name` is being copied.
    virtual void copying(const QString &name) { Q_UNUSED(name); }
    // `done` of `total` top-level items are done.
    virtual void progress(qint64 done, qint64 total)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
};

struct CopyOptions
{
    int batchItems = 1024;
    int batchMilliseconds = 1000;
};

// Why a copy ended early: the item being copied and the error's source and description.
struct CopyFailure
{
    QString itemId;
    QString name; // empty when the item's row could not be read
    QString source;
    QString description;
    // "Cannot copy " + name (or "item " + ID) + ": " + source + "->" + description
    QString message() const;
};

struct CopyResult
{
    // Rows created (items copied, at every level) and committed.
    qint64 copied = 0;
    // The top-level IDs whose copy is complete and committed, from the front of the list given.
    qint64 topLevelDone = 0;
    std::optional<CopyFailure> failure;
};

class ItemCopier
{
public:
    // The source library's connection and database path, the destination's. Both may be the
    // same connection (a copy within one library). `observer` may be null; not owned.
    ItemCopier(db::Connection &source, const QString &sourcePath, db::Connection &destination,
               const QString &destinationPath, CopyObserver *observer = nullptr);
    ~ItemCopier();
    ItemCopier(const ItemCopier &) = delete;
    ItemCopier &operator=(const ItemCopier &) = delete;

    void setOptions(const CopyOptions &options);
    // The test seam (not owned, null for none). Its hits, in order: per item, Statement before
    // each statement (reading the source row; reading and writing a block row; writing the row),
    // then for a file Copy once for its stored copy (after the first bytes are written), then
    // Statement for the link and for the link count, and for a collection for reading its
    // children; before each batch's commit Flush (when it has stored copies: an error fails the
    // syncfs), then Commit.
    void setFaultInjector(db::FaultInjector *faults);

    // Copies each ID of `sourceIds` (decimal item IDs of the source library), in order, under
    // collection `destinationParentId` of the destination library, with a fresh copy memo.
    // Returns at the end or at the first failure; never throws.
    CopyResult copyItems(const QStringList &sourceIds, const QString &destinationParentId);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zelvik::collections
