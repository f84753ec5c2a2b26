// The search's condition text: the pieces, their fixed order, the literals values reach SQL as,
// and which box texts count as whole numbers.
#include "TestMain.h"
#include "metadata/SearchCondition.h"

#include <QtTest>

using namespace zelvik;
using metadata::SearchCriteria;

// Makes SearchCriteria known to QVariant, so that a table column can carry a whole criteria object
// from a _data function to QFETCH.
Q_DECLARE_METATYPE(SearchCriteria)

class TestSearchCondition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs condition() once for each row built here. The texts are compared character by
    // character, blanks included: the pieces are joined by " AND ", and a piece with blanks of its
    // own leaves two, as in " ParentID=12  AND  type = 'FIL' ".
    void condition_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<SearchCriteria>("criteria");
        QTest::addColumn<QString>("expected");

        SearchCriteria none;
        QTest::newRow("nothing chosen") << QString() << none << QString();

        SearchCriteria files;
        files.type = QStringLiteral("Files");
        QTest::newRow("collection and files")
            << " ParentID=12 " << files << " ParentID=12  AND  type = 'FIL' ";

        SearchCriteria notYet;
        // These two choices are set but give no piece, so the status does not narrow the search at
        // all.
        notYet.readingStatus = QStringLiteral("Not yet");
        notYet.quality = QStringLiteral("Not good");
        QTest::newRow("not yet and not good add nothing") << QString() << notYet << QString();

        SearchCriteria waiting;
        // The reading status is the units digit and the quality the tens digit: a status of 31
        // meets both pieces, 21 only the first.
        waiting.readingStatus = QStringLiteral("Waiting");
        waiting.quality = QStringLiteral("Important");
        QTest::newRow("waiting and important")
            << QString() << waiting << " status mod 10 = 1  AND  status >=30 and status < 40 ";

        SearchCriteria link;
        link.linkOperator = QStringLiteral(">");
        link.linkNumber = 1;
        QTest::newRow("link number") << QString() << link << " linknum >1 ";

        SearchCriteria quote;
        // Doubling the quote keeps it inside the SQL literal, which would otherwise end after the
        // O.
        quote.fragments[0] = QStringLiteral("O'Brien");
        QTest::newRow("quote doubled") << QString() << quote << "name like '%O''Brien%' ";

        SearchCriteria percent;
        // The typed % is escaped to match itself, while the outer two stay wildcards.
        percent.fragments[0] = QStringLiteral("50%");
        QTest::newRow("percent escaped")
            << QString() << percent << "name like '%50\\%%' ESCAPE '\\' ";

        SearchCriteria underscore;
        // Once an ESCAPE clause is needed, a typed backslash must be escaped too: a_b\c becomes
        // a\_b\\c.
        underscore.fragments[2] = QStringLiteral("a_b\\c");
        QTest::newRow("underscore and backslash escaped")
            << QString() << underscore << "subject like '%a\\_b\\\\c%' ESCAPE '\\' ";

        SearchCriteria backslash;
        // Without % or _ there is no ESCAPE clause, so the backslash must stay single.
        backslash.fragments[0] = QStringLiteral("C:\\docs; *.pdf?");
        QTest::newRow("no wildcard: as typed")
            << QString() << backslash << "name like '%C:\\docs; *.pdf?%' ";

        SearchCriteria dates;
        dates.dateField = QStringLiteral("Import Date");
        dates.from = QDate(2024, 1, 2);
        // The end time of 23:59:59 keeps items imported during 5 January in the range; a bare date
        // would stop at its midnight.
        dates.to = QDate(2024, 1, 5);
        QTest::newRow("date range to the end of its last day")
            << QString() << dates
            << " ImportDate >= #1/2/2024# and ImportDate <=#1/5/2024 23:59:59# ";

        SearchCriteria all;
        all.type = QStringLiteral("notes");
        // Each fragment holds its own index, so the expected text shows which column an index
        // feeds: 0 is name, 7 is note.
        for (int i = 0; i < 8; ++i)
            all.fragments[size_t(i)] = QString::number(i);
        all.readingStatus = QStringLiteral("peruse");
        all.quality = QStringLiteral("Good");
        all.linkOperator = QStringLiteral("<");
        all.linkNumber = -2;
        all.dateField = QStringLiteral("Create Date");
        all.from = QDate(2023, 12, 31);
        all.to = QDate(2024, 2, 29);
        all.id = 42;
        QTest::newRow("every piece in the fixed order")
            << " ParentID=3 " << all
            << " ParentID=3  AND  type = 'NOT'  AND name like '%0%'  AND author like '%1%'  AND "
               "subject like '%2%'  AND keywords like '%3%'  AND publisher like '%4%'  AND "
               "abstract like '%5%'  AND comments like '%6%'  AND note like '%7%'  AND "
               " status mod 10 = 3  AND  status >=20 and status < 30  AND  linknum <-2  AND "
               " CreateDate >= #12/31/2023# and CreateDate <=#2/29/2024 23:59:59#  AND ID = 42";

        SearchCriteria modify;
        // This caption maps to FileModifyDate, not just to itself without the blank. Equal dates
        // still cover the whole day.
        modify.dateField = QStringLiteral("Modify Date");
        modify.from = QDate(2024, 1, 1);
        modify.to = QDate(2024, 1, 1);
        modify.id = 7;
        QTest::newRow("modify date and ID")
            << QString() << modify
            << " FileModifyDate >= #1/1/2024# and FileModifyDate <=#1/1/2024 23:59:59#  AND ID = 7";
    }
    void condition()
    {
        QFETCH(QString, place);
        QFETCH(SearchCriteria, criteria);
        QFETCH(QString, expected);
        QCOMPARE(metadata::searchCondition(place, criteria), expected);
    }

    void wholeNumber_data()
    {
        // An empty box is valid but has no value (ok true, present false); a refused text has ok
        // false.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("value");
        QTest::newRow("empty") << "" << true << false << qint64(0);
        QTest::newRow("blanks") << "   " << true << false << qint64(0);
        QTest::newRow("digits") << "12" << true << true << qint64(12);
        QTest::newRow("blanks around") << " 7 " << true << true << qint64(7);
        QTest::newRow("signed") << "-3" << true << true << qint64(-3);
        QTest::newRow("leading zeros") << "007" << true << true << qint64(7);
        QTest::newRow("letters") << "abc" << false << false << qint64(0);
        QTest::newRow("fraction") << "1.5" << false << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << false << qint64(0);
        // The text must be refused as a whole, not read as 1 up to the first blank.
        QTest::newRow("SQL after it") << "1 or 1=1" << false << false << qint64(0);
        // The number exceeds the range of qint64 and is refused, not clipped.
        QTest::newRow("too large") << "99999999999999999999" << false << false << qint64(0);
        QTest::newRow("other digits") << QStringLiteral("١٢") << false << false << qint64(0);
    }
    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, present);
        QFETCH(qint64, value);
        // Starting from the opposite of the expected flag makes the test fail if wholeNumber
        // leaves it unset.
        bool isOk = !ok;
        const std::optional<qint64> number = metadata::wholeNumber(text, isOk);
        QCOMPARE(isOk, ok);
        QCOMPARE(number.has_value(), present);
        // An empty optional must not be dereferenced.
        if (present)
            QCOMPARE(*number, value);
    }
};

ZELVIK_TEST(TestSearchCondition)
#include "tst_searchcondition.moc"
