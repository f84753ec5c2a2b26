// The duplicate finder: which items are compared and grouped (size, then content), the
// collections named for them, cancelling, and keeping one item of a group through the window,
// with the links, messages and list it leaves.
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "collections/DuplicateFinder.h"
#include "collections/DuplicateScan.h"
#include "collections/frmDuplicates.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTreeWidget>

#include <atomic>
#include <sqlite3.h>

using namespace zelvik;
using namespace zelvik::collections;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

// A file item with its stored copy holding `bytes`.
QString storedFile(LibraryContent &content, const QString &databasePath, const QString &parent,
                   const QString &name, const QByteArray &bytes)
{
    const QString id = content.file(parent, name, QStringLiteral("txt"), bytes.size());
    const bool written =
        test::writeFileBytes(myDB::StoredCopyPath(databasePath, id, u"txt"), bytes);
    if (!written)
        qWarning("cannot write the stored copy of %s", qPrintable(id));
    return id;
}

QList<qint64> idsOf(const DuplicateGroup &group)
{
    QList<qint64> ids;
    for (const DuplicateCandidate &member : group.members)
        ids << member.id;
    return ids;
}

class StopAt : public DuplicateObserver
{
public:
    explicit StopAt(int call) : m_call(call) {}
    bool proceed() override { return ++m_calls < m_call; }
    int m_call;
    int m_calls = 0;
};

struct Window
{
    MainWindowFixture w;
    qint16 lib = w.addLibrary(QStringLiteral("a.mdb"), QStringLiteral("A"));
    frmMain &main = w.main();

    db::Connection &db() { return main.Connection(lib); }
    QString path() const { return main.Path(lib); }
    QString collection(const QString &name)
    {
        return LibraryContent(db()).collection(QStringLiteral("0"), name);
    }
    QString file(const QString &parent, const QString &name, const QByteArray &bytes)
    {
        LibraryContent content(db());
        return storedFile(content, path(), parent, name, bytes);
    }
    void rebuild() { main.FreshTv(QString::number(lib) + QLatin1Char(';')); }
    void click(const QString &id)
    {
        const TreeNode n = main.tvTreeView->find(MainWindowFixture::nodeKey(lib, id));
        QVERIFY(!n.isNull());
        main.tvTreeView->setSelectedItem(n);
        main.selectNode(n);
    }
    // "Find Duplicates ..." on the library root, waiting for the search to end.
    QPointer<frmDuplicates> findDuplicates()
    {
        const TreeNode root = main.tvTreeView->find(MainWindowFixture::nodeKey(lib, "0"));
        main.tvTreeView->setSelectedItem(root);
        QAction *entry = main.findChild<QAction *>(QStringLiteral("popmnu_lib_dupes"));
        if (!entry || !main.mnupop_lib->actions().contains(entry))
            return nullptr;
        entry->trigger();
        QPointer<frmDuplicates> dialog = main.findChild<frmDuplicates *>();
        if (dialog && dialog->isSearching()) {
            QSignalSpy finished(dialog.data(), &frmDuplicates::searchFinished);
            if (!finished.wait(30000))
                return nullptr;
        }
        return dialog;
    }
    // The parents of the item's links, live or deleted.
    QStringList links(const QString &id, bool deleted)
    {
        return test::rows(db(), QStringLiteral("select ParentID from FileRelation where "
                                               "ChildID = %1 and delFlag = %2 order by ParentID")
                                    .arg(id, deleted ? "true" : "false"));
    }
    // Every link and every item's link count.
    QStringList linkRows()
    {
        return test::rows(db(), QStringLiteral("select ParentID, ChildID, delFlag from "
                                               "FileRelation order by ParentID, ChildID")) +
               test::rows(db(), QStringLiteral("select ID, linknum from file order by ID"));
    }
    QStringList problems() { return test::libraryProblems(db(), path()); }
};

// The rows of the dialog's groups: "name|ID|collections" per item, groups apart by "--".
QStringList shownGroups(const frmDuplicates &dialog)
{
    QStringList rows;
    for (int g = 0; g < dialog.tvGroups->topLevelItemCount(); ++g) {
        if (g > 0)
            rows << QStringLiteral("--");
        const QTreeWidgetItem *group = dialog.tvGroups->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *row = group->child(i);
            rows << row->text(0) + u'|' + row->text(1) + u'|' + row->text(3);
        }
    }
    return rows;
}

} // namespace

class TestDuplicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Item `a` (in collection One) against a second item: only live imported files whose
    // stored copies have equal size and content are grouped; only copies whose size is shared
    // are read; a copy that cannot be compared is reported and in no group. Chunks of 4 bytes,
    // so the first-chunk and the rest comparisons both run.
    void comparesSizeThenContent_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("where"); // the second item: a place, "note" or a copy's fate
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("hashed");
        QTest::addColumn<QString>("skipped"); // the reason given for the second item

        const QByteArray same("same content");
        QTest::newRow("identical, other collection") << same << same << "Two" << true << 2 << "";
        QTest::newRow("identical, same collection") << same << same << "One" << true << 2 << "";
        QTest::newRow("other size")
            << same << QByteArray("same content!") << "Two" << false << 0 << "";
        QTest::newRow("same size, first chunk differs")
            << same << QByteArray("Same content") << "Two" << false << 2 << "";
        QTest::newRow("same size, last byte differs")
            << same << QByteArray("same contenT") << "Two" << false << 2 << "";
        QTest::newRow("identical within one chunk")
            << QByteArray("abc") << QByteArray("abc") << "Two" << true << 2 << "";
        QTest::newRow("both empty") << QByteArray() << QByteArray() << "Two" << true << 2 << "";
        QTest::newRow("identical, only in the recycle bin")
            << same << same << "bin" << false << 0 << "";
        QTest::newRow("identical, inside a deleted collection")
            << same << same << "deleted collection" << false << 0 << "";
        QTest::newRow("a note of the same text") << same << same << "note" << false << 0 << "";
        QTest::newRow("identical, stored copy missing")
            << same << same << "missing" << false << 0 << "the stored copy is missing";
        QTest::newRow("identical, stored copy a folder")
            << same << same << "folder" << false << 0 << "not a file";
    }
    void comparesSizeThenContent()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, where);
        QFETCH(bool, grouped);
        QFETCH(int, hashed);
        QFETCH(QString, skipped);

        test::TestLibrary lib;
        LibraryContent content(lib.connection());
        content.execute(QStringLiteral("UPDATE file SET name = 'A' WHERE ID = 0"));
        const QString one = content.collection(QStringLiteral("0"), QStringLiteral("One"));
        const QString two = content.collection(QStringLiteral("0"), QStringLiteral("Two"));
        const QString a = storedFile(content, lib.path(), one, QStringLiteral("a"), first);
        QString b;
        if (where == u"note") {
            b = content.note(one, QStringLiteral("b"), QString::fromUtf8(second));
        } else if (where == u"deleted collection") {
            const QString old = content.collection(QStringLiteral("0"), QStringLiteral("Old"));
            content.deleteLink(QStringLiteral("0"), old);
            b = storedFile(content, lib.path(), old, QStringLiteral("b"), second);
        } else {
            b = storedFile(content, lib.path(), where == u"One" ? one : two, QStringLiteral("b"),
                           second);
            const QString copy = myDB::StoredCopyPath(lib.path(), b, u"txt");
            if (where == u"bin")
                content.deleteLink(two, b);
            if (where == u"missing" || where == u"folder")
                QVERIFY(QFile::remove(copy));
            if (where == u"folder")
                QVERIFY(QDir().mkdir(copy));
        }

        const DuplicateLibrary library = readDuplicateCandidates(lib.connection(), lib.path());
        const DuplicateScanResult result = findDuplicates(library.candidates, nullptr, 4);
        QVERIFY(!result.cancelled);
        QCOMPARE(result.filesHashed, qint64(hashed));
        if (grouped) {
            QCOMPARE(result.groups.size(), size_t(1));
            const DuplicateGroup &group = result.groups.front();
            QCOMPARE(idsOf(group), (QList<qint64>{a.toLongLong(), b.toLongLong()}));
            QCOMPARE(group.size, qint64(first.size()));
            QCOMPARE(library.collectionPaths.value(group.members[0].collections.value(0)),
                     QStringLiteral("A\\One"));
            QCOMPARE(library.collectionPaths.value(group.members[1].collections.value(0)),
                     where == u"One" ? QStringLiteral("A\\One") : QStringLiteral("A\\Two"));
        } else {
            QCOMPARE(result.groups.size(), size_t(0));
        }
        QStringList reasons;
        for (const SkippedCopy &copy : result.skipped) {
            QCOMPARE(copy.id, b.toLongLong());
            QCOMPARE(copy.path, myDB::StoredCopyPath(lib.path(), b, u"txt"));
            reasons << copy.reason;
        }
        QCOMPARE(reasons, skipped.isEmpty() ? QStringList() : QStringList{skipped});
    }

    // An item's collections are its live links' parents that are reached from the root through
    // live links, each named by its full path; several groups come in the order of their
    // lowest ID, a group of three whole.
    void groupsNameTheLiveCollections()
    {
        test::TestLibrary lib;
        LibraryContent content(lib.connection());
        content.execute(QStringLiteral("UPDATE file SET name = 'A' WHERE ID = 0"));
        const QString one = content.collection(QStringLiteral("0"), QStringLiteral("One"));
        const QString sub = content.collection(one, QStringLiteral("Sub"));
        const QString two = content.collection(QStringLiteral("0"), QStringLiteral("Two"));
        const QString old = content.collection(QStringLiteral("0"), QStringLiteral("Old"));
        content.deleteLink(QStringLiteral("0"), old);
        const QString x1 = storedFile(content, lib.path(), one, QStringLiteral("x1"), "xxxx");
        const QString y1 = storedFile(content, lib.path(), two, QStringLiteral("y1"), "yyyy");
        const QString x2 = storedFile(content, lib.path(), sub, QStringLiteral("x2"), "xxxx");
        const QString y2 =
            storedFile(content, lib.path(), QStringLiteral("0"), QStringLiteral("y2"), "yyyy");
        const QString x3 = storedFile(content, lib.path(), old, QStringLiteral("x3"), "xxxx");
        content.link(sub, x1);
        content.link(two, x1);
        content.deleteLink(two, x1); // a deleted link is no collection
        content.link(one, x3);
        storedFile(content, lib.path(), one, QStringLiteral("z"), "zzzz");

        const DuplicateLibrary library = readDuplicateCandidates(lib.connection(), lib.path());
        const DuplicateScanResult result = findDuplicates(library.candidates);
        QCOMPARE(result.groups.size(), size_t(2));
        QCOMPARE(idsOf(result.groups[0]),
                 (QList<qint64>{x1.toLongLong(), x2.toLongLong(), x3.toLongLong()}));
        QCOMPARE(idsOf(result.groups[1]), (QList<qint64>{y1.toLongLong(), y2.toLongLong()}));
        const auto paths = [&](const DuplicateCandidate &item) {
            QStringList names;
            for (const qint64 id : item.collections)
                names << library.collectionPaths.value(id);
            return names;
        };
        QCOMPARE(paths(result.groups[0].members[0]), (QStringList{"A\\One", "A\\One\\Sub"}));
        QCOMPARE(paths(result.groups[0].members[1]), QStringList{"A\\One\\Sub"});
        QCOMPARE(paths(result.groups[0].members[2]), QStringList{"A\\One"});
        QCOMPARE(paths(result.groups[1].members[1]), QStringList{"A"});
        QVERIFY(!library.collectionPaths.contains(old.toLongLong()));
    }

    // Read in slices of any size, the candidates are those of one read: each file once, with all
    // its live collections, whichever slice its links fall in.
    void readerSlices_data()
    {
        QTest::addColumn<int>("slice");
        for (const int slice : {1, 2, 3, 7, 10000})
            QTest::addRow("%d items", slice) << slice;
    }
    void readerSlices()
    {
        QFETCH(int, slice);
        test::TestLibrary lib;
        LibraryContent content(lib.connection());
        const QString one = content.collection(QStringLiteral("0"), QStringLiteral("One"));
        QStringList expected;
        for (int i = 0; i < 5; ++i) {
            const QString id = storedFile(content, lib.path(), one, QString::number(i), "x");
            if (i == 3)
                content.deleteLink(one, id);
            else
                expected << id + QStringLiteral(": 0 ") + one;
            if (i != 3)
                content.link(QStringLiteral("0"), id);
            if (i == 1)
                content.note(one, QStringLiteral("note"));
        }
        const QString later = content.collection(one, QStringLiteral("Later"));
        content.link(later, expected.first().section(u':', 0, 0));
        expected.first() += u' ' + later;

        DuplicateCandidateReader reader(lib.connection(), lib.path(), slice);
        int steps = 1;
        while (!reader.step())
            ++steps;
        const qint64 items =
            test::scalar(lib.connection(), "select count(*) from file").toLongLong();
        QCOMPARE(reader.itemsRead(), items);
        QCOMPARE(steps, int(items / slice) + 2); // the collections, then every slice
        QStringList read;
        for (const DuplicateCandidate &candidate : reader.take().candidates) {
            QStringList parents;
            for (const qint64 parent : candidate.collections)
                parents << QString::number(parent);
            read << QString::number(candidate.id) + QStringLiteral(": ") + parents.join(u' ');
        }
        QCOMPARE(read, expected);
    }

    // The observer's false ends the search there, in either stage, with no groups.
    void cancelEndsTheSearch_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("sizes") << 1;
        QTest::newRow("content") << 4; // three sizes read, then the first chunk
    }
    void cancelEndsTheSearch()
    {
        QFETCH(int, stopAt);
        test::TestLibrary lib;
        LibraryContent content(lib.connection());
        for (int i = 0; i < 3; ++i)
            storedFile(content, lib.path(), QStringLiteral("0"), QString::number(i), "same");
        const DuplicateLibrary library = readDuplicateCandidates(lib.connection(), lib.path());
        StopAt observer(stopAt);
        const DuplicateScanResult result = findDuplicates(library.candidates, &observer);
        QVERIFY(result.cancelled);
        QCOMPARE(result.groups.size(), size_t(0));
        QCOMPARE(observer.m_calls, stopAt);
        QCOMPARE(findDuplicates(library.candidates).groups.size(), size_t(1));
    }

    // The command of the library root's menu opens the window on that library; the search runs
    // on the worker and the window lists each group with its collections and the copies it
    // could not compare.
    void windowListsGroups()
    {
        Window t;
        const QString one = t.collection(QStringLiteral("One"));
        const QString two = t.collection(QStringLiteral("Two"));
        const QString a = t.file(one, QStringLiteral("a"), "twins");
        const QString b = t.file(two, QStringLiteral("b"), "twins");
        t.file(one, QStringLiteral("c"), "other");
        const QString lost = t.file(two, QStringLiteral("lost"), "lost!");
        QVERIFY(QFile::remove(myDB::StoredCopyPath(t.path(), lost, u"txt")));
        t.rebuild();

        QAction *entry = t.main.findChild<QAction *>(QStringLiteral("popmnu_lib_dupes"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Find Duplicates ..."));
        const QPointer<frmDuplicates> dialog = t.findDuplicates();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible() && !dialog->isModal());
        QCOMPARE(dialog->LibIdx, t.lib);
        QCOMPARE(shownGroups(*dialog),
                 (QStringList{"a.txt|" + a + "|A\\One", "b.txt|" + b + "|A\\Two"}));
        QCOMPARE(dialog->tvGroups->topLevelItem(0)->text(0), QStringLiteral("2 items of 5 bytes"));
        QVERIFY(dialog->txtSkipped->isVisibleTo(dialog));
        QCOMPARE(dialog->txtSkipped->toPlainText(),
                 "item " + lost + ": " + myDB::StoredCopyPath(t.path(), lost, u"txt") +
                     ": the stored copy is missing");
        QVERIFY(dialog->lblStatus->text().contains(u"1 groups of duplicates (2 items) among 4"));
        QCOMPARE(dialog->prgScan->value(), dialog->prgScan->maximum());
        QVERIFY(dialog->cmdKeep->isEnabled()); // the first item is current
        QVERIFY(!dialog->cmdCancel->isEnabled());
        QVERIFY(t.w.prompts().records().isEmpty());
    }

    // Keeping one of three duplicates (a in One, b in Two and Three, c in One): the kept item
    // is then live in all three collections (a link it had in the recycle bin is restored, not
    // doubled), the others' links are in the recycle bin, link counts match the rows, the
    // group leaves the window and the list shows the change. No keeps nothing.
    void keepingLinksTheKeptItemEverywhere_data()
    {
        QTest::addColumn<QString>("keep");
        QTest::addColumn<bool>("keptDeletedInTwo");
        QTest::addColumn<int>("answer");
        QTest::newRow("keep a") << "a" << false << int(MsgResult::Yes);
        QTest::newRow("keep b") << "b" << false << int(MsgResult::Yes);
        QTest::newRow("keep c") << "c" << false << int(MsgResult::Yes);
        QTest::newRow("keep a, its link in Two deleted") << "a" << true << int(MsgResult::Yes);
        QTest::newRow("answer No") << "b" << false << int(MsgResult::No);
    }
    void keepingLinksTheKeptItemEverywhere()
    {
        QFETCH(QString, keep);
        QFETCH(bool, keptDeletedInTwo);
        QFETCH(int, answer);
        Window t;
        const QString one = t.collection(QStringLiteral("One"));
        const QString two = t.collection(QStringLiteral("Two"));
        const QString three = t.collection(QStringLiteral("Three"));
        QMap<QString, QString> ids;
        ids["a"] = t.file(one, QStringLiteral("a"), "dup");
        ids["b"] = t.file(two, QStringLiteral("b"), "dup");
        ids["c"] = t.file(one, QStringLiteral("c"), "dup");
        LibraryContent(t.db()).link(three, ids["b"]);
        if (keptDeletedInTwo) {
            LibraryContent(t.db()).link(two, ids["a"]);
            LibraryContent(t.db()).deleteLink(two, ids["a"]);
        }
        t.rebuild();
        t.click(one);
        const QStringList before = t.linkRows();

        const QPointer<frmDuplicates> dialog = t.findDuplicates();
        QVERIFY(dialog);
        QTreeWidgetItem *group = dialog->tvGroups->topLevelItem(0);
        QVERIFY(group && group->childCount() == 3);
        const int row = keep == u"a" ? 0 : keep == u"b" ? 1 : 2;
        dialog->tvGroups->setCurrentItem(group->child(row));
        QSignalSpy changed(dialog.data(), &frmDuplicates::libraryChanged);
        t.w.prompts().queueMessage(MsgResult(answer));
        dialog->cmdKeep->click();
        QCOMPARE(t.w.prompts().messageTexts(),
                 QStringList{"Keep " + keep + ".txt (ID " + ids[keep] +
                             ") in every collection of its group and delete the other 2 items "
                             "to the recycle bin?"});

        if (MsgResult(answer) != MsgResult::Yes) {
            QCOMPARE(t.linkRows(), before);
            QCOMPARE(dialog->tvGroups->topLevelItemCount(), 1);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(t.links(ids[keep], false), (QStringList{one, two, three}));
        for (const QString &other : ids.keys()) {
            if (other == keep)
                continue;
            QCOMPARE(t.links(ids[other], false), QStringList());
            QCOMPARE(t.links(ids[other], true),
                     other == u"b" ? (QStringList{two, three}) : QStringList{one});
        }
        if (keep == u"a" && keptDeletedInTwo)
            QCOMPARE(t.links(ids["a"], true), QStringList());
        QCOMPARE(t.problems(), QStringList());
        QCOMPARE(dialog->tvGroups->topLevelItemCount(), 0);
        QVERIFY(!dialog->cmdKeep->isEnabled());
        QCOMPARE(changed.count(), 1);
        // The list of One was refreshed: the kept item only.
        for (const QString &name : ids.keys())
            QCOMPARE(t.main.lvListView->contains(myDB::ItemKey(t.lib, ids[name], one)),
                     name == keep);
    }

    // A failure at any step of keeping leaves every link as it was and is reported; the group
    // stays to be tried again.
    void keepingFailureChangesNothing_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("hit");
        // Keeping a: links into Two and Three, then deletes of b (Two, Three) and c (One).
        for (int hit = 1; hit <= 5; ++hit)
            QTest::addRow("Statement %d", hit) << int(db::FaultPoint::Statement) << hit;
        QTest::newRow("Commit") << int(db::FaultPoint::Commit) << 1;
    }
    void keepingFailureChangesNothing()
    {
        QFETCH(int, point);
        QFETCH(int, hit);
        Window t;
        const QString one = t.collection(QStringLiteral("One"));
        const QString two = t.collection(QStringLiteral("Two"));
        const QString three = t.collection(QStringLiteral("Three"));
        t.file(one, QStringLiteral("a"), "dup");
        const QString b = t.file(two, QStringLiteral("b"), "dup");
        t.file(one, QStringLiteral("c"), "dup");
        LibraryContent(t.db()).link(three, b);
        t.rebuild();
        const QStringList before = t.linkRows();

        const QPointer<frmDuplicates> dialog = t.findDuplicates();
        QVERIFY(dialog);
        db::FaultInjector faults;
        faults.failAt(db::FaultPoint(point), hit, SQLITE_IOERR);
        dialog->setFaultInjector(&faults);
        t.w.prompts().queueMessage(MsgResult::Yes); // the question
        t.w.prompts().queueMessage(MsgResult::OK);  // the failure
        dialog->cmdKeep->click();
        QCOMPARE(faults.injected(), qint64(1));
        QCOMPARE(t.w.prompts().messageTexts().value(1), db::statementError(SQLITE_IOERR).message());
        QCOMPARE(t.linkRows(), before);
        QCOMPARE(t.problems(), QStringList());
        QCOMPARE(dialog->tvGroups->topLevelItemCount(), 1);
    }

    // Cancel, pressed while the worker is inside the search, ends it without groups.
    void cancelStopsTheWorker()
    {
        Window t;
        for (const char *name : {"a", "b"})
            t.file(QStringLiteral("0"), QString::fromLatin1(name), "dup");
        QSemaphore resume;
        std::atomic<bool> held{false};
        frmDuplicates dialog(t.main.libraries(), &t.main);
        // Lets the worker go before the dialog waits for it, whatever the test's outcome.
        const auto release = qScopeGuard([&] { resume.release(); });
        dialog.LibIdx = t.lib;
        dialog.scan().setStepHook([&] {
            if (!held.exchange(true))
                resume.acquire();
        });
        QSignalSpy finished(&dialog, &frmDuplicates::searchFinished);
        dialog.show();
        dialog.find();
        // The library read, the worker held at its first step.
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 30000);
        QVERIFY(dialog.isSearching());
        QVERIFY(dialog.cmdCancel->isEnabled());
        dialog.cmdCancel->click();
        resume.release();
        QVERIFY(finished.wait(30000));
        QVERIFY(!dialog.isSearching());
        QCOMPARE(dialog.lblStatus->text(), QStringLiteral("The search was cancelled."));
        QCOMPARE(dialog.tvGroups->topLevelItemCount(), 0);
        QVERIFY(!dialog.cmdCancel->isEnabled());
    }

    // Cancel pressed before the library is read ends the search before the worker starts.
    void cancelWhileReading()
    {
        Window t;
        t.file(QStringLiteral("0"), QStringLiteral("a"), "dup");
        t.file(QStringLiteral("0"), QStringLiteral("b"), "dup");
        frmDuplicates dialog(t.main.libraries(), &t.main);
        dialog.LibIdx = t.lib;
        std::atomic<bool> scanned{false};
        dialog.scan().setStepHook([&] { scanned = true; });
        QSignalSpy finished(&dialog, &frmDuplicates::searchFinished);
        dialog.show();
        dialog.find();
        QVERIFY(dialog.isSearching());
        dialog.cmdCancel->click();
        QVERIFY(finished.wait(30000));
        QVERIFY(!dialog.isSearching());
        QVERIFY(!scanned);
        QCOMPARE(dialog.lblStatus->text(), QStringLiteral("The search was cancelled."));
    }

    // The window works from the keyboard: the list has the focus, Down moves to the next item,
    // Enter keeps it.
    void keyboardKeepsTheCurrentItem()
    {
        Window t;
        const QString a = t.file(QStringLiteral("0"), QStringLiteral("a"), "dup");
        const QString b = t.file(QStringLiteral("0"), QStringLiteral("b"), "dup");
        t.rebuild();
        const QPointer<frmDuplicates> dialog = t.findDuplicates();
        QVERIFY(dialog);
        QCOMPARE(dialog->focusWidget(), static_cast<QWidget *>(dialog->tvGroups));
        QTest::keyClick(dialog->tvGroups, Qt::Key_Down);
        t.w.prompts().queueMessage(MsgResult::Yes);
        QTest::keyClick(dialog->tvGroups, Qt::Key_Return);
        QCOMPARE(t.w.prompts().messageTexts().size(), 1);
        QVERIFY(t.w.prompts().messageTexts().first().startsWith("Keep b.txt (ID " + b + ")"));
        QCOMPARE(t.links(b, false), QStringList{"0"});
        QCOMPARE(t.links(a, true), QStringList{"0"});
    }

    // A library closed after the search is not written to.
    void closedLibraryIsRefused()
    {
        Window t;
        t.file(QStringLiteral("0"), QStringLiteral("a"), "dup");
        t.file(QStringLiteral("0"), QStringLiteral("b"), "dup");
        t.rebuild();
        const QPointer<frmDuplicates> dialog = t.findDuplicates();
        QVERIFY(dialog);
        t.main.libraries().close(t.lib);
        t.w.prompts().queueMessage(MsgResult::OK);
        dialog->cmdKeep->click();
        QCOMPARE(t.w.prompts().messageTexts(),
                 QStringList{"The library searched is no longer open; nothing was changed."});
        QCOMPARE(dialog->tvGroups->topLevelItemCount(), 1);
    }
};

ZELVIK_TEST(TestDuplicates)
#include "tst_duplicates.moc"
