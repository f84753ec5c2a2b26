#pragma once
// The duplicate finder's core: which items of a library have stored copies of the same content.
//
// Two steps, so that only file work leaves the user-interface thread:
//
// 1. readDuplicateCandidates(connection, databasePath), on the connection's thread: every "FIL"
//    item that is in at least one live collection, with the stored copy it is compared by
//    (myDB::StoredCopyPath) and those collections. A live collection is the root (ID 0) or a
//    "GRO" item reached from the root through links whose delFlag is false; a deleted link is no
//    collection, and neither is anything inside a deleted collection (the recycle bin's branch).
//    So items only in the recycle bin are not candidates. Notes ("NOT") are not candidates
//    either: they have no stored copy, their text is a summary field the user writes. Each
//    collection is named by its full path, the names from the library root down to it joined by
//    "\" (as the collection picker names a destination). Reads nothing from the temporary
//    directory. Throws DbError. DuplicateCandidateReader does it in slices.
//
// 2. findDuplicates(candidates, observer), on any thread (files only, no database): the size of
//    every stored copy first (a stat each); only copies whose size another copy shares are read.
//    Those are hashed with BLAKE2b-256 (QtCore's, several times faster here than its SHA-256) in
//    chunks of chunkBytes through one buffer, so memory stays bounded whatever the file sizes:
//    first their first chunk, then, only where size and first chunk agree and the copy is longer
//    than a chunk, the rest. Each byte is read at most once. Copies with equal size and equal
//    hashes form a group. A stored copy that is missing, not a file, or cannot be read is
//    skipped and reported with the reason; it is in no group.
//    Order: groups by their lowest item ID; members, candidates and skipped copies by item ID.
//    The observer is asked before each file and each chunk; false ends the search at once
//    (`cancelled`, no groups).
//
// Threading: step 1 on the connection's thread; step 2 on one thread at a time, touching
// nothing but the files named and its observer.

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace zelvik::db {
class Connection;
}

namespace zelvik::collections {

struct DuplicateCandidate
{
    qint64 id = 0;
    QString name;              // the item's name, blanks trimmed
    QString ext;               // the item's ext, blanks trimmed ("" for none)
    QString path;              // its stored copy
    QList<qint64> collections; // the live collections linking it, ascending ID
};

struct DuplicateLibrary
{
    std::vector<DuplicateCandidate> candidates; // ascending ID
    QHash<qint64, QString> collectionPaths;     // every live collection: ID -> full path
};

// Step 1 in slices, so that no call holds the connection's thread long: the first step() reads
// the live collections (one query over the collections' links), each later one the next
// sliceItems item IDs and the live links of the files among them (an ID range, so each slice
// costs the same however far it lies). step() returns true once everything is read; take() then
// gives the result (candidates in ascending ID). A library changed between steps gives what each
// slice saw. Throws DbError.
class DuplicateCandidateReader
{
public:
    DuplicateCandidateReader(db::Connection &connection, const QString &databasePath,
                             int sliceItems = 5000);
    bool step();
    qint64 itemsRead() const { return m_itemsRead; }
    DuplicateLibrary take();

private:
    db::Connection &m_connection;
    QString m_databasePath;
    int m_sliceItems;
    bool m_started = false;
    bool m_done = false;
    qint64 m_lastId = -1;
    qint64 m_itemsRead = 0;
    DuplicateLibrary m_library;
};

// All of step 1 at once.
DuplicateLibrary readDuplicateCandidates(db::Connection &connection, const QString &databasePath);

// The live collections linking each of `ids` (items without one are left out), by the rule of
// step 1. For a command that acts on a group some time after the search. Throws DbError.
QHash<qint64, QList<qint64>> readLiveCollections(db::Connection &connection,
                                                 const QList<qint64> &ids);

struct DuplicateGroup
{
    qint64 size = 0;
    std::vector<DuplicateCandidate> members; // two or more, ascending ID
};

struct SkippedCopy
{
    qint64 id = 0;
    QString path;
    QString reason; // "the stored copy is missing", "not a file", "cannot be read: ..."
};

struct DuplicateScanResult
{
    bool cancelled = false;
    std::vector<DuplicateGroup> groups;
    std::vector<SkippedCopy> skipped;
    qint64 filesCompared = 0; // candidates whose size was read
    qint64 filesHashed = 0;   // of those, the ones read (their size is shared)
    qint64 bytesHashed = 0;   // bytes read to hash them
};

enum class DuplicateStage {
    Sizes,   // done/total: stored copies whose size was read
    Content, // done/total: bytes read of the copies whose size is shared (upper bound)
};

class DuplicateObserver
{
public:
    virtual ~DuplicateObserver() = default;
    // Before each file and each chunk; false stops the search.
    virtual bool proceed() { return true; }
    virtual void progress(DuplicateStage /*stage*/, qint64 /*done*/, qint64 /*total*/) {}
};

inline constexpr qint64 DuplicateChunkBytes = qint64(1) << 20;

// `candidates` need not be sorted. `observer` may be null (not owned).
DuplicateScanResult findDuplicates(const std::vector<DuplicateCandidate> &candidates,
                                   DuplicateObserver *observer = nullptr,
                                   qint64 chunkBytes = DuplicateChunkBytes);

} // namespace zelvik::collections
