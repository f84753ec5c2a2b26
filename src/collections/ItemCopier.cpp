#include "collections/ItemCopier.h"

#include "files/FileError.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"
#include "store/myDB.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

Q_LOGGING_CATEGORY(lcCopy, "zelvik.collections.copy")

namespace zelvik::collections {

namespace {

// The source text of the copy's own failures (the stored-copy writer speaks for the import).
const QString CopySource = QStringLiteral("Copy");

[[noreturn]] void failCopy(const QString &description)
{
    throw files::FileError(CopySource, description);
}

QString text(const QByteArray &nativePath)
{
    return QFile::decodeName(nativePath);
}

[[noreturn]] void failFile(const QString &what, const QByteArray &path, int error)
{
    failCopy(what + QLatin1Char(' ') + text(path) + QStringLiteral(": ") + qt_error_string(error));
}

struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The stored copies of one copy operation in the destination's temporary directory. A copy is
// written under its final name inside the item's savepoint, once the new row has its ID; the
// batch's copies are made durable together (flush) before their rows commit. A copy whose
// savepoint is undone, and every copy of a batch that does not commit, is removed again, so a
// crash leaves at most copies of the uncommitted batch: orphans that no row names. (The name
// may be handed out again after such a crash, since the counter's change was not committed
// either: an existing file of that name is overwritten.)
class CopyFiles
{
public:
    explicit CopyFiles(const QString &directory) : m_directory(QFile::encodeName(directory)) {}
    ~CopyFiles()
    {
        stopWriteOut();
        abandonBatch();
        if (m_directoryFd >= 0)
            ::close(m_directoryFd);
    }
    CopyFiles(const CopyFiles &) = delete;
    CopyFiles &operator=(const CopyFiles &) = delete;

    // Copies the regular file `from` to `name` in the directory; the copy joins the batch.
    // `afterFirstChunk` (a test seam) runs once after the first bytes are written and may fail
    // the copy with an errno. Throws FileError; nothing of the copy remains then.
    void copy(const QByteArray &from, const QString &name,
              const std::function<int()> &afterFirstChunk)
    {
        // O_NONBLOCK: a FIFO put in the copy's place must not hang the copy.
        const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (in < 0)
            failFile(QStringLiteral("Cannot read"), from, errno);
        const FdCloser inCloser{in};
        struct stat st;
        if (::fstat(in, &st) != 0)
            failFile(QStringLiteral("Cannot read"), from, errno);
        if (!S_ISREG(st.st_mode))
            failCopy(text(from) + QStringLiteral(" is not a regular file"));
        const QByteArray to = m_directory + '/' + QFile::encodeName(name);
        const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0)
            failFile(QStringLiteral("Cannot create the stored copy"), to, errno);
        try {
            const FdCloser outCloser{out};
            writeAll(in, out, from, to, afterFirstChunk);
        } catch (...) {
            ::unlink(to.constData());
            throw;
        }
        m_batch.push_back(to);
        startWriteOut();
    }
    // Removes the last copy (its savepoint was undone). Never throws.
    void dropLast() noexcept
    {
        if (m_batch.empty())
            return;
        ::unlink(m_batch.back().constData());
        m_batch.pop_back();
    }
    qsizetype batchSize() const { return qsizetype(m_batch.size()); }

    // One syncfs of the directory's file system writes every copy of the batch and commits their
    // names together: one journal commit and one cache flush of the disk, where a fdatasync per
    // copy costs a flush each. Throws FileError (a write-back error included); the batch stays.
    void flush(db::FaultInjector *faults)
    {
        if (m_batch.empty())
            return;
        if (m_directoryFd < 0) {
            m_directoryFd = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (m_directoryFd < 0)
                failFile(QStringLiteral("Cannot open"), m_directory, errno);
        }
        int error = db::fileFault(faults, db::FaultPoint::Flush);
        if (error == 0 && ::syncfs(m_directoryFd) != 0)
            error = errno;
        if (error != 0)
            failFile(QStringLiteral("Cannot write the stored copies in"), m_directory, error);
    }
    // The batch's rows have committed: its copies are the library's now.
    void commitBatch() { m_batch.clear(); }
    // The batch's rows did not commit: removes its copies. Never throws.
    void abandonBatch() noexcept
    {
        for (const QByteArray &path : m_batch) {
            if (::unlink(path.constData()) != 0 && errno != ENOENT)
                qCWarning(lcCopy) << "cannot remove" << text(path) << qt_error_string(errno);
        }
        m_batch.clear();
    }

private:
    static void writeAll(int in, int out, const QByteArray &from, const QByteArray &to,
                         const std::function<int()> &afterFirstChunk)
    {
        bool seamRan = false;
        const auto written = [&] {
            if (!seamRan && afterFirstChunk) {
                seamRan = true;
                if (const int error = afterFirstChunk())
                    failFile(QStringLiteral("Cannot write the stored copy"), to, error);
            }
        };
        // The kernel copies without passing the bytes through us; where it cannot, plain reads
        // and writes go on from the current offsets (and catch files that report no size).
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 8 * 1024 * 1024, 0);
            if (n > 0) {
                written();
                continue;
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EBADF || errno == EPERM || errno == ETXTBSY)
                break;
            failFile(QStringLiteral("Cannot write the stored copy"), to, errno);
        }
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failFile(QStringLiteral("Cannot read"), from, errno);
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    failFile(QStringLiteral("Cannot write the stored copy"), to, errno);
                }
                done += w;
            }
            written();
        }
        written(); // an empty file writes no bytes: the seam still runs once
    }

    // The write-out thread: while copies are being made it runs syncfs round after round on a
    // descriptor of its own, so the disk writes the copies while the next ones are made and the
    // batch's own flush (the one that counts, on the copying thread) finds little left to do.
    // Its results are not used: a write-back error stays to be reported to the flush, since
    // each open file description has its own view of the file system's errors.
    void startWriteOut()
    {
        {
            const std::lock_guard lock(m_writeOutMutex);
            ++m_written;
            if (m_writeOut.joinable()) {
                m_wakeWriteOut.notify_one();
                return;
            }
        }
        const int fd = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return; // only a head start; the flush reports what is wrong with the directory
        m_writeOut = std::thread([this, fd] {
            std::unique_lock lock(m_writeOutMutex);
            quint64 done = 0;
            for (;;) {
                m_wakeWriteOut.wait(lock, [&] { return m_stopWriteOut || m_written != done; });
                if (m_stopWriteOut)
                    break;
                done = m_written;
                lock.unlock();
                ::syncfs(fd);
                lock.lock();
            }
            ::close(fd);
        });
    }
    void stopWriteOut() noexcept
    {
        if (!m_writeOut.joinable())
            return;
        {
            const std::lock_guard lock(m_writeOutMutex);
            m_stopWriteOut = true;
        }
        m_wakeWriteOut.notify_one();
        m_writeOut.join();
    }

    QByteArray m_directory;
    int m_directoryFd = -1;
    std::vector<QByteArray> m_batch;
    std::mutex m_writeOutMutex;
    std::condition_variable m_wakeWriteOut;
    std::thread m_writeOut;
    quint64 m_written = 0; // copies made (guarded by m_writeOutMutex)
    bool m_stopWriteOut = false;
};

QString idText(const QVariant &value)
{
    return value.toString().trimmed();
}

// Whether `text` is an ID written as the engine writes a bound one (no sign, no leading zeros),
// so that a statement with the ID bound logs the very text it stands for.
bool isCanonicalId(const QString &text, qint64 &id)
{
    bool ok = false;
    id = text.toLongLong(&ok);
    return ok && QString::number(id) == text;
}

// Opens `prefix` + `id` (a fixed query ending in an ID) on `connection`, bound when it can be.
void openById(db::Recordset &rows, const QString &prefix, const QString &id,
              db::Connection &connection, db::CursorType cursor, db::LockType lock)
{
    qint64 number = 0;
    if (isCanonicalId(id, number))
        rows.openWithId(prefix, number, connection, cursor, lock);
    else
        rows.open(prefix + id, connection, cursor, lock);
}

} // namespace

QString CopyFailure::message() const
{
    const QString what = name.isEmpty() ? QStringLiteral("item ") + itemId : name;
    return QStringLiteral("Cannot copy ") + what + QStringLiteral(": ") + source +
           QStringLiteral("->") + description;
}

struct ItemCopier::Private
{
    Private(db::Connection &s, const QString &sp, db::Connection &dst, const QString &dp,
            CopyObserver *o)
        : source(s), sourcePath(sp), destination(dst), observer(o ? o : &silent),
          copies(myDB::TempDir(dp)), sameLibrary(&s == &dst)
    {
    }

    // Copies `sourceId` (or links its earlier copy) under `parentId`; failures throw.
    void copyItem(const QString &sourceId, const QString &parentId);
    // The new row of the source row `row` (positioned), written inside the caller's savepoint.
    QString writeRow(db::Recordset &row);
    // The destination's copy of block `blockId` of the source: its new BlockID, or null.
    QVariant copyBlock(const QVariant &blockId);
    void addLink(const QString &parentId, const QString &id);

    void statement() { db::statementFault(faults, db::FaultPoint::Statement); }
    void ensureBatch()
    {
        if (batch)
            return;
        batch.emplace(destination);
        if (!sameLibrary)
            sourceRead.emplace(source);
        batchClock.start();
        batchItems = 0;
    }
    void commitBatch();
    void abandonBatch() noexcept;
    void commitIfDue()
    {
        if (batch &&
            (batchItems >= options.batchItems || batchClock.elapsed() >= options.batchMilliseconds))
            commitBatch();
    }

    db::Connection &source;
    QString sourcePath;
    db::Connection &destination;
    CopyObserver silent;
    CopyObserver *observer;
    CopyOptions options;
    db::FaultInjector *faults = nullptr;
    CopyFiles copies;
    const bool sameLibrary;
    std::unique_ptr<db::Recordset> newRows;   // "select top 1 * from file" on the destination
    std::unique_ptr<db::Recordset> newBlocks; // the destination's `block`, opened when needed
    std::vector<int> columnMap;               // destination field of each source field, -1: ID
    std::optional<db::Transaction> batch;
    std::optional<db::Transaction> sourceRead;
    QElapsedTimer batchClock;
    int batchItems = 0;
    std::unordered_map<qint64, QString> memo; // source ID -> ID of its copy
    std::unordered_set<qint64> made;          // IDs of the copies (same library only)
    QString currentId;
    QString currentName;
    qint64 copied = 0;
    qint64 committedCopied = 0;
    qint64 topDone = 0;
    qint64 committedTopDone = 0;
    bool running = false;
};

void ItemCopier::Private::commitBatch()
{
    if (!batch) {
        // Nothing pending: everything counted is committed.
        committedCopied = copied;
        committedTopDone = topDone;
        return;
    }
    try {
        copies.flush(faults); // the copies reach the disk before the rows that name them
        db::statementFault(faults, db::FaultPoint::Commit);
        batch->commit();
    } catch (...) {
        abandonBatch();
        throw;
    }
    batch.reset();
    sourceRead.reset();
    copies.commitBatch();
    committedCopied = copied;
    committedTopDone = topDone;
}

void ItemCopier::Private::abandonBatch() noexcept
{
    if (batch)
        batch->rollback();
    batch.reset();
    sourceRead.reset();
    copies.abandonBatch();
    copied = committedCopied;
    topDone = committedTopDone;
}

void ItemCopier::Private::addLink(const QString &parentId, const QString &id)
{
    statement();
    qint64 parent = 0;
    qint64 child = 0;
    if (isCanonicalId(parentId, parent) && isCanonicalId(id, child))
        destination.executeWithIds(
            QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) VALUES (?1,?2);"),
            {parent, child});
    else
        destination.execute(QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) VALUES (") +
                            parentId + QLatin1Char(',') + id + QStringLiteral(");"));
    statement();
    destination.executeWithId(QStringLiteral("UPDATE file set linknum = linknum + 1 where ID="),
                              id.toLongLong());
}

QVariant ItemCopier::Private::copyBlock(const QVariant &blockId)
{
    const QString number = idText(blockId);
    bool isNumber = false;
    number.toLongLong(&isNumber);
    if (!isNumber)
        return {};
    db::Recordset block;
    statement();
    openById(block, QStringLiteral("select * from block where BlockID="), number, source,
             db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    if (block.isEOF()) {
        qCInfo(lcCopy) << "block" << number << "of item" << currentId
                       << "does not exist; the copy has no block";
        return {};
    }
    if (!newBlocks) {
        newBlocks = std::make_unique<db::Recordset>();
        newBlocks->open(QStringLiteral("select top 1 * from block"), destination,
                        db::CursorType::Keyset, db::LockType::Optimistic);
    }
    newBlocks->addNew();
    newBlocks->setValue(QStringLiteral("block"), block.value(QStringLiteral("block")));
    statement();
    newBlocks->update();
    return newBlocks->value(QStringLiteral("BlockID"));
}

QString ItemCopier::Private::writeRow(db::Recordset &row)
{
    if (!newRows) {
        newRows = std::make_unique<db::Recordset>();
        newRows->open(QStringLiteral("select top 1 * from file"), destination,
                      db::CursorType::Keyset, db::LockType::Optimistic);
    }
    if (columnMap.empty()) {
        // Both libraries share the template's schema: fields are matched by name once.
        for (int i = 0; i < row.fieldCount(); ++i) {
            const QString name = row.fieldName(i);
            if (name.compare(u"ID", Qt::CaseInsensitive) == 0) {
                columnMap.push_back(-1);
                continue;
            }
            const int target = newRows->fieldIndex(name);
            if (target < 0)
                failCopy(QStringLiteral("the destination library has no column ") + name);
            columnMap.push_back(target);
        }
    }
    db::Recordset &out = *newRows;
    out.addNew();
    for (int i = 0; i < int(columnMap.size()); ++i) {
        if (columnMap[size_t(i)] >= 0)
            out.setValue(columnMap[size_t(i)], row.value(i));
    }
    out.setValue(QStringLiteral("ImportDate"), QDate::currentDate());
    out.setValue(QStringLiteral("linknum"), 0);
    if (!sameLibrary && !row.isNull(QStringLiteral("BlockID")))
        out.setValue(QStringLiteral("BlockID"), copyBlock(row.value(QStringLiteral("BlockID"))));
    statement();
    out.update();
    return idText(out.value(QStringLiteral("ID")));
}

void ItemCopier::Private::copyItem(const QString &sourceId, const QString &parentId)
{
    observer->itemStarting();
    currentId = sourceId;
    currentName.clear();
    bool isNumber = false;
    const qint64 key = sourceId.toLongLong(&isNumber);
    if (!isNumber)
        failCopy(QStringLiteral("'") + sourceId + QStringLiteral("' is not an item ID"));
    ensureBatch();

    if (const auto known = memo.find(key); known != memo.end()) {
        // Linked in two of the copied collections: one copy, one more link.
        db::Transaction item(destination);
        addLink(parentId, known->second);
        item.commit();
        ++batchItems;
        commitIfDue();
        return;
    }

    db::Recordset row;
    statement();
    openById(row, QStringLiteral("select * from file where ID="), sourceId, source,
             db::CursorType::Keyset, db::LockType::Optimistic);
    if (row.isEOF())
        failCopy(QStringLiteral("item ") + sourceId + QStringLiteral(" is not in the library"));
    currentName = row.value(QStringLiteral("name")).toString();
    observer->copying(currentName);
    const QString type = row.value(QStringLiteral("type")).toString().trimmed();
    const QString ext = row.value(QStringLiteral("ext")).toString();

    QString newId;
    bool fileWritten = false;
    db::Transaction item(destination); // a savepoint inside the batch
    try {
        newId = writeRow(row);
        row.close();
        if (type == u"FIL") {
            std::function<int()> copySeam;
            if (faults)
                copySeam = [this] { return db::fileFault(faults, db::FaultPoint::Copy); };
            copies.copy(
                QFile::encodeName(myDB::StoredCopyPath(sourcePath, QString::number(key), ext)),
                myDB::StoredCopyName(newId, ext), copySeam);
            fileWritten = true;
        }
        addLink(parentId, newId);
        item.commit();
    } catch (...) {
        if (newRows)
            newRows->cancelUpdate();
        if (newBlocks)
            newBlocks->cancelUpdate();
        if (fileWritten)
            copies.dropLast();
        throw; // `item` undoes the row, its block and its link
    }
    ++batchItems;
    ++copied;
    memo.emplace(key, newId);
    if (sameLibrary)
        made.insert(newId.toLongLong());
    commitIfDue();

    if (type != u"GRO")
        return;
    QStringList children;
    {
        db::Recordset links;
        statement();
        openById(links,
                 QStringLiteral("select * from FileRelation where delFlag = false and ParentID="),
                 sourceId, source, db::CursorType::Keyset, db::LockType::Optimistic);
        for (; !links.isEOF(); links.moveNext())
            children << idText(links.value(QStringLiteral("ChildID")));
    }
    for (const QString &child : std::as_const(children)) {
        // A copy made by this operation is never copied again: a destination inside the copied
        // collection would otherwise be copied into itself without end.
        if (sameLibrary && made.count(child.toLongLong()))
            continue;
        copyItem(child, newId);
    }
}

ItemCopier::ItemCopier(db::Connection &source, const QString &sourcePath,
                       db::Connection &destination, const QString &destinationPath,
                       CopyObserver *observer)
    : d(std::make_unique<Private>(source, sourcePath, destination, destinationPath, observer))
{
}

ItemCopier::~ItemCopier() = default;

void ItemCopier::setOptions(const CopyOptions &options)
{
    d->options = options;
}

void ItemCopier::setFaultInjector(db::FaultInjector *faults)
{
    d->faults = faults;
}

CopyResult ItemCopier::copyItems(const QStringList &sourceIds, const QString &destinationParentId)
{
    Q_ASSERT_X(!d->running, "ItemCopier::copyItems", "not re-entrant");
    d->running = true;
    d->memo.clear();
    d->made.clear();
    d->copied = d->committedCopied = 0;
    d->topDone = d->committedTopDone = 0;
    CopyResult result;
    const qint64 total = sourceIds.size();
    try {
        const QString parent = destinationParentId.trimmed();
        bool isNumber = false;
        parent.toLongLong(&isNumber);
        if (!isNumber)
            failCopy(QStringLiteral("'") + destinationParentId +
                     QStringLiteral("' is not the ID of a collection"));
        for (const QString &id : sourceIds) {
            d->observer->progress(d->topDone, total);
            d->copyItem(id.trimmed(), parent);
            ++d->topDone;
        }
        d->commitBatch();
        d->observer->progress(total, total);
    } catch (const std::exception &e) {
        QString source = CopySource;
        QString description = QString::fromUtf8(e.what());
        if (const auto *dbError = dynamic_cast<const db::DbError *>(&e)) {
            source = dbError->source();
            description = dbError->description();
        } else if (const auto *fileError = dynamic_cast<const files::FileError *>(&e)) {
            source = fileError->source();
            description = fileError->description();
        }
        result.failure = CopyFailure{d->currentId, d->currentName, source, description};
        qCWarning(lcCopy) << result.failure->message();
        // Keep what was copied before the failure (the failed item's savepoint is undone).
        try {
            d->commitBatch();
        } catch (const std::exception &again) {
            qCWarning(lcCopy) << "the last batch could not be committed:" << again.what();
        }
    }
    result.copied = d->committedCopied;
    result.topLevelDone = d->committedTopDone;
    d->newRows.reset();
    d->newBlocks.reset();
    d->running = false;
    return result;
}

} // namespace zelvik::collections
