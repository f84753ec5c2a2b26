#pragma once
// StoredCopyWriter: writes the stored copies of one import into a library's temporary directory
// so that a database row never names a missing or partial copy.
//
// A copy goes through three states:
//   1. copyToPart(): the source's bytes go to a new unnamed file of the directory (O_TMPFILE),
//      or, where the file system makes none, to a new hidden file
//      ".zelvik-import-<pid>-<n>.part" in it (created exclusively; removed again on any
//      failure);
//   2. place(): once the item's ID is known, the copy gets its final name (ID[.ext]): the
//      unnamed file is linked (linkat through /proc/self/fd), the part renamed, replacing any
//      file of that name (only an orphan of an earlier crash can have it: the IDs of rolled-back
//      rows are handed out again);
//   3. keep(): the placed copy joins the batch of copies that flush() makes durable before the
//      caller commits the rows that name them. flush() asks the file system of the directory to
//      write out everything it holds (one syncfs: the batch's data, inodes and renames reach the
//      disk in one journal commit, where an fdatasync per new file costs one commit each); where
//      syncfs is refused it falls back to an fdatasync of each copy and an fsync of the
//      directory. Each kept copy's write-out is started at once (sync_file_range, on a thread of
//      the writer's own, which pays for submitting the writes), so the disk writes it while the
//      next files are copied.
// discard() drops the copy in progress (part or placed file); abandonBatch() removes the placed
// copies of a batch whose rows did not commit; commitBatch() forgets them once the rows are in.
// A crash leaves at most a ".part" file (an unnamed file is freed by the file system) and placed
// copies of the uncommitted batch behind: orphans that no row names, which the next open of the
// library removes (removeImportLeftovers).
//
// Paths are native byte strings (QFile::encodeName form), so names that are not valid UTF-8 copy
// as they are. Failures throw FileError (source "Import") with the path and the system's reason.
// Threading: one thread at a time (the writer's own write-out thread touches nothing but
// duplicates of the kept copies' descriptors). Not copyable.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zelvik::files {

class StoredCopyWriter
{
public:
    // What the source looked like when it was copied (taken from the open file).
    struct SourceInfo
    {
        qint64 size = 0;
        QDateTime created;  // birth time where the file system keeps one, else `modified`
        QDateTime modified; // last modification
    };

    // `directory`: the temporary directory (database path + "_tmp"); it must exist when copies
    // are made (copyToPart fails otherwise).
    explicit StoredCopyWriter(const QString &directory);
    ~StoredCopyWriter(); // discards the copy in progress and abandons an unflushed batch
    StoredCopyWriter(const StoredCopyWriter &) = delete;
    StoredCopyWriter &operator=(const StoredCopyWriter &) = delete;

    // Copies the regular file `source` byte for byte into a new part file. `afterFirstChunk`, when
    // set, runs once after the first bytes are written (at the end for an empty file; a seam for
    // tests: a non-zero errno it returns fails the copy half-way, as a write failing with that
    // errno would). Asserts that no copy is in progress. Throws FileError; nothing of the copy
    // remains then.
    SourceInfo copyToPart(const QByteArray &source, const std::function<int()> &afterFirstChunk);
    // Gives the copy the name `finalName` inside the directory. Throws FileError (the copy stays
    // unplaced, discard() removes it).
    void place(const QString &finalName);
    // The placed copy joins the current batch; the next copy may start.
    void keep();
    // Removes the copy in progress, wherever it is (part or placed). Never throws.
    void discard();

    // Makes the batch's copies and their names durable: one syncfs of the directory's file
    // system; where that is refused (EINVAL, ENOSYS, EOPNOTSUPP) an fdatasync of each copy, then
    // an fsync of the directory, a file system refusing those too (EINVAL) having nothing to
    // wait for. `seam`, when set, runs before each of these calls (the syncfs, then in the
    // fallback each fdatasync) and a non-zero errno it returns stands for that call's result (a
    // test seam). Throws FileError on any other error (EIO, ENOSPC ...): the batch stays, and
    // abandonBatch() removes it. A batch of no copies flushes nothing. The syncfs runs on a
    // thread of its own; `whileWaiting`, when set, is called on the calling thread every
    // WaitSlice while it has not returned.
    void flush(const std::function<int()> &seam = {},
               const std::function<void()> &whileWaiting = {});
    static constexpr int WaitSliceMs = 25;
    // The batch's rows have committed: its copies are the library's now.
    void commitBatch();
    // The batch's rows did not commit: removes its copies. Never throws.
    void abandonBatch();
    qsizetype batchSize() const { return qsizetype(m_batch.size()); }

    // Full path of a file of the directory, as text.
    QString pathOf(const QString &name) const;

private:
    struct Placed
    {
        int fd = -1;
        QByteArray path;
    };

    void flushEachCopy(const std::function<int()> &seam);

    class WriteOut;

    QByteArray m_directory; // native, no trailing "/"
    // Open from the first copy on, so that syncfs reports every write-back error of the copies
    // (the kernel reports those that happened since the descriptor was opened).
    int m_directoryFd = -1;
    int m_currentFd = -1;
    QByteArray m_partPath;
    QByteArray m_placedPath;
    bool m_unnamed = false;     // the copy in progress is an unnamed file
    bool m_unnamedFiles = true; // the directory makes them (until it refuses one)
    std::vector<Placed> m_batch;
    quint64 m_counter = 0;
    std::unique_ptr<WriteOut> m_writeOut; // started with the first kept copy
};

} // namespace zelvik::files
