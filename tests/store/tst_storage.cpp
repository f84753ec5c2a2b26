// Binary streams into and out of blob fields, and compaction.

#include "DbErrorCode.h"
#include "FileBytes.h"
#include "SeedLibrary.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/BinaryStream.h"
#include "store/engine/Compact.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QFile>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::errorCode;
using zelvik::test::fileBytes;
using zelvik::test::TestLibrary;
using zelvik::test::writeFileBytes;

namespace {

// Yields 256 × repeat bytes running 0x00 to 0xFF over and over, so a stream that stopped at a zero
// byte or translated line ends would come back different.
QByteArray everyByte(int repeat)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes.repeated(repeat);
}

} // namespace

// The tests take one path both ways: a file is loaded into a field and stored by the recordset's
// update(), then the field is saved to a file. Each test builds its own TestLibrary, so the rows
// and files of one are not seen by another.
class TestBinaryStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileIntoBlockAndBack()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        const QByteArray content = everyByte(4096); // 1 MiB with every byte value
        const QString source = lib.tmpDir() + QStringLiteral("/7.pdf");
        QVERIFY(writeFileBytes(source, content));
        {
            // No row is added here: the update needs the seeded row with BlockID 7. The scope ends
            // this recordset before the next one opens, so the bytes compared below are read by a
            // new query and not from this one's field.
            Recordset rs;
            rs.open(QStringLiteral("select * from block where BlockID=7"), lib.connection());
            loadFileIntoField(rs, QStringLiteral("block"), source);
            rs.update();
        }
        Recordset rs;
        rs.open(QStringLiteral("select * from block where BlockID=7"), lib.connection(),
                CursorType::Keyset, LockType::ReadOnly);
        QCOMPARE(rs.value(QStringLiteral("block")).toByteArray(), content);
        const QString target = lib.tmpDir() + QStringLiteral("/copy.pdf");
        saveFieldToFile(rs, QStringLiteral("block"), target);
        QCOMPARE(fileBytes(target), content);
        // Saving again replaces the file whole.
        BinaryStream small;
        small.write("xy");
        small.saveToFile(target);
        QCOMPARE(fileBytes(target), QByteArray("xy"));
        // The two files are 7.pdf and copy.pdf.
        QCOMPARE(QDir(lib.tmpDir()).entryList(QDir::Files).size(), 2); // no temporary left over
    }

    // NULL does not survive the round trip: it is saved as a file of zero bytes, and loading that
    // file stores an empty blob, for which typeof gives 'blob' and not 'null'.
    void emptyAndNullFields()
    {
        TestLibrary lib;
        lib.connection().execute(
            QStringLiteral("INSERT INTO block (BlockID, block) VALUES (1, NULL)"));
        Recordset rs;
        rs.open(QStringLiteral("select * from block where BlockID=1"), lib.connection());
        const QString target = lib.tmpDir() + QStringLiteral("/1");
        saveFieldToFile(rs, QStringLiteral("block"), target);
        // QFileInfo gives size 0 for a missing file too. The load that follows settles it, since
        // loading a missing file throws.
        QCOMPARE(QFileInfo(target).size(), 0);
        loadFileIntoField(rs, QStringLiteral("block"), target);
        rs.update();
        QCOMPARE(lib.scalar(QStringLiteral("select typeof(block) from block")).toString(),
                 QStringLiteral("blob"));
    }

    void failuresNameTheFile()
    {
        TestLibrary lib;
        BinaryStream stream;
        const QString missing = lib.tmpDir() + QStringLiteral("/missing.bin");
        try {
            stream.loadFromFile(missing);
            QFAIL("read a missing file");
        } catch (const DbError &e) {
            QCOMPARE(e.source(), QStringLiteral("BinaryStream"));
            QVERIFY(e.description().contains(missing));
        }
        stream.write("abc");
        const QString existing = lib.tmpDir() + QStringLiteral("/there.bin");
        QVERIFY(writeFileBytes(existing, "old"));
        // CreateNotExist must fail before it touches the file, hence the check that "old" is still
        // there.
        QVERIFY(errorCode([&] {
                    stream.saveToFile(existing, BinaryStream::SaveMode::CreateNotExist);
                }) != 0);
        QCOMPARE(fileBytes(existing), QByteArray("old"));
        // Saving does not create missing parent folders; it fails instead.
        QVERIFY(errorCode([&] {
                    stream.saveToFile(lib.tmpDir() + QStringLiteral("/no/such/dir/x"));
                }) != 0);
    }
};

// compactDatabase reads one file and writes another, so putting the result in place of the library
// is left to the caller. The tests hold it to its conditions: the source is closed, the target
// does not exist yet, and a failure leaves no target behind.
class TestCompact : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void compactedCopyKeepsEveryRowAndId()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        const QString before =
            lib.rows(QStringLiteral("select * from file order by ID")).join(u'\n');
        lib.connection().execute(QStringLiteral("DELETE FROM file WHERE ID = 106"));
        const QString kept = lib.rows(QStringLiteral("select * from file order by ID")).join(u'\n');
        // Shows that row 106 was there to delete; without it the check on the next ID would prove
        // nothing.
        QVERIFY(before != kept);
        const QByteArray original = fileBytes(lib.path());
        // Needed before compacting, which refuses a library that is still open with SQLITE_BUSY.
        lib.closeConnection();
        const QString target = lib.folder() + QStringLiteral("/temp.mdb");
        compactDatabase(lib.path(), target);
        QCOMPARE(fileBytes(lib.path()), original); // the source is never changed
        // Reports damage by throwing, so the bare call is itself a check.
        checkLibraryFile(target);

        TestLibrary::copyTemplate(lib.path());
        // QFile::rename does not overwrite, so the path must be free before the compacted file can
        // take it.
        QVERIFY(QFile::remove(lib.path()));
        QVERIFY(QFile::rename(target, lib.path()));
        lib.reopen();
        QCOMPARE(lib.rows(QStringLiteral("select * from file order by ID")).join(u'\n'), kept);
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation")).toInt(), 11);
        QCOMPARE(lib.scalar(QStringLiteral("select block from block")).toByteArray(),
                 QByteArray("abc"));
        // The counter is kept: 106 is not handed out again.
        QCOMPARE(zelvik::myDB::NewItem(lib.connection(), QStringLiteral("0"), QStringLiteral("n"),
                                       QStringLiteral("GRO"), {}),
                 QStringLiteral("107"));
    }

    void refusesAnOpenLibraryAndAnExistingTarget()
    {
        TestLibrary lib;
        const QString target = lib.folder() + QStringLiteral("/temp.mdb");
        QCOMPARE(errorCode([&] { compactDatabase(lib.path(), target); }), SQLITE_BUSY);
        QVERIFY(!QFileInfo::exists(target));
        // With the source closed, the existing target is the only reason left to refuse, which
        // gives the second call a different code.
        lib.closeConnection();
        QVERIFY(writeFileBytes(target, "old scratch"));
        QCOMPARE(errorCode([&] { compactDatabase(lib.path(), target); }), SQLITE_CANTOPEN);
        QCOMPARE(fileBytes(target), QByteArray("old scratch"));
    }

    void damagedSourceLeavesNoTarget()
    {
        TestLibrary lib;
        lib.closeConnection();
        {
            QFile f(lib.path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cutting off the second half keeps the header at the start, so SQLite still
            // recognises a database but finds pages missing: SQLITE_CORRUPT and not SQLITE_NOTADB.
            // The scope closes the file before compaction opens it.
            QVERIFY(f.resize(f.size() / 2));
        }
        const QString target = lib.folder() + QStringLiteral("/temp.mdb");
        try {
            compactDatabase(lib.path(), target);
            QFAIL("compacted a damaged library");
        } catch (const DbError &e) {
            QCOMPARE(e.source(), QStringLiteral("Compact"));
            QCOMPARE(e.code(), SQLITE_CORRUPT);
        }
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(errorCode([&] { checkLibraryFile(lib.path()); }), SQLITE_CORRUPT);
    }
};

ZELVIK_TEST(TestBinaryStream)
ZELVIK_TEST(TestCompact)
#include "tst_storage.moc"
