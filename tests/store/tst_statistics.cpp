// Planner statistics at the opening: statistics that are missing (a library of an older build),
// junk, or no longer describe the library are renewed by an opening for writing, exactly as
// SQLite's ANALYZE of the two tables gives them; statistics that describe it are left alone; a
// read-only opening writes nothing; another program's lock neither holds nor fails the opening.

#include "OtherProgram.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::OtherProgram;
using zelvik::test::TestLibrary;

namespace {

// The statistics rows of a file as another program reads them ("" when there is no table).
QStringList statistics(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT tbl, idx, stat FROM sqlite_stat1 ORDER BY tbl, idx, stat",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < 3; ++column) {
                const auto *text = sqlite3_column_text(stmt, column);
                row << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text))
                             : QStringLiteral("NULL"));
            }
            rows << row.join(u'|');
        }
    } else {
        rows << QString();
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// What SQLite's own ANALYZE of `file` and FileRelation gives on a copy of the file.
QStringList analysedCopy(const QString &path, const QTemporaryDir &dir)
{
    const QString copy = dir.filePath(QStringLiteral("analysed.mdb"));
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return {QStringLiteral("cannot copy")};
    OtherProgram other(copy);
    if (other.execute("ANALYZE file; ANALYZE FileRelation") != SQLITE_OK)
        return {other.lastError()};
    return statistics(copy);
}

// A library of `items` file items under the root (the template's three links plus one each),
// written by another program; then `setup` run by it.
QString makeLibrary(const QTemporaryDir &dir, int items, const char *setup)
{
    const QString path = dir.filePath(QStringLiteral("library.mdb"));
    if (!TestLibrary::copyTemplate(path))
        return {};
    OtherProgram other(path);
    const QByteArray fill =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        QByteArray::number(items) +
        ") INSERT INTO file (ID, name, type, path, subject, linknum) "
        "SELECT 99 + i, 'item ' || i, 'FIL', '', '', 1 FROM n;"
        "INSERT INTO FileRelation (ParentID, ChildID, delFlag) "
        "SELECT 0, ID, 0 FROM file WHERE ID >= 100;"
        "COMMIT;";
    if (other.execute(fill.constData()) != SQLITE_OK ||
        (*setup && other.execute(setup) != SQLITE_OK)) {
        qWarning() << "writing the library:" << other.lastError();
        return {};
    }
    return path;
}

} // namespace

class TestPlannerStatistics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingRenewsStatisticsThatDoNotDescribeTheLibrary_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("setup"); // run by another program before the opening
        QTest::addColumn<bool>("renewed");

        // The template's statistics (3 links) on libraries of a few links are kept.
        QTest::newRow("template's, few links") << 10 << "" << false;
        QTest::newRow("template's, grown within 1,000 links") << 990 << "" << false;
        QTest::newRow("template's, grown past") << 3000 << "" << true;
        QTest::newRow("never analysed, small") << 10 << "DROP TABLE sqlite_stat1" << true;
        QTest::newRow("never analysed") << 3000 << "DROP TABLE sqlite_stat1" << true;
        QTest::newRow("sound") << 3000 << "ANALYZE" << false;
        QTest::newRow("shrunk to less than half")
            << 3000 << "ANALYZE; DELETE FROM FileRelation WHERE ChildID >= 1500" << true;
        QTest::newRow("stat not a number")
            << 3000
            << "ANALYZE; UPDATE sqlite_stat1 SET stat = 'many' WHERE idx = 'FileRelation_ChildID'"
            << true;
        QTest::newRow("no links per key")
            << 3000
            << "ANALYZE; UPDATE sqlite_stat1 SET stat = '3003 0' WHERE idx = "
               "'FileRelation_ParentID'"
            << true;
        QTest::newRow("more links per key than links")
            << 3000
            << "ANALYZE; UPDATE sqlite_stat1 SET stat = '3003 90000' WHERE idx = "
               "'FileRelation_ParentID'"
            << true;
        QTest::newRow("index without its number per key")
            << 3000
            << "ANALYZE; UPDATE sqlite_stat1 SET stat = '3003' WHERE idx = 'FileRelation_ChildID'"
            << true;
        QTest::newRow("a second row for an index")
            << 3000
            << "ANALYZE; INSERT INTO sqlite_stat1 VALUES ('FileRelation', "
               "'FileRelation_ChildID', '1 1')"
            << true;
        QTest::newRow("a row for an index that does not exist")
            << 3000 << "ANALYZE; INSERT INTO sqlite_stat1 VALUES ('file', 'file_name', '3003 1')"
            << true;
        QTest::newRow("no row for file")
            << 3000 << "ANALYZE; DELETE FROM sqlite_stat1 WHERE tbl = 'file'" << true;
        QTest::newRow("file's row not a number")
            << 3000 << "ANALYZE; UPDATE sqlite_stat1 SET stat = NULL WHERE tbl = 'file'" << true;
    }
    void openingRenewsStatisticsThatDoNotDescribeTheLibrary()
    {
        QFETCH(int, items);
        QFETCH(QString, setup);
        QFETCH(bool, renewed);
        QTemporaryDir dir;
        const QString path = makeLibrary(dir, items, setup.toUtf8().constData());
        QVERIFY(!path.isEmpty());
        const QStringList before = statistics(path);
        const QStringList expected = renewed ? analysedCopy(path, dir) : before;

        Connection connection;
        connection.openPath(path);
        QCOMPARE(statistics(path), expected);
        // The opening leaves no transaction and no lock behind.
        QVERIFY(!connection.inTransaction());
        OtherProgram other(path);
        QCOMPARE(other.write(), SQLITE_OK);
        // A second opening finds them sound and changes nothing.
        connection.close();
        connection.openPath(path);
        QCOMPARE(statistics(path), expected);
    }

    void readOnlyOpeningWritesNoStatistics()
    {
        QTemporaryDir dir;
        const QString path = makeLibrary(dir, 3000, "DROP TABLE sqlite_stat1");
        QVERIFY(!path.isEmpty());
        Connection connection;
        connection.openPath(path, OpenMode::ReadOnly);
        QCOMPARE(statistics(path), QStringList{QString()});
        QCOMPARE(connection.execute(QStringLiteral("select * from file")), 0);
    }

    // A lock held by another program: the opening neither waits for it (the busy timeout would
    // stall the test) nor fails; a later opening renews the statistics.
    void anotherProgramsLockLeavesTheStatisticsToALaterOpening()
    {
        QTemporaryDir dir;
        const QString path = makeLibrary(dir, 3000, "DROP TABLE sqlite_stat1");
        QVERIFY(!path.isEmpty());
        const QStringList expected = analysedCopy(path, dir);
        OtherProgram other(path);
        QCOMPARE(other.holdWriteLock(), SQLITE_OK);
        {
            Connection connection;
            connection.setBusyTimeout(120000);
            connection.openPath(path);
            QVERIFY(connection.isOpen());
        }
        other.release();
        QCOMPARE(statistics(path), QStringList{QString()});
        Connection connection;
        connection.openPath(path);
        QCOMPARE(statistics(path), expected);
    }
};

ZELVIK_TEST(TestPlannerStatistics)
#include "tst_statistics.moc"
