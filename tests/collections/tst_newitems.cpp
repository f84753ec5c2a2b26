// New collections (from the tree's menus and the list's background) and new notes: the stored
// item, its node or list item, the selection, naming in place, and the refusals.
#include "ControlTestSupport.h"
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/Connection.h"
#include "store/myDB.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

using namespace zelvik;
using test::MainWindowFixture;

namespace {

// The main window with one open library, plus short forms for what the tests do with it. The
// members are initialised in the order they are declared, so w has to stay first: lib and main
// both call it.
struct Window
{
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();

    // An editor still open would commit its text when the window goes, after the library is
    // closed.
    ~Window()
    {
        // Runs before the members are destroyed, so the window and the library are still there.
        // Escape drops the typed text, where closing the view could store it.
        for (QAbstractItemView *view :
             {static_cast<QAbstractItemView *>(main.tvTreeView->view()), main.lvListView->view()}) {
            if (QLineEdit *editor = test::openEditor(view))
                QTest::keyClick(editor, Qt::Key_Escape);
        }
    }

    QString nodeKey(const QString &id) const { return MainWindowFixture::nodeKey(lib, id); }
    TreeNode node(const QString &id) const { return main.tvTreeView->Nodes(nodeKey(id)); }
    // Selects the node as a click would (listing it).
    TreeNode click(const QString &id)
    {
        const TreeNode n = node(id);
        main.tvTreeView->setSelectedItem(n);
        main.selectNode(n);
        return n;
    }
    QStringList rows(const QString &sql) { return test::rows(main.Connection(lib), sql); }
    // IDs grow, so the highest one belongs to the item made last. Call it straight after the
    // command under test, before anything else is added.
    QString newestId() { return rows(QStringLiteral("select max(ID) from file")).value(0); }
    void trigger(const char *entry)
    {
        // entry has to be the object name of an existing action. Triggering the action runs the
        // command as choosing it in the menu would, without opening the menu.
        main.findChild<QAction *>(QString::fromLatin1(entry))->trigger();
    }
};

} // namespace

// Each test opens a window of its own, selects a node, triggers a menu entry by its name and then
// compares the library's rows with what the tree and the list show. The order matters: the new
// item goes under the node that was selected last.
class TestNewItems : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menusHoldTheEntries()
    {
        Window win;
        const QStringList lib = test::menuNames(win.main.mnupop_lib);
        // Only the start of this menu is checked, so entries after the separator, listed as "-",
        // may change. The menu of the list's background is compared as a whole below, so a new
        // entry there has to be added to the test.
        QCOMPARE(lib.mid(0, 2),
                 (QStringList{QStringLiteral("mnupop_lib_newgp"), QStringLiteral("-")}));
        QCOMPARE(test::menuNames(win.main.mnupop_tv).first(), QStringLiteral("mnupop_tv_addgp"));
        QCOMPARE(
            test::menuNames(win.main.popmnu_lvns),
            (QStringList{QStringLiteral("popmnu_lvns_newnote"), QStringLiteral("popmnu_lvns_newgp"),
                         QStringLiteral("popmnu_lvns_newser"), QStringLiteral("popmnu_lvns_custom"),
                         QStringLiteral("mnupop_files_import"),
                         QStringLiteral("mnupop_files_importfolder")}));
        for (const char *entry : {"mnupop_lib_newgp", "mnupop_tv_addgp", "popmnu_lvns_newgp"})
            QCOMPARE(win.main.findChild<QAction *>(QString::fromLatin1(entry))->text(),
                     QStringLiteral("New Collection"));
        QCOMPARE(win.main.findChild<QAction *>(QStringLiteral("popmnu_lvns_newnote"))->text(),
                 QStringLiteral("New Note"));
    }

    void newCollectionFromTheTree_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("onRoot");
        QTest::newRow("library menu, on the root") << "mnupop_lib_newgp" << true;
        QTest::newRow("collection menu, on a collection") << "mnupop_tv_addgp" << false;
    }
    // Both entries have to lead to the same result and differ only in the parent: ID 0 is the root
    // of the library and 3 a collection that a new library already has.
    void newCollectionFromTheTree()
    {
        QFETCH(QString, entry);
        QFETCH(bool, onRoot);
        Window win;
        const QString parent = onRoot ? QStringLiteral("0") : QStringLiteral("3");
        const TreeNode parentNode = win.click(parent);
        // The byte array made by toLatin1 lives until the end of this statement, which is long
        // enough for the call. A pointer kept in a variable would outlast it.
        win.trigger(entry.toLatin1().constData());

        const QString id = win.newestId();
        QCOMPARE(
            win.rows(QStringLiteral("select name, type, status, linknum from file where ID = ") +
                     id),
            QStringList{QStringLiteral("New Collection|GRO|0|1")});
        QCOMPARE(win.rows(QStringLiteral("select ParentID, delFlag from FileRelation where "
                                         "ChildID = ") +
                          id),
                 QStringList{parent + QStringLiteral("|false")});
        // The new node is selected, sits below the one that was clicked and carries the type of
        // the item as its Tag.
        const TreeNode node = win.main.tvTreeView->SelectedItem();
        QCOMPARE(node.Key(), win.nodeKey(id));
        QCOMPARE(node.Parent(), parentNode);
        QCOMPARE(node.Text(), QStringLiteral("New Collection"));
        QCOMPARE(node.Tag(), QStringLiteral("GRO"));
        QCOMPARE(node.Image(), QStringLiteral("vclosed"));
        // Listed as a click on it would: the new collection is empty.
        QCOMPARE(win.main.lvListView->Count(), 0);

        // Named in place through the tree's own rename.
        QLineEdit *editor = test::openEditor(win.main.tvTreeView->view());
        // The command leaves the editor open on the new node, so the user can type a name at once.
        QVERIFY(editor);
        editor->setText(QStringLiteral("Papers"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits with the event loop running, since the name need not be in the library as soon as
        // the key press returns.
        QTRY_COMPARE(win.rows(QStringLiteral("select name from file where ID = ") + id),
                     QStringList{QStringLiteral("Papers")});
        QCOMPARE(test::libraryProblems(win.main.Connection(win.lib), win.main.Path(win.lib)),
                 QStringList());
    }

    // The item is stored under its default name before the editor opens. Escape therefore cancels
    // only the renaming and does not remove the collection.
    void cancellingTheEditKeepsTheDefaultName()
    {
        Window win;
        win.click(QStringLiteral("0"));
        win.trigger("mnupop_lib_newgp");
        win.trigger("mnupop_lib_newgp"); // twice in a row: two collections of the same name
        const QString id = win.newestId();
        QLineEdit *editor = test::openEditor(win.main.tvTreeView->view());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        // The editor may close only once events are handled, so this waits for it.
        QTRY_VERIFY(!test::openEditor(win.main.tvTreeView->view()));
        // Two collections of the same name can exist side by side; neither is renamed or refused.
        QCOMPARE(win.rows(QStringLiteral("select count(*) from file where name = 'New Collection' "
                                         "and type = 'GRO'")),
                 QStringList{QStringLiteral("2")});
        QCOMPARE(win.node(id).Text(), QStringLiteral("New Collection"));
    }

    // A deleted collection is shown below the recycle bin (ID 2), though its link still names 0 as
    // the parent. A collection added to it goes under the deleted collection itself, not under the
    // bin, and its own link is not marked as deleted.
    void newCollectionInsideTheRecycleBinBranch()
    {
        Window win;
        db::Connection &c = win.main.Connection(win.lib);
        const QString old =
            myDB::NewItem(c, QStringLiteral("0"), QStringLiteral("Old"), QStringLiteral("GRO"), {});
        c.execute(QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ChildID = ") + old);
        // The link was changed by SQL behind the window's back, so the tree has to be rebuilt
        // before Old appears under the bin. The argument is the library's index followed by a
        // semicolon, such as "0;" for index 0.
        win.main.FreshTv(QString::number(win.lib) + QLatin1Char(';'));
        const TreeNode oldNode = win.click(old);
        QCOMPARE(oldNode.Parent().Key(), win.nodeKey(QStringLiteral("2")));
        win.trigger("mnupop_tv_addgp");
        const QString id = win.newestId();
        QCOMPARE(win.rows(QStringLiteral("select ParentID, delFlag from FileRelation where "
                                         "ChildID = ") +
                          id),
                 QStringList{old + QStringLiteral("|false")});
        QCOMPARE(win.node(id).Parent(), oldNode);
    }

    // From the list, the new collection gets both a list item and a tree node. The selection and
    // the editor are in the list, and the tree stays on the parent, so the list goes on showing
    // the same collection.
    void newCollectionFromTheList()
    {
        Window win;
        const TreeNode parent = win.click(QStringLiteral("3"));
        const int nodes = win.main.tvTreeView->Count();
        win.trigger("popmnu_lvns_newgp");
        const QString id = win.newestId();
        QCOMPARE(win.main.tvTreeView->Count(), nodes + 1);
        QCOMPARE(win.node(id).Parent(), parent);
        QCOMPARE(win.main.tvTreeView->SelectedItem(), parent); // the tree's selection stays
        const ListItem item = win.main.lvListView->SelectedItem();
        // The key of a list item is the node's key followed by a space and the ID of the listed
        // collection, here 3.
        QCOMPARE(item.Key(), win.nodeKey(id) + QStringLiteral(" 3"));
        QCOMPARE(item.Text(), QStringLiteral("New Collection"));

        QLineEdit *editor = test::openEditor(win.main.lvListView->view());
        QVERIFY(editor);
        editor->setText(QStringLiteral("Reading"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(win.rows(QStringLiteral("select name from file where ID = ") + id),
                     QStringList{QStringLiteral("Reading")});
        // The rename was made in the list, and the node of the same collection has to take over
        // the new name.
        QTRY_COMPARE(win.node(id).Text(), QStringLiteral("Reading"));
    }

    void newNote()
    {
        Window win;
        win.click(QStringLiteral("0"));
        const int nodes = win.main.tvTreeView->Count();
        const int listed = win.main.lvListView->Count();
        win.trigger("popmnu_lvns_newnote");
        const QString id = win.newestId();
        QCOMPARE(win.rows(QStringLiteral("select name, type, linknum from file where ID = ") + id),
                 QStringList{QStringLiteral("New Note|NOT|1")});
        QCOMPARE(win.main.tvTreeView->Count(), nodes); // notes never get nodes
        QCOMPARE(win.main.lvListView->Count(), listed + 1);
        // The key ends in 0 because the note was added while the root was listed.
        QCOMPARE(win.main.lvListView->SelectedItem().Key(), win.nodeKey(id) + QStringLiteral(" 0"));
        // The editor is left open here on purpose of no later step; the destructor of Window
        // cancels it.
        QVERIFY(test::openEditor(win.main.lvListView->view()));
    }

    // The recycle bin is no collection that can take new items. The two entries for collections do
    // nothing and say nothing, which the empty message stands for, while the one for notes
    // explains the refusal.
    void notUnderACollection_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("tree") << "mnupop_tv_addgp"
                              << "";
        QTest::newRow("list, collection") << "popmnu_lvns_newgp"
                                          << "";
        QTest::newRow("list, note") << "popmnu_lvns_newnote"
                                    << "You can only add note under one collection";
    }
    void notUnderACollection()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        Window win;
        win.click(QStringLiteral("2")); // the recycle bin
        const int nodes = win.main.tvTreeView->Count();
        // An answer is queued only where a message is expected. The allAnswered check below then
        // shows that the queued one was used.
        if (!message.isEmpty())
            win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger(entry.toLatin1().constData());
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(),
                 message.isEmpty() ? QStringList() : QStringList{message});
        // A new library starts with three rows, so 3 means that nothing was stored.
        QCOMPARE(win.rows(QStringLiteral("select count(*) from file")),
                 QStringList{QStringLiteral("3")});
        QCOMPARE(win.main.tvTreeView->Count(), nodes);
    }

    void failedNewItemAddsNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("tree") << "mnupop_lib_newgp";
        QTest::newRow("list, collection") << "popmnu_lvns_newgp";
        QTest::newRow("list, note") << "popmnu_lvns_newnote";
    }
    // The item has to be stored before anything is shown. When storing it fails, the tree, its
    // selection and the list must be as they were, with no node or list item for a row that does
    // not exist.
    void failedNewItemAddsNothing()
    {
        QFETCH(QString, entry);
        Window win;
        const TreeNode root = win.click(QStringLiteral("0"));
        const int nodes = win.main.tvTreeView->Count();
        const int listed = win.main.lvListView->Count();
        // Another program holds the library's write lock.
        db::Connection other;
        other.openPath(win.main.Path(win.lib));
        other.begin();
        // With a short wait of 10 milliseconds the command soon gives up on the lock, which is
        // held until rollback below. The lock and the command share one thread, so waiting longer
        // could not help.
        win.main.Connection(win.lib).setBusyTimeout(10);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger(entry.toLatin1().constData());
        // Has to come after the command, which needs to meet the lock. Releasing it here also lets
        // the checks below read the library without it.
        other.rollback();
        QVERIFY(win.w.prompts().allAnswered());
        // value(0) gives an empty string when no message was shown, so the check fails with a
        // readable result instead of reading past the end of the list.
        QVERIFY2(win.w.prompts().messageTexts().value(0).contains(QStringLiteral("locked")),
                 qPrintable(win.w.prompts().messageTexts().value(0)));
        QCOMPARE(win.main.tvTreeView->Count(), nodes);
        // The command selects a new node only after the item is stored, so the root is still
        // selected.
        QCOMPARE(win.main.tvTreeView->SelectedItem(), root);
        QCOMPARE(win.main.lvListView->Count(), listed);
        QCOMPARE(win.rows(QStringLiteral("select count(*) from file")),
                 QStringList{QStringLiteral("3")});
    }
};

ZELVIK_TEST(TestNewItems)
#include "tst_newitems.moc"
