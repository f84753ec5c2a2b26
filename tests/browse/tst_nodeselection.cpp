// Selecting a node of the tree: the query its kind runs, what it lists, the saved-query criteria,
// the bad-criteria warning, the filter box and the visit it records.
#include "BrowseWindow.h"
#include "TestMain.h"
#include "browse/FilterBox.h"
#include "browse/ItemList.h"
#include "browse/NavigationHistory.h"
#include "browse/NodeSelection.h"
#include "store/engine/Recordset.h"

#include <QComboBox>

using namespace zelvik;
using namespace zelvik::test;

namespace {

// Runs node selection against a real library and checks what comes out the other end: the SQL
// recorded, the list's keys or texts, the recordset, the prompts and the history. A test fills the
// library through content(), opens the window, selects a node, then reads results back from the
// window or database, so content made before open() is what the tree and list show. Prompts have
// to be queued before the selection that raises them. A failed saved query warns and leaves the
// list alone, while a failed filter empties it without a word.
const QString Base =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");

// Builds the whole message for exact comparison. The condition is the text after it was cut or
// rejected, not the criteria as typed, so it can be empty and leave Base standing alone.
QString warning(const QString &condition)
{
    return QStringLiteral("Warning! bad query criteria:\n") + Base + condition +
           QStringLiteral("\nPlease input criteria like:\nWHERE name[type][ext][keywords].. \n"
                          "X day before");
}

} // namespace

class TestNodeSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three items are linked to the collection and one link is then deleted, so a and b have to
    // remain. The deletion sets delFlag on the link, which is what the expected condition tests.
    void collectionListsItsLiveLinks()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString b = c.note(papers, QStringLiteral("b"));
        const QString gone = c.file(papers, QStringLiteral("gone"), QStringLiteral("txt"));
        c.deleteLink(papers, gone);
        w.open();

        w.select(papers);
        // The comparison is exact, spaces included: Base ends in a space and this condition begins
        // with one, so two spaces stand before WHERE. Saved criteria are appended without that
        // extra space.
        QCOMPARE(
            w.takeQueries(),
            QStringList{Base + QStringLiteral(" WHERE delFlag = false and ParentID =") + papers});
        // Compared unsorted, so this also fixes the order: a, created first, before b.
        QCOMPARE(w.keys(),
                 (QStringList{BrowseWindow::itemKey(a, papers), BrowseWindow::itemKey(b, papers)}));
        QCOMPARE(w.main().CurLibIdx, qint16(0));
        QVERIFY(w.node(papers).Selected());
        QVERIFY(w.main().rs && w.main().rs->isOpen());
        QCOMPARE(w.main().itemList()->listedNodeKey(), MainWindowFixture::nodeKey(0, papers));
        // The visit: this node, no list item.
        const NavigationHistory &history = w.main().history();
        // The entry at position() is not the visit itself. Its predecessor index leads to the
        // visit just recorded.
        const auto &visit = history.entry(history.entry(history.position()).predecessor);
        QCOMPARE(visit.nodeKey, MainWindowFixture::nodeKey(0, papers));
        QCOMPARE(visit.listItemKey, QString());
    }

    // The root's direct children are expected and nothing deeper: "inside" sits in Papers and must
    // stay out. Items 2 and 3 are not created here, they come with the library; 2 is the recycle
    // bin.
    void rootListsTopLevelItemsAndTheRecycleBin()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString query = c.query(QStringLiteral("0"), QStringLiteral("pdfs"),
                                      QStringLiteral("WHERE ext = 'pdf'"));
        const QString loose =
            c.file(QStringLiteral("0"), QStringLiteral("loose"), QStringLiteral("doc"));
        c.file(papers, QStringLiteral("inside"), QStringLiteral("doc"));
        w.open();

        w.select(QStringLiteral("0"));
        QStringList keys = w.keys();
        // Both sides are sorted because the order of the root's items is not under test.
        keys.sort();
        QStringList expected{BrowseWindow::itemKey(QStringLiteral("2"), QStringLiteral("0")),
                             BrowseWindow::itemKey(QStringLiteral("3"), QStringLiteral("0")),
                             BrowseWindow::itemKey(papers, QStringLiteral("0")),
                             BrowseWindow::itemKey(query, QStringLiteral("0")),
                             BrowseWindow::itemKey(loose, QStringLiteral("0"))};
        expected.sort();
        QCOMPARE(keys, expected);
    }

    // The recycle bin lists links, not files. One File row joined to two deleted FileRelation rows
    // gives two rows, and their keys differ because a key holds the parent as well as the item.
    void recycleBinListsAFileDeletedTwiceTwice()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString one = c.collection(QStringLiteral("0"), QStringLiteral("One"));
        const QString two = c.collection(QStringLiteral("0"), QStringLiteral("Two"));
        const QString f = c.file(one, QStringLiteral("f"), QStringLiteral("pdf"));
        c.link(two, f);
        c.deleteLink(one, f);
        c.deleteLink(two, f);
        w.open();

        w.select(QStringLiteral("2"));
        QCOMPARE(w.takeQueries(), QStringList{Base + QStringLiteral(" WHERE delFlag = true ")});
        QStringList keys = w.keys();
        keys.sort();
        QStringList expected{BrowseWindow::itemKey(f, one), BrowseWindow::itemKey(f, two)};
        expected.sort();
        QCOMPARE(keys, expected);
    }

    void savedQueryCriteria_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("names");
        // The condition keeps its lower case, so criteria starting with "where" are recognised
        // whatever the case and passed on as written. jan11 is a doc and drops out.
        QTest::newRow("where in lower case") << "where ext = 'pdf'"
                                             << "where ext = 'pdf'" << QStringList{"jan2", "jan4"};
        // With today fixed at 10 January, 10 - 7 gives 3 January, written month first. jan4 and
        // jan11 are later than that, jan2 is not.
        QTest::newRow("7 day before on 10 January")
            << "7 day before"
            << "WHERE ImportDate > #1/3/2024#" << QStringList{"jan4", "jan11"};
        // A missing number counts as 0 days, so the limit is today itself and just jan11 is later.
        QTest::newRow("no number: after today")
            << "day before"
            << "WHERE ImportDate > #1/10/2024#" << QStringList{"jan11"};
    }
    void savedQueryCriteria()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, condition);
        QFETCH(QStringList, names);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(papers, QStringLiteral("jan2"), QStringLiteral("pdf"), 1, 0,
               QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        c.file(papers, QStringLiteral("jan4"), QStringLiteral("pdf"), 1, 0,
               QDateTime(QDate(2024, 1, 4), QTime(0, 0)));
        c.file(papers, QStringLiteral("jan11"), QStringLiteral("doc"), 1, 0,
               QDateTime(QDate(2024, 1, 11), QTime(8, 0)));
        const QString query = c.query(papers, QStringLiteral("q"), criteria);
        w.open();
        // Has to be set before the query is selected, since the date limit is worked out then.
        // With the real date the expected conditions would change from day to day.
        w.main().nodeSelection()->setToday([] { return QDate(2024, 1, 10); });

        w.select(query);
        QCOMPARE(w.takeQueries(), QStringList{Base + condition});
        QStringList listed = w.texts();
        listed.sort();
        names.sort();
        QCOMPARE(listed, names);
    }

    void badCriteriaWarn_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("condition");
        // Text that is neither a WHERE clause nor an "X day before" form yields no condition, so
        // the warning shows Base with nothing after it.
        QTest::newRow("neither form") << "recent"
                                      << "";
        QTest::newRow("misspelt column") << "WHERE nosuchcolumn = 1"
                                         << "WHERE nosuchcolumn = 1";
        // The cut at the first semicolon pays no heed to quotes: 'a;b' loses everything from the
        // semicolon on, and the string literal left behind has no end.
        QTest::newRow("cut at ; leaves an open quote") << "where name like 'a;b'"
                                                       << "where name like 'a";
    }
    void badCriteriaWarn()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, condition);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString query = c.query(papers, QStringLiteral("q"), criteria);
        w.open();
        // Selecting the collection first gives the list something to keep. Without it, an emptied
        // list and an untouched one would look alike.
        w.select(papers);
        const QStringList before = w.keys();

        w.prompts().queueMessage(MsgResult::OK);
        w.prompts().queueInput(QString()); // the query's editor opens; cancelled
        w.select(query);
        QCOMPARE(w.prompts().messageTexts(), QStringList{warning(condition)});
        QCOMPARE(w.prompts().records().at(0).buttons, MsgButtons::OK);
        // Both queued answers must be used up, which proves that the editor opened after the
        // message.
        QVERIFY(w.prompts().allAnswered());
        // rs exists but is closed; the list keeps what it showed.
        QVERIFY(w.main().rs && !w.main().rs->isOpen());
        QCOMPARE(w.keys(), before);
        QVERIFY(!w.item(a, papers).isNull());
    }

    void conditionsRunAsOneReadingStatement()
    {
        // A library received from someone else must not change itself when browsed: a saved
        // query's criteria end at the first ";", and a filter runs only as one reading statement.
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString query =
            c.query(papers, QStringLiteral("q"),
                    QStringLiteral("WHERE ID IN (SELECT ID FROM file); DROP TABLE block"));
        w.open();
        const qint64 items = c.scalar(QStringLiteral("select count(*) from file")).toLongLong();

        w.select(query);
        QCOMPARE(w.takeQueries(),
                 QStringList{Base + QStringLiteral("WHERE ID IN (SELECT ID FROM file)")});
        // The subquery matches each row of file. No item here has a second link, so the joined
        // rows can be compared with the plain row count.
        QCOMPARE(qint64(w.list().Count()), items);
        QVERIFY(w.main().Connection(0).tableNames().contains(QStringLiteral("block")));

        // The second text is shaped for a filter wrapped in parentheses: (1=1) ; DELETE FROM file;
        // SELECT (1) would be three well-formed statements. Counting parentheses over the whole
        // text would not tell it from a proper condition.
        for (const QString &filter : {QStringLiteral("1=1; DELETE FROM file"),
                                      QStringLiteral("1=1) ; DELETE FROM file; SELECT (1")}) {
            w.main().filter->setEditText(filter);
            w.select(papers);
            QCOMPARE(w.list().Count(), 0);
            // The same text goes through both routes, selecting a node and applying the box, as
            // both run the filter.
            w.main().itemList()->filterBox()->apply();
            QCOMPARE(w.list().Count(), 0);
        }
        QVERIFY(w.prompts().records().isEmpty());
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from file")).toLongLong(), items);
    }

    // The filter text stays in the box across selections and is applied to whichever node comes
    // next. At the root it also removes Papers and the library's own items, as their ext is not
    // pdf.
    void filterPresetNarrowsEveryNode()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        c.file(papers, QStringLiteral("b"), QStringLiteral("doc"));
        c.file(QStringLiteral("0"), QStringLiteral("c"), QStringLiteral("pdf"));
        w.open();
        QComboBox *filter = w.main().filter;
        QVERIFY(filter->findText(QStringLiteral("ext = 'pdf'")) >= 0);
        QVERIFY(filter->findText(QStringLiteral("linknum > 0")) >= 0);
        QVERIFY(filter->findText(QStringLiteral("status >= 30")) >= 0);

        filter->setEditText(QStringLiteral("ext = 'pdf'"));
        w.select(papers);
        QCOMPARE(w.texts(), QStringList{QStringLiteral("a")});
        w.select(QStringLiteral("0"));
        QCOMPARE(w.texts(), QStringList{QStringLiteral("c")});
    }

    void rejectedFilterEmptiesTheListSilently()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        w.open();
        w.select(papers);
        QCOMPARE(w.list().Count(), 1);
        // Taken after a successful selection, so an unchanged position later means the rejected
        // one recorded no visit.
        const int position = w.main().history().position();

        w.main().filter->setEditText(QStringLiteral("nosuchcolumn = 'x"));
        w.select(papers); // no prompt is scripted: a message would fail the test
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(w.prompts().records().isEmpty());
        QVERIFY(w.main().rs && !w.main().rs->isOpen());
        QCOMPARE(w.main().history().position(), position);
    }

    // An item key starts with its library's index, so "1ID 2 0" is item 2 under parent 0 in the
    // second library. Both libraries have such an item, and the prefix tells whose list is shown.
    void currentLibraryFollowsTheNode()
    {
        BrowseWindow w;
        w.open();
        const qint16 second = w.fixture().addLibrary(QStringLiteral("second.mdb"));
        QCOMPARE(second, qint16(1));
        w.main().selectNode(w.tree().find(MainWindowFixture::nodeKey(second, QStringLiteral("0"))));
        QCOMPARE(w.main().CurLibIdx, second);
        QVERIFY(w.keys().contains(QStringLiteral("1ID 2 0")));
        w.select(QStringLiteral("0"));
        QCOMPARE(w.main().CurLibIdx, qint16(0));
        QVERIFY(w.keys().contains(QStringLiteral("0ID 2 0")));
    }
};

ZELVIK_TEST(TestNodeSelection)
#include "tst_nodeselection.moc"
