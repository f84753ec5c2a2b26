// Connection: opening (and every way it fails), Execute, tables, transactions, locks, the log.

#include "TestLibrary.h"
#include "TestMain.h"
#include "WriteProtection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <QFile>
#include <sqlite3.h>

using namespace zelvik::db;
using zelvik::test::TestLibrary;
using zelvik::test::WriteProtection;

namespace {

// A second handle on a file, outside the engine: "another program".
class OtherProgram
{
public:
    // Without SQLITE_OPEN_CREATE a wrong path makes no new, empty database.
    explicit OtherProgram(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    // Closing the handle rolls back a transaction it still holds and so drops its lock on the
    // file.
    ~OtherProgram() { sqlite3_close(m_db); }
    // Hands back SQLite's own result code instead of throwing, so a test can compare it with
    // SQLITE_OK.
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

// Ends in `Data Source=`, so a test appends the path directly and then, if it wants one, a `;
// Mode=` part.
const QString kPrefix = QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security "
                                       "Info=False;Data Source=");

// The error of opening `path`, or a failure note when it opened.
DbError openError(const QString &path, int busyMs = 5000)
{
    // The timeout is set before the open, because the lock check under test happens during
    // openPath.
    Connection c;
    c.setBusyTimeout(busyMs);
    try {
        c.openPath(path);
    } catch (const DbError &e) {
        // A failed open must leave the connection closed. If it does not, the note's source `test`
        // differs from the `Connection` that openFailures expects, so that test fails.
        if (c.isOpen())
            return DbError(QStringLiteral("test"), QStringLiteral("still open after failing"));
        return e;
    }
    // Code 0 stands for a successful open; the locked-library test relies on it once the lock is
    // gone.
    return DbError(QStringLiteral("test"), QStringLiteral("opened"), 0);
}

} // namespace

// The expected numbers rest on what a fresh TestLibrary holds: three rows in `file`, with IDs 0, 2
// and 3, and three in FileRelation, two of them with ParentID 0. Changing the template means
// changing these tests.
class TestConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("as the program writes it") << kPrefix + "/tmp/a.mdb; Mode=Read|Write"
                                                  << "/tmp/a.mdb" << false;
        // The path may hold semicolons itself: cutting the text at the first one would give /tmp/a
        // here instead of /tmp/a;b;c.mdb.
        QTest::newRow("path with semicolons") << kPrefix + "/tmp/a;b;c.mdb; Mode=Read|Write"
                                              << "/tmp/a;b;c.mdb" << false;
        QTest::newRow("path with blanks") << kPrefix + "/tmp/my lib.mdb; Mode=Read|Write"
                                          << "/tmp/my lib.mdb" << false;
        QTest::newRow("read only") << kPrefix + "/tmp/a.mdb; Mode=Read"
                                   << "/tmp/a.mdb" << true;
        QTest::newRow("no mode") << "Data Source=/tmp/a.mdb"
                                 << "/tmp/a.mdb" << false;
        // Case is ignored in the keys and in the mode's value: `MODE=read` means the same as
        // `Mode=Read`.
        QTest::newRow("keys in any case") << "data source=/x.mdb;MODE=read"
                                          << "/x.mdb" << true;
        // The quotes around the path are not part of it and are taken off.
        QTest::newRow("quoted path") << "Data Source=\"/tmp/q.mdb\";Mode=Read|Write"
                                     << "/tmp/q.mdb" << false;
        // A missing data source gives an empty path, not an error, and the mode is still read.
        QTest::newRow("no data source") << "Provider=x;Mode=Read"
                                        << "" << true;
    }
    void connectionText()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(bool, readOnly);
        // Starts as ReadWrite, so the read-only rows prove that dataSourceOf sets the mode, while
        // the others also accept that it leaves the value alone.
        OpenMode mode = OpenMode::ReadWrite;
        QCOMPARE(Connection::dataSourceOf(text, &mode), path);
        QCOMPARE(mode == OpenMode::ReadOnly, readOnly);
    }

    void opensFromTheConnectionText()
    {
        // A semicolon in a real file name takes the path splitting checked above through an actual
        // open.
        TestLibrary lib(QStringLiteral("odd;name.mdb"));
        lib.closeConnection();
        Connection c;
        c.open(kPrefix + lib.path() + QStringLiteral("; Mode=Read|Write"));
        QVERIFY(c.isOpen());
        QCOMPARE(c.path(), lib.path());
        QVERIFY(!c.isReadOnly());
        QCOMPARE(c.tableNames(), (QStringList{"file", "FileRelation", "block"}));
        c.close();
        QVERIFY(!c.isOpen());
        // Closing also forgets the path, so path() does not name a library that is no longer held.
        QVERIFY(c.path().isEmpty());
    }

    // `kind` picks what is put at the path before opening, and `reason` is a piece of the
    // description that tells the failures sharing a code apart, such as a missing file and a
    // folder.
    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << SQLITE_CANTOPEN << "does not exist";
        QTest::newRow("folder") << "folder" << SQLITE_CANTOPEN << "folder";
        QTest::newRow("text file") << "text" << SQLITE_NOTADB << "not a library database";
        // SQLite itself takes a file of zero bytes for a valid empty database, so this refusal has
        // to come from the engine's own check.
        QTest::newRow("empty file") << "empty" << SQLITE_NOTADB << "not a library database";
        // A sound SQLite database, even one with a table named `file`, is not a library: that one
        // name is not enough.
        QTest::newRow("other database") << "otherdb" << SQLITE_NOTADB << "not a library database";
        QTest::newRow("truncated") << "truncated" << SQLITE_CORRUPT << "damaged or truncated";
        QTest::newRow("damaged") << "damaged" << SQLITE_CORRUPT << "damaged or truncated";
    }
    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lib.mdb"));
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"text" || kind == u"empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text is 34 bytes repeated 200 times, 6800 in all. That is longer than SQLite's
            // 100-byte header, so the file is refused for its content and not for being short. The
            // `empty` kind writes nothing.
            if (kind == u"text")
                f.write(QByteArray("This is a letter, not a database.\n").repeated(200));
        } else if (kind == u"otherdb") {
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            sqlite3_exec(db, "CREATE TABLE file (x); CREATE TABLE notes (y)", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        } else if (kind == u"truncated" || kind == u"damaged") {
            QVERIFY(TestLibrary::copyTemplate(path));
            QFile f(path);
            // ReadWrite keeps the copied content; WriteOnly alone would truncate the file to
            // nothing and turn both kinds into the empty case.
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (kind == u"truncated") {
                // The first half still has the intact header, so the file is recognised as a
                // database and reported as SQLITE_CORRUPT rather than SQLITE_NOTADB.
                QVERIFY(f.resize(f.size() / 2));
            } else {
                // Page 2 holds the root of `file`: scribble over it.
                f.seek(4096);
                // Overwrites bytes 4096 to 8191 and keeps both the header page and the file's
                // size, so the damage shows up when the page is read, not from the length.
                f.write(QByteArray(4096, '\x5a'));
            }
        }
        const DbError e = openError(path);
        QCOMPARE(e.source(), QStringLiteral("Connection"));
        QCOMPARE(e.code(), code);
        QVERIFY2(e.description().contains(path), qPrintable(e.description()));
        QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
        // message() puts the source and an arrow before the description.
        QVERIFY(e.message().startsWith(QStringLiteral("Connection->Cannot open the library '")));
        // A plain sqlite3_open creates a missing file, so the check looks for an empty library
        // left behind by the failed open.
        if (kind == u"missing")
            QVERIFY2(!QFileInfo::exists(path), "opening must never create the file");
    }

    // Write permission is taken away from the file or from its folder (where the rollback
    // journal is made). Root may write whatever the permission bits say, so as root the file or
    // folder is made immutable instead, which stops root too.
    void readOnlyLibraryIsRefused_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    void readOnlyLibraryIsRefused()
    {
        QFETCH(bool, folder);
        TestLibrary lib;
        lib.closeConnection();
        const QString target = folder ? lib.folder() : lib.path();
        // Declared after `lib` and so destroyed before it, while the library it protects still
        // exists.
        WriteProtection protection(target);
        // Without working protection the open would succeed and the test would fail for a reason
        // that has nothing to do with the engine, so it is skipped.
        if (!protection.isOn())
            QSKIP("cannot make the file immutable here (root needs CAP_LINUX_IMMUTABLE and a file "
                  "system that supports it), and root may write any other file");
        const DbError e = openError(lib.path());
        QCOMPARE(e.code(), SQLITE_READONLY);
        QVERIFY2(e.description().contains(QStringLiteral("read-only")),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(lib.path()), qPrintable(e.description()));
        if (folder)
            QVERIFY2(e.description().contains(lib.folder()), qPrintable(e.description()));
        // Read mode still opens it, for looking.
        Connection c;
        c.openPath(lib.path(), OpenMode::ReadOnly);
        QCOMPARE(c.tableNames(), (QStringList{"file", "FileRelation", "block"}));
    }

    void readModeOpensReadOnly()
    {
        TestLibrary lib;
        Connection c;
        c.open(kPrefix + lib.path() + QStringLiteral("; Mode=Read"));
        QVERIFY(c.isReadOnly());
        try {
            // The row with ID 0 exists, so a write that got through would really change its name.
            // The check below reads it back through the library's own connection, not the
            // read-only one.
            c.execute(QStringLiteral("UPDATE file SET name = 'x' WHERE ID = 0"));
            QFAIL("a read-only connection wrote");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), SQLITE_READONLY);
        }
        QCOMPARE(lib.scalar(QStringLiteral("select name from file where ID = 0")).toString(),
                 QStringLiteral("Library"));
    }

    // The open check waits for the lock only briefly, however long the busy timeout is: a
    // locked library is reported at once, not after the timeout.
    void lockedLibraryFailsToOpenAfterAShortWait_data()
    {
        QTest::addColumn<int>("busyTimeout");
        QTest::addColumn<int>("waited");
        // The expected wait is what the error text must name: 50 ms is used as it stands, while
        // 120000 ms, two minutes, is cut down to openCheckWait().
        QTest::newRow("short busy timeout") << 50 << 50;
        QTest::newRow("long busy timeout") << 120000 << Connection::openCheckWait();
    }
    void lockedLibraryFailsToOpenAfterAShortWait()
    {
        QFETCH(int, busyTimeout);
        QFETCH(int, waited);
        TestLibrary lib;
        OtherProgram other(lib.path());
        // An exclusive lock keeps readers out too, so even an open that just reads the file meets
        // SQLITE_BUSY. With BEGIN IMMEDIATE a reader would still get in.
        QCOMPARE(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        const DbError e = openError(lib.path(), busyTimeout);
        QCOMPARE(e.code(), SQLITE_BUSY);
        QCOMPARE(e.description(),
                 QStringLiteral("Cannot open the library '%1': it is locked by another program "
                                "(waited %2 ms).")
                     .arg(lib.path())
                     .arg(waited));
        // The same file opens once the lock is released, which shows that the lock was the
        // obstacle.
        other.exec("ROLLBACK");
        QCOMPARE(openError(lib.path()).code(), 0);
    }

    void secondWriterGetsAClearErrorAfterTheBusyTimeout()
    {
        TestLibrary lib;
        Connection second;
        second.openPath(lib.path());
        // Set after the open, so the 50 ms apply to the statement below and not to the check made
        // while opening.
        second.setBusyTimeout(50);
        // The transaction stays open after its UPDATE, so the write lock is held until the commit
        // further down.
        lib.connection().begin();
        lib.connection().execute(QStringLiteral("UPDATE file SET status = 1 WHERE ID = 0"));
        try {
            // Changes another row than the first writer did. SQLite locks the whole database file,
            // not rows, so ID 2 is blocked by the change to ID 0.
            second.execute(QStringLiteral("UPDATE file SET status = 2 WHERE ID = 2"));
            QFAIL("the second writer got through");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), SQLITE_BUSY);
            QCOMPARE(e.description(),
                     QStringLiteral("The library '%1' is locked by another program (waited 50 ms).")
                         .arg(lib.path()));
        }
        lib.connection().commit();
        // The refused connection is still usable: the same statement now runs and reports its one
        // row.
        QCOMPARE(second.execute(QStringLiteral("UPDATE file SET status = 2 WHERE ID = 2")), 1);
        QCOMPARE(lib.scalar(QStringLiteral("select status from file where ID = 2")).toInt(), 2);
    }

    void libraryInWalModeIsSwitchedToTheRollbackJournal()
    {
        TestLibrary lib;
        lib.closeConnection();
        {
            // WAL mode is recorded in the database file and outlasts the handle that set it. The
            // inner block closes that handle before the library is reopened, since leaving WAL
            // mode needs the file to itself.
            OtherProgram other(lib.path());
            other.exec("PRAGMA journal_mode=WAL");
        }
        lib.reopen();
        QCOMPARE(lib.scalar(QStringLiteral("select * from pragma_journal_mode")).toString(),
                 QStringLiteral("delete"));
    }

    void executeReturnsRowsAffected_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("rows");
        // The count is of rows matched by the statement, here the three in `file`.
        QTest::newRow("update") << "UPDATE file SET status = 5" << qint64(3);
        QTest::newRow("update none") << "UPDATE file SET status = 5 WHERE ID = 77" << qint64(0);
        QTest::newRow("insert") << "INSERT INTO FileRelation (ParentID,ChildID) VALUES (3,2)"
                                << qint64(1);
        // `delete *` is Jet syntax that SQLite rejects, so the count also shows that the text was
        // translated. Two of the three links have ParentID 0.
        QTest::newRow("delete") << "delete * from FileRelation where ParentID=0" << qint64(2);
        // A select affects no rows, so the result is 0 although it finds three.
        QTest::newRow("select") << "select * from file" << qint64(0);
        QTest::newRow("trailing semicolon")
            << "UPDATE file SET status = 1 WHERE ID = 0;" << qint64(1);
    }
    void executeReturnsRowsAffected()
    {
        QFETCH(QString, sql);
        QFETCH(qint64, rows);
        TestLibrary lib;
        QCOMPARE(lib.connection().execute(sql), rows);
    }

    // Where a statement could run at all, status 9 is the mark it would leave, which the test then
    // looks for. An empty description means that just the error's source is checked, not its
    // wording.
    void badStatementsRunNothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("description");
        // The first statement is valid by itself, so the text after it has to be noticed before
        // anything runs; otherwise three rows would have status 9.
        QTest::newRow("two statements") << "UPDATE file SET status = 9; DELETE FROM FileRelation"
                                        << "Characters found after end of SQL statement.";
        // SQLite treats an unbound parameter as NULL and would quietly clear the status, so the
        // engine has to refuse the text itself.
        QTest::newRow("parameter") << "UPDATE file SET status = ? WHERE ID = 0"
                                   << "No value given for one or more required parameters.";
        QTest::newRow("named parameter") << "UPDATE file SET status = 9 WHERE name = :name"
                                         << "No value given for one or more required parameters.";
        QTest::newRow("not a date") << "UPDATE file SET status = 9 WHERE ImportDate > #x#"
                                    << "";
        QTest::newRow("syntax") << "UPDAT file SET status = 9"
                                << "";
        QTest::newRow("no such column") << "UPDATE file SET nosuch = 9"
                                        << "no such column: nosuch";
        QTest::newRow("empty") << "   "
                               << "";
    }
    void badStatementsRunNothing()
    {
        QFETCH(QString, sql);
        QFETCH(QString, description);
        TestLibrary lib;
        try {
            lib.connection().execute(sql);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.source(), QStringLiteral("Database engine"));
            if (!description.isEmpty())
                QCOMPARE(e.description(), description);
        }
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file where status = 9")).toInt(),
                 0);
        // All three links are still there, so the DELETE after the semicolon did not run either.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation")).toInt(), 3);
    }

    void tableNamesIncludeSnapshots()
    {
        TestLibrary lib;
        // SELECT INTO is Jet's way to make a table from a query; SQLite has no such statement, so
        // this too depends on translation.
        lib.connection().execute(QStringLiteral(
            "SELECT * INTO tb3 FROM FileRelation WHERE delFlag = false and ParentID=0"));
        // The list is not alphabetical: the new table comes after the three of the library.
        QCOMPARE(lib.connection().tableNames(),
                 (QStringList{"file", "FileRelation", "block", "tb3"}));
        lib.connection().execute(QStringLiteral("DROP TABLE tb3"));
        QCOMPARE(lib.connection().tableNames(), (QStringList{"file", "FileRelation", "block"}));
    }

    void nestedTransactionsAreSavepoints()
    {
        TestLibrary lib;
        Connection &c = lib.connection();
        // Reads a row's status afresh on each call, so the checks below see what is stored after
        // each commit or rollback.
        auto status = [&](int id) {
            return lib.scalar(QStringLiteral("select status from file where ID = %1").arg(id))
                .toInt();
        };
        {
            // The first Transaction on an idle connection is a real one; those opened while it
            // lives are savepoints inside it.
            Transaction outer(c);
            QVERIFY(!outer.isNested());
            c.execute(QStringLiteral("UPDATE file SET status = 1 WHERE ID = 0"));
            {
                Transaction good(c);
                QVERIFY(good.isNested());
                c.execute(QStringLiteral("UPDATE file SET status = 2 WHERE ID = 2"));
                // Committing a savepoint keeps its change for the outer transaction, which still
                // decides whether it is stored.
                good.commit();
            }
            {
                Transaction failed(c); // destroyed without commit: undone alone
                c.execute(QStringLiteral("UPDATE file SET status = 3 WHERE ID = 3"));
            }
            // Undoing the inner transaction must not end the outer one, or the commit that follows
            // would have nothing to commit.
            QVERIFY(c.inTransaction());
            outer.commit();
        }
        QVERIFY(!c.inTransaction());
        // Row 0 has the outer change and row 2 that of the committed savepoint, while row 3 is
        // back at 0 because its savepoint was undone.
        QCOMPARE(status(0), 1);
        QCOMPARE(status(2), 2);
        QCOMPARE(status(3), 0);
        {
            // Destroyed without a commit, the outer transaction takes back the 7 it gave every
            // row, so row 0 reads 1 again.
            Transaction outer(c);
            c.execute(QStringLiteral("UPDATE file SET status = 7"));
        }
        QCOMPARE(status(0), 1);
        // Inside Connection::begin() a Transaction is a savepoint too.
        c.begin();
        {
            Transaction inner(c);
            QVERIFY(inner.isNested());
            c.execute(QStringLiteral("UPDATE file SET status = 8 WHERE ID = 0"));
        }
        // The savepoint's 8 is already undone when the surrounding transaction commits, so row 0
        // still reads 1.
        c.commit();
        QCOMPARE(status(0), 1);
    }

    // The log takes the texts a caller passes to execute() and open(), untranslated. The insert
    // behind update() and the Transaction's begin and commit do not appear, so two entries are
    // expected.
    void logHoldsTheJetTextsAsGiven()
    {
        TestLibrary lib;
        lib.clearSqlLog();
        // SQLite has no date literal between # marks, so a log written after translation would
        // show a different text here.
        const QString update =
            QStringLiteral("UPDATE file SET status = 1 WHERE ImportDate > #1/3/2024#");
        lib.connection().execute(update);
        Recordset rs;
        // Opened as a table, the set logs the bare name `file`, not a select made from it.
        rs.open(QStringLiteral("file"), lib.connection(), CursorType::Keyset, LockType::Optimistic,
                CommandType::Table);
        rs.addNew();
        rs.setValue(QStringLiteral("name"), QStringLiteral("x"));
        rs.update();
        {
            Transaction t(lib.connection());
            t.commit();
        }
        QCOMPARE(lib.executedSql(), (QStringList{update, "file"}));
        // Switching the log off stops new entries but keeps the two already there.
        lib.connection().setSqlLog(false);
        lib.connection().execute(update);
        QCOMPARE(lib.executedSql().size(), 2);
    }

    void closingTheConnectionClosesItsRecordsets()
    {
        // Held by pointer so that the connection can be destroyed while its recordsets are still
        // alive.
        auto conn = std::make_unique<Connection>();
        TestLibrary lib;
        conn->openPath(lib.path());
        // Both `lib` and `conn` have the file open, so this stays true until the last of them is
        // closed; the end of the test checks that.
        QVERIFY(Connection::isFileOpen(lib.path()));
        Recordset a;
        Recordset b;
        a.open(QStringLiteral("select * from file"), *conn);
        b.open(QStringLiteral("select * from FileRelation"), *conn);
        QVERIFY(!a.isEOF());
        // Destroying the connection has to close its recordsets first, since their statements
        // belong to its database handle.
        conn.reset();
        QVERIFY(!a.isOpen());
        QVERIFY(!b.isOpen());
        // Using a set after its connection is gone gives a DbError, and closing it once more is
        // allowed.
        QVERIFY_THROWS_EXCEPTION(DbError, a.moveNext());
        a.close();
        lib.closeConnection();
        QVERIFY(!Connection::isFileOpen(lib.path()));
    }

    // SQLite's own NOCASE collation and LIKE fold just the ASCII letters, so matching Ä with ä or
    // Σ with σ depends on the engine's own comparison.
    void textComparesWithoutCaseNonAsciiIncluded()
    {
        TestLibrary lib;
        Connection &c = lib.connection();
        c.execute(QStringLiteral("UPDATE file SET name = 'Ärger Über Σοφία' WHERE ID = 3"));
        QCOMPARE(lib.scalar(QStringLiteral("select ID from file where name = 'ärger über ΣΟΦΊΑ'"))
                     .toInt(),
                 3);
        QCOMPARE(lib.scalar(QStringLiteral("select ID from file where name like '%ÜBER%'")).toInt(),
                 3);
        // The constant stands on the left here, so ignoring case must not depend on which side the
        // column is.
        QCOMPARE(lib.scalar(QStringLiteral("select ID from file where 'LIBRARY' = name")).toInt(),
                 0);
        // UCase is the Jet name for a function SQLite calls upper(), which by default leaves
        // letters outside ASCII as they are.
        QCOMPARE(lib.scalar(QStringLiteral("select UCase(name) from file where ID = 3")).toString(),
                 QStringLiteral("ÄRGER ÜBER ΣΟΦΊΑ"));
        // Order is by case-folded code point, not by a language's alphabet.
        QCOMPARE(lib.rows(QStringLiteral("select name from file order by name")),
                 (QStringList{"Library", "Recycle Bin", "Ärger Über Σοφία"}));
        c.execute(QStringLiteral("UPDATE file SET name = 'banana' WHERE ID = 0"));
        c.execute(QStringLiteral("UPDATE file SET name = 'Apple' WHERE ID = 2"));
        c.execute(QStringLiteral("UPDATE file SET name = 'Cherry' WHERE ID = 3"));
        // Folding puts banana between Apple and Cherry. Plain code point order would put it last,
        // since capital C (U+0043) comes before small b (U+0062).
        QCOMPARE(lib.rows(QStringLiteral("select name from file order by name")),
                 (QStringList{"Apple", "banana", "Cherry"}));
    }
};

ZELVIK_TEST(TestConnection)
#include "tst_connection.moc"
