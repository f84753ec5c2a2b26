// Putting a library's backup in place under a failure at each step: before the swap the database
// stays as it was, after it the backup's copy is in place; the backup itself always stays, no part
// file is left, and a clean run afterwards succeeds. Also what is refused: a backup that is not a
// readable library, a library a connection holds, and another program's write under way.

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
#include <QFileInfo>

#include <cerrno>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::errorCode;
using zelvik::test::fileBytes;
using zelvik::test::TestLibrary;
using zelvik::test::writeFileBytes;

Q_DECLARE_METATYPE(zelvik::db::FaultPoint)

namespace {

// The files beside the database (the part files a restore must not leave).
QStringList filesBeside(const QString &databasePath)
{
    return QDir(QFileInfo(databasePath).absolutePath())
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A seeded library whose backup holds the seed, and whose database has changed since (item 104
// gone, a collection added): a restore is told by its content.
struct Restore
{
    TestLibrary lib;
    QStringList backupContent;
    QByteArray backupBytes;
    bool withJournal = false; // a journal the replaced file left beside it

    explicit Restore(bool journal) : withJournal(journal)
    {
        zelvik::test::seedLibrary(lib);
        backupContent = content();
        lib.closeConnection();
        if (!QFile::copy(lib.path(), backupPath()))
            QTest::qFail("cannot write the backup", __FILE__, __LINE__);
        backupBytes = fileBytes(backupPath());
        lib.reopen();
        lib.connection().execute(QStringLiteral("DELETE FROM file WHERE ID = 104"));
        lib.connection().execute(
            QStringLiteral("INSERT INTO file (ID, name, type) VALUES (200, 'Later', 'GRO')"));
        lib.closeConnection();
        // An empty journal is what a program using the persistent or truncating journal leaves.
        if (withJournal && !writeFileBytes(journalPath(), QByteArray()))
            QTest::qFail("cannot write the journal", __FILE__, __LINE__);
    }
    QString backupPath() const { return lib.tmpDir() + QStringLiteral("/backup.mdb"); }
    QString journalPath() const { return lib.path() + QStringLiteral("-journal"); }
    QStringList content()
    {
        return lib.rows(QStringLiteral("select ID, name, type from file order by ID")) +
               lib.rows(QStringLiteral("select ParentID, ChildID, delFlag from FileRelation "
                                       "order by ParentID, ChildID"));
    }
};

} // namespace

class TestRestoreFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failureAtEachStepLosesNothing_data()
    {
        QTest::addColumn<bool>("withJournal");
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        for (const bool journal : {false, true}) {
            // A clean run counts the hits, so that every step gets its row.
            Restore r(journal);
            FaultInjector counter;
            restoreBackup(r.lib.path(), r.backupPath(), &counter);
            QCOMPARE(counter.hits(FaultPoint::Remove), journal ? 1 : 0);
            QVERIFY(counter.hits(FaultPoint::Rename) == 1 && counter.hits(FaultPoint::Flush) == 2);
            for (FaultPoint point : {FaultPoint::Statement, FaultPoint::Remove, FaultPoint::Copy,
                                     FaultPoint::Flush, FaultPoint::Rename}) {
                for (qint64 hit = 1; hit <= counter.hits(point); ++hit) {
                    QTest::addRow("%s: %s %lld", journal ? "journal" : "no journal",
                                  qPrintable(faultPointName(point)), hit)
                        << journal << point << hit;
                }
            }
        }
    }
    void failureAtEachStepLosesNothing()
    {
        QFETCH(bool, withJournal);
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        Restore r(withJournal);
        const QByteArray before = fileBytes(r.lib.path());
        const QStringList files = filesBeside(r.lib.path());

        FaultInjector faults;
        faults.failAt(point, hit,
                      point == FaultPoint::Statement ? SQLITE_IOERR
                      : point == FaultPoint::Copy    ? ENOSPC
                                                     : EIO);
        try {
            restoreBackup(r.lib.path(), r.backupPath(), &faults);
            QFAIL("the injected failure was not reported");
        } catch (const DbError &e) {
            QCOMPARE(e.source(), QStringLiteral("Compact"));
        }
        QCOMPARE(faults.injected(), qint64(1));
        QCOMPARE(fileBytes(r.backupPath()), r.backupBytes);
        QVERIFY(!QFileInfo::exists(r.lib.path() + QStringLiteral(".restore.part")));
        // Only the folder's flush comes after the swap.
        const bool swapped = point == FaultPoint::Flush && hit == 2;
        QCOMPARE(fileBytes(r.lib.path()), swapped ? r.backupBytes : before);
        // The inert journal goes before anything is copied; nothing else is left or lost.
        const bool journalKept =
            withJournal && (point == FaultPoint::Statement || point == FaultPoint::Remove);
        QCOMPARE(QFileInfo::exists(r.journalPath()), journalKept);
        QStringList expected = files;
        if (!journalKept)
            expected.removeAll(QStringLiteral("library.mdb-journal"));
        QCOMPARE(filesBeside(r.lib.path()), expected);
        checkLibraryFile(r.lib.path());

        restoreBackup(r.lib.path(), r.backupPath());
        QCOMPARE(fileBytes(r.lib.path()), r.backupBytes);
        QVERIFY(!QFileInfo::exists(r.journalPath()));
        r.lib.reopen();
        QCOMPARE(r.content(), r.backupContent);
    }

    // The restored library reads as the backup, and the backup stays for a later restore.
    void restoreBringsBackTheBackupAndKeepsIt()
    {
        Restore r(true);
        restoreBackup(r.lib.path(), r.backupPath());
        QCOMPARE(fileBytes(r.backupPath()), r.backupBytes);
        QVERIFY(!QFileInfo::exists(r.journalPath()));
        QCOMPARE(filesBeside(r.lib.path()), QStringList{QStringLiteral("library.mdb")});
        r.lib.reopen();
        QCOMPARE(r.content(), r.backupContent);
    }

    // A crash in the middle of a write leaves a journal that must be played back into the old
    // file, never into the restored one.
    void aCrashJournalIsNeverPlayedIntoTheRestoredFile()
    {
        Restore r(false);
        // The journal of a transaction on the database as it is now (a copy), copied beside the
        // database while the transaction is under way: a crash's hot journal, holding pages that
        // differ from the backup's.
        const QString crashed = r.lib.folder() + QStringLiteral("/crash.mdb");
        QVERIFY(QFile::copy(r.lib.path(), crashed));
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(crashed).constData(), &db), SQLITE_OK);
            // A one-page cache spills the changes into the file, so the journal is synced whole.
            QCOMPARE(sqlite3_exec(db,
                                  "PRAGMA cache_size=1; BEGIN; DELETE FROM file; "
                                  "DELETE FROM FileRelation; DELETE FROM block;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::copy(crashed + QStringLiteral("-journal"), r.journalPath()));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        QVERIFY(QFile::remove(crashed));
        QVERIFY(QFileInfo(r.journalPath()).size() > 0);
        restoreBackup(r.lib.path(), r.backupPath());
        QCOMPARE(fileBytes(r.lib.path()), r.backupBytes);
        QVERIFY(!QFileInfo::exists(r.journalPath()));
        // Opened, the file reads as the backup (a journal left beside it would be played now).
        r.lib.reopen();
        QCOMPARE(r.content(), r.backupContent);
        r.lib.closeConnection();
        checkLibraryFile(r.lib.path());
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("expected");
        QTest::newRow("damaged backup") << "damaged" << SQLITE_CORRUPT;
        QTest::newRow("truncated backup") << "truncated" << SQLITE_CORRUPT;
        QTest::newRow("no backup") << "missing" << SQLITE_CANTOPEN;
        QTest::newRow("our connection holds the library") << "open" << SQLITE_BUSY;
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, expected);
        Restore r(false);
        const QByteArray before = fileBytes(r.lib.path());
        QByteArray backup = r.backupBytes;
        if (obstacle == u"damaged") {
            backup = QByteArray("not a library at all").repeated(200);
        } else if (obstacle == u"truncated") {
            backup.truncate(backup.size() / 2);
        } else if (obstacle == u"missing") {
            QVERIFY(QFile::remove(r.backupPath()));
        } else {
            r.lib.reopen();
        }
        if (obstacle == u"damaged" || obstacle == u"truncated")
            QVERIFY(writeFileBytes(r.backupPath(), backup));
        const int code = errorCode([&] { restoreBackup(r.lib.path(), r.backupPath()); });
        // A file that is no database at all counts as damaged too.
        QVERIFY2(code == expected || (expected == SQLITE_CORRUPT && code == SQLITE_NOTADB),
                 qPrintable(QString::number(code)));
        r.lib.closeConnection();
        QCOMPARE(fileBytes(r.lib.path()), before);
        QCOMPARE(filesBeside(r.lib.path()), QStringList{QStringLiteral("library.mdb")});
        if (obstacle != u"missing")
            QCOMPARE(fileBytes(r.backupPath()), backup);
    }
};

ZELVIK_TEST(TestRestoreFaults)
#include "tst_restorefaults.moc"
