// Garbage collection: live links whose parent is no tree node go to the collection with ID 3;
// links in order and recycle bin entries stay; a failure at any step leaves a consistent library
// that a second run completes.
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "collections/GarbageCollector.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/myDB.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <sqlite3.h>

using namespace zelvik;

namespace {

// A library with links of every kind: in order, under a gone parent, under a note, deleted.
struct GarbageLibrary
{
    test::TestLibrary lib;
    QString papers, keep, lost, underNote, both, deletedEntry, lostCollection;

    GarbageLibrary()
    {
        db::Connection &c = lib.connection();
        papers = myDB::NewItem(c, QStringLiteral("0"), QStringLiteral("Papers"),
                               QStringLiteral("GRO"), {});
        keep = myDB::NewItem(c, papers, QStringLiteral("keep"), QStringLiteral("NOT"), {});
        lost = myDB::NewItem(c, papers, QStringLiteral("lost"), QStringLiteral("NOT"), {});
        underNote =
            myDB::NewItem(c, papers, QStringLiteral("under note"), QStringLiteral("NOT"), {});
        both = myDB::NewItem(c, papers, QStringLiteral("both"), QStringLiteral("NOT"), {});
        deletedEntry =
            myDB::NewItem(c, papers, QStringLiteral("deleted"), QStringLiteral("NOT"), {});
        lostCollection = myDB::NewItem(c, papers, QStringLiteral("Old"), QStringLiteral("GRO"), {});
        // Move links away from their collection as a failed purge would leave them.
        relink(lost, papers, 9999);
        relink(underNote, papers, keep.toLongLong());
        addLink(both, 9998);
        relink(deletedEntry, papers, 9997);
        c.execute(QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ChildID=") +
                  deletedEntry);
        relink(lostCollection, papers, 9996);
    }
    void relink(const QString &child, const QString &from, qint64 to)
    {
        lib.connection().execute(QStringLiteral("UPDATE FileRelation SET ParentID=%1 WHERE "
                                                "ParentID=%2 and ChildID=%3")
                                     .arg(to)
                                     .arg(from, child));
    }
    void addLink(const QString &child, qint64 parent)
    {
        lib.connection().execute(
            QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (%1, %2, "
                           "false)")
                .arg(parent)
                .arg(child));
        lib.connection().execute(QStringLiteral("UPDATE file SET linknum=linknum+1 WHERE ID=") +
                                 child);
    }
    QStringList parentsOf(const QString &child)
    {
        return lib.rows(QStringLiteral("SELECT ParentID, delFlag FROM FileRelation WHERE "
                                       "ChildID=%1 ORDER BY ParentID")
                            .arg(child));
    }
    // Every link as parent|child|delFlag, for comparing whole states.
    QStringList links()
    {
        return lib.rows(QStringLiteral("SELECT ParentID, ChildID, delFlag FROM FileRelation "
                                       "ORDER BY ChildID, ParentID"));
    }
};

} // namespace

class TestGarbage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handsLostLinksToLostItems()
    {
        GarbageLibrary g;
        QVERIFY(g.lib.isValid());
        const QStringList linknums =
            g.lib.rows(QStringLiteral("SELECT ID, linknum FROM file ORDER BY ID"));
        GarbageResult result;
        collectGarbage(g.lib.connection(), result);
        QCOMPARE(result.handedOver, 4);
        // Parent gone, parent a note, a collection whose parent is gone: all under 3.
        QCOMPARE(g.parentsOf(g.lost), QStringList{QStringLiteral("3|false")});
        QCOMPARE(g.parentsOf(g.underNote), QStringList{QStringLiteral("3|false")});
        QCOMPARE(g.parentsOf(g.lostCollection), QStringList{QStringLiteral("3|false")});
        // Only the lost one of two links moves; the link in order stays.
        QCOMPARE(g.parentsOf(g.both),
                 (QStringList{QStringLiteral("3|false"), g.papers + "|false"}));
        QCOMPARE(g.parentsOf(g.keep), QStringList{g.papers + "|false"});
        // A recycle bin entry with a gone parent is left as it is.
        QCOMPARE(g.parentsOf(g.deletedEntry), QStringList{QStringLiteral("9997|true")});
        QCOMPARE(g.lib.rows(QStringLiteral("SELECT ID, linknum FROM file ORDER BY ID")), linknums);
        // Only the deleted entry still names a parent that does not exist.
        const QStringList problems = test::libraryProblems(g.lib.connection(), g.lib.path());
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(g.deletedEntry), qPrintable(problems.first()));
    }

    void leavesLibraryInOrderUntouched()
    {
        test::TestLibrary lib;
        db::Connection &c = lib.connection();
        const QString papers = myDB::NewItem(c, QStringLiteral("0"), QStringLiteral("Papers"),
                                             QStringLiteral("GRO"), {});
        myDB::NewItem(c, papers, QStringLiteral("note"), QStringLiteral("NOT"), {});
        lib.clearSqlLog();
        GarbageResult result;
        collectGarbage(c, result);
        QCOMPARE(result.handedOver, 0);
        QVERIFY(result.examined >= 2);
        // The note's link comes last: its parent is the node the scan ends on.
        QCOMPARE(result.lastParentInTree, papers);
        for (const QString &sql : lib.executedSql())
            QVERIFY2(!sql.startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive),
                     qPrintable(sql));
        QCOMPARE(test::libraryProblems(c, lib.path()), QStringList());
    }

    // Every statement and every commit fails in turn (batches of two links): the library keeps
    // each link either where it was or under 3, counts what was kept, and a second run finishes.
    void failureKeepsLibraryConsistent_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("hit");
        db::FaultInjector probe;
        {
            GarbageLibrary g;
            GarbageResult result;
            collectGarbage(g.lib.connection(), result, &probe, 2);
        }
        for (const db::FaultPoint point : {db::FaultPoint::Statement, db::FaultPoint::Commit}) {
            QVERIFY(probe.hits(point) > 0);
            for (qint64 hit = 1; hit <= probe.hits(point); ++hit)
                QTest::addRow("%s %lld", qPrintable(db::faultPointName(point)), hit)
                    << int(point) << int(hit);
        }
    }
    void failureKeepsLibraryConsistent()
    {
        QFETCH(int, point);
        QFETCH(int, hit);
        GarbageLibrary clean;
        GarbageResult cleanResult;
        collectGarbage(clean.lib.connection(), cleanResult);
        const QStringList done = clean.links();

        GarbageLibrary g;
        const QStringList before = g.links();
        db::FaultInjector faults;
        faults.failAt(db::FaultPoint(point), hit, SQLITE_IOERR);
        GarbageResult result;
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 collectGarbage(g.lib.connection(), result, &faults, 2));
        QVERIFY(!g.lib.connection().inTransaction());
        const QStringList after = g.links();
        qint64 moved = 0;
        for (const QString &link : after) {
            QVERIFY2(before.contains(link) || done.contains(link), qPrintable(link));
            moved += before.contains(link) ? 0 : 1;
        }
        QCOMPARE(after.size(), before.size());
        QCOMPARE(result.handedOver, moved);
        QVERIFY(result.handedOver < cleanResult.handedOver);

        GarbageResult again;
        collectGarbage(g.lib.connection(), again);
        QCOMPARE(g.links(), done);
        QCOMPARE(result.handedOver + again.handedOver, cleanResult.handedOver);
    }

    // The Tools menu entry: refused before a node was listed; then it hands over, says
    // "Finished!" and the rebuilt tree and list show the item under the collection with ID 3.
    void commandFromToolsMenu()
    {
        test::MainWindowFixture w;
        frmMain &main = w.main();
        QAction *entry = main.findChild<QAction *>(QStringLiteral("mnuToolsColGarbage"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Collect Garbage "));
        QVERIFY(main.mnuTools->actions().contains(entry));
        QVERIFY(main.findChild<QPushButton *>(QStringLiteral("cmdFindG")));

        w.prompts().queueMessage(MsgResult::OK);
        entry->trigger();
        QCOMPARE(w.prompts().records().size(), 1);
        const test::PromptRecord refused = w.prompts().records().first();
        QCOMPARE(refused.text, QStringLiteral("Sorry, please select one of Lib."));
        QCOMPARE(refused.title, QStringLiteral("Warning"));
        QCOMPARE(refused.icon, MsgIcon::Critical);

        const qint16 lib = w.addLibrary();
        QVERIFY(lib >= 0);
        db::Connection &c = main.Connection(lib);
        const QString note = myDB::NewItem(c, QStringLiteral("0"), QStringLiteral("stray"),
                                           QStringLiteral("NOT"), {});
        c.execute(QStringLiteral("UPDATE FileRelation SET ParentID=9999 WHERE ChildID=") + note);
        main.selectNode(main.tvTreeView->Nodes(w.nodeKey(lib, QStringLiteral("0"))));
        QCOMPARE(main.CurLibIdx, lib);

        w.prompts().clearRecords();
        w.prompts().queueMessage(MsgResult::OK);
        entry->trigger();
        QCOMPARE(w.prompts().messageTexts(), QStringList{QStringLiteral("Finished!")});
        QCOMPARE(test::rows(c, QStringLiteral("SELECT ParentID FROM FileRelation WHERE ChildID=") +
                                   note),
                 QStringList{QStringLiteral("3")});
        main.selectNode(main.tvTreeView->Nodes(w.nodeKey(lib, QStringLiteral("3"))));
        QStringList listed;
        for (int i = 1; i <= main.lvListView->Count(); ++i)
            listed << main.lvListView->ListItems(i).Text();
        QVERIFY2(listed.contains(QStringLiteral("stray")), qPrintable(listed.join(u',')));
    }
};

ZELVIK_TEST(TestGarbage)
#include "tst_garbage.moc"
