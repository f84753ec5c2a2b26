#pragma once
// Takes write permission away from a file or folder for the object's lifetime, for tests of
// read-only libraries and temporary directories. A normal user loses the write bits; the
// super-user, whom permission bits do not stop, gets the immutable attribute instead (which
// needs CAP_LINUX_IMMUTABLE and a file system that keeps it). isOn() says whether it worked; a
// test that cannot take the permission away skips. The destructor gives it back.
//
//   zelvik::test::WriteProtection protection(lib.tmpDir());
//   if (!protection.isOn())
//       QSKIP("cannot make the folder read-only here");

#include <QFileDevice>
#include <QString>

namespace zelvik::test {

class WriteProtection
{
public:
    explicit WriteProtection(const QString &path);
    ~WriteProtection();
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;

    bool isOn() const { return m_on; }

private:
    bool setImmutable(bool on);

    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_on = false;
    bool m_immutable = false;
};

} // namespace zelvik::test
