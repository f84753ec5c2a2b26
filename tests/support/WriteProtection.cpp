/*
 * Withdraws write access by one of two mechanisms, chosen by effective user id, and records which
 * took hold so that destruction undoes only that one.
 */
#include "WriteProtection.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelvik::test {

WriteProtection::WriteProtection(const QString &path) : m_path(path)
{
    if (::geteuid() == 0) {
        m_immutable = setImmutable(true);
        m_on = m_immutable;
        return;
    }
    m_permissions = QFile::permissions(path);
    m_on = QFile::setPermissions(path, m_permissions &
                                           ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                             QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

WriteProtection::~WriteProtection()
{
    // Tested first because m_on is true here too, while m_permissions was never filled in.
    if (m_immutable)
        setImmutable(false);
    else if (m_on)
        QFile::setPermissions(m_path, m_permissions);
}

bool WriteProtection::setImmutable(bool on)
{
    // Read-only, because an immutable file refuses opening for writing and the flag could then
    // never be cleared.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Setting replaces the whole set, so the other attributes just read are carried over.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace zelvik::test
