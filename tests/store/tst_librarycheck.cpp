// The library check: "Check Library ..." of a library root's menu on the real main window, with
// one library holding each kind of damage, checked, repaired and checked again; the refusal of a
// library another program holds; the orphans left alone while an import runs; and each repair
// failing at each of its steps leaving its own part undone.
#include "FileBytes.h"
#include "MainWindowFixture.h"
#include "OtherProgram.h"
#include "TestLibrary.h"
#include "TestMain.h"

#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryChecker.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/frmLibCheck.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zelvik;
using zelvik::test::MainWindowFixture;
using zelvik::test::writeFileBytes;

namespace {

// A library with every kind of damage the check knows, beside things it must leave alone.
struct Damaged
{
    // tmp ends in a slash, so the tests append bare file names to it. lib stays -1 until the
    // constructor has added the library.
    MainWindowFixture w;
    qint16 lib = -1;
    QString path;
    QString tmp;

    // Writes the damage straight into the tables and the temporary folder, so linknum, the link
    // rows and the files can disagree in ways the tests know exactly. The items made here are 100
    // to 105.
    Damaged()
    {
        lib = w.addLibrary(QStringLiteral("papers.mdb"));
        path = w.main().Path(lib);
        tmp = path + QStringLiteral("_tmp/");
        db::Connection &c = w.main().Connection(lib);
        // The values are pasted into the statement as they stand, so the caller supplies the
        // quotes and NULLs in the order ID, name, type, ext, FileSize, linknum, BlockID. No link
        // row is made with the item.
        const auto item = [&c](const char *values) {
            c.execute(QStringLiteral("INSERT INTO file (ID, name, type, ext, FileSize, linknum, "
                                     "BlockID) VALUES (") +
                      QLatin1String(values) + u')');
        };
        // Adds the row only and leaves the child's linknum alone, which is how item 100 ends with
        // linknum 3 but two links.
        const auto link = [&c](int parent, int child) {
            c.execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID) VALUES (%1, %2)")
                          .arg(parent)
                          .arg(child));
        };
        // The stored copy written below has five bytes like FileSize, so only the link count of
        // this item is wrong: 3 against the rows from 0 and 999.
        item("100, 'counted wrong', 'FIL', 'pdf', 5, 3, NULL");
        link(0, 100);
        link(999, 100); // a link from an item that is gone
        // No 101.txt is written below; linknum 1 matches its one link, so the absent copy is its
        // only problem.
        item("101, 'no copy', 'FIL', 'txt', 1, 1, NULL");
        link(0, 101);
        // FileSize says 10, while 102.doc is written below with the four bytes of "four".
        item("102, 'wrong size', 'FIL', 'doc', 10, 1, NULL");
        link(0, 102);
        // Without any link row this note is lost, and its linknum of 1 is wrong as well, so it is
        // reported twice. The collection after it has linknum 0, which agrees with its zero links,
        // and is reported only as lost.
        item("103, 'lost note', 'NOT', NULL, 0, 1, NULL");
        item("104, 'lost collection', 'GRO', NULL, 0, 0, NULL");
        // Must give no problem: its file is named after block 77, not item 105, and the two bytes
        // of 77.xls are not held against FileSize 3.
        item("105, 'in a block', 'FIL', 'xls', 3, 1, 77");
        link(0, 105);
        QVERIFY(writeFileBytes(tmp + "100.pdf", "%PDF!"));
        QVERIFY(writeFileBytes(tmp + "102.doc", "four"));
        QVERIFY(writeFileBytes(tmp + "77.xls", "wc")); // the block's working copy
        // No item 555 and no block 555 exist, so nothing owns this file. The unfinished import
        // part after it is an orphan too.
        QVERIFY(writeFileBytes(tmp + "555.pdf", "orphan"));
        QVERIFY(writeFileBytes(tmp + ".zelvik-import-4242.part", "half"));
        // None of these may be removed by a repair. Only notes.txt counts as a problem, as an
        // unknown file; the backup files and the unlocked import marker are not among the
        // problems.
        for (const char *kept :
             {"backup.mdb", "backup.mdb.part", "notes.txt", ".zelvik-import-4241.marker"})
            QVERIFY(writeFileBytes(tmp + QLatin1String(kept), "keep"));
        w.main().selectNode(w.main().tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0")));
    }
    frmMain &main() { return w.main(); }
    db::Connection &connection() { return w.main().Connection(lib); }
    // "Check Library ..." of the library root's menu; returns the window it showed.
    frmLibCheck *open()
    {
        // The root is selected before the menu entry is triggered, so that the command has this
        // library to work on.
        main().tvTreeView->setSelectedItem(
            main().tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0")));
        main().findChild<QAction *>(QStringLiteral("popmnu_lib_check"))->trigger();
        const auto windows = main().findChildren<frmLibCheck *>();
        // The last child found is the newest window, should an earlier one still exist. Without a
        // window the result is null, so callers verify it before use.
        return windows.isEmpty() ? nullptr : windows.last();
    }
    // Joins the first column of every row with commas, in the order of the query; no rows give an
    // empty string.
    QString column(const QString &sql)
    {
        QStringList values;
        db::Recordset rs;
        rs.open(sql, connection());
        while (!rs.isEOF()) {
            values << rs.value(0).toString();
            rs.moveNext();
        }
        return values.join(u',');
    }
    // Covers every item in the library, not only the damaged ones, so comparing it before and
    // after a failed repair also shows a change to an unrelated item.
    QString linknums() { return column(QStringLiteral("select linknum from file order by ID")); }
    // Each row reads parent>child, sorted by child and then parent, so item 100 gives
    // "0>100,999>100". The fixed order makes two snapshots comparable as plain strings.
    QString links()
    {
        QStringList values;
        db::Recordset rs;
        rs.open(QStringLiteral("select ParentID, ChildID from FileRelation order by ChildID, "
                               "ParentID"),
                connection());
        while (!rs.isEOF()) {
            values << rs.value(0).toString() + u'>' + rs.value(1).toString();
            rs.moveNext();
        }
        return values.join(u',');
    }
};

// What must still be reported after a full repair, in the order the check reports it. The first
// test also splices these entries by index into the full list of ten problems, so moving one here
// breaks that expectation.
const QStringList Unrepairable = {
    QStringLiteral("link 999 -> 100 names a missing item"),
    QStringLiteral("no stored copy for item 101: 101.txt"),
    QStringLiteral("stored copy 102.doc: 4 bytes, FileSize 10"),
    QStringLiteral("unknown file notes.txt"),
};

} // namespace

// Each test function builds its own library, so damage or repairs in one do not reach another. Qt
// Test runs a function once for each row its _data partner adds.
class TestLibraryCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkRepairAndCheckAgain();
    void soundLibraryIsClean();
    void refusesLibraryHeldByAnotherProgram();
    void runningImportKeepsOrphans();
    void markerBeingMadeIsAnOrphanUnlessLocked_data();
    void markerBeingMadeIsAnOrphanUnlessLocked();
    void readOnlyLibraryIsReportedNotRepaired();
    void declinedRemovalKeepsFiles();
    void repairFailingAtEachStep_data();
    void repairFailingAtEachStep();
};

void TestLibraryCheck::checkRepairAndCheckAgain()
{
    Damaged d;
    // The order is part of the expectation: link counts, links to missing items, lost items,
    // absent copies, wrong sizes, orphans, then unknown files.
    QCOMPARE(store::checkLibrary(d.connection(), d.path).problems(),
             QStringList() << QStringLiteral("item 100: linknum 3, links 2")
                           << QStringLiteral("item 103: linknum 1, links 0") << Unrepairable[0]
                           << QStringLiteral("item 103 has no link")
                           << QStringLiteral("item 104 has no link") << Unrepairable[1]
                           << Unrepairable[2]
                           << QStringLiteral("orphan file .zelvik-import-4242.part")
                           << QStringLiteral("orphan file 555.pdf") << Unrepairable[3]);

    frmLibCheck *window = d.open();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(window->txtReport->isReadOnly());
    QVERIFY(window->txtReport->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The report is worded differently from the problems list and says more: it also names the
    // 4241 marker, which is no problem.
    const QString report = window->txtReport->toPlainText();
    for (const char *shown :
         {"papers.mdb", "item 100: linknum 3, 2 link rows", "parent 999, child 100", "item 104",
          "item 101: 101.txt", "102.doc: 4 bytes, FileSize 10", "555.pdf",
          ".zelvik-import-4242.part", ".zelvik-import-4241.marker", "notes.txt",
          "Integrity check: ok"})
        QVERIFY2(report.contains(QLatin1String(shown)), shown);
    QVERIFY(window->cmdRepair->isEnabled());

    // Drops earlier records, so that the two messages counted below are those of the repair alone.
    d.w.prompts().clearRecords();
    d.w.prompts().queueMessage(MsgResult::Yes); // the database repairs
    d.w.prompts().queueMessage(MsgResult::Yes); // the listed orphans
    window->cmdRepair->click();
    QVERIFY(d.w.prompts().allAnswered());
    const QStringList asked = d.w.prompts().messageTexts();
    QCOMPARE(asked.size(), 2);
    // The line breaks around the names show that the question lists whole file names, one to a
    // line, and both orphans next to each other in listing order.
    QVERIFY(asked[1].contains(QLatin1String("\n.zelvik-import-4242.part\n555.pdf\n")));

    // A separate check on the connection, independent of what the window shows.
    QCOMPARE(store::checkLibrary(d.connection(), d.path).problems(), Unrepairable);
    // Each number now equals the link rows: item 100 keeps its two, including the one from the
    // missing 999, and 103 and 104 have gained one each. The ID limit leaves only the six items
    // made by Damaged.
    QCOMPARE(d.column(QStringLiteral("select linknum from file where ID >= 100 order by ID")),
             QStringLiteral("2,1,1,1,1,1"));
    // Both lost items now hang under item 3 and have exactly one link each.
    QCOMPARE(d.column(QStringLiteral(
                 "select ParentID from FileRelation where ChildID = 103 or ChildID = 104")),
             QStringLiteral("3,3"));
    QVERIFY(!QFile::exists(d.tmp + "555.pdf"));
    QVERIFY(!QFile::exists(d.tmp + ".zelvik-import-4242.part"));
    for (const char *kept : {"100.pdf", "102.doc", "77.xls", "backup.mdb", "backup.mdb.part",
                             "notes.txt", ".zelvik-import-4241.marker"})
        QVERIFY2(QFile::exists(d.tmp + QLatin1String(kept)), kept);
    // The collection handed to the lost items is in the rebuilt branch, under them.
    const TreeNode lost = d.main().tvTreeView->Nodes(MainWindowFixture::nodeKey(d.lib, "104"));
    QVERIFY(!lost.isNull());
    QCOMPARE(lost.Parent().Key(), MainWindowFixture::nodeKey(d.lib, "3"));
    // The window shows the check made after the repair: nothing left that it could repair.
    QVERIFY(!window->txtReport->toPlainText().contains(QLatin1String("555.pdf")));
    // Four problems remain, but none the repair can handle, so the button depends on repairable
    // damage and not on problems in general.
    QVERIFY(!window->cmdRepair->isEnabled());

    // What is left is cleared by hand; then the library checks clean.
    d.connection().execute(QStringLiteral("DELETE FROM FileRelation WHERE ParentID = 999"));
    // With the link from 999 deleted, item 100 has one link left, so the 2 set by the repair would
    // now be wrong.
    d.connection().execute(QStringLiteral("UPDATE file SET linknum = 1 WHERE ID = 100"));
    // One byte and ten bytes, matching the FileSize of items 101 and 102; other lengths would be
    // reported as a size mismatch.
    QVERIFY(writeFileBytes(d.tmp + "101.txt", "1"));
    QVERIFY(writeFileBytes(d.tmp + "102.doc", "0123456789"));
    QVERIFY(QFile::remove(d.tmp + "notes.txt"));
    window->cmdCheck->click();
    QVERIFY(window->txtReport->toPlainText().contains(QLatin1String("No problems found.")));
    QVERIFY(!window->cmdRepair->isEnabled());
    QCOMPARE(store::checkLibrary(d.connection(), d.path).problems(), QStringList());
}

// The counterpart to the damaged library: a newly added one must give no false alarm.
void TestLibraryCheck::soundLibraryIsClean()
{
    MainWindowFixture w;
    const qint16 lib = w.addLibrary();
    const store::LibraryCheckReport report =
        store::checkLibrary(w.main().Connection(lib), w.main().Path(lib));
    QCOMPARE(report.problems(), QStringList());
    QVERIFY(!report.repairable());
    QVERIFY(report.text().contains(QLatin1String("No problems found.")));
}

void TestLibraryCheck::refusesLibraryHeldByAnotherProgram()
{
    Damaged d;
    // Without waiting for the lock the check fails at once; with a timeout the window would block
    // until it ran out.
    d.connection().setBusyTimeout(0);
    test::OtherProgram other(d.path);
    QCOMPARE(other.holdWriteLock(), SQLITE_OK);
    frmLibCheck *window = d.open();
    QVERIFY(window);
    QVERIFY(window->txtReport->toPlainText().contains(
        QLatin1String("is locked by another program, so it was not checked")));
    // Nothing was checked, so there is nothing to offer for repair, although the library is
    // damaged.
    QVERIFY(!window->cmdRepair->isEnabled());
    QVERIFY(QFile::exists(d.tmp + "555.pdf"));
    other.release();
    // The same window checks again once the lock is gone, and now finds the damage.
    window->cmdCheck->click();
    QVERIFY(window->cmdRepair->isEnabled());
}

void TestLibraryCheck::runningImportKeepsOrphans()
{
    Damaged d;
    const QByteArray marker = QFile::encodeName(d.tmp + ".zelvik-import-4241.marker");
    // Damaged leaves this marker unlocked, which does not count as a running import. The lock
    // taken below is what makes the difference, and not the file's existence.
    const int fd = ::open(marker.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // An flock lock belongs to the open file description, so another descriptor opened on the
    // marker conflicts with it even within this process. Closing fd releases it.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0); // an import holds its marker
    const store::LibraryCheckReport report = store::checkLibrary(d.connection(), d.path);
    QVERIFY(report.importRunning);
    QVERIFY(!report.canRemoveOrphans());
    QVERIFY(report.text().contains(QLatin1String("an import is running")));
    // The returned list names the files removed; it is empty because the removal refuses while the
    // marker is locked.
    QCOMPARE(store::removeOrphans(d.connection(), d.path, report.orphans), QStringList());
    ::close(fd);
    QVERIFY(QFile::exists(d.tmp + "555.pdf"));
    QVERIFY(QFile::exists(d.tmp + ".zelvik-import-4242.part"));
}

// The marker an import makes under a temporary name before locking and renaming it: left
// unlocked by an import killed in between it is an orphan the repair removes; locked, an import
// is running.
void TestLibraryCheck::markerBeingMadeIsAnOrphanUnlessLocked_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("left by a killed import") << false;
    QTest::newRow("held by a running import") << true;
}

void TestLibraryCheck::markerBeingMadeIsAnOrphanUnlessLocked()
{
    QFETCH(bool, locked);
    test::TestLibrary lib;
    const QString name = QStringLiteral(".zelvik-import-4243.marker-new");
    const QString path = lib.tmpDir() + u'/' + name;
    QVERIFY(writeFileBytes(path, "ZELVIK-IMPORT"));
    int fd = -1;
    if (locked) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    const store::LibraryCheckReport report = store::checkLibrary(lib.connection(), lib.path());
    QCOMPARE(report.importRunning, locked);
    QCOMPARE(report.orphans, locked ? QStringList() : QStringList{name});
    QCOMPARE(report.unknownFiles, QStringList());
    // The name is passed directly, not taken from the report, so in the locked case this shows
    // that the removal looks at the lock itself and does not rely on an earlier check.
    QCOMPARE(store::removeOrphans(lib.connection(), lib.path(), {name}),
             locked ? QStringList() : QStringList{name});
    QCOMPARE(QFile::exists(path), locked);
    if (fd >= 0)
        ::close(fd);
}

void TestLibraryCheck::readOnlyLibraryIsReportedNotRepaired()
{
    Damaged d;
    // A second connection to the same file, beside the fixture's writable one, which serves for
    // the comparison below.
    db::Connection readOnly;
    readOnly.openPath(d.path, db::OpenMode::ReadOnly);
    const store::LibraryCheckReport report = store::checkLibrary(readOnly, d.path);
    QVERIFY(report.readOnly);
    QCOMPARE(report.problems(), store::checkLibrary(d.connection(), d.path).problems());
    // The problems are the same as on the writable connection, yet none counts as repairable, and
    // a repair called regardless must throw.
    QVERIFY(!report.repairable());
    QVERIFY(report.text().contains(QLatin1String("open read-only")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, store::recountLinks(readOnly, report));
}

void TestLibraryCheck::declinedRemovalKeepsFiles()
{
    Damaged d;
    const QString linknums = d.linknums();
    frmLibCheck *window = d.open();
    QVERIFY(window);
    // Both questions must come even after the first is declined; allAnswered would fail if the
    // second were skipped.
    d.w.prompts().queueMessage(MsgResult::No);
    d.w.prompts().queueMessage(MsgResult::No);
    window->cmdRepair->click();
    QVERIFY(d.w.prompts().allAnswered());
    QCOMPARE(d.linknums(), linknums);
    QVERIFY(QFile::exists(d.tmp + "555.pdf"));
    QVERIFY(QFile::exists(d.tmp + ".zelvik-import-4242.part"));
    // The damage is still there, so the repair stays on offer.
    QVERIFY(window->cmdRepair->isEnabled());
}

void TestLibraryCheck::repairFailingAtEachStep_data()
{
    // The hit counts from 1 and names the step that fails. If a repair gains or loses a statement,
    // these rows must follow, or a step goes untested or the fault is never reached.
    QTest::addColumn<int>("repair"); // 0 lost items, 1 recount, 2 orphans
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("hit");
    // Lost items: INSERT and UPDATE for items 103 and 104, then the commit.
    for (int hit = 1; hit <= 4; ++hit)
        QTest::addRow("lost items, statement %d", hit)
            << 0 << int(db::FaultPoint::Statement) << hit;
    QTest::addRow("lost items, commit") << 0 << int(db::FaultPoint::Commit) << 1;
    // Recount: items 100 and 103.
    for (int hit = 1; hit <= 2; ++hit)
        QTest::addRow("recount, statement %d", hit) << 1 << int(db::FaultPoint::Statement) << hit;
    QTest::addRow("recount, commit") << 1 << int(db::FaultPoint::Commit) << 1;
    // The first removal is the import part and the second 555.pdf.
    for (int hit = 1; hit <= 2; ++hit)
        QTest::addRow("orphans, remove %d", hit) << 2 << int(db::FaultPoint::Remove) << hit;
}

void TestLibraryCheck::repairFailingAtEachStep()
{
    QFETCH(int, repair);
    QFETCH(int, point);
    QFETCH(int, hit);
    Damaged d;
    const QString linknums = d.linknums();
    const QString links = d.links();
    // Taken before the fault and used twice: the repairs work from it, and its ten problems are
    // the measure for the check at the end.
    const store::LibraryCheckReport report = store::checkLibrary(d.connection(), d.path);
    db::FaultInjector faults;
    // A failed file removal carries an errno value, a failed database step an SQLite result code.
    faults.failAt(db::FaultPoint(point), hit,
                  db::FaultPoint(point) == db::FaultPoint::Remove ? EIO : SQLITE_IOERR);
    bool failed = false;
    try {
        if (repair == 0)
            store::handLostItems(d.connection(), report, &faults);
        else if (repair == 1)
            store::recountLinks(d.connection(), report, &faults);
        else
            store::removeOrphans(d.connection(), d.path, report.orphans, &faults);
    } catch (const db::DbError &) {
        failed = true;
    }
    QVERIFY(failed);
    // Shows that the error caught was the injected one and that the repair stopped there instead
    // of going on to a further step.
    QCOMPARE(faults.injected(), 1);
    // The failed repair must have rolled back; the unchanged linknum and link snapshots show that
    // no earlier statement was kept.
    QVERIFY(!d.connection().inTransaction());
    QCOMPARE(d.linknums(), linknums);
    QCOMPARE(d.links(), links);
    // Files have no rollback, so an orphan removed before the failure stays removed. With the
    // second removal failing, the import part is gone and the last check finds nine problems
    // instead of ten.
    if (repair == 2) {
        // Removed in listing order, up to the failing one.
        QCOMPARE(QFile::exists(d.tmp + ".zelvik-import-4242.part"), hit == 1);
        QVERIFY(QFile::exists(d.tmp + "555.pdf"));
    }
    // Nothing was half done: the same check finds the same problems.
    QCOMPARE(store::checkLibrary(d.connection(), d.path).problems().size(),
             report.problems().size() - (repair == 2 && hit == 2 ? 1 : 0));
}

// The test class is declared in a .cpp file, so its moc output has to be included at the end,
// after the class.
ZELVIK_TEST(TestLibraryCheck)
#include "tst_librarycheck.moc"
