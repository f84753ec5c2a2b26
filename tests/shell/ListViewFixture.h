#pragma once
// The list control as the control tests use it: a shown list with the columns name, ext and
// size, filled from "text|ext|size" rows, and the helpers that read it back.

#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace zelvik::test {

// Keys of the items in display order.
inline QStringList keysInOrder(const ListView &list)
{
    QStringList keys;
    for (int i = 1; i <= list.Count(); ++i)
        keys << list.ListItems(i).Key();
    return keys;
}

// The recorded key events with `code`.
inline QList<QList<QVariant>> eventsOf(const QSignalSpy &spy, int code)
{
    QList<QList<QVariant>> events;
    for (const QList<QVariant> &args : spy) {
        if (args.at(0).toInt() == code)
            events.append(args);
    }
    return events;
}

inline QStringList keysOf(const QList<ListItem> &items)
{
    QStringList keys;
    for (const ListItem &item : items)
        keys << item.Key();
    return keys;
}

// Members of a control test class (which derives from QObject and this): init() calls
// makeList(), cleanup() resetList().
struct ListViewFixture
{
    // Image lists must outlive the list that shows them.
    ImageList small;
    ImageList large{QSize(32, 32)};
    std::unique_ptr<ListView> list;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // A shown list with the columns name, ext, size; every test starts from one.
    void makeList()
    {
        list = std::make_unique<ListView>();
        tester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        list->ColumnHeadersAdd(QStringLiteral("name"), QStringLiteral("name"), 2000);
        list->ColumnHeadersAdd(QStringLiteral("ext"), QStringLiteral("ext"), 800);
        list->ColumnHeadersAdd(QStringLiteral("size"), QStringLiteral("size"), 1000);
        list->resize(600, 400);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    }

    // Adds items "k1".."kN" with text and sub-items from `rows` ("text|ext|size").
    void addRows(const QStringList &rows)
    {
        int n = list->Count();
        for (const QString &row : rows) {
            const QStringList cells = row.split(QLatin1Char('|'));
            ListItem item = list->Add(QStringLiteral("k%1").arg(++n), cells.value(0));
            for (int i = 1; i < cells.size(); ++i)
                item.setSubItems(i, cells[i]);
        }
    }

    void resetList()
    {
        tester.reset();
        list.reset();
        small = ImageList();
        large = ImageList(QSize(32, 32));
    }
};

} // namespace zelvik::test
