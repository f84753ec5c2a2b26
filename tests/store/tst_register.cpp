// The register of open libraries: indexes, paths, the open-library list and its comparison by
// the file a path names.
#include "TestLibrary.h"
#include "TestMain.h"

#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zelvik;
using zelvik::test::TestLibrary;

namespace {
// A template copy at `folder` + "/" + `relative` (folders made); returns its path.
QString library(const QTemporaryDir &folder, const QString &relative)
{
    const QString path = folder.path() + u'/' + relative;
    // Names such as "home/u/x/a.mdb" bring folders of their own, which must exist before the
    // template can be copied there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!TestLibrary::copyTemplate(path))
        QTest::qFail("cannot copy the template", __FILE__, __LINE__);
    // qFail records the failure against the running test but does not return from here by itself,
    // so the path is handed back even when the copy failed.
    return path;
}
} // namespace

// Each test that opens libraries works in its own temporary folder with its own register, so
// indexes start at 0 every time. The folder is declared before the register: locals are destroyed
// in reverse order, so the register goes first and the files under it last.
class TestLibraryRegister : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A library that opened but could not be shown is taken back: as if it had never been
    // added. Only the last index can be taken back; another one is closed.
    void withdrawTakesTheLastIndexBack()
    {
        QTemporaryDir dir;
        LibraryRegister reg;
        const QString a = library(dir, "a.mdb");
        const QString b = library(dir, "b.mdb");
        QCOMPARE(reg.add(a), qint16(0));
        QCOMPARE(reg.add(b), qint16(1));
        // Index 1 is the highest of the two, so the count falls back to 1 and the next add gets 1
        // again; close would have left the count at 2.
        reg.withdraw(1);
        QCOMPARE(reg.LIB_CNT(), qint16(1));
        QCOMPARE(reg.openLibraryList(), a + ";");
        QVERIFY(!reg.isAlreadyOpen(b));
        // Asks the connection layer as well as the register: the file itself must be let go, not
        // just its entry.
        QVERIFY(!db::Connection::isFileOpen(b));
        QCOMPARE(reg.Path(1), QString());
        QCOMPARE(reg.add(b), qint16(1));
        QVERIFY(reg.Connection(1).isOpen());
        // Index 0 is below the highest index, 1, so this acts as a close: the count stays 2, and
        // adding the same library again gives 2, not 0.
        reg.withdraw(0);
        QCOMPARE(reg.LIB_CNT(), qint16(2));
        QVERIFY(!reg.isOpen(0));
        QCOMPARE(reg.openLibraryList(), b + ";");
        QCOMPARE(reg.add(a), qint16(2));
    }

    // The stored form of the open-library list: plain paths as they always were, ";" and "\"
    // inside a path escaped, and every list read back as written.
    void libraryListRoundTrips_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("stored");
        // An empty text must read back as no paths at all, not as one empty path.
        QTest::newRow("empty list") << QStringList{} << "";
        QTest::newRow("plain paths")
            << QStringList{"/lib/a.mdb", "/lib/sub dir/b.mdb"} << "/lib/a.mdb;/lib/sub dir/b.mdb;";
        QTest::newRow("semicolon inside")
            << QStringList{"/lib/b;c.mdb", "/x.mdb"} << "/lib/b\\;c.mdb;/x.mdb;";
        QTest::newRow("backslash inside") << QStringList{"/lib/a\\b.mdb"} << "/lib/a\\\\b.mdb;";
        // The first ";" is escaped and belongs to the path; the second, bare one ends it.
        QTest::newRow("ending in a semicolon") << QStringList{"/lib/a;", "/b"} << "/lib/a\\;;/b;";
        // The two backslashes are one escaped backslash, so the ";" after them separates. A reader
        // that looked only at the character before ";" would join both paths into one.
        QTest::newRow("ending in a backslash") << QStringList{"/lib/a\\", "/b"} << "/lib/a\\\\;/b;";
        // The backslash and the semicolon are each escaped, so "\;" is stored as three backslashes
        // and a semicolon.
        QTest::newRow("backslash before a semicolon")
            << QStringList{"/a\\;b", "/c;;\\\\d"} << "/a\\\\\\;b;/c\\;\\;\\\\\\\\d;";
    }
    void libraryListRoundTrips()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, stored);
        QCOMPARE(LibraryRegister::joinLibraryList(paths), stored);
        QCOMPARE(LibraryRegister::splitLibraryList(stored), paths);
    }

    // Texts the program did not write itself (by hand, or before paths were escaped) read as
    // the plain split did: empty elements skipped, a last path without ";" kept, a backslash
    // before another character kept as it is.
    void libraryListReadsOlderTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("empty elements") << ";/a.mdb;;/b.mdb;" << QStringList{"/a.mdb", "/b.mdb"};
        QTest::newRow("no final separator") << "/a.mdb;/b.mdb" << QStringList{"/a.mdb", "/b.mdb"};
        // The backslashes stand before "b", "l" and "x", neither ";" nor another backslash, so
        // they are not escapes and stay in the path.
        QTest::newRow("lone backslash")
            << "/a\\b.mdb;C:\\lib\\x.mdb;" << QStringList{"/a\\b.mdb", "C:\\lib\\x.mdb"};
        QTest::newRow("backslash at the very end")
            << "/a.mdb;/b\\" << QStringList{"/a.mdb", "/b\\"};
    }
    void libraryListReadsOlderTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, paths);
        QCOMPARE(LibraryRegister::splitLibraryList(stored), paths);
    }

    void indexesAreHandedOutInOrderAndNeverReused()
    {
        QTemporaryDir dir;
        LibraryRegister reg;
        const QString a = library(dir, "a.mdb");
        const QString b = library(dir, "b.mdb");
        QCOMPARE(reg.add(a), qint16(0));
        QCOMPARE(reg.add(b), qint16(1));
        QCOMPARE(reg.LIB_CNT(), qint16(2));
        QCOMPARE(reg.openLibraryList(), a + ";" + b + ";");
        // Closing leaves a gap: index 0 has no path or connection any more, while index 1 and the
        // count of 2 stay as they were.
        reg.close(0);
        QVERIFY(!reg.isOpen(0));
        QCOMPARE(reg.Path(0), QString());
        QCOMPARE(reg.Path(1), b);
        QCOMPARE(reg.LIB_CNT(), qint16(2));
        QCOMPARE(reg.openLibraryList(), b + ";");
        QVERIFY(!reg.isAlreadyOpen(a));
        // Reopened: a new index, one above the highest.
        QCOMPARE(reg.add(a), qint16(2));
        QCOMPARE(reg.openLibraryList(), b + ";" + a + ";");
        QCOMPARE(reg.openIndexes(), (QList<qint16>{1, 2}));
        QVERIFY(reg.Connection(2).isOpen());
        // A closed index and one never handed out both throw here; Path answers with an empty
        // string and connectionOrNull with null instead.
        QVERIFY_THROWS_EXCEPTION(db::DbError, reg.Connection(0));
        QVERIFY_THROWS_EXCEPTION(db::DbError, reg.Connection(7));
        QCOMPARE(reg.Path(-1), QString());
        QVERIFY(reg.connectionOrNull(0) == nullptr);
    }

    void alreadyOpenComparesTheFileNamed_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("same text") << "x/a.mdb"
                                   << "x/a.mdb" << true;
        // The folder "x" exists by then, made for the first library, so the detour through ".."
        // leads to a real file.
        QTest::newRow("other spelling of the folder") << "x/a.mdb"
                                                      << "x/../x/./a.mdb" << true;
        QTest::newRow("one path ends the other") << "x/a.mdb"
                                                 << "home/u/x/a.mdb" << false;
        // Here the open path is a prefix of the other, so comparing only the beginning would
        // wrongly report a match.
        QTest::newRow("one path begins the other") << "x/a.mdb"
                                                   << "x/a.mdb.old" << false;
        // Needs a file system that tells letter case apart; elsewhere both names would be one
        // file.
        QTest::newRow("letter case differs") << "x/a.mdb"
                                             << "x/A.mdb" << false;
    }
    void alreadyOpenComparesTheFileNamed()
    {
        QFETCH(QString, open);
        QFETCH(QString, other);
        QFETCH(bool, same);
        QTemporaryDir dir;
        LibraryRegister reg;
        reg.add(library(dir, open));
        // Only a different library needs a file of its own; in the "same" rows the other spelling
        // already names the first file.
        if (!same)
            library(dir, other);
        QCOMPARE(reg.isAlreadyOpen(dir.path() + u'/' + other), same);
        if (!same) {
            // Both open side by side; closing one removes only its own entry.
            QCOMPARE(reg.add(dir.path() + u'/' + other), qint16(1));
            reg.close(0);
            QCOMPARE(reg.openPaths(), QStringList{dir.path() + u'/' + other});
        }
    }

    void symbolicLinkNamesTheSameFile()
    {
        QTemporaryDir dir;
        LibraryRegister reg;
        const QString real = library(dir, "real.mdb");
        const QString link = dir.path() + "/link.mdb";
        QVERIFY(QFile::link(real, link));
        reg.add(real);
        QVERIFY(reg.isAlreadyOpen(link));
        QVERIFY(LibraryRegister::sameFile(real, link));
        // A path with no file behind it is not the same file as an existing one, even in the same
        // folder.
        QVERIFY(!LibraryRegister::sameFile(real, dir.path() + "/missing.mdb"));
    }

    void failedOpenLeavesTheRegisterAsItWas()
    {
        QTemporaryDir dir;
        LibraryRegister reg;
        const QString good = library(dir, "good.mdb");
        reg.add(good);
        const QString junk = dir.path() + "/junk.mdb";
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        // Closed before the add so that the junk bytes are written out and the register meets a
        // full file that is no database.
        file.close();
        QVERIFY_THROWS_EXCEPTION(db::DbError, reg.add(junk));
        QVERIFY_THROWS_EXCEPTION(db::DbError, reg.add(dir.path() + "/missing.mdb"));
        QCOMPARE(reg.LIB_CNT(), qint16(1));
        QCOMPARE(reg.openLibraryList(), good + ";");
        // Neither failed add used up an index: the next library gets 1, not 3.
        QCOMPARE(reg.add(library(dir, "next.mdb")), qint16(1));
    }

    void pathsTheConnectionTextCannotCarryStillOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("semicolon") << "a;b.mdb";
        // Placed unescaped in a text whose parts are separated by ";", the rest of this name would
        // read as a Mode setting.
        QTest::newRow("mode inside") << "a; Mode=Read.mdb";
        QTest::newRow("data source inside") << "x;Data Source=y.mdb";
        QTest::newRow("blanks at the end") << "lib.mdb  ";
        QTest::newRow("non-ASCII") << QString::fromUtf8("bibliothèque ž.mdb");
    }
    void pathsTheConnectionTextCannotCarryStillOpen()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        LibraryRegister reg;
        const QString path = library(dir, name);
        QCOMPARE(reg.add(path), qint16(0));
        QCOMPARE(reg.Path(0), path);
        // Checks which file the connection really opened, since a cut or trimmed name could lead
        // to another one.
        QVERIFY(LibraryRegister::sameFile(reg.Connection(0).path(), path));
        // It opened read/write: the library can be changed.
        reg.Connection(0).execute("UPDATE file SET name = 'x' WHERE ID = 0");
    }

    void connectionTextIsTheLibrarysForm()
    {
        QCOMPARE(LibraryRegister::connectionText("/l/a.mdb"),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;"
                                "Data Source=/l/a.mdb; Mode=Read|Write"));
        // The path must come back without the "; Mode=Read|Write" that follows it.
        QCOMPARE(db::Connection::dataSourceOf(LibraryRegister::connectionText("/l/a.mdb")),
                 QStringLiteral("/l/a.mdb"));
    }

    void closeAllKeepsTheOpenLibraryList()
    {
        QTemporaryDir dir;
        LibraryRegister reg;
        const QString a = library(dir, "a.mdb");
        reg.add(a);
        // Unlike close, which drops the path from the list, closeAll ends the connections and
        // clears the paths by index but leaves the list text readable afterwards.
        reg.closeAll();
        QVERIFY(!reg.isOpen(0));
        QCOMPARE(reg.Path(0), QString());
        QCOMPARE(reg.openLibraryList(), a + ";");
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included after it, where the
// class is already defined.
ZELVIK_TEST(TestLibraryRegister)
#include "tst_register.moc"
