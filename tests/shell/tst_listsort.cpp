// Sorting of the list control: by shown text and by number value, both ways, ties in arrival
// order, new items placed in a sorted list.
#include "ControlTestSupport.h"
#include "ListViewFixture.h"
#include "TestMain.h"
#include "shell/controls/ListView.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <numeric>
#include <vector>

using namespace zelvik;
using namespace zelvik::test;

class TestListSort : public QObject, ListViewFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeList(); }
    void cleanup() { resetList(); }

    void sortTiesAreTheItemsOnlyArrivalOrderPlaces_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("byValue");
        QTest::addColumn<QStringList>("tied");
        QTest::newRow("text") << 0 << false << QStringList({"k1", "k3"});
        QTest::newRow("value") << 2 << true << QStringList({"k2", "k3"});
    }
    void sortTiesAreTheItemsOnlyArrivalOrderPlaces()
    {
        QFETCH(int, column);
        QFETCH(bool, byValue);
        QFETCH(QStringList, tied);
        addRows({"Same|pdf|1", "other|txt|5", "same|doc|5", "last|doc|9"});
        if (byValue) {
            list->ColumnHeaders(3).setSortKind(ColumnSortKind::Number);
            const double values[] = {1, 5, 5, 9};
            for (int i = 0; i < 4; ++i)
                list->ListItems(QStringLiteral("k%1").arg(i + 1)).setSortValue(2, values[i]);
        }
        QVERIFY(list->hasSortTie(list->ListItems(1))); // not sorted: only arrival order counts
        list->setSortKey(column);
        list->setSorted(true);
        for (int i = 1; i <= 4; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            QCOMPARE(list->hasSortTie(list->ListItems(key)), tied.contains(key));
        }
    }

    void sortsByShownTextBothWaysWithTiesInArrivalOrder_data()
    {
        QTest::addColumn<int>("sortKey");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QStringList>("expected");
        // k1 "b", k2 "A", k3 "b", k4 "c", k5 "a" in column ext; "A" and "a" are equal texts.
        QTest::newRow("ext ascending") << 1 << 0 << QStringList{"k2", "k5", "k1", "k3", "k4"};
        QTest::newRow("ext descending") << 1 << 1 << QStringList{"k4", "k1", "k3", "k2", "k5"};
        QTest::newRow("text ascending") << 0 << 0 << QStringList{"k1", "k2", "k3", "k4", "k5"};
        QTest::newRow("size descending") << 2 << 1 << QStringList{"k5", "k4", "k3", "k2", "k1"};
        QTest::newRow("column without texts")
            << 7 << 1 << QStringList{"k1", "k2", "k3", "k4", "k5"};
    }
    void sortsByShownTextBothWaysWithTiesInArrivalOrder()
    {
        QFETCH(int, sortKey);
        QFETCH(int, sortOrder);
        QFETCH(QStringList, expected);
        addRows({"x1|b|10 KB", "x2|A|2 KB", "x3|b|3 KB", "x4|c|4 KB", "x5|a|5 KB"});
        // Start from the reverse of the arrival order (size descending), so that a sort that
        // merely kept the present order of equal texts would be caught.
        list->setSortKey(2);
        list->setSortOrder(1);
        list->setSorted(true);
        QCOMPARE(keysInOrder(*list), QStringList({"k5", "k4", "k3", "k2", "k1"}));
        list->setSortKey(sortKey);
        list->setSortOrder(sortOrder);
        QCOMPARE(keysInOrder(*list), expected);
        list->setSorted(false);
        list->setSortKey(0);
        list->setSorted(true);
        list->setSortKey(sortKey);
        QCOMPARE(keysInOrder(*list), expected);
    }

    // The sort folds each text once and compares the folded forms; its order must stay exactly
    // that of QString::compare(Qt::CaseInsensitive) (which places single new items), with equal
    // texts in arrival order, for texts where folding is not plain ASCII.
    void sortOrderIsQtsCaseInsensitiveCompare_data()
    {
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<bool>("inOneBatch");
        QTest::newRow("ascending, one batch") << 0 << true;
        QTest::newRow("descending, one batch") << 1 << true;
        QTest::newRow("ascending, placed one by one") << 0 << false;
        QTest::newRow("descending, placed one by one") << 1 << false;
    }
    void sortOrderIsQtsCaseInsensitiveCompare()
    {
        QFETCH(int, sortOrder);
        QFETCH(bool, inOneBatch);
        const QChar nul(0);
        const QStringList texts = {
            // case pairs and ties, prefixes of each other, a NUL inside
            "", "a", "A", "ab", QString("ab") + nul, QString("ab") + nul + "c", "AB",
            // folds that are not one ASCII letter for another
            QString::fromUtf8("straße"), "STRASSE", "strasse", QString::fromUtf8("STRAẞE"),
            QString::fromUtf8("ΣΊΣΥΦΟΣ"), QString::fromUtf8("σίσυφος"),
            QString::fromUtf8("σίσυφοσ"), QString::fromUtf8("İstanbul"), "istanbul",
            QString::fromUtf8("ıstanbul"), QString::fromUtf8("\u212A"), "k", "K",
            QString::fromUtf8("\u212B"), QString::fromUtf8("Å"), QString::fromUtf8("å"),
            QString::fromUtf8("µ"), QString::fromUtf8("μ"), QString::fromUtf8("Μ"),
            QString::fromUtf8("ﬁle"), "file", QString::fromUtf8("Ǆ"), QString::fromUtf8("ǅ"),
            QString::fromUtf8("ǆ"),
            // one-, two- and three-byte UTF-8 around each other, above the surrogates
            "z", QString::fromUtf8("é"), QString(QChar(0x7ff)), QString(QChar(0x800)),
            QString::fromUtf8("日本"), QString::fromUtf8("Ｚ"), QString::fromUtf8("ｚ"),
            QString(QChar(0xe000)), QString(QChar(0xfffd)),
            // surrogate pairs (Deseret folds as a pair), lone surrogates, an emoji
            QString::fromUtf8("𐐀"), QString::fromUtf8("𐐨"), QString::fromUtf8("a𐐀b"),
            QString::fromUtf8("a𐐨c"), QString(QChar(0xd800)), QString(QChar(0xdc00)) + "x",
            QString::fromUtf8("😀"), QString::fromUtf8("a😀"),
            // long common beginnings, around the 8 and 16 bytes compared first
            "report annual budget 2024", "Report Annual Budget 2023", "report annual budget 2024 x",
            "REPORT ANNUAL BUDGET 2024", "abcdefg", "abcdefgh", "ABCDEFGH", "abcdefghi",
            "abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnoP", "abcdefghijklmnopq",
            QString::fromUtf8("abcdefgé"), QString::fromUtf8("abcdefgÉz")};
        std::vector<int> order(size_t(texts.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = QString::compare(texts[a], texts[b], Qt::CaseInsensitive);
            return sortOrder == 1 ? c > 0 : c < 0;
        });
        QStringList expected;
        for (const int i : order)
            expected << QStringLiteral("k%1").arg(i + 1);

        list->setSortOrder(sortOrder);
        list->setSorted(true);
        {
            std::optional<ListView::UpdateGuard> batch;
            if (inOneBatch)
                batch.emplace(*list);
            for (qsizetype i = 0; i < texts.size(); ++i)
                list->Add(QStringLiteral("k%1").arg(i + 1), texts[i]);
        }
        QCOMPARE(keysInOrder(*list), expected);
        // Sorting the filled list again (from the other direction) gives the same order.
        list->setSortOrder(1 - sortOrder);
        list->setSortOrder(sortOrder);
        QCOMPARE(keysInOrder(*list), expected);
    }

    // A Number column compares the values the items give it, not their texts; an item without
    // one counts as less than every value; equal values keep the order of addition both ways.
    void numberColumnsSortByValue_data()
    {
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<bool>("inOneBatch");
        QTest::addColumn<QStringList>("expected");
        const QStringList up{"k3", "k7", "k8", "k5", "k4", "k2", "k1", "k6"};
        const QStringList down{"k1", "k6", "k2", "k4", "k5", "k8", "k3", "k7"};
        QTest::newRow("ascending, filled in one batch") << 0 << true << up;
        QTest::newRow("descending, filled in one batch") << 1 << true << down;
        QTest::newRow("ascending, sorted after the fill") << 0 << false << up;
        QTest::newRow("descending, sorted after the fill") << 1 << false << down;
    }
    void numberColumnsSortByValue()
    {
        QFETCH(int, sortOrder);
        QFETCH(bool, inOneBatch);
        QFETCH(QStringList, expected);
        struct Row
        {
            const char *text;
            std::optional<double> value;
        };
        // Sizes shown in whole KB: "9 KB" before "10 KB", and "2 KB" twice ordered by bytes.
        const Row rows[] = {
            {"10 KB", 10240}, {"9 KB", 9216},   {"", std::nullopt}, {"2 KB", 2500},
            {"2 KB", 2048},   {"10 KB", 10240}, {"", std::nullopt}, {"-1 KB", -1.5},
        };
        list->ColumnHeaders(3).setSortKind(ColumnSortKind::Number);
        QCOMPARE(list->ColumnHeaders(3).sortKind(), ColumnSortKind::Number);
        QCOMPARE(list->ColumnHeaders(2).sortKind(), ColumnSortKind::Text);
        const auto fill = [&] {
            for (const Row &row : rows) {
                // Texts of column 0 in the reverse of the arrival order.
                const int n = list->Count() + 1;
                ListItem item = list->Add(QStringLiteral("k%1").arg(n), QString::number(9 - n));
                item.setSubItems(2, QString::fromUtf8(row.text));
                item.setSortValue(2, row.value);
            }
        };
        if (inOneBatch) {
            list->setSortKey(2);
            list->setSortOrder(sortOrder);
            list->setSorted(true);
            ListView::UpdateGuard batch(*list);
            fill();
        } else {
            fill();
            // From the reverse of the arrival order, so that keeping the present order of
            // equal values would be caught.
            list->setSorted(true);
            QCOMPARE(list->ListItems(1).Key(), QStringLiteral("k8"));
            list->setSortOrder(sortOrder);
            list->setSortKey(2);
        }
        QCOMPARE(keysInOrder(*list), expected);
        QCOMPARE(list->ListItems(QStringLiteral("k4")).sortValue(2), std::optional<double>(2500));
        QCOMPARE(list->ListItems(QStringLiteral("k3")).sortValue(2), std::nullopt);
        // The texts shown are untouched; as a Text column the same cells sort as text again.
        QCOMPARE(list->ListItems(QStringLiteral("k2")).SubItems(2), QStringLiteral("9 KB"));
        list->ColumnHeaders(3).setSortKind(ColumnSortKind::Text);
        QCOMPARE(list->ListItems(1).SubItems(2),
                 sortOrder == 0 ? QString() : QStringLiteral("9 KB"));
        list->ColumnHeaders(3).setSortKind(ColumnSortKind::Number);
        QCOMPARE(keysInOrder(*list), expected);
    }

    void numberColumnValuesBelongToTheirItems()
    {
        list->ColumnHeaders(1).setSortKind(ColumnSortKind::Number);
        list->setSorted(true);
        addRows({"b", "a", "c"});
        QCOMPARE(keysInOrder(*list), QStringList({"k1", "k2", "k3"})); // no values: all equal
        list->ListItems(QStringLiteral("k1")).setSortValue(0, 3);
        list->ListItems(QStringLiteral("k2")).setSortValue(0, 1);
        list->ListItems(QStringLiteral("k3")).setSortValue(0, 2);
        QCOMPARE(keysInOrder(*list), QStringList({"k1", "k2", "k3"})); // setting does not sort
        list->setSortOrder(1);
        QCOMPARE(keysInOrder(*list), QStringList({"k1", "k3", "k2"}));
        // A new item is placed as one without a value; the slot of a removed item comes back
        // without the old value.
        list->Remove(QStringLiteral("k1"));
        const ListItem added = list->Add(QStringLiteral("k4"), QStringLiteral("d"));
        QCOMPARE(added.sortValue(0), std::nullopt);
        QCOMPARE(keysInOrder(*list), QStringList({"k3", "k2", "k4"}));
        added.setSortValue(0, std::numeric_limits<double>::quiet_NaN()); // NaN is none
        QCOMPARE(added.sortValue(0), std::nullopt);
        EXPECT_CONTROL_ERROR(added.setSortValue(-1, 1), ControlError::IndexOutOfBounds);
        list->Clear();
        addRows({"e"});
        QCOMPARE(list->ListItems(1).sortValue(0), std::nullopt);
    }

    void sortedListPlacesNewItemsAndSortsABatchOnce()
    {
        list->setSorted(true);
        addRows({"m", "c", "x"});
        QCOMPARE(keysInOrder(*list), QStringList({"k2", "k1", "k3"}));
        list->ListItems(QStringLiteral("k3")).setSelected(true);
        {
            ListView::UpdateGuard batch(*list);
            addRows({"a", "d"});
        }
        QCOMPARE(keysInOrder(*list), QStringList({"k4", "k2", "k5", "k1", "k3"}));
        // A rename does not move the item; the next sort does, and the selection follows it.
        list->ListItems(QStringLiteral("k3")).setText(QStringLiteral("b"));
        QCOMPARE(list->ListItems(QStringLiteral("k3")).Index(), 5);
        list->setSortOrder(1);
        list->setSortOrder(0);
        QCOMPARE(keysInOrder(*list), QStringList({"k4", "k3", "k2", "k5", "k1"}));
        QCOMPARE(list->SelectedItem().Key(), QStringLiteral("k3"));
        QCOMPARE(list->SelectedItem().Index(), 2);
    }
};

ZELVIK_TEST(TestListSort)
#include "tst_listsort.moc"
