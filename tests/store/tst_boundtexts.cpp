// Texts run with their IDs bound: Connection::executeWithIds and Recordset::openWithId log the
// whole text and act exactly as that text run plainly would, however often they are reused.

#include "DbErrorCode.h"
#include "OtherProgram.h"
#include "SeedLibrary.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::errorCode;
using zelvik::test::OtherProgram;
using zelvik::test::TestLibrary;

namespace {

// Every field of every row from the current one to the end, one line per row.
QStringList rows(Recordset &rs)
{
    QStringList lines;
    for (; !rs.isEOF(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << rs.fieldName(i) + u'=' +
                          (rs.isNull(i) ? QStringLiteral("NULL") : rs.value(i).toString());
        lines << fields.join(u';');
    }
    return lines;
}

} // namespace

class TestBoundTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withIdsWritesTheText()
    {
        QCOMPARE(
            Connection::withIds(QStringLiteral("INSERT INTO t (a,b) VALUES (?1,?2);"), {100, -7}),
            QStringLiteral("INSERT INTO t (a,b) VALUES (100,-7);"));
        QCOMPARE(Connection::withIds(QStringLiteral("x=?2 and y=?1 and z=?2"), {1, 22}),
                 QStringLiteral("x=22 and y=1 and z=22"));
    }

    // Each run logs its own text and changes what that text changes; the reused statement keeps
    // no value of the run before.
    void executeWithIdsActsAsTheText()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Connection &c = lib.connection();
        c.setSqlLog(true);
        c.clearSqlLog();
        const QString insert =
            QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) VALUES (?1,?2);");
        for (const qint64 child : {103, 104, 105})
            QCOMPARE(c.executeWithIds(insert, {101, child}), qint64(1));
        QCOMPARE(c.executedSql(),
                 QStringList({QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) "
                                             "VALUES (101,103);"),
                              QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) "
                                             "VALUES (101,104);"),
                              QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) "
                                             "VALUES (101,105);")}));
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation where ParentID = "
                                           "101 and ChildID in (104,105) and delFlag = false"))
                     .toInt(),
                 2);
        // Stored as the plain text stores them: numbers, not text.
        QCOMPARE(lib.scalar(QStringLiteral("select typeof(ParentID) || typeof(ChildID) from "
                                           "FileRelation where ChildID = 105"))
                     .toString(),
                 QStringLiteral("integerinteger"));
        QCOMPARE(errorCode([&] { c.executeWithIds(insert, {101}); }), SQLITE_MISUSE);
    }

    // The rows, fields and values of the bound text are those of the plain one, for a tracked
    // set and a read-only one, through a count, a filter, a requery and a park.
    void openWithIdReadsWhatTheTextReads_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("lock");
        QTest::newRow("a file row") << QStringLiteral("select * from file where ID=") << qint64(102)
                                    << int(CursorType::Keyset) << int(LockType::Optimistic);
        QTest::newRow("no such row")
            << QStringLiteral("select * from file where ID=") << qint64(999)
            << int(CursorType::Keyset) << int(LockType::Optimistic);
        QTest::newRow("live links")
            << QStringLiteral("select * from FileRelation where delFlag = false and ParentID=")
            << qint64(101) << int(CursorType::Keyset) << int(LockType::Optimistic);
        QTest::newRow("a block, read-only")
            << QStringLiteral("select * from block where BlockID=") << qint64(7)
            << int(CursorType::ForwardOnly) << int(LockType::ReadOnly);
        QTest::newRow("static") << QStringLiteral("select * from FileRelation where ParentID=")
                                << qint64(100) << int(CursorType::Static)
                                << int(LockType::Optimistic);
    }
    void openWithIdReadsWhatTheTextReads()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, id);
        QFETCH(int, cursor);
        QFETCH(int, lock);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Connection &c = lib.connection();
        const QString text = prefix + QString::number(id);
        Recordset plain;
        plain.open(text, c, CursorType(cursor), LockType(lock));
        const qint64 count = plain.recordCount();
        const QStringList expected = rows(plain);
        c.setSqlLog(true);
        for (int run = 0; run < 3; ++run) { // the third run takes the kept statement
            c.clearSqlLog();
            Recordset bound;
            bound.openWithId(prefix, id, c, CursorType(cursor), LockType(lock));
            QCOMPARE(c.executedSql(), QStringList{text});
            QCOMPARE(bound.source(), text);
            QCOMPARE(bound.recordCount(), count);
            if (run == 1 && !bound.isEOF()) {
                QCoreApplication::processEvents(); // parks the set on its row
                QCOMPARE(rows(bound), expected);
            } else {
                QCOMPARE(rows(bound), expected);
            }
            bound.requery();
            QCOMPARE(rows(bound), expected);
        }
        Recordset filtered;
        filtered.openWithId(prefix, id, c, CursorType(cursor), LockType(lock));
        filtered.setFilter(QStringLiteral("1 = 1"));
        QCOMPARE(filtered.recordCount(), count);
        QCOMPARE(rows(filtered), expected);
        // Another ID through the kept statement gives that ID's rows only.
        Recordset other;
        other.openWithId(prefix, id + 1, c, CursorType(cursor), LockType(lock));
        Recordset otherPlain;
        otherPlain.open(prefix + QString::number(id + 1), c, CursorType(cursor), LockType(lock));
        QCOMPARE(rows(other), rows(otherPlain));
    }

    // A bound set is updatable like the plain one, and holds no lock once parked.
    void openWithIdWritesAndReleases()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        OtherProgram writer(lib.path());
        Recordset rs;
        rs.openWithId(QStringLiteral("select * from file where ID="), 103, lib.connection());
        QVERIFY(rs.isUpdatable());
        QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("notes"));
        QCOMPARE(writer.write(), SQLITE_BUSY);
        QCoreApplication::processEvents();
        QCOMPARE(writer.write(), SQLITE_OK);
        // A condition with a parameter of its own is refused, not run with that one unbound.
        QVERIFY(errorCode([&] { rs.setFilter(QStringLiteral("status = ?")); }) != 0);
        QCOMPARE(rs.recordCount(), qint64(1));
        rs.setValue(QStringLiteral("status"), 9);
        rs.update();
        QCOMPARE(lib.scalar(QStringLiteral("select status from file where ID = 103")).toInt(), 9);
    }
};

ZELVIK_TEST(TestBoundTexts)
#include "tst_boundtexts.moc"
