// The refresh after a command that changed a few items reads only those items' rows again: for
// every kind of change (new items, renames, moves, deletions, another program's write) and with
// sorting and a filter, the list ends exactly as a full refill leaves it.
#include "BrowseWindow.h"
#include "TestMain.h"
#include "browse/ItemList.h"
#include "browse/ListChanges.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QComboBox>

using namespace zelvik;
using namespace zelvik::test;

namespace {

// Everything the list shows, in display order, and its selection.
QStringList snapshot(BrowseWindow &w)
{
    // Joins every compared property into one string per row, so a difference in order, text,
    // colour or selection makes the lists unequal and the failing row can be read in the test
    // output.
    ListView &list = w.list();
    QStringList rows;
    // List items are counted from 1. Column 0 is the item's Text, so the sub-items start at 1 and
    // end one below the number of headers.
    for (int i = 1; i <= list.Count(); ++i) {
        const ListItem item = list.ListItems(i);
        QString row = item.Key() + u'|' + item.Text();
        for (int c = 1; c < list.ColumnHeadersCount(); ++c)
            row += u'|' + item.SubItems(c);
        row += u'|' + item.Tag() + u'|' + item.SmallIcon() + u'|' + item.ForeColor().name() +
               (item.Bold() ? QStringLiteral("|bold") : QStringLiteral("|")) +
               (item.Selected() ? QStringLiteral("|selected") : QStringLiteral("|"));
        rows << row;
    }
    // The current item is recorded apart from the selected flag of the rows, because a refresh
    // could restore one and lose the other.
    const ListItem selected = list.SelectedItem();
    rows << QStringLiteral("current: ") + (selected.isNull() ? QString() : selected.Key());
    rows << QStringLiteral("status: ") + w.main().statusText();
    return rows;
}

} // namespace

// Two ways of refreshing are compared. refreshChanged tries to update only the rows named in the
// connection's change log and returns false when it can't answer; FreshLV fills the whole list
// again. Whichever was used, the snapshot has to equal that of a full refill.
class TestListRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The column partial is the result expected from refreshChanged. Sort order 0 is ascending and
    // 1 descending.
    void refreshOfTheChangedItemsEqualsAFullRefill_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("sortKey"); // column from 0: name, status, ext, FileSize
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("partial"); // only the changed rows were read

        QTest::newRow("nothing changed") << "nothing" << 0 << 0 << "" << true;
        QTest::newRow("new note") << "new note" << 0 << 0 << "" << true;
        QTest::newRow("new note, by size") << "new note" << 3 << 0 << "" << true;
        QTest::newRow("new note, filtered out") << "new note" << 0 << 0 << "ext = 'pdf'" << true;
        QTest::newRow("new collection, descending") << "new collection" << 0 << 1 << "" << true;
        QTest::newRow("rename of the selected item") << "rename" << 0 << 0 << "" << true;
        QTest::newRow("rename, by size descending") << "rename" << 3 << 1 << "" << true;
        QTest::newRow("status colours") << "status" << 0 << 0 << "" << true;
        QTest::newRow("moved out") << "moved out" << 0 << 0 << "" << true;
        QTest::newRow("moved in, filtered") << "moved in" << 0 << 1 << "ext = 'pdf'" << true;
        QTest::newRow("to the recycle bin") << "recycled" << 0 << 0 << "" << true;
        QTest::newRow("linked elsewhere too") << "linked elsewhere" << 0 << 0 << "" << true;
        QTest::newRow("purged") << "purged" << 3 << 0 << "" << true;
        // Only a full refill answers for these.
        QTest::newRow("another program wrote") << "other program" << 0 << 0 << "" << false;
        // The new name is 'ALPHA' beside an existing 'alpha'. The two are equal when case is
        // ignored, so the sort key alone does not settle their order.
        QTest::newRow("renamed to a name listed") << "tie" << 0 << 0 << "" << false;
        // beta and gamma both have status 10, so sorting by status leaves their order open in the
        // same way.
        QTest::newRow("by status: equal values") << "rename" << 1 << 0 << "" << false;
        // Whether a row passes such a filter can depend on other rows, so looking at the changed
        // rows alone is not enough.
        QTest::newRow("filter with a subquery")
            << "rename" << 0 << 0 << "ID IN (SELECT ID FROM file)" << false;
    }
    void refreshOfTheChangedItemsEqualsAFullRefill()
    {
        QFETCH(QString, change);
        QFETCH(int, sortKey);
        QFETCH(int, sortOrder);
        QFETCH(QString, filter);
        QFETCH(bool, partial);

        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString q = c.collection(QStringLiteral("0"), QStringLiteral("Other"));
        const QString a = c.file(p, QStringLiteral("alpha"), QStringLiteral("pdf"), 1000, 0);
        const QString b = c.file(p, QStringLiteral("beta"), QStringLiteral("pdf"), 50000, 10);
        const QString d = c.file(p, QStringLiteral("delta"), QStringLiteral("txt"), 20000, 20);
        c.file(p, QStringLiteral("gamma"), QStringLiteral("doc"), 3000, 10); // beta's status
        const QString e = c.file(q, QStringLiteral("epsilon"), QStringLiteral("pdf"), 7000, 50);
        w.open();
        // The filter and the sorting are set before the node is selected, so that the first fill,
        // on which the short refresh builds, already uses them.
        w.main().filter->setEditText(filter);
        ListView &list = w.list();
        list.setSorted(false);
        list.setSortKey(sortKey);
        list.setSortOrder(sortOrder);
        list.setSorted(true);
        w.select(p);
        QVERIFY(w.main().rs && w.main().rs->isOpen());
        // beta is a pdf and so passes each of the filters in the table. It has to be listed here
        // because it is selected next and then renamed in some of the cases.
        QVERIFY(!w.item(b, p).isNull());
        list.setSelectedItem(w.item(b, p));

        LibraryContent &own = w.content(); // the window's own connection
        // Writes through the window's own connection, whose commits the change log records. The
        // case "other program" opens a connection of its own instead, and its write is missing
        // from that log.
        const auto run = [&own](const QString &sql) { own.execute(sql); };
        if (change == u"new note") {
            own.note(p, QStringLiteral("kappa"));
        } else if (change == u"new collection") {
            own.collection(p, QStringLiteral("lambda"));
        } else if (change == u"rename") {
            run(QStringLiteral("UPDATE file SET name = 'zeta' WHERE ID = ") + b);
        } else if (change == u"status") {
            run(QStringLiteral("UPDATE file SET status = 32 WHERE ID = ") + a);
        } else if (change == u"moved out") {
            run(QStringLiteral("UPDATE FileRelation SET ParentID = ") + q +
                QStringLiteral(" WHERE ChildID = ") + d);
        } else if (change == u"moved in") {
            run(QStringLiteral("UPDATE FileRelation SET ParentID = ") + p +
                QStringLiteral(" WHERE ChildID = ") + e);
        } else if (change == u"recycled") {
            own.deleteLink(p, d);
        } else if (change == u"linked elsewhere") {
            own.link(q, a);
        } else if (change == u"purged") {
            run(QStringLiteral("DELETE FROM FileRelation WHERE ChildID = ") + d);
            run(QStringLiteral("DELETE FROM file WHERE ID = ") + d);
        } else if (change == u"other program") {
            LibraryContent other(w.path());
            other.execute(QStringLiteral("UPDATE file SET name = 'omega' WHERE ID = ") + a);
        } else if (change == u"tie") {
            run(QStringLiteral("UPDATE file SET name = 'ALPHA' WHERE ID = ") + b);
        } else {
            // A change name in the table that no branch handles fails here, instead of passing as
            // a case in which nothing happened.
            QCOMPARE(change, QStringLiteral("nothing"));
        }

        // What frmMain::RefreshList does.
        const TreeNode node = w.node(p);
        // The result set must be read again first: both refreshChanged and FreshLV work after a
        // requery, and the old rows would not contain the change.
        w.main().rs->requery();
        QCOMPARE(w.main().itemList()->refreshChanged(node), partial);
        // When the short way declines, the caller has to do the full refill itself.
        if (!partial)
            w.main().FreshLV(node);
        const QStringList refreshed = snapshot(w);

        // The reference is made in the same window after the refresh, so the selection and the
        // sorting that the refresh left behind also go into the comparison.
        w.main().rs->requery();
        w.main().FreshLV(node);
        QCOMPARE(refreshed, snapshot(w));
        // The refresh kept track: a second change is again read alone.
        run(QStringLiteral("UPDATE file SET name = 'theta' WHERE ID = ") + a);
        w.main().rs->requery();
        const bool again = w.main().itemList()->refreshChanged(node);
        const QStringList second = snapshot(w);
        // The second refresh may decline as well, for instance when equal status values remain.
        // There is then nothing to compare, and the case ends without a failure.
        if (!again)
            return;
        w.main().rs->requery();
        w.main().FreshLV(node);
        QCOMPARE(second, snapshot(w));
    }

    // The log holds what this connection committed, no more: a rolled-back write leaves nothing,
    // another connection's commit or a log never started makes the answer incomplete.
    void theLogHoldsTheCommittedItemsOfItsConnection()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString b = c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        w.open();
        db::Connection &connection = w.main().Connection(0);
        // Marks the point from which changes are asked for. The connection's own later commits do
        // not make it out of date, as the complete answer below shows, but a commit by another
        // connection does.
        const qint64 version = ListChanges::dataVersion(connection);
        QVERIFY(version >= 0);
        QVERIFY(!ListChanges::take(connection, version).complete); // never started

        QVERIFY(ListChanges::start(connection));
        // The update of a runs on this same connection and therefore inside the transaction. The
        // rollback has to take its log entry away too, leaving only b from the deleted link.
        connection.begin();
        w.content().execute(QStringLiteral("UPDATE file SET name = 'x' WHERE ID = ") + a);
        connection.rollback();
        w.content().deleteLink(p, b);
        const ListChanges::Delta delta = ListChanges::take(connection, version);
        QVERIFY(delta.complete);
        // The entry is the ID of the item whose link changed, although no row of the file table
        // was needed to put it there.
        QCOMPARE(delta.ids, std::vector<qint64>({b.toLongLong()}));
        QVERIFY(ListChanges::take(connection, version).ids.empty()); // taken once

        LibraryContent other(w.path());
        other.execute(QStringLiteral("UPDATE file SET name = 'y' WHERE ID = ") + a);
        QVERIFY(!ListChanges::take(connection, version).complete);
    }

    // The window's refresh takes the short way and shows the new item at its sorted place.
    void refreshListShowsANewNoteAtItsPlace()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("c"), QStringLiteral("pdf"));
        w.open();
        w.list().setSorted(true);
        w.select(p);
        // The note is written after a and c, so a refresh that merely appended it would show a, c,
        // b.
        const QString note = w.content().note(p, QStringLiteral("b"));
        QVERIFY(w.main().RefreshList());
        QCOMPARE(w.texts(), QStringList({"a", "b", "c"}));
        QVERIFY(!w.item(note, p).isNull());
        // Nothing changed since: the refresh reads nothing and keeps the list.
        w.main().rs->requery();
        // True with an empty log means that the list is already up to date, not that a full refill
        // is needed.
        QVERIFY(w.main().itemList()->refreshChanged(w.node(p)));
        QCOMPARE(w.texts(), QStringList({"a", "b", "c"}));
    }

    // Selecting another node, or a fill that failed, leaves nothing for the short way to build on.
    void anotherNodeOrAClosedResultSetTakesTheFullRefill()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString q = c.collection(QStringLiteral("0"), QStringLiteral("Other"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        w.main().rs->requery();
        // The list was filled for p, so its rows are no basis for q, even though the result set is
        // open and nothing has changed.
        QVERIFY(!w.main().itemList()->refreshChanged(w.node(q))); // not the listed node
        // Selecting p again restores a valid starting point, so the closed result set is the only
        // reason for the refusal that follows.
        w.select(p);
        w.main().rs->close();
        QVERIFY(!w.main().itemList()->refreshChanged(w.node(p)));
    }
};

ZELVIK_TEST(TestListRefresh)
#include "tst_listrefresh.moc"
