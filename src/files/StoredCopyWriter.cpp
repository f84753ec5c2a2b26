#include "files/StoredCopyWriter.h"

#include "files/FileError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStoredCopy, "zelvik.files.storedcopy")

namespace zelvik::files {

namespace {

constexpr qint64 ReadChunk = 256 * 1024;
constexpr size_t KernelChunk = 8 * 1024 * 1024;

QString text(const QByteArray &nativePath)
{
    return QFile::decodeName(nativePath);
}

[[noreturn]] void fail(const QString &what, const QByteArray &path, int error)
{
    throw FileError(QString::fromLatin1(FileError::ImportSource),
                    what + QLatin1Char(' ') + text(path) + QStringLiteral(": ") +
                        qt_error_string(error),
                    error);
}

QDateTime toDateTime(const struct statx_timestamp &ts)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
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

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// Starts the write-out of each copy handed to it (a duplicate descriptor, closed once done):
// submitting a file's dirty pages costs about as much CPU as copying them, which this thread
// takes off the importing one. Nothing waits for it: flush() writes out whatever is still dirty.
class StoredCopyWriter::WriteOut
{
public:
    WriteOut() : m_thread([this] { run(); }) {}
    ~WriteOut()
    {
        dropGathered();
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    WriteOut(const WriteOut &) = delete;
    WriteOut &operator=(const WriteOut &) = delete;

    // Takes a few at a time: a wake-up per copy costs more than the handing over saves.
    void add(int fd)
    {
        m_gathered.push_back(fd);
        if (m_gathered.size() < HandOver)
            return;
        bool idle = false;
        {
            const std::lock_guard lock(m_mutex);
            idle = m_fds.empty(); // otherwise the thread is at work and takes them next
            m_fds.insert(m_fds.end(), m_gathered.begin(), m_gathered.end());
        }
        m_gathered.clear();
        if (idle)
            m_wake.notify_one();
    }
    // The copies not handed over yet are written out by the flush that comes next.
    void dropGathered()
    {
        for (const int fd : m_gathered)
            ::close(fd);
        m_gathered.clear();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_fds.empty(); });
            if (m_fds.empty())
                return; // stopping, and nothing left
            const int fd = m_fds.front();
            m_fds.pop_front();
            const bool stopping = m_stop; // the rest is dropped: flush() writes it out anyway
            lock.unlock();
            if (!stopping)
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
            lock.lock();
        }
    }

    static constexpr size_t HandOver = 16;
    std::vector<int> m_gathered; // the writer's thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_fds;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is made
};

StoredCopyWriter::StoredCopyWriter(const QString &directory)
    : m_directory(QFile::encodeName(directory))
{
    while (m_directory.size() > 1 && m_directory.endsWith('/'))
        m_directory.chop(1);
    // An unnamed file is named through its /proc link (linkat of the descriptor itself needs a
    // privilege).
    m_unnamedFiles = ::access("/proc/self/fd", X_OK) == 0;
}

StoredCopyWriter::~StoredCopyWriter()
{
    discard();
    abandonBatch();
    m_writeOut.reset();
    if (m_directoryFd >= 0)
        ::close(m_directoryFd);
}

QString StoredCopyWriter::pathOf(const QString &name) const
{
    return text(m_directory) + QLatin1Char('/') + name;
}

StoredCopyWriter::SourceInfo StoredCopyWriter::copyToPart(const QByteArray &source,
                                                          const std::function<int()> &hook)
{
    Q_ASSERT(m_currentFd < 0 && m_partPath.isEmpty() && m_placedPath.isEmpty());

    // O_NONBLOCK: a FIFO that replaced the file since it was examined must not hang the import.
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        fail(QStringLiteral("Cannot read"), source, errno);
    const FdCloser inCloser{in};

    struct statx st = {};
    if (::statx(in, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        fail(QStringLiteral("Cannot examine"), source, errno);
    if (!S_ISREG(st.stx_mode))
        throw FileError(QString::fromLatin1(FileError::ImportSource),
                        text(source) + QStringLiteral(" is not a regular file"));
    SourceInfo info;
    info.size = qint64(st.stx_size);
    info.modified = toDateTime(st.stx_mtime);
    // The birth time where the file system records it; otherwise the modification time, the
    // oldest date the file still carries (the status change time moves with chmod and renames).
    info.created = (st.stx_mask & STATX_BTIME) && st.stx_btime.tv_sec != 0
                       ? toDateTime(st.stx_btime)
                       : info.modified;

    // Where the directory cannot be opened, making the part below says why.
    if (m_directoryFd < 0)
        m_directoryFd = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // An unnamed file in the directory: no name to make, look up and take away again in a
    // directory of thousands of copies, and nothing named is left if the process dies.
    int out = -1;
    if (m_unnamedFiles && m_directoryFd >= 0) {
        out = ::openat(m_directoryFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (out >= 0) {
            m_unnamed = true;
        } else if (const int error = errno;
                   error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT) {
            qCInfo(lcStoredCopy) << "no unnamed files in" << text(m_directory) << "("
                                 << qt_error_string(error) << "): copies are made as hidden parts";
            m_unnamedFiles = false;
        } else {
            fail(QStringLiteral("Cannot create the stored copy in"), m_directory, error);
        }
    }
    for (int attempt = 0; out < 0; ++attempt) {
        m_partPath = m_directory + "/.zelvik-import-" + QByteArray::number(qint64(::getpid())) +
                     '-' + QByteArray::number(++m_counter) + ".part";
        out = ::open(m_partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && (errno != EEXIST || attempt > 100)) {
            const int error = errno;
            m_partPath.clear();
            fail(QStringLiteral("Cannot create the stored copy in"), m_directory, error);
        }
    }
    m_currentFd = out;

    try {
        bool hookRan = false;
        const auto written = [&] {
            if (!hookRan && hook) {
                hookRan = true;
                if (const int error = hook())
                    fail(QStringLiteral("Cannot write the stored copy in"), m_directory, error);
            }
        };
        // The kernel copies without passing the bytes through us; where it cannot (another
        // file system on old kernels, special files), plain reads and writes take over at the
        // current offsets. The read loop also catches files that report a size of 0.
        bool kernelCopy = true;
        while (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, KernelChunk, 0);
            if (n > 0) {
                written();
                continue;
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EBADF || errno == EPERM || errno == ETXTBSY) {
                kernelCopy = false;
                break;
            }
            fail(QStringLiteral("Cannot copy") + QLatin1Char(' ') + text(source) +
                     QStringLiteral(" to"),
                 m_directory, errno);
        }
        QByteArray buffer(ReadChunk, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(QStringLiteral("Cannot read"), source, errno);
            }
            if (!writeAll(out, buffer.constData(), n))
                fail(QStringLiteral("Cannot write the stored copy in"), m_directory, errno);
            written();
        }
        written(); // an empty file writes no bytes: the seam still runs once
    } catch (...) {
        discard();
        throw;
    }
    return info;
}

void StoredCopyWriter::place(const QString &finalName)
{
    Q_ASSERT(m_currentFd >= 0 && (m_unnamed || !m_partPath.isEmpty()));
    const QByteArray name = QFile::encodeName(finalName);
    const QByteArray target = m_directory + '/' + name;
    if (m_unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_currentFd);
        const auto link = [&] {
            return ::linkat(AT_FDCWD, self.constData(), m_directoryFd, name.constData(),
                            AT_SYMLINK_FOLLOW) == 0;
        };
        bool linked = link();
        // Only an orphan can have the name (see the header): the copy replaces it, as a rename
        // would.
        if (!linked && errno == EEXIST &&
            (::unlinkat(m_directoryFd, name.constData(), 0) == 0 || errno == ENOENT))
            linked = link();
        if (!linked)
            fail(QStringLiteral("Cannot name the stored copy"), target, errno);
        m_unnamed = false;
        m_placedPath = target;
        return;
    }
    if (::rename(m_partPath.constData(), target.constData()) != 0)
        fail(QStringLiteral("Cannot name the stored copy"), target, errno);
    m_placedPath = target;
    m_partPath.clear();
}

void StoredCopyWriter::keep()
{
    Q_ASSERT(m_currentFd >= 0 && !m_placedPath.isEmpty());
    m_batch.push_back({m_currentFd, m_placedPath});
    // Starts writing the copy out now: flush() then mostly waits for writes already under way.
    const int duplicate = ::fcntl(m_currentFd, F_DUPFD_CLOEXEC, 0);
    if (duplicate >= 0) {
        if (!m_writeOut)
            m_writeOut = std::make_unique<WriteOut>();
        m_writeOut->add(duplicate);
    } else {
        ::sync_file_range(m_currentFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    m_currentFd = -1;
    m_placedPath.clear();
}

void StoredCopyWriter::discard()
{
    if (m_currentFd >= 0)
        ::close(m_currentFd); // an unnamed copy goes with its last descriptor
    m_currentFd = -1;
    m_unnamed = false;
    for (QByteArray *path : {&m_partPath, &m_placedPath}) {
        if (!path->isEmpty() && ::unlink(path->constData()) != 0 && errno != ENOENT)
            qCWarning(lcStoredCopy) << "cannot remove" << text(*path) << qt_error_string(errno);
        path->clear();
    }
}

void StoredCopyWriter::flush(const std::function<int()> &seam,
                             const std::function<void()> &whileWaiting)
{
    if (m_batch.empty())
        return;
    if (m_writeOut)
        m_writeOut->dropGathered();
    if (m_directoryFd < 0) {
        m_directoryFd = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_directoryFd < 0)
            fail(QStringLiteral("Cannot open"), m_directory, errno);
    }
    // One syncfs writes out the batch's data and then commits the file system's journal once:
    // the copies' inodes and the renames in the directory go with that commit.
    QElapsedTimer clock;
    clock.start();
    int error = seam ? seam() : 0;
    if (!error) {
        // On a thread of its own, so that the caller can keep its window answering while the
        // disk takes the batch (the thread touches nothing but the descriptor, which outlives
        // it: the wait below ends only when the thread has).
        const int directory = m_directoryFd;
        std::future<int> synced = std::async(
            std::launch::async, [directory] { return ::syncfs(directory) == 0 ? 0 : errno; });
        while (synced.wait_for(std::chrono::milliseconds(WaitSliceMs)) !=
               std::future_status::ready) {
            if (whileWaiting)
                whileWaiting();
        }
        error = synced.get();
    }
    qCDebug(lcStoredCopy) << "syncfs for" << m_batch.size() << "copies:" << clock.elapsed()
                          << "ms, error" << error;
    if (!error)
        return;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        qCInfo(lcStoredCopy) << "syncfs is refused in" << text(m_directory) << "("
                             << qt_error_string(error) << "): flushing each copy";
        flushEachCopy(seam);
        return;
    }
    fail(QStringLiteral("Cannot write the stored copies in"), m_directory, error);
}

void StoredCopyWriter::flushEachCopy(const std::function<int()> &seam)
{
    for (const Placed &copy : m_batch) {
        int error = seam ? seam() : 0;
        if (!error && ::fdatasync(copy.fd) != 0)
            error = errno;
        // EINVAL: the file system cannot flush at all, so there is nothing to wait for.
        if (error && error != EINVAL)
            fail(QStringLiteral("Cannot write the stored copy"), copy.path, error);
    }
    // The renames live in the directory: without this a crash could keep the rows and lose the
    // names of their copies.
    if (::fsync(m_directoryFd) != 0 && errno != EINVAL)
        fail(QStringLiteral("Cannot write"), m_directory, errno);
}

void StoredCopyWriter::commitBatch()
{
    for (const Placed &copy : m_batch)
        ::close(copy.fd);
    m_batch.clear();
}

void StoredCopyWriter::abandonBatch()
{
    for (const Placed &copy : m_batch) {
        ::close(copy.fd);
        if (::unlink(copy.path.constData()) != 0 && errno != ENOENT)
            qCWarning(lcStoredCopy) << "cannot remove" << text(copy.path) << qt_error_string(errno);
    }
    m_batch.clear();
}

} // namespace zelvik::files
