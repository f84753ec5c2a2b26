// Compaction and its swap under a failure at each of their steps: the library stays as it was (or,
// failing after the swap, compacted with the same rows), an earlier backup stays, no part file or
// scratch file is left behind, and a clean run afterwards succeeds.

#include "DbErrorCode.h"
#include "FileBytes.h"
#include "SeedLibrary.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/Compact.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::errorCode;
using zelvik::test::fileBytes;
using zelvik::test::TestLibrary;

Q_DECLARE_METATYPE(zelvik::db::FaultPoint)

namespace {

const QByteArray kEarlierBackup("the backup of an earlier compaction");

// Every file and folder below `folder`, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        names << info.fileName();
        if (info.isDir()) {
            for (const QString &inner : filesBelow(info.filePath()))
                names << info.fileName() + u'/' + inner;
        }
    }
    return names;
}

// A seeded library with an earlier backup, its scratch folder (standing for the system's
// temporary folder), and the way compaction is run on it.
struct Compaction
{
    TestLibrary lib;
    QTemporaryDir scratch;
    bool withBackup = true;
    bool crossDevice = false; // the backup's link and the swap's rename meet another file system

    Compaction(bool backup, bool cross) : withBackup(backup), crossDevice(cross)
    {
        zelvik::test::seedLibrary(lib);
        if (!zelvik::test::writeFileBytes(backupPath(), kEarlierBackup))
            QTest::qFail("cannot write the earlier backup", __FILE__, __LINE__);
        lib.connection().execute(QStringLiteral("DELETE FROM file WHERE ID = 106")); // a gap
    }
    QString backupPath() const { return lib.tmpDir() + QStringLiteral("/backup.mdb"); }
    QString scratchPath() const { return scratch.filePath(QStringLiteral("temp.mdb")); }
    // The three tables' rows.
    QStringList content()
    {
        return lib.rows(QStringLiteral("select * from file order by ID")) +
               lib.rows(QStringLiteral("select * from FileRelation order by ParentID, ChildID")) +
               lib.rows(QStringLiteral("select BlockID, block from block order by BlockID"));
    }
    // Where the file systems would refuse the link and the rename, the injector says so.
    void presetCrossDevice(FaultInjector &faults) const
    {
        if (!crossDevice)
            return;
        if (withBackup)
            faults.failAt(FaultPoint::Copy, 1, EXDEV);
        faults.failAt(FaultPoint::Rename, 1, EXDEV);
    }
    bool presetHit(FaultPoint point, qint64 hit) const
    {
        return crossDevice && hit == 1 &&
               ((point == FaultPoint::Copy && withBackup) || point == FaultPoint::Rename);
    }
    // Compacts into the scratch file and swaps it in; the library's connection must be closed.
    void run(FaultInjector &faults)
    {
        compactDatabase(lib.path(), scratchPath(), &faults);
        replaceWithCompacted(lib.path(), scratchPath(), withBackup ? backupPath() : QString(),
                             &faults);
    }
};

} // namespace

class TestCompactFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failureAtEachStepLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<bool>("withBackup");
        QTest::addColumn<bool>("crossDevice");
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        const struct
        {
            const char *name;
            bool backup;
            bool cross;
        } variants[] = {{"backup", true, false},
                        {"backup, other file system", true, true},
                        {"no backup", false, false},
                        {"no backup, other file system", false, true}};
        for (const auto &v : variants) {
            // A clean run counts the hits, so that every step, now and to come, gets its row.
            Compaction c(v.backup, v.cross);
            c.lib.closeConnection();
            FaultInjector counter;
            c.presetCrossDevice(counter);
            c.run(counter);
            QVERIFY(counter.hits(FaultPoint::Statement) == 8 &&
                    counter.hits(FaultPoint::Rename) >= 1 && counter.hits(FaultPoint::Flush) >= 2);
            for (FaultPoint point : {FaultPoint::Statement, FaultPoint::Copy, FaultPoint::Flush,
                                     FaultPoint::Rename, FaultPoint::Remove}) {
                for (qint64 hit = 1; hit <= counter.hits(point); ++hit) {
                    if (!c.presetHit(point, hit))
                        QTest::addRow("%s: %s %lld", v.name, qPrintable(faultPointName(point)), hit)
                            << v.backup << v.cross << point << hit;
                }
            }
        }
    }
    void failureAtEachStepLeavesNothingHalfWritten()
    {
        QFETCH(bool, withBackup);
        QFETCH(bool, crossDevice);
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        Compaction c(withBackup, crossDevice);
        const QStringList content = c.content();
        c.lib.closeConnection();
        const QStringList files = filesBelow(c.lib.folder());
        const QByteArray original = fileBytes(c.lib.path());

        FaultInjector faults;
        c.presetCrossDevice(faults);
        faults.failAt(point, hit,
                      point == FaultPoint::Statement ? SQLITE_IOERR
                      : point == FaultPoint::Copy    ? ENOSPC
                                                     : EIO);
        const qint64 presets = faults.injected();
        try {
            c.run(faults);
            QFAIL("the injected failure was not reported");
        } catch (const DbError &e) {
            QCOMPARE(e.source(), QStringLiteral("Compact"));
        }
        QVERIFY(faults.injected() > presets);
        QCOMPARE(filesBelow(c.lib.folder()), files);
        QCOMPARE(filesBelow(c.scratch.path()), QStringList());
        // The earlier backup, or (when only the flush of its folder failed) the whole new one.
        const QByteArray backup = fileBytes(c.backupPath());
        QVERIFY(backup == kEarlierBackup || (withBackup && backup == original));
        checkLibraryFile(c.lib.path());
        c.lib.reopen();
        QCOMPARE(c.content(), content);
        c.lib.closeConnection();

        // The same compaction run clean afterwards.
        const QByteArray before = fileBytes(c.lib.path());
        FaultInjector clean;
        c.presetCrossDevice(clean);
        c.run(clean);
        QCOMPARE(filesBelow(c.lib.folder()), files);
        QCOMPARE(filesBelow(c.scratch.path()), QStringList());
        QCOMPARE(fileBytes(c.backupPath()), withBackup ? before : kEarlierBackup);
        c.lib.reopen();
        QCOMPARE(c.content(), content);
    }

    // The backup made by a link and by a copy holds the database as it was, and the compacted
    // library is the one in place.
    void swapKeepsTheOldDatabaseAsBackup_data()
    {
        QTest::addColumn<bool>("crossDevice");
        QTest::newRow("same file system") << false;
        QTest::newRow("other file system") << true;
    }
    void swapKeepsTheOldDatabaseAsBackup()
    {
        QFETCH(bool, crossDevice);
        Compaction c(true, crossDevice);
        const QStringList content = c.content();
        c.lib.closeConnection();
        const QByteArray before = fileBytes(c.lib.path());
        FaultInjector faults;
        c.presetCrossDevice(faults);
        c.run(faults);
        QCOMPARE(fileBytes(c.backupPath()), before);
        QVERIFY(fileBytes(c.lib.path()) != before);
        checkLibraryFile(c.backupPath());
        c.lib.reopen();
        QCOMPARE(c.content(), content);
    }

    void swapRefusesAnOpenOrBusyLibrary_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("our connection holds it") << "open";
        QTest::newRow("another program's journal") << "journal";
        QTest::newRow("no compacted file") << "no copy";
    }
    void swapRefusesAnOpenOrBusyLibrary()
    {
        QFETCH(QString, obstacle);
        Compaction c(true, false);
        c.lib.closeConnection();
        compactDatabase(c.lib.path(), c.scratchPath());
        const QByteArray before = fileBytes(c.lib.path());
        int expected = SQLITE_BUSY;
        if (obstacle == u"open") {
            c.lib.reopen();
        } else if (obstacle == u"journal") {
            QFile journal(c.lib.path() + QStringLiteral("-journal"));
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.write("a write under way");
        } else {
            QVERIFY(QFile::remove(c.scratchPath()));
            expected = SQLITE_CANTOPEN;
        }
        QCOMPARE(
            errorCode([&] { replaceWithCompacted(c.lib.path(), c.scratchPath(), c.backupPath()); }),
            expected);
        c.lib.closeConnection();
        QCOMPARE(fileBytes(c.lib.path()), before);
        QCOMPARE(fileBytes(c.backupPath()), kEarlierBackup);
    }
};

ZELVIK_TEST(TestCompactFaults)
#include "tst_compactfaults.moc"
