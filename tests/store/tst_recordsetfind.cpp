// Recordset::find by an integer key: the row a look-up of the key gives is the row a walk from
// the first row gives, and the set goes on from it as from that row.

#include "OtherProgram.h"
#include "SeedLibrary.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/Recordset.h"

#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::OtherProgram;
using zelvik::test::TestLibrary;

namespace {

const QString kJoin =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");

// Every field of the current row, or "EOF".
QString rowText(Recordset &rs)
{
    if (rs.isEOF())
        return QStringLiteral("EOF");
    QStringList values;
    for (int i = 0; i < rs.fieldCount(); ++i)
        values << (rs.isNull(i) ? QStringLiteral("NULL") : rs.value(i).toString());
    return values.join(u'|');
}

// The IDs of the rows after the current one (the set moves to its end).
QString restIds(Recordset &rs)
{
    QStringList ids;
    if (!rs.isEOF())
        for (rs.moveNext(); !rs.isEOF(); rs.moveNext())
            ids << rs.value(QStringLiteral("ID")).toString();
    return ids.join(u',');
}

// Rows SQLite gives while it runs, on any statement of the connection.
int g_rows = 0;
int countRow(unsigned, void *, void *, void *)
{
    ++g_rows;
    return 0;
}

void openLike(Recordset &rs, TestLibrary &lib, const QString &source, const QString &prelude)
{
    if (prelude == u"bound")
        rs.openWithId(kJoin + QStringLiteral("WHERE ParentID = "), 100, lib.connection());
    else
        rs.open(source, lib.connection(),
                prelude == u"static" ? CursorType::Static : CursorType::Keyset);
    if (prelude.startsWith(u"filter "))
        rs.setFilter(prelude.mid(7));
}

} // namespace

class TestRecordsetFind : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyedFindIsTheWalksRow_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("prelude"); // what happens to the set before the find
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("after"); // "delete": the found row is deleted, then next
        QTest::addColumn<bool>("byKey");    // one look-up, not a walk

        const QString table = QStringLiteral("select * from file where ID >= 100");
        const QString node = kJoin + QStringLiteral("WHERE delFlag = false and ParentID = 100");
        const QString all = kJoin + QStringLiteral("ORDER BY ParentID, ID");
        const QString none;
        QTest::newRow("first") << table << none << "ID = 100" << none << true;
        QTest::newRow("last") << table << none << "ID=106" << none << true;
        QTest::newRow("missing") << table << none << "ID = 999" << none << true;
        QTest::newRow("any case") << table << none << "id =104" << none << true;
        QTest::newRow("whole table") << "file"
                                     << "table"
                                     << "ID = 103" << none << true;
        QTest::newRow("join") << node << none << "ID = 104" << none << true;
        QTest::newRow("join, not listed there") << node << none << "ID = 103" << none << true;
        QTest::newRow("join, bound ID") << none << "bound"
                                        << "ID = 105" << none << true;
        QTest::newRow("key on two rows") << all << none << "ID=102" << none << false;
        QTest::newRow("no key column") << all << none << "ChildID = 103" << none << false;
        QTest::newRow("text value") << table << none << "ID = '104'" << none << false;
        QTest::newRow("after requery") << table << "requery"
                                       << "ID = 105" << none << true;
        QTest::newRow("filtered out") << table << "filter status > 0"
                                      << "ID = 103" << none << true;
        QTest::newRow("filtered in") << table << "filter status > 0"
                                     << "ID = 102" << none << true;
        QTest::newRow("after a new row") << table << "add"
                                         << "ID = 107" << none << true;
        QTest::newRow("after a deleted row") << table << "delete"
                                             << "ID = 104" << none << true;
        QTest::newRow("from a later row") << table << "next"
                                          << "ID = 100" << none << false;
        QTest::newRow("static") << table << "static"
                                << "ID = 104" << none << false;
        QTest::newRow("delete the found row") << table << none << "ID = 103"
                                              << "delete" << true;
        QTest::newRow("parked, then next") << node << none << "ID = 102"
                                           << "park" << true;
    }
    void keyedFindIsTheWalksRow()
    {
        QFETCH(QString, source);
        QFETCH(QString, prelude);
        QFETCH(QString, criteria);
        QFETCH(QString, after);
        QFETCH(bool, byKey);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        if (prelude == u"table")
            rs.open(source, lib.connection(), CursorType::Keyset, LockType::Optimistic,
                    CommandType::Table);
        else
            openLike(rs, lib, source, prelude);
        if (prelude == u"requery") {
            rs.moveNext();
            rs.requery();
        } else if (prelude == u"add") {
            rs.addNew();
            rs.setValue(QStringLiteral("ID"), 107);
            rs.setValue(QStringLiteral("name"), QStringLiteral("new"));
            rs.update();
            rs.moveFirst();
        } else if (prelude == u"delete") {
            rs.find(QStringLiteral("ID = 104"));
            rs.deleteCurrent();
            rs.moveFirst();
        } else if (prelude == u"next") {
            rs.moveNext();
        }

        // The walk: a second set over the same rows, moved along one row at a time.
        Recordset walk;
        if (prelude == u"table")
            walk.open(source, lib.connection(), CursorType::Keyset, LockType::Optimistic,
                      CommandType::Table);
        else
            openLike(walk, lib, source, prelude);
        if (prelude == u"next")
            walk.moveNext();
        const QStringList parts = criteria.split(u'=');
        const QString field = parts.at(0).trimmed();
        QString wanted = parts.at(1).trimmed();
        wanted.remove(u'\'');
        int position = 1; // of the row found among the rows walked
        for (; !walk.isEOF() && walk.value(field).toString() != wanted; ++position)
            walk.moveNext();
        const QString expectedRow = rowText(walk);
        const QString expectedRest = restIds(walk);

        g_rows = 0;
        sqlite3_trace_v2(lib.connection().handle(), SQLITE_TRACE_ROW, countRow, nullptr);
        rs.find(criteria);
        const QString foundRow = rowText(rs);
        sqlite3_trace_v2(lib.connection().handle(), 0, nullptr, nullptr);
        QCOMPARE(foundRow, expectedRow);
        if (byKey)
            QVERIFY2(g_rows <= 1, qPrintable(QString::number(g_rows)));
        else if (expectedRow != u"EOF" && prelude != u"static" && prelude != u"next")
            QVERIFY2(g_rows >= position, qPrintable(QString::number(g_rows)));

        if (after == u"delete") {
            rs.deleteCurrent();
            QCOMPARE(
                lib.scalar(QStringLiteral("select count(*) from file where ") + criteria).toInt(),
                0);
        } else if (after == u"park") {
            lib.connection().releaseIdleStatements();
        }
        QCOMPARE(restIds(rs), expectedRest);
        QVERIFY(rs.isEOF());
    }

    // A row found by its key holds nothing; gone before the set moves on, the set ends rather
    // than starting over, so a loop of find and moveNext still ends.
    void keyedRowGoneBeforeMovingOn()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin + QStringLiteral("WHERE ParentID = 100"), lib.connection());
        rs.find(QStringLiteral("ID = 104"));
        QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Todo"));
        OtherProgram writer(lib.path());
        QCOMPARE(writer.write(), SQLITE_OK); // the look-up holds no statement on a row
        lib.connection().execute(QStringLiteral("DELETE FROM FileRelation WHERE ChildID = 104"));
        QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Todo")); // a copy
        rs.moveNext();
        QVERIFY(rs.isEOF());
    }
};

ZELVIK_TEST(TestRecordsetFind)
#include "tst_recordsetfind.moc"
