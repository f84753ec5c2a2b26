// The import without a window: rows, stored copies, links, folders as collections, names the
// file system allows, Cancel at every level, failures and crashes that leave the library
// consistent.
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "SourceTree.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "WriteProtection.h"
#include "files/FileError.h"
#include "files/ImportMarker.h"
#include "files/Importer.h"
#include "shell/frmMain.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelvik;
using db::FaultInjector;
using db::FaultPoint;
using files::Importer;
using files::ImportResult;
using test::libraryProblems;
using test::SourceTree;
using test::TestLibrary;

// Lets the data tables carry a FaultPoint as a column and QFETCH read it back. The macro has to
// stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(zelvik::db::FaultPoint)

namespace {

// Records what the import tells its window; cancels at the n-th proceed() when asked.
struct Recorder : files::ImportObserver
{
    // 0 never cancels; n makes the n-th question the first one answered with no.
    int cancelAt = 0;
    int proceeds = 0;
    QStringList started;
    QStringList progressed;
    QStringList collections;
    QStringList missing;
    QList<qint64> imported;

    // With cancelAt 3 the first two calls return true, the third and later ones false. With
    // cancelAt 0 the first condition decides alone and proceeds is not counted up.
    bool proceed() override { return cancelAt == 0 || ++proceeds < cancelAt; }
    void fileStarting(const QString &path) override { started << path; }
    void progress(qint64 done, qint64 total, qint64 importCnt) override
    {
        // Written as done/total (count), so "2/3 (2)" is two of three paths done at this level
        // with two items counted in the whole import.
        progressed << QStringLiteral("%1/%2 (%3)").arg(done).arg(total).arg(importCnt);
    }
    void fileImported(qint64 importCnt) override { imported << importCnt; }
    void collectionAdded(const QString &parentId, const QString &id, const QString &name) override
    {
        // Written as parent>ID name, so a collection Docs with ID 101 under the root appears as
        // "0>101 Docs".
        collections << parentId + QLatin1Char('>') + id + QLatin1Char(' ') + name;
    }
    void pathMissing(const QString &path) override { missing << path; }
};

// Batches by count only, so that no test depends on the clock.
files::ImportOptions batchesOf(int files)
{
    return files::ImportOptions{files, INT_MAX};
}

QString idOf(TestLibrary &lib, const QString &name, const QString &type)
{
    // The result is empty when there is no such item, which tests use to check that a collection
    // is absent.
    return test::idOf(lib.connection(), name, type);
}

int countOf(TestLibrary &lib, const QString &type)
{
    // The template library has no FIL rows but two GRO rows, so a count of files can be compared
    // as it is, while a count of collections has to allow for those two.
    return lib.scalar(QStringLiteral("select count(*) from file where type = '%1'").arg(type))
        .toInt();
}

// A tree of two folders and five files for the import run at every fault: Docs (a, b, Sub (c)),
// then d and e; imported in batches of two.
QStringList sweepTree(SourceTree &src)
{
    // The files are created in nested folders, but just the three top paths are returned; a, b and
    // c are found by walking through Docs.
    for (const char *name : {"Docs/a.txt", "Docs/b.txt", "Docs/Sub/c.txt", "d.txt", "e.txt"})
        src.file(QLatin1String(name), QByteArray(3000, 'q'));
    return {src.path(QStringLiteral("Docs")), src.path(QStringLiteral("d.txt")),
            src.path(QStringLiteral("e.txt"))};
}

// The run that counts the steps and the runs that fail them all come through here. They must share
// the same tree and batch size, or hit n of one would not be the same step as hit n of the other.
ImportResult importSweepTree(TestLibrary &lib, const QStringList &paths, FaultInjector &faults)
{
    Importer importer(lib.connection(), lib.path());
    importer.setOptions(batchesOf(2));
    importer.setFaultInjector(&faults);
    return importer.importFiles(QStringLiteral("0"), paths);
}

QByteArray storedCopy(TestLibrary &lib, const QString &name)
{
    // The name is the item's ID with its extension, if it has one, not the name of the source.
    return test::fileBytes(lib.tmpDir() + QLatin1Char('/') + name);
}

} // namespace

// Each test builds its own library and source tree, so IDs and counts start from the same
// template: three rows in file and three in FileRelation. The literal numbers in the checks rest
// on that.
class TestImporter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folderWithTwoFilesAndEmptySubfolder()
    {
        TestLibrary lib;
        SourceTree src;
        src.file(QStringLiteral("Docs/a.pdf"), "AAAA");
        src.file(QStringLiteral("Docs/b.txt"), "BB");
        // A folder without entries must still become a collection, although no file inside it ever
        // causes a link to be made.
        src.folder(QStringLiteral("Docs/Empty"));
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        // Far more than the two files, so the whole import is one batch.
        importer.setOptions(batchesOf(256));

        const ImportResult result =
            importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Docs"))});
        QVERIFY(!result.failure);
        QVERIFY(!result.cancelled);
        // Collections count as items too: Docs, a, b and Empty make 4.
        QCOMPARE(importer.importCount(), qint64(4));

        const QString docs = idOf(lib, QStringLiteral("Docs"), QStringLiteral("GRO"));
        const QString empty = idOf(lib, QStringLiteral("Empty"), QStringLiteral("GRO"));
        QCOMPARE(
            lib.rows(QStringLiteral("select ParentID from FileRelation where ChildID = ") + docs),
            QStringList{QStringLiteral("0")});
        QCOMPARE(
            lib.rows(QStringLiteral("select ParentID from FileRelation where ChildID = ") + empty),
            QStringList{docs});
        // The expected order a, b, Empty ignores case. A comparison by bytes would put the capital
        // E first, so the result relies on how the name column sorts.
        QCOMPARE(lib.rows(QStringLiteral("select name from file inner join FileRelation on "
                                         "file.ID = FileRelation.ChildID where ParentID = ") +
                          docs + QStringLiteral(" order by name")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Empty")}));
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation where ParentID = ") +
                            empty)
                     .toInt(),
                 0);
        // Files first, then the subfolder; the enclosing level's count comes back at the end.
        QCOMPARE(rec.progressed,
                 (QStringList{QStringLiteral("1/3 (1)"), QStringLiteral("2/3 (2)"),
                              QStringLiteral("3/3 (3)"), QStringLiteral("1/1 (4)")}));
        // Two calls for four items: collections raise the count but are announced through
        // collectionAdded instead.
        QCOMPARE(rec.imported, (QList<qint64>{1, 2}));
        // The parent has to be announced before its child, because whoever builds a tree from
        // these calls needs the parent's node first.
        QCOMPARE(rec.collections,
                 (QStringList{QStringLiteral("0>") + docs + QStringLiteral(" Docs"),
                              docs + QLatin1Char('>') + empty + QStringLiteral(" Empty")}));

        const QString a = idOf(lib, QStringLiteral("a"), QStringLiteral("FIL"));
        QCOMPARE(storedCopy(lib, a + QStringLiteral(".pdf")), QByteArray("AAAA"));
        // The statements are compared as text, so spacing counts, down to the two blanks before
        // VALUES. A change to how the import words them has to be repeated here.
        const QStringList sql = lib.executedSql();
        for (const QString &id : {a, idOf(lib, QStringLiteral("b"), QStringLiteral("FIL"))}) {
            QVERIFY(sql.contains(QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID)  "
                                                "VALUES (") +
                                 docs + QLatin1Char(',') + id + QLatin1Char(')')));
            QVERIFY(sql.contains(QStringLiteral("UPDATE file SET linknum = linknum + 1 WHERE ID=") +
                                 id));
        }
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void fileRowHoldsTheSourcesFacts()
    {
        TestLibrary lib;
        SourceTree src;
        // The explicit length is needed because the text contains a nul: 19 bytes before it, the
        // nul itself and 10 after it make 30. Without the length the array would end at the nul.
        // The row's FileSize must be the same 30.
        const QByteArray content("%PDF-1.4 some bytes\0with a nul", 30);
        const QString path = src.file(QStringLiteral("x/a.b.pdf"), content);
        const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7));
        {
            // The time can only be set on an open file, and the block closes it before the import
            // reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        // Taken before the import so that a run across midnight passes with either day.
        const QDate before = QDate::currentDate();
        Importer importer(lib.connection(), lib.path());
        // The target is the template's collection 3 instead of the root, so the link checked below
        // cannot be right by a default of 0.
        QVERIFY(!importer.importFiles(QStringLiteral("3"), {path}).failure);

        const QString id = idOf(lib, QStringLiteral("a.b"), QStringLiteral("FIL"));
        QVERIFY(!id.isEmpty());
        // The name is cut at the last dot, the path is the folder without the file name, and
        // linknum is 1 because the new item has exactly one parent.
        QCOMPARE(lib.rows(QStringLiteral("select name, path, ext, status, linknum, type, FileSize "
                                         "from file where ID = ") +
                          id),
                 QStringList{QStringLiteral("a.b|") + src.path(QStringLiteral("x")) +
                             QStringLiteral("|pdf|0|1|FIL|30")});
        const auto date = [&](const char *column) {
            return lib
                .scalar(QStringLiteral("select %1 from file where ID = %2")
                            .arg(QLatin1String(column), id))
                .toDateTime();
        };
        QCOMPARE(date("FileModifyDate"), modified);
        // The import date is a day with its time at 00:00, not the moment of the import.
        const QDateTime importDate = date("ImportDate");
        QVERIFY(importDate == QDateTime(before, QTime(0, 0)) ||
                importDate == QDateTime(QDate::currentDate(), QTime(0, 0)));
        // The birth time where the file system keeps one, else the modification time.
        const QDateTime born = QFileInfo(path).birthTime();
        // Compared in whole seconds, because the file system's birth time can be finer than that.
        QCOMPARE(date("CreateDate").toSecsSinceEpoch(),
                 born.isValid() ? born.toSecsSinceEpoch() : modified.toSecsSinceEpoch());
        QCOMPARE(lib.rows(QStringLiteral("select ParentID, delFlag from FileRelation where "
                                         "ChildID = ") +
                          id),
                 QStringList{QStringLiteral("3|false")});
        QCOMPARE(storedCopy(lib, id + QStringLiteral(".pdf")), content);
    }

    void namesTheFileSystemAllows_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        // The last dot separates name and extension, so a.b.pdf gives a.b and pdf.
        QTest::newRow("several dots") << "a.b.pdf"
                                      << "a.b"
                                      << "pdf";
        QTest::newRow("no extension") << "README"
                                      << "README"
                                      << "";
        // The same rule applied to a leading dot: nothing stands before it, so the name is empty
        // and the rest is the extension.
        QTest::newRow("only an extension") << ".profile"
                                           << ""
                                           << "profile";
        // The extension is empty here as well, so the row and the stored copy look like those of a
        // file without any dot; the dot itself is kept nowhere.
        QTest::newRow("trailing dot") << "trailing."
                                      << "trailing"
                                      << "";
        // TestLibrary::rows joins columns with this very character, which is why the checks below
        // read name and ext one at a time.
        QTest::newRow("vertical bar") << "a|b.pdf"
                                      << "a|b"
                                      << "pdf";
        QTest::newRow("semicolon") << "x;y.txt"
                                   << "x;y"
                                   << "txt";
        // Quotes have to survive being put into an SQL statement, where a bare apostrophe would
        // end the text.
        QTest::newRow("quotes") << "O'Brien \"draft\".doc"
                                << "O'Brien \"draft\""
                                << "doc";
        QTest::newRow("newline") << "two\nlines.txt"
                                 << "two\nlines"
                                 << "txt";
        QTest::newRow("leading dash") << "-rf.pdf"
                                      << "-rf"
                                      << "pdf";
        QTest::newRow("non-latin")
            << QString::fromUtf8("Über ženy.pdf") << QString::fromUtf8("Über ženy") << "pdf";
    }
    void namesTheFileSystemAllows()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        TestLibrary lib;
        SourceTree src;
        // The file's content is its own name, so each row of the table compares different bytes.
        const QString path = src.file(fileName, fileName.toUtf8());
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        QVERIFY(!importer.importFiles(QStringLiteral("0"), {path}).failure);
        QVERIFY(rec.missing.isEmpty());

        const QString id =
            lib.scalar(QStringLiteral("select max(ID) from file where type = 'FIL'")).toString();
        QCOMPARE(lib.scalar(QStringLiteral("select name from file where ID = ") + id).toString(),
                 name);
        QCOMPARE(lib.scalar(QStringLiteral("select ext from file where ID = ") + id).toString(),
                 ext);
        // Without an extension the stored copy is named by the bare ID, with no dot after it.
        QCOMPARE(storedCopy(lib, ext.isEmpty() ? id : id + QLatin1Char('.') + ext),
                 fileName.toUtf8());
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void nameThatIsNotUtf8ImportsAsItself()
    {
        TestLibrary lib;
        SourceTree src;
        // In UTF-8, \xe9 would have to be followed by continuation bytes and \xff never occurs, so
        // this name cannot be decoded as it stands.
        const QByteArray raw("caf\xe9-\xff.pdf");
        const QByteArray native = src.rawFile(QStringLiteral("Latin1"), raw, "latin-1 named");
        // QTemporaryDir cannot remove a name Qt cannot decode.
        const auto cleanup = qScopeGuard([&] { ::unlink(native.constData()); });
        Importer importer(lib.connection(), lib.path());
        // The folder is passed rather than the file, so the importer has to get the undecodable
        // name from its own listing and still open the file by it.
        QVERIFY(!importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Latin1"))})
                     .failure);
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), 1);
        const QString id =
            lib.scalar(QStringLiteral("select max(ID) from file where type = 'FIL'")).toString();
        QCOMPARE(storedCopy(lib, id + QStringLiteral(".pdf")), QByteArray("latin-1 named"));
        // The row holds the name as Qt decodes it. The four characters cut off are ".pdf", which
        // is kept in ext.
        QCOMPARE(lib.scalar(QStringLiteral("select name from file where ID = ") + id).toString(),
                 QFile::decodeName(raw).chopped(4));
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void sameFileTwiceGivesTwoItems()
    {
        TestLibrary lib;
        SourceTree src;
        const QString path = src.file(QStringLiteral("twice.pdf"), "same");
        Importer importer(lib.connection(), lib.path());
        // The import does not look for duplicates: one path given twice is two items, each with
        // its own row and its own copy.
        QVERIFY(!importer.importFiles(QStringLiteral("0"), {path, path}).failure);
        const QStringList ids =
            lib.rows(QStringLiteral("select ID from file where type = 'FIL' order by ID"));
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0] != ids[1]);
        for (const QString &id : ids)
            QCOMPARE(storedCopy(lib, id + QStringLiteral(".pdf")), QByteArray("same"));
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void missingPathIsReportedOnceAndTheOthersImported()
    {
        TestLibrary lib;
        SourceTree src;
        const QString missing = src.path(QStringLiteral("gone.pdf"));
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        const ImportResult result =
            importer.importFiles(QStringLiteral("0"), {src.file(QStringLiteral("a.txt")), missing,
                                                       src.file(QStringLiteral("b.txt"))});
        QVERIFY(!result.failure);
        // The list is compared whole, so a second report of the same path would fail the test.
        QCOMPARE(rec.missing, QStringList{missing});
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), 2);
        QCOMPARE(importer.importCount(), qint64(2));
        // The bar does not reach its end.
        QCOMPARE(rec.progressed.last(), QStringLiteral("2/3 (2)"));
        // What came before the message was committed before it was shown.
        QVERIFY(!lib.connection().inTransaction());
    }

    void otherKindsOfEntriesAreNotFiles()
    {
        TestLibrary lib;
        SourceTree src;
        src.file(QStringLiteral("Docs/.hidden"), "hidden files count");
        const QString pipe = src.path(QStringLiteral("Docs/pipe"));
        // A FIFO has no writer here, so opening it for reading in the ordinary way would hang the
        // whole test.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        src.link(QStringLiteral("Docs/dangling"), QStringLiteral("/nonexistent/target"));
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        // A FIFO must neither be read (it would block) nor end the import.
        QVERIFY(!importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Docs")), pipe})
                     .failure);
        // Docs and .hidden make 2. The pipe and the dangling link add nothing.
        QCOMPARE(importer.importCount(), qint64(2));
        QCOMPARE(lib.rows(QStringLiteral("select name, ext from file where type = 'FIL'")),
                 QStringList{QStringLiteral("|hidden")});
        // Inside a folder, entries that are neither files nor folders are passed over silently. A
        // path the caller named itself is reported, so the same pipe appears once, for the second
        // argument.
        QCOMPARE(rec.missing, QStringList{pipe});
    }

    void symbolicLinkLoopIsNotEnteredAgain()
    {
        TestLibrary lib;
        SourceTree src;
        src.file(QStringLiteral("Docs/f.txt"));
        src.file(QStringLiteral("Other/o.txt"));
        // One link leads back to an ancestor and the next one to the folder that contains it.
        // Followed blindly, either would make the import go round without end.
        src.link(QStringLiteral("Docs/Sub/up"), src.path(QStringLiteral("Docs")));
        src.link(QStringLiteral("Docs/Sub/self"), QStringLiteral("."));
        // A link to a folder outside the recursion stack is imported like a folder.
        src.link(QStringLiteral("Docs/ref"), src.path(QStringLiteral("Other")));
        Importer importer(lib.connection(), lib.path());
        QVERIFY(
            !importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Docs"))}).failure);
        // IDs from 100 up leave out the template's own collections. The linked folder appears as
        // ref, the name of the link, not as Other, the name of its target.
        QCOMPARE(
            lib.rows(QStringLiteral("select name from file where type = 'GRO' and ID >= 100 "
                                    "order by name")),
            (QStringList{QStringLiteral("Docs"), QStringLiteral("ref"), QStringLiteral("Sub")}));
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), 2);
        // Three collections and the two files f.txt and o.txt. Entering a loop even once would
        // raise this number.
        QCOMPARE(importer.importCount(), qint64(5));
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void cancelStopsBeforeTheNextPathAtEveryLevel_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("collections");
        QTest::addColumn<qint64>("importCnt");
        // The paths reach proceed() in this order: Docs, its two files, Sub, x.txt, c.txt.
        QTest::newRow("before the first path") << 1 << 0 << 0 << qint64(0);
        // Calls 1 and 2 let Docs and its first file through, call 3 stops before the second. One
        // file and Docs make 2, so a folder cut short by Cancel is still counted.
        QTest::newRow("inside a folder") << 3 << 1 << 1 << qint64(2);
        // Docs, two files and Sub take four calls, and the fifth stops before x.txt. The answer
        // has to travel up through both folders, or c.txt would be imported after all.
        QTest::newRow("two levels down") << 5 << 2 << 2 << qint64(4);
        // Docs is finished with three files and two collections, which makes 5, and the sixth call
        // stops before c.txt.
        QTest::newRow("back at the top") << 6 << 3 << 2 << qint64(5);
    }
    void cancelStopsBeforeTheNextPathAtEveryLevel()
    {
        QFETCH(int, cancelAt);
        QFETCH(int, files);
        QFETCH(int, collections);
        QFETCH(qint64, importCnt);
        TestLibrary lib;
        SourceTree src;
        src.file(QStringLiteral("Docs/a.txt"));
        src.file(QStringLiteral("Docs/b.txt"));
        src.file(QStringLiteral("Docs/Sub/x.txt"));
        Recorder rec;
        rec.cancelAt = cancelAt;
        Importer importer(lib.connection(), lib.path(), &rec);
        // The batch is never filled, so the rows found afterwards were committed because of the
        // Cancel and not by a batch that happened to end.
        importer.setOptions(batchesOf(256));
        const ImportResult result =
            importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Docs")),
                                                       src.file(QStringLiteral("c.txt"))});
        QVERIFY(result.cancelled);
        QVERIFY(!result.failure);
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), files);
        // The two subtracted are the collections the template already has.
        QCOMPARE(countOf(lib, QStringLiteral("GRO")) - 2, collections); // root and ID 3
        QCOMPARE(rec.collections.size(), collections);
        QCOMPARE(importer.importCount(), importCnt);
        QVERIFY(!lib.connection().inTransaction()); // what was done stays, committed
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void failureLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<FaultPoint>("fault");
        QTest::addColumn<qint64>("ordinal");
        QTest::addColumn<int>("code"); // errno of a copy, SQLite's code of a statement or commit
        // When this is set, the transaction has vanished before the importer hears of the failure,
        // so it cannot count on still having one to roll back.
        QTest::addColumn<bool>("undoesBatch"); // SQLite rolls the transaction back by itself
        QTest::addColumn<int>("batchFiles");
        QTest::addColumn<int>("filesKept");
        QTest::addColumn<bool>("collectionKept");
        QTest::addColumn<QString>("failedAt"); // "file 1" = the second file started, or a name
        // Statements in order: Docs's NewItem, then per file its row, link and link count.
        QTest::newRow("copy of the second file")
            << FaultPoint::Copy << qint64(2) << EIO << false << 256 << 1 << true << "file 1";
        QTest::newRow("copy of the second file, disk full")
            << FaultPoint::Copy << qint64(2) << ENOSPC << false << 256 << 1 << true << "file 1";
        // Nothing is kept because the failure comes with the first statement, before any file is
        // started. The path named is therefore the folder.
        QTest::newRow("the folder's collection")
            << FaultPoint::Statement << qint64(1) << SQLITE_IOERR << false << 256 << 0 << false
            << "Docs";
        // Statement 1 is Docs, 2 to 4 belong to the first file and 5 to 7 to the second. Here the
        // second file's copy is refused a row; in the next two cases a row already written has to
        // be undone as well.
        QTest::newRow("second file's row") << FaultPoint::Statement << qint64(5) << SQLITE_IOERR
                                           << false << 256 << 1 << true << "file 1";
        QTest::newRow("second file's link") << FaultPoint::Statement << qint64(6) << SQLITE_IOERR
                                            << false << 256 << 1 << true << "file 1";
        QTest::newRow("second file's link count")
            << FaultPoint::Statement << qint64(7) << SQLITE_IOERR << false << 256 << 1 << true
            << "file 1";
        QTest::newRow("second file's row, disk full")
            << FaultPoint::Statement << qint64(5) << SQLITE_FULL << false << 256 << 1 << true
            << "file 1";
        // The batch of Docs, a and b is committed; c's link fails and SQLite undoes the rest.
        QTest::newRow("third file's link, batch undone by SQLite")
            << FaultPoint::Statement << qint64(9) << SQLITE_FULL << true << 2 << 2 << true
            << "file 2";
        // With 256 files to a batch the only commit comes after the last path, which is why d.txt
        // is named. Everything goes with it, the collection included.
        QTest::newRow("the only batch's commit") << FaultPoint::Commit << qint64(1) << SQLITE_IOERR
                                                 << false << 256 << 0 << false << "d.txt";
        // Batches are filled by files, not by collections: Docs, a and b are in the first, c and d
        // in the second. Its commit fails at d.txt and two files stay.
        QTest::newRow("the second batch's commit")
            << FaultPoint::Commit << qint64(2) << SQLITE_FULL << false << 2 << 2 << true << "d.txt";
    }
    void failureLeavesNothingHalfWritten()
    {
        QFETCH(FaultPoint, fault);
        QFETCH(qint64, ordinal);
        QFETCH(int, code);
        QFETCH(bool, undoesBatch);
        QFETCH(int, batchFiles);
        QFETCH(int, filesKept);
        QFETCH(bool, collectionKept);
        QFETCH(QString, failedAt);
        TestLibrary lib;
        SourceTree src;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            src.file(QStringLiteral("Docs/") + QLatin1String(name), QByteArray(5000, 'z'));
        const QString d = src.file(QStringLiteral("d.txt"));
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        importer.setOptions(batchesOf(batchFiles));
        // Copy failures carry an errno and are reported by the import itself; the others carry an
        // SQLite code and are reported by the database engine. Source, wording and the test for a
        // full disk all follow from this.
        const bool copy = fault == FaultPoint::Copy;
        const QString source = copy ? QStringLiteral("Import") : QStringLiteral("Database engine");
        const QString description =
            copy ? QStringLiteral("Cannot write the stored copy in ") + lib.tmpDir() +
                       QStringLiteral(": ") + qt_error_string(code)
            : code == SQLITE_FULL ? QStringLiteral("database or disk is full")
                                  : QStringLiteral("disk I/O error");
        FaultInjector faults;
        faults.failAt(fault, ordinal, code);
        // SQLite itself rolls the whole transaction back on some failures (a full disk inside a
        // statement): the action does so just before the injected failure.
        faults.setAction([&](FaultPoint point, qint64 hit) {
            // After the ROLLBACK the connection has no open transaction, and the importer has to
            // recover from exactly that state.
            if (undoesBatch && point == fault && hit == ordinal)
                QCOMPARE(
                    sqlite3_exec(lib.connection().handle(), "ROLLBACK", nullptr, nullptr, nullptr),
                    SQLITE_OK);
        });
        importer.setFaultInjector(&faults);

        const ImportResult result =
            importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Docs")), d});
        // Exactly one injection shows that the planned step was reached; a wrong ordinal would
        // otherwise look like an import that simply succeeded.
        QCOMPARE(faults.injected(), 1);
        QVERIFY(result.failure);
        // "file 1" is read as entry 1 of the started files, so the table does not have to know in
        // which order the folder lists a, b and c. Other values are names below the source folder.
        const QString path = failedAt.startsWith(u"file ")
                                 ? rec.started.value(failedAt.mid(5).toInt())
                                 : src.path(failedAt);
        QCOMPARE(result.failure->message(), QStringLiteral("importfile error: when ") + path +
                                                QStringLiteral(" Save block ") + source +
                                                QStringLiteral("->") + description);
        QCOMPARE(result.failure->diskFull, copy ? code == ENOSPC : code == SQLITE_FULL);
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), filesKept);
        // What is counted is what is stored (the collection counts once its folder is done).
        QCOMPARE(importer.importCount(), qint64(filesKept));
        QCOMPARE(idOf(lib, QStringLiteral("Docs"), QStringLiteral("GRO")).isEmpty(),
                 !collectionKept);
        // Where the only commit fails, the row for Docs had been written and was undone again. The
        // observer must not have heard of it, so collections are announced only once they are
        // kept.
        QCOMPARE(rec.collections.size(), collectionKept ? 1 : 0);
        QVERIFY(!lib.connection().inTransaction());
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // Every hit of every fault point of an import, failed in turn (a clean run counts them, so a
    // new step of the import gets its rows): the library stays consistent with no stray copy, and
    // the same import run clean afterwards completes.
    void failureAtEveryStepKeepsTheLibraryConsistent_data()
    {
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        SourceTree src;
        const QStringList paths = sweepTree(src);
        TestLibrary lib;
        // With no fault armed the injector only counts. Five files and two folders give 5 copies
        // and 2 + 5 * 3 = 17 statements.
        FaultInjector counter;
        QVERIFY(!importSweepTree(lib, paths, counter).failure);
        // 5 copies; 2 NewItems and 3 statements per file; the batches {Docs, a}, {b, Sub},
        // {c, d}, {e}; the sweep covers whatever the import does now.
        QVERIFY(counter.hits(FaultPoint::Copy) == 5 && counter.hits(FaultPoint::Statement) == 17 &&
                counter.hits(FaultPoint::Commit) >= 3);
        for (FaultPoint point :
             {FaultPoint::Copy, FaultPoint::Statement, FaultPoint::Flush, FaultPoint::Commit}) {
            // Every hit becomes a row of its own, named after the point and the number, so a
            // failing step can be run again by itself.
            for (qint64 hit = 1; hit <= counter.hits(point); ++hit)
                QTest::addRow("%s %lld", qPrintable(db::faultPointName(point)), hit)
                    << point << hit;
        }
    }
    void failureAtEveryStepKeepsTheLibraryConsistent()
    {
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        SourceTree src;
        const QStringList paths = sweepTree(src);
        TestLibrary lib;
        FaultInjector faults;
        // Copies and flushes fail with an errno, statements and commits with an SQLite code. EIO
        // is used for the flush because some errors, such as EINVAL, count as a refusal and would
        // not end the import.
        const bool fileStep = point == FaultPoint::Copy || point == FaultPoint::Flush;
        faults.failAt(point, hit, fileStep ? EIO : SQLITE_FULL);
        QVERIFY(importSweepTree(lib, paths, faults).failure);
        QCOMPARE(faults.injected(), 1);
        QVERIFY(!lib.connection().inTransaction());
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
        const int kept = countOf(lib, QStringLiteral("FIL"));
        // Whichever step fails, at least one file is lost with it, even when that step is the very
        // last commit.
        QVERIFY(kept < 5);

        FaultInjector clean;
        QVERIFY(!importSweepTree(lib, paths, clean).failure);
        // The second run does not recognise what the first one kept and adds all five again: after
        // 2 kept files there are 7.
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), kept + 5);
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void failuresOfTheFileSystem_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("needsPermissions");
        QTest::newRow("temporary directory missing") << "no tmp" << false;
        QTest::newRow("temporary directory is a file") << "tmp is a file" << false;
        QTest::newRow("read-only temporary directory") << "read-only tmp" << false;
        QTest::newRow("unreadable source") << "unreadable source" << true;
    }
    void failuresOfTheFileSystem()
    {
        QFETCH(QString, breakage);
        QFETCH(bool, needsPermissions);
        // Root can read a file whatever its mode says, so the unreadable source would be imported
        // and the case could not fail as expected.
        if (needsPermissions && ::geteuid() == 0)
            QSKIP("permissions do not bind the super-user");
        TestLibrary lib;
        SourceTree src;
        const QString first = src.file(QStringLiteral("first.txt"));
        const QString second = src.file(QStringLiteral("second.txt"));
        // Optional because only one of the four cases uses it. Where it stays empty, the reset
        // after the import does nothing.
        std::optional<test::WriteProtection> protection;
        if (breakage == u"no tmp") {
            QVERIFY(QDir(lib.tmpDir()).removeRecursively());
        } else if (breakage == u"tmp is a file") {
            QVERIFY(QDir(lib.tmpDir()).removeRecursively());
            // Opening for writing creates a plain file in the directory's place, so the path
            // exists but nothing can be created below it.
            QFile f(lib.tmpDir());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (breakage == u"read-only tmp") {
            protection.emplace(lib.tmpDir()); // immutable for root
            if (!protection->isOn())
                QSKIP("cannot make the temporary directory read-only here");
        } else {
            // Empty permissions take away reading even from the owner.
            QVERIFY(QFile::setPermissions(first, {}));
        }
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        const ImportResult result = importer.importFiles(QStringLiteral("0"), {first, second});
        protection.reset();
        QVERIFY(result.failure);
        QCOMPARE(result.failure->path, first);
        QCOMPARE(result.failure->source, QStringLiteral("Import"));
        // The message has to name what is at fault: the source when that cannot be read, the
        // temporary directory in the other cases.
        QVERIFY2(result.failure->description.contains(
                     breakage == u"unreadable source" ? first : lib.tmpDir()),
                 qPrintable(result.failure->description));
        // The whole import ended at the first file, before anything was stored.
        QCOMPARE(rec.started, QStringList{first});
        // These are the template's own three rows, so not even a row without a copy was left.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 3);
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation")).toInt(), 3);
    }

    void crashLosesAtMostTheBatchInFlightAndTheNextOpenSaysSo_data()
    {
        QTest::addColumn<int>("batchFiles");
        QTest::addColumn<FaultPoint>("killAt");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("kept");    // files committed
        QTest::addColumn<int>("counted"); // files the window had counted
        // Killed half-way through a copy: the files before it were counted, the last whole
        // batches committed.
        QTest::newRow("in the third batch") << 3 << FaultPoint::Copy << 8 << 6 << 7;
        // The fourth copy begins when the first batch of three has just been committed, so what
        // was counted and what was kept agree.
        QTest::newRow("right after a commit") << 3 << FaultPoint::Copy << 4 << 3 << 3;
        // A batch of 256 is still open at the fourth copy, so all three counted files are lost.
        QTest::newRow("before the first commit") << 256 << FaultPoint::Copy << 4 << 0 << 3;
        QTest::newRow("at the first copy") << 3 << FaultPoint::Copy << 1 << 0 << 0;
        // The second batch complete: before its flush, and once flushed before its commit.
        QTest::newRow("before a flush") << 3 << FaultPoint::Flush << 2 << 3 << 6;
        // The copies are already on disk but no row has been committed for them, so f4 to f6 of
        // the import order are lost exactly as they are before the flush.
        QTest::newRow("between the flush and the commit") << 3 << FaultPoint::Commit << 2 << 3 << 6;
    }
    void crashLosesAtMostTheBatchInFlightAndTheNextOpenSaysSo()
    {
        QFETCH(int, batchFiles);
        QFETCH(FaultPoint, killAt);
        QFETCH(int, hit);
        QFETCH(int, kept);
        QFETCH(int, counted);
        TestLibrary lib;
        SourceTree src;
        for (int i = 0; i < 10; ++i)
            src.file(QStringLiteral("Many/f%1.txt").arg(i), QByteArray(3000 + i, 'c'));
        const QString folder = src.path(QStringLiteral("Many"));
        const QString dbPath = lib.path();
        // An SQLite connection must not be carried across a fork, so the parent closes its own and
        // the child opens a new one.
        lib.closeConnection();

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            db::Connection connection;
            connection.openPath(dbPath);
            Importer importer(connection, dbPath);
            importer.setOptions(batchesOf(batchFiles));
            FaultInjector faults;
            faults.setAction([killAt, hit](FaultPoint point, qint64 reached) {
                // SIGKILL cannot be caught: no destructor runs, nothing is rolled back and the
                // marker stays, as after a real crash.
                if (point == killAt && reached == hit)
                    ::kill(::getpid(), SIGKILL);
            });
            importer.setFaultInjector(&faults);
            importer.importFiles(QStringLiteral("0"), {folder});
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Also shows that the chosen step was reached. Had the import run through, the child would
        // have ended with _exit(0) and without the test framework's own clean-up.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Left behind besides the marker: the copies of every counted file, committed or not (the
        // copy being made has no name yet, or is a hidden part where the file system makes no
        // unnamed files).
        const auto storedFiles = [&] {
            return QDir(lib.tmpDir())
                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        // The pattern takes only names made of an ID and .txt, so the marker and a hidden part do
        // not disturb the count.
        QCOMPARE(storedFiles().filter(QRegularExpression(QStringLiteral("^\\d+\\.txt$"))).size(),
                 counted);

        // The next open says what was lost, once, and removes what the import left.
        QString message;
        {
            // The inner block closes the window and its connection before the library is opened
            // again for the checks.
            test::MainWindowFixture w;
            // The answer is queued first, because the message comes up inside AddLibrary, before
            // that call returns.
            w.prompts().queueMessage(MsgResult::OK);
            QVERIFY(w.main().AddLibrary(dbPath, {}));
            QVERIFY(w.prompts().allAnswered());
            QCOMPARE(w.prompts().records().size(), 1);
            message = w.prompts().records().first().text;
            QCOMPARE(w.prompts().records().first().icon, MsgIcon::Warning);
        }

        lib.reopen();
        QCOMPARE(countOf(lib, QStringLiteral("FIL")), kept);
        // The folder's collection came with the first batch.
        QCOMPARE(idOf(lib, QStringLiteral("Many"), QStringLiteral("GRO")).isEmpty(), kept == 0);
        const QString head =
            QStringLiteral("The last import into ") + dbPath + QStringLiteral(" was interrupted");
        QString last;
        // The highest file ID belongs to the last file committed. Its full source path is put
        // together from path, name and the .txt that all ten files share.
        if (kept > 0) {
            const QString id =
                lib.scalar(QStringLiteral("select max(ID) from file where type = 'FIL'"))
                    .toString();
            last = lib.scalar(QStringLiteral("select path from file where ID = ") + id).toString() +
                   QLatin1Char('/') +
                   lib.scalar(QStringLiteral("select name from file where ID = ") + id).toString() +
                   QStringLiteral(".txt");
        }
        // The message depends on both numbers. 7 counted and 6 kept gives "1 items after" the last
        // one kept, 3 and 3 says that all were kept, and 3 and 0 names the start time, as there is
        // no kept item to point at.
        if (counted == 0) {
            QCOMPARE(message, head + QStringLiteral(" before it had counted anything."));
        } else if (counted == kept) {
            QCOMPARE(message, head +
                                  QStringLiteral("; every item it had counted was kept, the last "
                                                 "was ") +
                                  last + QLatin1Char('.'));
        } else if (kept > 0) {
            QCOMPARE(message, head + QStringLiteral("; %1 items after ").arg(counted - kept) +
                                  last + QStringLiteral(" were not kept."));
        } else {
            // The time of the start is not known here, so only its form is checked. The fixed part
            // is escaped because the path and the opening bracket would otherwise be read as
            // pattern characters.
            const QRegularExpression form(
                QRegularExpression::escape(
                    head + QStringLiteral("; %1 items after its start (").arg(counted)) +
                QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\) were not kept\\.$"));
            QVERIFY2(form.match(message).hasMatch(), qPrintable(message));
        }
        // The directory holds exactly the copies that the rows name.
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
        QStringList named;
        for (const QString &row :
             lib.rows(QStringLiteral("select ID from file where type = 'FIL'")))
            named << row + QStringLiteral(".txt");
        // Sorted as text, the way the directory listing is, and not by number.
        named.sort();
        // Hidden names are listed too, so equality also means that the marker and any part are
        // gone.
        QCOMPARE(storedFiles(), named);
    }

    void markerExistsOnlyWhileTheImportRuns()
    {
        TestLibrary lib;
        SourceTree src;
        const QString a = src.file(QStringLiteral("a.txt"));
        const QString b = src.file(QStringLiteral("b.txt"));
        const auto markers = [&] {
            return QDir(lib.tmpDir())
                .entryList({QStringLiteral(".zelvik-import-*.marker")}, QDir::Files | QDir::Hidden);
        };
        QStringList during;
        Importer importer(lib.connection(), lib.path());
        FaultInjector watch;
        // The Copy step serves as a moment inside the import at which the directory can be looked
        // at.
        watch.setAction([&](FaultPoint point, qint64) {
            if (point == FaultPoint::Copy)
                during << markers();
        });
        importer.setFaultInjector(&watch);
        QVERIFY(!importer.importFiles(QStringLiteral("0"), {a, b}).failure);
        // Two copies with one marker visible at each make two entries. None or several at a time
        // would give another number.
        QCOMPARE(during.size(), 2);
        QCOMPARE(during.first(),
                 QStringLiteral(".zelvik-import-%1.marker").arg(qint64(::getpid())));
        QVERIFY(markers().isEmpty());
        // While it runs, the marker is locked: an open of the library elsewhere leaves it alone.
        Importer second(lib.connection(), lib.path());
        // -1 stands for "not asked yet". It keeps the action from asking twice, and it makes the 0
        // expected at the end prove that the question was asked and found nothing to report.
        int reported = -1;
        FaultInjector openDuring;
        openDuring.setAction([&](FaultPoint point, qint64) {
            // The call is made in the middle of the second import, while its marker exists and is
            // locked by this same process.
            if (point == FaultPoint::Copy && reported < 0)
                reported = files::reportInterruptedImports(lib.path());
        });
        second.setFaultInjector(&openDuring);
        QVERIFY(!second.importFiles(QStringLiteral("0"), {a}).failure);
        QCOMPARE(reported, 0);
        QCOMPARE(libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    void emptyListAndBadTarget()
    {
        TestLibrary lib;
        SourceTree src;
        Recorder rec;
        Importer importer(lib.connection(), lib.path(), &rec);
        const ImportResult nothing = importer.importFiles(QStringLiteral("0"), {});
        // An empty list is neither a failure nor a Cancel, and the observer hears of no file and
        // no progress.
        QVERIFY(!nothing.failure && !nothing.cancelled);
        QVERIFY(rec.started.isEmpty() && rec.progressed.isEmpty());

        // The target ID becomes part of a statement: anything but a number is refused.
        const ImportResult bad =
            importer.importFiles(QStringLiteral("0) OR (1=1"), {src.file(QStringLiteral("a.txt"))});
        // The source file exists, so the target is the only reason to fail. Put into a bracketed
        // condition, this text would close the bracket and add a condition that is true for all
        // rows.
        QVERIFY(bad.failure);
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 3);
    }
};

ZELVIK_TEST(TestImporter)
#include "tst_importer.moc"
