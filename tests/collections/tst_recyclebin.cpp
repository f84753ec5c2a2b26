// Deleting into the recycle bin from the list and the tree, restoring and purging through the
// recycle bin's menus, with the questions, messages, tree nodes and rows they leave.
#include "ControlTestSupport.h"
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "WriteProtection.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

using namespace zelvik;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

struct Window
{
    MainWindowFixture w;
    qint16 lib = w.addLibrary(QStringLiteral("a.mdb"), QStringLiteral("A"));
    frmMain &main = w.main();

    db::Connection &db() { return main.Connection(lib); }
    LibraryContent content() { return LibraryContent(db()); }
    TreeNode node(const QString &id) const
    {
        return main.tvTreeView->find(MainWindowFixture::nodeKey(lib, id));
    }
    QString file(const QString &parent, const QString &name)
    {
        const QString id = content().file(parent, name, QStringLiteral("pdf"), 4);
        test::writeFileBytes(copy(id), QByteArray("1234"));
        return id;
    }
    QString copy(const QString &id) { return myDB::StoredCopyPath(main.Path(lib), id, u"pdf"); }
    void rebuild() { main.FreshTv(QString::number(lib) + QLatin1Char(';')); }
    void click(const QString &id)
    {
        const TreeNode n = node(id);
        QVERIFY(!n.isNull());
        main.tvTreeView->setSelectedItem(n);
        main.selectNode(n);
    }
    void select(const QStringList &keys)
    {
        main.lvListView->setSelectedItem(ListItem());
        for (const QString &key : keys)
            main.lvListView->ListItems(key).setSelected(true);
    }
    QString key(const QString &id, const QString &parent) const
    {
        return myDB::ItemKey(lib, id, parent);
    }
    bool listed(const QString &id, const QString &parent) const
    {
        return main.lvListView->contains(myDB::ItemKey(lib, id, parent));
    }
    void trigger(const char *entry)
    {
        QAction *action = main.findChild<QAction *>(QString::fromLatin1(entry));
        QVERIFY2(action, entry);
        action->trigger();
    }
    QString parentOf(const QString &id) const
    {
        const TreeNode n = node(id);
        return n.isNull() || n.Parent().isNull() ? QString()
                                                 : myDB::SplitKey(n.Parent().Key()).itemId;
    }
    int count(const QString &sql) { return test::scalar(db(), sql).toInt(); }
    bool deleted(const QString &parent, const QString &id)
    {
        return count(QStringLiteral("select count(*) from FileRelation where delFlag = true and "
                                    "ParentID=%1 and ChildID=%2")
                         .arg(parent, id)) == 1;
    }
    QStringList problems() { return test::libraryProblems(db(), main.Path(lib)); }
};

} // namespace

class TestRecycleBin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The question names the number; No and Cancel change nothing; Yes marks the link and the
    // list no longer shows the item. The Delete key of the list does the same.
    void deleteListItemsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("No") << int(MsgResult::No) << false;
        QTest::newRow("Cancel") << int(MsgResult::Cancel) << false;
        QTest::newRow("Yes") << int(MsgResult::Yes) << false;
        QTest::newRow("Yes, Delete key") << int(MsgResult::Yes) << true;
    }
    void deleteListItemsAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, byKey);
        Window t;
        const QString col = t.content().collection(QStringLiteral("0"), QStringLiteral("C"));
        const QString f = t.file(col, QStringLiteral("f"));
        t.rebuild();
        t.click(col);
        t.select({t.key(f, col)});
        t.w.prompts().queueMessage(MsgResult(answer));
        if (byKey)
            QTest::keyClick(t.main.lvListView->view(), Qt::Key_Delete);
        else
            t.trigger("popmnu_file_del");
        QCOMPARE(t.w.prompts().messageTexts(), QStringList{"Do you want to delete the 1 items?"});
        const bool yes = MsgResult(answer) == MsgResult::Yes;
        QCOMPARE(t.deleted(col, f), yes);
        QCOMPARE(t.listed(f, col), !yes);
        QCOMPARE(t.problems(), QStringList());
    }

    // A file in two collections deleted from one: the other still lists it, the recycle bin has
    // one entry naming the first; restoring brings it back; purging keeps the item (linknum 1).
    void fileInTwoCollections()
    {
        Window t;
        const QString c1 = t.content().collection(QStringLiteral("0"), QStringLiteral("One"));
        const QString c2 = t.content().collection(QStringLiteral("0"), QStringLiteral("Two"));
        const QString f = t.file(c1, QStringLiteral("f"));
        t.content().link(c2, f);
        t.rebuild();
        t.click(c1);
        t.select({t.key(f, c1)});
        t.w.prompts().queueMessage(MsgResult::Yes);
        t.trigger("popmnu_file_del");
        t.click(c2);
        QVERIFY(t.listed(f, c2));
        t.click(QStringLiteral("2"));
        QCOMPARE(t.main.lvListView->Count(), 1);
        QVERIFY(t.listed(f, c1));
        t.select({t.key(f, c1)});
        t.trigger("popmnu_recyin_res");
        QVERIFY(!t.deleted(c1, f));
        QCOMPARE(t.main.lvListView->Count(), 0);

        t.content().deleteLink(c1, f);
        t.click(QStringLiteral("2"));
        t.select({t.key(f, c1)});
        t.trigger("popmnu_recyin_rm");
        QCOMPARE(t.count(QStringLiteral("select linknum from file where ID=") + f), 1);
        QCOMPARE(t.count(QStringLiteral("select count(*) from FileRelation where ChildID=") + f),
                 1);
        QVERIFY(QFile::exists(t.copy(f)));
        QCOMPARE(t.main.lvListView->Count(), 0);
        QCOMPARE(t.problems(), QStringList());
    }

    // Deleting a collection from its menu: its node (with its branch) goes under the recycle bin
    // node, the former parent is selected and listed; the recycle bin lists the collection once;
    // restoring brings it back; emptying takes the branch, its items and copies and its nodes.
    void collectionLifecycle()
    {
        Window t;
        const QString parent = t.content().collection(QStringLiteral("0"), QStringLiteral("P"));
        const QString col = t.content().collection(parent, QStringLiteral("C"));
        const QString sub = t.content().collection(col, QStringLiteral("S"));
        const QString f = t.file(sub, QStringLiteral("f"));
        const QString note = t.content().note(col, QStringLiteral("n"));
        t.rebuild();
        t.click(col);
        t.trigger("mnupop_tv_rm");
        QVERIFY(t.w.prompts().messageTexts().isEmpty());
        QVERIFY(t.deleted(parent, col));
        QCOMPARE(t.parentOf(col), QStringLiteral("2"));
        QCOMPARE(t.parentOf(sub), col);
        QCOMPARE(t.main.tvTreeView->SelectedItem(), t.node(parent));
        QVERIFY(!t.listed(col, parent));
        QVERIFY(!t.deleted(sub, f)); // the content stays live

        t.click(QStringLiteral("2"));
        QCOMPARE(t.main.lvListView->Count(), 1);
        t.trigger("popmnu_recy_res");
        QCOMPARE(t.parentOf(col), parent);
        QVERIFY(!t.deleted(parent, col));
        t.rebuild();
        QCOMPARE(t.parentOf(col), parent);

        t.click(col);
        QTest::keyClick(t.main.tvTreeView->view(), Qt::Key_Delete);
        QCOMPARE(t.parentOf(col), QStringLiteral("2"));
        t.rebuild(); // a deleted collection is shown under the recycle bin after a rebuild too
        QCOMPARE(t.parentOf(col), QStringLiteral("2"));
        t.click(QStringLiteral("2"));
        t.trigger("popmnu_recy_empty");
        QVERIFY(t.w.prompts().messageTexts().isEmpty());
        for (const QString &id : {col, sub, f, note})
            QCOMPARE(t.count(QStringLiteral("select count(*) from file where ID=") + id), 0);
        QVERIFY(!QFile::exists(t.copy(f)));
        QVERIFY(t.node(col).isNull() && t.node(sub).isNull());
        QCOMPARE(t.main.lvListView->Count(), 0);
        QCOMPARE(t.problems(), QStringList());
    }

    // "Empty the Recycle Bin" while the list still shows a collection's live items (the
    // recycle bin node only right-clicked) purges nothing.
    void emptyingLeavesLiveItemsAlone()
    {
        Window t;
        const QString col = t.content().collection(QStringLiteral("0"), QStringLiteral("C"));
        const QString f = t.file(col, QStringLiteral("f"));
        const QString g = t.file(QStringLiteral("0"), QStringLiteral("g"));
        t.content().deleteLink(QStringLiteral("0"), g);
        t.rebuild();
        t.click(col);
        t.main.tvTreeView->setSelectedItem(t.node(QStringLiteral("2")));
        t.trigger("popmnu_recy_empty");
        QCOMPARE(t.count(QStringLiteral("select count(*) from file where ID=") + f), 1);
        QCOMPARE(t.count(QStringLiteral("select count(*) from file where ID=") + g), 1);
        t.trigger("popmnu_recy_res");
        QVERIFY(t.deleted(QStringLiteral("0"), g));
        QCOMPARE(t.problems(), QStringList());
    }

    // A saved query deleted from its node's menu goes under the recycle bin node; restoring it
    // brings it back under its collection.
    void savedQuery()
    {
        Window t;
        const QString col = t.content().collection(QStringLiteral("0"), QStringLiteral("C"));
        const QString q =
            t.content().query(col, QStringLiteral("q"), QStringLiteral("name like '*'"));
        t.rebuild();
        QVERIFY(!t.node(q).isNull());
        t.main.tvTreeView->setSelectedItem(t.node(q));
        t.trigger("popmnu_ser_del");
        QVERIFY(t.deleted(col, q));
        QCOMPARE(t.parentOf(q), QStringLiteral("2"));
        QCOMPARE(t.main.tvTreeView->SelectedItem(), t.node(col));
        t.click(QStringLiteral("2"));
        t.select({t.key(q, col)});
        t.trigger("popmnu_recyin_res");
        QCOMPARE(t.parentOf(q), col);
        QVERIFY(!t.deleted(col, q));
    }

    // Nothing to delete: the Delete key on a library root or the recycle bin node, the list's
    // Delete with only the recycle bin item selected.
    void nothingToDelete()
    {
        Window t;
        t.rebuild();
        const QString before =
            test::rows(t.db(), QStringLiteral("select * from FileRelation")).join(u'\n');
        for (const QString &id : {QStringLiteral("0"), QStringLiteral("2")}) {
            t.main.tvTreeView->setSelectedItem(t.node(id));
            QTest::keyClick(t.main.tvTreeView->view(), Qt::Key_Delete);
        }
        QVERIFY(!t.node(QStringLiteral("2")).isNull());
        t.click(QStringLiteral("0"));
        t.select({t.key(QStringLiteral("2"), QStringLiteral("0"))});
        t.trigger("popmnu_file_del");
        QVERIFY(t.w.prompts().messageTexts().isEmpty());
        QCOMPARE(test::rows(t.db(), QStringLiteral("select * from FileRelation")).join(u'\n'),
                 before);
    }

    // The Delete key while an item or a node is being renamed edits the text: nothing is asked
    // or deleted.
    void deleteKeyDuringRename()
    {
        Window t;
        const QString col = t.content().collection(QStringLiteral("0"), QStringLiteral("C"));
        const QString sub = t.content().collection(col, QStringLiteral("Sub"));
        t.rebuild();
        t.click(col);
        t.main.lvListView->SetFocus();
        t.select({t.key(sub, col)});
        QTest::keyClick(t.main.lvListView->view(), Qt::Key_F2);
        QPointer<QLineEdit> editor = test::openEditor(t.main.lvListView->view());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->text(), QStringLiteral("ub"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor);
        QVERIFY(t.w.prompts().messageTexts().isEmpty());
        QVERIFY(!t.deleted(col, sub));
        QCOMPARE(t.parentOf(sub), col);
    }

    // A stored copy that cannot be deleted: "Can't delete " + path as a warning; the rows go,
    // the copy stays as an orphan.
    void undeletableCopyIsReported()
    {
        Window t;
        const QString f = t.file(QStringLiteral("0"), QStringLiteral("f"));
        t.content().deleteLink(QStringLiteral("0"), f);
        t.rebuild();
        t.click(QStringLiteral("2"));
        test::WriteProtection protection(myDB::TempDir(t.main.Path(t.lib)));
        if (!protection.isOn())
            QSKIP("cannot make the folder read-only here");
        t.w.prompts().queueMessage(MsgResult::OK);
        t.trigger("popmnu_recy_empty");
        QCOMPARE(t.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("Can't delete ") + t.copy(f)});
        QCOMPARE(t.count(QStringLiteral("select count(*) from file where ID=") + f), 0);
        QVERIFY(QFile::exists(t.copy(f)));
        QCOMPARE(test::libraryProblems(t.db(), t.main.Path(t.lib), true), QStringList());
    }
};

ZELVIK_TEST(TestRecycleBin)
#include "tst_recyclebin.moc"
