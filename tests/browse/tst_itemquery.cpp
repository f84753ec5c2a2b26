// The pure pieces of browsing: the condition a node lists by, the texts of list cells, the status
// looks and the history ring.
#include "TestMain.h"
#include "browse/ItemFormat.h"
#include "browse/ItemQuery.h"
#include "browse/NavigationHistory.h"

#include <QDateTime>
#include <QLocale>

using namespace zelvik;

// Calls the browsing helpers directly with fixed inputs and compares exact results, so no library
// or window is opened. The table-driven tests pair a _data slot with the slot of the same name: Qt
// Test runs the second once per row, and QFETCH finds the values by column name and type, so both
// halves must change together. The remaining slots check single cases. They share no state, and
// the history test builds its own ring.
class TestItemQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void conditionByTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("condition");
        // The id passed in is 57, yet it shows up only in the collection's condition: the recycle
        // bin selects by delFlag alone, whatever the parent.
        QTest::newRow("recycle bin") << "REC" << true << " WHERE delFlag = true ";
        QTest::newRow("collection") << "GRO" << true << " WHERE delFlag = false and ParentID =57";
        // Valid with an empty condition means no restriction. The rejected tags below also give an
        // empty text, so callers have to look at valid to tell the two apart.
        QTest::newRow("other kind lists every link") << "FIL" << true << "";
        QTest::newRow("WHERE form trimmed")
            << "SER;WHERE ext = 'pdf'  " << true << "WHERE ext = 'pdf'";
        QTest::newRow("where in lower case as typed")
            << "SER;where ext = 'pdf'" << true << "where ext = 'pdf'";
        // The tag is split at semicolons without regard to quotes, so a quoted one ends the
        // criteria too and leaves the literal unclosed.
        QTest::newRow("criteria cut at a further ;")
            << "SER;where name like 'a;b'" << true << "where name like 'a";
        QTest::newRow("7 day before")
            << "SER;7 day before" << true << "WHERE ImportDate > #1/3/2024#";
        // The fraction is taken off the date before rounding down: 10 - 3.9 = 6.1 gives January 6.
        // Cutting the count to 3 first would give January 7.
        QTest::newRow("any case, a fraction reaches into the day before")
            << "SER;3.9 Day Before" << true << "WHERE ImportDate > #1/6/2024#";
        // A negative count moves forward: 10 + 1.5 = 11.5, rounded down to January 11.
        QTest::newRow("days after today")
            << "SER;-1.5 day before" << true << "WHERE ImportDate > #1/11/2024#";
        QTest::newRow("no number counts from today")
            << "SER;day before" << true << "WHERE ImportDate > #1/10/2024#";
        QTest::newRow("across a year")
            << "SER;30 day before" << true << "WHERE ImportDate > #12/11/2023#";
        QTest::newRow("neither form") << "SER;recent" << false << "";
        QTest::newRow("no criteria") << "SER" << false << "";
        // Blanks are trimmed at the end of the criteria, but one before WHERE keeps the form from
        // being recognised.
        QTest::newRow("leading blank hides WHERE") << "SER; WHERE ext = 'pdf'" << false << "";
    }
    void conditionByTag()
    {
        QFETCH(QString, tag);
        QFETCH(bool, valid);
        QFETCH(QString, condition);
        // Today is passed in as a fixed date, which keeps the expected dates in the rows
        // independent of the day the test runs.
        const NodeCondition result = nodeCondition(tag, QStringLiteral("57"), QDate(2024, 1, 10));
        QCOMPARE(result.valid, valid);
        QCOMPARE(result.condition, condition);
    }

    // A count beyond the range of dates still matches the day form, so the result stays valid but
    // carries an empty date between the # signs.
    void hugeDayCountGivesARejectedCondition()
    {
        const NodeCondition result =
            nodeCondition(QStringLiteral("SER;1e300 day before"), {}, QDate(2024, 1, 10));
        QVERIFY(result.valid);
        QCOMPARE(result.condition, QStringLiteral("WHERE ImportDate > ##"));
    }

    void badCriteriaMessageLines()
    {
        QCOMPARE(badCriteriaMessage(QStringLiteral("WHERE x")),
                 QStringLiteral("Warning! bad query criteria:\nSELECT * FROM File INNER JOIN "
                                "FileRelation ON File.ID = FileRelation.ChildID WHERE x\n"
                                "Please input criteria like:\nWHERE name[type][ext][keywords].. "
                                "\nX day before"));
    }

    void cellTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // Sizes are divided by 1024 and rounded down: 2047 gives 1, and 1000 gives 0.
        QTest::newRow("2047 bytes") << "FileSize" << QVariant(qint64(2047)) << "1 KB";
        QTest::newRow("1000 bytes") << "FileSize" << QVariant(qint64(1000)) << "0 KB";
        // A null size stays blank, distinct from a small file's 0 KB.
        QTest::newRow("null size") << "FileSize" << QVariant() << "";
        QTest::newRow("size field in any case") << "filesize" << QVariant(qint64(4096)) << "4 KB";
        QTest::newRow("number plain") << "status" << QVariant(qint64(21)) << "21";
        // The tab survives, so a general whitespace trim would fail here.
        QTest::newRow("text trimmed of blanks only")
            << "name" << QVariant(QStringLiteral("  report\t ")) << "report\t";
        QTest::newRow("null text") << "name" << QVariant() << "";
        QTest::newRow("yes/no") << "delFlag" << QVariant(true) << "True";
        QTest::newRow("real") << "x" << QVariant(2.5) << "2.5";
    }
    void cellTexts()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(listCellText(field, value), text);
    }

    // A time of exactly midnight is left out of the text. Expected texts come from the system
    // locale, as the formats differ between machines.
    void datesInTheDesktopsShortForm()
    {
        const QLocale locale = QLocale::system();
        const QDate day(2024, 1, 3);
        QCOMPARE(fieldText(QDateTime(day, QTime(0, 0))),
                 locale.toString(day, QLocale::ShortFormat));
        QCOMPARE(fieldText(QDateTime(day, QTime(10, 15))),
                 locale.toString(day, QLocale::ShortFormat) + u' ' +
                     locale.toString(QTime(10, 15), QLocale::ShortFormat));
    }

    void statusLooks_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<int>("look");
        QTest::newRow("0 blue") << QVariant(qint64(0)) << int(StatusLook::Blue);
        QTest::newRow("30 red") << QVariant(qint64(30)) << int(StatusLook::Red);
        QTest::newRow("31 red") << QVariant(qint64(31)) << int(StatusLook::Red);
        QTest::newRow("32 red bold") << QVariant(qint64(32)) << int(StatusLook::RedBold);
        QTest::newRow("33 red bold") << QVariant(qint64(33)) << int(StatusLook::RedBold);
        QTest::newRow("13 normal") << QVariant(qint64(13)) << int(StatusLook::Normal);
        // Null must be tested before conversion to a number, since it would turn into 0 and look
        // blue.
        QTest::newRow("null normal") << QVariant() << int(StatusLook::Normal);
    }
    void statusLooks()
    {
        QFETCH(QVariant, status);
        QFETCH(int, look);
        QCOMPARE(int(statusLook(status)), look);
    }

    void historyRingWraps()
    {
        NavigationHistory history;
        for (int i = 0; i < NavigationHistory::Size; ++i) {
            // The literal 10 also pins the ring's size. Adding 9 steps back one without going
            // negative: slot 0 has predecessor 9.
            QCOMPARE(history.entry(i).successor, (i + 1) % 10);
            QCOMPARE(history.entry(i).predecessor, (i + 9) % 10);
        }
        for (int i = 0; i < 11; ++i)
            history.recordVisit(QStringLiteral("0ID %1").arg(i), QString());
        // The eleventh visit overwrote the oldest.
        QCOMPARE(history.position(), 1);
        QCOMPARE(history.entry(0).nodeKey, QStringLiteral("0ID 10"));
        // Going back skips slot 0, which holds the node now shown, and lands on the visit before
        // it in slot 9.
        history.stepBack();
        QCOMPARE(history.position(), 9);
        QCOMPARE(history.nodeKeyAtPosition(), QStringLiteral("0ID 9"));
    }
};

ZELVIK_TEST(TestItemQuery)
#include "tst_itemquery.moc"
