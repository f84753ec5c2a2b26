// The collection picker and the add, copy and move commands of the list and the tree, within one
// library and between two, with their messages and the state both libraries are left in.
#include "ControlTestSupport.h"
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "collections/PlacementCommands.h"
#include "collections/frmCopyToCol.h"
#include "collections/frmSelGp.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <cerrno>

using namespace zelvik;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

// Gives a test two open libraries, A and B, and short forms for filling, clicking and querying
// them. Members initialise in declaration order, so the fixture must come first: both addLibrary
// calls and the reference to the main window need it.
struct Window
{
    MainWindowFixture w;
    qint16 a = w.addLibrary(QStringLiteral("a.mdb"), QStringLiteral("A"));
    qint16 b = w.addLibrary(QStringLiteral("b.mdb"), QStringLiteral("B"));
    frmMain &main = w.main();

    // The body runs before any member is destroyed, so the main window and its views still exist
    // here. A failed QCOMPARE returns from the test at once, and this destructor is then the
    // cleanup that still runs.
    ~Window()
    {
        for (QAbstractItemView *view :
             {static_cast<QAbstractItemView *>(main.tvTreeView->view()), main.lvListView->view()}) {
            // An in-place editor may still be open in the tree or the list. Escape ends it without
            // committing the typed text, so teardown doesn't start a rename.
            if (QLineEdit *editor = test::openEditor(view))
                QTest::keyClick(editor, Qt::Key_Escape);
        }
        // The copy window is null in tests that made no copy, and one that exists outlives the
        // command that opened it, so it is closed here.
        if (frmCopyToCol *copies = commands()->copyWindow())
            copies->close();
    }

    // Looks the object up among the main window's children on each call instead of keeping a
    // pointer. The result is used without a null check, so these tests need the main window to own
    // one.
    PlacementCommands *commands() const { return main.findChild<PlacementCommands *>(); }
    db::Connection &db(qint16 lib) { return main.Connection(lib); }
    LibraryContent content(qint16 lib) { return LibraryContent(db(lib)); }
    QString key(qint16 lib, const QString &id) const { return MainWindowFixture::nodeKey(lib, id); }
    // Gives a null node when the tree has none for that ID, which is also how a test can tell
    // whether an item has a node.
    TreeNode node(qint16 lib, const QString &id) const
    {
        return main.tvTreeView->find(key(lib, id));
    }
    // A file item with its stored copy.
    QString file(qint16 lib, const QString &parent, const QString &name)
    {
        // The row comes first because the path of the stored copy contains the ID it returns. The
        // 4 passed here agrees with the four bytes written below; change both together.
        const QString id = content(lib).file(parent, name, QStringLiteral("pdf"), 4);
        test::writeFileBytes(myDB::StoredCopyPath(main.Path(lib), id, QStringLiteral("pdf")),
                             QByteArray("1234"));
        return id;
    }
    QString collection(qint16 lib, const QString &parent, const QString &name)
    {
        return content(lib).collection(parent, name);
    }
    // Items made through content() go straight into the database, so call this after creating them
    // and before looking up their nodes. The argument lists both library numbers, 0 for A and 1
    // for B.
    void rebuild() { main.FreshTv(QStringLiteral("0;1;")); }
    // Selects the node as a click would (listing it).
    TreeNode click(qint16 lib, const QString &id)
    {
        // Setting the selected item alone marks the node; selectNode is what fills the list. Tests
        // that go on to selectListed need both.
        const TreeNode n = node(lib, id);
        main.tvTreeView->setSelectedItem(n);
        main.selectNode(n);
        return n;
    }
    // Selects the list items of the given IDs (item keys under `parent`).
    void selectListed(qint16 lib, const QStringList &ids, const QString &parent)
    {
        // A null item clears the earlier selection, after which each setSelected adds to it. The
        // key includes the parent, so one file linked in two collections is two different list
        // items, and a wrong parent finds neither.
        main.lvListView->setSelectedItem(ListItem());
        for (const QString &id : ids)
            main.lvListView->ListItems(myDB::ItemKey(lib, id, parent)).setSelected(true);
    }
    void trigger(const char *entry)
    {
        // Finds the menu action by its object name and runs it synchronously. Any picker or
        // message the command opens must therefore be queued before this call, in the order in
        // which it will appear.
        main.findChild<QAction *>(QString::fromLatin1(entry))->trigger();
    }
    // The picker's answer: the node of `key` chosen with OK.
    void pick(const QString &key)
    {
        // Only queues the answer; the handler runs later, when a command opens the picker. That is
        // why the key is captured by value: the parameter is gone by then.
        w.prompts().queueDialog(
            [key](QDialog &dialog) {
                // The cast is unchecked and relies on the class name given at the end of the call
                // to match the handler with a frmSelGp.
                auto &picker = static_cast<frmSelGp &>(dialog);
                const TreeNode node = picker.tv->find(key);
                // A missing node fails the test, but qFail only records the failure and doesn't
                // leave the test. The picker is cancelled so that the command waiting on it can
                // return, and 0 is the value of QDialog::Rejected.
                if (node.isNull()) {
                    QTest::qFail(qPrintable(QStringLiteral("the picker offers no ") + key),
                                 __FILE__, __LINE__);
                    picker.cmdCancel->click();
                    return 0;
                }
                picker.tv->setSelectedItem(node);
                picker.cmdOK->click();
                return picker.result();
            },
            QStringLiteral("zelvik::frmSelGp"));
    }
    // Each row comes back as one string with its columns joined by a bar, as in "New
    // Collection|GRO|1". A null column reads NULL and a flag reads true or false.
    QStringList rows(qint16 lib, const QString &sql) { return test::rows(db(lib), sql); }
    int count(qint16 lib, const QString &sql) { return test::scalar(db(lib), sql).toInt(); }
    // An empty result means the library is consistent. To the shared checks it adds one of its
    // own: a row in file whose ID appears as no ChildID in FileRelation, which would be an item
    // that no collection holds.
    QStringList problems(qint16 lib)
    {
        QStringList found = test::libraryProblems(db(lib), main.Path(lib));
        for (const QString &id : rows(lib, QStringLiteral("select ID from file where ID not in "
                                                          "(select ChildID from FileRelation)")))
            found << QStringLiteral("item %1 has no link").arg(id);
        return found;
    }
    // Writes the links of an item as parent and deleted flag, in order of parent ID. An item live
    // in 100 and in the recycle bin from 101 gives "100|false 101|true". Tests that expect two
    // links create the source collection before the destination, so its ID sorts first.
    QString links(qint16 lib, const QString &id)
    {
        return rows(lib, QStringLiteral("select ParentID, delFlag from FileRelation where "
                                        "ChildID = ") +
                             id + QStringLiteral(" order by ParentID"))
            .join(u' ');
    }
};

} // namespace

// Each test builds its own Window, so no library content, selection or queued answer passes from
// one test to the next, and the tests can run singly or in any order. The usual course is to
// create content, rebuild the tree, click and select, queue the answers, trigger the entry, then
// compare the messages, the links and the consistency of the libraries.
class TestPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menusHoldTheEntries()
    {
        Window win;
        const QStringList item = test::menuTexts(win.main.popmnu_file);
        for (const char *caption :
             {"Add to Collection ...", "Copy to Collection ..", "Move to Collection ..."})
            QVERIFY2(item.contains(QString::fromLatin1(caption)), caption);
        // A group of their own after a separator (other subsystems add entries after them).
        const QStringList names = test::menuNames(win.main.mnupop_tv);
        // A missing entry gives -1 and a first entry gives 0. Both fail the check below, which
        // guarantees that there is an entry at copyTo - 1 to compare with the separator.
        const qsizetype copyTo = names.indexOf(QStringLiteral("popmnu_tv_copyto"));
        QVERIFY(copyTo > 0);
        QCOMPARE(names.mid(copyTo - 1, 3),
                 (QStringList{QStringLiteral("-"), QStringLiteral("popmnu_tv_copyto"),
                              QStringLiteral("popmnu_tv_moveto")}));
        QCOMPARE(test::menuTexts(win.main.mnupop_tv).mid(copyTo, 2),
                 (QStringList{QStringLiteral("Copy to ..."), QStringLiteral("Move to ...")}));
    }

    // Built from the main tree alone: roots and collections, no recycle bin, no saved query, no
    // deleted collection, the masked branch gone; opened on the parent of the selected node.
    void pickerOffersTheCollections()
    {
        Window win;
        // Three levels deep, so that masking the middle one, Physics, shows that its child 2007
        // goes as well while its parent Papers stays. Gone and Q stand for the kinds of node the
        // picker must leave out.
        const QString papers = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Papers"));
        const QString physics = win.collection(win.a, papers, QStringLiteral("Physics"));
        const QString y2007 = win.collection(win.a, physics, QStringLiteral("2007"));
        const QString gone = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Gone"));
        win.content(win.a).deleteLink(QStringLiteral("0"), gone);
        win.content(win.a).query(papers, QStringLiteral("Q"), QStringLiteral("WHERE ID = 1"));
        const QString other = win.collection(win.b, QStringLiteral("0"), QStringLiteral("Other"));
        win.rebuild();
        win.main.tvTreeView->setSelectedItem(win.node(win.a, y2007));

        // Switched on only after the content and the tree are ready, so the log can hold nothing
        // but statements that the picker itself causes.
        win.db(win.a).setSqlLog(true);
        frmSelGp picker(*win.main.tvTreeView, win.main.libraries());
        // The mask is a list of node keys, each ended by a semicolon. It must be set before
        // Form_Load, which builds the picker's tree.
        picker.MaskKeys = win.key(win.a, physics) + QLatin1Char(';');
        picker.Form_Load();
        QVERIFY(win.db(win.a).executedSql().isEmpty()); // nothing read from the database
        QStringList offered;
        for (const TreeNode &n : picker.tv->allNodes())
            offered << n.Key();
        // Both lists are sorted because the test is about which nodes are offered, not the order
        // in which the tree returns them.
        offered.sort();
        QStringList expected{win.key(win.a, QStringLiteral("0")),
                             win.key(win.a, QStringLiteral("3")),
                             win.key(win.a, papers),
                             win.key(win.b, QStringLiteral("0")),
                             win.key(win.b, QStringLiteral("3")),
                             win.key(win.b, other)};
        expected.sort();
        QCOMPARE(offered, expected);
        QCOMPARE(picker.windowTitle(), QStringLiteral("Form1"));
        // The selected node's parent (Physics) is masked: nothing is selected.
        QVERIFY(picker.tv->SelectedItem().isNull());
        QCOMPARE(picker.tv->find(win.key(win.a, papers)).Image(), QStringLiteral("vclosed"));

        // The same selection without a mask: the parent of 2007 is now present, so the picker
        // opens on Physics.
        frmSelGp unmasked(*win.main.tvTreeView, win.main.libraries());
        unmasked.Form_Load();
        QCOMPARE(unmasked.tv->SelectedItem().Key(), win.key(win.a, physics));
        unmasked.tv->setSelectedItem(unmasked.tv->find(win.key(win.a, y2007)));
        // OK leaves two results, the key of the chosen node and its path, which starts with the
        // library's name and uses backslashes. Cancel afterwards empties the key, so a caller can
        // take an empty key to mean that nothing was chosen.
        unmasked.cmdOK_Click();
        QCOMPARE(unmasked.myKey, win.key(win.a, y2007));
        QCOMPARE(unmasked.GpName, QStringLiteral("A\\Papers\\Physics\\2007"));
        unmasked.cmdCancel_Click();
        QCOMPARE(unmasked.myKey, QString());
    }

    // "New" makes a collection at once, in the database and both trees, named in place; it
    // stays when the picker is then cancelled. An empty name is refused.
    void pickerNewCollection()
    {
        Window win;
        win.main.tvTreeView->setSelectedItem(win.node(win.a, QStringLiteral("3")));
        frmSelGp picker(*win.main.tvTreeView, win.main.libraries());
        picker.Form_Load();
        // Shown, not executed: show() returns at once, so the test can work the buttons and the
        // editor itself while the picker stays open.
        picker.show();
        picker.tv->setSelectedItem(picker.tv->find(win.key(win.a, QStringLiteral("0"))));
        picker.cmdNew_Click();
        // The new collection's ID is not returned by the click, so it is read back as the highest
        // one in the table. That holds as long as nothing else adds a row in between.
        const QString id = win.rows(win.a, QStringLiteral("select max(ID) from file")).value(0);
        QCOMPARE(win.rows(win.a,
                          QStringLiteral("select name, type, linknum from file where ID = ") + id),
                 QStringList{QStringLiteral("New Collection|GRO|1")});
        // The main tree has the node already, although the picker is still open and no rebuild was
        // asked for.
        QCOMPARE(win.node(win.a, id).Parent(), win.node(win.a, QStringLiteral("0")));
        QCOMPARE(picker.tv->SelectedItem().Key(), win.key(win.a, id));

        QLineEdit *editor = test::openEditor(picker.tv->view());
        QVERIFY(editor);
        editor->setText(QString());
        // The answer is queued before Return is pressed, because committing the empty name is what
        // raises the message. The check that follows polls, which allows for the message coming
        // only once events are processed.
        win.w.prompts().queueMessage(MsgResult::OK);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("Name can't be empty!")});

        // The refused name left the collection in place, so editing starts again on the same node.
        // The editor is fetched afresh rather than reusing the earlier pointer, whose widget may
        // be gone.
        picker.tv->StartLabelEdit();
        editor = test::openEditor(picker.tv->view());
        QVERIFY(editor);
        editor->setText(QStringLiteral("Fresh"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(win.rows(win.a, QStringLiteral("select name from file where ID = ") + id),
                     QStringList{QStringLiteral("Fresh")});
        QCOMPARE(win.node(win.a, id).Text(), QStringLiteral("Fresh"));
        // Cancelling gives up only the choice. The collection and its new name remain, and the
        // check below confirms that the row still has its link.
        picker.cmdCancel_Click();
        QVERIFY(picker.myKey.isEmpty());
        QCOMPARE(win.problems(win.a), QStringList());
    }

    // In both cases Dest holds a link to f3 before the command runs; the flag says whether that
    // link is live or already deleted.
    void addToCollection_data()
    {
        QTest::addColumn<bool>("deletedThere");
        QTest::newRow("one already linked there") << false;
        QTest::newRow("one linked there in the recycle bin") << true;
    }
    void addToCollection()
    {
        QFETCH(bool, deletedThere);
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString dest = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Dest"));
        const QString f1 = win.file(win.a, from, QStringLiteral("f1"));
        const QString f2 = win.file(win.a, from, QStringLiteral("f2"));
        const QString f3 = win.file(win.a, from, QStringLiteral("f3"));
        win.content(win.a).link(dest, f3);
        if (deletedThere)
            win.content(win.a).deleteLink(dest, f3);
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {f1, f2, f3}, from);
        win.pick(win.key(win.a, dest));
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_file_addtocol");
        QVERIFY(win.w.prompts().allAnswered());
        // The message counts the selected items, not the links created: f1 and f2 get a new link
        // and f3 gets none, yet it says 3.
        QCOMPARE(win.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("3 items have been added to collection A\\Dest")});
        QCOMPARE(win.links(win.a, f1),
                 from + QStringLiteral("|false ") + dest + QStringLiteral("|false"));
        // Adding doesn't revive a deleted link: f3 stays in the recycle bin as far as Dest is
        // concerned. A move does revive one, as moveWithinOneLibrary shows.
        QCOMPARE(win.links(win.a, f3),
                 from + QStringLiteral("|false ") + dest +
                     (deletedThere ? QStringLiteral("|true") : QStringLiteral("|false")));
        // The count is 2 in both cases, one for From and one for Dest, so linknum includes a link
        // that is marked deleted.
        QCOMPARE(win.count(win.a, QStringLiteral("select linknum from file where ID = ") + f3), 2);
        QCOMPARE(win.problems(win.a), QStringList());
        // The list was not refilled: the items stay selected.
        QCOMPARE(win.main.lvListView->selectedCount(), 3);
    }

    void addRefusals()
    {
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString sub = win.collection(win.a, from, QStringLiteral("Sub"));
        const QString f = win.file(win.a, from, QStringLiteral("f"));
        win.rebuild();
        win.click(win.a, from);
        // Only a collection selected.
        win.selectListed(win.a, {sub}, from);
        // No picker answer is queued: with no file in the selection, the command refuses before it
        // asks for a destination.
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_file_addtocol");
        QCOMPARE(win.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("No file is selected")});
        // The current collection as destination: nothing, silently.
        win.w.prompts().clearRecords();
        // The records were cleared just above, so the empty list expected below speaks for this
        // command alone and not for the refusal before it.
        win.selectListed(win.a, {f}, from);
        win.pick(win.key(win.a, from));
        win.trigger("popmnu_file_addtocol");
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(), QStringList());
        QCOMPARE(win.links(win.a, f), from + QStringLiteral("|false"));
    }

    // Into another library every verb copies; a move leaves the source in its recycle bin.
    void listCommandsIntoAnotherLibrary_data()
    {
        // The same steps run once for each entry. The second column says whether the source links
        // should end up deleted and whether a closing message is expected.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("moves");
        QTest::newRow("add") << "popmnu_file_addtocol" << false;
        QTest::newRow("copy") << "popmnu_file_cptocol" << false;
        QTest::newRow("move") << "popmnu_file_movetocol" << true;
    }
    void listCommandsIntoAnotherLibrary()
    {
        QFETCH(QString, entry);
        QFETCH(bool, moves);
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString f = win.file(win.a, from, QStringLiteral("f"));
        // A note beside the file covers an item that is created without a stored copy. Its text
        // "t" is kept in the comments column, which is how the copy is recognised in B.
        const QString n = win.content(win.a).note(from, QStringLiteral("n"), QStringLiteral("t"));
        const QString dest = win.collection(win.b, QStringLiteral("0"), QStringLiteral("Dest"));
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {f, n}, from);
        win.pick(win.key(win.b, dest));
        // Only the move ends with a message box. Add and copy report through the copy window, so
        // an answer queued for them would stay unused and allAnswered would fail.
        if (moves)
            win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger(entry.toLatin1().constData());
        QVERIFY(win.w.prompts().allAnswered());
        if (moves)
            QCOMPARE(win.w.prompts().messageTexts(),
                     QStringList{QStringLiteral("2 items have been moved to B\\Dest")});
        // The copies have IDs of their own in B, so they are looked up through their link to Dest
        // and told apart by name.
        QCOMPARE(win.rows(win.b, QStringLiteral("select name, comments from file where ID in "
                                                "(select ChildID from FileRelation where "
                                                "ParentID = ") +
                                     dest + QStringLiteral(") order by name")),
                 (QStringList{QStringLiteral("f|NULL"), QStringLiteral("n|t")}));
        QCOMPARE(win.links(win.a, f),
                 from + (moves ? QStringLiteral("|true") : QStringLiteral("|false")));
        QCOMPARE(win.links(win.a, n),
                 from + (moves ? QStringLiteral("|true") : QStringLiteral("|false")));
        // The window stays open after the command has returned, with its final total and with OK
        // enabled, so the user closes it.
        frmCopyToCol *window = win.commands()->copyWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Copying to B\\Dest ..."));
        QCOMPARE(window->Label1->text(), QStringLiteral("Total 2 items are copied"));
        QVERIFY(window->cmdOK->isEnabled());
        QCOMPARE(win.problems(win.a), QStringList());
        QCOMPARE(win.problems(win.b), QStringList());
    }

    void copyWithinOneLibraryBesideTheSource()
    {
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString f = win.file(win.a, from, QStringLiteral("f"));
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {f}, from);
        // The destination is the collection being listed. Copying there is allowed because it
        // makes a second, independent item, whereas adding there does nothing.
        win.pick(win.key(win.a, from));
        win.trigger("popmnu_file_cptocol");
        // The list was refreshed: it shows the copy beside its source.
        QCOMPARE(win.main.lvListView->Count(), 2);
        QCOMPARE(win.count(win.a, QStringLiteral("select count(*) from file where name = 'f'")), 2);
        QCOMPARE(win.problems(win.a), QStringList());
        // A second copy uses the same window; its count goes on.
        win.selectListed(win.a, {f}, from);
        // The total carries over from the first copy: one item then and one now make 2, although
        // this command copied a single file.
        win.pick(win.key(win.a, QStringLiteral("3")));
        win.trigger("popmnu_file_cptocol");
        QCOMPARE(win.commands()->copyWindow()->Label1->text(),
                 QStringLiteral("Total 2 items are copied"));
    }

    // Within one library: a file the destination holds in its recycle bin becomes live there and
    // leaves the current collection; another's link changes its parent; linknum is unchanged.
    void moveWithinOneLibrary()
    {
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString dest = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Dest"));
        const QString f1 = win.file(win.a, from, QStringLiteral("f1"));
        const QString f2 = win.file(win.a, from, QStringLiteral("f2"));
        win.content(win.a).link(dest, f2);
        win.content(win.a).deleteLink(dest, f2);
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {f1, f2}, from);
        win.pick(win.key(win.a, dest));
        win.w.prompts().queueMessage(MsgResult::OK);
        // Taken after the setup, so it already includes the deleted link of f2. Neither way of
        // moving adds or removes a row: f1's link gets another parent, while f2's two links
        // exchange their flags, From becoming deleted and Dest live.
        const int linksBefore =
            win.count(win.a, QStringLiteral("select count(*) from FileRelation"));
        win.trigger("popmnu_file_movetocol");
        QCOMPARE(win.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("2 items have been moved to A\\Dest")});
        QCOMPARE(win.links(win.a, f1), dest + QStringLiteral("|false"));
        QCOMPARE(win.links(win.a, f2),
                 from + QStringLiteral("|true ") + dest + QStringLiteral("|false"));
        QCOMPARE(win.count(win.a, QStringLiteral("select count(*) from FileRelation")),
                 linksBefore);
        QCOMPARE(win.main.statusText(), QStringLiteral("Done"));
        // Both files have left From, so the refreshed list of that collection is empty.
        QCOMPARE(win.main.lvListView->Count(), 0);
        QCOMPARE(win.problems(win.a), QStringList());
    }

    // A saved query lists links under other parents: the move changes the links the item keys
    // name.
    void moveFromASavedQueryMovesTheListedLinks()
    {
        Window win;
        const QString one = win.collection(win.a, QStringLiteral("0"), QStringLiteral("One"));
        const QString two = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Two"));
        const QString dest = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Dest"));
        const QString f1 = win.file(win.a, one, QStringLiteral("f1"));
        const QString f2 = win.file(win.a, two, QStringLiteral("f2"));
        // The condition uses type from the item and delFlag from its link, so the query lists
        // links, and f1 and f2 appear under different parents.
        const QString query =
            win.content(win.a).query(QStringLiteral("0"), QStringLiteral("Files"),
                                     QStringLiteral("WHERE type = 'FIL' and delFlag = false"));
        win.rebuild();
        win.click(win.a, query);
        QCOMPARE(win.main.lvListView->Count(), 2);
        win.selectListed(win.a, {f1}, one);
        // selectListed clears the selection first and takes one parent for all its IDs. The second
        // file has another parent, so it is added directly; calling the helper again would drop
        // f1.
        win.main.lvListView->ListItems(myDB::ItemKey(win.a, f2, two)).setSelected(true);
        win.pick(win.key(win.a, dest));
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_file_movetocol");
        // Each file had one link, under One or Two, and that link now names Dest. Had the move
        // used the selected node, the query, as the source, neither link would have been found.
        QCOMPARE(win.links(win.a, f1), dest + QStringLiteral("|false"));
        QCOMPARE(win.links(win.a, f2), dest + QStringLiteral("|false"));
        QCOMPARE(win.problems(win.a), QStringList());
    }

    // Moving selected collections offers neither them nor their branches.
    void moveOfCollectionsMasksThem()
    {
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString sub = win.collection(win.a, from, QStringLiteral("Sub"));
        const QString inner = win.collection(win.a, sub, QStringLiteral("Inner"));
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {sub}, from);
        QStringList offered;
        // This handler records what the picker offers and then cancels. Capturing by reference is
        // sound here because the handler runs inside trigger, while these locals are still alive.
        win.w.prompts().queueDialog([&](QDialog &dialog) {
            auto &picker = static_cast<frmSelGp &>(dialog);
            for (const TreeNode &n : picker.tv->allNodes())
                offered << n.Key();
            picker.cmdCancel->click();
            return picker.result();
        });
        win.trigger("popmnu_file_movetocol");
        QVERIFY(win.w.prompts().allAnswered());
        // From is the collection being listed and remains on offer; only the selected Sub and the
        // Inner below it are missing.
        QVERIFY(offered.contains(win.key(win.a, from)));
        QVERIFY(!offered.contains(win.key(win.a, sub)));
        QVERIFY(!offered.contains(win.key(win.a, inner)));
        QCOMPARE(win.links(win.a, sub), from + QStringLiteral("|false"));
    }

    void copyToAnotherLibrary()
    {
        Window win;
        const QString top = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Top"));
        const QString sub = win.collection(win.a, top, QStringLiteral("Sub"));
        win.file(win.a, top, QStringLiteral("f1"));
        win.file(win.a, top, QStringLiteral("f2"));
        win.file(win.a, sub, QStringLiteral("f3"));
        win.rebuild();
        win.click(win.a, top);
        win.pick(win.key(win.b, QStringLiteral("0")));
        win.trigger("popmnu_tv_copyto");
        // A new library has rows of its own with IDs below 100, so the filter leaves just the
        // copies: Top, Sub, f1, f2 and f3 make 5. Each has one link, which gives 5 again, while
        // only the three files have a stored copy.
        QCOMPARE(win.count(win.b, QStringLiteral("select count(*) from file where ID >= 100")), 5);
        QCOMPARE(win.count(win.b, QStringLiteral("select count(*) from FileRelation where "
                                                 "ChildID >= 100")),
                 5);
        QCOMPARE(QDir(win.main.Path(win.b) + QStringLiteral("_tmp")).entryList(QDir::Files).size(),
                 3);
        QCOMPARE(win.commands()->copyWindow()->Label1->text(),
                 QStringLiteral("Total 5 items are copied"));
        // The destination's branch was rebuilt: the copies have nodes.
        const QString copyId = test::idOf(win.db(win.b), QStringLiteral("Sub"));
        QVERIFY(!win.node(win.b, copyId).isNull());
        // Rebuilding B's branch must not move the selection away from the source in A.
        QCOMPARE(win.main.tvTreeView->SelectedItem(), win.node(win.a, top));
        QCOMPARE(win.problems(win.a), QStringList());
        QCOMPARE(win.problems(win.b), QStringList());
    }

    // The wording differs between the two verbs, and only the copy message ends with an
    // exclamation mark, so the full text is part of each case.
    void treeCommandsRefuseTheCurrentPlace_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("copy") << "popmnu_tv_copyto"
                              << "Can't copy to current collection!";
        QTest::newRow("move") << "popmnu_tv_moveto"
                              << "Can't move to current collection";
    }
    void treeCommandsRefuseTheCurrentPlace()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        Window win;
        const QString top = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Top"));
        win.rebuild();
        win.click(win.a, top);
        // Top lies directly under the root of A, so picking that root names the place where it
        // already is.
        win.pick(win.key(win.a, QStringLiteral("0")));
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger(entry.toLatin1().constData());
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{message});
        // The library starts with three rows of its own, and Top makes 4. A fifth would mean that
        // a copy was made in spite of the refusal.
        QCOMPARE(win.count(win.a, QStringLiteral("select count(*) from file")), 4);
        QCOMPARE(win.links(win.a, top), QStringLiteral("0|false"));
    }

    void moveToWithinOneLibrary()
    {
        Window win;
        const QString top = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Top"));
        const QString dest = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Dest"));
        const QString f = win.file(win.a, top, QStringLiteral("f"));
        win.rebuild();
        win.click(win.a, top);
        win.pick(win.key(win.a, dest));
        // No message is queued, as this move succeeds without one, unlike the move of list items.
        win.trigger("popmnu_tv_moveto");
        QCOMPARE(win.links(win.a, top), dest + QStringLiteral("|false"));
        // Only the link of Top itself changes. The file still belongs to Top and so travels with
        // it, without its own link being touched.
        QCOMPARE(win.links(win.a, f), top + QStringLiteral("|false"));
        QCOMPARE(win.node(win.a, top).Parent(), win.node(win.a, dest));
        QCOMPARE(win.problems(win.a), QStringList());
    }

    void moveToAnotherLibrary()
    {
        Window win;
        const QString top = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Top"));
        win.file(win.a, top, QStringLiteral("f"));
        win.rebuild();
        win.click(win.a, top);
        win.pick(win.key(win.b, QStringLiteral("0")));
        win.trigger("popmnu_tv_moveto");
        // Across libraries a move is a copy followed by a delete: the link of Top keeps its parent
        // 0 and is marked deleted, and its node goes under node 2, the recycle bin of A. B
        // receives two rows, Top and f.
        QCOMPARE(win.links(win.a, top), QStringLiteral("0|true"));
        QCOMPARE(win.node(win.a, top).Parent(), win.node(win.a, QStringLiteral("2")));
        QCOMPARE(win.count(win.b, QStringLiteral("select count(*) from file where ID >= 100")), 2);
        QCOMPARE(win.problems(win.a), QStringList());
        QCOMPARE(win.problems(win.b), QStringList());
    }

    // A failed copy is reported; a move across libraries then leaves its source where it was.
    void failedCopyLeavesTheSourceOfAMove()
    {
        Window win;
        const QString top = win.collection(win.a, QStringLiteral("0"), QStringLiteral("Top"));
        const QString f = win.file(win.a, top, QStringLiteral("f"));
        // Removing the stored copy while keeping the row makes copying f fail, whereas Top, which
        // has no file, can still be copied.
        QVERIFY(
            QFile::remove(myDB::StoredCopyPath(win.main.Path(win.a), f, QStringLiteral("pdf"))));
        win.rebuild();
        win.click(win.a, top);
        win.pick(win.key(win.b, QStringLiteral("0")));
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_tv_moveto");
        QVERIFY(win.w.prompts().allAnswered());
        // With no message at all, value(0) gives an empty string, so the check fails with a
        // readable result instead of an index error. Only the start is compared, as the rest
        // depends on the cause of the failure.
        const QString message = win.w.prompts().messageTexts().value(0);
        QVERIFY2(message.startsWith(QStringLiteral("Cannot copy f: Copy->")), qPrintable(message));
        QCOMPARE(win.links(win.a, top), QStringLiteral("0|false"));
        QCOMPARE(win.node(win.a, top).Parent(), win.node(win.a, QStringLiteral("0")));
        // The collection's row was kept with its link; the file was not copied.
        QCOMPARE(win.rows(win.b, QStringLiteral("select name from file where ID >= 100")),
                 QStringList{QStringLiteral("Top")});
        QCOMPARE(win.problems(win.b), QStringList());
    }

    // The disk fills at the second stored copy of a list copy: reported, both consistent.
    void fullDiskDuringACopy()
    {
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString f1 = win.file(win.a, from, QStringLiteral("f1"));
        const QString f2 = win.file(win.a, from, QStringLiteral("f2"));
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {f1, f2}, from);
        db::FaultInjector faults;
        // Lets the first stored copy through and makes the second fail with the system's "no
        // space" error. The injector must be in place before the command is triggered.
        faults.failAt(db::FaultPoint::Copy, 2, ENOSPC);
        win.commands()->setFaultInjector(&faults);
        win.pick(win.key(win.b, QStringLiteral("0")));
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_file_movetocol");
        QVERIFY(win.w.prompts().allAnswered());
        // The expected text comes from the system for the same error code, so the test doesn't
        // depend on the platform's wording or language.
        QVERIFY2(win.w.prompts().messageTexts().value(0).contains(qt_error_string(ENOSPC)),
                 qPrintable(win.w.prompts().messageTexts().value(0)));
        // f1 was copied and moved; f2 stays.
        QCOMPARE(win.links(win.a, f1), from + QStringLiteral("|true"));
        QCOMPARE(win.links(win.a, f2), from + QStringLiteral("|false"));
        QCOMPARE(win.rows(win.b, QStringLiteral("select name from file where ID >= 100")),
                 QStringList{QStringLiteral("f1")});
        QCOMPARE(win.problems(win.a), QStringList());
        QCOMPARE(win.problems(win.b), QStringList());
    }

    void libraryClosedWhileThePickerIsOpen()
    {
        Window win;
        const QString from = win.collection(win.a, QStringLiteral("0"), QStringLiteral("From"));
        const QString f = win.file(win.a, from, QStringLiteral("f"));
        win.rebuild();
        win.click(win.a, from);
        win.selectListed(win.a, {f}, from);
        const qint16 b = win.b;
        win.w.prompts().queueDialog([&](QDialog &dialog) {
            auto &picker = static_cast<frmSelGp &>(dialog);
            // The order matters. The choice is made while B is still open, then B leaves the main
            // tree and is closed, and only then is OK pressed, so the picker returns a key whose
            // library no longer exists.
            picker.tv->setSelectedItem(picker.tv->find(win.key(b, QStringLiteral("0"))));
            win.main.tvTreeView->Remove(win.key(b, QStringLiteral("0")));
            win.main.libraries().close(b);
            picker.cmdOK->click();
            return picker.result();
        });
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_file_cptocol");
        QVERIFY(win.w.prompts().allAnswered());
        // The copy is refused with the connection's own message, which names B by its number, 1.
        QCOMPARE(win.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("Connection->Library 1 is not open")});
        // The three initial rows plus From and f make 5, so nothing was added to A. B is closed by
        // now and can't be queried.
        QCOMPARE(win.count(win.a, QStringLiteral("select count(*) from file")), 5);
        QCOMPARE(win.problems(win.a), QStringList());
    }
};

// The class is declared in a source file, not a header, so its generated meta-object code must be
// included at the end of this same file; without it the Q_OBJECT class doesn't link.
ZELVIK_TEST(TestPlacement)
#include "tst_placement.moc"
