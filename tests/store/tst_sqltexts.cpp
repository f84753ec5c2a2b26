// Every SQL text the program runs, as the commands build it (with sample values), against the
// seeded library; and the conditions users type into saved queries and the filter box.

#include "SeedLibrary.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <algorithm>

using namespace zelvik::db;
using zelvik::test::TestLibrary;

namespace {

// Runs SQL texts against a library that is built and seeded anew for each data row, then compares
// the resulting rows, flattened to one string, with the expected string. Four groups of slots feed
// it: texts opened as result sets, texts run with execute, writes made through an open Recordset,
// and free conditions, either appended to the join below or set as a filter on an open listing.
// Where a test changes data, a second query reads the effect back. The join gives one row per
// link, so an item with two parents appears twice, and an item without a link does not appear.
const QString kJoin =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");

// The rows of a result set as "a/b" of the given fields, in numeric order.
QStringList rowList(Recordset &rs, const QStringList &fields)
{
    // The walk starts at the row rs stands on and leaves rs at its end. Whatever a caller needs
    // from the current row or the count has to be read before this call.
    QStringList rows;
    for (; !rs.isEOF(); rs.moveNext()) {
        QStringList cells;
        // Null is spelled out so that it differs from empty text, which stays an empty cell. The
        // root's link, for example, prints as "0/NULL".
        for (const QString &f : fields)
            cells << (rs.isNull(f) ? QStringLiteral("NULL") : rs.value(f).toString());
        rows << cells.join(u'/');
    }
    // Cell by cell, numbers as numbers.
    std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
        // Rows are sorted as text already joined, so each is cut into cells again here. Text that
        // itself holds a slash, such as a date, yields extra cells.
        const QStringList x = a.split(u'/');
        const QStringList y = b.split(u'/');
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            bool xn = false;
            bool yn = false;
            const qint64 xv = x[i].toLongLong(&xn);
            const qint64 yv = y[i].toLongLong(&yn);
            // Equal numbers decide nothing and the next cell is tried: "102/100" comes before
            // "102/101" through the second cell. Comparing numbers also puts "2/0" before "100/0",
            // where plain text order would reverse them.
            if (xn && yn && xv != yv)
                return xv < yv;
            // If either cell is not an integer, such as NULL or a name, both are compared as text.
            if (!(xn && yn) && x[i] != y[i])
                return x[i] < y[i];
        }
        // Reached when the cells both rows share are equal; the row with fewer cells then goes
        // first.
        return x.size() < y.size();
    });
    return rows;
}

// No rows give an empty string, which is why an empty expected value in the tables means that
// nothing was found.
QString rowsOf(Recordset &rs, const QStringList &fields)
{
    return rowList(rs, fields).join(u' ');
}

// The condition is pasted unchanged behind kJoin, so it must bring its own WHERE. A DbError from
// opening is left to the caller, and userConditions relies on that.
QString joinRows(TestLibrary &lib, const QString &condition)
{
    Recordset rs;
    rs.open(kJoin + condition, lib.connection());
    return rowsOf(rs, {QStringLiteral("ID"), QStringLiteral("ParentID")});
}

} // namespace

// Qt Test runs each slot once per row of the table built by the slot of the same name with _data
// added. The names and types in QFETCH must match those given to addColumn.
class TestSqlTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Texts that give rows: opened as result sets; `fields` name what each row shows.
    void queries_data()
    {
        QTest::addColumn<QString>("setup"); // statements run first, separated by "\n"
        QTest::addColumn<QString>("sql");
        // Separated by commas without blanks, because queries() splits at the commas and does not
        // trim the names.
        QTest::addColumn<QString>("fields");
        // Written in the order rowList sorts into, not in the order of the statement, so an ORDER
        // BY in the text has no influence here.
        QTest::addColumn<QString>("expected");
        const QString link = QStringLiteral("ID,ParentID");

        // The root appears although this is an inner join, because it has a link row of its own
        // whose ParentID is Null.
        QTest::newRow("tree: collections, queries, recycle bins")
            << "" << kJoin + "WHERE type = 'REC'  or type ='GRO' or type = 'SER'" << link
            << "0/NULL 2/0 3/0 100/0 101/100 105/100";
        // The deletion mark sits on the link, not on the item, so the same item can be deleted in
        // one collection and live in another.
        QTest::newRow("node: recycle bin")
            << "" << kJoin + " WHERE delFlag = true " << link << "106/101";
        QTest::newRow("node: collection")
            << "" << kJoin + " WHERE " + "delFlag = false and ParentID =" + "100" << link
            << "101/100 102/100 104/100 105/100";
        // The root does not list itself: its own link has a Null parent, and Null = 0 is not true.
        QTest::newRow("node: root")
            << "" << kJoin + " WHERE " + "delFlag = false and ParentID =" + "0" << link
            << "2/0 3/0 100/0";
        // Item 102 satisfies the condition once and is listed twice, because the join has a row
        // for its link to 100 and another for its link to 101.
        QTest::newRow("node: saved query")
            << "" << kJoin + "WHERE ext = 'pdf' and status >= 30" << link << "102/100 102/101";
        // Date literals are read month first, so this means after January 3. Item 103, imported on
        // January 2, drops out, while 102 of January 4 and 106 of January 10 remain. The criteria
        // do not test delFlag, so the deleted link of 106 counts too.
        QTest::newRow("node: day before")
            << "" << kJoin + "WHERE ImportDate > #1/3/2024#" << link << "102/100 102/101 106/101";
        // Ten items give eleven rows, since 102 is linked twice and deleted links are not left
        // out.
        QTest::newRow("garbage check: every link") << "" << kJoin << "ID"
                                                   << "0 2 3 100 101 102 102 103 104 105 106";
        QTest::newRow("summary pane: other parents")
            << ""
            << "select ParentID from FileRelation where delFlag = false and ChildID=102"
            << "ParentID"
            << "100 101";
        // The union is made of links, not of distinct items: 102 comes once for each parent, and
        // the deleted link of 106 is included.
        QTest::newRow("union of checked collections")
            << "" << kJoin + "WHERE " + "ParentID=" + "100" + " or ParentID=" + "101" << link
            << "101/100 102/100 102/101 103/101 104/100 105/100 106/101";
        // The snapshot table must exist before the join can name it, so setup creates it. ID then
        // comes from file and ParentID from the snapshot.
        QTest::newRow("intersection of one")
            << "SELECT * INTO tb100 FROM FileRelation WHERE delFlag = false and ParentID=100"
            << "SELECT file.*," + QString("tb100") +
                   ".* FROM file INNER JOIN (tb100) ON file.ID = " + "tb100" + ".ChildID"
            << link << "101/100 102/100 104/100 105/100";
        // Joining the snapshots on ChildID keeps the children common to both: 101, 102, 104, 105
        // and 102, 103 share just 102. The ParentID shown is 101, because the columns of tb101 are
        // the ones selected.
        QTest::newRow("intersection of two")
            << "SELECT * INTO tb100 FROM FileRelation WHERE delFlag = false and ParentID=100\n"
               "SELECT * INTO tb101 FROM FileRelation WHERE delFlag = false and ParentID=101"
            << "SELECT file.*,tb101.* FROM file INNER JOIN (tb101 INNER JOIN (tb100) ON "
               "tb101.ChildID = tb100.ChildID ) ON file.ID = tb101.ChildID"
            << link << "102/101";
        // Item 102 is not under the root in the seed, so setup links it there first. That INSERT
        // has to precede the snapshot of 0, or tb0 would lack 102 and the intersection would be
        // empty. The outermost table supplies the ParentID, hence 102/0.
        QTest::newRow("intersection of three")
            << "SELECT * INTO tb100 FROM FileRelation WHERE delFlag = false and ParentID=100\n"
               "SELECT * INTO tb101 FROM FileRelation WHERE delFlag = false and ParentID=101\n"
               "INSERT INTO FileRelation (ParentID,ChildID) VALUES (0,102)\n"
               "SELECT * INTO tb0 FROM FileRelation WHERE delFlag = false and ParentID=0"
            << "SELECT file.*," + QString("tb0") + ".* FROM file INNER JOIN (" +
                   "tb0 INNER JOIN (tb101 INNER JOIN (tb100) ON tb101.ChildID = tb100.ChildID ) "
                   "ON tb0.ChildID = tb101.ChildID " +
                   ") ON file.ID = " + "tb0" + ".ChildID"
            << link << "102/0";
        // Collection 3 has no live children. SELECT INTO must still create tb3 with its columns,
        // otherwise the join would fail instead of giving no rows.
        QTest::newRow("intersection with an empty snapshot")
            << "SELECT * INTO tb100 FROM FileRelation WHERE delFlag = false and ParentID=100\n"
               "SELECT * INTO tb3 FROM FileRelation WHERE delFlag = false and ParentID=3"
            << "SELECT file.*,tb3.* FROM file INNER JOIN (tb3 INNER JOIN (tb100) ON tb3.ChildID = "
               "tb100.ChildID ) ON file.ID = tb3.ChildID"
            << link << "";
        QTest::newRow("union of one")
            << "" << kJoin + "WHERE " + "ParentID=" + "101" << link << "102/101 103/101 106/101";
        QTest::newRow("import: the file table") << ""
                                                << "select * from file"
                                                << "ID"
                                                << "0 2 3 100 101 102 103 104 105 106";
        QTest::newRow("update all: a block") << ""
                                             << "select * from block where BlockID=7"
                                             << "BlockID"
                                             << "7";
        // The delFlag test is what separates this from the union of one above: the deleted link
        // 106/101 is left out.
        QTest::newRow("export: live children")
            << "" << kJoin + " WHERE delFlag = false and ParentID = " + "101" << link
            << "102/101 103/101";
        QTest::newRow("export, summary, note: one item") << ""
                                                         << "select * from file where ID = 104"
                                                         << "ID,name"
                                                         << "104/Todo";
        QTest::newRow("picker: links under the destination")
            << ""
            << "select * from FileRelation where ParentID =" + QString("100") << "ChildID"
            << "101 102 104 105";
        QTest::newRow("copy: one item") << ""
                                        << "select * from file where ID=102"
                                        << "ID"
                                        << "102";
        // The text has no ORDER BY, and the row expected is the root. What the copy needs is a
        // result set that accepts a new row; the writing test with the same text appends through
        // it.
        QTest::newRow("copy: an empty new row") << ""
                                                << "select top 1 * from file"
                                                << "ID"
                                                << "0";
        QTest::newRow("copy: live children")
            << ""
            << "select * from FileRelation where delFlag = false and ParentID=101"
            << "ChildID"
            << "102 103";
        QTest::newRow("purge: the item") << ""
                                         << "select * from file where ID=106"
                                         << "type"
                                         << "FIL";
        // The yes/no column has to come back as a boolean, because the cells read "false" and
        // "true", not 0 and 1.
        QTest::newRow("purge: every link under a collection")
            << ""
            << "select * from FileRelation where ParentID=101"
            << "ChildID,delFlag"
            << "102/false 103/false 106/true";
        // Conditions are glued from fragments that carry their own blanks, so doubled blanks
        // between them are normal and must be accepted.
        QTest::newRow("search: current collection and type")
            << "" << kJoin + " WHERE " + " ParentID=101 " + " AND " + " type = 'FIL' " << link
            << "102/101 103/101 106/101";
        // A quote inside a literal is doubled. The lower-case fragment here and 'O''Brien' among
        // the user conditions find the same item, so LIKE ignores case.
        QTest::newRow("search: name fragment with a quote")
            << "" << kJoin + " WHERE " + "name" + " like '%" + "o''brien" + "%' " << link
            << "106/101";
        // Pattern characters in a fragment keep their meaning: in "report" the underscore stands
        // for "e" and the percent sign for "o".
        QTest::newRow("search: fragment with pattern characters")
            << "" << kJoin + " WHERE " + "name" + " like '%" + "r_p%rt" + "%' " << link
            << "102/100 102/101";
        // SQLite's own LIKE folds case for ASCII letters only, so matching Ä regardless of case
        // needs support beyond it.
        QTest::newRow("search: keywords non-ASCII")
            << ""
            << kJoin + " WHERE " + " type = 'FIL' " + " AND " + "keywords" + " like '%" + "ÄPFEL" +
                   "%' "
            << link << "103/101";
        // Status holds two digits with separate meanings. For 31 the remainder by 10 is 1, which
        // this search tests, and the tens digit 3 is what the quality search covers as 30 up to
        // but not including 40.
        QTest::newRow("search: reading status")
            << "" << kJoin + " WHERE " + " status mod 10 = 1 " << link << "102/100 102/101";
        QTest::newRow("search: quality")
            << "" << kJoin + " WHERE " + " status >=30 and status < 40 " << link
            << "102/100 102/101";
        QTest::newRow("search: link number")
            << "" << kJoin + " WHERE " + " linknum " + ">" + "1" + " " << link << "102/100 102/101";
        // Both ends of the range count: 103 lies on the first day, January 2, and 102 on the last,
        // January 4.
        QTest::newRow("search: import dates")
            << ""
            << kJoin + " WHERE " + " ImportDate >= #" + "1/2/2024" + "# and ImportDate <=#" +
                   "1/4/2024" + "# "
            << link << "102/100 102/101 103/101";
        QTest::newRow("search: create dates")
            << ""
            << kJoin + " WHERE " + " CreateDate >= #" + "11/30/2023" + "# and CreateDate <=#" +
                   "12/1/2023" + "# "
            << link << "";
        // A date without a time means midnight. Item 102 was modified at 09:30 on January 4, so an
        // upper bound of 1/4/2024 alone would exclude it; 23:59:59 covers the day.
        QTest::newRow("search: modify dates with time")
            << ""
            << kJoin + " WHERE " + " FileModifyDate >= #" + "1/4/2024" +
                   "# and FileModifyDate <=#" + "1/4/2024 23:59:59" + "# "
            << link << "102/100 102/101";
        QTest::newRow("search: ID")
            << "" << kJoin + " WHERE " + "ID = " + "103" << link << "103/101";
        // With all conditions joined by AND, the ParentID test reduces the two links of 102 to one
        // row.
        QTest::newRow("search: everything joined")
            << ""
            << kJoin + " WHERE " + " ParentID=100 " + " AND " + " type = 'FIL' " + " AND " +
                   "name" + " like '%" + "rep" + "%' " + " AND " + " status mod 10 = 1 " + " AND " +
                   " status >=30 and status < 40 " + " AND " + " linknum " + ">=" + "2" + " " +
                   " AND " + " ImportDate >= #" + "1/1/2024" + "# and ImportDate <=#" +
                   "1/31/2024" + "# " + " AND " + "ID = " + "102"
            << link << "102/100";
        // A quarter of 10 items is 2.5, which is rounded up to 3 rows.
        QTest::newRow("top percent, rounded up") << ""
                                                 << "select top 25 percent * from file order by ID"
                                                 << "ID"
                                                 << "0 2 3";
        // Half of 10 is 5, counted from the highest ID down, so 102 to 106 are chosen. The text
        // also checks PERCENT in capitals, inside a subquery, and a trailing SQL comment.
        QTest::newRow("top percent in a subquery")
            << ""
            << "select * from file where ID in (select top 50 PERCENT ID from file order by ID "
               "desc) -- newest half"
            << "ID"
            << "102 103 104 105 106";
        // In 'yy-mm-dd hh:mm:ss' the first mm is the month, 01, and the one after hh is the
        // minutes, 05. Number patterns may have sections split by semicolons for positive,
        // negative and zero: -3 under '0;(0)' gives (3), and 0 under three sections gives zero.
        // Without a time of day, 'General Date' and a missing pattern print the date alone,
        // 1/4/2024.
        QTest::newRow("Format patterns")
            << ""
            << "select Format(#1/4/2024 9:05:03 PM#, 'dddd, mmmm d, yyyy h:nn AM/PM') as a, "
               "Format(#1/4/2024 9:05:03#, 'Long Date') & '|' & Format(#1/4/2024 9:05:03#, "
               "'General Date') & '|' & Format(#1/4/2024#, 'General Date') as b, "
               "Format(#1/4/2024 21:05:03#, 'yy-mm-dd hh:mm:ss') & '|' & Format(#1/4/2024#, "
               "'Medium Date') & '|' & Format(#1/4/2024 21:05:00#, 'Short Time') as c, "
               "Format(-1234.567, '#,##0.0') & '|' & Format(0.256, 'Percent') & '|' & "
               "Format(5, '000') & '|' & Format(-3, '0;(0)') & '|' & Format(0, '0;-0;\"zero\"') "
               "& '|' & Format(1, 'Yes/No') as d, Format('abc', '>') & Format(ImportDate) as e "
               "from file where ID = 102"
            << "a,b,c,d,e"
            << "Thursday, January 4, 2024 9:05 PM/Thursday, January 4, 2024|1/4/2024 9:05:03 "
               "AM|1/4/2024/24-01-04 21:05:03|4-Jan-24|21:05/-1,234.6|25.60%|005|(3)|zero|Yes/"
               "ABC1/4/2024";
        // A saved query keeps its criteria, including the word WHERE, in the comments column of
        // its own file row.
        QTest::newRow("saved query: edit criteria")
            << ""
            << "select * from file where ID=" + QString("105") << "comments"
            << "WHERE ext = 'pdf'";
    }
    void queries()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QString, fields);
        QFETCH(QString, expected);
        // Built inside the slot, so changes made by one data row cannot reach the next.
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        // An empty setup runs nothing, since empty parts are skipped. A line break always ends a
        // statement here, so a setup statement cannot contain one inside a literal.
        for (const QString &s : setup.split(u'\n', Qt::SkipEmptyParts))
            lib.connection().execute(s);
        Recordset rs;
        rs.open(sql, lib.connection(), CursorType::Keyset, LockType::Optimistic);
        // Taken before rowList moves to the end, so the count reported after opening can be
        // compared with the rows really visited.
        const qint64 count = rs.recordCount();
        const QStringList rows = rowList(rs, fields.split(u','));
        QCOMPARE(rows.join(u' '), expected);
        // Also tells no rows apart from a single row with one empty cell, since both join to an
        // empty string.
        QCOMPARE(count, qint64(rows.size()));
    }

    // Texts run with Execute: `check` is a query whose rows (joined by " ") show the effect.
    void statements_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        // Qt Test checks the type of each value against its column, which is why the tables write
        // qint64(1) instead of a plain 1.
        QTest::addColumn<qint64>("affected"); // -1: the text fails
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        // The new value is computed from the stored one: the count of 103 goes from 1 to 2.
        QTest::newRow("count a link")
            << ""
            << "UPDATE file SET linknum=linknum+1 WHERE ID=" + QString("103") << qint64(1)
            << "select linknum from file where ID=103"
            << "2";
        QTest::newRow("count a link, blanks")
            << ""
            << "UPDATE file SET linknum = linknum + 1 WHERE ID=103" << qint64(1)
            << "select linknum from file where ID=103"
            << "2";
        // The doubled quote belongs to the SQL spelling only; the stored name has a single one.
        QTest::newRow("rename with a quote")
            << ""
            << "UPDATE file SET name = '" + QString("O''Brien") + "' WHERE ID = " + "104"
            << qint64(1) << "select name from file where ID=104"
            << "O'Brien";
        QTest::newRow("rename the root") << ""
                                         << "UPDATE file SET name = 'Papers 2024' WHERE ID = 0"
                                         << qint64(1) << "select name from file where ID=0"
                                         << "Papers 2024";
        // Making a table reports 0 affected rows, although four links are copied into it.
        QTest::newRow("snapshot a collection")
            << ""
            << "SELECT * INTO tb" + QString("100") +
                   " FROM FileRelation WHERE delFlag = false and ParentID=" + "100"
            << qint64(0) << "select ChildID from tb100 order by ChildID"
            << "101 102 104 105";
        // Setup adds child 103 after the first snapshot. A second SELECT INTO must fail and leave
        // the old table alone; if it replaced or refilled tb100, 103 would show in the check.
        QTest::newRow("snapshot that exists already")
            << "SELECT * INTO tb100 FROM FileRelation WHERE delFlag = false and ParentID=100\n"
               "INSERT INTO FileRelation (ParentID,ChildID) VALUES (100,103)"
            << "SELECT * INTO tb" + QString("100") +
                   " FROM FileRelation WHERE delFlag = false and ParentID=" + "100"
            << qint64(-1) << "select ChildID from tb100 order by ChildID"
            << "101 102 104 105";
        // The check asks SQLite's own schema table, so it proves that the table is gone and not
        // merely empty.
        QTest::newRow("drop a snapshot")
            << "SELECT * INTO tb100 FROM FileRelation WHERE delFlag = false and ParentID=100"
            << "DROP TABLE " + QString("tb100") << qint64(0)
            << "select count(*) from sqlite_master where name = 'tb100'"
            << "0";
        // The text does not mention delFlag. A new link must get false by default, or queries for
        // live children would not find it.
        QTest::newRow("import: link a file")
            << ""
            << "INSERT INTO FileRelation (ParentID,ChildID) " + QString(" VALUES (") + "101" + "," +
                   "104" + ")"
            << qint64(1) << "select delFlag from FileRelation where ParentID=101 and ChildID=104"
            << "false";
        // Appending '' in the check turns the value into text and shows the stored form: year
        // first, with two-digit parts and the time behind a blank.
        QTest::newRow("update all: modify date")
            << ""
            << "Update file set FileModifyDate =#" + QString("1/5/2024 13:45:10") +
                   "# where ID=" + "102"
            << qint64(1) << "select FileModifyDate || '' from file where ID=102"
            << "2024-01-05 13:45:10";
        QTest::newRow("add: a link")
            << ""
            << "INSERT INTO FileRelation " + QString("(ParentID,ChildID) VALUES (") + "101" + "," +
                   "104" + ")"
            << qint64(1) << "select count(*) from FileRelation where ChildID=104"
            << "2";
        QTest::newRow("add: count it")
            << ""
            << "Update file set linknum = linknum + 1 " + QString("where ID = ") + "104"
            << qint64(1) << "select linknum from file where ID=104"
            << "2";
        // A move rewrites the parent in the existing link row, so 104 still has one link
        // afterwards.
        QTest::newRow("move: change the parent")
            << ""
            << "UPDATE FileRelation SET ParentID=" + QString("101") + " WHERE ParentID =" + "100" +
                   " and ChildID=" + "104"
            << qint64(1) << "select ParentID from FileRelation where ChildID=104"
            << "101";
        // Item 102 is already linked to 101, so pointing its other link there too would duplicate
        // it. The link under 100 is marked deleted instead. The check prints cells separated by
        // "|", unlike the "/" used by rowList.
        QTest::newRow("move: already there")
            << ""
            << "UPDATE FileRelation SET delFlag = true WHERE " + QString("ParentID=") + "100" +
                   " and ChildID=" + "102"
            << qint64(1)
            << "select ParentID, delFlag from FileRelation where ChildID=102 order by ParentID"
            << "100|true 101|false";
        QTest::newRow("move a collection")
            << ""
            << "UPDATE FileRelation SET ParentID = " + QString("3") + " WHERE ParentID =" + "100" +
                   " and ChildID=" + "101"
            << qint64(1) << "select ParentID from FileRelation where ChildID=101"
            << "3";
        // A semicolon at the very end is accepted; the user conditions show that a second
        // statement behind one is refused.
        QTest::newRow("copy: link the copy")
            << ""
            << "INSERT INTO FileRelation (ParentID,ChildID) VALUES (" + QString("3") + "," + "103" +
                   ");"
            << qint64(1) << "select ParentID from FileRelation where ChildID=103 order by ParentID"
            << "3 101";
        QTest::newRow("copy: count it")
            << ""
            << "UPDATE file set linknum = linknum + 1 where ID=" + QString("103") << qint64(1)
            << "select linknum from file where ID=103"
            << "2";
        // Deleting keeps the link row and sets its mark, which is what lets the restore text
        // further down bring an item back.
        QTest::newRow("delete a list item")
            << ""
            << "Update FileRelation SET delFlag = true " + QString("WHERE ParentID =") + "101" +
                   " and ChildID =" + "103"
            << qint64(1) << "select delFlag from FileRelation where ChildID=103"
            << "true";
        QTest::newRow("delete a collection")
            << ""
            << "UPDATE FileRelation SET delFlag = true WHERE ChildID = " + QString("101") +
                   " and ParentID = " + "100"
            << qint64(1) << "select delFlag from FileRelation where ChildID=101"
            << "true";
        QTest::newRow("restore") << ""
                                 << "UPDATE FileRelation SET delFlag=false " +
                                        QString(" WHERE ParentID=") + "101" +
                                        " AND ChildID=" + "106"
                                 << qint64(1)
                                 << "select delFlag from FileRelation where ChildID=106"
                                 << "false";
        // DELETE with a star is Jet's spelling and no valid SQLite syntax, so the connection has
        // to accept it and still report the number of rows removed.
        QTest::newRow("purge a link")
            << ""
            << "delete * from FileRelation where ParentID=" + QString("101") +
                   " and ChildID =" + "106"
            << qint64(1) << "select count(*) from FileRelation where ChildID=106"
            << "0";
        // Three rows go: the live links of 102 and 103 and the already deleted link of 106.
        QTest::newRow("purge: all links under a parent")
            << ""
            << "delete * from FileRelation where ParentID=101" << qint64(3)
            << "select count(*) from FileRelation where ParentID=101"
            << "0";
        // Table and column names are matched without regard to case, here FILE and Status.
        QTest::newRow("summary: status of several")
            << ""
            << "UPDATE FILE SET " + QString("Status") + " =" + "31" + " WHERE ID=" + "103"
            << qint64(1) << "select status from file where ID=103"
            << "31";
        // Double quotes inside a single-quoted literal are plain characters and must not be taken
        // for a delimiter.
        QTest::newRow("summary: a text field")
            << ""
            << "UPDATE file SET author = 'O''Hara, \"Ann\"' WHERE ID = 103" << qint64(1)
            << "select author from file where ID=103"
            << "O'Hara, \"Ann\"";
        // The line break lies inside the literal and must be stored as it is. It can stand in this
        // column because only setup is split at line breaks.
        QTest::newRow("summary pane: note text")
            << ""
            << "UPDATE file SET comments = 'line 1\nit''s line 2' WHERE ID = 104" << qint64(1)
            << "select comments from file where ID=104"
            << "line 1\nit's line 2";
    }
    void statements()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(qint64, affected);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        for (const QString &s : setup.split(u'\n', Qt::SkipEmptyParts))
            lib.connection().execute(s);
        // A negative count stands for a text that must throw. The check below runs in either case,
        // so it also shows what a refused text left behind.
        if (affected < 0) // the database refuses it; the library stays as it was
            QVERIFY_THROWS_EXCEPTION(DbError, lib.connection().execute(sql));
        else
            QCOMPARE(lib.connection().execute(sql), affected);
        QCOMPARE(lib.rows(check).join(u' '), expected);
        // The log holds the text exactly as it was passed in, with no translation to SQLite
        // visible. It is still the last entry after the check, so reading through lib.rows must
        // not add one.
        QCOMPARE(lib.executedSql().last(), sql);
    }

    // Texts opened as result sets whose rows are then written: `values` are set on the row the
    // text gives (op "edit"), on a new row (op "add"), or the row is deleted (op "delete").
    void writtenThroughResultSets_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("op");
        // The map iterates in key order, so the columns are set alphabetically and not as written.
        // Keys such as "Name" must find the column name whatever the case.
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QDateTime created(QDate(2023, 11, 30), QTime(8, 5, 9));
        // The highest seeded ID is 106, so ID > 106 finds the new row. A QDate is stored as
        // midnight of that day, and 60 seconds after 08:05:09 gives 08:06:09. delFlag is NULL
        // through the left join, because the new item has no link yet.
        QTest::newRow("import: a file row")
            << "select * from file"
            << "add"
            << QVariantMap{{"Name", "a.b"},
                           {"Path", "/home/u/x"},
                           {"ext", "pdf"},
                           {"Status", 0},
                           {"linknum", 0},
                           {"Type", "FIL"},
                           {"CreateDate", created},
                           {"ImportDate", QDate(2024, 2, 1)},
                           {"FileModifyDate", created.addSecs(60)},
                           {"FileSize", 12345}}
            << "select name, path, ext, type, linknum, CreateDate, ImportDate, FileModifyDate, "
               "FileSize, delFlag from file left join FileRelation on ID = ChildID where ID > 106"
            << "a.b|/home/u/x|pdf|FIL|0|2023-11-30 08:05:09|2024-02-01 00:00:00|"
               "2023-11-30 08:06:09|12345|NULL";
        // The check reads the root as well as the new row: appending must leave the row that the
        // result set was opened on unchanged.
        QTest::newRow("copy: append through the top row")
            << "select top 1 * from file"
            << "add"
            << QVariantMap{{"name", "report"}, {"type", "FIL"}, {"ext", "pdf"}, {"linknum", 0}}
            << "select name, type, ext, linknum from file where ID > 106 or ID = 0 order by ID"
            << "Library|GRO|NULL|1 report|FIL|pdf|0";
        QTest::newRow("purge: lower the link count")
            << "select * from file where ID=102"
            << "edit" << QVariantMap{{"linknum", 1}} << "select linknum from file where ID=102"
            << "1";
        QTest::newRow("purge: delete the item")
            << "select * from file where ID=106"
            << "delete" << QVariantMap{} << "select count(*) from file where ID=106"
            << "0";
        // Values set on a row are data, not SQL, so the quote in O'Hara is not doubled here.
        // Status is given as text and must still end up as 21.
        QTest::newRow("summary: one item")
            << "select * from file where ID = " + QString("103") << "edit"
            << QVariantMap{{"author", "O'Hara"}, {"status", "21"}, {"keywords", "Äpfel; \"pears\""}}
            << "select author, status, keywords from file where ID=103"
            << "O'Hara|21|Äpfel; \"pears\"";
        QTest::newRow("note editor: the text")
            << "select * from file where ID = " + QString("104") << "edit"
            << QVariantMap{{"comments", "line 1\r\nit's line 2"}}
            << "select comments from file where ID=104"
            << "line 1\r\nit's line 2";
        // The doubled quote must stay doubled in storage, because the stored text is itself SQL to
        // be run later.
        QTest::newRow("saved query: the criteria")
            << "select * from file where ID=" + QString("105") << "edit"
            << QVariantMap{{"comments", "where name like '%O''Brien%'"}}
            << "select comments from file where ID=105"
            << "where name like '%O''Brien%'";
        // The length 5 is passed explicitly because the data starts with a zero byte, which would
        // otherwise end the string at once. The hex check proves that all five bytes arrive.
        QTest::newRow("update all: a block")
            << "select * from block where BlockID=" + QString("7") << "edit"
            << QVariantMap{{"block", QByteArray("\x00\xff\x01zz", 5)}}
            << "select hex(block) from block where BlockID=7"
            << "00FF017A7A";
        // The result set has three rows and stands on the first, so only the link of 102 changes,
        // while 103 keeps its mark false.
        QTest::newRow("picker: the links under the destination")
            << "select * from FileRelation where ParentID =" + QString("101") << "edit"
            << QVariantMap{{"delFlag", true}}
            << "select ChildID, delFlag from FileRelation where ParentID=101 order by ChildID"
            << "102|true 103|false 106|true";
    }
    void writtenThroughResultSets()
    {
        QFETCH(QString, sql);
        QFETCH(QString, op);
        QFETCH(QVariantMap, values);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        // Declared after lib, so it is destroyed before the library whose connection it uses.
        Recordset rs;
        rs.open(sql, lib.connection(), CursorType::Keyset, LockType::Optimistic);
        // Checked first, so a text that opens read-only is reported here and not as a failed write
        // later.
        QVERIFY(rs.isUpdatable());
        if (op == u"delete") {
            // Deleting takes effect by itself and needs no update().
            rs.deleteCurrent();
        } else {
            // Must come before any setValue, or the values would go into the row the text gave. An
            // edit needs no such call.
            if (op == u"add")
                rs.addNew();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                rs.setValue(it.key(), it.value());
            // Writes the collected values. After an addition the new row is the current one, and
            // its generated ID can be read.
            rs.update();
            if (op == u"add")
                QVERIFY(rs.value(QStringLiteral("ID")).toLongLong() > 106);
        }
        rs.close();
        QCOMPARE(lib.rows(check).join(u' '), expected);
        // The opening text must still be the last one in the log, so the writes made through the
        // result set do not appear there.
        QCOMPARE(lib.executedSql().last(), sql);
    }

    // Saved-query criteria as users type them, run as node selection runs them.
    void userConditions_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("expected"); // "ERROR" when the database rejects it
        QTest::newRow("pdf and status") << "WHERE ext = 'pdf' and status >= 30"
                                        << "102/100 102/101";
        // Equality ignores case too: 'pdf' here and 'PDF' in the list test further down both find
        // 102 and 106.
        QTest::newRow("lower-case where, any case of ext") << "where ext = 'pdf'"
                                                           << "102/100 102/101 106/101";
        QTest::newRow("name with a quote") << "where name like '%O''Brien%'"
                                           << "106/101";
        QTest::newRow("date literal") << "WHERE ImportDate > #1/3/2024#"
                                      << "102/100 102/101 106/101";
        QTest::newRow("UCase") << "WHERE UCase(ext) = 'PDF'"
                               << "102/100 102/101 106/101";
        QTest::newRow("LCase") << "WHERE LCase(type) = 'not'"
                               << "104/100";
        QTest::newRow("underscore") << "WHERE name like 'r_port'"
                                    << "102/100 102/101";
        // SQLite compares text with = by exact case unless told otherwise, whereas these
        // conditions expect 'REPORT' to equal "report".
        QTest::newRow("equal without case") << "WHERE name = 'REPORT'"
                                            << "102/100 102/101";
        QTest::newRow("non-ASCII like") << "WHERE keywords like '%ÄPFEL%'"
                                        << "103/101";
        QTest::newRow("Len") << "WHERE Len(name) = 5"
                             << "103/101";
        QTest::newRow("Left") << "WHERE Left(name, 3) = 'rep'"
                              << "102/100 102/101";
        QTest::newRow("Right") << "WHERE Right(name, 3) = 'tes'"
                               << "103/101";
        // Positions count from 1: three characters from the second one of "report" are "epo".
        QTest::newRow("Mid") << "WHERE Mid(name, 2, 3) = 'epo'"
                             << "102/100 102/101";
        // The search ignores case and finds PORT at position 3 of "report"; 0 would mean not
        // found.
        QTest::newRow("InStr") << "WHERE InStr(name, 'PORT') > 0"
                               << "102/100 102/101";
        // The first half is constant and true for each row, so the ID test picks the single row to
        // show.
        QTest::newRow("Trim") << "WHERE Trim('  x ') = 'x' and ID = 104"
                              << "104/100";
        QTest::newRow("IIf") << "WHERE IIf(status >= 30, 'hi', 'lo') = 'hi'"
                             << "102/100 102/101";
        QTest::newRow("Nz") << "WHERE Nz(author, 'none') = 'none' and type = 'NOT'"
                            << "104/100";
        QTest::newRow("Year Month Day")
            << "WHERE Year(ImportDate) = 2024 and Month(ImportDate) = 1 and Day(ImportDate) = 10"
            << "106/101";
        // The interval name stands in double quotes and must be taken as text, not as a column.
        // From January 1 to January 4 is 3 days.
        QTest::newRow("DateDiff") << "WHERE DateDiff(\"d\", #1/1/2024#, ImportDate) = 3"
                                  << "102/100 102/101";
        // Seven days before January 10 is January 3, so 103 of January 2 is out.
        QTest::newRow("DateAdd") << "WHERE ImportDate >= DateAdd(\"d\", -7, #1/10/2024#)"
                                 << "102/100 102/101 106/101";
        // The conditions compare the clock with fixed past dates, so the result does not depend on
        // the day the test runs.
        QTest::newRow("Now and Date")
            << "WHERE Now() > #1/1/2000# and Date() > ImportDate and ID = 103"
            << "103/101";
        QTest::newRow("between dates") << "WHERE ImportDate Between #1/1/2024# And #1/3/2024#"
                                       << "103/101";
        QTest::newRow("in a list") << "WHERE ext IN ('PDF', 'txt')"
                                   << "102/100 102/101 103/101 106/101";
        QTest::newRow("concatenation") << "WHERE name & ext = 'reportpdf'"
                                       << "102/100 102/101";
        QTest::newRow("yes/no") << "WHERE delFlag = True"
                                << "106/101";
        QTest::newRow("mod") << "WHERE status mod 10 = 1"
                             << "102/100 102/101";
        // Square brackets enclose a column name and double quotes a text value, so this compares
        // name with the word NOTES.
        QTest::newRow("brackets and double quotes") << "WHERE [name] = \"NOTES\""
                                                    << "103/101";
        QTest::newRow("is null") << "WHERE ext is null and ParentID = 100"
                                 << "101/100 104/100 105/100";
        // Where Jet answers differently from SQLite.
        QTest::newRow("Null operand of & is empty text") << "WHERE author & keywords like '%Smith%'"
                                                         << "102/100 102/101";
        // Item 103 has no author. With SQLite's || a Null operand makes the whole result Null and
        // the row would be lost; here the Null counts as empty text and the keywords remain.
        QTest::newRow("Null author before keywords") << "WHERE author & keywords like '%äpfel%'"
                                                     << "103/101";
        // The exception to the rule above: with no text on either side the result stays Null, not
        // empty.
        QTest::newRow("both Null stay Null") << "WHERE author & keywords is null and ParentID = 100"
                                             << "101/100 104/100 105/100";
        // In SQLite the result of a function does not carry the collation of its column, so
        // ignoring case has to be provided for computed text as well.
        QTest::newRow("Left without case") << "WHERE Left(name,3) = 'REP'"
                                           << "102/100 102/101";
        QTest::newRow("Trim without case") << "WHERE Trim(name) = 'REPORT'"
                                           << "102/100 102/101";
        // Left must count characters, not bytes: "Äpfel" has 5 characters but takes 6 bytes in
        // UTF-8.
        QTest::newRow("computed non-ASCII without case") << "WHERE Left(keywords, 5) = 'ÄPFEL'"
                                                         << "103/101";
        QTest::newRow("computed text in a list") << "WHERE Trim(name) IN ('REPORT', 'NOTES')"
                                                 << "102/100 102/101 103/101";
        // January 10 less 7 days is January 3, so the dates must be calculated with as days and
        // not as text.
        QTest::newRow("date minus days") << "WHERE ImportDate > #1/10/2024# - 7"
                                         << "102/100 102/101 106/101";
        QTest::newRow("date literal minus one") << "WHERE ImportDate >= #1/3/2024# - 1"
                                                << "102/100 102/101 103/101 106/101";
        // The first half is false and the second true for the seeded dates with any later clock,
        // so exactly the row of 103 remains.
        QTest::newRow("Date() - 7") << "WHERE ImportDate > Date() - 7 or (Date() - 7 > ImportDate "
                                       "and ID = 103)"
                                    << "103/101";
        QTest::newRow("Now() - 1") << "WHERE Now() - 1 > FileModifyDate"
                                   << "102/100 102/101";
        QTest::newRow("date column plus days") << "WHERE ImportDate + 1 = #1/5/2024#"
                                               << "102/100 102/101";
        // The difference of two dates is a plain number of days: January 10 less January 1 is 9.
        QTest::newRow("days between dates") << "WHERE ImportDate - #1/1/2024# = 9"
                                            << "106/101";
        QTest::newRow("Format yyyy") << "WHERE Format(ImportDate, 'yyyy') = '2024'"
                                     << "102/100 102/101 103/101 106/101";
        QTest::newRow("Format month name")
            << "WHERE Format(ImportDate, 'mmm d, yyyy') = 'jan 4, 2024'"
            << "102/100 102/101";
        QTest::newRow("Format time") << "WHERE Format(FileModifyDate, 'hh:mm') = '09:30'"
                                     << "102/100 102/101";
        QTest::newRow("Format weekday") << "WHERE Format(ImportDate, \"dddd\") = 'WEDNESDAY'"
                                        << "106/101";
        QTest::newRow("Format short date") << "WHERE Format(ImportDate, 'Short Date') = '1/2/2024'"
                                           << "103/101";
        QTest::newRow("Format number") << "WHERE Format(FileSize, '#,##0.00') = '1,234.00'"
                                       << "102/100 102/101";
        // In Jet, True is -1. Conditions written with that number must match the mark just as True
        // and yes do, and the next rows try it negated and with the constant on the left.
        QTest::newRow("yes/no equals -1") << "WHERE delFlag = -1"
                                          << "106/101";
        QTest::newRow("yes/no equals yes") << "WHERE delFlag = yes"
                                           << "106/101";
        QTest::newRow("yes/no not -1") << "WHERE -1 <> delFlag and ParentID = 101"
                                       << "102/101 103/101";
        QTest::newRow("yes/no equals no") << "WHERE FileRelation.delFlag = No and ParentID = 101"
                                          << "102/101 103/101";
        // In criteria the star is an ordinary character and finds nothing, while the filter box
        // accepts it as a wildcard, as the filter table shows.
        QTest::newRow("star is no wildcard in SQL") << "WHERE name like 'rep*'"
                                                    << "";
        // What failed before.
        QTest::newRow("IsNull") << "WHERE IsNull(author) and type = 'FIL' and ParentID = 101"
                                << "103/101 106/101";
        QTest::newRow("IsNull is True") << "WHERE IsNull(ext) = True and ID > 100 and ID < 105"
                                        << "101/100 104/100";
        QTest::newRow("CStr") << "WHERE CStr(ID) & '' = '102'"
                              << "102/100 102/101";
        // Division keeps the fraction: 31 / 2 is 15.5, where SQLite's integer division would give
        // 15. A half goes to the even neighbour, so 15.5 becomes 16 and 2.5 becomes 2.
        QTest::newRow("CInt rounds half to even") << "WHERE CInt(status / 2) = 16 and CInt(2.5) = 2"
                                                  << "102/100 102/101";
        QTest::newRow("CLng") << "WHERE CLng('1234') = FileSize"
                              << "102/100 102/101";
        // Text that is no number must raise an error and not count as 0, which is where CInt
        // differs from Val.
        QTest::newRow("CInt of no number") << "WHERE CInt(name) = 1"
                                           << "ERROR";
        // Val reads the leading number and ignores the rest, so "31 kg" is 31, and text without a
        // number gives 0.
        QTest::newRow("Val") << "WHERE Val(status & ' kg') = 31 and Val('x') = 0"
                             << "102/100 102/101";
        // Str keeps a place for the sign: a blank before 31, the minus before 1.
        QTest::newRow("Str") << "WHERE Str(status) = ' 31' and Str(-1) = '-1'"
                             << "102/100 102/101";
        // The quotient is -3.1. Int goes down to -4, Fix cuts the fraction off and gives -3.
        QTest::newRow("Int and Fix") << "WHERE Int(-status / 10) = -4 and Fix(-status / 10) = -3"
                                     << "102/100 102/101";
        QTest::newRow("Hour Minute")
            << "WHERE Hour(FileModifyDate) = 9 and Minute(FileModifyDate) = 30"
            << "102/100 102/101";
        // January 2, 2024 is a Tuesday: day 3 when the week starts on Sunday, the default, and day
        // 2 when the second argument makes it start on Monday.
        QTest::newRow("Weekday") << "WHERE Weekday(ImportDate) = 3 and Weekday(ImportDate, 2) = 2"
                                 << "103/101";
        // Weeks start on Sunday and week 1 holds January 1, a Monday. Week 2 therefore runs from
        // January 7 to 13 and contains January 10, which is also day 10 of the year.
        QTest::newRow("DatePart") << "WHERE DatePart('ww', ImportDate) = 2 and DatePart(\"q\", "
                                     "ImportDate) = 1 and DatePart('y', ImportDate) = 10"
                                  << "106/101";
        // Without a third argument case is ignored and the result is 0. With 0 the codes are
        // compared, and lower-case letters sort after capitals, hence 1.
        QTest::newRow("StrComp")
            << "WHERE StrComp(name, 'REPORT') = 0 and StrComp(name, 'REPORT', 0) = 1"
            << "102/100 102/101";
        QTest::newRow("Space") << "WHERE Space(2) & name = '  notes'"
                               << "103/101";
        QTest::newRow("integer division") << "WHERE status \\ 10 = 3"
                                          << "102/100 102/101";
        QTest::newRow("power") << "WHERE linknum ^ 2 = 4 and 2 ^ -1 = 0.5"
                               << "102/100 102/101";
        QTest::newRow("month name date") << "WHERE ImportDate = #Jan 4, 2024#"
                                         << "102/100 102/101";
        // There is no month 13, so the literal is read as January 13. Five days earlier is January
        // 8, which leaves only 106.
        QTest::newRow("day-first date") << "WHERE ImportDate > #13/1/2024# - 5"
                                        << "106/101";
        // Criteria with characters that mean something.
        QTest::newRow("quote, semicolon, percent in a literal")
            << "WHERE name = 'it''s; 100% _done_' or name like '%o''b%'"
            << "106/101";
        // The escape character makes the percent sign literal, so the pattern wants "report"
        // followed by a real percent sign, which the condition itself appends.
        QTest::newRow("escaped percent") << "WHERE name & '%' like 'report!%' escape '!'"
                                         << "102/100 102/101";
        QTest::newRow("question mark is literal") << "WHERE name like '?odo'"
                                                  << "";
        QTest::newRow("misspelt column") << "WHERE nmae = 'x'"
                                         << "ERROR";
        QTest::newRow("open quote") << "WHERE name = 'abc"
                                    << "ERROR";
        QTest::newRow("not a date") << "WHERE ImportDate > #soon#"
                                    << "ERROR";
        // Only one statement may run. The count at the end of userConditions would reveal a DELETE
        // that got through.
        QTest::newRow("second statement") << "WHERE 1; DELETE FROM file"
                                          << "ERROR";
    }
    void userConditions()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, expected);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        QString rows;
        try {
            rows = joinRows(lib, criteria.trimmed());
        } catch (const DbError &e) {
            // An error must name its source and describe itself; being of type DbError is not
            // enough.
            QVERIFY(!e.source().isEmpty());
            QVERIFY(!e.description().isEmpty());
            // Replaces the rows, so a condition that fails where rows were expected shows up in
            // the comparison below.
            rows = QStringLiteral("ERROR");
        }
        QCOMPARE(rows, expected);
        // The seed has ten items: 0, 2, 3 and 100 to 106. No condition, accepted or refused, may
        // change that number.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 10);
    }

    // The filter box's conditions over a collection's listing.
    void filterConditions_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // The listing is limited to live links under 100, so the filter can only narrow it: the
        // second link of 102 and the deleted one of 106 stay out.
        QTest::newRow("preset ext") << "ext = 'pdf'"
                                    << "102/100";
        QTest::newRow("preset linknum") << "linknum > 0"
                                        << "101/100 102/100 104/100 105/100";
        QTest::newRow("preset status") << "status >= 30"
                                       << "102/100";
        QTest::newRow("or and like") << "type = 'NOT' or name like 'ph%'"
                                     << "101/100 104/100";
        QTest::newRow("date") << "ImportDate < #1/5/2024#"
                              << "102/100";
        // An empty filter means no filter, so the listing is shown whole.
        QTest::newRow("empty") << ""
                               << "101/100 102/100 104/100 105/100";
        QTest::newRow("qualified column") << "File.ID = 102"
                                          << "102/100";
        // Here the star works like a percent sign. The two tables differ on this point on purpose,
        // so the star must not be translated for criteria as well.
        QTest::newRow("star wildcard") << "name like 'rep*'"
                                       << "102/100";
        QTest::newRow("stars around") << "name LIKE '*O*' and FileRelation.ParentID = 100"
                                      << "102/100 104/100";
        // The SQL wildcards keep working next to the star, while the question mark below is an
        // ordinary character in both tables.
        QTest::newRow("percent and underscore still") << "name like 'r_p%'"
                                                      << "102/100";
        QTest::newRow("question mark is literal") << "name like '?odo'"
                                                  << "";
        QTest::newRow("computed text without case") << "UCase(name) & '' = 'todo'"
                                                    << "104/100";
        QTest::newRow("date arithmetic") << "ImportDate - 1 = #1/3/2024#"
                                         << "102/100";
        // The result is empty because the listing holds no deleted links, not because -1 goes
        // unrecognised.
        QTest::newRow("yes/no -1") << "delFlag = -1"
                                   << "";
        // Neither the doubled quote nor the semicolon ends the literal, so the second condition is
        // still applied.
        QTest::newRow("quote and semicolon in a literal") << "name <> 'a;''b' and name like '%e%'"
                                                          << "102/100 105/100";
    }
    void filterConditions()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin + " WHERE delFlag = false and ParentID =100", lib.connection());
        // Set on the open result set, so the filter is applied on top of the condition in the text
        // and brings no WHERE of its own.
        rs.setFilter(filter);
        // rowsOf does not rewind, so the full expected list also requires setFilter to leave rs on
        // the first matching row.
        QCOMPARE(rowsOf(rs, {QStringLiteral("ID"), QStringLiteral("ParentID")}), expected);
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output is included below,
// after the class definition it needs.
ZELVIK_TEST(TestSqlTexts)
#include "tst_sqltexts.moc"
