/*
 * Provides a file system small enough to run full. The constructor mounts it, leaveRoom() reserves
 * space down to a chosen rest, and fillUp() uses up that rest as well.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zelvik::test {

SmallDisk::SmallDisk(qint64 size) : m_path(m_dir.path() + QStringLiteral("/disk"))
{
    QDir().mkdir(m_path);
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) ==
        0)
        m_mounted = true;
    else
        m_error = qt_error_string(errno);
}

SmallDisk::~SmallDisk()
{
    // Runs before m_dir is destroyed, so the folder is unmounted when its removal starts.
    // MNT_DETACH lets this succeed even with files still open on the disk.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

qint64 SmallDisk::available() const
{
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(m_path).constData(), &vfs) != 0)
        return -1;
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

bool SmallDisk::leaveRoom(qint64 room)
{
    const qint64 take = available() - room;
    // With 1000000 bytes free and room 65536, 934464 are taken. Zero means the room is already
    // exact; a negative value, also when available() gives -1, means it cannot be reached.
    if (take <= 0)
        return take == 0;
    const QByteArray name =
        QFile::encodeName(m_path + QStringLiteral("/filler%1").arg(++m_fillers));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Allocates real blocks; a merely extended, sparse file would leave the space free.
    const bool ok = ::posix_fallocate(fd, 0, off_t(take)) == 0;
    ::close(fd);
    return ok;
}

void SmallDisk::fillUp()
{
    leaveRoom(0);
    const QByteArray name = QFile::encodeName(m_path + QStringLiteral("/rest"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const QByteArray block(512, 'f');
    while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace zelvik::test
