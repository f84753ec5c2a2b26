// The item list: what a fill shows (keys, tags, icons, colours, column texts), the columns, the
// filter box, sorting by headers, renaming in place, clicks, keys and the right-click menus.
#include "BrowseWindow.h"
#include "ControlTestSupport.h"
#include "TestMain.h"
#include "browse/FilterBox.h"
#include "browse/ItemList.h"
#include "browse/NavigationHistory.h"
#include "shell/controls/ColumnHeader.h"
#include "shell/controls/ImageList.h"
#include "store/engine/Recordset.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeView>

using namespace zelvik;
using namespace zelvik::test;

namespace {

// The point is in viewport coordinates, so a click at it has to be sent to list.view()->viewport()
// and not to the view itself. The item must be in the list at the time of the call, because its
// rectangle is looked up through its model index.
QPoint centreOf(ListView &list, const ListItem &item)
{
    return list.view()->visualRect(list.modelIndex(item)).center();
}

// Sends a press and a release straight to the view widget, so a test that needs a key to stay down
// has to send its own events instead.
void press(ListView &list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(list.view(), Qt::Key(key), modifiers);
}

} // namespace

// Each test writes its content into a new library, opens the window on it and selects a node,
// which fills the list. It then drives the list through real mouse and key events, menu actions or
// direct calls, and checks the list, the status bar, the history, the recorded prompts and, for
// renames, the stored names. Content the tree must show is written before open(), and an answer to
// a message box is queued before the step that raises it, because the box comes up inside that
// step.
class TestItemList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One item of each kind is put under the same collection, and each is then looked up by its
    // key of item ID and parent ID. Nothing here changes the column settings, so the four columns
    // are the default ones: name, status, ext and size.
    void fillShowsKeysTagsIconsAndColumns()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString big = c.file(p, QStringLiteral("big"), QStringLiteral("pdf"), 2047, 21);
        const QString small = c.file(p, QStringLiteral("small"), QStringLiteral("doc"), 1000, 13);
        const QString none =
            c.file(p, QStringLiteral("none"), QStringLiteral("txt"), QVariant(), 13);
        const QString note = c.note(p, QStringLiteral("n"));
        const QString sub = c.collection(p, QStringLiteral("sub"));
        const QString query = c.query(p, QStringLiteral("q"), QStringLiteral("WHERE 1=1"));
        w.open();
        w.select(p);

        QCOMPARE(w.list().ColumnHeadersCount(), 4);
        struct Row
        {
            QString id, tag, icon, name, status, ext, size;
        };
        // Sizes are cut down to whole kilobytes, not rounded: 2047 / 1024 gives 1 KB and 1000 /
        // 1024 gives 0 KB. A NULL size gives an empty cell, which keeps it apart from a small
        // file. A file's icon key is built from its extension, while the other kinds have a fixed
        // key.
        const Row rows[] = {
            {big, "FIL", "*.pdf", "big", "21", "pdf", "1 KB"},
            {small, "FIL", "*.doc", "small", "13", "doc", "0 KB"},
            {none, "FIL", "*.txt", "none", "13", "txt", ""},
            {note, "NOT", "note", "n", "0", "", ""},
            {sub, "GRO", "vclosed", "sub", "0", "", ""},
            {query, "SER", "search", "q", "0", "", ""},
        };
        for (const Row &row : rows) {
            const ListItem item = w.item(row.id, p);
            // The name is given as the failure text because the rows share one loop, and the line
            // alone wouldn't tell which item is absent.
            QVERIFY2(!item.isNull(), qPrintable(row.name));
            QCOMPARE(item.Tag(), row.tag);
            QCOMPARE(item.Icon(), row.icon);
            QCOMPARE(item.SmallIcon(), row.icon);
            QCOMPARE(item.Text(), row.name);
            QCOMPARE(item.SubItems(1), row.status);
            QCOMPARE(item.SubItems(2), row.ext);
            QCOMPARE(item.SubItems(3), row.size);
            // A first fill has no earlier selection to restore, so no item may come up selected.
            QVERIFY(!item.Selected());
        }
    }

    void statusColours_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::newRow("0 blue") << 0 << QColor(Qt::blue) << false;
        QTest::newRow("30 red") << 30 << QColor(Qt::red) << false;
        QTest::newRow("31 red") << 31 << QColor(Qt::red) << false;
        QTest::newRow("32 red bold") << 32 << QColor(Qt::red) << true;
        QTest::newRow("33 red bold") << 33 << QColor(Qt::red) << true;
        // An invalid QColor means the item has no colour of its own. Status 0 is different: it
        // sets blue explicitly.
        QTest::newRow("13 normal") << 13 << QColor() << false;
    }
    void statusColours()
    {
        QFETCH(int, status);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        BrowseWindow w;
        // The file hangs directly under the library root, so selecting node 0 is enough to list it
        // and no collection is needed.
        const QString f = w.content().file(QStringLiteral("0"), QStringLiteral("f"),
                                           QStringLiteral("pdf"), 1, status);
        w.open();
        w.select(QStringLiteral("0"));
        const ListItem item = w.item(f, QStringLiteral("0"));
        QCOMPARE(item.ForeColor(), colour);
        QCOMPARE(item.Bold(), bold);
    }

    void fileTypeIconFetchedOncePerExtension()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("c"), QStringLiteral("odt"));
        w.open();
        w.select(p);
        // This is a second fill of the same node. The counts below cover both fills, so the two
        // pdf files listed twice must still lead to a single fetch, and the odt file likewise.
        w.main().FreshLV(w.node(p));
        QCOMPARE(w.desktop().iconFetches(QStringLiteral("pdf")), 1);
        QCOMPARE(w.desktop().iconFetches(QStringLiteral("odt")), 1);
        // Both image lists have to hold the icon under the same key, since an item names that one
        // key for its large and its small icon.
        QVERIFY(w.main().imgsmall->contains(QStringLiteral("*.pdf")));
        QVERIFY(w.main().imglarg->contains(QStringLiteral("*.pdf")));
    }

    void refillKeepsTheSelection()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString b = c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        w.list().setSelectedItem(w.item(b, p));

        // The recordset is run again before the refill, so the selection can't survive through an
        // old row position. It has to be found again by the item's key.
        w.main().rs->requery();
        w.main().FreshLV(w.node(p));
        QCOMPARE(w.list().selectedCount(), 1);
        QCOMPARE(w.list().SelectedItem().Key(), BrowseWindow::itemKey(b, p));
        QCOMPARE(w.main().statusText(), BrowseWindow::itemKey(b, p)); // its summary is shown
    }

    void columnsFromTheColumnLists()
    {
        // The three settings are parallel lists, matched by index: ext has width 1500 and position
        // 2, name has width 3000 and position 1. The semicolon at the end of each doesn't add a
        // third column.
        BrowseWindow w("[Settings]\nstrLvTitles=\"ext;name;\"\nstrLvTitleWidths=\"1500;3000;\"\n"
                       "strLvTitlePos=\"2;1;\"\n");
        w.open();
        ListView &list = w.list();
        QCOMPARE(list.ColumnHeadersCount(), 2);
        QCOMPARE(list.ColumnHeaders(1).Key(), QStringLiteral("ext"));
        QCOMPARE(list.ColumnHeaders(1).Text(), QStringLiteral("ext"));
        QCOMPARE(list.ColumnHeaders(1).Width(), 1500);
        QCOMPARE(list.ColumnHeaders(2).Width(), 3000);
        // ColumnHeaders counts from 1 in the order of the titles, not in display order. So header
        // 1 is still ext, although it is shown second.
        QCOMPARE(list.ColumnHeaders(1).Position(), 2);
        QCOMPARE(list.ColumnHeaders(2).Position(), 1);
        QVERIFY(list.MultiSelect());
    }

    void columnNamingNoFieldReportsOnce()
    {
        // The second title names no field of the item query, so reading it fails for each row of
        // the fill.
        BrowseWindow w("[Settings]\nstrLvTitles=\"name;nosuchfield;\"\n"
                       "strLvTitleWidths=\"1000;1000;\"\nstrLvTitlePos=\"1;2;\"\n");
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        // Three rows are needed to tell one report for the whole fill from one report per row.
        for (int i = 0; i < 3; ++i)
            c.file(p, QStringLiteral("f%1").arg(i), QStringLiteral("pdf"));
        w.open();
        // The fill runs inside select(), and its message box needs an answer waiting. One answer
        // is queued because one box is expected.
        w.prompts().queueMessage(MsgResult::OK);
        w.select(p);
        const QStringList messages = w.prompts().messageTexts();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.constFirst().contains(QStringLiteral("->")), qPrintable(messages[0]));
        QVERIFY(messages.constFirst().contains(QStringLiteral("nosuchfield")));
    }

    void filterBoxAppliesAndKeepsRecentConditions()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("b"), QStringLiteral("doc"));
        w.open();
        w.select(p);
        QComboBox *filter = w.main().filter;

        // Enter applies the text.
        filter->setFocus();
        filter->setEditText(QStringLiteral("ext = 'doc'"));
        QTest::keyClick(filter, Qt::Key_Return);
        // Of the two files only b has the ext doc, so a single row shows that the condition
        // reached the query.
        QCOMPARE(w.texts(), QStringList{QStringLiteral("b")});
        // An accepted condition goes to the top of the drop-down and also stays in the edit field.
        QCOMPARE(filter->itemText(0), QStringLiteral("ext = 'doc'"));
        QCOMPARE(filter->currentText(), QStringLiteral("ext = 'doc'"));

        // Fill the drop-down to 20 entries.
        while (filter->count() < FilterBox::MaxEntries)
            filter->addItem(QStringLiteral("linknum > %1").arg(filter->count()));
        // Each filler carries the count before it was added, so the fillers differ from one
        // another and the last one is "linknum > 19". That lets findText below tell exactly which
        // entry was removed.
        const QString oldest = filter->itemText(FilterBox::MaxEntries - 1);
        // The same condition again: the 20th goes, nothing is added.
        w.main().itemList()->filterBox()->apply();
        // Room is made before the check for a repeated condition. So applying a condition that is
        // already listed in a full box still costs the last entry, and the count falls from 20 to
        // 19.
        QCOMPARE(filter->count(), FilterBox::MaxEntries - 1);
        QCOMPARE(filter->findText(oldest), -1);
        // Brings the box back to 20 entries with a known last one, so the next new condition has
        // to push out this entry.
        filter->addItem(QStringLiteral("linknum > 99"));
        // A new condition with 20 entries: the oldest goes, the new one comes first.
        filter->setEditText(QStringLiteral("status >= 0"));
        w.main().itemList()->filterBox()->apply();
        QCOMPARE(filter->count(), FilterBox::MaxEntries);
        QCOMPARE(filter->itemText(0), QStringLiteral("status >= 0"));
        QCOMPARE(filter->findText(QStringLiteral("linknum > 99")), -1);
        // Both files were written with the default status 0, so "status >= 0" keeps them both.
        QCOMPARE(w.list().Count(), 2);

        // A condition the database rejects: an empty list, no message, the drop-down unchanged.
        filter->setEditText(QStringLiteral("nosuchcolumn = 1"));
        w.main().itemList()->filterBox()->apply();
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(w.prompts().records().isEmpty());
        QCOMPARE(filter->itemText(0), QStringLiteral("status >= 0"));
        QCOMPARE(filter->currentText(), QStringLiteral("nosuchcolumn = 1"));
    }

    // Three outcomes of a condition: accepted with rows, accepted matching nothing (a plain empty
    // list), rejected by the database (an empty list too, no message, but the box marked and the
    // reason in the status bar). The mark goes with the next accepted condition. Node selection
    // applies the box's text the same way.
    void filterOutcomes_data()
    {
        QTest::addColumn<QString>("way");    // box: Enter in the box; node: a node selection
        QTest::addColumn<QString>("before"); // a condition applied first, or empty
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("status"); // how the status text begins; empty: no rejection
        const QString rejected = QStringLiteral("nosuchcolumn = 1");
        // The part after the prefix is the engine's own message, so these rows also check that the
        // reason is passed on and not replaced by a general text.
        const QString reason = QStringLiteral("Condition rejected: no such column: nosuchcolumn");
        QTest::newRow("accepted with rows") << "box"
                                            << ""
                                            << "ext = 'pdf'" << 1 << "";
        QTest::newRow("accepted, nothing matches") << "box"
                                                   << ""
                                                   << "ext = 'zip'" << 0 << "";
        QTest::newRow("rejected") << "box"
                                  << "" << rejected << 0 << reason;
        QTest::newRow("rejected, then accepted with rows")
            << "box" << rejected << "ext = 'doc'" << 1 << "";
        QTest::newRow("rejected, then accepted matching nothing")
            << "box" << rejected << "ext = 'zip'" << 0 << "";
        // Only the prefix is given here, and the test compares just the beginning, so the row
        // doesn't depend on how the engine words a syntax error.
        QTest::newRow("unbalanced quote") << "box"
                                          << ""
                                          << "ext = 'pdf" << 0 << "Condition rejected: ";
        QTest::newRow("node selection, rejected") << "node"
                                                  << "" << rejected << 0 << reason;
        // The first condition is applied through the box and the second through the node, so this
        // row shows that a selection can also remove a mark left by the box.
        QTest::newRow("node selection, accepted after a rejection")
            << "node" << rejected << "ext = 'pdf'" << 1 << "";
    }
    // The optional first condition is applied through the box and must be rejected, so that the
    // second one starts from a marked box. The second goes in by the way the row names, and then
    // the list, the mark and the status bar are checked together.
    void filterOutcomes()
    {
        QFETCH(QString, way);
        QFETCH(QString, before);
        QFETCH(QString, condition);
        QFETCH(int, count);
        QFETCH(QString, status);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("b"), QStringLiteral("doc"));
        w.open();
        w.select(p);
        QComboBox *filter = w.main().filter;
        FilterBox *box = w.main().itemList()->filterBox();
        // Read before a condition has been applied, so it is the unmarked background. Comparing
        // with it avoids fixing a colour that depends on the platform's palette.
        const QColor normal = filter->lineEdit()->palette().color(QPalette::Base);
        if (!before.isEmpty()) {
            filter->setEditText(before);
            box->apply();
            QVERIFY(box->isMarkedRejected());
        }
        filter->setEditText(condition);
        // The box rows call apply() directly. The node rows select the node that is already
        // selected, which has to run the query again with the text now in the box.
        if (way == u"box")
            box->apply();
        else
            w.select(p);

        QCOMPARE(w.list().Count(), count);
        QVERIFY(w.prompts().records().isEmpty()); // never a message box
        const bool marked = !status.isEmpty();
        // The same state is read in three ways: from the FilterBox, from the property on the combo
        // box and from the background actually shown. All three must agree, both when the mark is
        // set and when it is gone.
        QCOMPARE(box->isMarkedRejected(), marked);
        QCOMPARE(filter->property("conditionRejected").toBool(), marked);
        QCOMPARE(filter->lineEdit()->palette().color(QPalette::Base) != normal, marked);
        // A rejection must show more than the bare prefix, so the length check makes sure a reason
        // follows it. Without a rejection the status text may be anything that doesn't start with
        // the prefix.
        if (marked)
            QVERIFY2(w.main().statusText().startsWith(status) &&
                         w.main().statusText().size() > FilterBox::RejectedText.size(),
                     qPrintable(w.main().statusText()));
        else
            QVERIFY2(!w.main().statusText().startsWith(FilterBox::RejectedText),
                     qPrintable(w.main().statusText()));
        // The typed text stays in the box after each outcome, so a rejected condition can be
        // corrected in place.
        QCOMPARE(filter->currentText(), condition);
    }

    // The files are added in the order a, c, b, so neither the names nor the extensions are sorted
    // by chance. The first check therefore proves that a sort is already active at start-up.
    void headerClicksFollowTheTagRules()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(p, QStringLiteral("a"), QStringLiteral("zip"));
        c.file(p, QStringLiteral("c"), QStringLiteral("doc"));
        c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        w.open();
        w.main().lvListView->setView(ListView::Report);
        w.select(p);
        QHeaderView *header = w.list().detailsView()->header();
        // Clicks the real header of the details view, which is why the list is put into Report
        // mode first. The column counts from 0 here, and the section's position is asked for at
        // each click.
        const auto click = [&](int column) {
            const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        const QStringList up{"a", "b", "c"};
        const QStringList down{"c", "b", "a"};
        QCOMPARE(w.texts(), up); // start-up: first column ascending

        click(0);
        QCOMPARE(w.texts(), down);
        click(0);
        QCOMPARE(w.texts(), up);
        click(2);
        // A column that is clicked for the first time starts ascending. The cells read are those
        // of ext, so the order is doc (c), pdf (b), zip (a).
        QCOMPARE(w.texts(2), (QStringList{"doc", "pdf", "zip"}));
        // The two earlier clicks on name left it ascending, and the click on ext in between must
        // not count as a turn. If coming back reversed the direction, the list would read c, b, a
        // here.
        click(0); // back to name, in the direction it last had
        QCOMPARE(w.texts(), up);
        // ColumnHeaders counts from 1, so this is the name column; its tag is "0" while it is
        // sorted ascending.
        QCOMPARE(w.list().ColumnHeaders(1).Tag(), QStringLiteral("0"));
    }

    // Numbers and dates sort by their values, text columns as text without regard to case;
    // equal values keep the order of addition in both directions.
    void headerClicksSortNumbersAndDatesByValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("expected");
        const auto names = [](const char *order) { return QString::fromLatin1(order).split(u','); };
        // The sizes are a 10240, b 9216, d 2500, e 2048 and c NULL, and NULL comes before any
        // number. Sorted by the shown texts, "10 KB" would come before "2 KB" and "9 KB". The
        // values also order e before d, though both cells read 2 KB.
        QTest::newRow("FileSize ascending") << 4 << 1 << names("c,e,d,b,a");
        QTest::newRow("FileSize descending") << 4 << 2 << names("a,b,d,e,c");
        // The values are a 31, b 4, d 100, e 4 and c NULL. As text, 100 would come before 31 and
        // 4. The items b and e are equal and were added in that order, so b stays ahead of e in
        // the descending row too.
        QTest::newRow("status ascending") << 2 << 1 << names("c,b,e,a,d");
        QTest::newRow("status descending") << 2 << 2 << names("d,a,b,e,c");
        QTest::newRow("ImportDate ascending") << 5 << 1 << names("c,b,e,d,a");
        QTest::newRow("ImportDate descending") << 5 << 2 << names("a,d,e,b,c");
        // Only d has two links, the others have one each. Descending moves d to the front but
        // leaves a, b, c, e as they were, so the direction is not made by reversing the ascending
        // list.
        QTest::newRow("linknum ascending") << 6 << 1 << names("a,b,c,e,d");
        QTest::newRow("linknum descending") << 6 << 2 << names("d,a,b,c,e");
        // PDF and pdf count as equal, so a stays before d in both directions. Txt falls between
        // pdf and zip, whereas a sort that minds case would put the capitals first.
        QTest::newRow("ext, text ascending") << 3 << 1 << names("b,a,d,c,e");
        QTest::newRow("ext, text descending") << 3 << 2 << names("e,c,a,d,b");
        // One click is enough for descending, because name is already the ascending sort column
        // when the list is first filled.
        QTest::newRow("name, text descending") << 1 << 1 << names("e,d,c,b,a");
    }
    void headerClicksSortNumbersAndDatesByValue()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, expected);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString q = c.collection(QStringLiteral("0"), QStringLiteral("Other"));
        const auto at = [](int y, int m, int d, int h) {
            return QDateTime(QDate(y, m, d), QTime(h, 0));
        };
        c.file(p, QStringLiteral("a"), QStringLiteral("PDF"), 10240, 31, at(2024, 3, 1, 9));
        c.file(p, QStringLiteral("b"), QStringLiteral("doc"), 9216, 4, at(2023, 12, 31, 23));
        const QString none = c.file(p, QStringLiteral("c"), QStringLiteral("Txt"), QVariant(),
                                    QVariant(), at(2024, 1, 1, 0));
        // The helper is always given a date for the import, so the NULL date that has to sort
        // first is written by a statement of its own.
        c.execute(QStringLiteral("UPDATE file SET ImportDate = NULL WHERE ID = ") + none);
        const QString d =
            c.file(p, QStringLiteral("d"), QStringLiteral("pdf"), 2500, 100, at(2024, 1, 10, 9));
        // The second link, under another collection, raises linknum to 2 without adding a row to
        // the list of Papers.
        c.link(q, d); // linknum 2
        c.file(p, QStringLiteral("e"), QStringLiteral("zip"), 2048, 4, at(2024, 1, 2, 8));
        w.open();
        frmMain &m = w.main();
        // The three lists are parallel, and each ends in an empty string because of its last
        // semicolon. They must be set before SetColumns(), which builds the headers, and before
        // select(), so that the first fill already has all six columns.
        m.strLvTitles = QStringLiteral("name;status;ext;FileSize;ImportDate;linknum;").split(u';');
        m.strLvTitleWidths = QStringLiteral("2000;800;800;800;1500;800;").split(u';');
        m.strLvTitlePos = QStringLiteral("1;2;3;4;5;6;").split(u';');
        m.SetColumns();
        w.select(p);
        // The start-up sort by name gives the same order as the order of addition, so the clicks
        // below start from a known state.
        QCOMPARE(w.texts(), QStringList({"a", "b", "c", "d", "e"}));

        for (int i = 0; i < clicks; ++i)
            m.itemList()->columnClicked(column);
        // columnClicked counts columns from 1, but texts() counts from 0, so FileSize is column 4
        // for the click and 3 for reading its cells. With whole kilobytes the ascending cells are
        // empty for c, 2048 / 1024 = 2, 2500 / 1024 = 2, 9 and 10.
        QCOMPARE(w.texts(), expected);
        // The cells still show their texts.
        if (column == 4 && clicks == 1)
            QCOMPARE(w.texts(3), QStringList({"", "2 KB", "2 KB", "9 KB", "10 KB"}));
        // A refill keeps the order of the sort column.
        m.RefreshList();
        QCOMPARE(w.texts(), expected);
    }

    void renameInPlace()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString sub = c.collection(p, QStringLiteral("Sub"));
        w.open();
        w.select(p);
        // Runs one whole rename on the same item. The item is looked up and selected anew each
        // time because the menu command works on the selection. QPointer turns null when the view
        // deletes the editor, which happens only after events have run, so the wait at the end
        // also makes sure that the rename is finished.
        const auto edit = [&](const QString &text) {
            w.list().setSelectedItem(w.item(sub, p));
            // The item menu's "Rename" opens the editor on the selected item.
            auto *rename = w.main().popmnu_file->findChild<QAction *>(
                QStringLiteral("popmnu_file_ren"), Qt::FindDirectChildrenOnly);
            QVERIFY(rename);
            rename->trigger();
            QPointer<QLineEdit> editor = w.list().view()->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            // The view commits the text once the key has been handled.
            QTRY_VERIFY(!editor);
        };

        // The box for the empty name comes up while the edit is being committed, so its answer has
        // to be queued before the edit starts.
        w.prompts().queueMessage(MsgResult::OK);
        edit(QString());
        QCOMPARE(w.prompts().messageTexts(), QStringList{QStringLiteral("Name can't be empty!")});
        // After the refusal the item shows its old text again and not the empty one that was
        // typed.
        QCOMPARE(w.item(sub, p).Text(), QStringLiteral("Sub"));

        // The apostrophe checks that the name survives being put into an SQL statement: it must
        // come back as a single one from the database, the list and the tree.
        edit(QStringLiteral("Renamed's"));
        // The reference c was taken before open(), which put new content on the window's
        // connection in the same place. This query therefore reads the library through the
        // window's own connection.
        QCOMPARE(c.scalar(QStringLiteral("select name from file where ID = ") + sub).toString(),
                 QStringLiteral("Renamed's"));
        QCOMPARE(w.item(sub, p).Text(), QStringLiteral("Renamed's"));
        // The renamed item is a collection and so also has a tree node, whose caption must follow
        // the new name.
        QCOMPARE(w.node(sub).Text(), QStringLiteral("Renamed's"));
    }

    void f2RenamesTheSelectedItem_data()
    {
        QTest::addColumn<int>("view");
        // A row for each view mode, because the key and the label editor have to work in all four,
        // not just in the one that is active at start.
        QTest::newRow("large icons") << int(ListView::Icon);
        QTest::newRow("small icons") << int(ListView::SmallIcon);
        QTest::newRow("list") << int(ListView::List);
        QTest::newRow("details") << int(ListView::Report);
    }
    void f2RenamesTheSelectedItem()
    {
        QFETCH(int, view);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString sub = c.collection(p, QStringLiteral("Sub"));
        c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        w.open();
        // The mode is set before the view is fetched and keys are sent, so F2 goes to the view
        // that belongs to this row's mode.
        w.list().setView(view);
        w.select(p);
        ListView &list = w.list();
        list.SetFocus();

        // Selection is cleared explicitly so that the first F2 can't pick up an item left selected
        // by the fill. An editor opened here would have no item to rename.
        list.setSelectedItem({});
        press(list, Qt::Key_F2); // nothing selected: no editor
        QVERIFY(!openEditor(list.view()));

        list.setSelectedItem(w.item(sub, p));
        press(list, Qt::Key_F2);
        QPointer<QLineEdit> editor = openEditor(list.view());
        QVERIFY(editor);
        // The editor has to start with the present name, so that pressing Enter at once would
        // leave the name as it was.
        QCOMPARE(editor->text(), QStringLiteral("Sub"));
        editor->setText(QStringLiteral("Renamed"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editor);
        QCOMPARE(c.scalar(QStringLiteral("select name from file where ID = ") + sub).toString(),
                 QStringLiteral("Renamed"));
        QCOMPARE(w.item(sub, p).Text(), QStringLiteral("Renamed"));
        QCOMPARE(w.node(sub).Text(), QStringLiteral("Renamed"));
        QVERIFY(w.prompts().allAnswered());
    }

    void itemClickShowsAndRecordsUnlessAModifierIsHeld()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString b = c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        ListView &list = w.list();
        NavigationHistory &history = w.main().history();
        // This is the slot the next visit will be written to. It is read before the click, so the
        // entry can be checked by its number after the position has moved on.
        const int position = history.position();

        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {},
                          centreOf(list, w.item(a, p)));
        QCOMPARE(w.main().statusText(), BrowseWindow::itemKey(a, p));
        // An item click is recorded with the node it was made in as well as the item's key.
        QCOMPARE(history.entry(position).nodeKey, MainWindowFixture::nodeKey(0, p));
        QCOMPARE(history.entry(position).listItemKey, BrowseWindow::itemKey(a, p));

        // Ctrl held (the list saw its key go down): the click extends the selection only.
        // (The desktop sends a modifier key's press with the state before it, its release with
        // the state before the release.)
        QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        // Press and release are sent as separate events, because a key click would send both and
        // the list would see Ctrl as already up by the time of the mouse click.
        QApplication::sendEvent(list.view(), &ctrlDown);
        // The flag is named for Shift, but Ctrl sets it as well.
        QVERIFY(w.main().itemList()->shiftFlag());
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          centreOf(list, w.item(b, p)));
        QCOMPARE(w.main().statusText(), BrowseWindow::itemKey(a, p));
        // The ring has 10 slots, so a visit in slot 9 is followed by slot 0. One step in all shows
        // that only the plain click was recorded; had the Ctrl click counted, the position would
        // be two steps on.
        QCOMPARE(history.position(), (position + 1) % 10);
        QCOMPARE(list.selectedCount(), 2);
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(list.view(), &ctrlUp);
        QVERIFY(!w.main().itemList()->shiftFlag());
    }

    void keysOfTheList()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString q = c.collection(QStringLiteral("0"), QStringLiteral("Queue"));
        const QString a = c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        ListView &list = w.list();
        list.SetFocus();

        // Selecting the node has left no item selected, and Enter then shows a message box, which
        // needs an answer waiting.
        w.prompts().queueMessage(MsgResult::OK);
        press(list, Qt::Key_Return);
        QCOMPARE(w.prompts().messageTexts(), QStringList{QStringLiteral("debug")});

        // With an item selected Enter is the item menu's "Open".
        QAction *open = nullptr;
        for (QAction *action : w.main().popmnu_file->actions()) {
            if (action->objectName() == u"popmnu_file_open")
                open = action;
        }
        // The routing needs an action with this object name in the item menu. If none is there
        // yet, one is added, so the test doesn't depend on who supplies the command.
        if (!open) {
            open = w.main().popmnu_file->addAction(QStringLiteral("Open"));
            open->setObjectName(QStringLiteral("popmnu_file_open"));
        }
        // Only the routing is checked here: the command itself is the opening's.
        QObject::disconnect(open, &QAction::triggered, nullptr, nullptr);
        // The spy has to come after the disconnect, which cuts whatever is connected to the signal
        // and would cut the spy too.
        QSignalSpy opened(open, &QAction::triggered);
        list.setSelectedItem(w.item(a, p));
        press(list, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        // Still the one message from before, so Enter on a selected item ran the command and did
        // not show the box again.
        QCOMPARE(w.prompts().messageTexts().size(), 1);

        // Backspace: back; with a modifier: forward.
        w.select(q);
        // The node selection may leave the focus elsewhere, so it is given back to the list before
        // its keys are tried. The visits are p and then q, which makes p the target of one step
        // back.
        list.SetFocus();
        press(list, Qt::Key_Backspace);
        QCOMPARE(w.tree().SelectedItem().Key(), MainWindowFixture::nodeKey(0, p));
        press(list, Qt::Key_Backspace, Qt::ShiftModifier);
        QCOMPARE(w.tree().SelectedItem().Key(), MainWindowFixture::nodeKey(0, q));

        // Delete runs the item menu's "Delete", which asks first: No changes nothing.
        w.select(p);
        list.setSelectedItem(list.ListItems(1));
        const QStringList keys = w.keys();
        // The question appears inside the key press, so the No has to be queued first.
        w.prompts().queueMessage(MsgResult::No);
        press(list, Qt::Key_Delete);
        QCOMPARE(w.prompts().messageTexts().last(),
                 QStringLiteral("Do you want to delete the 1 items?"));
        QCOMPARE(w.keys(), keys);
    }

    void rightClickChoosesTheMenu()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString b = c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        c.file(QStringLiteral("3"), QStringLiteral("lost"), QStringLiteral("pdf"));
        // The file just added has the highest ID, and the query looks it up that way. Its only
        // link then goes to the recycle bin, which gives node 2 exactly one item to list further
        // down.
        c.deleteLink(QStringLiteral("3"),
                     c.scalar(QStringLiteral("select max(ID) from file")).toString());
        w.open();
        w.main().lvListView->setView(ListView::Report);
        w.select(p);
        ListView &list = w.list();
        frmMain &m = w.main();
        // Taken after the switch to Report mode, so this is the viewport of the view that the
        // clicks below are meant for.
        QWidget *viewport = list.view()->viewport();

        // An item under the pointer becomes the selected item; its menu is the item menu, which
        // holds "Rename" (and shows).
        list.setSelectedItem(w.item(b, p));
        // The item b is selected beforehand, so the check that follows proves the right click
        // moved the selection and didn't just find it there.
        QTest::mouseClick(viewport, Qt::RightButton, {}, centreOf(list, w.item(a, p)));
        QCOMPARE(list.SelectedItem().Key(), BrowseWindow::itemKey(a, p));
        // The menu may show only after events have run, hence the wait. It is hidden again because
        // an open popup would take the next mouse click.
        QTRY_VERIFY(m.popmnu_file->isVisible());
        m.popmnu_file->hide();
        QCOMPARE(m.itemList()->contextMenuFor(w.item(a, p)), m.popmnu_file);

        // The background: no item selected, the collection's background menu.
        QTest::mouseClick(viewport, Qt::RightButton, {},
                          QPoint(viewport->width() - 3, viewport->height() - 3));
        // Two rows don't reach the lower right corner of the viewport, so the click hits no item
        // and must clear the selection.
        QCOMPARE(list.selectedCount(), 0);
        QCOMPARE(m.itemList()->contextMenuFor(ListItem()), m.popmnu_lvns);

        // Under the library root, the recycle bin item (tag REC) has no menu.
        w.select(QStringLiteral("0"));
        // The choice of menu is asked for directly, since a right click that shows nothing would
        // leave no menu to check.
        QCOMPARE(m.itemList()->contextMenuFor(w.item(QStringLiteral("2"), QStringLiteral("0"))),
                 nullptr);
        // Under the recycle bin: its own item menu, and no background menu.
        w.select(QStringLiteral("2"));
        QCOMPARE(list.Count(), 1);
        // Items under the recycle bin get a different menu from the same kind of file in a
        // collection, so the choice depends on the selected node and not only on the item.
        QCOMPARE(m.itemList()->contextMenuFor(list.ListItems(1)), m.popmnu_recyin);
        QCOMPARE(m.itemList()->contextMenuFor(ListItem()), nullptr);
        QTest::mouseClick(viewport, Qt::RightButton, {}, centreOf(list, list.ListItems(1)));
        QTRY_VERIFY(m.popmnu_recyin->isVisible());
        m.popmnu_recyin->hide();
    }

    void selectionCommandsAndRefresh()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        c.file(p, QStringLiteral("c"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        frmMain &m = w.main();
        // Finds a menu entry by its exact caption, including the ampersand of the shortcut letter,
        // and returns null if there is none. The cast on the last line gives both returns the same
        // type, which the deduced return type of the lambda needs.
        const auto action = [&](QMenu *menu, const QString &caption) {
            for (QAction *entry : menu->actions()) {
                if (entry->text() == caption)
                    return entry;
            }
            return static_cast<QAction *>(nullptr);
        };
        QAction *selectAll = action(m.mnuEdit, QStringLiteral("Select &All"));
        QAction *invert = action(m.mnuEdit, QStringLiteral("&Invert Selection"));
        // Checked before either action is used, so a changed caption fails here and doesn't lead
        // to a null pointer below.
        QVERIFY(selectAll && invert);
        QCOMPARE(selectAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(invert->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
        QVERIFY(action(m.mnuView, QStringLiteral("Arrange &Icons")));

        selectAll->trigger();
        QCOMPARE(w.list().selectedCount(), 3);
        QCOMPARE(m.statusText(), QStringLiteral("3 items are selected"));

        w.list().setSelectedItem(w.item(a, p));
        // A marker text shows whether the command writes to the status bar: Select All reports its
        // count there, while inverting must leave the marker alone.
        m.setStatusText(QStringLiteral("unchanged"));
        invert->trigger();
        // Only a was selected among the three files, so inverting leaves b and c.
        QCOMPARE(w.list().selectedCount(), 2);
        QVERIFY(!w.item(a, p).Selected());
        QCOMPARE(m.statusText(), QStringLiteral("unchanged"));

        // Refresh refills from rs for the selected node; no query is opened anew.
        w.takeQueries();
        // Emptying the list by hand leaves the recordset as it is, so the three items can come
        // back without a new query. The log was emptied just before, and what it holds afterwards
        // comes from the refresh alone.
        w.list().Clear();
        action(m.mnuView, QStringLiteral("&Refresh"))->trigger();
        QCOMPARE(w.list().Count(), 3);
        QVERIFY(w.takeQueries().isEmpty());
    }
};

ZELVIK_TEST(TestItemList)
#include "tst_itemlist.moc"
