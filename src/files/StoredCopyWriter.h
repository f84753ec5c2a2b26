#pragma once
// StoredCopyWriter: writes the stored copies of one import into a library's temporary directory
// so that a database row never names a missing or partial copy.
//
// A copy goes through three states:
//   1. copyToPart(): the source's bytes go to a new hidden file ".zelvik-import-<pid>-<n>.part"
//      in the directory (created exclusively; removed again on any failure);
//   2. place(): once the item's ID is known, the part is renamed to its final name (ID[.ext]),
//      replacing any file of that name (only an orphan of an earlier crash can have it: IDs are
//      never handed out twice);
//   3. keep(): the placed copy joins the batch of copies that flush() makes durable before the
//      caller commits the rows that name them. flush() asks the file system of the directory to
//      write out everything it holds (one syncfs: the batch's data, inodes and renames reach the
//      disk in one journal commit, where an fdatasync per new file costs one commit each); where
//      syncfs is refused it falls back to an fdatasync of each copy and an fsync of the
//      directory. Each kept copy's write-out is started at once (sync_file_range), so the disk
//      writes it while the next files are copied.
// discard() drops the copy in progress (part or placed file); abandonBatch() removes the placed
// copies of a batch whose rows did not commit; commitBatch() forgets them once the rows are in.
// A crash leaves at most ".part" files and placed copies of the uncommitted batch behind: orphans
// that no row names, which the library check removes.
//
// Paths are native byte strings (QFile::encodeName form), so names that are not valid UTF-8 copy
// as they are. Failures throw FileError (source "Import") with the path and the system's reason.
// Threading: one thread at a time. Not copyable.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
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
    // Renames the part to `finalName` inside the directory. Throws FileError (the part stays,
    // discard() removes it).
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
    // abandonBatch() removes it. A batch of no copies flushes nothing.
    void flush(const std::function<int()> &seam = {});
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

    QByteArray m_directory; // native, no trailing "/"
    // Open from the first copy on, so that syncfs reports every write-back error of the copies
    // (the kernel reports those that happened since the descriptor was opened).
    int m_directoryFd = -1;
    int m_currentFd = -1;
    QByteArray m_partPath;
    QByteArray m_placedPath;
    std::vector<Placed> m_batch;
    quint64 m_counter = 0;
};

} // namespace zelvik::files
