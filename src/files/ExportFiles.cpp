#include "files/ExportFiles.h"

#include "store/engine/FaultInjector.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvik::files::exportfiles {

namespace {

constexpr size_t KernelChunk = size_t(1) << 30;
constexpr qsizetype ReadChunk = 1 << 20;

quint64 g_partCounter = 0;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash);
}

QByteArray newPartName(const QByteArray &folder)
{
    return folder + "/.zelvik-export-" + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(++g_partCounter) + ".part";
}

// Gives the open anonymous file `fd` the name `path`; fails with EEXIST where a name exists.
int linkAnonymous(int fd, const QByteArray &path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

} // namespace

QString text(const QByteArray &native)
{
    return QFile::decodeName(native);
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw Failed{{path, qt_error_string(error), error}};
}

bool writeAll(int fd, const char *data, qsizetype size)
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

// lstat: a dangling symbolic link exists too (replacing it must not write through it).
bool entryExists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// Creates the file that is to become `finalPath` and returns it open: anonymous in its folder
// where the file system can, else under a new part name. Throws Failed.
Part createPart(const QByteArray &finalPath, bool mayReplace)
{
    const QByteArray folder = folderOf(finalPath);
    Part part;
    part.finalPath = finalPath;
    part.mayReplace = mayReplace;
    // An anonymous file is named through /proc (linkat with AT_EMPTY_PATH needs a privilege):
    // without it the file could never get its name, so the named way is taken.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (canName)
        part.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (part.fd >= 0) {
        part.anonymous = true;
        return part;
    }
    // Any refusal (a file system without O_TMPFILE, a missing or read-only folder) takes the
    // named way, whose own error is the one reported.
    for (int attempt = 0; part.fd < 0; ++attempt) {
        part.partPath = newPartName(folder);
        part.fd = ::open(part.partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (part.fd < 0 && (errno != EEXIST || attempt > 100))
            fail(text(finalPath), errno);
    }
    return part;
}

// Puts the flushed part under its final name. Returns 0 or the errno of the failure; the part
// stays as it was then (dropPart() removes it).
int placePart(Part &part)
{
    if (part.anonymous) {
        const int error = linkAnonymous(part.fd, part.finalPath);
        if (error != EEXIST || !part.mayReplace)
            return error; // a name that appeared since the check is never replaced unasked
        // Replacing: a hidden name first, then the one rename that swaps the files.
        for (int attempt = 0; part.partPath.isEmpty(); ++attempt) {
            const QByteArray name = newPartName(folderOf(part.finalPath));
            const int linked = linkAnonymous(part.fd, name);
            if (linked == 0)
                part.partPath = name;
            else if (linked != EEXIST || attempt > 100)
                return linked;
        }
        part.anonymous = false;
    } else if (!part.mayReplace) {
        if (::renameat2(AT_FDCWD, part.partPath.constData(), AT_FDCWD, part.finalPath.constData(),
                        RENAME_NOREPLACE) == 0) {
            part.partPath.clear();
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system without it: the plain rename below, as the check found no file.
    }
    if (::rename(part.partPath.constData(), part.finalPath.constData()) != 0)
        return errno;
    part.partPath.clear();
    return 0;
}

void dropPart(Part &part)
{
    if (part.fd >= 0)
        ::close(part.fd); // an anonymous file goes with its last descriptor
    part.fd = -1;
    if (!part.partPath.isEmpty() && ::unlink(part.partPath.constData()) != 0 && errno != ENOENT)
        qCWarning(lcExporter) << "cannot remove" << text(part.partPath) << qt_error_string(errno);
    part.partPath.clear();
}

// Copies the open file `in` into the part. Returns 0 or the errno of the failure.
int copyInto(int in, int out)
{
    // The kernel copies without passing the bytes through us; where it cannot, plain reads and
    // writes take over at the current offsets (the read loop also catches files reporting 0).
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, KernelChunk, 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF || errno == EPERM || errno == ETXTBSY)
            break;
        return errno;
    }
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!writeAll(out, buffer.constData(), n))
            return errno;
    }
}

// Flush then rename each part, in order; counts each placed one. On a failure the remaining
// parts (the failing one included) are removed and Failed is thrown.
void placeAll(std::vector<Part> &parts, db::FaultInjector *faults, qint64 &placed)
{
    size_t i = 0;
    try {
        for (; i < parts.size(); ++i) {
            Part &part = parts[i];
            int error = db::fileFault(faults, db::FaultPoint::Flush);
            if (!error && ::fdatasync(part.fd) != 0)
                error = errno;
            if (error)
                fail(text(part.finalPath), error);
        }
        for (i = 0; i < parts.size(); ++i) {
            Part &part = parts[i];
            int error = db::fileFault(faults, db::FaultPoint::Rename);
            if (!error)
                error = placePart(part);
            if (error)
                fail(text(part.finalPath), error);
            ::close(part.fd);
            part.fd = -1;
            ++placed;
        }
    } catch (const Failed &) {
        for (Part &part : parts)
            dropPart(part);
        parts.clear();
        throw;
    }
    parts.clear();
}

} // namespace zelvik::files::exportfiles
