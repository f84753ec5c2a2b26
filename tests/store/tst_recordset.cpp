// Recordset: opening, counting, moving, reading, writing, Find, Filter, Requery, cursors.

#include "DbErrorCode.h"
#include "OtherProgram.h"
#include "SeedLibrary.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <QFile>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::errorCode;
using zelvik::test::OtherProgram;
using zelvik::test::TestLibrary;

namespace {

// Gives one row per link, not per file, so a file linked under two parents appears twice with
// different ParentID values. There is no ORDER BY: a test that depends on the order of rows adds
// one or takes the order from the set itself.
const QString kJoin =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");

// The values of `field` in the rows from the current one to the end, joined by ",".
QString column(Recordset &rs, const QString &field)
{
    // The walk starts at the current row, not at the first, and leaves the set at EOF. A caller
    // that wants to read rows afterwards must call moveFirst or requery. NULL is written out as a
    // word so that it stays visible in the joined text.
    QStringList values;
    for (; !rs.isEOF(); rs.moveNext())
        values << (rs.isNull(field) ? QStringLiteral("NULL") : rs.value(field).toString());
    return values.join(u',');
}

} // namespace

// Each test builds its own TestLibrary, so no test depends on what another one wrote. The expected
// numbers rest on two states: a fresh library has the files 0, 2 and 3 and three links, and
// seedLibrary adds the files 100 to 106 and brings the links to 11. File 102 is linked under both
// 100 and 101, which is why it turns up twice in joined sets. A change to the seed rows changes
// expected values throughout the class.
class TestRecordset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Opening prepares only: it succeeds while another program holds the file locked, and
    // the first read is what waits for the lock.
    void openingReadsNothing()
    {
        TestLibrary lib;
        // A short wait keeps the test quick, because the calls below are meant to run into the
        // lock.
        lib.connection().setBusyTimeout(30);
        sqlite3 *other = nullptr;
        sqlite3_open(QFile::encodeName(lib.path()).constData(), &other);
        // An exclusive transaction keeps other connections from even reading under a rollback
        // journal, so a read hidden inside open would fail here.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        Recordset rs;
        rs.open(QStringLiteral("select * from file"), lib.connection());
        QVERIFY(rs.isOpen());
        // The columns come from the prepared statement, so they are known although no row could be
        // read yet.
        QCOMPARE(rs.fieldCount(), 19);
        QCOMPARE(errorCode([&] { rs.isEOF(); }), SQLITE_BUSY);
        // Only update touches the file, so the new row and its value are accepted and the error
        // comes at the end of the three calls.
        QCOMPARE(errorCode([&] {
                     rs.addNew();
                     rs.setValue(QStringLiteral("name"), QStringLiteral("x"));
                     rs.update();
                 }),
                 SQLITE_BUSY);
        // The failed update leaves the new row pending. It has to be dropped here, or a later move
        // would try to save it.
        rs.cancelUpdate();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // The earlier read failed on the lock, so the query is started afresh once the other
        // program has let go.
        rs.requery();
        QCOMPARE(rs.recordCount(), qint64(3));
    }

    void fieldsInColumnOrderAnyCase()
    {
        TestLibrary lib;
        Recordset rs;
        rs.open(QStringLiteral("file"), lib.connection(), CursorType::Keyset, LockType::Optimistic,
                CommandType::Table);
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldName(i);
        QCOMPARE(names, (QStringList{"ID", "name", "type", "ext", "path", "CreateDate",
                                     "ImportDate", "FileModifyDate", "FileSize", "linknum",
                                     "status", "author", "subject", "keywords", "publisher",
                                     "comments", "Abstract", "Note", "BlockID"}));
        QCOMPARE(rs.fieldIndex(QStringLiteral("NAME")), 1);
        QCOMPARE(rs.fieldIndex(QStringLiteral("blockid")), 18);
        // The set finds only the columns it lists. SQLite's hidden rowid is not one of them, and
        // an unknown name gives -1 here, whereas value() with an unknown name raises an error.
        QCOMPARE(rs.fieldIndex(QStringLiteral("rowid")), -1);
        QCOMPARE(rs.value(QStringLiteral("TYPE")).toString(), QStringLiteral("GRO"));
        QCOMPARE(errorCode([&] { rs.value(QStringLiteral("nosuch")); }), SQLITE_RANGE);
    }

    void valuesByKind()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        // File 102 has two links, so ParentID is needed to narrow the join down to one row.
        rs.open(kJoin + QStringLiteral("WHERE ID = 102 and ParentID = 100"), lib.connection());
        QCOMPARE(rs.value(QStringLiteral("ID")).typeId(), QMetaType::LongLong);
        QCOMPARE(rs.value(QStringLiteral("ID")).toLongLong(), qint64(102));
        QCOMPARE(rs.value(QStringLiteral("name")).typeId(), QMetaType::QString);
        QCOMPARE(rs.value(QStringLiteral("CreateDate")).toDateTime(),
                 QDateTime(QDate(2023, 12, 1), QTime(10, 0)));
        // SQLite has no boolean storage class, so the Bool type has to come from the engine and
        // not from the stored value.
        QCOMPARE(rs.value(QStringLiteral("delFlag")).typeId(), QMetaType::Bool);
        QCOMPARE(rs.value(QStringLiteral("delFlag")).toBool(), false);
        QVERIFY(rs.isNull(QStringLiteral("keywords")));
        // NULL comes back as an invalid QVariant, which keeps it apart from a valid value that
        // happens to be empty.
        QVERIFY(!rs.value(QStringLiteral("keywords")).isValid());
        QVERIFY(!rs.isNull(QStringLiteral("author")));
        QCOMPARE(rs.value(QStringLiteral("ParentID")).toInt(), 100);
        Recordset block;
        block.open(QStringLiteral("select * from block where BlockID=7"), lib.connection(),
                   CursorType::Keyset, LockType::ReadOnly);
        QCOMPARE(block.value(QStringLiteral("block")).toByteArray(), QByteArray("abc"));
    }

    void walkingAndCounting()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin + QStringLiteral(" WHERE delFlag = false and ParentID =100"),
                lib.connection());
        // Counting must not move the set: the walk on the next line still begins at 101, the first
        // of the four rows.
        QCOMPARE(rs.recordCount(), qint64(4));
        QCOMPARE(column(rs, QStringLiteral("ID")), QStringLiteral("101,102,104,105"));
        QVERIFY(rs.isEOF());
        // The walk has used up the rows. Moving on from EOF, or reading a value there, is an error
        // and not a silent no-op, so loops must test isEOF first.
        QCOMPARE(errorCode([&] { rs.moveNext(); }), SQLITE_MISUSE);
        QCOMPARE(errorCode([&] { rs.value(0); }), SQLITE_MISUSE);
        rs.moveFirst();
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 101);
        rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 102);
        // Going back works from the middle of a walk as well as from EOF.
        rs.moveFirst();
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 101);

        Recordset empty;
        empty.open(QStringLiteral("select * from file where ID = -1"), lib.connection());
        // A set without rows stands at EOF from the start. It still counts as open until close is
        // called.
        QVERIFY(empty.isEOF());
        QCOMPARE(empty.recordCount(), qint64(0));
        QVERIFY(empty.isOpen());
        empty.close();
        QVERIFY(!empty.isOpen());
    }

    void appendGivesTheNewIdAtOnce()
    {
        TestLibrary lib;
        Recordset rs;
        rs.open(QStringLiteral("file"), lib.connection(), CursorType::Keyset, LockType::Optimistic,
                CommandType::Table);
        // The seedless library holds no file above 3, yet the first new ID is 100, so the
        // numbering starts there and not at the highest ID plus one.
        for (qint64 expected : {100, 101}) {
            rs.addNew();
            // The ID is given by the insert, so it reads as NULL until update has run.
            QVERIFY(rs.isNull(QStringLiteral("ID")));
            rs.setValue(QStringLiteral("name"), QStringLiteral("item"));
            rs.setValue(QStringLiteral("type"), QStringLiteral("GRO"));
            // While a row is pending, value() returns what setValue put there, before anything is
            // in the file.
            QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("item"));
            rs.update();
            // After update the set stands on the row just added and can read what the database
            // filled in, such as the ID and the column defaults.
            QCOMPARE(rs.value(QStringLiteral("ID")).toLongLong(), expected);
            QCOMPARE(rs.value(QStringLiteral("linknum")).toInt(), 0); // the column's default
        }
        // Three files from the fresh library and the two added here. The count includes rows
        // appended after the set was opened.
        QCOMPARE(rs.recordCount(), qint64(5));
        // An appended row comes last in the set, so one step from it reaches EOF.
        rs.moveNext();
        QVERIFY(rs.isEOF());
        // An ID is never handed out twice, not even after its row is deleted.
        lib.connection().execute(QStringLiteral("DELETE FROM file WHERE ID = 101"));
        rs.addNew();
        rs.setValue(QStringLiteral("name"), QStringLiteral("later"));
        rs.update();
        // With 101 deleted the highest ID left is 100. Numbering by highest plus one would give
        // 101 again, so 102 shows that used IDs are remembered.
        QCOMPARE(rs.value(QStringLiteral("ID")).toLongLong(), qint64(102));
    }

    void fileRelationRowsAreUpdatedByRowid()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        // The columns of FileRelation include no ID of its own, so the set must have another way
        // to address exactly the row it stands on.
        rs.open(QStringLiteral("select * from FileRelation where ParentID =101"), lib.connection());
        QVERIFY(rs.isUpdatable());
        rs.find(QStringLiteral("ChildID=106"));
        QVERIFY(!rs.isEOF());
        QCOMPARE(rs.value(QStringLiteral("delFlag")).toBool(), true);
        rs.setValue(QStringLiteral("delFlag"), false);
        rs.update();
        QCOMPARE(rs.value(QStringLiteral("delFlag")).toBool(), false);
        // Find only looks forward, and 103 lies before 106 in this set, so the walk has to start
        // again.
        rs.moveFirst();
        rs.find(QStringLiteral("ChildID=103"));
        rs.deleteCurrent();
        // After a delete the set stands on no readable row until it moves. The next move goes to
        // the row that followed, here from 103 to 106.
        QCOMPARE(errorCode([&] { rs.value(QStringLiteral("ChildID")); }), SQLITE_MISUSE);
        rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("ChildID")).toInt(), 106);
        // Parent 101 had the children 102, 103 and 106. Only 106 has changed its flag and only 103
        // is gone, so neither write spilled over to a sibling row.
        QCOMPARE(lib.rows(QStringLiteral("select ChildID, delFlag from FileRelation where "
                                         "ParentID = 101 order by ChildID")),
                 (QStringList{"102|false", "106|false"}));
        // The seeded table has 11 links, so exactly one was deleted.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation")).toInt(), 10);
    }

    void joinsAreReadOnly()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin, lib.connection());
        QVERIFY(!rs.isUpdatable());
        try {
            rs.setValue(QStringLiteral("name"), QStringLiteral("x"));
            QFAIL("a join was written");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), SQLITE_READONLY);
            QVERIFY(e.description().contains(QStringLiteral("cannot be updated")));
        }
        // Adding and deleting are refused as well as changing a value, and each is refused at the
        // call itself, not later at update.
        QCOMPARE(errorCode([&] { rs.addNew(); }), SQLITE_READONLY);
        QCOMPARE(errorCode([&] { rs.deleteCurrent(); }), SQLITE_READONLY);
        // In each of these a result row does not stand for one row of one table: a count, merged
        // duplicates, a computed column, a join written with a comma, and groups. There would be
        // no single row to write back to.
        for (const char *sql : {"select count(*) from file", "select distinct ext from file",
                                "select name & ext from file", "select * from file, FileRelation",
                                "select ext from file group by ext"}) {
            Recordset other;
            other.open(QString::fromLatin1(sql), lib.connection());
            QVERIFY2(!other.isUpdatable(), sql);
        }
        // The same table opened with an optimistic lock accepts addNew, so the refusal here comes
        // from the lock type alone.
        Recordset locked;
        locked.open(QStringLiteral("file"), lib.connection(), CursorType::Keyset,
                    LockType::ReadOnly, CommandType::Table);
        QCOMPARE(errorCode([&] { locked.addNew(); }), SQLITE_READONLY);
    }

    // A result set never writes: texts that change the library but also give rows are refused
    // at opening, before anything runs; Execute runs them (once).
    void writingTextsAreNotOpened_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after"); // what `check` gives once Execute has run `sql`
        QTest::newRow("delete returning")
            << "DELETE FROM FileRelation WHERE ParentID = 101 RETURNING *"
            << "select count(*) from FileRelation where ParentID = 101"
            << "3"
            << "0";
        // SQLite's own grammar has no star after DELETE, so this text also shows that a statement
        // which needs rewriting first is still recognised as a writing one.
        QTest::newRow("jet delete returning")
            << "delete * from FileRelation where ParentID=101 returning ChildID"
            << "select count(*) from FileRelation where ParentID = 101"
            << "3"
            << "0";
        QTest::newRow("update returning")
            << "UPDATE file SET status = 9 WHERE ID = 103 RETURNING ID, status"
            << "select status from file where ID = 103"
            << "0"
            << "9";
        // File 103 starts with one link. If Execute ran the text twice the count would be 3, so
        // the expected 2 also proves a single run.
        QTest::newRow("insert returning")
            << "INSERT INTO FileRelation (ParentID,ChildID) VALUES (3,103) RETURNING rowid"
            << "select count(*) from FileRelation where ChildID = 103"
            << "1"
            << "2";
        // Execute refuses it too: a library keeps its rollback journal.
        QTest::newRow("pragma that sets a value") << "PRAGMA journal_mode=WAL"
                                                  << "select * from pragma_journal_mode"
                                                  << "delete"
                                                  << "delete";
    }
    void writingTextsAreNotOpened()
    {
        QFETCH(QString, sql);
        QFETCH(QString, check);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        // SQLite does give rows for a RETURNING clause, but the engine's answer is about texts
        // that may be opened as a set, and a writing text is not one of them.
        QVERIFY(!lib.connection().returnsRows(sql));
        for (int attempt = 0; attempt < 2; ++attempt) { // the second from the kept shape
            Recordset rs;
            try {
                rs.open(sql, lib.connection(), CursorType::Keyset, LockType::Optimistic);
                QFAIL("a writing text was opened as a result set");
            } catch (const DbError &e) {
                QCOMPARE(e.source(), QStringLiteral("Recordset"));
                QCOMPARE(e.code(), SQLITE_MISUSE);
                QVERIFY2(e.description().contains(QStringLiteral("run it with Execute")),
                         qPrintable(e.description()));
            }
            QVERIFY(!rs.isOpen());
            // Checked after each attempt, because an error raised only after the statement had run
            // would leave the change in the file.
            QCOMPARE(lib.rows(check).join(u' '), before);
        }
        // Equal values before and after mark the case that Execute must refuse too. For the others
        // the text has to run and change the result.
        if (after == before)
            QVERIFY_THROWS_EXCEPTION(DbError, lib.connection().execute(sql));
        else
            lib.connection().execute(sql);
        QCOMPARE(lib.rows(check).join(u' '), after);
    }

    void find_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("found"); // "ID/ParentID" of the row found, "EOF" for none
        // The first three rows differ only in the blanks around the operator, and all must reach
        // the same row.
        QTest::newRow("ID=") << "ID=104"
                             << "104/100";
        QTest::newRow("ID =") << "ID =104"
                              << "104/100";
        QTest::newRow("ID = ") << "ID = 104"
                               << "104/100";
        QTest::newRow("any case") << "id=104"
                                  << "104/100";
        // 102 is linked under 100 and 101. The set is sorted by ParentID, so the link under 100 is
        // met first.
        QTest::newRow("first of two links") << "ID=102"
                                            << "102/100";
        QTest::newRow("ChildID") << "ChildID=103"
                                 << "103/101";
        QTest::newRow("text without case") << "name = 'TODO'"
                                           << "104/100";
        // Double quotes enclose a text here. In standard SQL they would enclose a column name.
        QTest::newRow("double-quoted text") << "name = \"physics\""
                                            << "101/100";
        // A doubled quote inside the text stands for one quote, so the value looked for is O'BRIEN
        // PAPER.
        QTest::newRow("text with quote") << "name = 'O''BRIEN PAPER'"
                                         << "106/101";
        QTest::newRow("like") << "name LIKE 'phys%'"
                              << "101/100";
        QTest::newRow("greater") << "status > 30"
                                 << "102/100";
        QTest::newRow("date") << "ImportDate >= #1/5/2024#"
                              << "106/101";
        QTest::newRow("yes/no") << "delFlag = true"
                                << "106/101";
        // In SQL a comparison with NULL is never true. Here it means that the field is empty, and
        // it finds the root, file 0, which has no parent.
        QTest::newRow("null") << "ParentID = null"
                              << "0/NULL";
        // The counterpart: it finds the first row whose field has a value. Plain SQL would find
        // none.
        QTest::newRow("not null") << "keywords <> null"
                                  << "103/101";
        // The minus sign must be read as part of the number. Every ID is greater than -1, so the
        // answer is the first row; SQLite sorts NULL first, which puts the root there.
        QTest::newRow("negative") << "ID > -1"
                                  << "0/NULL";
        QTest::newRow("missing") << "ID=999"
                                 << "EOF";
    }
    void find()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, found);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        // The sort decides which of several matches is the first, so the expected rows in
        // find_data depend on it.
        rs.open(kJoin + QStringLiteral("ORDER BY ParentID, ID"), lib.connection());
        rs.moveFirst();
        rs.find(criteria);
        const QString where = rs.isEOF()
                                  ? QStringLiteral("EOF")
                                  : rs.value(QStringLiteral("ID")).toString() + u'/' +
                                        (rs.isNull(QStringLiteral("ParentID"))
                                             ? QStringLiteral("NULL")
                                             : rs.value(QStringLiteral("ParentID")).toString());
        QCOMPARE(where, found);
    }

    void findGoesForwardFromTheCurrentRow()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin + QStringLiteral("ORDER BY ParentID, ID"), lib.connection());
        rs.find(QStringLiteral("ID=102"));
        QCOMPARE(rs.value(QStringLiteral("ParentID")).toInt(), 100);
        rs.find(QStringLiteral("ID=102")); // the current row counts
        QCOMPARE(rs.value(QStringLiteral("ParentID")).toInt(), 100);
        // Find counts the current row as a candidate, so a caller looking for the next match must
        // step first. Without this step the search would stay at 102 under 100 for ever.
        rs.moveNext();
        rs.find(QStringLiteral("ID=102"));
        QCOMPARE(rs.value(QStringLiteral("ParentID")).toInt(), 101);
        // The search does not wrap round to the beginning. A miss leaves the set at EOF, and the
        // caller must go back with moveFirst.
        rs.find(QStringLiteral("ID=100")); // behind the current row
        QVERIFY(rs.isEOF());
        rs.find(QStringLiteral("ID=100")); // at EOF: stays there
        QVERIFY(rs.isEOF());
    }

    void findRejectsOtherForms_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::newRow("no value") << "ID=";
        QTest::newRow("no operator") << "ID 5";
        // Find takes a single comparison. Conditions joined with "and" or "or" belong in
        // setFilter.
        QTest::newRow("two conditions") << "ID = 1 and ID = 2";
        QTest::newRow("open string") << "name = 'abc";
        QTest::newRow("not a date") << "ImportDate > #yesterday#";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown column") << "nosuch = 1";
    }
    void findRejectsOtherForms()
    {
        QFETCH(QString, criteria);
        TestLibrary lib;
        Recordset rs;
        rs.open(QStringLiteral("select * from file"), lib.connection());
        // Which code is raised is left open, since the texts fail for different reasons; what
        // counts is that none is taken for a search without a match.
        QVERIFY(errorCode([&] { rs.find(criteria); }) != 0);
    }

    void filterHidesRowsAndSurvivesRequery()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin, lib.connection());
        QCOMPARE(rs.recordCount(), qint64(11));
        rs.setFilter(QStringLiteral("ext = 'pdf'"));
        QCOMPARE(rs.filter(), QStringLiteral("ext = 'pdf'"));
        // Two different files match, but 102 has two links, so the filter leaves three rows.
        QCOMPARE(rs.recordCount(), qint64(3));
        QCOMPARE(column(rs, QStringLiteral("ID")), QStringLiteral("102,102,106"));
        // "and" binds more tightly than "or", so the date and the name form one condition. 102
        // passes twice through linknum, and 106 passes through its date and name, which makes
        // three rows.
        rs.setFilter(QStringLiteral("linknum > 1 or ImportDate > #1/5/2024# and name like 'o%'"));
        QCOMPARE(rs.recordCount(), qint64(3));
        // This write goes past the set. After requery the link of 103 passes the filter too,
        // because its linknum is now 5, and the count goes from 3 to 4.
        lib.connection().execute(QStringLiteral("UPDATE file SET linknum = 5 WHERE ID = 103"));
        rs.requery();
        QCOMPARE(rs.filter(),
                 QStringLiteral("linknum > 1 or ImportDate > #1/5/2024# and name like 'o%'"));
        QCOMPARE(rs.recordCount(), qint64(4));
        QCOMPARE(column(rs, QStringLiteral("ID")), QStringLiteral("102,102,103,106"));
        // An invalid condition raises an error and keeps the filter there was.
        for (const char *bad : {"nosuch = 1", "ext = 'pdf", "1) UNION SELECT * FROM file --",
                                "1); DELETE FROM file; --"}) {
            QVERIFY2(errorCode([&] { rs.setFilter(QString::fromLatin1(bad)); }) != 0, bad);
            // Four rows is the result of the earlier filter, so the failed call has neither
            // cleared nor replaced it.
            QCOMPARE(rs.recordCount(), qint64(4));
        }
        // All ten files are still there, so the DELETE inside the last text did not run.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 10);
        // A null string removes the filter and brings all 11 rows back.
        rs.setFilter(QString());
        QCOMPARE(rs.recordCount(), qint64(11));
        QVERIFY(rs.filter().isEmpty());
    }

    void filteredTableSetStaysUpdatable()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(QStringLiteral("select * from file"), lib.connection());
        rs.setFilter(QStringLiteral("type = 'fil'"));
        QCOMPARE(column(rs, QStringLiteral("ID")), QStringLiteral("102,103,106"));
        // The walk inside column left the set at EOF. One step from the first row then reaches
        // 103.
        rs.moveFirst();
        rs.moveNext();
        rs.setValue(QStringLiteral("status"), 22);
        rs.moveNext(); // moving saves the pending change
        QCOMPARE(lib.scalar(QStringLiteral("select status from file where ID = 103")).toInt(), 22);
        // Saving the change must not disturb the walk: from 103 the set goes on to 106, the next
        // row that passes the filter.
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 106);
    }

    void staticCursorShowsTheRowsAsTheyWere()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(kJoin, lib.connection(), CursorType::Static, LockType::Optimistic);
        QCOMPARE(rs.recordCount(), qint64(11));
        // Both writes use the set's own connection, so the set could see them if it still read
        // from the file.
        lib.connection().execute(
            QStringLiteral("UPDATE FileRelation SET ParentID = 3 WHERE ChildID = 104"));
        lib.connection().execute(QStringLiteral("DELETE FROM FileRelation WHERE ChildID = 105"));
        rs.find(QStringLiteral("ID=104"));
        // The table now says 3, but the static set keeps the parent it read at the start.
        QCOMPARE(rs.value(QStringLiteral("ParentID")).toInt(), 100);
        rs.moveFirst();
        QCOMPARE(rs.recordCount(), qint64(11));
        // Ten commas separate eleven values, so the link deleted meanwhile is still shown.
        QCOMPARE(column(rs, QStringLiteral("ID")).count(u','), 10);
        rs.requery();
        // Requery reads anew. The link of 104 was only moved and still joins, so just the deleted
        // one is missing: 11 - 1 = 10.
        QCOMPARE(rs.recordCount(), qint64(10));
    }

    void textIsStoredExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << "O'Brien's \"best\" ''paper''";
        QTest::newRow("newlines") << "line 1\nline 2\r\nline 3\t|";
        QTest::newRow("non-ASCII") << "Ärger, Σοφία, Привет, 日本語, 😀";
        QTest::newRow("empty") << "";
        // The text would end a quoted SQL string and add a command if it were pasted into a
        // statement. It has to arrive as plain data.
        QTest::newRow("SQL-looking") << "x'; DROP TABLE file; --";
        // Each of these characters takes two bytes in UTF-8, so a length counted in characters
        // where bytes are needed would cut the text in half.
        QTest::newRow("long") << QString(100000, u'ß');
        QTest::newRow("blanks kept") << "  padded  ";
    }
    void textIsStoredExactly()
    {
        QFETCH(QString, text);
        TestLibrary lib;
        {
            Recordset rs;
            rs.open(QStringLiteral("select * from file where ID = 3"), lib.connection());
            rs.setValue(QStringLiteral("comments"), text);
            rs.update();
            QCOMPARE(rs.value(QStringLiteral("comments")).toString(), text);
        }
        // A second set reads the column from the file, so the test doesn't depend on a value the
        // first set might still keep from setValue.
        Recordset again;
        again.open(QStringLiteral("select comments from file where ID = 3"), lib.connection());
        QCOMPARE(again.value(0).toString(), text);
        QVERIFY(!again.isNull(0));
        // The same through a statement with the quotes doubled.
        QString doubled = text;
        // Inside a single-quoted SQL string the quote is the one character that needs doubling;
        // line breaks, double quotes and backslashes stand for themselves.
        doubled.replace(u'\'', QStringLiteral("''"));
        lib.connection().execute(QStringLiteral("UPDATE file SET author = '") + doubled +
                                 QStringLiteral("' WHERE ID = 2"));
        QCOMPARE(lib.scalar(QStringLiteral("select author from file where ID = 2")).toString(),
                 text);
    }

    void writtenValuesAreConverted()
    {
        TestLibrary lib;
        Recordset rs;
        rs.open(QStringLiteral("select * from file where ID = 3"), lib.connection());
        // In much of Europe the clocks skipped this hour on 31 March 2024. The stored text must
        // still read 02:30:05, with no shift to another time.
        rs.setValue(QStringLiteral("CreateDate"), QDateTime(QDate(2024, 3, 31), QTime(2, 30, 5)));
        // A date without a time is stored with midnight.
        rs.setValue(QStringLiteral("ImportDate"), QDate(2024, 1, 3));
        // The text is read month first, so 1/5 becomes 5 January and is stored as 2024-01-05.
        rs.setValue(QStringLiteral("FileModifyDate"), QStringLiteral("1/5/2024 13:45:10"));
        rs.setValue(QStringLiteral("FileSize"), QStringLiteral("4096"));
        // A null QString is stored as NULL, as typeof shows below.
        rs.setValue(QStringLiteral("BlockID"), QString());
        rs.update();
        // The || operator gives text, so the dates are compared in the form in which they are
        // stored and not as converted values. typeof shows that the size, given as text, was
        // stored as an integer.
        QCOMPARE(lib.rows(QStringLiteral("select CreateDate || '', ImportDate || '', "
                                         "FileModifyDate || '', typeof(FileSize), FileSize, "
                                         "typeof(BlockID) from file where ID = 3")),
                 QStringList{"2024-03-31 02:30:05|2024-01-03 00:00:00|2024-01-05 "
                             "13:45:10|integer|4096|null"});
        QCOMPARE(rs.value(QStringLiteral("ImportDate")).toDateTime(),
                 QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
        // A value that doesn't fit its column is refused by setValue itself, so the mistake shows
        // at the assignment and not at a later update.
        QCOMPARE(errorCode([&] { rs.setValue(QStringLiteral("FileSize"), QStringLiteral("big")); }),
                 SQLITE_MISMATCH);
        QCOMPARE(errorCode([&] {
                     rs.setValue(QStringLiteral("ImportDate"), QStringLiteral("yesterday"));
                 }),
                 SQLITE_MISMATCH);
        rs.cancelUpdate();
        Recordset links;
        links.open(QStringLiteral("FileRelation"), lib.connection(), CursorType::Keyset,
                   LockType::Optimistic, CommandType::Table);
        links.addNew();
        // Conversion follows the column's type also for a row being added: the text 3 is stored as
        // an integer.
        links.setValue(QStringLiteral("ParentID"), QStringLiteral("3"));
        links.setValue(QStringLiteral("ChildID"), 2);
        links.update();
        QCOMPARE(links.value(QStringLiteral("delFlag")).toBool(), false); // the column's default
        QCOMPARE(lib.rows(QStringLiteral("select typeof(ParentID), delFlag from FileRelation "
                                         "where ParentID = 3")),
                 QStringList{"integer|false"});
    }

    void changesAreDroppedByCloseAndCancel()
    {
        TestLibrary lib;
        {
            Recordset rs;
            rs.open(QStringLiteral("select * from file where ID = 2"), lib.connection());
            rs.setValue(QStringLiteral("name"), QStringLiteral("changed"));
            QVERIFY(rs.isEditing());
            // Cancelling drops the pending value, and the set shows the stored name again.
            rs.cancelUpdate();
            QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Recycle Bin"));
            rs.setValue(QStringLiteral("name"), QStringLiteral("changed"));
            rs.addNew(); // saves the pending edit first
            rs.setValue(QStringLiteral("name"), QStringLiteral("dropped"));
        }
        // The block ended with the second new row still pending, and going out of scope doesn't
        // save it. The edit of file 2 was saved by addNew, so it is the only change.
        QCOMPARE(lib.rows(QStringLiteral("select name from file order by ID")),
                 (QStringList{"Library", "changed", "Lost and Found"}));
    }

    void updatingWhileWalkingVisitsEveryRowOnce()
    {
        TestLibrary lib;
        Connection &c = lib.connection();
        {
            // One transaction around the 500 inserts spares a separate commit to disk for each of
            // them.
            Transaction t(c);
            for (int i = 0; i < 500; ++i)
                c.execute(
                    QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) VALUES (3,%1)")
                        .arg(1000 + i));
            t.commit();
        }
        Recordset rs;
        rs.open(QStringLiteral("select * from FileRelation where ParentID = 3"), c);
        int visited = 0;
        for (; !rs.isEOF(); rs.moveNext()) {
            // The row being changed is the one the walk stands on. If the write moved it ahead in
            // the walk it would be visited again, and if it upset the reading statement rows would
            // be left out; either would make the count differ from 500.
            rs.setValue(QStringLiteral("delFlag"), true);
            rs.update();
            ++visited;
        }
        QCOMPARE(visited, 500);
        // The query has no condition on the parent, so it would also notice a write that hit one
        // of the three links of the fresh library.
        QCOMPARE(
            lib.scalar(QStringLiteral("select count(*) from FileRelation where delFlag = true"))
                .toInt(),
            500);
    }

    // The same text opened again after its table changed shows the new columns.
    void schemaChangesBetweenOpens()
    {
        TestLibrary lib;
        Connection &c = lib.connection();
        // SELECT INTO creates the table from the result: one column, and the two children of the
        // root as rows.
        c.execute(QStringLiteral("SELECT ChildID INTO tb0 FROM FileRelation WHERE ParentID=0"));
        // The text is opened twice so that anything the connection keeps about it is in use before
        // the table changes.
        for (int round = 0; round < 2; ++round) {
            Recordset rs;
            rs.open(QStringLiteral("select * from tb0"), c);
            QCOMPARE(rs.fieldCount(), 1);
            QCOMPARE(rs.recordCount(), qint64(2));
        }
        // The new table has the same name but two columns. Column information kept from the first
        // one would now be wrong.
        c.execute(QStringLiteral("DROP TABLE tb0"));
        c.execute(QStringLiteral("SELECT ID, name INTO tb0 FROM file"));
        Recordset rs;
        rs.open(QStringLiteral("select * from tb0"), c);
        QCOMPARE(rs.fieldCount(), 2);
        QCOMPARE(rs.fieldName(1), QStringLiteral("name"));
        QCOMPARE(column(rs, QStringLiteral("name")),
                 QStringLiteral("Library,Recycle Bin,Lost and Found"));
        // SQLite refuses to drop a table while a statement is still reading, so the set is closed
        // first.
        rs.close();
        c.execute(QStringLiteral("DROP TABLE tb0"));
        // The table is looked up when the text is prepared, so the error comes from open itself,
        // and the set stays closed.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.open(QStringLiteral("select * from tb0"), c));
        QVERIFY(!rs.isOpen());
    }

    // A static set has read everything once it shows its first row: it holds no lock after.
    void staticCursorLeavesTheFileToOtherWriters()
    {
        TestLibrary lib;
        Connection other;
        other.openPath(lib.path());
        // The short wait matters further down, where this connection is expected to fail on a
        // lock.
        other.setBusyTimeout(30);
        Recordset rs;
        rs.open(QStringLiteral("select * from FileRelation"), lib.connection(), CursorType::Static);
        // This call fetches the first row, and with it a static set reads all the others.
        QVERIFY(!rs.isEOF());
        QCOMPARE(other.execute(QStringLiteral("UPDATE FileRelation SET delFlag = true")),
                 qint64(3));
        // The other connection has changed all three rows in the file, but the set goes on showing
        // what it read before.
        QCOMPARE(rs.value(QStringLiteral("delFlag")).toBool(), false);
        // A keyset set in the middle of its walk keeps reading the file as it was begun.
        Recordset walking;
        walking.open(QStringLiteral("select * from FileRelation"), lib.connection());
        // One row has been read, so the statement stays active and keeps its read lock. With a
        // rollback journal another connection can't commit while that lock is held.
        QVERIFY(!walking.isEOF());
        QCOMPARE(errorCode([&] {
                     other.execute(QStringLiteral("UPDATE FileRelation SET delFlag = false"));
                 }),
                 SQLITE_BUSY);
        // Closing the set ends its statement, and the same write now goes through.
        walking.close();
        QCOMPARE(other.execute(QStringLiteral("UPDATE FileRelation SET delFlag = false")),
                 qint64(3));
    }

    // Between user actions the connection parks a set standing on a row: its statement is
    // reset, so another program can write, and the set goes on after that row.
    void parkedSetGoesOnWhereItStood_data()
    {
        // Each row describes one walk: open the source, take the steps, park the set, let the
        // other program write, then do the action and read to the end.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("steps");     // moves after the first row
        QTest::addColumn<int>("current");   // the ID of the row it stands on then
        QTest::addColumn<QString>("other"); // what the other program writes meanwhile
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("rest"); // the IDs from the row the action leaves it on

        const QString table = QStringLiteral("select * from file where ID >= 100");
        // Sorted by name the IDs don't ascend, so a set that goes on after a parked row can't
        // simply look for the next higher ID.
        const QString byName = table + QStringLiteral(" order by name");
        const QString join = kJoin + QStringLiteral(" WHERE delFlag = false and ParentID =100");
        const QString none;
        QTest::newRow("table, next") << table << 2 << 102 << none << "next"
                                     << "103,104,105,106";
        // The search starts at the row the set stood on, 102, and goes forward to 105, so column
        // then gives 105 and 106.
        QTest::newRow("table, find") << table << 2 << 102 << none << "find 105"
                                     << "105,106";
        QTest::newRow("table, update and next") << table << 2 << 102 << none << "update"
                                                << "103,104,105,106";
        QTest::newRow("table, delete and next") << table << 2 << 102 << none << "delete"
                                                << "103,104,105,106";
        QTest::newRow("table, last row, next") << table << 6 << 106 << none << "next"
                                               << "";
        // The very row the set stands on disappears while it is parked. It must still find its
        // place and go on with 103.
        QTest::newRow("table, the row deleted elsewhere")
            << table << 2 << 102 << "DELETE FROM file WHERE ID = 102"
            << "next"
            << "103,104,105,106";
        // Three rows had been read, up to 102. Going on by position would skip three of the
        // remaining rows 101, 102, 103, 104 and so on, and land on 104; the right row is 103.
        QTest::newRow("table, an earlier row deleted elsewhere")
            << table << 2 << 102 << "DELETE FROM file WHERE ID = 100"
            << "next"
            << "103,104,105,106";
        // The new row sorts ahead of 100, the third row, and pushes it to fourth place. Going on
        // by position would show 100 a second time instead of 101.
        QTest::newRow("sorted, a row added before it elsewhere")
            << byName << 2 << 100
            << "INSERT INTO file (ID, name, type, linknum) VALUES (200, 'aaa', 'FIL', 1)"
            << "next"
            << "101,102,104,105";
        QTest::newRow("join, next") << join << 1 << 102 << none << "next"
                                    << "104,105";
        QTest::newRow("join, find") << join << 1 << 102 << none << "find 105"
                                    << "105";
        // The row no longer has the contents it had when it was read, so comparing whole rows
        // would not find it again. The walk must still go on with 104.
        QTest::newRow("join, the row changed elsewhere")
            << join << 1 << 102 << "UPDATE file SET subject = 'changed' WHERE ID = 102"
            << "next"
            << "104,105";
    }
    void parkedSetGoesOnWhereItStood()
    {
        QFETCH(QString, source);
        QFETCH(int, steps);
        QFETCH(int, current);
        QFETCH(QString, other);
        QFETCH(QString, action);
        QFETCH(QString, rest);
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        Recordset rs;
        rs.open(source, lib.connection());
        for (int i = 0; i < steps; ++i)
            rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), current);
        OtherProgram writer(lib.path());
        // The set stands in the middle of its rows, so its active statement keeps a read lock.
        QCOMPARE(writer.write(), SQLITE_BUSY); // the statement holds the library

        // The call is made directly here, so the moment of parking is exact.
        // eventLoopReleasesTheLibrary covers the same release through the event loop.
        lib.connection().releaseIdleStatements();
        QCOMPARE(writer.write(), SQLITE_OK);
        if (!other.isEmpty())
            QCOMPARE(writer.execute(other.toUtf8().constData()), SQLITE_OK);
        // The current row stays readable after the statement was reset, even when the other
        // program has just deleted it from the file.
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), current);

        if (action == u"next") {
            rs.moveNext();
        } else if (action.startsWith(u"find ")) {
            // The text after the five characters of "find " is the ID, so "find 105" becomes the
            // criteria "ID = 105".
            rs.find(QStringLiteral("ID = ") + action.mid(5));
        } else if (action == u"update") {
            // Writing to the current row must work while the set is parked, and the move after it
            // must still go on from there.
            rs.setValue(QStringLiteral("name"), QStringLiteral("renamed"));
            rs.update();
            QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("renamed"));
            rs.moveNext();
        } else if (action == u"delete") {
            // The set is parked on the row it deletes here, so the move has to find the following
            // row without it.
            rs.deleteCurrent();
            rs.moveNext();
        }
        QCOMPARE(column(rs, QStringLiteral("ID")), rest);
        QVERIFY(rs.isEOF());
        QCOMPARE(writer.write(), SQLITE_OK); // read to the end: nothing held
        if (action == u"update")
            QCOMPARE(lib.scalar(QStringLiteral("select name from file where ID = 102")).toString(),
                     QStringLiteral("renamed"));
        if (action == u"delete")
            QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file where ID = 102")).toInt(),
                     0);
    }

    // The release runs when control goes back to the event loop; a static set, a count and a
    // set read to its end hold nothing even before.
    void eventLoopReleasesTheLibrary()
    {
        TestLibrary lib;
        zelvik::test::seedLibrary(lib);
        OtherProgram writer(lib.path());
        const QString live = kJoin + QStringLiteral(" WHERE delFlag = false");
        // The join has no ORDER BY, so a first set is walked to its end to learn the order that
        // the assertions below need.
        Recordset walked;
        walked.open(live, lib.connection());
        const QStringList order = column(walked, QStringLiteral("ID")).split(u',');
        const qsizetype todo = order.indexOf(QStringLiteral("104"));
        // The test later moves one row past 104, so 104 must be present and must not come last.
        QVERIFY(todo >= 0 && todo + 1 < order.size());
        Recordset rs;
        rs.open(live, lib.connection());
        // The count runs to its end, so it leaves no lock although rs is still open.
        QCOMPARE(rs.recordCount(), qint64(order.size()));
        Recordset snapshot;
        snapshot.open(QStringLiteral("select * from file"), lib.connection(), CursorType::Static);
        QVERIFY(!snapshot.isEOF());
        // Three sets are open at this point: one read to its end, one only counted and one static.
        // None of them keeps the other program from writing.
        QCOMPARE(writer.write(), SQLITE_OK);

        rs.find(QStringLiteral("name = 'Todo'")); // walked to: the statement stands on it
        QVERIFY(!rs.isEOF());
        QCOMPARE(writer.write(), SQLITE_BUSY);
        // The release was posted to the event loop, so handling the events once is enough to carry
        // it out.
        QCoreApplication::processEvents();
        QCOMPARE(writer.write(), SQLITE_OK);
        QCOMPARE(rs.value(QStringLiteral("comments")).toString(), QStringLiteral("buy milk"));
        // The move starts the statement again, which takes a new lock. The release must therefore
        // be posted again each time, not just once per set.
        rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("ID")).toString(), order.at(todo + 1));
        QCoreApplication::processEvents();
        QCOMPARE(writer.write(), SQLITE_OK);
    }

    void rowDeletedElsewhereCannotBeUpdated()
    {
        TestLibrary lib;
        Recordset rs;
        rs.open(QStringLiteral("select * from file where ID = 3"), lib.connection());
        // This reads the row into the set, so the set still has it after the delete on the next
        // line.
        QVERIFY(!rs.isEOF());
        lib.connection().execute(QStringLiteral("DELETE FROM file WHERE ID = 3"));
        // Setting a value only notes the change and doesn't look at the file, so it succeeds
        // although the row is gone.
        rs.setValue(QStringLiteral("name"), QStringLiteral("x"));
        // Update finds no row to write to and reports it, where a plain SQL UPDATE would succeed
        // with zero rows changed.
        QCOMPARE(errorCode([&] { rs.update(); }), SQLITE_NOTFOUND);
        // The change stays pending after the failure. The caller decides what to do with it, for
        // example by calling cancelUpdate.
        QVERIFY(rs.isEditing());
    }
};

// The class uses Q_OBJECT in a .cpp file, so the code that moc generates has to be included below,
// after the class is defined.
ZELVIK_TEST(TestRecordset)
#include "tst_recordset.moc"
