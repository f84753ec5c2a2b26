// Back and Forward over the ring of visits, on the real window.
#include "BrowseWindow.h"
#include "TestMain.h"
#include "browse/NavigationHistory.h"

#include <QAbstractItemView>

using namespace zelvik;
using namespace zelvik::test;

// Each test writes three sibling collections into a fresh library, visits nodes through
// selectNode, then calls Back and Forward on the main window and checks which tree node ends up
// selected. The history object is read directly just where the tree can't show what was recorded.
class TestHistory : public QObject
{
    Q_OBJECT
private:
    struct Nodes
    {
        QString a, b, c;
    };
    // The collections must be written before open(), since open() closes this content and the tree
    // is built from the library as it stands then. A gets two files and B and C none, so the list
    // count tells A from the others.
    static Nodes makeNodes(BrowseWindow &w)
    {
        LibraryContent &content = w.content();
        Nodes n;
        n.a = content.collection(QStringLiteral("0"), QStringLiteral("A"));
        n.b = content.collection(QStringLiteral("0"), QStringLiteral("B"));
        n.c = content.collection(QStringLiteral("0"), QStringLiteral("C"));
        content.file(n.a, QStringLiteral("a1"), QStringLiteral("pdf"));
        content.file(n.a, QStringLiteral("a2"), QStringLiteral("pdf"));
        w.open();
        return n;
    }
    static QString selected(BrowseWindow &w)
    {
        const TreeNode node = w.tree().SelectedItem();
        // Drops the first word of the node key and returns the rest, the item ID, or an empty
        // string when nothing is selected.
        return node.isNull() ? QString() : node.Key().section(u' ', 1);
    }

private Q_SLOTS:
    void backAndForwardOverThreeNodes()
    {
        BrowseWindow w;
        const Nodes n = makeNodes(w);
        frmMain &m = w.main();
        w.select(n.a);
        w.select(n.b);
        w.select(n.c);

        m.Back();
        QCOMPARE(selected(w), n.b);
        QCOMPARE(w.list().Count(), 0);
        m.Forward();
        QCOMPARE(selected(w), n.c);
        m.Back();
        m.Back();
        QCOMPARE(selected(w), n.a);
        QCOMPARE(w.texts().size(), 2); // A's items are listed again
        QCOMPARE(w.list().selectedCount(), 0);
    }

    void backAfterItemClicksReturnsToTheNode()
    {
        BrowseWindow w;
        const Nodes n = makeNodes(w);
        w.select(n.b);
        w.select(n.a);
        ListView &list = w.list();
        for (int i = 1; i <= 2; ++i) {
            const QRect rect = list.view()->visualRect(list.modelIndex(list.ListItems(i)));
            QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, rect.center());
        }
        // position() is the slot for the next visit, so the newest visit is its predecessor. Here
        // that is the click on item 2, made while node A was selected.
        const NavigationHistory &history = w.main().history();
        QCOMPARE(history.entry(history.entry(history.position()).predecessor).listItemKey,
                 list.ListItems(2).Key());

        w.main().Back();
        QCOMPARE(selected(w), n.a);
        QCOMPARE(list.selectedCount(), 0);
    }

    void emptyEntriesKeepTheCurrentNode()
    {
        BrowseWindow w;
        const Nodes n = makeNodes(w);
        frmMain &m = w.main();
        m.history().clear();
        w.select(n.b);
        // Two steps back from the only visit land on an entry never written.
        m.Back();
        QCOMPARE(selected(w), n.b);
        m.Forward();
        QCOMPARE(selected(w), n.b);
        QVERIFY(w.prompts().records().isEmpty());
    }
};

ZELVIK_TEST(TestHistory)
#include "tst_history.moc"
