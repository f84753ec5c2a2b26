#include "files/StoredCopyWriter.h"

#include "files/FileError.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

StoredCopyWriter::StoredCopyWriter(const QString &directory)
    : m_directory(QFile::encodeName(directory))
{
    while (m_directory.size() > 1 && m_directory.endsWith('/'))
        m_directory.chop(1);
}

StoredCopyWriter::~StoredCopyWriter()
{
    discard();
    abandonBatch();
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

    int out = -1;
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
    Q_ASSERT(m_currentFd >= 0 && !m_partPath.isEmpty());
    const QByteArray target = m_directory + '/' + QFile::encodeName(finalName);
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
    ::sync_file_range(m_currentFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    m_currentFd = -1;
    m_placedPath.clear();
}

void StoredCopyWriter::discard()
{
    if (m_currentFd >= 0)
        ::close(m_currentFd);
    m_currentFd = -1;
    for (QByteArray *path : {&m_partPath, &m_placedPath}) {
        if (!path->isEmpty() && ::unlink(path->constData()) != 0 && errno != ENOENT)
            qCWarning(lcStoredCopy) << "cannot remove" << text(*path) << qt_error_string(errno);
        path->clear();
    }
}

void StoredCopyWriter::flush(const std::function<int()> &seam)
{
    if (m_batch.empty())
        return;
    if (m_directoryFd < 0) {
        m_directoryFd = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_directoryFd < 0)
            fail(QStringLiteral("Cannot open"), m_directory, errno);
    }
    // One syncfs writes out the batch's data and then commits the file system's journal once:
    // the copies' inodes and the renames in the directory go with that commit.
    int error = seam ? seam() : 0;
    if (!error && ::syncfs(m_directoryFd) != 0)
        error = errno;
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
