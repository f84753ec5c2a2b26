// Conditions that run long or try to leave their query: a typed filter, the filter box and
// saved-query criteria. A query that runs long shows that it is busy, keeps the window's events
// running and stops on Escape or the Stop button, ending like a rejected condition: the list
// empty, no message, "Query stopped" in the status bar, the window usable. A condition that is
// not one expression is rejected before it runs.
#include "BrowseWindow.h"
#include "TestMain.h"
#include "browse/FilterBox.h"
#include "browse/ItemList.h"
#include "browse/NavigationHistory.h"
#include "shell/MainFrame.h"
#include "shell/QueryBusy.h"
#include "shell/controls/ListView.h"
#include "store/engine/QueryWatch.h"
#include "store/engine/Recordset.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

using namespace zelvik;
using namespace zelvik::test;

namespace {

const QString Base =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");
const QString RecursiveIn = QStringLiteral(
    "ID IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c)");
const QString CrossJoin = QStringLiteral("(SELECT count(*) FROM file a, file b, file c) > 0");

// The busy state from the first check on, for one test: whether a query stops never depends on
// how fast it runs.
class NoDelay
{
public:
    NoDelay() : m_delay(db::queryBusyDelay()), m_tick(db::queryTickInterval())
    {
        db::setQueryBusyDelay(0);
        db::setQueryTickInterval(0);
    }
    ~NoDelay()
    {
        db::setQueryBusyDelay(m_delay);
        db::setQueryTickInterval(m_tick);
    }

private:
    int m_delay;
    int m_tick;
};

void postClick(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

QString warning(const QString &condition)
{
    return QStringLiteral("Warning! bad query criteria:\n") + Base + condition +
           QStringLiteral("\nPlease input criteria like:\nWHERE name[type][ext][keywords].. \n"
                          "X day before");
}

// What the busy state looked like while the query ran.
struct BusyLook
{
    bool seen = false;
    QString status;
    bool stopVisible = false;
    bool busyCursor = false;
};

} // namespace

class TestQueryStop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longQueryStops_data()
    {
        QTest::addColumn<QString>("way");       // filter, box, criteria
        QTest::addColumn<QString>("condition"); // criteria: after "WHERE "
        QTest::addColumn<QString>("stop");      // escape, button, timer
        QTest::newRow("recursive IN as the filter, Escape") << "filter" << RecursiveIn << "escape";
        QTest::newRow("three-way join as the filter, Stop") << "filter" << CrossJoin << "button";
        QTest::newRow("recursive IN in the filter box, Stop") << "box" << RecursiveIn << "button";
        QTest::newRow("three-way join in the filter box, Escape from a timer")
            << "box" << CrossJoin << "timer";
        QTest::newRow("saved query, recursive IN, Escape") << "criteria" << RecursiveIn << "escape";
        QTest::newRow("saved query, three-way join, Stop") << "criteria" << CrossJoin << "button";
    }
    void longQueryStops()
    {
        QFETCH(QString, way);
        QFETCH(QString, condition);
        QFETCH(QString, stop);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.execute(QStringLiteral("INSERT INTO file (name, type, ext, linknum) WITH RECURSIVE "
                                 "c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 2000) "
                                 "SELECT 'f' || x, 'FIL', 'pdf', 1 FROM c"));
        c.execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) SELECT ") +
                  papers + QStringLiteral(", ID, false FROM file WHERE type = 'FIL'"));
        // A library with file items has its temporary directory (opening one without it warns).
        QDir().mkpath(w.path() + QStringLiteral("_tmp"));
        const QString query = c.query(QStringLiteral("0"), QStringLiteral("slow"),
                                      QStringLiteral("WHERE ") + condition);
        w.open();
        NoDelay noDelay;
        QueryBusy *busy = w.main().queryBusy();
        QVERIFY(busy);
        QComboBox *filter = w.main().filter;
        w.select(papers);
        QCOMPARE(w.list().Count(), 2000);
        const int position = w.main().history().position();
        const int entries = filter->count();

        // "Select &All" by its shortcut: it works now, and not while the query runs.
        QAction *selectAll = w.main().mnuEdit->findChild<QAction *>(QStringLiteral("mnuSelAll"));
        QVERIFY(selectAll);
        int selectAlls = 0;
        connect(selectAll, &QAction::triggered, this, [&] { ++selectAlls; });
        QWidget *listView = w.list().view();
        listView->setFocus();
        QTest::keyClick(listView, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectAlls, 1);
        BusyLook look;
        connect(
            busy, &QueryBusy::busyBegun, this,
            [&] {
                // Painting reads only the list's model, which is in the middle of its refill.
                w.fixture().frame().repaint();
                look.seen = true;
                look.status = w.main().statusText();
                look.stopVisible = busy->stopButton()->isVisible();
                look.busyCursor = QApplication::overrideCursor() &&
                                  QApplication::overrideCursor()->shape() == Qt::BusyCursor;
                if (stop == u"button") {
                    postClick(busy->stopButton());
                } else if (stop == u"escape") {
                    QCoreApplication::postEvent(
                        listView, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                }
            },
            Qt::SingleShotConnection);
        if (stop == u"timer") {
            // Timers run while the query does; the input they make is swallowed, but Escape.
            QTimer::singleShot(0, this, [&] {
                QTest::keyClick(listView, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(listView, Qt::Key_Escape);
            });
        }

        if (way == u"filter") {
            filter->setEditText(condition);
            w.select(papers);
        } else if (way == u"box") {
            w.main().setViewMode(3); // details: the other view paints the same model
            filter->setEditText(condition);
            w.main().itemList()->filterBox()->apply();
        } else {
            w.select(query);
        }

        QVERIFY(look.seen);
        QCOMPARE(look.status, QueryBusy::BusyText);
        QVERIFY(look.stopVisible);
        QVERIFY(look.busyCursor);
        // Ended as a rejected condition ends: nothing listed, no message, no visit, no entry.
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(w.prompts().records().isEmpty());
        QVERIFY(w.main().rs && !w.main().rs->isOpen());
        QCOMPARE(w.main().history().position(), position);
        QCOMPARE(filter->count(), entries);
        QCOMPARE(w.main().statusText(), QueryBusy::StoppedText);
        QCOMPARE(selectAlls, 1);
        // The busy state goes once the event loop is free.
        QTRY_VERIFY(!busy->isShowingBusy());
        QVERIFY(!busy->stopButton()->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(w.main().statusText(), QueryBusy::StoppedText);

        // Usable: nothing locked, and the next query lists again.
        LibraryContent other(w.path());
        other.execute(QStringLiteral("UPDATE file SET status = 30 WHERE name = 'f1'"));
        other.close();
        filter->setEditText(QStringLiteral("status >= 30"));
        w.select(papers);
        QCOMPARE(w.texts(), QStringList{QStringLiteral("f1")});
        filter->setEditText(QString());
        w.main().itemList()->filterBox()->apply();
        QCOMPARE(w.list().Count(), 2000);
        QVERIFY(w.prompts().records().isEmpty());
    }

    // A condition is one expression: text that leaves the wrapping query is rejected as any bad
    // condition is, never run.
    void escapingConditionIsRejected_data()
    {
        QTest::addColumn<QString>("way"); // filter, box, criteria
        QTest::addColumn<QString>("text");
        const QString deletedRows = Base + QStringLiteral("WHERE (delFlag = true");
        QTest::newRow("filter closes the wrapping parenthesis")
            << "filter" << QStringLiteral("1=0\n) UNION ALL ") + deletedRows;
        QTest::newRow("filter box closes the wrapping parenthesis")
            << "box" << QStringLiteral("1=0\n) UNION ALL ") + deletedRows;
        QTest::newRow("filter closes and reopens") << "filter"
                                                   << "1=0) OR (1=1";
        QTest::newRow("filter box with a line comment") << "box"
                                                        << "1=1 -- )";
        QTest::newRow("filter with an open block comment") << "filter"
                                                           << "1=1 /* )";
        QTest::newRow("filter with a second statement") << "box"
                                                        << "1=1; DELETE FROM file";
        QTest::newRow("criteria go on with UNION")
            << "criteria"
            << QStringLiteral("WHERE 1=0 UNION ALL ") + Base +
                   QStringLiteral("WHERE delFlag = true");
        QTest::newRow("criteria with a line comment") << "criteria"
                                                      << "WHERE 1=1 -- all";
        QTest::newRow("criteria close a parenthesis") << "criteria"
                                                      << "WHERE (1=0)) OR ((1=1";
    }
    void escapingConditionIsRejected()
    {
        QFETCH(QString, way);
        QFETCH(QString, text);
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        c.file(papers, QStringLiteral("kept"), QStringLiteral("pdf"));
        const QString gone = c.file(papers, QStringLiteral("gone"), QStringLiteral("pdf"));
        c.deleteLink(papers, gone);
        const QString query = c.query(QStringLiteral("0"), QStringLiteral("q"), text);
        w.open();
        QComboBox *filter = w.main().filter;
        w.select(papers);
        QCOMPARE(w.texts(), QStringList{QStringLiteral("kept")});
        const QStringList before = w.keys();
        const int entries = filter->count();
        const int position = w.main().history().position();

        if (way == u"criteria") {
            w.prompts().queueMessage(MsgResult::OK);
            w.prompts().queueInput(QString()); // the query's editor opens; cancelled
            w.select(query);
            QCOMPARE(w.prompts().messageTexts(), QStringList{warning(text)});
            QCOMPARE(w.keys(), before);
        } else {
            filter->setEditText(text);
            if (way == u"filter")
                w.select(papers);
            else
                w.main().itemList()->filterBox()->apply();
            QCOMPARE(w.list().Count(), 0);
            QVERIFY(w.prompts().records().isEmpty());
            QCOMPARE(filter->count(), entries);
        }
        if (way != u"box")
            QVERIFY(w.main().rs && !w.main().rs->isOpen());
        QCOMPARE(w.main().history().position(), position);
    }
};

ZELVIK_TEST(TestQueryStop)
#include "tst_querystop.moc"
