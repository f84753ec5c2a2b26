/*
 * Finds stored file copies with identical content and tells which live collections hold given
 * items. DuplicateCandidateReader gathers the candidates from the database in slices, so a caller
 * can do other work between steps; findDuplicates then needs only that list and the disk, not the
 * connection. It narrows by size, then by a hash of the first chunk, then by a hash of the rest,
 * so a copy is read no further than needed to tell it from the others. A collection counts as live
 * when a chain of undeleted links joins it to the root.
 */
#include "collections/DuplicateFinder.h"

#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

Q_LOGGING_CATEGORY(lcDuplicates, "zelvik.collections.duplicates")

namespace zelvik::collections {

namespace {

struct LiveLink
{
    qint64 parentId = 0;
    qint64 childId = 0;
    QString name;
    QString type;
    QString ext;
};

// Gives one row per link, so an item in three collections comes back three times. The columns are
// read by position, so their order here must match readLiveLinks(). The condition is appended
// after AND; one with an OR at its top level would need its own parentheses, or deleted links
// would slip in.
const QString LiveJoin = QStringLiteral("SELECT ID, name, type, ext, ParentID FROM File INNER JOIN "
                                        "FileRelation ON File.ID = FileRelation.ChildID "
                                        "WHERE delFlag = false AND ");

// The live links the condition selects, with their child's columns. The root's own link (no
// parent) has parent -1.
std::vector<LiveLink> readLiveLinks(db::Connection &connection, const QString &condition)
{
    std::vector<LiveLink> links;
    db::Recordset rows;
    rows.open(LiveJoin + condition, connection, db::CursorType::ForwardOnly,
              db::LockType::ReadOnly);
    for (; !rows.isEOF(); rows.moveNext()) {
        LiveLink link;
        link.childId = rows.value(0).toLongLong();
        link.name = rows.value(1).toString().trimmed();
        link.type = rows.value(2).toString().trimmed();
        link.ext = rows.value(3).toString().trimmed();
        link.parentId = rows.isNull(4) ? -1 : rows.value(4).toLongLong();
        links.push_back(std::move(link));
    }
    rows.close();
    return links;
}

// The live collections reached from the root, each with its full path. A collection linked twice
// is named by the path found first (the shorter).
QHash<qint64, QString> liveCollectionPaths(db::Connection &connection)
{
    const std::vector<LiveLink> links =
        readLiveLinks(connection, QStringLiteral("Trim(type) = 'GRO'"));
    QString rootName;
    // The pointers refer to elements of `links`, which must stay unchanged while this map is in
    // use.
    std::map<qint64, std::vector<const LiveLink *>> children; // collections by parent
    for (const LiveLink &link : links) {
        // The root gives its name but is not entered as a child, so the walk starts from it and
        // does not come back to it.
        if (link.childId == myDB::RootId)
            rootName = link.name;
        else
            children[link.parentId].push_back(&link);
    }
    QHash<qint64, QString> paths;
    paths.insert(myDB::RootId, rootName);
    // Breadth first from the root. A collection whose own link is undeleted but whose parent
    // cannot be reached gets no path, and so counts as not live.
    std::deque<qint64> queue{myDB::RootId};
    while (!queue.empty()) {
        const qint64 parent = queue.front();
        queue.pop_front();
        const auto found = children.find(parent);
        if (found == children.end())
            continue;
        const QString parentPath = paths.value(parent);
        for (const LiveLink *child : found->second) {
            // Skips what already has a path; this keeps the shorter path and also ends the walk
            // when links form a circle.
            if (paths.contains(child->childId))
                continue;
            paths.insert(child->childId, parentPath + u'\\' + child->name);
            queue.push_back(child->childId);
        }
    }
    return paths;
}

} // namespace

// At least one item per slice: with 0 the test `count < m_sliceItems` could not become true, and
// step() would not finish.
DuplicateCandidateReader::DuplicateCandidateReader(db::Connection &connection,
                                                   const QString &databasePath, int sliceItems)
    : m_connection(connection), m_databasePath(databasePath), m_sliceItems(std::max(1, sliceItems))
{
}

// Does one piece of work per call and returns true once all is read. The first call reads just the
// collection paths, which the later slices need to judge links; each later call handles one slice
// of IDs. Calls after the end do nothing.
bool DuplicateCandidateReader::step()
{
    if (m_done)
        return true;
    if (!m_started) {
        m_library.collectionPaths = liveCollectionPaths(m_connection);
        m_started = true;
        return false;
    }
    // The next slice: the next sliceItems item IDs (a read of the key alone), then their links.
    qint64 last = m_lastId;
    // Counts item rows of all types, since the slice is cut by ID before the type is looked at; a
    // slice without any files still moves the reader on.
    qint64 count = 0;
    {
        db::Recordset ids;
        ids.open(QStringLiteral("select top %1 ID from file where ID > %2 order by ID")
                     .arg(m_sliceItems)
                     .arg(m_lastId),
                 m_connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        for (; !ids.isEOF(); ids.moveNext(), ++count)
            last = ids.value(0).toLongLong();
        ids.close();
    }
    if (count > 0) {
        // The range is open below and closed above, so slices neither overlap nor leave a gap.
        // With IDs 3, 4, 9, 12 and slices of two, the ranges are 0 < ID <= 4 and 4 < ID <= 12, if
        // m_lastId starts at 0.
        const std::vector<LiveLink> links = readLiveLinks(
            m_connection,
            QStringLiteral("Trim(type) = 'FIL' AND ID > %1 AND ID <= %2").arg(m_lastId).arg(last));
        std::map<qint64, DuplicateCandidate> byId;
        for (const LiveLink &link : links) {
            // An undeleted link under a collection that cannot be reached does not count; a file
            // with no other links is not a candidate.
            if (!m_library.collectionPaths.contains(link.parentId))
                continue;
            // Rows of the same file meet here: the first fills in the columns, and later ones add
            // just their collection. The map also yields the slice's candidates in ID order.
            DuplicateCandidate &candidate = byId[link.childId];
            if (candidate.path.isEmpty()) {
                candidate.id = link.childId;
                candidate.name = link.name;
                candidate.ext = link.ext;
                candidate.path =
                    myDB::StoredCopyPath(m_databasePath, QString::number(link.childId), link.ext);
            }
            if (!candidate.collections.contains(link.parentId))
                candidate.collections.append(link.parentId);
        }
        for (auto &[id, candidate] : byId) {
            std::sort(candidate.collections.begin(), candidate.collections.end());
            m_library.candidates.push_back(std::move(candidate));
        }
        m_itemsRead += count;
        m_lastId = last;
    }
    // A short slice is the last. Five items in slices of two give counts 2, 2, 1; four items give
    // 2, 2, 0, so an exact multiple costs one more, empty read.
    m_done = count < m_sliceItems;
    return m_done;
}

// Moves the result out, so call it once, after step() has returned true.
DuplicateLibrary DuplicateCandidateReader::take()
{
    return std::move(m_library);
}

DuplicateLibrary readDuplicateCandidates(db::Connection &connection, const QString &databasePath)
{
    DuplicateCandidateReader reader(connection, databasePath);
    while (!reader.step()) {
    }
    return reader.take();
}

// Unlike the candidate reader this looks at items of any type. An item without a live collection
// has no entry in the result, so callers must not expect a key for each given ID.
QHash<qint64, QList<qint64>> readLiveCollections(db::Connection &connection,
                                                 const QList<qint64> &ids)
{
    QHash<qint64, QList<qint64>> collections;
    // An empty list would produce "ID IN ()", which is not valid SQL.
    if (ids.isEmpty())
        return collections;
    const QHash<qint64, QString> live = liveCollectionPaths(connection);
    QStringList list;
    for (const qint64 id : ids)
        list << QString::number(id);
    const std::vector<LiveLink> links =
        readLiveLinks(connection, QStringLiteral("ID IN (") + list.join(u',') + u')');
    for (const LiveLink &link : links) {
        if (!live.contains(link.parentId))
            continue;
        // Creates the entry at the first live link; the check below keeps a collection linked
        // twice from being listed twice.
        QList<qint64> &of = collections[link.childId];
        if (!of.contains(link.parentId))
            of.append(link.parentId);
    }
    for (QList<qint64> &of : collections)
        std::sort(of.begin(), of.end());
    return collections;
}

namespace {

// Working record of one copy. It points into the caller's candidates, which must outlive the scan;
// the hashes stay empty until that stage of the comparison is reached.
struct Sized
{
    const DuplicateCandidate *candidate = nullptr;
    qint64 size = 0;
    QByteArray head; // hash of the first chunk
    QByteArray rest; // hash of what follows it
};

// Holds what the reads of one findDuplicates() run share: the observer, the read buffer and the
// progress count. It writes cancellation, skipped copies and hashed bytes straight into the
// caller's result.
class Scan
{
public:
    Scan(DuplicateObserver *observer, qint64 chunkBytes, qint64 &done, DuplicateScanResult &result)
        : m_observer(observer), m_chunkBytes(chunkBytes), m_done(done), m_result(result)
    {
    }

    // Once the observer has refused, the result stays cancelled, even if a later call would agree
    // again.
    bool proceed()
    {
        if (m_observer && !m_observer->proceed())
            m_result.cancelled = true;
        return !m_result.cancelled;
    }
    void progress(DuplicateStage stage, qint64 done, qint64 total)
    {
        if (m_observer)
            m_observer->progress(stage, done, total);
    }
    void skip(const DuplicateCandidate &candidate, const QString &reason)
    {
        m_result.skipped.push_back({candidate.id, candidate.path, reason});
        qCInfo(lcDuplicates) << "not compared:" << candidate.path << reason;
    }
    void setTotal(qint64 total) { m_total = total; }

    // The hash of the copy's bytes from `from`, `limit` of them (to the end for a negative
    // limit); empty after a failure (reported) or a cancel.
    QByteArray hash(const DuplicateCandidate &candidate, qint64 from, qint64 limit)
    {
        QFile file(candidate.path);
        // Unbuffered, since the reads already go in whole chunks into a buffer of our own.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            (from > 0 && !file.seek(from))) {
            skip(candidate, QStringLiteral("cannot be read: ") + file.errorString());
            return {};
        }
        QCryptographicHash hasher(QCryptographicHash::Blake2b_256);
        if (m_buffer.size() != m_chunkBytes)
            m_buffer.resize(m_chunkBytes);
        qint64 read = 0;
        while (limit < 0 || read < limit) {
            // Asked before each chunk, so a cancel takes effect within a large file too. The empty
            // return looks like a failed read, so callers must test `cancelled` first.
            if (!proceed())
                return {};
            // With chunks of 4 and a copy of 10 bytes, the head call (from 0, limit 4) reads 4
            // bytes; the rest call (from 4, no limit) reads 4, then 2, then meets the end.
            const qint64 want = limit < 0 ? m_chunkBytes : std::min(m_chunkBytes, limit - read);
            const qint64 got = file.read(m_buffer.data(), want);
            if (got < 0) {
                skip(candidate, QStringLiteral("cannot be read: ") + file.errorString());
                return {};
            }
            if (got == 0)
                break;
            hasher.addData(QByteArrayView(m_buffer.constData(), got));
            read += got;
            m_result.bytesHashed += got;
            m_done = std::min(m_done + got, m_total); // a copy may have grown meanwhile
            progress(DuplicateStage::Content, m_done, m_total);
        }
        // Not empty even when no byte was read, as a hash of no data still has its full length; an
        // empty array therefore marks a failure or a cancel.
        return hasher.result();
    }

private:
    DuplicateObserver *m_observer;
    qint64 m_chunkBytes;
    qint64 &m_done;
    qint64 m_total = 0;
    DuplicateScanResult &m_result;
    QByteArray m_buffer;
};

// Splits `items` into runs whose `key` agrees (sorting them by it, stably); runs of one are
// dropped.
template <typename Key>
std::vector<std::vector<Sized *>> sharedRuns(std::vector<Sized *> items, Key key)
{
    // Sorting brings equal keys together, so one pass finds the runs: sizes 5, 7, 5, 9 become 5,
    // 5, 7, 9 and give the single run 5, 5. The vector is a copy, so the caller's order is
    // untouched.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Sized *a, const Sized *b) { return key(*a) < key(*b); });
    std::vector<std::vector<Sized *>> runs;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && key(*items[j]) == key(*items[i]))
            ++j;
        if (j - i > 1)
            runs.emplace_back(items.begin() + qsizetype(i), items.begin() + qsizetype(j));
        i = j;
    }
    return runs;
}

} // namespace

// Returns groups of two or more copies that agree in size and in the hashes of their content.
// Copies that are missing, are not files or cannot be read are listed as skipped and do not stop
// the scan. The observer may be null; then nothing is reported and the scan cannot be cancelled.
DuplicateScanResult findDuplicates(const std::vector<DuplicateCandidate> &candidates,
                                   DuplicateObserver *observer, qint64 chunkBytes)
{
    // A chunk of 0 bytes would make each read return nothing, so all copies of one size would seem
    // equal.
    chunkBytes = std::max<qint64>(1, chunkBytes);
    DuplicateScanResult result;
    qint64 done = 0;
    Scan scan(observer, chunkBytes, done, result);
    // A cancelled scan returns no groups and no skipped copies, as both would be incomplete; the
    // flag and the counters keep their values.
    const auto cancelled = [&result] {
        result.groups.clear();
        result.skipped.clear();
        return result;
    };

    std::vector<const DuplicateCandidate *> ordered;
    ordered.reserve(candidates.size());
    for (const DuplicateCandidate &candidate : candidates)
        ordered.push_back(&candidate);
    // Sorted by ID so that the order of the work does not depend on the order of the input.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto *a, const auto *b) { return a->id < b->id; });

    // Sizes: a stat per copy, no reading.
    std::vector<Sized> sized;
    sized.reserve(ordered.size());
    const qint64 count = qint64(ordered.size());
    for (const DuplicateCandidate *candidate : ordered) {
        if (!scan.proceed())
            return cancelled();
        const QFileInfo info(candidate->path);
        if (!info.exists())
            scan.skip(*candidate, QStringLiteral("the stored copy is missing"));
        else if (!info.isFile())
            scan.skip(*candidate, QStringLiteral("not a file"));
        else
            sized.push_back({candidate, info.size(), {}, {}});
        // Counts skipped copies too, so that the progress of this stage reaches `count`.
        ++result.filesCompared;
        scan.progress(DuplicateStage::Sizes, result.filesCompared, count);
    }

    std::vector<Sized *> all;
    all.reserve(sized.size());
    // The runs hold pointers into `sized`, so nothing may be added to it from here on.
    for (Sized &s : sized)
        all.push_back(&s);
    // A copy whose size no other copy has is dropped here without being opened.
    const auto bySize = sharedRuns(all, [](const Sized &s) { return s.size; });
    qint64 total = 0;
    for (const auto &run : bySize) {
        // The upper limit of what may be read: copies told apart by their first chunk leave the
        // rest of their bytes unread.
        for (const Sized *s : run)
            total += s->size;
    }
    scan.setTotal(total);
    scan.progress(DuplicateStage::Content, 0, total);

    // Content: the first chunk of each copy whose size is shared, which for most copies that
    // differ already differs; then the rest, only where size and first chunk agree.
    std::vector<std::vector<Sized *>> groups;
    for (const auto &run : bySize) {
        std::vector<Sized *> read;
        for (Sized *s : run) {
            s->head = scan.hash(*s->candidate, 0, chunkBytes);
            if (result.cancelled)
                return cancelled();
            ++result.filesHashed;
            // A copy that failed is already among the skipped; leaving it in would group all
            // failed copies together by their empty hash.
            if (!s->head.isEmpty())
                read.push_back(s);
        }
        for (auto &sameHead : sharedRuns(read, [](const Sized &s) { return s.head; })) {
            // The size is the same throughout the run, so the first member decides for all. Empty
            // files take this way too: they share size 0 and the hash of no data, and form a
            // group.
            if (sameHead.front()->size <= chunkBytes) {
                groups.push_back(std::move(sameHead)); // the first chunk was all of it
                continue;
            }
            std::vector<Sized *> whole;
            for (Sized *s : sameHead) {
                s->rest = scan.hash(*s->candidate, chunkBytes, -1);
                if (result.cancelled)
                    return cancelled();
                if (!s->rest.isEmpty())
                    whole.push_back(s);
            }
            // One run can split again: four copies with the same first chunk may end as two groups
            // of two.
            for (auto &same : sharedRuns(whole, [](const Sized &s) { return s.rest; }))
                groups.push_back(std::move(same));
        }
    }
    // Brings the progress to its end, since bytes that needed no reading were not counted.
    scan.progress(DuplicateStage::Content, total, total);

    // Puts the smallest ID first in each group, which the sorting of the groups below relies on.
    // Members are copied, so the result does not point into the caller's list.
    for (auto &members : groups) {
        std::sort(members.begin(), members.end(), [](const Sized *a, const Sized *b) {
            return a->candidate->id < b->candidate->id;
        });
        DuplicateGroup group;
        group.size = members.front()->size;
        for (const Sized *s : members)
            group.members.push_back(*s->candidate);
        result.groups.push_back(std::move(group));
    }
    // Each group has at least two members, so front() is valid; the groups follow in the order of
    // their smallest IDs.
    std::sort(result.groups.begin(), result.groups.end(),
              [](const DuplicateGroup &a, const DuplicateGroup &b) {
                  return a.members.front().id < b.members.front().id;
              });
    std::sort(result.skipped.begin(), result.skipped.end(),
              [](const SkippedCopy &a, const SkippedCopy &b) { return a.id < b.id; });
    return result;
}

} // namespace zelvik::collections
