// The import on a disk that fills up: a small tmpfs holds the library and its stored copies,
// pre-filled to several levels or filled up by "another program" while the import runs. Every
// item the import counted must then be in the library with its copy, and the message must say
// how many there are.
#include "LibraryCheck.h"
#include "MainWindowFixture.h"
#include "SmallDisk.h"
#include "SourceTree.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "files/Importer.h"
#include "files/frmImportFiles.h"
#include "shell/frmMain.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace zelvik;
using db::FaultInjector;
using db::FaultPoint;
using test::MainWindowFixture;
using test::SmallDisk;
using test::SourceTree;

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// "3x512K,1x9M": counts and sizes of the source files, in that order.
QStringList makeSources(SourceTree &src, const QString &layout)
{
    QStringList paths;
    for (const QString &part : layout.split(u',')) {
        const qsizetype x = part.indexOf(u'x');
        const int count = part.left(x).toInt();
        QString size = part.mid(x + 1);
        const qint64 unit = size.endsWith(u'M') ? MiB : KiB;
        size.chop(1);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("f%1.bin").arg(paths.size(), 2, 10, QChar(u'0'));
            paths << src.file(name, QByteArray(size.toLongLong() * unit, char('a' + paths.size())));
        }
    }
    return paths;
}

// The first column of the rows of `sql`, joined.
QString query(db::Connection &connection, const char *sql)
{
    QString result;
    sqlite3_exec(
        connection.handle(), sql,
        [](void *out, int, char **values, char **) {
            *static_cast<QString *>(out) += QString::fromUtf8(values[0] ? values[0] : "NULL");
            return 0;
        },
        &result, nullptr);
    return result;
}

} // namespace

class TestImportDiskFull : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsWhatWasCountedAndSaysHowMuch_data()
    {
        QTest::addColumn<QString>("sources");
        QTest::addColumn<qint64>("room");    // free bytes when the import starts, -1: all of it
        QTest::addColumn<QString>("fillAt"); // the step at which the disk is filled up
        QTest::addColumn<qint64>("ordinal");
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("minKept");
        QTest::addColumn<int>("maxKept");
        const qint64 file = 512 * KiB;
        const qint64 slack = 256 * KiB; // less than a file, more than one item's rows need
        // Pre-filled: the import stops where the room ends.
        QTest::newRow("room for none") << "16x512K" << 64 * KiB << "" << 0LL << 256 << 0 << 0;
        QTest::newRow("room for one") << "16x512K" << file + slack << "" << 0LL << 256 << 1 << 1;
        QTest::newRow("room for a few")
            << "16x512K" << 3 * file + slack << "" << 0LL << 256 << 2 << 3;
        QTest::newRow("room for many")
            << "16x512K" << 12 * file + slack << "" << 0LL << 256 << 11 << 12;
        QTest::newRow("room for many, small batches")
            << "16x512K" << 12 * file + slack << "" << 0LL << 3 << 11 << 12;
        // Hundreds of small files in one batch: its rows need new pages at the commit.
        QTest::newRow("room for many small files")
            << "300x4K" << 1 * MiB << "" << 0LL << 256 << 150 << 250;
        QTest::newRow("room for all") << "16x512K" << -1LL << "" << 0LL << 256 << 16 << 16;
        // Filled up while the import runs (by another program): a copy meets ENOSPC half-way,
        // a statement or a commit SQLITE_FULL.
        QTest::newRow("filled during a large copy")
            << "2x512K,1x9M,2x512K" << -1LL << "copy" << 3LL << 256 << 2 << 2;
        // (The kernel may copy the whole file before the seam runs: then the copy is complete and
        // the next file finds no room.)
        QTest::newRow("filled during a copy") << "6x512K" << -1LL << "copy" << 3LL << 256 << 2 << 3;
        QTest::newRow("filled before a batch's first statement")
            << "6x512K" << -1LL << "statement" << 4LL << 1 << 1 << 1;
        QTest::newRow("filled before a commit")
            << "6x512K" << -1LL << "commit" << 2LL << 2 << 2 << 4;
    }
    void keepsWhatWasCountedAndSaysHowMuch()
    {
        QFETCH(QString, sources);
        QFETCH(qint64, room);
        QFETCH(QString, fillAt);
        QFETCH(qint64, ordinal);
        QFETCH(int, batch);
        QFETCH(int, minKept);
        QFETCH(int, maxKept);

        SmallDisk disk(16 * MiB);
        if (!disk.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + disk.error()));
        const QString path = disk.path() + QStringLiteral("/library.mdb");
        QVERIFY(test::TestLibrary::copyTemplate(path));
        SourceTree src;
        const QStringList paths = makeSources(src, sources);

        MainWindowFixture w;
        const qint16 lib = w.main().LIB_CNT();
        QVERIFY(w.main().AddLibrary(path, {}));
        if (room >= 0)
            QVERIFY(disk.leaveRoom(room));

        frmImportFiles dialog(w.main().libraries(), *w.main().tvTreeView);
        dialog.setOptions(files::ImportOptions{batch, INT_MAX});
        FaultInjector faults;
        if (!fillAt.isEmpty()) {
            const FaultPoint step = fillAt == u"copy"        ? FaultPoint::Copy
                                    : fillAt == u"statement" ? FaultPoint::Statement
                                                             : FaultPoint::Commit;
            faults.setAction([&disk, step, ordinal](FaultPoint point, qint64 hit) {
                if (point == step && hit == ordinal)
                    disk.fillUp();
            });
            dialog.setFaultInjector(&faults);
        }
        const bool fullDisk = minKept < paths.size();
        if (fullDisk)
            w.prompts().queueMessage(MsgResult::OK);
        dialog.ImportFiles(lib, QStringLiteral("0"), paths);

        db::Connection &connection = w.main().Connection(lib);
        QVERIFY(!connection.inTransaction());
        const int kept = query(connection, "SELECT count(*) FROM file WHERE type = 'FIL'").toInt();
        // Every item counted is stored, with its copy; nothing else was left behind.
        QCOMPARE(dialog.ImportCnt, qint64(kept));
        QCOMPARE(test::libraryProblems(connection, path), QStringList());
        QCOMPARE(query(connection, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QVERIFY2(kept >= minKept && kept <= maxKept, qPrintable(QString::number(kept)));
        // On a disk that only this import fills, nothing the window ever counted is lost: its
        // caption shows the last count it made.
        if (fillAt.isEmpty())
            QCOMPARE(dialog.windowTitle(), kept ? QStringLiteral("Imported %1 files").arg(kept)
                                                : QStringLiteral("Message"));
        if (!fullDisk) {
            QVERIFY(w.prompts().records().isEmpty());
            return;
        }
        QCOMPARE(w.prompts().records().size(), 1);
        const test::PromptRecord &message = w.prompts().records().first();
        QCOMPARE(message.text, QStringLiteral("The disk is full: %1 files were imported, the rest "
                                              "were not.")
                                   .arg(kept));
        QCOMPARE(message.icon, MsgIcon::Warning);
    }
};

ZELVIK_TEST(TestImportDiskFull)
#include "tst_importdiskfull.moc"
