#pragma once
// A small file system for disk-full tests: a tmpfs of a chosen size mounted in a temporary folder
// for the object's lifetime (needs the right to mount; a test skips when isMounted() is false),
// which a test fills to leave a chosen room.
//
//   zelvik::test::SmallDisk disk(16 * 1024 * 1024);
//   if (!disk.isMounted())
//       QSKIP(qPrintable("cannot mount a tmpfs here: " + disk.error()));
//   disk.leaveRoom(64 * 1024);

#include <QString>
#include <QTemporaryDir>

namespace zelvik::test {

class SmallDisk
{
public:
    explicit SmallDisk(qint64 size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

    // Bytes free for an ordinary writer, -1 when unknown.
    qint64 available() const;
    // Takes all but `room` bytes of what is free (everything for room 0) with a filler file.
    bool leaveRoom(qint64 room);
    // What another program does: writes until nothing is left.
    void fillUp();

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    QString m_error;
    int m_fillers = 0;
};

} // namespace zelvik::test
