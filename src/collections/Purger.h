#pragma once
// Purger: removes recycle bin entries for good (the work behind emptying the recycle bin and
// deleting one of its entries), without a window.
//
// Purging a link (parent, item): when the item has no row the link is left alone. Otherwise the
// link row goes and the item's linknum drops by one; while links remain the item stays. An item
// left without links goes: a collection first purges every link below it (live or deleted, in
// table order, to any depth), a file's stored copy (myDB::StoredCopyPath) is removed, and the
// item's row is deleted, and with a file's row its rows in the content index (FullTextIndex.h).
//
// Durability: rows go first, files after.
// - Each entry given is atomic: its whole purge (a collection's branch included) runs in one
//   savepoint; a database failure undoes that entry only, is reported, and the next entry runs.
// - Entries are committed in batches (batchEntries entries); only after a batch commits are the
//   stored copies of its removed files deleted. A copy that cannot be deleted is reported and
//   stays as an orphan that no row names; a row never names a missing copy. A commit that fails
//   undoes the batch (reported once per entry it held) and removes no copy.
// - A read-only stored copy is deleted too (the directory entry is what goes).
//
// Cancel: the observer is asked before each entry; what was purged before stays committed.
// Threading: the calling thread only; not re-entrant.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik::collections {

// One link to purge: decimal IDs as the database gives them.
struct PurgeEntry
{
    QString parentId;
    QString itemId;
};

class PurgeObserver
{
public:
    virtual ~PurgeObserver() = default;
    // Before each entry; false stops the purge there.
    virtual bool proceed() { return true; }
    // After each entry (done of total).
    virtual void progress(qint64 /*done*/, qint64 /*total*/) {}
    // A stored copy that could not be deleted (`error` an errno).
    virtual void removalFailed(const QString & /*path*/, int /*error*/) {}
    // A database failure that undid entry `entry`: the error's source and description.
    virtual void databaseFailed(const PurgeEntry & /*entry*/, const QString & /*source*/,
                                const QString & /*description*/)
    {
    }
};

struct PurgeResult
{
    bool cancelled = false;
    qint64 entriesPurged = 0; // entries whose purge committed
    qint64 itemsRemoved = 0;  // item rows deleted (committed)
    qint64 failures = 0;      // entries undone by a database failure
    QStringList removedNodes; // IDs of collections and saved queries whose rows went
};

class Purger
{
public:
    // `connection`: the library's open connection; `databasePath`: the path it is open under.
    // `observer` may be null; not owned.
    Purger(db::Connection &connection, const QString &databasePath,
           PurgeObserver *observer = nullptr);
    ~Purger();
    Purger(const Purger &) = delete;
    Purger &operator=(const Purger &) = delete;

    void setBatchEntries(int entries);
    // The test seam (not owned, null for none). Its hits, in order: Statement before each
    // statement of an entry (reading the item, deleting the link, lowering linknum or deleting
    // the row, reading a collection's links), Commit before each batch's commit, then Remove for
    // each stored copy of that batch.
    void setFaultInjector(db::FaultInjector *faults);

    // Purges `entries` in order. Never throws.
    PurgeResult purge(const std::vector<PurgeEntry> &entries);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zelvik::collections
