// The built template zelvik.mdb: schema, fixed items, counter, indexes, planner statistics.

#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/Recordset.h"

using namespace zelvik::db;
using zelvik::test::TestLibrary;

// Compares the built template with expected values written out as text. Every slot opens a
// TestLibrary of its own, so the row added by newIdsStartAboveTheTemplates() does not have to be
// undone for the others. Query results arrive as one string per row with the cells joined by "|",
// and the lists are compared whole, so an extra, missing or reordered row fails just as a changed
// value does.
class TestTemplate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tablesAndColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns"); // name:declared type
        QTest::newRow("file") << "file"
                              << QStringList{"ID:INTEGER",          "name:TEXT",
                                             "type:TEXT",           "ext:TEXT",
                                             "path:TEXT",           "CreateDate:DATETIME",
                                             "ImportDate:DATETIME", "FileModifyDate:DATETIME",
                                             "FileSize:INTEGER",    "linknum:SMALLINT",
                                             "status:INTEGER",      "author:TEXT",
                                             "subject:TEXT",        "keywords:TEXT",
                                             "publisher:TEXT",      "comments:TEXT",
                                             "Abstract:TEXT",       "Note:TEXT",
                                             "BlockID:INTEGER"};
        QTest::newRow("FileRelation")
            << "FileRelation"
            << QStringList{"ParentID:INTEGER", "ChildID:INTEGER", "delFlag:BOOLEAN"};
        QTest::newRow("block") << "block" << QStringList{"BlockID:INTEGER", "block:BLOB"};
    }
    void tablesAndColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TestLibrary lib;
        QStringList actual;
        // A row such as "ID|INTEGER" becomes "ID:INTEGER". The second section runs to the end of
        // the row, so the whole declared type is compared.
        for (const QString &row :
             lib.rows("select name, type from pragma_table_info('" + table + "')"))
            actual << row.section(u'|', 0, 0) + u':' + row.section(u'|', 1);
        QCOMPARE(actual, columns);
    }

    void fixedItems()
    {
        TestLibrary lib;
        QCOMPARE(lib.rows(QStringLiteral(
                     "select ID, name, type, linknum, status from file order by ID")),
                 (QStringList{"0|Library|GRO|1|0", "2|Recycle Bin|REC|1|0",
                              "3|Lost and Found|GRO|1|0"}));
        // Each fixed item has exactly one link, which agrees with the linknum 1 above. Item 0 is
        // the root: its own link has a NULL parent, and items 2 and 3 hang under it.
        QCOMPARE(lib.rows(QStringLiteral("select ParentID, ChildID, delFlag from FileRelation "
                                         "order by ChildID")),
                 (QStringList{"NULL|0|false", "0|2|false", "0|3|false"}));
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from block")).toInt(), 0);
    }

    void newIdsStartAboveTheTemplates()
    {
        TestLibrary lib;
        // SQLite keeps here the highest ID given out for an AUTOINCREMENT table. At 99 the next
        // row gets 100, although the fixed items end at 3.
        QCOMPARE(lib.scalar(QStringLiteral("select seq from sqlite_sequence where name = 'file'"))
                     .toInt(),
                 99);
        Recordset rs;
        rs.open(QStringLiteral("file"), lib.connection(), CursorType::Keyset, LockType::Optimistic,
                CommandType::Table);
        // No field is set, so the insert must also succeed on the column defaults alone.
        rs.addNew();
        rs.update();
        // Read without moving or reopening: after update() the recordset has to stand on the new
        // row and know its generated ID.
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 100);
    }

    // Text columns compare without case; no index may be ordered by a text collation.
    void textColumnsAndIndexes()
    {
        TestLibrary lib;
        // The list is exact, so an index that SQLite creates by itself for a UNIQUE constraint
        // would fail here as well.
        QCOMPARE(lib.rows(QStringLiteral("select name from sqlite_master where type = 'index' "
                                         "order by name")),
                 (QStringList{"FileRelation_ChildID", "FileRelation_ParentID"}));
        // index_xinfo also lists the rowid stored at the end of each index entry; "where key"
        // drops it and leaves the indexed column.
        QCOMPARE(
            lib.rows(QStringLiteral(
                "select name, coll from pragma_index_xinfo('FileRelation_ParentID') where key")),
            QStringList{"ParentID|BINARY"});
        const QString sql =
            lib.scalar(QStringLiteral("select sql from sqlite_master where name = 'file'"))
                .toString();
        // One for each TEXT column of the list in tablesAndColumns_data(). A new text column needs
        // both places changed.
        QCOMPARE(sql.count(QStringLiteral("COLLATE NOCASE")), 11);
        // Lower-case "gro" has to find the two GRO items, 0 and 3.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file where type = 'gro'")).toInt(),
                 2);
        QCOMPARE(lib.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    // Every library starts with planner statistics (of the template's own rows), which its
    // openings renew as it grows.
    void plannerStatistics()
    {
        TestLibrary lib;
        // In stat the first number is the row count and the second the average rows per distinct
        // key, rounded up. ChildID has three values in three rows, giving 1; ParentID has two
        // (NULL and 0), so 3/2 becomes 2. A table without an index has a NULL idx and only its row
        // count; the empty block table has no entry.
        QCOMPARE(lib.rows(QStringLiteral("select tbl, idx, stat from sqlite_stat1 order by tbl, "
                                         "idx")),
                 (QStringList{"FileRelation|FileRelation_ChildID|3 1",
                              "FileRelation|FileRelation_ParentID|3 2", "file|NULL|3"}));
    }
};

ZELVIK_TEST(TestTemplate)
#include "tst_template.moc"
