// Queries that run long, watched and stopped through the engine's QueryWatch: row stepping and
// recordCount stop, the statement can run again, nothing stays locked, no call re-enters SQLite
// while a query runs (the release of idle statements waits for it), and writes are never stopped.
#include "OtherProgram.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/QueryWatch.h"
#include "store/engine/Recordset.h"

#include <functional>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::TestLibrary;

namespace {

const QString Base =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");
const QString RecursiveIn = QStringLiteral(
    "ID IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c)");
const QString CrossJoin = QStringLiteral("(SELECT count(*) FROM file a, file b, file c) > 0");

// Records its calls; stops the query at its first tick unless told otherwise.
class RecordingWatch : public QueryWatch
{
public:
    bool stopAtTick = true;
    std::function<void()> atBegin;
    int begins = 0;
    int ticks = 0;
    int ends = 0;
    bool endStopped = false;

    void begin() override
    {
        ++begins;
        if (atBegin)
            atBegin();
    }
    bool tick() override
    {
        ++ticks;
        return stopAtTick;
    }
    void end(bool stopped) override
    {
        ++ends;
        endStopped = stopped;
    }
};

// The watch installed with no delay and no pause between ticks, for one test.
class WatchScope
{
public:
    explicit WatchScope(QueryWatch &watch)
        : m_previous(setQueryWatch(&watch)), m_delay(queryBusyDelay()), m_tick(queryTickInterval())
    {
        setQueryBusyDelay(0);
        setQueryTickInterval(0);
    }
    ~WatchScope()
    {
        setQueryWatch(m_previous);
        setQueryBusyDelay(m_delay);
        setQueryTickInterval(m_tick);
    }

private:
    QueryWatch *m_previous;
    int m_delay;
    int m_tick;
};

// `count` files linked under the root, in two statements.
void addFiles(Connection &connection, int count)
{
    connection.execute(QStringLiteral("INSERT INTO file (name, type, ext) WITH RECURSIVE "
                                      "c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT %1) "
                                      "SELECT 'f' || x, 'FIL', 'pdf' FROM c")
                           .arg(count));
    connection.execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) "
                                      "SELECT 0, ID, false FROM file WHERE ID >= 100"));
}

int errorCode(const std::function<void()> &f, QString *description = nullptr)
{
    try {
        f();
    } catch (const DbError &e) {
        if (description)
            *description = e.description();
        return e.code();
    }
    return 0;
}

} // namespace

class TestQueryWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longQueriesStop_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("count");
        QTest::newRow("recursive IN, rows")
            << Base + QStringLiteral("WHERE ") + RecursiveIn << QString() << false;
        QTest::newRow("recursive IN, recordCount")
            << Base + QStringLiteral("WHERE ") + RecursiveIn << QString() << true;
        QTest::newRow("three-way join, rows")
            << Base + QStringLiteral("WHERE ") + CrossJoin << QString() << false;
        QTest::newRow("three-way join, recordCount")
            << Base + QStringLiteral("WHERE ") + CrossJoin << QString() << true;
        QTest::newRow("recursive IN as a filter, rows") << Base << RecursiveIn << false;
        QTest::newRow("three-way join as a filter, recordCount") << Base << CrossJoin << true;
    }
    void longQueriesStop()
    {
        QFETCH(QString, source);
        QFETCH(QString, filter);
        QFETCH(bool, count);
        TestLibrary lib;
        addFiles(lib.connection(), 2000);
        RecordingWatch watch;
        WatchScope scope(watch);

        Recordset rs;
        rs.open(source, lib.connection());
        if (!filter.isEmpty())
            rs.setFilter(filter);
        const auto run = [&] {
            if (count)
                rs.recordCount();
            else
                rs.isEOF();
        };
        QString description;
        QCOMPARE(errorCode(run, &description), DbError::QueryStopped);
        QCOMPARE(description, QStringLiteral("The query was stopped."));
        QCOMPARE(watch.begins, 1);
        QCOMPARE(watch.ticks, 1);
        QCOMPARE(watch.ends, 1);
        QVERIFY(watch.endStopped);
        QVERIFY(!queryRunning());

        // The statement was reset: it runs (and stops) again.
        rs.requery();
        QCOMPARE(errorCode(run), DbError::QueryStopped);
        QCOMPARE(watch.ends, 2);

        // Nothing stays locked: another connection writes, and the connection runs the next
        // query to its end (watched, not stopped).
        Connection other;
        other.setBusyTimeout(0);
        other.openPath(lib.path());
        QCOMPARE(other.execute(QStringLiteral("UPDATE file SET status = 7 WHERE ID = 100")), 1);
        watch.stopAtTick = false;
        Recordset next;
        next.open(Base + QStringLiteral("WHERE status = 7"), lib.connection());
        QCOMPARE(next.recordCount(), qint64(1));
        QCOMPARE(next.value(QStringLiteral("ID")).toLongLong(), qint64(100));
        QVERIFY(!watch.endStopped);
    }

    void noCallReentersTheEngineWhileAQueryRuns()
    {
        TestLibrary lib;
        addFiles(lib.connection(), 200);
        Connection other;
        other.openPath(lib.path());
        Recordset open;
        open.open(QStringLiteral("select * from file"), lib.connection());
        Recordset closing;
        closing.open(QStringLiteral("select * from FileRelation"), lib.connection());
        QVERIFY(!closing.isEOF());

        RecordingWatch watch;
        QStringList failures;
        watch.atBegin = [&] {
            QVERIFY(queryRunning());
            const std::pair<const char *, std::function<void()>> calls[] = {
                {"execute", [&] { lib.connection().execute(QStringLiteral("DELETE FROM block")); }},
                {"another connection", [&] { other.tableNames(); }},
                {"begin", [&] { lib.connection().begin(); }},
                {"move first", [&] { open.moveFirst(); }},
                {"read a row", [&] { open.isEOF(); }},
                {"open",
                 [&] {
                     Recordset more;
                     more.open(QStringLiteral("select * from block"), other);
                 }},
            };
            for (const auto &[name, call] : calls) {
                QString description;
                if (errorCode(call, &description) != SQLITE_MISUSE ||
                    description != queryRunningMessage())
                    failures << QString::fromLatin1(name);
            }
            closing.close(); // its statement is finalised later
        };
        WatchScope scope(watch);
        Recordset rs;
        rs.open(Base + QStringLiteral("WHERE ") + RecursiveIn, lib.connection());
        QCOMPARE(errorCode([&] { rs.isEOF(); }), DbError::QueryStopped);
        QCOMPARE(failures, QStringList());
        QVERIFY(!closing.isOpen());

        // Afterwards every call works again.
        watch.stopAtTick = false;
        QCOMPARE(lib.connection().execute(QStringLiteral("DELETE FROM block")), qint64(0));
        QVERIFY(other.tableNames().contains(QStringLiteral("block")));
        open.moveFirst();
        QVERIFY(!open.isEOF());
    }

    // The release of idle statements posted to the event loop is not carried out while a watch
    // runs the window's events inside a query: it waits for the next round, after the query.
    void idleReleaseWaitsForTheRunningQuery()
    {
        TestLibrary lib;
        addFiles(lib.connection(), 200);
        Recordset walking;
        walking.open(QStringLiteral("select * from file where ID >= 100"), lib.connection());
        walking.moveNext();
        const qint64 id = walking.value(QStringLiteral("ID")).toLongLong();

        // Runs the events at each tick, as the window's watch does, and stops at the third.
        struct EventsWatch : RecordingWatch
        {
            bool tick() override
            {
                QCoreApplication::processEvents(); // the posted release runs here, and waits
                RecordingWatch::tick();
                return ticks >= 3;
            }
        } events;
        {
            WatchScope scope(events);
            Recordset slow;
            slow.open(Base + QStringLiteral("WHERE ") + RecursiveIn, lib.connection());
            QCOMPARE(errorCode([&] { slow.isEOF(); }), DbError::QueryStopped);
        }
        QCOMPARE(events.ticks, 3);
        QCOMPARE(walking.value(QStringLiteral("ID")).toLongLong(), id);
        zelvik::test::OtherProgram other(lib.path());
        QCOMPARE(other.write(), SQLITE_BUSY);
        QCoreApplication::processEvents();
        QCOMPARE(other.write(), SQLITE_OK);
        walking.moveNext();
        QCOMPARE(walking.value(QStringLiteral("ID")).toLongLong(), id + 1);
    }

    // Before the delay the watch hears nothing (an hour: no query here runs that long).
    void queriesShorterThanTheDelayAreLeftAlone()
    {
        TestLibrary lib;
        addFiles(lib.connection(), 2000);
        RecordingWatch watch;
        WatchScope scope(watch);
        setQueryBusyDelay(3600 * 1000);
        Recordset rs;
        rs.open(Base + QStringLiteral("WHERE ext = 'pdf'"), lib.connection());
        QCOMPARE(rs.recordCount(), qint64(2000));
        qint64 rows = 0;
        for (; !rs.isEOF(); rs.moveNext())
            ++rows;
        QCOMPARE(rows, qint64(2000));
        QCOMPARE(watch.begins, 0);
        QCOMPARE(watch.ticks, 0);
    }

    void writesAreNeverStopped()
    {
        TestLibrary lib;
        addFiles(lib.connection(), 300);
        RecordingWatch watch;
        WatchScope scope(watch);
        lib.connection().execute(QStringLiteral(
            "UPDATE file SET status = (SELECT count(*) FROM file a, file b) WHERE ID = 100"));
        lib.connection().execute(
            QStringLiteral("SELECT a.ID INTO tbPairs FROM file a, file b WHERE a.ID < b.ID"));
        QCOMPARE(watch.begins, 0);
        const qint64 items = 303;
        QCOMPARE(lib.scalar(QStringLiteral("select status from file where ID = 100")).toLongLong(),
                 items * items);
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from tbPairs")).toLongLong(),
                 items * (items - 1) / 2);
    }
};

ZELVIK_TEST(TestQueryWatch)
#include "tst_querywatch.moc"
