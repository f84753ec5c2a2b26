// The record helpers: NewItem, RenameItem, CleanName, IconKey, and the naming of keys and stored
// copies (NodeKey, ItemKey, SplitKey, NodeKeyOf, TempDir, StoredCopyName, StoredCopyPath).

#include "LibraryCheck.h"
#include "ScriptedPrompts.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "store/engine/DbError.h"
#include "store/engine/Transaction.h"
#include "store/myDB.h"

#include <sqlite3.h>

using namespace zelvik;
using zelvik::test::TestLibrary;

// Checks the myDB helpers in two ways. The tests for NewItem and RenameItem each build their own
// TestLibrary, call the helper on its connection, then read back both the tables and the log of
// executed SQL, so no test depends on rows left by another. The tests for keys, stored copies,
// name cleaning and icons need no database: Qt Test runs each slot once per row of the slot with
// the same name plus _data, and QFETCH must name a column declared there with the same type.
class TestMyDB : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Builds a chain 0 > 100 > 101 > 102 and checks the three writes of one NewItem: the row, its
    // link to the parent and the link count. The first ID handed out in a new TestLibrary is 100,
    // which the literal SQL below relies on.
    void newItemAddsRowLinkAndCount()
    {
        TestLibrary lib;
        const QString id = myDB::NewItem(lib.connection(), QStringLiteral("0"),
                                         QStringLiteral("Papers"), QStringLiteral("GRO"), {});
        QCOMPARE(id, QStringLiteral("100"));
        // The two empty fields are empty strings while comments is NULL, since the criteria
        // argument was empty. linknum is already 1 because the insert is followed by the count
        // update.
        QCOMPARE(lib.rows(QStringLiteral("select name, type, subject, path, status, linknum, "
                                         "comments from file where ID = 100")),
                 QStringList{"Papers|GRO|||0|1|NULL"});
        QCOMPARE(lib.rows(QStringLiteral("select ParentID, delFlag from FileRelation where "
                                         "ChildID = 100")),
                 QStringList{"0|false"});
        QCOMPARE(lib.executedSql().last(),
                 QStringLiteral("UPDATE file SET linknum=linknum+1 WHERE ID=100"));
        // Compares the whole log, so an extra or reordered write fails here. The two inserts
        // appear under their table names only, and the row comes before its link. The reads made
        // through lib.rows above leave no entry.
        QCOMPARE(lib.executedSql(),
                 (QStringList{"file", "FileRelation",
                              "UPDATE file SET linknum=linknum+1 WHERE ID=100"}));
        QCOMPARE(myDB::NewItem(lib.connection(), QStringLiteral("100"), QStringLiteral("Sub"),
                               QStringLiteral("GRO"), {}),
                 QStringLiteral("101"));
        // From the third on the link count's statement comes from the cache, the new ID bound.
        QCOMPARE(myDB::NewItem(lib.connection(), QStringLiteral("101"), QStringLiteral("Leaf"),
                               QStringLiteral("NOT"), {}),
                 QStringLiteral("102"));
        // The logged text must show the ID filled in, just as it did for the first item, although
        // the statement is now reused with a bound value.
        QCOMPARE(lib.executedSql().last(),
                 QStringLiteral("UPDATE file SET linknum=linknum+1 WHERE ID=102"));
        // linknum counts the links in which an item is the child, not its children: 100 stays at 1
        // after 101 was put below it.
        QCOMPARE(lib.rows(QStringLiteral("select ID, linknum from file where ID >= 100")),
                 (QStringList{"100|1", "101|1", "102|1"}));
        QCOMPARE(zelvik::test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // The same criteria go to a SER item and a NOT item; only the SER item may keep them in
    // comments. The quotes in 'pdf' also show that name and comments are stored unchanged, without
    // doubled or lost quotes.
    void newItemStoresCriteriaOnlyForQueries()
    {
        TestLibrary lib;
        const QString criteria = QStringLiteral("WHERE ext = 'pdf'");
        const QString query = myDB::NewItem(lib.connection(), QStringLiteral("0"), criteria,
                                            QStringLiteral("SER"), criteria);
        const QString note =
            myDB::NewItem(lib.connection(), QStringLiteral("0"), QStringLiteral("New Note"),
                          QStringLiteral("NOT"), criteria);
        QCOMPARE(lib.scalar("select comments from file where ID = " + query).toString(), criteria);
        QCOMPARE(lib.scalar("select name from file where ID = " + query).toString(), criteria);
        // A NULL column comes back as an invalid QVariant, which is different from a stored empty
        // string.
        QVERIFY(!lib.scalar("select comments from file where ID = " + note).isValid());
    }

    // An empty name is answered with an empty ID and no exception, so a caller has to check the
    // result before using it as a key. The empty log shows that no statement ran, not even one
    // that was undone later.
    void newItemWithAnEmptyNameWritesNothing()
    {
        TestLibrary lib;
        lib.clearSqlLog();
        QCOMPARE(myDB::NewItem(lib.connection(), QStringLiteral("0"), QString(),
                               QStringLiteral("GRO"), {}),
                 QString());
        QVERIFY(lib.executedSql().isEmpty());
        // A new TestLibrary already holds three rows in file; the other tests count from the same
        // base.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 3);
    }

    // IDs are 64-bit: there is no limit at 32767.
    void newItemIdsAre64Bit()
    {
        TestLibrary lib;
        // SQLite keeps the last ID of an AUTOINCREMENT table in sqlite_sequence and hands out the
        // next one, so 32767 here makes the new ID 32768 without inserting thousands of rows.
        lib.connection().execute(
            QStringLiteral("UPDATE sqlite_sequence SET seq = 32767 WHERE name = 'file'"));
        QCOMPARE(myDB::NewItem(lib.connection(), QStringLiteral("0"), QStringLiteral("a"),
                               QStringLiteral("GRO"), {}),
                 QStringLiteral("32768"));
        // 5000000000 is above 4294967296, so an ID squeezed through 32 bits anywhere on the way
        // would come back as 705032705 instead of 5000000001.
        lib.connection().execute(
            QStringLiteral("UPDATE sqlite_sequence SET seq = 5000000000 WHERE name = 'file'"));
        const QString big = myDB::NewItem(lib.connection(), QStringLiteral("32768"),
                                          QStringLiteral("b"), QStringLiteral("GRO"), {});
        QCOMPARE(big, QStringLiteral("5000000001"));
        // The parent ID must survive as well: 32768 held in a signed 16-bit number would turn into
        // -32768.
        QCOMPARE(
            lib.scalar("select ParentID from FileRelation where ChildID = " + big).toLongLong(),
            qint64(32768));
        // The count update has to hit the row with the large ID too; with a shortened ID it would
        // match no row and leave the count unchanged.
        QCOMPARE(lib.scalar("select linknum from file where ID = " + big).toInt(), 1);
    }

    // A failure part way leaves no row without its link.
    void newItemIsAtomic()
    {
        TestLibrary lib;
        lib.connection().execute(QStringLiteral("DROP TABLE FileRelation"));
        // The replacement table refuses any ChildID of 0 or more. NewItem therefore gets its row
        // into file and fails only at the second step, the link, which is the point where a
        // half-made item could be left behind.
        lib.connection().execute(QStringLiteral("CREATE TABLE FileRelation (ParentID INTEGER, "
                                                "ChildID INTEGER CHECK (ChildID < 0), delFlag "
                                                "BOOLEAN NOT NULL DEFAULT 0)"));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 myDB::NewItem(lib.connection(), QStringLiteral("0"),
                                               QStringLiteral("x"), QStringLiteral("GRO"), {}));
        // Still the three starting rows: the insert into file was rolled back together with the
        // failed link.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 3);
        // The error must also close the transaction NewItem opened, or later work on this
        // connection would run inside it without being committed.
        QVERIFY(!lib.connection().inTransaction());
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 myDB::NewItem(lib.connection(), QStringLiteral("0 or 1=1"),
                                               QStringLiteral("x"), QStringLiteral("GRO"), {}));
    }

    // Inside a batch, NewItem is a savepoint: the batch decides.
    void newItemInsideATransaction()
    {
        TestLibrary lib;
        {
            // Goes out of scope without commit, so its destructor rolls back everything done
            // inside, including the item NewItem had finished.
            db::Transaction batch(lib.connection());
            myDB::NewItem(lib.connection(), QStringLiteral("0"), QStringLiteral("a"),
                          QStringLiteral("GRO"), {});
            // NewItem's own commit must end only its savepoint; the outer transaction is still
            // open.
            QVERIFY(lib.connection().inTransaction());
        }
        // Both tables are back at their starting three rows, so neither the item nor its link
        // outlived the batch.
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from file")).toInt(), 3);
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation")).toInt(), 3);
        db::Transaction batch(lib.connection());
        // Gets 100 again because sqlite_sequence is an ordinary table and was rolled back along
        // with the rows. An ID from an uncommitted batch may therefore be given to a different
        // item later.
        const QString id = myDB::NewItem(lib.connection(), QStringLiteral("0"), QStringLiteral("b"),
                                         QStringLiteral("GRO"), {});
        batch.commit();
        QCOMPARE(id, QStringLiteral("100")); // the undone batch handed nothing out
        QCOMPARE(lib.scalar(QStringLiteral("select count(*) from FileRelation")).toInt(), 4);
    }

    // RenameItem puts the name into the SQL text as a literal, so each single quote in it has to
    // be doubled; the stored name then reads back with one quote.
    void renameItemDoublesQuotes()
    {
        TestLibrary lib;
        test::ScriptedPrompts prompts;
        myDB::RenameItem(lib.connection(), QStringLiteral("3"), QStringLiteral("O'Brien"));
        QCOMPARE(lib.executedSql().last(),
                 QStringLiteral("UPDATE file SET name = 'O''Brien' WHERE ID = 3"));
        QCOMPARE(lib.scalar(QStringLiteral("select name from file where ID = 3")).toString(),
                 QStringLiteral("O'Brien"));
        // With the quote left single, the literal would end after x, WHERE 1 would match each row
        // and -- would hide the real condition. The rows below show that only item 0 was renamed.
        myDB::RenameItem(lib.connection(), QStringLiteral("0"), QStringLiteral("x' WHERE 1 --"));
        QCOMPARE(lib.rows(QStringLiteral("select name from file order by ID")),
                 (QStringList{"x' WHERE 1 --", "Recycle Bin", "O'Brien"}));
        // A successful rename asks and reports nothing.
        QVERIFY(prompts.records().isEmpty());
    }

    // A failing UPDATE is reported in a message box and does not reach the caller as an exception.
    // Opening the same file read-only is what makes the write fail.
    void renameItemFailureShowsBadName()
    {
        TestLibrary lib;
        test::ScriptedPrompts prompts;
        // The library's own writable connection is closed first; it is reopened below to read the
        // result.
        lib.closeConnection();
        db::Connection readOnly;
        readOnly.openPath(lib.path(), db::OpenMode::ReadOnly);
        // The answer must be queued before the call, since the message is shown and answered
        // inside RenameItem.
        prompts.queueMessage(MsgResult::OK);
        myDB::RenameItem(readOnly, QStringLiteral("3"), QStringLiteral("O'Brien"));
        // The message shows the name as it stands in the SQL, with the quote already doubled.
        QCOMPARE(prompts.messageTexts(), QStringList{"Bad name:O''Brien"});
        QCOMPARE(prompts.records().first().buttons, MsgButtons::OK);
        prompts.queueMessage(MsgResult::OK);
        myDB::RenameItem(readOnly, QStringLiteral("3;"), QStringLiteral("a"));
        QCOMPARE(prompts.messageTexts().last(), QStringLiteral("Bad name:a"));
        // Each queued answer was used up, so each of the two failures showed its message.
        QVERIFY(prompts.allAnswered());
        readOnly.close();
        lib.reopen();
        QCOMPARE(lib.scalar(QStringLiteral("select name from file where ID = 3")).toString(),
                 QStringLiteral("Lost and Found"));
    }

    // A key is split at its blanks: the number at the start of the first word is the library
    // index, the second word the item ID, the third the parent ID. "12ID 345 67" gives 12, 345 and
    // 67.
    void splitKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("libIdx");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("parentId");
        QTest::newRow("item key") << "12ID 345 67" << 12 << "345"
                                  << "67";
        QTest::newRow("root node key") << "0ID 0" << 0 << "0"
                                       << "";
        // A key of two words is valid; the parent ID is then empty.
        QTest::newRow("node key") << "1ID 57" << 1 << "57"
                                  << "";
        // Words after the third are ignored: 7 is dropped without an error.
        QTest::newRow("more words") << "3ID 5 6 7" << 3 << "5"
                                    << "6";
        QTest::newRow("64-bit IDs") << "2ID 5000000001 4294967296" << 2 << "5000000001"
                                    << "4294967296";
        // A first word without a number counts as index 0 and is not an error.
        QTest::newRow("no number") << "ID 5" << 0 << "5"
                                   << "";
        // 32767 is the largest signed 16-bit value; splitKeyFails_data has an index beyond it.
        QTest::newRow("largest index") << "32767ID 1" << 32767 << "1"
                                       << "";
    }
    void splitKey()
    {
        QFETCH(QString, key);
        QFETCH(int, libIdx);
        QFETCH(QString, itemId);
        QFETCH(QString, parentId);
        const myDB::KeyParts parts = myDB::SplitKey(key);
        // QCOMPARE wants the same type on both sides, hence the cast to the int of the column.
        QCOMPARE(int(parts.libIdx), libIdx);
        QCOMPARE(parts.itemId, itemId);
        QCOMPARE(parts.parentId, parentId);
    }

    // Keys built for library indexes of one and two digits and IDs of one and several digits
    // read back through SplitKey and NodeKeyOf as they were built.
    void keys_data()
    {
        QTest::addColumn<int>("libIdx");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<QString>("nodeKey");
        QTest::addColumn<QString>("itemKey");
        // With an empty parent ID the item key still gets its second blank, so "0ID 0 " and the
        // node key "0ID 0" are different strings for the same root. Compare them through NodeKeyOf
        // or SplitKey, not directly.
        QTest::newRow("root of 0") << 0 << "0"
                                   << "" // the root's own link has no parent
                                   << "0ID 0"
                                   << "0ID 0 ";
        QTest::newRow("one digit in 0") << 0 << "5"
                                        << "0"
                                        << "0ID 5"
                                        << "0ID 5 0";
        QTest::newRow("several digits in 0") << 0 << "57"
                                             << "12"
                                             << "0ID 57"
                                             << "0ID 57 12";
        QTest::newRow("root of 12") << 12 << "0"
                                    << ""
                                    << "12ID 0"
                                    << "12ID 0 ";
        QTest::newRow("one digit in 12") << 12 << "3"
                                         << "0"
                                         << "12ID 3"
                                         << "12ID 3 0";
        QTest::newRow("several digits in 12") << 12 << "345"
                                              << "67"
                                              << "12ID 345"
                                              << "12ID 345 67";
        // Both IDs exceed 32 bits, which also checks the NodeKey overload taking a number.
        QTest::newRow("64-bit IDs in 12") << 12 << "5000000001"
                                          << "4294967296"
                                          << "12ID 5000000001"
                                          << "12ID 5000000001 4294967296";
        QTest::newRow("largest index") << 32767 << "100"
                                       << "2"
                                       << "32767ID 100"
                                       << "32767ID 100 2";
    }
    // Goes in both directions for each row: builds the keys from their parts, then takes the
    // expected keys apart again. A change to the key format has to keep NodeKey, ItemKey, SplitKey
    // and NodeKeyOf in step.
    void keys()
    {
        QFETCH(int, libIdx);
        QFETCH(QString, itemId);
        QFETCH(QString, parentId);
        QFETCH(QString, nodeKey);
        QFETCH(QString, itemKey);
        const qint16 index = qint16(libIdx);
        QCOMPARE(myDB::NodeKey(index, itemId), nodeKey);
        // The overload taking a 64-bit number must give the same text as the one taking a string,
        // since either may build a key that is later compared with the other's.
        QCOMPARE(myDB::NodeKey(index, itemId.toLongLong()), nodeKey);
        QCOMPARE(myDB::ItemKey(index, itemId, parentId), itemKey);

        const myDB::KeyParts node = myDB::SplitKey(nodeKey);
        QCOMPARE(int(node.libIdx), libIdx);
        QCOMPARE(node.itemId, itemId);
        QCOMPARE(node.parentId, QString());
        const myDB::KeyParts item = myDB::SplitKey(itemKey);
        QCOMPARE(int(item.libIdx), libIdx);
        QCOMPARE(item.itemId, itemId);
        // For a root the third word of the item key is there but empty, and it reads back as the
        // empty parent ID it was built from.
        QCOMPARE(item.parentId, parentId);

        QCOMPARE(myDB::NodeKeyOf(itemKey), nodeKey);
        // Applied to a node key, NodeKeyOf gives it back unchanged, so callers need not know which
        // kind of key they hold.
        QCOMPARE(myDB::NodeKeyOf(nodeKey), nodeKey);
    }

    // The node key inside malformed keys: the first two words as SplitKey splits them, or none.
    void nodeKeyOfMalformed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("nodeKey");
        QTest::newRow("empty") << ""
                               << "";
        // Without a blank there is no second word and the result is empty. SplitKey throws for
        // this same key.
        QTest::newRow("one word") << "12ID"
                                  << "";
        // The first word is copied as it stands; a missing number is not replaced by 0 as it is in
        // SplitKey.
        QTest::newRow("no index") << "ID 5 3"
                                  << "ID 5";
        // Two blanks in a row enclose an empty second word, so the result is the first word and
        // one blank; the 5 is already the third word.
        QTest::newRow("two blanks") << "0ID  5"
                                    << "0ID ";
        QTest::newRow("trailing blank") << "0ID 5 "
                                        << "0ID 5";
        QTest::newRow("more words") << "3ID 5 6 7"
                                    << "3ID 5";
    }
    // NodeKeyOf must return normally for each of these keys, because an exception here would fail
    // the test.
    void nodeKeyOfMalformed()
    {
        QFETCH(QString, key);
        QFETCH(QString, nodeKey);
        QCOMPARE(myDB::NodeKeyOf(key), nodeKey);
    }

    // SplitKey needs at least two words and an index that fits 16 bits; anything less is an error,
    // not a default.
    void splitKeyFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("one word") << "0ID";
        QTest::newRow("one word of 12") << "12ID";
        QTest::newRow("empty") << "";
        // 40000 is above 32767 and must be refused; wrapped round to 16 bits it would name library
        // -25536.
        QTest::newRow("index overflow") << "40000ID 1";
    }
    void splitKeyFails()
    {
        QFETCH(QString, key);
        // The exception is caught by hand because its source is checked too. QFAIL returns from
        // the function, so a call that does not throw ends the test there.
        try {
            myDB::SplitKey(key);
            QFAIL("no error");
        } catch (const db::DbError &e) {
            QCOMPARE(e.source(), QStringLiteral("myDB"));
        }
    }

    // The expected column holds only the file name; the folder part follows from databasePath in
    // the test itself. The extension is given without its dot, and the dot is added only if
    // something is left of the extension.
    void storedCopyPath_data()
    {
        QTest::addColumn<QString>("databasePath");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        QTest::newRow("extension") << "/lib/papers.mdb"
                                   << "57"
                                   << "pdf"
                                   << "57.pdf";
        QTest::newRow("no extension") << "/lib/papers.mdb"
                                      << "58"
                                      << ""
                                      << "58";
        QTest::newRow("one-digit ID") << "/lib/a b.mdb"
                                      << "7"
                                      << "txt"
                                      << "7.txt";
        QTest::newRow("64-bit ID") << "rel/x.mdb"
                                   << "5000000001"
                                   << "tar"
                                   << "5000000001.tar";
        // The extension as the `ext` column holds it: blanks at its ends are no part of the name.
        QTest::newRow("trailing blank") << "/lib/papers.mdb"
                                        << "57"
                                        << "pdf "
                                        << "57.pdf";
        QTest::newRow("leading blank") << "/lib/papers.mdb"
                                       << "57"
                                       << " pdf"
                                       << "57.pdf";
        // Trimming comes before the choice of adding a dot: two blanks shrink to nothing, so the
        // name is "57" and not "57.".
        QTest::newRow("blanks only") << "/lib/papers.mdb"
                                     << "57"
                                     << "  "
                                     << "57";
        // Only blanks are trimmed. A tab stays, so a general white space trim would change the
        // names of such copies.
        QTest::newRow("other white space kept") << "/lib/papers.mdb"
                                                << "57"
                                                << "pdf\t"
                                                << "57.pdf\t";
        // At most 255 bytes (UTF-8), the extension cut after its last whole character that fits.
        const QString emoji = QString::fromUtf8("😀");
        // "1." takes 2 bytes and the extension 253, together exactly 255, so nothing is cut.
        QTest::newRow("255 bytes exactly")
            << "/l.mdb"
            << "1" << QString(253, u'x') << "1." + QString(253, u'x');
        // "100." takes 4 bytes and leaves 251, so two of the 253 characters go. The ID is kept
        // whole, as it is what tells the copies apart.
        QTest::newRow("ASCII cut") << "/l.mdb"
                                   << "100" << QString(253, u'x') << "100." + QString(251, u'x');
        // Each é takes 2 bytes, so 125 of them fill 250 of the 251 free bytes and the 126th does
        // not fit. The x at the end would fit the last byte but is dropped too: the text is cut,
        // not filled up with later characters.
        QTest::newRow("two-byte characters cut")
            << "/l.mdb"
            << "100" << QString(126, u'é') + u'x' << "100." + QString(125, u'é');
        // Each emoji is 4 bytes in UTF-8 and two QChars. 4 + 63 * 4 = 256 is one byte too many, so
        // a whole emoji goes and 252 bytes remain; removing a single QChar would leave half a
        // pair.
        QTest::newRow("surrogate pairs cut whole")
            << "/l.mdb"
            << "100" << emoji.repeated(63) << "100." + emoji.repeated(62);
    }
    void storedCopyPath()
    {
        QFETCH(QString, databasePath);
        QFETCH(QString, id);
        QFETCH(QString, ext);
        QFETCH(QString, name);
        // The suffix goes after the complete database path, extension included: /lib/papers.mdb
        // keeps its copies in /lib/papers.mdb_tmp. A relative path stays relative.
        QCOMPARE(myDB::TempDir(databasePath), databasePath + "_tmp");
        QCOMPARE(myDB::StoredCopyName(id, ext), name);
        QCOMPARE(myDB::StoredCopyPath(databasePath, id, ext), databasePath + "_tmp/" + name);
    }

    // Characters are removed without a substitute, and the rest is limited to 50 QChars.
    void cleanName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        QTest::newRow("specials") << "a:b|c\"d"
                                  << "abcd";
        // A name made up only of removed characters ends up empty, so a caller has to expect that.
        QTest::newRow("all removed") << "\\/:*?<>|\n\r\""
                                     << "";
        QTest::newRow("kept") << "Report (final), v2.pdf"
                              << "Report (final), v2.pdf";
        // Removal comes before the cut: 60 characters lose the colon, and the remaining 59 are cut
        // to 30 x and 20 y. Cutting first would leave only 19 y.
        QTest::newRow("60 with a colon")
            << QString(30, u'x') + ':' + QString(29, u'y') << QString(30, u'x') + QString(20, u'y');
        QTest::newRow("non-ASCII") << "Ärger: Übersicht"
                                   << "Ärger Übersicht";
        // The emoji occupies positions 49 and 50, counted from 0, so a cut at 50 would split it.
        // The whole pair is dropped and the name ends up with 49 characters.
        QTest::newRow("surrogate pair at 50")
            << QString(49, u'a') + QString::fromUtf8("😀b") << QString(49, u'a');
    }
    void cleanName()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        // CleanName changes its argument in place, so name holds the cleaned text from here on.
        myDB::CleanName(name);
        QCOMPARE(name, clean);
        // The limit counts UTF-16 units, as size() does, not visible characters or bytes.
        QVERIFY(name.size() <= 50);
    }

    // The match is exact and case-sensitive; an unknown, lower-case or empty type gives an empty
    // key and no error.
    void iconKey_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::newRow("FIL") << "FIL"
                             << "book";
        QTest::newRow("NOT") << "NOT"
                             << "note";
        QTest::newRow("GRO") << "GRO"
                             << "vclosed";
        QTest::newRow("SER") << "SER"
                             << "search";
        QTest::newRow("REC") << "REC"
                             << "recycle";
        QTest::newRow("XYZ") << "XYZ"
                             << "";
        QTest::newRow("lower case") << "gro"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void iconKey()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QCOMPARE(myDB::IconKey(type), key);
    }
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in this .cpp; it
// has to come after the class, whose definition it uses. Qt Test finds the slots through that
// generated code.
ZELVIK_TEST(TestMyDB)
#include "tst_mydb.moc"
