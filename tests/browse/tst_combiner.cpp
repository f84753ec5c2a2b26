// Combining checked nodes through the real window: the "Settings" button's modes, the union and
// intersection lists, the snapshot tables and their removal, and libraries kept apart.
#include "BrowseWindow.h"
#include "TestMain.h"

#include "shell/controls/ListItem.h"
#include "store/engine/Connection.h"

#include <QMenu>
#include <QPushButton>

using namespace zelvik;
using zelvik::test::BrowseWindow;

namespace {
void chooseMode(BrowseWindow &w, int entry)
{
    auto *action =
        w.main().findChild<QAction *>(QStringLiteral("popmnu_settings_oper%1").arg(entry));
    QVERIFY(action);
    action->trigger();
}

// What the view does when the user clicks a node's check box.
void setChecked(BrowseWindow &w, const TreeNode &node, bool checked)
{
    QVERIFY(!node.isNull());
    w.tree().model()->setData(w.tree().modelIndex(node), checked ? Qt::Checked : Qt::Unchecked,
                              Qt::CheckStateRole);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList snapshots(db::Connection &connection)
{
    QStringList found;
    for (const QString &table : connection.tableNames()) {
        if (table.startsWith(QStringLiteral("tb")))
            found << table;
    }
    return found;
}
} // namespace

class TestCombiner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsButtonAndMenu()
    {
        BrowseWindow w;
        QPushButton *button = w.main().cmdSetting;
        QVERIFY(!button->isHidden());
        QCOMPARE(button->text(), QStringLiteral("Settings"));
        auto *menu = w.main().findChild<QMenu *>(QStringLiteral("popmnu_settings"));
        QVERIFY(menu);
        QStringList captions;
        for (QAction *action : menu->actions()) {
            captions << action->text();
            QVERIFY(!action->isChecked());
        }
        QCOMPARE(captions, (QStringList{"Normal", "Intersetion", "Union"}));
        chooseMode(w, 3);
        QVERIFY(w.tree().Checkboxes());
        QVERIFY(menu->actions().at(2)->isChecked());
        chooseMode(w, 2);
        QVERIFY(!menu->actions().at(2)->isChecked());
        QVERIFY(menu->actions().at(1)->isChecked());
        chooseMode(w, 1);
        QVERIFY(!w.tree().Checkboxes());
    }

    void unionListsEveryLinkOfTheCheckedNodes()
    {
        BrowseWindow w;
        test::LibraryContent &c = w.content();
        const QString a = c.collection("0", "A");
        const QString b = c.collection("0", "B");
        const QString both = c.file(a, "both", "pdf");
        c.link(b, both);
        const QString onlyA = c.file(a, "onlyA", "pdf");
        const QString onlyB = c.file(b, "onlyB", "pdf");
        const QString gone = c.file(b, "gone", "pdf");
        c.deleteLink(b, gone);
        w.open();
        chooseMode(w, 3);
        setChecked(w, w.node(a), true);
        setChecked(w, w.node(b), true);
        QCOMPARE(w.takeQueries().constLast(),
                 "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID "
                 "WHERE ParentID=" +
                     a + " or ParentID=" + b);
        // The file under both is listed twice; a link in the recycle bin is listed too.
        QCOMPARE(sorted(w.keys()),
                 sorted({w.itemKey(both, a), w.itemKey(onlyA, a), w.itemKey(both, b),
                         w.itemKey(onlyB, b), w.itemKey(gone, b)}));
        setChecked(w, w.node(a), false);
        QCOMPARE(w.list().Count(), 3);
        setChecked(w, w.node(b), false);
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(snapshots(w.main().Connection(0)).isEmpty());
    }

    void intersectionUsesSnapshots()
    {
        BrowseWindow w;
        test::LibraryContent &c = w.content();
        const QString a = c.collection("0", "A");
        const QString b = c.collection("0", "B");
        const QString both = c.file(a, "both", "pdf");
        c.link(b, both);
        const QString onlyA = c.file(a, "onlyA", "pdf");
        c.file(b, "onlyB", "pdf");
        w.open();
        db::Connection &connection = w.main().Connection(0);
        chooseMode(w, 2);
        setChecked(w, w.node(a), true);
        QCOMPARE(snapshots(connection), QStringList{"tb" + a});
        QCOMPARE(sorted(w.keys()), sorted({w.itemKey(both, a), w.itemKey(onlyA, a)}));
        setChecked(w, w.node(b), true);
        // The keys name the last checked collection as the parent.
        QCOMPARE(w.keys(), QStringList{w.itemKey(both, b)});
        QVERIFY(connection.executedSql().contains(
            "SELECT file.*,tb" + b + ".* FROM file INNER JOIN (tb" + b + " INNER JOIN (tb" + a +
            ") ON tb" + b + ".ChildID = tb" + a + ".ChildID ) ON file.ID = tb" + b + ".ChildID"));

        // A snapshot is not refreshed: an item added to A later is not listed.
        const QString later = c.file(a, "later", "pdf");
        setChecked(w, w.node(b), false);
        QCOMPARE(sorted(w.keys()), sorted({w.itemKey(both, a), w.itemKey(onlyA, a)}));

        // "Normal" drops every snapshot of the current library (the one whose node was clicked
        // last), empties the list and hides the boxes; the next intersection sees the new item.
        chooseMode(w, 1);
        QCOMPARE(snapshots(connection).size(), 2); // no current library yet
        w.select(b);
        chooseMode(w, 1);
        QVERIFY(snapshots(connection).isEmpty());
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(!w.tree().Checkboxes());
        chooseMode(w, 2);
        setChecked(w, w.node(a), false);
        setChecked(w, w.node(a), true);
        QVERIFY(w.keys().contains(w.itemKey(later, a)));
    }

    void unionNodesHaveNoSnapshots()
    {
        BrowseWindow w;
        test::LibraryContent &c = w.content();
        const QString a = c.collection("0", "A");
        const QString b = c.collection("0", "B");
        c.file(a, "inA", "pdf");
        const QString inB = c.file(b, "inB", "pdf");
        w.open();
        chooseMode(w, 3);
        setChecked(w, w.node(a), true);
        chooseMode(w, 2);
        setChecked(w, w.node(b), true);
        // tbA does not exist: the query fails, quietly, and the list is empty.
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(w.prompts().records().isEmpty());
        // Back to the union: checking lists the union, not the intersection.
        chooseMode(w, 3);
        setChecked(w, w.node(a), false);
        QCOMPARE(w.keys(), QStringList{w.itemKey(inB, b)});
    }

    // Checked nodes of two libraries: the combination takes the last checked node's library
    // only, so an ID of one library never selects rows of the other.
    void librariesAreKeptApart()
    {
        BrowseWindow w;
        test::LibraryContent &c = w.content();
        const QString a = c.collection("0", "A");
        c.file(a, "inA", "pdf");
        w.open();
        const QString otherPath = w.fixture().makeLibrary("other.mdb");
        QString sameId, x, inX;
        {
            test::LibraryContent other(otherPath);
            sameId = other.collection("0", "Same ID");
            other.file(sameId, "wrong", "pdf");
            x = other.collection("0", "X");
            inX = other.file(x, "inX", "pdf");
        }
        QCOMPARE(sameId, a); // both libraries hand out the same first ID
        QVERIFY(w.main().AddLibrary(otherPath, {}));
        const TreeNode nodeX = w.tree().find(test::MainWindowFixture::nodeKey(1, x));
        for (int entry : {3, 2}) {
            chooseMode(w, entry);
            setChecked(w, w.node(a), true);
            setChecked(w, nodeX, true);
            QCOMPARE(w.keys(), QStringList{"1ID " + inX + " " + x});
            setChecked(w, w.node(a), false);
            setChecked(w, nodeX, false);
        }
    }
};

ZELVIK_TEST(TestCombiner)
#include "tst_combiner.moc"
