/*
 * Exercises the list control through what a caller or user touches: item and column handles, the
 * model behind the views, the signals, and mouse and key events sent to the real view widgets.
 * Rows come from the fixture's addRows, which splits a string at the bars into text and sub-items
 * and numbers the keys k1, k2 and so on. Item and column numbers count from 1, while model rows,
 * model columns and header sections count from 0, so the tests often use both for the same cell.
 * Changes made under an UpdateGuard form one batch, and several tests check what holds once the
 * guard is gone.
 */
#include "ControlTestSupport.h"
#include "ListViewFixture.h"
#include "TestMain.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"
#include "shell/controls/Twips.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

using namespace zelvik;

using namespace zelvik::test;

// QObject has to stay the first base, as moc requires. The fixture is inherited privately and
// supplies the list and the two image lists that the test bodies use without declaring them.
class TestListView : public QObject, ListViewFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // items, sorting or a view left by another.
    void init() { makeList(); }
    void cleanup() { resetList(); }

    void fillsRemovalsAndClearKeepTheModelConsistent()
    {
        addRows({"a|pdf|1", "b|txt|2", "c|doc|3"}); // one insertion each
        {
            // Additions and a removal are mixed in one batch, and the removed item is older than
            // the batch, so the update at its end has to cover both.
            ListView::UpdateGuard batch(*list);
            addRows({"d|pdf|4", "e|txt|5"});
            list->Remove(QStringLiteral("k1"));
        }
        QCOMPARE(keysInOrder(*list), QStringList({"k2", "k3", "k4", "k5"}));
        // A number means a position, not a key: the second of k2, k3, k4, k5 is k3.
        list->Remove(2);
        QCOMPARE(keysInOrder(*list), QStringList({"k2", "k4", "k5"}));
        // Positions close up after a removal. k5 was fourth and is third now.
        QCOMPARE(list->ListItems(QStringLiteral("k5")).Index(), 3);
        list->setSorted(true);
        list->setSortOrder(1);
        // Descending by text gives e, d, b, which are k5, k4 and k2.
        QCOMPARE(keysInOrder(*list), QStringList({"k5", "k4", "k2"}));
        list->ColumnHeadersClear();
        QCOMPARE(list->model()->columnCount(), 1); // the icon views still have their column
        list->ColumnHeadersAdd(QStringLiteral("name"), QStringLiteral("name"), 1000);
        list->ColumnHeadersAdd(QStringLiteral("ext"), QStringLiteral("ext"), 1000);
        QCOMPARE(list->model()->columnCount(), 2);
        // The sub-item texts outlive their columns. Row 0 is k5 after the descending sort, and its
        // txt shows again as soon as a second column exists.
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("txt"));
        list->Clear();
        QCOMPARE(list->Count(), 0);
        addRows({"x"});
        QCOMPARE(list->ListItems(1).Text(), QStringLiteral("x"));
    }

    // Texts are kept side by side in blocks: texts of every length, across block ends and longer
    // than a block, read back whole after sorting, renames, removals and a refill.
    void textsOfEveryLengthSurviveChangesAndRefills()
    {
        // The factor scatters the lengths instead of letting them grow with i. For i = 6 the
        // product is 47514, which leaves 7513 after taking off 40001, so the text is 7513 times g
        // followed by 6. The number at the end keeps the texts of different items apart.
        const auto textOf = [](int i) {
            // Lengths 0, 1, ... 40000 units in steps that cross the 32768-unit blocks often.
            const int length = (i * 7919) % 40001;
            return QString(length, QChar(u'a' + i % 26)) + QString::number(i);
        };
        const int count = 300;
        // The second round clears and refills a list that has already been through a rename, a new
        // key, a removal and a sort, so leftovers of the first would show.
        for (int round = 0; round < 2; ++round) {
            {
                ListView::UpdateGuard batch(*list);
                list->Clear();
                for (int i = 0; i < count; ++i) {
                    ListItem item = list->Add(QStringLiteral("key%1").arg(i), textOf(i));
                    item.setSubItems(5, textOf(i + 1)); // beyond the three columns
                }
            }
            // One text replaced by another of a very different length: textOf(7) repeats its
            // letter 15432 times, textOf(1000) 38803 times.
            list->ListItems(QStringLiteral("key7")).setText(textOf(1000));
            list->ListItems(QStringLiteral("key8")).setKey(QStringLiteral("renamed"));
            list->Remove(QStringLiteral("key9"));
            // Sorting moves the rows; the checks below go by key and must not notice.
            list->setSorted(true);
            QCOMPARE(list->Count(), count - 1);
            for (int i = 0; i < count; ++i) {
                if (i == 9) {
                    QVERIFY(list->find(QStringLiteral("key9")).isNull());
                    continue;
                }
                // Item 8 can be reached only by its new key, and item 7 is the one whose text was
                // replaced.
                const ListItem item =
                    list->find(i == 8 ? QStringLiteral("renamed") : QStringLiteral("key%1").arg(i));
                QVERIFY2(!item.isNull(), qPrintable(QString::number(i)));
                QCOMPARE(item.Text(), i == 7 ? textOf(1000) : textOf(i));
                QCOMPARE(item.SubItems(5), textOf(i + 1));
                // Setting sub-item 5 leaves the gap before it empty; reading the gap gives an
                // empty text and no error.
                QCOMPARE(item.SubItems(4), QString());
            }
            list->setSorted(false);
        }
    }

    void removeWhereDropsTheItemsItNamesInOnePass()
    {
        addRows({"a", "b", "c", "d", "e"});
        list->ListItems(QStringLiteral("k4")).setSelected(true);
        // The predicate gets the key of an item and the call returns how many items went, here
        // two.
        QCOMPARE(list->RemoveWhere([](QStringView key) { return key == u"k2" || key == u"k3"; }),
                 2);
        QCOMPARE(keysInOrder(*list), QStringList({"k1", "k4", "k5"}));
        // The selection belongs to the item, not the row: k4 moves from fourth to second place and
        // stays selected.
        QCOMPARE(list->SelectedItem().Key(), QStringLiteral("k4"));
        QCOMPARE(list->RemoveWhere([](QStringView) { return false; }), 0);
        QVERIFY(list->find(QStringLiteral("k2")).isNull());
        // A new item takes a freed place; the keys of the others are still found.
        list->Add(QStringLiteral("k2"), QStringLiteral("f"));
        QCOMPARE(list->find(QStringLiteral("k2")).Text(), QStringLiteral("f"));
        QCOMPARE(list->find(QStringLiteral("k4")).Text(), QStringLiteral("d"));
        QVERIFY(list->find(QStringLiteral("k3")).isNull());
    }

    void keysAreUniqueAndMissingOnesFail()
    {
        addRows({"a", "b"});
        // A refused key must leave nothing behind, which the count shows here and the unchanged
        // key shows for setKey below.
        EXPECT_CONTROL_ERROR(list->Add(QStringLiteral("k1"), QStringLiteral("again")),
                             ControlError::KeyNotUnique);
        QCOMPARE(list->Count(), 2);
        EXPECT_CONTROL_ERROR(list->ListItems(2).setKey(QStringLiteral("k1")),
                             ControlError::KeyNotUnique);
        QCOMPARE(list->ListItems(2).Key(), QStringLiteral("k2"));
        // An unknown key and a number out of range are different errors, and callers can tell them
        // apart. Valid positions run from 1 to the count, so 0 and 3 both fail on two items.
        EXPECT_CONTROL_ERROR(list->ListItems(QStringLiteral("nope")), 35601);
        EXPECT_CONTROL_ERROR(list->Remove(QStringLiteral("nope")), 35601);
        EXPECT_CONTROL_ERROR(list->ListItems(0), ControlError::IndexOutOfBounds);
        EXPECT_CONTROL_ERROR(list->ListItems(3), ControlError::IndexOutOfBounds);
        // Sub-items count from 1; column 0 is the item's own text and is read with Text.
        EXPECT_CONTROL_ERROR(list->ListItems(1).SubItems(0), ControlError::IndexOutOfBounds);
        QVERIFY(list->find(QStringLiteral("nope")).isNull());
        // Items without a key may repeat; a renamed key frees the old one.
        list->Add(QString(), QStringLiteral("no key"));
        list->Add(QString(), QStringLiteral("no key"));
        list->ListItems(1).setKey(QStringLiteral("k9"));
        list->Add(QStringLiteral("k1"), QStringLiteral("reuses k1"));
        // The two first items, two without a key and the one that took over k1 make five.
        QCOMPARE(list->Count(), 5);
    }

    // Many keys through the key table's growth, removals (which move later entries of a probe
    // run up) and renames; every key left finds its own item, no removed one is found.
    void keysStayFoundThroughRemovalsRenamesAndRefills()
    {
        const int n = 3000;
        // A plain hash gets the same changes as the list and serves as the reference for what must
        // be found at the end.
        QHash<QString, QString> textOfKey;                 // what must be found
        std::optional<ListView::UpdateGuard> batch(*list); // no model check per change
        for (int i = 0; i < n; ++i) {
            const QString key = QStringLiteral("0ID %1 7").arg(i);
            list->Add(key, QStringLiteral("item %1").arg(i));
            textOfKey.insert(key, QStringLiteral("item %1").arg(i));
        }
        // Takes out the items 0, 3, 6 and so on, 1000 of the 3000.
        for (int i = 0; i < n; i += 3) {
            const QString key = QStringLiteral("0ID %1 7").arg(i);
            list->Remove(key);
            textOfKey.remove(key);
        }
        // Visits 1, 6, 11 and so on, 600 numbers, of which 200 are multiples of 3 and already
        // gone. The other 400 get a new key, so 2000 items remain.
        for (int i = 1; i < n; i += 5) {
            const QString key = QStringLiteral("0ID %1 7").arg(i);
            if (!textOfKey.contains(key))
                continue;
            const QString renamed = QStringLiteral("renamed %1").arg(i);
            list->ListItems(key).setKey(renamed);
            textOfKey.insert(renamed, textOfKey.take(key));
        }
        // The guard sits in an optional so that the batch can end here, in the middle of the
        // function, before the lookups.
        batch.reset();
        QCOMPARE(list->Count(), int(textOfKey.size()));
        for (int i = 0; i < n; ++i) {
            // Both names an item may have are tried. For 2 the old key is found and the new one is
            // not, for 1 it is the other way round, and for 0 neither exists.
            for (const QString &key :
                 {QStringLiteral("0ID %1 7").arg(i), QStringLiteral("renamed %1").arg(i)}) {
                const ListItem item = list->find(key);
                QCOMPARE(item.isNull(), !textOfKey.contains(key));
                if (!item.isNull())
                    QCOMPARE(item.Text(), textOfKey.value(key));
            }
        }
        // A refill with the same keys: nothing of the old ones is left in the way.
        {
            ListView::UpdateGuard refill(*list);
            list->Clear();
            for (int i = 0; i < n; ++i)
                list->Add(QStringLiteral("0ID %1 7").arg(i), QString::number(i));
        }
        QCOMPARE(list->Count(), n);
        // The refill stores the bare number where the first fill had the word item before it, so
        // this text can only come from the new entry.
        QCOMPARE(list->ListItems(QStringLiteral("0ID 2999 7")).Text(), QStringLiteral("2999"));
        QVERIFY(list->find(QStringLiteral("renamed 1")).isNull());
    }

    void handlesOfRemovedItemsFailEvenWhenTheirPlaceIsReused()
    {
        addRows({"a", "b"});
        // The handle is kept across the removal. It must go on failing afterwards and not quietly
        // start to stand for the item that took the place.
        const ListItem gone = list->ListItems(QStringLiteral("k1"));
        list->Remove(QStringLiteral("k1"));
        list->Add(QStringLiteral("new"), QStringLiteral("takes the free place"));
        EXPECT_CONTROL_ERROR(gone.Text(), 35601);
        const ListItem cleared = list->ListItems(1);
        list->Clear();
        addRows({"c", "d"});
        // This handle stood for k2, and the refill creates a k2 again. The same key does not
        // revive it.
        EXPECT_CONTROL_ERROR(cleared.setText(QStringLiteral("x")), 35601);
        // A handle that never stood for an item fails with the same error as one whose item is
        // gone.
        EXPECT_CONTROL_ERROR(ListItem().Key(), 35601);
    }

    void missingIconFails35601SoTheCallerCanAddItAndRetry()
    {
        // The picture is empty but the key exists. What counts for the lookup is the key, so
        // setting this icon works.
        small.Add(QStringLiteral("note"), QIcon());
        list->setSmallIcons(&small);
        list->setIcons(&large);
        ListItem item = list->Add(QStringLiteral("k1"), QStringLiteral("paper"));
        item.setSmallIcon(QStringLiteral("note"));
        EXPECT_CONTROL_ERROR(item.setSmallIcon(QStringLiteral("*.pdf")), 35601);
        // The failed call above leaves the icon that was set before, so a caller can add the
        // picture and try again from a known state.
        QCOMPARE(item.SmallIcon(), QStringLiteral("note"));
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        small.Add(QStringLiteral("*.pdf"), picture);
        item.setSmallIcon(QStringLiteral("*.pdf"));
        QCOMPARE(item.SmallIcon(), QStringLiteral("*.pdf"));
        EXPECT_CONTROL_ERROR(item.setIcon(QStringLiteral("*.pdf")), 35601); // large list lacks it
        // The last argument is the small icon. Its key is missing, so the whole Add fails and the
        // count shows that no item without its icon was left in the list.
        EXPECT_CONTROL_ERROR(list->Add(QStringLiteral("k2"), QStringLiteral("x"), QString(),
                                       QStringLiteral("*.odt")),
                             35601);
        QCOMPARE(list->Count(), 1);
        list->setView(ListView::SmallIcon);
        const QIcon shown = list->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
        // The middle of the 16 by 16 picture is blue only if the small image list supplied it; the
        // large one has nothing under this key.
        QCOMPARE(shown.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    }

    void columnWidthsInTwipsAndDisplayPositions_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("positions"); // of columns 1..3 afterwards
        // Moving column 3 to the front shows the order 3, 1, 2, so columns 1, 2 and 3 stand at
        // positions 2, 3 and 1.
        QTest::newRow("last to first") << 3 << 1 << QList<int>{2, 3, 1};
        QTest::newRow("first to last") << 1 << 3 << QList<int>{3, 1, 2};
        QTest::newRow("middle to first") << 2 << 1 << QList<int>{2, 1, 3};
        QTest::newRow("same place") << 2 << 2 << QList<int>{1, 2, 3};
        // There are three columns, so position 9 becomes 3 and the result equals that of the
        // first-to-last row.
        QTest::newRow("beyond the end is clamped") << 1 << 9 << QList<int>{3, 1, 2};
    }
    void columnWidthsInTwipsAndDisplayPositions()
    {
        QFETCH(int, column);
        QFETCH(int, position);
        QFETCH(QList<int>, positions);
        QHeaderView *header = list->detailsView()->header();
        const QWidget *view = list->detailsView();
        // Section 2 is the third column. The header works in pixels, while the width was given as
        // 1000 twips.
        QCOMPARE(header->sectionSize(2), twipsToPixelsX(1000, view));
        QCOMPARE(list->ColumnHeaders(3).Width(), 1000); // as given, not rounded through pixels
        list->ColumnHeaders(column).setPosition(position);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(list->ColumnHeaders(i).Position(), positions[i - 1]);
        // A refill (one model reset) keeps widths and positions.
        {
            ListView::UpdateGuard batch(*list);
            list->Clear();
            addRows({"a|b|c"});
        }
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(list->ColumnHeaders(i).Position(), positions[i - 1]);
        QCOMPARE(list->ColumnHeaders(QStringLiteral("size")).Width(), 1000);
        // Sections are numbered by column, not by where they are shown, so this is column 3 even
        // after the move. From here on its width follows the header instead of the 1000 it was
        // given.
        header->resizeSection(2, 100); // the user drags the column wider
        QCOMPARE(list->ColumnHeaders(3).Width(), pixelsToTwipsX(100, view));
    }

    void columnHeaderFields()
    {
        ColumnHeader ext = list->ColumnHeaders(QStringLiteral("ext"));
        QCOMPARE(ext.Index(), 2);
        QCOMPARE(ext.Text(), QStringLiteral("ext"));
        ext.setTag(QStringLiteral("-1"));
        ext.setText(QStringLiteral("Extension"));
        QCOMPARE(list->ColumnHeaders(2).Tag(), QStringLiteral("-1"));
        // The second column is section 1 in the model, so the new caption must show there.
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Extension"));
        EXPECT_CONTROL_ERROR(list->ColumnHeadersAdd(QStringLiteral("ext"), QString(), 10),
                             ControlError::KeyNotUnique);
        EXPECT_CONTROL_ERROR(list->ColumnHeaders(4), ControlError::IndexOutOfBounds);
        EXPECT_CONTROL_ERROR(list->ColumnHeaders(QStringLiteral("nope")), 35601);
        list->ColumnHeadersClear();
        QCOMPARE(list->ColumnHeadersCount(), 0);
        // Column handles go dead with their column, as item handles do with their item.
        EXPECT_CONTROL_ERROR(ext.Text(), 35601);
    }

    void switchingViewKeepsItemsSelectionAndFocus()
    {
        list->setMultiSelect(true);
        addRows({"a", "b", "c", "d", "e"});
        list->ListItems(2).setSelected(true);
        list->ListItems(4).setSelected(true);
        // Report comes first and last, so going back to a view used before is covered as well.
        for (const int view : {ListView::Report, ListView::Icon, ListView::List,
                               ListView::SmallIcon, ListView::Report}) {
            list->setView(view);
            QCOMPARE(list->View(), view);
            // The view now shown must use the list's one selection model; with a model of its own,
            // its selection could differ from the list's after a switch.
            QCOMPARE(list->view()->selectionModel(), list->selectionModel());
            QCOMPARE(list->Count(), 5);
            QCOMPARE(keysOf(list->selectedItems()), QStringList({"k2", "k4"}));
            QCOMPARE(list->SelectedItem().Key(), QStringLiteral("k4")); // the focused one
        }
        QVERIFY(list->ListItems(4).Selected());
        QVERIFY(!list->ListItems(3).Selected());
        list->ListItems(4).setSelected(false);
        // k4 was the focused item. Once it is deselected, the item reported is the one still
        // selected, not the one with the focus.
        QCOMPARE(list->SelectedItem().Key(), QStringLiteral("k2"));
        // Setting the selected item replaces the whole selection, even with multiple selection on:
        // k2 goes and k5 alone remains.
        list->setSelectedItem(list->ListItems(5));
        QCOMPARE(keysOf(list->selectedItems()), QStringList({"k5"}));
        list->InvertSelection();
        QCOMPARE(list->selectedCount(), 4);
        list->SelectAll();
        QCOMPARE(list->selectedCount(), 5);
        // A null handle is the way to ask for no selected item.
        list->setSelectedItem(ListItem());
        QVERIFY(list->SelectedItem().isNull());
    }

    void hitTestAndMouseUpInDetailsViewUseTwipsOfTheViewport()
    {
        list->setView(ListView::Report);
        addRows({"a", "b", "c"});
        QTreeView *view = list->detailsView();
        // The middle of the row leaves room for the rounding between pixels and twips, which could
        // push a point on the edge into the next row.
        const QPoint center = view->visualRect(list->modelIndex(list->ListItems(2))).center();
        const int x = pixelsToTwipsX(center.x(), view);
        const int y = pixelsToTwipsY(center.y(), view);
        QCOMPARE(list->HitTest(x, y).Key(), QStringLiteral("k2"));
        const QRect last = view->visualRect(list->modelIndex(list->ListItems(3)));
        // Twenty pixels below the last row is empty viewport, where the hit test answers with a
        // null item.
        QVERIFY(list->HitTest(x, pixelsToTwipsY(last.bottom() + 20, view)).isNull());

        QSignalSpy mouseUp(list.get(), &ListView::MouseUp);
        QSignalSpy itemClick(list.get(), &ListView::ItemClick);
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::ShiftModifier, center);
        QCOMPARE(mouseUp.size(), 1);
        const QList<QVariant> args = mouseUp.takeFirst();
        QCOMPARE(args.at(0).toInt(), 2); // right button
        QCOMPARE(args.at(1).toInt(), 1); // Shift
        // The position in the signal can be passed to HitTest as it is, because both use twips of
        // the viewport. A handler relies on this to find the item under a right click.
        QCOMPARE(list->HitTest(args.at(2).toInt(), args.at(3).toInt()).Key(), QStringLiteral("k2"));
        QCOMPARE(itemClick.size(), 0); // only a left click is an item click
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, center);
        QCOMPARE(itemClick.size(), 1);
        QCOMPARE(itemClick.first().first().value<ListItem>().Key(), QStringLiteral("k2"));
        QCOMPARE(list->SelectedItem().Key(), QStringLiteral("k2"));
    }

    void keyEventsReportCodesAndShiftState_data()
    {
        // The columns are plain int and a row's values must have exactly the column's type, hence
        // the casts around the Qt enumerators below.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        // The modifiers are added up as bits: 1 for Shift, 2 for Ctrl and 4 for Alt.
        QTest::addColumn<int>("shift");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 13 << 0;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << 8 << 0;
        QTest::newRow("Shift+Backspace")
            << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << 8 << 1;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << 46 << 2;
        QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << int(Qt::AltModifier) << 8 << 4;
    }
    void keyEventsReportCodesAndShiftState()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QFETCH(int, shift);
        addRows({"a", "b"});
        // Details and icons are shown by different widgets, so key handling is checked on both.
        for (const int view : {ListView::Report, ListView::Icon}) {
            list->setView(view);
            QSignalSpy down(list.get(), &ListView::KeyDown);
            QSignalSpy up(list.get(), &ListView::KeyUp);
            QTest::keyClick(list->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // The modifier keys report their own events (Shift 16 ...) around the key's.
            QCOMPARE(eventsOf(down, code), QList<QList<QVariant>>({{code, shift}}));
            QCOMPARE(eventsOf(up, code), QList<QList<QVariant>>({{code, shift}}));
        }
    }

    void doubleClickAndColumnClick()
    {
        list->setView(ListView::Report);
        addRows({"a|x", "b|y"});
        // Sorted ascending by the first column, so a click on the second would show if it changed
        // the order or the indicator.
        list->setSorted(true);
        QSignalSpy dbl(list.get(), &ListView::DblClick);
        QSignalSpy column(list.get(), &ListView::ColumnClick);
        QTreeView *view = list->detailsView();
        const QPoint center = view->visualRect(list->modelIndex(list->ListItems(1))).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, center);
        QCOMPARE(dbl.size(), 1);
        QHeaderView *header = view->header();
        const QPoint onExt(header->sectionViewportPosition(1) + 5, header->height() / 2);
        // The click goes to the header's viewport, the child widget that receives the mouse events
        // of a scroll area.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onExt);
        QCOMPARE(column.size(), 1);
        QCOMPARE(column.first().first().toInt(), 2); // from 1: the ext column
        // The click alone sorts nothing and the header still shows the list's order.
        QCOMPARE(list->SortKey(), 0);
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void labelEditThroughTheEditor_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("endKey");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("expected");
        // How often the rename hook must run. It is 1 when the hook cancels too, since it has to
        // be asked first, and 0 when Escape ends the edit.
        QTest::addColumn<int>("hookCalls");
        for (const int view : {int(ListView::Report), int(ListView::Icon)}) {
            const QByteArray mode = view == ListView::Report ? "details: " : "icons: ";
            QTest::newRow(mode + "Enter commits")
                << view << int(Qt::Key_Return) << false << "renamed" << 1;
            QTest::newRow(mode + "hook cancels")
                << view << int(Qt::Key_Return) << true << "old" << 1;
            QTest::newRow(mode + "Escape ends without the hook")
                << view << int(Qt::Key_Escape) << false << "old" << 0;
            // Not: commit, then open an editor on the next item (which loses the name typed).
            QTest::newRow(mode + "Tab commits as Enter does")
                << view << int(Qt::Key_Tab) << false << "renamed" << 1;
        }
    }
    void labelEditThroughTheEditor()
    {
        QFETCH(int, view);
        QFETCH(int, endKey);
        QFETCH(bool, cancel);
        QFETCH(QString, expected);
        QFETCH(int, hookCalls);
        list->setView(view);
        addRows({"first", "old", "third"});
        int calls = 0;
        QString textDuringHook;
        QString newString;
        // The hook gets the item, the text typed and a flag by reference. Setting the flag to true
        // refuses the new name.
        list->setAfterLabelEdit([&](ListItem item, const QString &text, bool &cancelEdit) {
            ++calls;
            textDuringHook = item.Text();
            newString = text;
            cancelEdit = cancel;
        });
        list->StartLabelEdit(); // nothing selected: no editor
        QVERIFY(!openEditor(list->view()));
        list->setSelectedItem(list->ListItems(QStringLiteral("k2")));
        list->StartLabelEdit();
        QLineEdit *editor = openEditor(list->view());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("old"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("renamed"));
        QTest::keyClick(editor, Qt::Key(endKey));
        QTRY_VERIFY(!openEditor(list->view())); // Enter commits from the event loop
        QCOMPARE(calls, hookCalls);
        if (hookCalls) {
            // While the hook runs, the item still has its old text and the new one comes only as
            // the argument, so cancelling has nothing to undo.
            QCOMPARE(textDuringHook, QStringLiteral("old"));
            QCOMPARE(newString, QStringLiteral("renamed"));
        }
        QCOMPARE(list->ListItems(QStringLiteral("k2")).Text(), expected);
        QVERIFY(!openEditor(list->view()));
        // The selection must still be on k2, which would fail if Tab had moved on to the next
        // item.
        QCOMPARE(keysOf(list->selectedItems()), QStringList{"k2"});
    }

    // The editor hands Enter (and the releases of typed keys) on to the view; the list must not
    // report them, nor the rest of the key press that ended the edit, or the Enter that ends a
    // rename would also run the list's own Enter command.
    void keysOfALabelEditAreNotTheLists_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("endKey");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("releasedAfterClose");
        // Enter goes through the hook and Escape does not, which confirms that the edit ended in
        // the way the row names.
        QTest::addColumn<int>("hookCalls");
        for (const int view : {int(ListView::Report), int(ListView::Icon)}) {
            const QByteArray mode = view == ListView::Report ? "details: " : "icons: ";
            for (const bool after : {true, false}) {
                const QByteArray order = after ? ", released on the list" : ", released at once";
                QTest::newRow(mode + "Enter commits" + order)
                    << view << int(Qt::Key_Return) << 13 << after << 1;
                QTest::newRow(mode + "Escape cancels" + order)
                    << view << int(Qt::Key_Escape) << 27 << after << 0;
            }
        }
    }
    void keysOfALabelEditAreNotTheLists()
    {
        QFETCH(int, view);
        QFETCH(int, endKey);
        QFETCH(int, code);
        QFETCH(bool, releasedAfterClose);
        QFETCH(int, hookCalls);
        list->setView(view);
        addRows({"first", "old"});
        int calls = 0;
        list->setAfterLabelEdit([&](ListItem, const QString &, bool &) { ++calls; });
        list->setSelectedItem(list->ListItems(2));
        QSignalSpy down(list.get(), &ListView::KeyDown);
        QSignalSpy up(list.get(), &ListView::KeyUp);
        list->StartLabelEdit();
        QLineEdit *editor = openEditor(list->view());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("new"));
        if (releasedAfterClose) {
            // As a user presses it: the edit ends before the key comes up, which then (after a
            // repeat) reaches the list with the focus back on it.
            QTest::keyPress(editor, Qt::Key(endKey));
            QTRY_VERIFY(!openEditor(list->view()));
            // A press marked as auto-repeat, as the system sends while a key is held down. It
            // belongs to the press that closed the editor, so the list must keep quiet about it.
            QKeyEvent repeat(QEvent::KeyPress, endKey, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(list->view(), &repeat);
            QTest::keyRelease(list->view(), Qt::Key(endKey));
        } else {
            // The press and the release both go to the editor before the test waits for it to
            // close.
            QTest::keyClick(editor, Qt::Key(endKey));
            QTRY_VERIFY(!openEditor(list->view()));
        }
        QCOMPARE(calls, hookCalls);
        // These counts cover all keys, so the letters typed into the editor must not have been
        // reported either.
        QCOMPARE(down.size(), 0);
        QCOMPARE(up.size(), 0);
        // The next press of the key is the list's own again.
        QTest::keyClick(list->view(), Qt::Key(endKey));
        // Holding back the keys must end with that key press. If it went on, the first Enter or
        // Escape after a rename would be lost.
        QCOMPARE(down, QList<QList<QVariant>>({{code, 0}}));
        QCOMPARE(up, QList<QList<QVariant>>({{code, 0}}));
    }

    void itemLookAndCheckState()
    {
        addRows({"a", "b"});
        ListItem item = list->ListItems(1);
        item.setForeColor(Qt::red);
        item.setBold(true);
        item.setTag(QStringLiteral("FIL"));
        item.setSubItems(5, QStringLiteral("beyond the columns"));
        QCOMPARE(item.SubItems(5), QStringLiteral("beyond the columns"));
        QCOMPARE(item.SubItems(4), QString());
        QCOMPARE(item.Tag(), QStringLiteral("FIL"));
        // The index can be kept through the changes below, since no row is added, removed or
        // moved.
        const QModelIndex index = list->modelIndex(item);
        QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(index.data(Qt::FontRole).value<QFont>().bold());
        // An invalid colour takes the item's own colour away, and the model then offers none,
        // which leaves the choice to the view.
        item.setForeColor(QColor());
        QVERIFY(!index.data(Qt::ForegroundRole).isValid());
        QVERIFY(!list->ListItems(2).Bold());

        QSignalSpy checked(list.get(), &ListView::ItemCheck);
        item.setChecked(true); // by program: no event
        QCOMPARE(checked.size(), 0);
        QVERIFY(!index.data(Qt::CheckStateRole).isValid()); // boxes hidden, state kept
        // The mark set while the boxes were hidden appears now without being set again.
        list->setCheckboxes(true);
        QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // What the view does when the user clicks the box.
        list->model()->setData(list->modelIndex(list->ListItems(2)), Qt::Checked,
                               Qt::CheckStateRole);
        // A change through the model counts as the user's and sends the event once, unlike the
        // setChecked call above.
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first().first().value<ListItem>().Key(), QStringLiteral("k2"));
        QVERIFY(list->ListItems(2).Checked());
    }

    void selectionAskedForInsideABatchAppliesAfterIt()
    {
        addRows({"a", "b", "c"});
        list->setSelectedItem(list->ListItems(QStringLiteral("k2")));
        // The key is kept rather than the handle, because Clear ends the handle while the refill
        // brings the same key back.
        const QString remembered = list->SelectedItem().Key();
        {
            ListView::UpdateGuard batch(*list);
            list->Clear();
            addRows({"a", "b", "c", "d"});
            QVERIFY(list->SelectedItem().isNull()); // a batch shows no selection
            ListItem again = list->ListItems(remembered);
            // Selecting and scrolling are both asked for while the batch is open. The request must
            // be remembered until the guard is gone, then select k2 and nothing else.
            again.setSelected(true);
            again.EnsureVisible();
        }
        QCOMPARE(list->SelectedItem().Key(), QStringLiteral("k2"));
        QCOMPARE(list->selectedCount(), 1);
    }
};

ZELVIK_TEST(TestListView)
#include "tst_listview.moc"
