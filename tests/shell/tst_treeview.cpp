/*
 * Drives a TreeView through its calls and through simulated mouse and keyboard input, then checks
 * node order, view state, signals and errors. init() makes a fresh, sorted, shown tree for each
 * test and attaches a model tester; cleanup() takes both down. Most tests load the same eight
 * nodes with buildLibrary(), and shape() turns the result into a list of paths to compare with
 * libraryShape. Slots ending in _data() supply the rows for which the slot of the same name is
 * run.
 */
#include "ControlTestSupport.h"
#include "TestMain.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <memory>

using namespace zelvik;
using zelvik::test::openEditor;

namespace {

// Every node as "FullPath" in display order (depth first), the shape a user sees.
QStringList shape(const TreeView &tree)
{
    QStringList paths;
    // The loop follows the siblings and the recursion goes down one level. A path is added before
    // its children are walked, so parents precede children. The std::function gives the lambda a
    // name it can call itself by.
    std::function<void(TreeNode)> walk = [&](TreeNode node) {
        for (; !node.isNull(); node = node.Next()) {
            paths << node.FullPath();
            walk(node.Child());
        }
    };
    // One call covers all top-level nodes, because the walk reaches the others through Next(). The
    // guard is needed since first() must not be called on an empty list.
    const QList<TreeNode> roots = tree.roots();
    if (!roots.isEmpty())
        walk(roots.first());
    return paths;
}

// Lists direct children only, in display order; a node without children gives an empty list.
QStringList textsOfChildren(const TreeNode &parent)
{
    QStringList texts;
    for (TreeNode n = parent.Child(); !n.isNull(); n = n.Next())
        texts << n.Text();
    return texts;
}

struct Row
{
    const char *id;
    const char *parent; // empty for the root
    const char *text;
};

// A library branch as the tree build gets it: rows in any order, children before parents.
const Row LibraryRows[] = {
    {"7", "5", "2007"},    {"5", "1", "Physics"}, {"0", "", "Papers"}, {"1", "0", "Science"},
    {"2", "0", "Recycle"}, {"9", "5", "1999"},    {"3", "0", "lost"},  {"8", "1", "biology"},
};

} // namespace

class TestTreeView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TreeView> tree;
    // Watches the model owned by the tree. It is declared after the tree so that default
    // destruction, which runs in reverse order, also ends it first.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Turns a row id into the key used in the tree, so "7" becomes "0ID 7". With it Nodes() looks
    // a node up by key, while Nodes(7) asks for a position.
    QString key(const char *id) { return QStringLiteral("0ID ") + QLatin1String(id); }

    // The two passes of a branch build: every row as a top-level node, then each under its
    // parent.
    void buildLibrary()
    {
        // All nodes must exist with their keys before any gets a parent: row "7" comes first, but
        // its parent "5" only second.
        for (const Row &row : LibraryRows) {
            TreeNode node = tree->Add();
            node.setKey(key(row.id));
            node.setText(QLatin1String(row.text));
            node.setTag(QStringLiteral("GRO"));
        }
        for (const Row &row : LibraryRows) {
            // Tests the first character, which is the terminator for an empty string, so "Papers"
            // stays at the top level.
            if (*row.parent)
                tree->Nodes(key(row.id)).setParent(tree->Nodes(key(row.parent)));
        }
    }

    // Order at each level ignores case: "lost" stands before "Recycle" and "Science", where a
    // plain character comparison would put the capitals first. The doubled backslash is a single
    // separator in the path.
    const QStringList libraryShape = {"Papers",
                                      "Papers\\lost",
                                      "Papers\\Recycle",
                                      "Papers\\Science",
                                      "Papers\\Science\\biology",
                                      "Papers\\Science\\Physics",
                                      "Papers\\Science\\Physics\\1999",
                                      "Papers\\Science\\Physics\\2007"};

private Q_SLOTS:
    void init()
    {
        tree = std::make_unique<TreeView>();
        // Attached while the tree is still empty, so the tester follows every later insert, move
        // and removal. In this mode an inconsistency in the model counts as a failure of the
        // running test.
        tester = std::make_unique<QAbstractItemModelTester>(
            tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree->setSorted(true);
        tree->resize(300, 400);
        tree->show();
        // Tests that click or ask for row rectangles need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    }
    void cleanup()
    {
        // The tester goes first because it still refers to the tree's model.
        tester.reset();
        tree.reset();
    }

    void twoPassBuildGivesTheSameSortedTreeBatchedOrNot_data()
    {
        QTest::addColumn<bool>("batched");
        QTest::newRow("node by node") << false;
        QTest::newRow("in one batch") << true;
    }
    void twoPassBuildGivesTheSameSortedTreeBatchedOrNot()
    {
        QFETCH(bool, batched);
        // Both data rows share the same expectations, so batching may change how the tree is built
        // but not the result. The checks wait until the batch is closed.
        if (batched)
            tree->beginUpdate();
        buildLibrary();
        if (batched)
            tree->endUpdate();
        QCOMPARE(shape(*tree), libraryShape);
        QCOMPARE(tree->Count(), 8);
        QCOMPARE(tree->roots().size(), 1);
        // The collection keeps the order of addition, whatever the display order.
        QCOMPARE(tree->Nodes(1).Key(), key("7"));
        // Positions count from 1: the third row added is "0", and its Index() gives back the 3 it
        // was fetched with.
        QCOMPARE(tree->Nodes(3).Index(), 3);
        QCOMPARE(tree->allNodes().last().Key(), key("8"));
        // With eight nodes the last valid position is 8, so 9 is the first one out of range.
        EXPECT_CONTROL_ERROR(tree->Nodes(9), ControlError::IndexOutOfBounds);
        const TreeNode physics = tree->Nodes(key("5"));
        QCOMPARE(physics.Children(), 2);
        QCOMPARE(physics.Child().Text(), QStringLiteral("1999"));
        QCOMPARE(physics.Parent().Key(), key("1"));
        QCOMPARE(physics.Root().Key(), key("0"));
        // Science has the children biology and Physics in that order. Physics is therefore its own
        // last sibling, has biology before it and nothing after it.
        QCOMPARE(physics.FirstSibling().Text(), QStringLiteral("biology"));
        QCOMPARE(physics.LastSibling().Key(), key("5"));
        QCOMPARE(physics.Previous().Text(), QStringLiteral("biology"));
        QVERIFY(physics.Next().isNull());
        QVERIFY(tree->Nodes(key("0")).Parent().isNull());
    }

    void keysAreUniqueAndMissingOnesFail()
    {
        buildLibrary();
        // Key "5" belongs to a child of Science, yet adding it under Papers fails: keys are unique
        // in the whole tree, not just among siblings.
        EXPECT_CONTROL_ERROR(tree->Add(key("0"), TreeRelation::Child, key("5"), "again"),
                             ControlError::KeyNotUnique);
        // Add() has already succeeded when setKey() fails, so a node without a key remains and
        // raises the count from 8 to 9.
        EXPECT_CONTROL_ERROR(tree->Add().setKey(key("1")), ControlError::KeyNotUnique);
        EXPECT_CONTROL_ERROR(tree->Add(key("42"), TreeRelation::Child, key("43"), "orphan"), 35601);
        EXPECT_CONTROL_ERROR(tree->Nodes(key("42")), 35601);
        EXPECT_CONTROL_ERROR(tree->Remove(key("42")), 35601);
        QCOMPARE(tree->Count(), 9); // only the keyless node of the setKey attempt was added
        QVERIFY(!tree->contains(key("42")));
        const TreeNode lost = tree->Nodes(key("3"));
        tree->Remove(key("3"));
        // The handle taken above must not come to mean this new node, even if the new node reuses
        // the storage of the removed one.
        tree->Add(key("0"), TreeRelation::Child, key("44"), "takes the free place");
        EXPECT_CONTROL_ERROR(lost.Text(), 35601);
        EXPECT_CONTROL_ERROR(TreeNode().Text(), 35601);
    }

    void imageKeysMustBeInTheImageList()
    {
        ImageList images;
        // Empty icons will do, as the test depends only on which keys the list holds.
        images.Add(QStringLiteral("vclosed"), QIcon());
        images.Add(QStringLiteral("vopen"), QIcon());
        tree->setImageList(&images);
        TreeNode node = tree->Add(QString(), TreeRelation::Last, key("1"), "a", "vclosed");
        node.setSelectedImage(QStringLiteral("vopen"));
        EXPECT_CONTROL_ERROR(node.setImage(QStringLiteral("lib")), 35601);
        // A refused key leaves the previous image in place.
        QCOMPARE(node.Image(), QStringLiteral("vclosed"));
        EXPECT_CONTROL_ERROR(tree->Add(QString(), TreeRelation::Last, key("2"), "b", "lib"), 35601);
        // The failed Add() must not leave a node behind, so only "a" is counted.
        QCOMPARE(tree->Count(), 1);
    }

    void moveBelowItselfFailsAndLeavesTheTreeIntact_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("newParent");
        // The targets lie ever deeper below the moved node: Science itself, Physics under it, then
        // 2007 under Physics. The last row moves the top node below 1999, three levels down.
        QTest::newRow("itself") << "1"
                                << "1";
        QTest::newRow("its child") << "1"
                                   << "5";
        QTest::newRow("its grandchild") << "1"
                                        << "7";
        QTest::newRow("the root below its leaf") << "0"
                                                 << "9";
    }
    void moveBelowItselfFailsAndLeavesTheTreeIntact()
    {
        QFETCH(QString, moved);
        QFETCH(QString, newParent);
        buildLibrary();
        TreeNode node = tree->Nodes(key(qPrintable(moved)));
        EXPECT_CONTROL_ERROR(node.setParent(tree->Nodes(key(qPrintable(newParent)))),
                             ControlError::WouldIntroduceCycle);
        // The refusal has to come before anything is detached; a node lost or misplaced halfway
        // would show in the shape or the count.
        QCOMPARE(shape(*tree), libraryShape);
        QCOMPARE(tree->Count(), 8);
    }

    void movedSubtreeKeepsItsStateAndPlace()
    {
        buildLibrary();
        TreeNode physics = tree->Nodes(key("5"));
        physics.setExpanded(true);
        // Selects 1999, the first child, so the move has to carry along a selection inside the
        // subtree as well as the expanded state of its top node.
        physics.Child().setSelected(true);
        physics.setParent(tree->Nodes(key("3")));
        QCOMPARE(tree->Nodes(key("7")).FullPath(), QStringLiteral("Papers\\lost\\Physics\\2007"));
        QVERIFY(physics.Expanded());
        // The view is asked separately, because the node could report itself expanded while the
        // view shows it collapsed after the move.
        QVERIFY(tree->view()->isExpanded(tree->modelIndex(physics)));
        QCOMPARE(tree->SelectedItem().Text(), QStringLiteral("1999"));
        physics.setParent(TreeNode()); // to the top level, in text order
        QCOMPARE(tree->roots().size(), 2);
        QCOMPARE(tree->roots().first().Text(), QStringLiteral("Papers"));
        QCOMPARE(tree->roots().last().Text(), QStringLiteral("Physics"));
    }

    void sortedChildrenFollowInsertsRenamesAndMoves()
    {
        const TreeNode root = tree->Add(QString(), TreeRelation::Last, key("0"), "root");
        // The order of addition differs from the sorted order, and "C" after "b" shows that case
        // is ignored.
        for (const char *text : {"b", "a", "C", "b"})
            tree->Add(key("0"), TreeRelation::Child, QString(), QLatin1String(text));
        QCOMPARE(textsOfChildren(root), QStringList({"a", "b", "b", "C"}));
        TreeNode a = root.Child();
        // The handle keeps following its node: once renamed to "d" it moves from the first place
        // to the last.
        a.setText(QStringLiteral("d"));
        QCOMPARE(textsOfChildren(root), QStringList({"b", "b", "C", "d"}));
        // Equal to "b" without regard to case: equal texts stand in order of arrival, and the
        // renamed node came between the two others.
        a.setText(QStringLiteral("B"));
        QCOMPARE(textsOfChildren(root), QStringList({"b", "B", "b", "C"}));
        // Starts as a second top-level node. Moving it must both sort it in before "b" and leave a
        // single root.
        TreeNode other = tree->Add(QString(), TreeRelation::Last, key("9"), "Apple");
        other.setParent(root);
        QCOMPARE(textsOfChildren(root), QStringList({"Apple", "b", "B", "b", "C"}));
        QCOMPARE(tree->roots().size(), 1);
    }

    void unsortedTreePlacesByRelation_data()
    {
        QTest::addColumn<int>("relation");
        QTest::addColumn<QStringList>("expected");
        // Apart from "child", the relations are applied to "y", the middle one of x, y, z, so that
        // before, after, first and last give different results. "child" names the parent and
        // appends, and so ends like "last".
        QTest::newRow("child") << int(TreeRelation::Child) << QStringList{"x", "y", "z", "new"};
        QTest::newRow("first") << int(TreeRelation::First) << QStringList{"new", "x", "y", "z"};
        QTest::newRow("last") << int(TreeRelation::Last) << QStringList{"x", "y", "z", "new"};
        QTest::newRow("next") << int(TreeRelation::Next) << QStringList{"x", "y", "new", "z"};
        QTest::newRow("previous") << int(TreeRelation::Previous)
                                  << QStringList{"x", "new", "y", "z"};
    }
    void unsortedTreePlacesByRelation()
    {
        QFETCH(int, relation);
        QFETCH(QStringList, expected);
        tree->setSorted(false);
        const TreeNode root = tree->Add(QString(), TreeRelation::Last, key("0"), "root");
        // Added out of order, so x, y, z can only come from the sort that follows.
        for (const char *text : {"z", "x", "y"})
            tree->Add(key("0"), TreeRelation::Child, QLatin1String(text), QLatin1String(text));
        tree->setSorted(true);  // sorts what is there ...
        tree->setSorted(false); // ... and then leaves new nodes where the relation puts them
        // Child takes the future parent as its relative, the other relations take a sibling.
        const QString relative = relation == int(TreeRelation::Child) ? key("0") : "y";
        tree->Add(relative, TreeRelation(relation), "new", "new");
        QCOMPARE(textsOfChildren(root), expected);
    }

    void removeTakesDescendantsAndTheSelection()
    {
        buildLibrary();
        // The selected node is two levels below the one removed, so the selection must be cleared
        // for descendants too.
        tree->Nodes(key("7")).setSelected(true);
        tree->Remove(key("1")); // Science with biology, Physics, 1999 and 2007
        // Five of the eight nodes go; Papers, Recycle and lost remain.
        QCOMPARE(tree->Count(), 3);
        QVERIFY(!tree->contains(key("5")));
        QVERIFY(!tree->contains(key("7")));
        QVERIFY(tree->SelectedItem().isNull());
        tree->Add(key("0"), TreeRelation::Child, key("5"), "Physics again"); // key is free
        QCOMPARE(tree->Count(), 4);
    }

    void batchKeepsExpandedNodesAndSelection()
    {
        buildLibrary();
        tree->Nodes(key("5")).EnsureVisible(); // expands Papers and Science
        tree->Nodes(key("5")).setSelected(true);
        {
            // The batch lasts until the end of this block, so the view is checked only after it
            // has closed.
            TreeView::UpdateGuard batch(*tree);
            tree->Remove(key("3"));
            tree->Add(key("0"), TreeRelation::Child, key("3"), "lost again");
            // The selection can be read while the batch is still open.
            QCOMPARE(tree->SelectedItem().Key(), key("5"));
        }
        QVERIFY(tree->view()->isExpanded(tree->modelIndex(tree->Nodes(key("0")))));
        QVERIFY(tree->view()->isExpanded(tree->modelIndex(tree->Nodes(key("1")))));
        // EnsureVisible() opens the ancestors but not the node itself.
        QVERIFY(!tree->Nodes(key("5")).Expanded());
        QCOMPARE(tree->view()->currentIndex(), tree->modelIndex(tree->Nodes(key("5"))));
        QVERIFY(tree->Nodes(key("5")).Selected());
    }

    void nodeClickFiresForTheUserOnly()
    {
        buildLibrary();
        QSignalSpy clicks(tree.get(), &TreeView::NodeClick);
        // Besides being a change by the program that must stay silent, this brings the children on
        // screen; the rectangle of Recycle taken below would otherwise be empty.
        tree->Nodes(key("0")).setExpanded(true);
        tree->setSelectedItem(tree->Nodes(key("0")));
        QCOMPARE(clicks.size(), 0);
        QTreeView *view = tree->view();
        const QRect rect = view->visualRect(tree->modelIndex(tree->Nodes(key("2"))));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(clicks.size(), 1);
        // takeFirst() also empties the spy, so the next count starts from zero again.
        QCOMPARE(clicks.takeFirst().first().value<TreeNode>().Key(), key("2"));
        QCOMPARE(tree->SelectedItem().Key(), key("2"));
        QTest::keyClick(view, Qt::Key_Down); // Recycle -> Science
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.takeFirst().first().value<TreeNode>().Key(), key("1"));
        // Science is collapsed, so the key has nowhere to go; without a change of node there is no
        // signal.
        QTest::keyClick(view, Qt::Key_Down); // Science is the last visible node
        QCOMPARE(clicks.size(), 0);

        QSignalSpy down(tree.get(), &TreeView::MouseDown);
        QSignalSpy up(tree.get(), &TreeView::MouseUp);
        // A right click reports the button going down and up but is no NodeClick.
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::ControlModifier, rect.center());
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(down.size(), 1);
        QCOMPARE(up.size(), 1);
        const QList<QVariant> args = up.first();
        QCOMPARE(args.at(0).toInt(), 2);
        QCOMPARE(args.at(1).toInt(), 2);
        // Positions are reported in twips, not pixels. HitTest() takes the same unit, so the
        // reported point leads back to the clicked node.
        QCOMPARE(args.at(2).toInt(), pixelsToTwipsX(rect.center().x(), view));
        QCOMPARE(tree->HitTest(args.at(2).toInt(), args.at(3).toInt()).Key(), key("2"));
        // Two pixels above the lower edge. Only four rows are visible, which leaves this spot
        // blank, and a blank spot gives a null node.
        const int below = pixelsToTwipsY(view->viewport()->height() - 2, view);
        QVERIFY(tree->HitTest(args.at(2).toInt(), below).isNull());
    }

    void checkBoxesReportTheUsersChangesOnly()
    {
        buildLibrary();
        QSignalSpy checks(tree.get(), &TreeView::NodeCheck);
        TreeNode science = tree->Nodes(key("1"));
        science.setChecked(true);
        QCOMPARE(checks.size(), 0);
        // The checked state is stored but the model hides it while check boxes are off; switching
        // them on below reveals the state set earlier.
        QVERIFY(!tree->modelIndex(science).data(Qt::CheckStateRole).isValid());
        tree->setCheckboxes(true);
        QCOMPARE(tree->modelIndex(science).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // What the view does when the user clicks a box.
        tree->model()->setData(tree->modelIndex(tree->Nodes(key("2"))), Qt::Checked,
                               Qt::CheckStateRole);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().first().value<TreeNode>().Key(), key("2"));
        QVERIFY(tree->Nodes(key("2")).Checked());
        tree->setCheckboxes(false);
        // Hiding the boxes does not discard what the user checked.
        QVERIFY(tree->Nodes(key("2")).Checked());
    }

    void labelEditThroughTheEditor_data()
    {
        QTest::addColumn<int>("endKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("children"); // of Science afterwards
        QTest::addColumn<int>("hookCalls");
        // "zoology" sorts after "Physics", so a successful rename also swaps the two children. In
        // the other rows the old name and order stay.
        QTest::newRow("Enter renames and re-sorts")
            << int(Qt::Key_Return) << "zoology" << false << QStringList{"Physics", "zoology"} << 1;
        QTest::newRow("hook cancels")
            << int(Qt::Key_Return) << "zoology" << true << QStringList{"biology", "Physics"} << 1;
        QTest::newRow("empty name refused by the hook")
            << int(Qt::Key_Return) << "" << true << QStringList{"biology", "Physics"} << 1;
        // Escape drops the edit without asking the hook, hence no call.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "zoology" << false
                                << QStringList{"biology", "Physics"} << 0;
    }
    void labelEditThroughTheEditor()
    {
        QFETCH(int, endKey);
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QStringList, children);
        QFETCH(int, hookCalls);
        buildLibrary();
        tree->setLabelEdit(LabelEditMode::Manual);
        int calls = 0;
        // The hook runs before the new text is stored and decides through its last argument
        // whether it is. A failed QCOMPARE in here leaves only the lambda, not the test function.
        tree->setAfterLabelEdit([&](TreeNode node, const QString &text, bool &cancelEdit) {
            ++calls;
            QCOMPARE(node.Text(), QStringLiteral("biology")); // still the old text
            QCOMPARE(text, typed);
            cancelEdit = cancel || text.isEmpty();
        });
        TreeNode biology = tree->Nodes(key("8"));
        // Science and Papers are still collapsed after the build, and the editor needs a visible
        // row.
        biology.EnsureVisible();
        biology.setSelected(true);
        tree->StartLabelEdit();
        QLineEdit *editor = openEditor(tree->view());
        QVERIFY(editor);
        // Removes the old name first; in the row that types nothing this is what makes the text
        // empty.
        editor->clear();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key(endKey));
        QTRY_VERIFY(!openEditor(tree->view())); // Enter commits from the event loop
        QCOMPARE(calls, hookCalls);
        QCOMPARE(textsOfChildren(tree->Nodes(key("1"))), children);
    }

    void automaticLabelEditStartsOnAClickOnTheSelectedNode()
    {
        buildLibrary();
        TreeNode root = tree->Nodes(key("0"));
        // The node must be selected beforehand, as it is the click on an already selected node
        // that opens the editor. The edit mode is left at its default.
        root.setSelected(true);
        QTreeView *view = tree->view();
        const QRect rect = view->visualRect(tree->modelIndex(root));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY(openEditor(view)); // after the double-click interval has passed
        QCOMPARE(openEditor(view)->text(), QStringLiteral("Papers"));
    }
};

ZELVIK_TEST(TestTreeView)
#include "tst_treeview.moc"
