// The copier between collections and libraries: what a copy holds, the copy memo, deleted
// content, blocks, and failures at every step leaving both libraries consistent.
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "WriteProtection.h"
#include "collections/ItemCopier.h"
#include "store/Naming.h"
#include "store/engine/FaultInjector.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <optional>
#include <sqlite3.h>

using namespace zelvik;
using collections::CopyResult;
using collections::ItemCopier;
using db::FaultInjector;
using db::FaultPoint;
using test::LibraryContent;
using test::TestLibrary;

namespace {

// A file item with its stored copy of `size` bytes.
QString storedFile(TestLibrary &lib, const QString &parent, const QString &name, const QString &ext,
                   int size = 300)
{
    LibraryContent c(lib.connection());
    const QString id = c.file(parent, name, ext, size);
    const QByteArray bytes = QByteArray(size, 'x') + name.toUtf8();
    // The final cut makes the stored file exactly size bytes long, whatever the name is. With size
    // 0 the file is still written, but it is empty.
    test::writeFileBytes(myDB::StoredCopyPath(lib.path(), id, ext), bytes.left(size));
    return id;
}

// Problems of the library, including rows that no link names (which a matching linknum of 0
// would hide).
QStringList problems(TestLibrary &lib)
{
    // An empty result means that nothing was found, so the tests compare it with QStringList().
    // Each check adds its own text instead of stopping at the first problem, which lets a failed
    // compare show more than one cause.
    QStringList found = test::libraryProblems(lib.connection(), lib.path());
    const QStringList unlinked = lib.rows(
        QStringLiteral("select ID from file where ID not in (select ChildID from FileRelation)"));
    for (const QString &id : unlinked)
        found << QStringLiteral("item %1 has no link").arg(id);
    // A copy has to commit or roll back before it returns, on failure too. With a transaction left
    // open, later statements on this connection would join it, and the rows counted by the tests
    // could still be undone.
    if (lib.connection().inTransaction())
        found << QStringLiteral("a transaction is still open");
    return found;
}

int count(TestLibrary &lib, const QString &sql)
{
    // A null or non-numeric result becomes 0, as QVariant::toInt does.
    return lib.scalar(sql).toInt();
}

// Top (GRO) holding Sub (GRO) and two files; Sub holding one file.
struct Tree
{
    QString top, sub, a, b, c;
};
// Makes five items: two collections and three files. b is stored with 0 bytes and c has no
// extension, so copying top also covers an empty stored file and one stored under its bare ID.
// Tests that count copies rely on these numbers: 5 items and 3 stored files.
Tree makeTree(TestLibrary &lib)
{
    LibraryContent content(lib.connection());
    Tree t;
    t.top = content.collection(QStringLiteral("0"), QStringLiteral("Top"));
    t.sub = content.collection(t.top, QStringLiteral("Sub"));
    t.a = storedFile(lib, t.top, QStringLiteral("a"), QStringLiteral("pdf"));
    t.b = storedFile(lib, t.top, QStringLiteral("b"), QStringLiteral("txt"), 0);
    t.c = storedFile(lib, t.sub, QStringLiteral("c"), QString());
    return t;
}

// Makes a new ItemCopier for each call, so nothing that one copy remembers reaches the next. from
// and to may be the same library, which is how copies within one library are tested. By default
// the copies go to the root with no fault set, in batches of 256, more than any tree here holds.
// The fault tests pass 2 so that one copy needs several commits.
CopyResult copy(TestLibrary &from, TestLibrary &to, const QStringList &ids,
                const QString &parent = QStringLiteral("0"), FaultInjector *faults = nullptr,
                int batchItems = 256)
{
    ItemCopier copier(from.connection(), from.path(), to.connection(), to.path());
    copier.setFaultInjector(faults);
    copier.setOptions({batchItems, 1000000});
    return copier.copyItems(ids, parent);
}

} // namespace

// Each test makes its own libraries, so no test depends on what another left behind. A slot whose
// name ends in _data supplies the rows for the slot of the same name, which Qt Test then runs once
// for each row. Most checks read the libraries directly with SQL and look at the stored files, and
// do not rely on the CopyResult alone.
class TestItemCopier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Copies the whole tree and compares the result from three sides: the rows and links in the
    // destination, the stored files on disk, and the source, which must be the same as before.
    void collectionIntoAnotherLibrary()
    {
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        const Tree t = makeTree(src);
        // Gives a values of its own in these columns, so that a column the copy leaves out shows
        // up in the compare below. The date literal has the month first: 3/4/2020 is 4 March and
        // reads back as 2020-03-04.
        src.connection().execute(
            QStringLiteral("UPDATE file SET author = 'Ann', comments = 'read it', status = 31, "
                           "CreateDate = #3/4/2020 10:11:12# WHERE ID = ") +
            t.a);
        // Kept as one text to show at the end that copying changed no row of the source's file
        // table.
        const QString before = src.rows(QStringLiteral("select * from file")).join(u'\n');

        const CopyResult result = copy(src, dst, {t.top});
        QVERIFY(!result.failure);
        QCOMPARE(result.copied, 5);
        // Counts the IDs that were asked for, here only top, and not the four items found below
        // it.
        QCOMPARE(result.topLevelDone, 1);
        // Five rows, five links, three stored copies.
        QCOMPARE(count(dst, QStringLiteral("select count(*) from file where ID >= 100")), 5);
        QCOMPARE(count(dst, QStringLiteral("select count(*) from FileRelation where ChildID >= "
                                           "100 and delFlag = false")),
                 5);
        // Counts every file in the directory, so a file made for a collection, or one left behind
        // under another name, would show as well. Three is a, b and c.
        QCOMPARE(QDir(dst.tmpDir()).entryList(QDir::Files).size(), 3);
        // The copies have IDs given by the destination, so they are looked up by name. This works
        // because no name occurs twice in the tree.
        const QString top = test::idOf(dst.connection(), QStringLiteral("Top"));
        const QString sub = test::idOf(dst.connection(), QStringLiteral("Sub"));
        const QString a = test::idOf(dst.connection(), QStringLiteral("a"));
        const QString c = test::idOf(dst.connection(), QStringLiteral("c"));
        QCOMPARE(
            dst.rows(QStringLiteral("select ParentID from FileRelation where ChildID = ") + top),
            QStringList{QStringLiteral("0")});
        QCOMPARE(dst.rows(QStringLiteral("select ParentID from FileRelation where ChildID = ") + c),
                 QStringList{sub});
        // Every column but the ID and ImportDate is the source's; ImportDate is today.
        QCOMPARE(dst.rows(QStringLiteral("select name, type, ext, author, comments, status, "
                                         "CreateDate, FileSize, linknum from file where ID = ") +
                          a),
                 QStringList{QStringLiteral("a|FIL|pdf|Ann|read it|31|2020-03-04 10:11:12|300|1")});
        // ImportDate holds the day with its time at midnight, while CreateDate above keeps its
        // 10:11:12.
        QCOMPARE(
            dst.scalar(QStringLiteral("select ImportDate from file where ID = ") + a).toDateTime(),
            QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(test::fileBytes(myDB::StoredCopyPath(dst.path(), a, QStringLiteral("pdf"))),
                 test::fileBytes(myDB::StoredCopyPath(src.path(), t.a, QStringLiteral("pdf"))));
        // A file without an extension is stored under its bare ID.
        QVERIFY(QFile::exists(dst.tmpDir() + u'/' + c));
        QCOMPARE(problems(dst), QStringList());
        QCOMPARE(problems(src), QStringList());
        QCOMPARE(src.rows(QStringLiteral("select * from file")).join(u'\n'), before);
    }

    // f is linked under both One and Two, so the copier meets it twice. Only the first meeting
    // makes an item; the second adds a link to the copy already made. That gives 4 copied items
    // (Top, One, Two and shared) and a linknum of 2 on the copy.
    void itemLinkedTwiceIsCopiedOnce()
    {
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        LibraryContent content(src.connection());
        const QString top = content.collection(QStringLiteral("0"), QStringLiteral("Top"));
        const QString one = content.collection(top, QStringLiteral("One"));
        const QString two = content.collection(top, QStringLiteral("Two"));
        const QString f = storedFile(src, one, QStringLiteral("shared"), QStringLiteral("pdf"));
        content.link(two, f);
        const CopyResult result = copy(src, dst, {top});
        QVERIFY(!result.failure);
        QCOMPARE(result.copied, 4);
        const QString copyId = test::idOf(dst.connection(), QStringLiteral("shared"));
        QCOMPARE(count(dst, QStringLiteral("select count(*) from file where name = 'shared'")), 1);
        QCOMPARE(
            dst.scalar(QStringLiteral("select linknum from file where ID = ") + copyId).toInt(), 2);
        QCOMPARE(problems(dst), QStringList());
        // The memo lives for one operation: the next copy makes a new item.
        QVERIFY(!copy(src, dst, {f}).failure);
        QCOMPARE(count(dst, QStringLiteral("select count(*) from file where name = 'shared'")), 2);
    }

    // Top loses its links to Sub and b. The link from Sub to c is still in order, but c can be
    // reached only through Sub, so leaving out Sub leaves out c too. Two of the five items remain.
    void deletedContentIsNotFollowed()
    {
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        const Tree t = makeTree(src);
        LibraryContent(src.connection()).deleteLink(t.top, t.sub);
        LibraryContent(src.connection()).deleteLink(t.top, t.b);
        const CopyResult result = copy(src, dst, {t.top});
        QVERIFY(!result.failure);
        QCOMPARE(result.copied, 2); // Top and a
        // Ordering by ID also shows that the collection is made before the file it holds, because
        // its copy has the lower ID.
        QCOMPARE(dst.rows(QStringLiteral("select name from file where ID >= 100 order by ID")),
                 (QStringList{QStringLiteral("Top"), QStringLiteral("a")}));
        QCOMPARE(problems(dst), QStringList());
    }

    void withinOneLibraryTheCopiesAreIndependent()
    {
        TestLibrary lib;
        const Tree t = makeTree(lib);
        const QString dest =
            LibraryContent(lib.connection()).collection(QStringLiteral("0"), QStringLiteral("D"));
        // The two files come from different collections, Top and Sub, and both copies land
        // directly under dest.
        QVERIFY(!copy(lib, lib, {t.a, t.c}, dest).failure);
        const QStringList copies =
            lib.rows(QStringLiteral("select ChildID from FileRelation where ParentID = ") + dest);
        QCOMPARE(copies.size(), 2);
        // Had the copier only linked the sources into dest, their own IDs would be listed here.
        QVERIFY(!copies.contains(t.a) && !copies.contains(t.c));
        // copies[0] is taken to be the copy of a, which comes first in the list given to copy. It
        // is also the only one of the two with the extension pdf.
        QVERIFY(QFile::exists(myDB::StoredCopyPath(lib.path(), copies[0], QStringLiteral("pdf"))));
        QCOMPARE(problems(lib), QStringList());
        // Removing the copy's stored file leaves the source's.
        QVERIFY(QFile::remove(myDB::StoredCopyPath(lib.path(), copies[0], QStringLiteral("pdf"))));
        QVERIFY(QFile::exists(myDB::StoredCopyPath(lib.path(), t.a, QStringLiteral("pdf"))));
    }

    // A destination inside the copied collection (the picker never offers one) ends: the copies
    // made by the operation are not copied again.
    void destinationInsideTheCopyEnds()
    {
        TestLibrary lib;
        const Tree t = makeTree(lib);
        // The new Top is placed under the old Sub, which is itself still to be copied. A copier
        // that listed Sub afterwards and followed what it found would meet its own new Top and
        // never end. The count of 5 shows that each source item was copied once.
        const CopyResult result = copy(lib, lib, {t.top}, t.sub);
        QVERIFY(!result.failure);
        QCOMPARE(result.copied, 5);
        QCOMPARE(problems(lib), QStringList());
    }

    // BlockID is a number that has a meaning only within one library. Between libraries the
    // block's content has to travel along and get an ID that is free in the destination; within
    // one library the copy can keep the number.
    void blocksTravelToAnotherLibrary()
    {
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        LibraryContent content(src.connection());
        const QString note = content.note(QStringLiteral("0"), QStringLiteral("n"));
        const QString lost = content.note(QStringLiteral("0"), QStringLiteral("lost"));
        src.connection().execute(
            QStringLiteral("INSERT INTO block (BlockID, block) VALUES (7, 'content')"));
        src.connection().execute(QStringLiteral("UPDATE file SET BlockID = 7 WHERE ID = ") + note);
        // No block has the ID 99, so this note names content that does not exist. Its copy must
        // get a null BlockID: the number 99 could belong to some other block in the destination.
        src.connection().execute(QStringLiteral("UPDATE file SET BlockID = 99 WHERE ID = ") + lost);
        // The destination has a block 7 of its own, which the copy must not take.
        dst.connection().execute(
            QStringLiteral("INSERT INTO block (BlockID, block) VALUES (7, 'other')"));
        QVERIFY(!copy(src, dst, {note, lost}).failure);
        const QString block = dst.scalar(QStringLiteral("select BlockID from file where name = "
                                                        "'n'"))
                                  .toString();
        // 7 is taken in the destination, so keeping the number would show 'other' as the content
        // of the copied note.
        QVERIFY(block != QStringLiteral("7") && !block.isEmpty());
        QCOMPARE(dst.scalar(QStringLiteral("select block from block where BlockID = ") + block)
                     .toByteArray(),
                 QByteArray("content"));
        QVERIFY(
            dst.scalar(QStringLiteral("select BlockID from file where name = 'lost'")).isNull());
        // The destination's own block and the one copied for n. The note lost adds none.
        QCOMPARE(count(dst, QStringLiteral("select count(*) from block")), 2);

        // Within one library the copy shares the block.
        QVERIFY(!copy(src, src, {note}).failure);
        // The source note and its copy both name block 7, and the table still holds one block.
        QCOMPARE(count(src, QStringLiteral("select count(*) from file where BlockID = 7")), 2);
        QCOMPARE(count(src, QStringLiteral("select count(*) from block")), 1);
    }

    // Every hit of every fault point of a copy into another library, failed in turn: the failure
    // is reported, both libraries stay consistent with no stray copy, and a clean copy afterwards
    // completes.
    void failureAtEveryStepKeepsBothLibrariesConsistent_data()
    {
        // Runs the same copy once with an injector that only counts, then makes one row for each
        // hit of each point. The rows therefore follow the copier: a new statement in it gets a
        // failing run without a change here. The test below has to copy the same tree with the
        // same batch size, or the hit numbers would no longer fit.
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        const Tree t = makeTree(src);
        FaultInjector counter;
        QVERIFY(!copy(src, dst, {t.top, t.a}, QStringLiteral("0"), &counter, 2).failure);
        // a is asked for twice, within Top and by itself, but is stored once, so there are 3
        // stored copies and not 4. Five items in batches of two need at least three commits (2 + 2
        // + 1). These limits also make the test fail if the copier stops reporting its steps,
        // instead of running with too few rows.
        QVERIFY(counter.hits(FaultPoint::Copy) == 3 && counter.hits(FaultPoint::Commit) >= 3 &&
                counter.hits(FaultPoint::Flush) >= 2);
        for (FaultPoint point :
             {FaultPoint::Copy, FaultPoint::Statement, FaultPoint::Flush, FaultPoint::Commit}) {
            for (qint64 hit = 1; hit <= counter.hits(point); ++hit)
                QTest::addRow("%s %lld", qPrintable(db::faultPointName(point)), hit)
                    << point << hit;
        }
    }
    void failureAtEveryStepKeepsBothLibrariesConsistent()
    {
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        const Tree t = makeTree(src);
        const QString before = src.rows(QStringLiteral("select * from file")).join(u'\n');
        FaultInjector faults;
        const bool file = point == FaultPoint::Copy || point == FaultPoint::Flush;
        // Copy and Flush are file operations and fail with errno values (no space left,
        // input/output error). Statement and Commit fail with an SQLite result code (database or
        // disk full).
        faults.failAt(point, hit, file ? (point == FaultPoint::Copy ? ENOSPC : EIO) : SQLITE_FULL);
        const CopyResult result = copy(src, dst, {t.top, t.a}, QStringLiteral("0"), &faults, 2);
        QVERIFY(result.failure);
        // The fault was reached and failed one step only.
        QCOMPARE(faults.injected(), 1);
        QVERIFY(!result.failure->message().isEmpty());
        QCOMPARE(problems(dst), QStringList());
        QCOMPARE(problems(src), QStringList());
        QCOMPARE(src.rows(QStringLiteral("select * from file")).join(u'\n'), before);
        // What the result says is kept is what the destination holds.
        const int kept = count(dst, QStringLiteral("select count(*) from file where ID >= 100"));
        // Items whose batch was rolled back must not be counted as copied, or the user would be
        // told of copies that are not there.
        QCOMPARE(qint64(kept), result.copied);
        // Two IDs were asked for, and a copy that failed cannot have finished both.
        QVERIFY(result.topLevelDone < 2);

        QVERIFY(!copy(src, dst, {t.top, t.a}).failure);
        // The second copy is an operation of its own and does not take up what the first one kept.
        // It makes all five items again, and a as a top-level item adds only a link. After a
        // failure that kept 2 items, the destination would hold 7.
        QCOMPARE(count(dst, QStringLiteral("select count(*) from file where ID >= 100")), kept + 5);
        QCOMPARE(problems(dst), QStringList());
    }

    void badFileSystem_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("named"); // a path the message names
        QTest::newRow("destination temporary directory missing") << "no tmp"
                                                                 << "dst";
        QTest::newRow("read-only destination temporary directory") << "read-only tmp"
                                                                   << "dst";
        QTest::newRow("source stored copy missing") << "no source copy"
                                                    << "src";
    }
    void badFileSystem()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, named);
        TestLibrary src(QStringLiteral("src.mdb"));
        TestLibrary dst(QStringLiteral("dst.mdb"));
        LibraryContent content(src.connection());
        const QString note = content.note(QStringLiteral("0"), QStringLiteral("first"));
        const QString f =
            storedFile(src, QStringLiteral("0"), QStringLiteral("f"), QStringLiteral("pdf"));
        const QString after = content.note(QStringLiteral("0"), QStringLiteral("after"));
        // Empty unless the row asks for a read-only directory. Being optional, it can be ended
        // before the checks at the end of the test.
        std::optional<test::WriteProtection> protection;
        if (breakage == u"no tmp") {
            QVERIFY(QDir(dst.tmpDir()).removeRecursively());
        } else if (breakage == u"read-only tmp") {
            protection.emplace(dst.tmpDir());
            // Some accounts, such as root, can write in spite of the permissions. The copy would
            // then succeed, so the row is skipped.
            if (!protection->isOn())
                QSKIP("cannot make the temporary directory read-only here");
        } else {
            // Only the stored file goes. The row of f and its link stay, so the copier finds the
            // item and fails when it reads the file.
            QVERIFY(QFile::remove(myDB::StoredCopyPath(src.path(), f, QStringLiteral("pdf"))));
        }
        const CopyResult result = copy(src, dst, {note, f, after});
        // Ends the write protection before the libraries are checked and cleared away. For the
        // other rows it does nothing.
        protection.reset();
        QVERIFY(result.failure);
        // The failure names the file and not the note after it, so the copy stopped at f.
        QCOMPARE(result.failure->itemId, f);
        QCOMPARE(result.failure->source, QStringLiteral("Copy"));
        const QString path = named == u"dst" ? dst.tmpDir() : src.tmpDir();
        QVERIFY2(result.failure->message().startsWith(QStringLiteral("Cannot copy f: Copy->")) &&
                     result.failure->message().contains(path),
                 qPrintable(result.failure->message()));
        // The note before it is kept, the copy stops at the failing file.
        QCOMPARE(result.copied, 1);
        // The batch of 256 is far from full when f fails, and first is kept all the same: a file
        // that cannot be copied does not undo the items finished before it. after is missing
        // because nothing is tried beyond f.
        QCOMPARE(dst.rows(QStringLiteral("select name from file where ID >= 100")),
                 QStringList{QStringLiteral("first")});
        // Where the test itself removed something from a library, that library is not checked,
        // because the check could report the damage done above. The other library still has to be
        // in order.
        if (breakage != u"no tmp")
            QCOMPARE(problems(dst), QStringList());
        if (breakage != u"no source copy")
            QCOMPARE(problems(src), QStringList());
    }
};

ZELVIK_TEST(TestItemCopier)
#include "tst_itemcopier.moc"
