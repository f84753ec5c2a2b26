// How the import makes its copies durable and what an interrupted one leaves: flushes that fail
// or are refused, a temporary directory on another file system, and the removal of leftovers.
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "SourceTree.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "files/ImportLeftovers.h"
#include "files/Importer.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace zelvik;
using db::FaultInjector;
using db::FaultPoint;
using files::Importer;
using files::ImportResult;
using test::libraryProblems;
using test::SourceTree;
using test::TestLibrary;

namespace {

// Five files of distinct content, f0.txt ... f4.txt, given one by one.
QStringList fiveFiles(SourceTree &src)
{
    QStringList paths;
    // Sizes run from 2000 to 2004 bytes and the fill letter from a to e, so a copy stored under
    // another file's ID differs in both length and content and compareCopies notices it.
    for (int i = 0; i < 5; ++i)
        paths << src.file(QStringLiteral("f%1.txt").arg(i), QByteArray(2000 + i, char('a' + i)));
    return paths;
}

// How many file items there are, when every one's stored copy holds its source's bytes; -1
// otherwise.
int compareCopies(TestLibrary &lib, SourceTree &src)
{
    int compared = 0;
    // Each row arrives as ID|name|ext, so splitting it works only while names contain no vertical
    // bar and have an extension, as f0.txt to f4.txt do. The copy is looked up as ID.ext in the
    // temporary directory, the source as name.ext.
    for (const QString &row : lib.rows(
             QStringLiteral("select ID, name, ext from file where type = 'FIL' order by ID"))) {
        const QStringList f = row.split(QLatin1Char('|'));
        const QString copy = lib.tmpDir() + QLatin1Char('/') + f[0] + QLatin1Char('.') + f[2];
        const QByteArray expected = test::fileBytes(src.path(f[1] + QLatin1Char('.') + f[2]));
        if (test::fileBytes(copy) != expected) {
            qWarning() << copy << "differs from its source";
            // A mismatch gives -1 rather than a smaller number, so it cannot be taken for an
            // import that kept fewer files, not even where 0 is expected.
            return -1;
        }
        ++compared;
    }
    return compared;
}

qint64 highestId(TestLibrary &lib)
{
    // The type is not filtered, because collections take their IDs from the same table as files.
    return lib.scalar(QStringLiteral("select max(ID) from file")).toLongLong();
}

QStringList filesIn(const QString &dir)
{
    // Hidden and System are needed to see the dot-named markers and parts. Subdirectories are left
    // out, and sorting by name lets two results be compared directly.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool isTmpfs(const QString &path)
{
    struct statfs fs;
    // A failing statfs counts as "not a tmpfs". The call follows symbolic links, so it tells about
    // the target of a linked directory.
    return ::statfs(QFile::encodeName(path).constData(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

} // namespace

class TestImportDurability : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Batches {f0, f1}, {f2, f3}, {f4}: one Flush hit per batch (its syncfs) where syncfs works;
    // where it is refused, one more before each copy's fdatasync.
    void flushFailuresEndTheImportAndRefusalsDoNot_data()
    {
        // An entry of 0 lets that hit succeed. With {0, EIO} the first batch is flushed and the
        // second batch's syncfs fails, so f0 and f1 are kept and the import ends at hit 2.
        QTest::addColumn<QList<int>>("flushErrors"); // the n-th Flush hit fails with entry n-1
        QTest::addColumn<int>("filesKept");
        QTest::addColumn<QString>("failedAt"); // the file the failure names; empty: none
        QTest::addColumn<QString>("failedCall");
        QTest::addColumn<qint64>("flushHits");
        QTest::newRow("every batch flushed by one syncfs")
            << QList<int>{} << 5 << QString() << QString() << qint64(3);
        QTest::newRow("syncfs fails in the second batch") << QList<int>{0, EIO} << 2 << "f3.txt"
                                                          << "syncfs" << qint64(2);
        QTest::newRow("syncfs finds the disk full in the first batch")
            << QList<int>{ENOSPC} << 0 << "f1.txt"
            << "syncfs" << qint64(1);
        QTest::newRow("syncfs fails in the last batch") << QList<int>{0, 0, EIO} << 4 << "f4.txt"
                                                        << "syncfs" << qint64(3);
        // A refusal holds for one batch, since syncfs is tried again in the next. Hit 1 is the
        // refused syncfs, hits 2 and 3 flush f0 and f1, and hits 4 and 5 are the syncfs of the
        // other two batches, which makes 5.
        QTest::newRow("syncfs refused: each copy flushed")
            << QList<int>{EINVAL} << 5 << QString() << QString() << qint64(5);
        QTest::newRow("syncfs missing: each copy flushed")
            << QList<int>{0, ENOSYS} << 5 << QString() << QString() << qint64(5);
        // A refused fdatasync does not end the import either: hits 2 and 3 are both refused, yet
        // all five files are kept.
        QTest::newRow("syncfs and fdatasync refused")
            << QList<int>{EINVAL, EINVAL, EINVAL} << 5 << QString() << QString() << qint64(5);
        QTest::newRow("syncfs refused, then a copy cannot be written")
            << QList<int>{EINVAL, 0, EIO} << 0 << "f1.txt"
            << "fdatasync" << qint64(3);
        // Hit 3 is the first copy flush of the second batch, yet the failure names f3.txt: the
        // path reported is the file at which the batch was flushed, not the one whose copy failed.
        QTest::newRow("syncfs refused, then the disk is full")
            << QList<int>{0, EOPNOTSUPP, ENOSPC} << 2 << "f3.txt"
            << "fdatasync" << qint64(3);
    }
    void flushFailuresEndTheImportAndRefusalsDoNot()
    {
        QFETCH(QList<int>, flushErrors);
        QFETCH(int, filesKept);
        QFETCH(QString, failedAt);
        QFETCH(QString, failedCall);
        QFETCH(qint64, flushHits);
        TestLibrary lib;
        SourceTree src;
        const QStringList paths = fiveFiles(src);
        FaultInjector faults;
        for (qsizetype i = 0; i < flushErrors.size(); ++i) {
            // Hits are counted from 1 and the list from 0, hence i + 1. A zero entry arms nothing.
            if (flushErrors[i])
                faults.failAt(FaultPoint::Flush, i + 1, flushErrors[i]);
        }
        Importer importer(lib.connection(), lib.path());
        // Two files make a batch, and INT_MAX keeps the clock from ending one earlier, so the
        // number of Flush hits is the same on a slow machine.
        importer.setOptions(files::ImportOptions{2, INT_MAX});
        importer.setFaultInjector(&faults);
        const ImportResult result = importer.importFiles(QStringLiteral("0"), paths);

        QCOMPARE(faults.hits(FaultPoint::Flush), flushHits);
        QCOMPARE(result.failure.has_value(), !failedAt.isEmpty());
        if (result.failure) {
            // The import ends at the hit that fails, so the last hit's entry is the error: with
            // flushHits 3 and {EINVAL, 0, EIO} it is entry 2, EIO.
            const int error = flushErrors.value(int(flushHits) - 1);
            QCOMPARE(result.failure->path, src.path(failedAt));
            QCOMPARE(result.failure->source, QStringLiteral("Import"));
            const QString start = failedCall == u"syncfs"
                                      ? QStringLiteral("Cannot write the stored copies in ") +
                                            lib.tmpDir() + QStringLiteral(": ")
                                      : QStringLiteral("Cannot write the stored copy ") +
                                            lib.tmpDir() + QLatin1Char('/');
            // A syncfs failure can only name the directory, an fdatasync failure names one copy.
            // The copy's file name is left open here, so the text is compared at its start and its
            // end.
            QVERIFY2(result.failure->description.startsWith(start) &&
                         result.failure->description.endsWith(qt_error_string(error)),
                     qPrintable(result.failure->description));
            QCOMPARE(result.failure->diskFull, error == ENOSPC);
        }
        // Files of a batch that was undone are taken out of the count again: where a copy flush
        // fails in the first batch, both files had been copied and the count is still 0.
        QCOMPARE(importer.importCount(), qint64(filesKept));
        QCOMPARE(compareCopies(lib, src), filesKept);
        QVERIFY(!lib.connection().inTransaction());
        // The failed batch's rows are undone and its copies gone: nothing is left that no row
        // names.
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // The stored copies on another file system than the database: a tmpfs, where flushing does
    // nothing (the database's own file system still flushes its commits).
    void temporaryDirectoryOnAnotherFileSystem()
    {
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/zelvik-copies-XXXXXX"));
        if (!elsewhere.isValid() || !isTmpfs(elsewhere.path()))
            QSKIP("no tmpfs at /dev/shm");
        TestLibrary lib;
        // With both directories on a tmpfs the copies would not be on a different kind of file
        // system, and the case would show nothing.
        if (isTmpfs(lib.folder()))
            QSKIP("the library is on a tmpfs itself");
        // The directory has to go first, because a link cannot be created over an existing entry.
        // From then on the library reaches the tmpfs through its usual path.
        QVERIFY(QDir(lib.tmpDir()).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), lib.tmpDir()));
        SourceTree src;
        const QStringList paths = fiveFiles(src);
        Importer importer(lib.connection(), lib.path());
        importer.setOptions(files::ImportOptions{2, INT_MAX});
        QVERIFY(!importer.importFiles(QStringLiteral("0"), paths).failure);
        QCOMPARE(compareCopies(lib, src), 5);
        // Counted through the real path, which shows that the copies went through the link. Hidden
        // files are included, so 5 also means that no marker or part stayed behind.
        QCOMPARE(filesIn(elsewhere.path()).size(), 5);
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // What an interrupted import leaves is removed; the temporary directory's other contents
    // stay, and while anyone may still be writing the library nothing is removed.
    void leftoversOfAnInterruptedImport_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nobody else at work") << "";
        QTest::newRow("an import still runs") << "import";
        QTest::newRow("another connection is writing") << "writer";
    }
    void leftoversOfAnInterruptedImport()
    {
        QFETCH(QString, meanwhile);
        TestLibrary lib;
        SourceTree src;
        Importer importer(lib.connection(), lib.path());
        // Two properly imported files come first, so the clean-up also has copies in front of it
        // that rows name and that it must keep.
        QVERIFY(!importer.importFiles(QStringLiteral("0"), fiveFiles(src).mid(0, 2)).failure);
        const qint64 top = highestId(lib);
        const QString dir = lib.tmpDir() + QLatin1Char('/');
        const auto put = [&](const QString &name) {
            QVERIFY(test::writeFileBytes(dir + name, QByteArrayLiteral("left")));
        };
        const auto id = [top](qint64 above) { return QString::number(top + above); };
        // Block 7's working copy under the name an item above the highest ID would have.
        lib.connection().execute(QStringLiteral("UPDATE file SET BlockID = ") + id(7) +
                                 QStringLiteral(" WHERE ID = ") + QString::number(top));
        // The names an interrupted import can leave are a hidden part and a copy under an ID above
        // the highest one, with or without an extension. With top at 101, id(1) is 102 and id(4)
        // is 105.
        const QStringList leftovers{QStringLiteral(".zelvik-import-4000001-3.part"),
                                    id(1) + QStringLiteral(".pdf"), id(4)};
        // Each of these comes close to a leftover's name and misses it: a marker instead of a
        // part, an ID not above the highest, a leading zero, letters among the digits, or an ID
        // still in use as a BlockID.
        const QStringList others{QStringLiteral(".zelvik-import-4000001.marker"),
                                 QStringLiteral("backup.mdb"),
                                 QStringLiteral("backup.mdb.part"),
                                 QStringLiteral("notes.txt"),
                                 QStringLiteral("2.pdf"), // names no item, but ID 2 is taken
                                 QStringLiteral("0") + id(5) + QStringLiteral(".pdf"),
                                 id(7) + QStringLiteral(".txt"),
                                 QStringLiteral("1x") + id(3)};
        for (const QString &name : leftovers + others)
            put(name);
        QVERIFY(QDir().mkpath(dir + QStringLiteral("blocks")));
        // This name would be a leftover's in the directory itself. Inside a subdirectory it must
        // stay, as must the directory below that is named like an item.
        put(QStringLiteral("blocks/") + id(2) + QStringLiteral(".txt"));
        QVERIFY(QDir().mkpath(dir + id(6)));
        // Taken before the running import's marker is added, which is why the count further down
        // subtracts one in that case.
        const QStringList before = filesIn(dir);

        int markerFd = -1;
        // Closing the descriptor also gives up the lock. The guard does so even when a failed
        // check returns early.
        const auto closeMarker = qScopeGuard([&] {
            if (markerFd >= 0)
                ::close(markerFd);
        });
        std::optional<db::Connection> other;
        std::optional<db::Transaction> writing;
        if (meanwhile == u"import") {
            put(QStringLiteral(".zelvik-import-4000002.marker"));
            markerFd =
                ::open(QFile::encodeName(dir + QStringLiteral(".zelvik-import-4000002.marker"))
                           .constData(),
                       O_RDONLY | O_CLOEXEC);
            // A flock belongs to the open file, not to the process, so this lock conflicts with
            // another open of the marker even though both happen in this one process.
            QVERIFY(markerFd >= 0 && ::flock(markerFd, LOCK_EX) == 0);
        } else if (meanwhile == u"writer") {
            // Both optionals live until the test returns, so the write transaction is still open
            // during the removal. Being declared second, it is also destroyed before its
            // connection.
            other.emplace();
            other->openPath(lib.path());
            writing.emplace(*other);
        }
        const QStringList removed = files::removeImportLeftovers(lib.connection(), lib.path());
        if (!meanwhile.isEmpty()) {
            QCOMPARE(removed, QStringList());
            QCOMPARE(filesIn(dir).size() - (meanwhile == u"import" ? 1 : 0), before.size());
            return;
        }
        // The order in which the removed names are returned is not part of what is tested, so both
        // lists are sorted.
        QStringList expected = leftovers;
        expected.sort();
        QStringList got = removed;
        got.sort();
        QCOMPARE(got, expected);
        QStringList left = before;
        for (const QString &name : leftovers)
            left.removeOne(name);
        QCOMPARE(filesIn(dir), left);
        QCOMPARE(test::fileBytes(dir + QStringLiteral("blocks/") + id(2) + QStringLiteral(".txt")),
                 QByteArrayLiteral("left"));
        QVERIFY(QFileInfo(dir + id(6)).isDir());
        QVERIFY(!lib.connection().inTransaction());
    }

    // An import starts by removing what an earlier, killed one left: the stale copy under the ID
    // that the new item gets goes, and the new copy is the new file's.
    void importStartsWithoutTheLeftoversOfAnEarlierOne()
    {
        TestLibrary lib;
        SourceTree src;
        const QStringList paths = fiveFiles(src);
        Importer importer(lib.connection(), lib.path());
        QVERIFY(!importer.importFiles(QStringLiteral("0"), paths.mid(0, 1)).failure);
        const QString first = QString::number(highestId(lib));
        const QString next = QString::number(highestId(lib) + 1);
        const QString dir = lib.tmpDir() + QLatin1Char('/');
        // The stale copy ends in .pdf and the new file in .txt, so the new copy would not
        // overwrite it. It disappears only if the import removes it on purpose.
        QVERIFY(test::writeFileBytes(dir + next + QStringLiteral(".pdf"), "stale"));
        QVERIFY(test::writeFileBytes(dir + QStringLiteral(".zelvik-import-4000003-1.part"), "x"));
        QVERIFY(!importer.importFiles(QStringLiteral("0"), paths.mid(1, 1)).failure);
        // Confirms that the new item really got the ID the stale copy was placed under; with
        // another ID the case would test nothing.
        QCOMPARE(highestId(lib), next.toLongLong());
        QCOMPARE(filesIn(dir),
                 (QStringList{first + QStringLiteral(".txt"), next + QStringLiteral(".txt")}));
        QCOMPARE(compareCopies(lib, src), 2);
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output must be included after it; without
// that the meta-object code would be missing at link time.
ZELVIK_TEST(TestImportDurability)
#include "tst_importdurability.moc"
