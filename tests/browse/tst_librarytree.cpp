// The library tree on the real main window: branches built from rows written straight into the
// library (explicit IDs, so the order of rows and broken links can be chosen), FreshTv, renaming
// in place and the context menu of a right click.
#include "LibraryContent.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browse/LibraryTree.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

using namespace zelvik;
using zelvik::test::MainWindowFixture;

namespace {
using Row = test::LibraryRow;

// Writes the items and links of `rows` (in that order) into the library at `path`.
void writeRows(const QString &path, const QList<Row> &rows)
{
    // The LibraryContent is a temporary, destroyed at the end of this statement. It is therefore
    // gone before openWith hands the same path to AddLibrary.
    test::LibraryContent(path).writeRows(rows);
}

// The branch below `node` as text: text{children in display order}.
QString shape(const TreeNode &node)
{
    // Recurses depth first, so one string fixes both nesting and sibling order: Papers over 2007
    // over Spring gives "Papers{2007{Spring}}". A node without children is written without braces.
    QString text = node.Text();
    QStringList children;
    for (TreeNode child = node.Child(); !child.isNull(); child = child.Next())
        children << shape(child);
    if (!children.isEmpty())
        text += u'{' + children.join(u',') + u'}';
    return text;
}

// Gives an empty string for a library root, because Key() is read only after the parent is known
// not to be null. A wrong expectation about a root then shows up as a failed comparison.
QString parentKey(const MainWindowFixture &w, const QString &key)
{
    const TreeNode parent = w.main().tvTreeView->Nodes(key).Parent();
    return parent.isNull() ? QString() : parent.Key();
}

// Reads the stored links rather than the tree, so a test can tell a repair written to the database
// from one made only in the display. There is one entry per link and an empty list when the item
// has none. The query has no ORDER BY, so callers should not rely on the order of several entries.
QStringList linkParents(frmMain &main, qint16 lib, qint64 childId)
{
    QStringList parents;
    db::Recordset rs;
    rs.open(QStringLiteral("select ParentID from FileRelation where ChildID = %1").arg(childId),
            main.Connection(lib));
    // NULL is spelled out because an empty string could otherwise stand for either a missing value
    // or an empty one.
    for (; !rs.isEOF(); rs.moveNext())
        parents << (rs.isNull("ParentID") ? QStringLiteral("NULL")
                                          : rs.value("ParentID").toString());
    return parents;
}

// Opens a library made of the template plus `rows`, with its temporary directory; returns its
// index.
qint16 openWith(MainWindowFixture &w, const QString &fileName, const QList<Row> &rows)
{
    const QString path = w.makeLibrary(fileName);
    // The rows must be in the file before AddLibrary runs, since that call builds the branch from
    // what it finds there.
    writeRows(path, rows);
    QDir().mkpath(path + "_tmp");
    // The count is taken before the call because a new library gets the next index, counted from
    // 0. With one library open it is 1, and the new nodes have keys such as "1ID 100". A refused
    // library yields -1, which is no valid index.
    const qint16 next = w.main().LIB_CNT();
    if (!w.main().AddLibrary(path, {}))
        return -1;
    return next;
}

// The point (twips, viewport frame) at the middle of `node`'s row.
QPoint nodePoint(frmMain &main, const TreeNode &node)
{
    // visualRect works in viewport pixels, while contextMenuAt takes twips, hence the conversion
    // against the same viewport. A row hidden under a collapsed parent has an empty rectangle, so
    // the caller must make the node visible first.
    QTreeView *view = main.tvTreeView->view();
    const QPoint centre = view->visualRect(main.tvTreeView->modelIndex(node)).center();
    return {pixelsToTwipsX(centre.x(), view->viewport()),
            pixelsToTwipsY(centre.y(), view->viewport())};
}

// Compared as a whole string with the connection's SQL log, so even the uneven spacing around "or"
// and "=" has to match the statement the tree runs. The inner join drops items without a link, and
// the type condition drops files and notes.
const QString kBranchSql =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID "
                   "WHERE type = 'REC'  or type ='GRO' or type = 'SER'");
} // namespace

// Each test body creates its own main window, so its first library has index 0. Node keys are that
// index, "ID " and the item's ID: "0ID 0" is the root of the first library, "0ID 2" its recycle
// bin and "0ID 3" its Lost and Found. Most cases change the database first, let AddLibrary or
// FreshTv build the branch, and then compare the nodes and the stored links.
class TestLibraryTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In the second library the row of Spring (100) names parent 101, and that of 2007 (101) names
    // parent 102, both with higher IDs than the child. A build that could attach a row only to a
    // node already present would misplace them.
    void childRowsBeforeParentRowsGiveTheSameTree()
    {
        MainWindowFixture w;
        // Parent first: 100 Papers > 101 2007 > 102 Spring.
        openWith(w, "parent-first.mdb",
                 {{100, "Papers", "GRO", "0"},
                  {101, "2007", "GRO", "100"},
                  {102, "Spring", "GRO", "101"}});
        // Child first: the deepest collection has the lowest ID and comes first.
        openWith(w, "child-first.mdb",
                 {{100, "Spring", "GRO", "101"},
                  {101, "2007", "GRO", "102"},
                  {102, "Papers", "GRO", "0"}});
        QVERIFY(w.prompts().records().isEmpty());
        TreeView &tree = *w.main().tvTreeView;
        // Siblings are expected in alphabetical order, not by ID: Lost and Found is 3, Papers is
        // 100 or 102, and Recycle Bin is 2. This lets one string serve both libraries although
        // their IDs differ.
        const QString expected = "Library{Lost and Found,Papers{2007{Spring}},Recycle Bin}";
        QCOMPARE(shape(tree.Nodes("0ID 0")), expected);
        QCOMPARE(shape(tree.Nodes("1ID 0")), expected);
        // Parents are left collapsed.
        for (const TreeNode &node : tree.allNodes())
            QVERIFY(!node.Expanded());
    }

    // A row gives ID, name, type and parent, then optionally the deleted flag and the query text.
    // The blanks around the name of 100 and around the query of 102 are there to show that both
    // are trimmed.
    void nodesCarryKeyTextTagAndImage()
    {
        MainWindowFixture w;
        openWith(w, "kinds.mdb",
                 {{100, "  Spaced  ", "GRO", "0"},
                  {101, "Empty query", "SER", "0"},
                  {102, "Query", "SER", "100", false, "  name like 'a%'  "},
                  {103, "A file", "FIL", "0"},
                  {104, "A note", "NOT", "100"}});
        TreeView &tree = *w.main().tvTreeView;
        const TreeNode root = tree.Nodes("0ID 0");
        QCOMPARE(root.Image(), QStringLiteral("lib"));
        QCOMPARE(root.Tag(), QStringLiteral("GRO"));
        QCOMPARE(tree.Nodes("0ID 2").Image(), QStringLiteral("recycle"));
        QCOMPARE(tree.Nodes("0ID 2").Tag(), QStringLiteral("REC"));
        QCOMPARE(tree.Nodes("0ID 100").Text(), QStringLiteral("Spaced"));
        QCOMPARE(tree.Nodes("0ID 100").Image(), QStringLiteral("vclosed"));
        // The tag of a saved query is its type, a semicolon and the trimmed query. The semicolon
        // stays when the query is empty, so code splitting the tag finds it in both cases.
        QCOMPARE(tree.Nodes("0ID 101").Tag(), QStringLiteral("SER;"));
        QCOMPARE(tree.Nodes("0ID 101").Image(), QStringLiteral("search"));
        QCOMPARE(tree.Nodes("0ID 102").Tag(), QStringLiteral("SER;name like 'a%'"));
        QCOMPARE(parentKey(w, "0ID 102"), QStringLiteral("0ID 100"));
        // Files and notes are never nodes.
        QVERIFY(!tree.contains("0ID 103"));
        // The note's parent, collection 100, does have a node, so it is the type that keeps the
        // note out and not a missing parent.
        QVERIFY(!tree.contains("0ID 104"));
    }

    // Item 999 does not exist, so Orphan moves below Lost and Found (3), in the tree and in its
    // stored link. Kid keeps its link to 100, because its own parent is present: only the top of
    // the lost branch is repaired.
    void collectionWhoseParentIsGoneIsRepairedBelowLostAndFound()
    {
        MainWindowFixture w;
        const qint16 lib =
            openWith(w, "lost.mdb", {{100, "Orphan", "GRO", "999"}, {101, "Kid", "GRO", "100"}});
        QVERIFY(w.prompts().records().isEmpty());
        QCOMPARE(parentKey(w, "0ID 100"), QStringLiteral("0ID 3"));
        QCOMPARE(parentKey(w, "0ID 101"), QStringLiteral("0ID 100"));
        QCOMPARE(linkParents(w.main(), lib, 100), QStringList{"3"});
        QCOMPARE(linkParents(w.main(), lib, 101), QStringList{"100"});

        // A rebuild runs exactly one query and repairs with the binding statement.
        db::Connection &connection = w.main().Connection(lib);
        // These two statements run before the log is switched on; otherwise they would appear in
        // the list compared below.
        connection.execute("INSERT INTO file (ID, name, type) VALUES (102, 'Lost too', 'GRO')");
        connection.execute(
            "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (998, 102, false)");
        connection.setSqlLog(true);
        w.main().FreshTv("0;");
        // The update names the old parent as well as the child, so another link of item 102 would
        // be left alone. No second update for Orphan appears, which shows that its repair from the
        // first build was stored and is not repeated.
        QCOMPARE(
            connection.executedSql(),
            (QStringList{
                kBranchSql,
                "UPDATE FileRelation SET ParentID = 3 WHERE ChildID = 102 AND ParentID = 998"}));
        QCOMPARE(parentKey(w, "0ID 102"), QStringLiteral("0ID 3"));
    }

    // 100 names 101 as its parent and 101 names 100, so following the links from either one never
    // reaches the root. Both parents exist, so a check for missing parents alone would not find
    // the fault in the data.
    void collectionsLinkedInACircleAreBrokenUpBelowLostAndFound()
    {
        MainWindowFixture w;
        const qint16 lib =
            openWith(w, "circle.mdb", {{100, "A", "GRO", "101"}, {101, "B", "GRO", "100"}});
        const QString a = parentKey(w, "0ID 100");
        // Which of the two links is cut is left open. If A is moved, the parents are "0ID 3" for A
        // and "0ID 100" for B; if B is moved, they are "0ID 101" for A and "0ID 3" for B.
        const QString b = parentKey(w, "0ID 101");
        // One of the two now hangs below Lost and Found, the other below it.
        QVERIFY((a == "0ID 3" && b == "0ID 100") || (b == "0ID 3" && a == "0ID 101"));
        // Picks the item whose node was moved, so that the stored link is checked for the one that
        // had to change.
        const qint64 repaired = a == "0ID 3" ? 100 : 101;
        QCOMPARE(linkParents(w.main(), lib, repaired), QStringList{"3"});
        QCOMPARE(w.main().tvTreeView->Nodes("0ID 3").Parent().Key(), QStringLiteral("0ID 0"));
    }

    // Only the links of 100 and 103 carry the deleted flag. The two subcollections are not flagged
    // themselves and follow Old because their links still point to it. The place below the recycle
    // bin comes from the flag, not from the stored parent, which remains 0.
    void deletedCollectionHangsBelowTheRecycleBinWithItsSubcollections()
    {
        MainWindowFixture w;
        const qint16 lib = openWith(w, "deleted.mdb",
                                    {{100, "Old", "GRO", "0", true},
                                     {101, "Sub one", "GRO", "100"},
                                     {102, "Sub two", "GRO", "100"},
                                     {103, "Old query", "SER", "0", true}});
        QVERIFY(w.prompts().records().isEmpty());
        QCOMPARE(shape(w.main().tvTreeView->Nodes("0ID 2")),
                 QStringLiteral("Recycle Bin{Old{Sub one,Sub two},Old query}"));
        // Deleted links keep their parent.
        QCOMPARE(linkParents(w.main(), lib, 100), QStringList{"0"});
    }

    void secondLinkOfACollectionIsReported()
    {
        MainWindowFixture w;
        const QString path = w.makeLibrary("twice.mdb");
        writeRows(path, {{100, "Twice", "GRO", "0"}});
        {
            // The block closes this connection before AddLibrary is called for the same file.
            db::Connection connection;
            connection.openPath(path);
            connection.execute(
                "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (3, 100, false)");
        }
        // The answer is queued first because the message appears while AddLibrary is running.
        w.prompts().queueMessage(MsgResult::OK);
        // The duplicate link is reported but does not make the call fail: the library is still
        // added with the nodes that could be built.
        QVERIFY(w.main().AddLibrary(path, {}));
        QVERIFY(w.prompts().allAnswered());
        // The key could not be given, so the message names none.
        QCOMPARE(w.prompts().messageTexts(),
                 QStringList{"AddRootNode error: when add node  Key is not unique in collection"});
        // The four nodes are the root, Lost and Found, Recycle Bin and a single Twice; the second
        // link added nothing.
        QCOMPARE(w.main().tvTreeView->allNodes().size(), 4);
    }

    // With item 3 and its link deleted there is nowhere to move the orphan. It is then shown below
    // the root, and its stored parent stays 999 rather than being changed to an item that does not
    // exist.
    void withoutLostAndFoundTheNodeStaysInItsBranchUnchanged()
    {
        MainWindowFixture w;
        const QString path = w.makeLibrary("nolost.mdb");
        writeRows(path, {{100, "Orphan", "GRO", "999"}});
        {
            db::Connection connection;
            connection.openPath(path);
            connection.execute("DELETE FROM FileRelation WHERE ChildID = 3");
            connection.execute("DELETE FROM file WHERE ID = 3");
        }
        QVERIFY(w.main().AddLibrary(path, {}));
        QVERIFY(w.prompts().records().isEmpty());
        QCOMPARE(parentKey(w, "0ID 100"), QStringLiteral("0ID 0"));
        QCOMPARE(linkParents(w.main(), 0, 100), QStringList{"999"});
    }

    // The build itself shows nothing and reports the failure to its caller (AddLibrary refuses
    // such a library, FreshTv leaves it without a branch).
    void libraryWithoutRowsGetsNoBranchAndNoMessage()
    {
        MainWindowFixture w;
        const QString path = w.makeLibrary("empty.mdb");
        {
            db::Connection connection;
            connection.openPath(path);
            // Only the links are removed. The items remain in their table, but the inner join of
            // the branch query then yields no rows.
            connection.execute("DELETE FROM FileRelation");
        }
        // Registers the path without AddLibrary, so that AddRootNode can be called directly and
        // its result and its error can be examined separately.
        const qint16 lib = w.main().libraries().add(path);
        std::optional<db::DbError> failure;
        QVERIFY(!w.main().AddRootNode(lib, &failure));
        // False together with an empty failure means that there were no rows, as opposed to a
        // database error. The zero count after it shows that not even a root node was left behind.
        QVERIFY(!failure);
        QCOMPARE(w.main().tvTreeView->Count(), 0);
        QVERIFY(w.prompts().records().isEmpty());
    }

    void freshTvRebuildsTheListedLibrariesAndKeepsTheSelection()
    {
        MainWindowFixture w;
        const qint16 a = openWith(w, "a.mdb", {{100, "Papers", "GRO", "0"}});
        const qint16 b = openWith(w, "b.mdb", {{100, "Books", "GRO", "0"}});
        TreeView &tree = *w.main().tvTreeView;
        // Selected before any rebuild. A rebuild replaces the nodes of a library, so the selection
        // has to be found again by key.
        tree.setSelectedItem(tree.Nodes("0ID 100"));
        w.main().Connection(a).execute(
            "INSERT INTO file (ID, name, type) VALUES (105, 'New', 'GRO')");
        w.main().Connection(a).execute(
            "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (100, 105, false)");
        w.main().Connection(b).execute(
            "INSERT INTO file (ID, name, type) VALUES (106, 'Other', 'GRO')");
        w.main().Connection(b).execute(
            "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (0, 106, false)");

        // An empty list rebuilds nothing: 105 is already in the database but not yet in the tree.
        w.main().FreshTv("");
        QVERIFY(!tree.contains("0ID 105"));
        QCOMPARE(tree.SelectedItem().Key(), QStringLiteral("0ID 100"));

        // The list holds library indexes, each followed by a semicolon. "0;" brings in 105 but
        // leaves 106 of the second library out until "0;1;" further down.
        w.main().FreshTv("0;");
        QCOMPARE(parentKey(w, "0ID 105"), QStringLiteral("0ID 100"));
        QVERIFY(!tree.contains("1ID 106"));
        QCOMPARE(tree.SelectedItem().Key(), QStringLiteral("0ID 100"));

        // A selected node that is gone after the rebuild leaves no selection.
        w.main().Connection(a).execute("DELETE FROM FileRelation WHERE ChildID = 100");
        w.main().FreshTv("0;1;");
        QVERIFY(tree.contains("1ID 106"));
        QVERIFY(tree.SelectedItem().isNull());
    }

    // The saved key starts with 3 while the library now has index 0. The library is recognised by
    // its file path, and only the item part of the key counts: "3ID 101" leads to "0ID 101". Its
    // parent must be expanded afterwards, unlike the collapsed parents of a plain build.
    void freshTvOfTheSavedLibrarySelectsTheSavedNodeAgain()
    {
        MainWindowFixture w;
        const qint16 lib =
            openWith(w, "saved.mdb", {{100, "Papers", "GRO", "0"}, {101, "Deep", "GRO", "100"}});
        w.main().SaveLibFile = w.main().Path(lib);
        w.main().SaveNodeKey = "3ID 101";
        w.main().FreshTv("0;");
        QCOMPARE(w.main().tvTreeView->SelectedItem().Key(), QStringLiteral("0ID 101"));
        QVERIFY(w.main().tvTreeView->Nodes("0ID 100").Expanded());
    }

    // The columns shown and stored are kept apart so that the node text and the name in the
    // database are checked independently. An empty message means that no prompt may appear. In the
    // refused case both keep the old name, Papers.
    void renameInPlace_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("collection") << "0ID 100"
                                    << "Articles"
                                    << "Articles"
                                    << "Articles"
                                    << "";
        QTest::newRow("apostrophes") << "0ID 100"
                                     << "Bob's 'best'"
                                     << "Bob's 'best'"
                                     << "Bob's 'best'"
                                     << "";
        QTest::newRow("library root renames the library") << "0ID 0"
                                                          << "My library"
                                                          << "My library"
                                                          << "My library"
                                                          << "";
        QTest::newRow("saved query")
            << "0ID 101" << QString::fromUtf8("Čtení") << QString::fromUtf8("Čtení")
            << QString::fromUtf8("Čtení") << "";
        QTest::newRow("empty name refused") << "0ID 100"
                                            << ""
                                            << "Papers"
                                            << "Papers"
                                            << "Name can't be empty!";
    }
    void renameInPlace()
    {
        QFETCH(QString, key);
        QFETCH(QString, newName);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        MainWindowFixture w;
        const qint16 lib =
            openWith(w, "rename.mdb", {{100, "Papers", "GRO", "0"}, {101, "Query", "SER", "0"}});
        TreeView &tree = *w.main().tvTreeView;
        // Triggering the action passes no key, so the node to be renamed has to be the selected
        // one.
        tree.setSelectedItem(tree.Nodes(key));
        if (!message.isEmpty())
            w.prompts().queueMessage(MsgResult::OK);
        // Through the real editor, as the Rename entries start it.
        w.main().findChild<QAction *>("mnupop_lib_ren")->trigger();
        // A QPointer turns null when the editor is deleted, which is the signal awaited below that
        // the edit has ended. A plain pointer would be left dangling.
        QPointer<QLineEdit> editor = tree.view()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(newName);
        // As a user's key: the press ends the edit (the commit runs from the event loop and
        // deletes the editor), the release comes to the tree, which has the focus again. A click
        // would send the release to the editor, gone by then if any event ran in between.
        QTest::keyPress(editor, Qt::Key_Return);
        QTRY_VERIFY(editor.isNull());
        QTest::keyRelease(tree.view(), Qt::Key_Return);
        QVERIFY(w.prompts().allAnswered());
        QTRY_COMPARE(tree.Nodes(key).Text(), shown);
        QCOMPARE(w.prompts().messageTexts(),
                 message.isEmpty() ? QStringList() : QStringList{message});
        // Reads the name back from the database. The part of the key after the blank is the item's
        // ID, so "0ID 100" gives 100, and the library root gives 0, whose row holds the library's
        // name.
        db::Recordset rs;
        rs.open("select name from file where ID = " + key.section(' ', 1),
                w.main().Connection(lib));
        QCOMPARE(rs.value("name").toString(), stored);
    }

    void rightClickChoosesTheMenuByTheNodeKind()
    {
        MainWindowFixture w;
        openWith(w, "menus.mdb",
                 {{100, "Papers", "GRO", "0"},
                  {101, "Query", "SER", "0"},
                  {102, "Thrown away", "GRO", "0", true}});
        frmMain &m = w.main();
        TreeView &tree = *m.tvTreeView;
        LibraryTree &libraryTree = *m.libraryTree();
        // Nodes start out under collapsed parents, where they have no row to click. Expanding them
        // and letting pending events run gives nodePoint real positions.
        for (const TreeNode &node : tree.allNodes())
            node.EnsureVisible();
        QApplication::processEvents();
        const struct
        {
            const char *key;
            QMenu *menu;
        } cases[] = {{"0ID 0", m.mnupop_lib},
                     {"0ID 100", m.mnupop_tv},
                     {"0ID 102", m.mnupop_tv}, // a deleted collection: the ordinary menu
                     {"0ID 101", m.popmnu_ser}};
        for (const auto &c : cases) {
            // The point is worked out anew for each case, in case an earlier call moved the rows.
            const QPoint at = nodePoint(m, tree.Nodes(c.key));
            QCOMPARE(libraryTree.contextMenuAt(at.x(), at.y(), false), c.menu);
            QCOMPARE(tree.SelectedItem().Key(), QString::fromLatin1(c.key));
        }
        // An entry added after the window was built takes its slot when the menu is shown, and
        // the separator between "Export Collection ..." and "Summary" is hidden each time.
        // (The export's own entry stands in for it: it is placed after the window was built.)
        QAction *exportEntry = nullptr;
        for (QAction *action : m.mnupop_tv->actions()) {
            if (action->objectName() == u"mnupop_tv_export")
                exportEntry = action;
        }
        QVERIFY(exportEntry);
        // Removing and adding again puts the entry at the end of the menu, where one added late
        // would be. The next contextMenuAt has to bring it back to its slot.
        m.mnupop_tv->removeAction(exportEntry);
        m.mnupop_tv->addAction(exportEntry);
        const QPoint collection = nodePoint(m, tree.Nodes("0ID 100"));
        QCOMPARE(libraryTree.contextMenuAt(collection.x(), collection.y(), false), m.mnupop_tv);
        const QList<QAction *> entries = m.mnupop_tv->actions();
        const qsizetype at = entries.indexOf(exportEntry);
        // Guards the lookups at - 1 and at + 2 that follow. It also fails when the entry is not in
        // the menu, since indexOf then gives -1.
        QVERIFY(at > 0 && at + 2 < entries.size());
        QCOMPARE(entries.at(at - 1)->objectName(), QStringLiteral("mnupop_tv_bar3"));
        QCOMPARE(entries.at(at + 1)->objectName(), QStringLiteral("mnupop_tv_bar4"));
        QVERIFY(!entries.at(at + 1)->isVisible());
        QCOMPARE(entries.at(at + 2)->objectName(), QStringLiteral("mnupop_tv_summary"));
        // The recycle bin: its own menu, and the node is selected.
        const QPoint bin = nodePoint(m, tree.Nodes("0ID 2"));
        QCOMPARE(libraryTree.contextMenuAt(bin.x(), bin.y(), false), m.popmnu_recy);
        QCOMPARE(tree.SelectedItem().Key(), QStringLiteral("0ID 2"));
        // Below the last node: the background menu.
        const int below =
            pixelsToTwipsY(tree.view()->viewport()->height() - 2, tree.view()->viewport());
        QCOMPARE(libraryTree.contextMenuAt(100, below, false), m.mnupop_tv_ns);
    }
};

ZELVIK_TEST(TestLibraryTree)
#include "tst_librarytree.moc"
