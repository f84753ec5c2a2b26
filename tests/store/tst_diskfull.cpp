// The writers besides the import on a small file system that is full: a compaction whose scratch
// file lies in a full temporary folder, a copy into a library on a full disk, an export into a
// full folder. Each fails, says that the disk is full, and leaves every library sound and no
// partial file behind; what an export did put in place is whole. (Mounts a tmpfs; skipped where
// that is not allowed.)
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "SmallDisk.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "collections/ItemCopier.h"
#include "files/Exporter.h"
#include "store/LibraryMaintenance.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"

#include <QDir>
#include <QFile>

#include <cerrno>

using namespace zelvik;
using test::LibraryContent;
using test::SmallDisk;
using test::TestLibrary;

namespace {

constexpr qint64 KiB = 1024;

// What the user reads when the disk is full, from the system or from the engine.
bool namesFullDisk(const QString &message)
{
    return message.contains(qt_error_string(ENOSPC)) ||
           message.contains(QStringLiteral("database or disk is full"));
}

// `count` file items under the root with stored copies of `size` bytes; returns their IDs.
QStringList storedFiles(db::Connection &connection, const QString &path, int count, qint64 size)
{
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        const QString id = LibraryContent(connection)
                               .file(QStringLiteral("0"), QStringLiteral("file %1").arg(i),
                                     QStringLiteral("bin"), size);
        test::writeFileBytes(myDB::StoredCopyPath(path, id, QStringLiteral("bin")),
                             QByteArray(size, char('a' + i)));
        ids << id;
    }
    return ids;
}

// Every file below `folder` whose name is a hidden part or a scratch file.
QStringList partsBelow(const QString &folder)
{
    QStringList parts;
    const QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.fileName().startsWith(u'.') || info.fileName().endsWith(QStringLiteral(".part")))
            parts << info.fileName();
    }
    return parts;
}

} // namespace

class TestDiskFull : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullDiskIsToldAndLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("room");
        for (const char *writer : {"compact", "copy", "export"}) {
            QTest::addRow("%s, no room", writer) << writer << 0LL;
            QTest::addRow("%s, room for a part", writer) << writer << 40 * KiB;
        }
    }
    void fullDiskIsToldAndLeavesNothingHalfWritten()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, room);
        SmallDisk disk(4 * 1024 * KiB);
        if (!disk.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + disk.error()));
        TestLibrary lib;
        const QStringList ids = storedFiles(lib.connection(), lib.path(), 6, 100 * KiB);
        // A note long enough that the database does not fit in the room left.
        LibraryContent(lib.connection())
            .note(QStringLiteral("0"), QStringLiteral("long note"), QString(120 * KiB, u'n'));
        QString told;
        QString checkPath; // a second library to check
        std::unique_ptr<db::Connection> other;

        if (writer == u"compact") {
            lib.closeConnection();
            const QByteArray before = test::fileBytes(lib.path());
            QVERIFY(disk.leaveRoom(room));
            try {
                compactdb::CompactDatabase(lib.path(), compactdb::backupPath(lib.path()),
                                           compactdb::scratchPath(disk.path() + u'/'));
                QFAIL("the compaction into a full folder succeeded");
            } catch (const db::DbError &e) {
                told = e.message();
            }
            QCOMPARE(test::fileBytes(lib.path()), before);
            QVERIFY(!QFile::exists(compactdb::scratchPath(disk.path() + u'/')));
            lib.reopen();
        } else if (writer == u"copy") {
            checkPath = disk.path() + QStringLiteral("/dst.mdb");
            QVERIFY(TestLibrary::copyTemplate(checkPath));
            QVERIFY(QDir().mkpath(myDB::TempDir(checkPath)));
            other = std::make_unique<db::Connection>();
            other->openPath(checkPath);
            QVERIFY(disk.leaveRoom(room));
            collections::ItemCopier copier(lib.connection(), lib.path(), *other, checkPath);
            const collections::CopyResult result = copier.copyItems(ids, QStringLiteral("0"));
            QVERIFY(result.failure);
            told = result.failure->message();
            other->close();
            other->openPath(checkPath); // as the program opens it
        } else {
            const QString target = disk.path() + QStringLiteral("/export/");
            QVERIFY(QDir().mkpath(target));
            QVERIFY(disk.leaveRoom(room));
            files::Exporter exporter(lib.connection(), lib.path());
            for (const QString &id : ids) {
                exporter.exportItem(
                    {id, QStringLiteral("FIL"), QStringLiteral("bin"),
                     files::exportName(id, QStringLiteral("f"), QStringLiteral("bin"))},
                    target);
            }
            exporter.finish();
            QVERIFY(exporter.failure());
            told = exporter.failure()->message();
            QCOMPARE(partsBelow(target), QStringList());
            // What was put in place is whole.
            const QStringList written = QDir(target).entryList(QDir::Files);
            QCOMPARE(qint64(written.size()), exporter.exported());
            for (const QString &name : written) {
                const QString id = name.section(u'_', 0, 0);
                QCOMPARE(test::fileBytes(target + name),
                         test::fileBytes(myDB::StoredCopyPath(lib.path(), id, u"bin")));
            }
        }
        QVERIFY2(namesFullDisk(told), qPrintable(told));
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
        if (other)
            QCOMPARE(test::libraryProblems(*other, checkPath), QStringList());
    }
};

ZELVIK_TEST(TestDiskFull)
#include "tst_diskfull.moc"
