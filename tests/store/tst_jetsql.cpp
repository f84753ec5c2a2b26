// The Jet SQL translator, the date forms and the text comparison behind NOCASE and LIKE.

#include "TestMain.h"
#include "store/engine/DbError.h"
#include "store/engine/JetDate.h"
#include "store/engine/JetSql.h"
#include "store/engine/JetTokenizer.h"
#include "store/engine/TextCompare.h"

#include <ctime>

using namespace zelvik::db;

// Checks the text rewriting and comparison functions by feeding them fixed inputs and comparing
// exact results. Qt Test pairs each slot with the slot of the same name plus _data: the latter
// fills a table, and the former runs once per row and fetches its values by column name, so names
// and types must agree in both. The class has no fields, so rows share nothing through it. The one
// piece of outside state is the process time zone, which the daylight saving test changes and puts
// back at its end.
class TestJetSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Expected text is compared character by character, so these rows also pin down what must
    // survive: the case of keywords, double blanks and the blank left in front of a replaced
    // operator, as in "jet_cat(a , b)".
    void translates_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("sqlite");

        QTest::newRow("top 1") << "select top 1 * from file"
                               << "select * from file LIMIT 1";
        // LIMIT belongs at the very end of a SQLite select, so the count is taken out after SELECT
        // and written again behind ORDER BY.
        QTest::newRow("top with order by") << "SELECT TOP 5 name FROM file ORDER BY name"
                                           << "SELECT name FROM file ORDER BY name LIMIT 5";
        QTest::newRow("top distinct") << "select distinct top 2 ext from file"
                                      << "select distinct ext from file LIMIT 2";
        // The limit ends up in front of the parenthesis that closes the subquery. Placed at the
        // end of the whole statement it would limit the single count row instead.
        QTest::newRow("top in a subquery")
            << "select count(*) from (select top 2 * from file) where 1"
            << "select count(*) from (select * from file LIMIT 2) where 1";
        // Adding 99 before the integer division rounds up: 5 percent of 30 rows is (150 + 99) /
        // 100 = 2, and of a single row 104 / 100 = 1. The query is repeated as the source of the
        // count, and the newline after it would end a line comment that would otherwise swallow
        // the closing parentheses.
        QTest::newRow("top percent")
            << "select top 5 percent * from file order by ID"
            << "select * from file order by ID LIMIT (SELECT (count(*) * 5 "
               "+ 99) / 100 FROM (select * from file order by ID\n))";
        // Only the select part is repeated for the count. The INTO clause has already moved to the
        // front as CREATE TABLE.
        QTest::newRow("top percent into a table")
            << "select top 50 percent name into t from file"
            << "CREATE TABLE t AS select name from file LIMIT (SELECT (count(*) * 50 + 99) / 100 "
               "FROM (select name from file\n))";
        QTest::newRow("top percent over 100 is left to SQLite")
            << "select top 101 percent * from file"
            << "select top 101 percent * from file";
        // No number follows, so the word is a column name and stays.
        QTest::newRow("top as a column name") << "select top from t"
                                              << "select top from t";
        QTest::newRow("delete star") << "delete * from FileRelation where ParentID=5"
                                     << "delete from FileRelation where ParentID=5";
        QTest::newRow("delete table star") << "DELETE FileRelation.* FROM FileRelation"
                                           << "DELETE FROM FileRelation";
        // Both rewrites apply in one statement: INTO moves to the front, and the condition still
        // has its false turned into 0.
        QTest::newRow("select into")
            << "SELECT * INTO tb5 FROM FileRelation WHERE delFlag = false and ParentID=5"
            << "CREATE TABLE tb5 AS SELECT * FROM FileRelation WHERE delFlag = 0 and ParentID=5";
        QTest::newRow("select into bracketed")
            << "SELECT ID INTO [my table] FROM file"
            << "CREATE TABLE \"my table\" AS SELECT ID FROM file";
        QTest::newRow("insert into is not select into")
            << "INSERT INTO FileRelation (ParentID,ChildID)  VALUES (5,101)"
            << "INSERT INTO FileRelation (ParentID,ChildID)  VALUES (5,101)";
        // Jet reads the month first, so this is 3 January. The result is quoted text running from
        // year down to second with fixed widths, and such text sorts in time order, which lets >
        // work on it.
        QTest::newRow("date literal") << "WHERE ImportDate > #1/3/2024#"
                                      << "WHERE ImportDate > '2024-01-03 00:00:00'";
        QTest::newRow("date and time") << "x = #12/31/2023 23:59:58#"
                                       << "x = '2023-12-31 23:59:58'";
        QTest::newRow("time pm") << "x = #1/3/2024 2:05 PM#"
                                 << "x = '2024-01-03 14:05:00'";
        QTest::newRow("iso date") << "x >= #2024-01-03#"
                                  << "x >= '2024-01-03 00:00:00'";
        QTest::newRow("two-digit year") << "x = #1/3/24#"
                                        << "x = '2024-01-03 00:00:00'";
        // 45 fits neither as a day nor as a month, so no order of the parts gives a date and the
        // text stays as it was, hash signs included.
        QTest::newRow("no date between #") << "x = #13/45/2024#"
                                           << "x = #13/45/2024#";
        QTest::newRow("true false") << "delFlag = True or delFlag=FALSE"
                                    << "delFlag = 1 or delFlag=0";
        QTest::newRow("qualified true is a name") << "t.true = x.false"
                                                  << "t.true = x.false";
        QTest::newRow("mod") << "status mod 10 = 1"
                             << "status % 10 = 1";
        // An operator needs an operand on its left. After SELECT there is none, so the word is
        // taken as a name.
        QTest::newRow("mod as a column") << "select mod from t"
                                         << "select mod from t";
        // In SQLite & is a bitwise operator on integers, hence the function call. A chain groups
        // from the left, so the first pair becomes the first argument of the outer call.
        QTest::newRow("ampersand") << "name & '.' & ext"
                                   << "jet_cat(jet_cat(name , '.') , ext)";
        QTest::newRow("brackets") << "[file].[my col] = 1"
                                  << "\"file\".\"my col\" = 1";
        // Within a double-quoted SQL name a quote is written twice, so the one in the brackets is
        // doubled.
        QTest::newRow("bracket with quote") << "[a\"b]"
                                            << "\"a\"\"b\"";
        // Jet allows double quotes around text, where SQL expects single ones. The apostrophe
        // inside then has to be doubled, or it would end the literal early.
        QTest::newRow("double-quoted text") << "name = \"it's\""
                                            << "name = 'it''s'";
        // The reverse case: a doubled double quote stands for one, and inside single quotes it
        // needs no doubling.
        QTest::newRow("doubled double quote") << "x = \"say \"\"hi\"\"\""
                                              << "x = 'say \"hi\"'";
        // An explicit COLLATE on the left operand governs the whole comparison in SQLite, so one
        // is enough although both sides are computed.
        QTest::newRow("left right functions")
            << "Left(name, 2) = Right(ext,1)"
            << "jet_left(name, 2) COLLATE NOCASE = jet_right(ext,1)";
        // Text computed on both sides compares without regard to case; a column brings its own
        // collation, and numbers need none.
        QTest::newRow("computed text compared") << "Trim(name) = 'x' and 'a' <> UCase(b)"
                                                << "Trim(name) COLLATE NOCASE = 'x' and 'a' "
                                                   "COLLATE NOCASE <> UCase(b)";
        QTest::newRow("column compared") << "name = Left(x, 1) and Len(a) = 2 and b.c = 'x'"
                                         << "name = jet_left(x, 1) and Len(a) = 2 and b.c = 'x'";
        // The collation has to follow the operand on the left, in front of NOT IN or BETWEEN,
        // because that operand decides how the list and the bounds are compared.
        QTest::newRow("computed text in a list")
            << "Trim(a) not in ('x') and Mid(b, 2) between 'a' and 'c'"
            << "Trim(a) COLLATE NOCASE not in ('x') and Mid(b, 2) "
               "COLLATE NOCASE between 'a' and 'c'";
        // Since + binds tighter than &, b + 1 is one operand, and the comparison stays outside the
        // calls. The parentheses from the source are kept around the inner call.
        QTest::newRow("concatenation binds after arithmetic")
            << "a & b + 1 & (c & d) = e"
            << "jet_cat(jet_cat(a , b + 1) , (jet_cat(c , d))) = e";
        // The C++ literal holds one backslash, Jet's integer division. Power binds tightest, then
        // the product, then the integer division, so everything after the backslash becomes the
        // second argument. The minus sign belongs to the exponent.
        QTest::newRow("integer division and power") << "a \\ 2 ^ -b * 3 = 1"
                                                    << "jet_intdiv(a , jet_pow(2 , -b) * 3) = 1";
        // Jet multiplies before it takes the remainder, while SQLite gives % and * equal rank from
        // the left. With 7, 2 and 3 Jet computes 7 mod 6 = 1, but 7 % 2 * 3 without the
        // parentheses would be 3.
        QTest::newRow("mod waits for a product") << "a mod b * c"
                                                 << "a % (b * c)";
        // Stored dates are text, so plain + and - would not move them by days. The call takes the
        // date, the sign and the amount. Successive steps nest from the left, and a product such
        // as 2 * 3 is one amount.
        QTest::newRow("date arithmetic")
            << "ImportDate > Date() - 7 and #1/3/2024# - 1 < Now() + 1.5 - 2 * 3"
            << "ImportDate > jet_datecalc(Date() , -1, 7) and jet_datecalc('2024-01-03 00:00:00' , "
               "-1, 1) "
               "< jet_datecalc(jet_datecalc(Now() , 1, 1.5) , -1, 2 * 3)";
        // No date function or date literal takes part here, so the operators stay plain.
        QTest::newRow("number arithmetic untouched") << "linknum = linknum + 1 - x"
                                                     << "linknum = linknum + 1 - x";
        // After an equals sign "on" is a value. The next row has it after a table name, where it
        // must remain the join keyword.
        QTest::newRow("yes/no words") << "delFlag = yes or delFlag = No or x = on or y = off"
                                      << "delFlag = 1 or delFlag = 0 or x = 1 or y = 0";
        QTest::newRow("on joins") << "a INNER JOIN b ON a.x = b.x"
                                  << "a INNER JOIN b ON a.x = b.x";
        // Jet's true is -1 but the translated value is 1, as in the rows above. The change applies
        // on either side of delFlag, also when it is qualified, while the -1 compared with n is an
        // ordinary number and must stay.
        QTest::newRow("true as Jet's -1") << "delFlag = -1 or -1 <> f.delFlag or n = -1"
                                          << "delFlag = 1 or 1 <> f.delFlag or n = -1";
        // Without a parenthesis behind it, LEFT is the join keyword and not the text function.
        QTest::newRow("left join untouched") << "a LEFT JOIN b ON a.x = b.x"
                                             << "a LEFT JOIN b ON a.x = b.x";
        QTest::newRow("distinctrow") << "SELECT DISTINCTROW name FROM file"
                                     << "SELECT DISTINCT name FROM file";
        // Literals and names are never rewritten.
        QTest::newRow("string untouched") << "name = 'true & mod #1/1/2000# [x] \"y\" -- z'"
                                          << "name = 'true & mod #1/1/2000# [x] \"y\" -- z'";
        QTest::newRow("name untouched") << "[true & mod]"
                                        << "\"true & mod\"";
        QTest::newRow("comment untouched") << "x = 1 -- true & mod"
                                           << "x = 1 -- true & mod";
        // The literal never closes, so all that follows counts as part of it and neither & nor
        // true is touched.
        QTest::newRow("unterminated string") << "name = 'abc & true"
                                             << "name = 'abc & true";
        QTest::newRow("unterminated bracket") << "[abc & true"
                                              << "[abc & true";
        QTest::newRow("newline inside string") << "x = 'a\ntrue'"
                                               << "x = 'a\ntrue'";
        // Letters outside ASCII must count as part of a name. Otherwise the left operand of &
        // would be cut in the middle of the word.
        QTest::newRow("non-ASCII name") << "Größe & 'ä'"
                                        << "jet_cat(Größe , 'ä')";
        QTest::newRow("empty") << ""
                               << "";
    }
    void translates()
    {
        QFETCH(QString, jet);
        QFETCH(QString, sqlite);
        QCOMPARE(translateJetSql(jet), sqlite);
    }

    // The list's filter: columns by their own names, "*" as a LIKE wildcard; nothing else.
    void translatesFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("qualified column") << "File.ID = 102 and [FileRelation].delFlag = 0"
                                          << "ID = 102 and delFlag = 0";
        // In a LIKE pattern * becomes %, and a pattern in double quotes goes through the same
        // change besides getting single quotes.
        QTest::newRow("star in a pattern") << "name like '*rep*' or ext LIKE \"p*\""
                                           << "name like '%rep%' or ext LIKE 'p%'";
        // A star counts as a wildcard only after LIKE. The % and _ already in a pattern pass
        // through unescaped, so they keep their SQL meaning.
        QTest::newRow("star elsewhere is literal") << "name = 'a*' and x like 'it''s _%'"
                                                   << "name = 'a*' and x like 'it''s _%'";
        QTest::newRow("question mark stays") << "name like '?odo'"
                                             << "name like '?odo'";
        // The qualifier is dropped inside the argument too, and the comparison still gets the
        // collation that computed text needs.
        QTest::newRow("function of a qualified column") << "UCase(file.name) = 'X'"
                                                        << "UCase(name) COLLATE NOCASE = 'X'";
    }
    void translatesFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, sqlite);
        QCOMPARE(translateJetFilter(filter), sqlite);
        // Queries keep SQL's LIKE and their qualified names.
        QVERIFY(!translateJetSql(filter).contains(u"'%rep%'"));
    }

    // Tokens joined give the text back, whatever it is.
    void tokensCoverTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("mixed") << "SELECT [a], \"b\", 'c''d', #1/1/2000#, 1.5e3 -- x\n/* y */ z";
        QTest::newRow("open comment") << "a /* b";
        QTest::newRow("lone quote") << "'";
        QTest::newRow("hashes") << "# # #";
        // This character takes four bytes in UTF-8 and two units in a QString, and both units have
        // to turn up again in the joined text.
        QTest::newRow("surrogates") << QString::fromUtf8("\xF0\x9F\x98\x80 x");
    }
    void tokensCoverTheText()
    {
        QFETCH(QString, text);
        QString joined;
        // A token's text is looked up in the source again, so a gap or an overlap between
        // neighbouring tokens would show in the joined string.
        for (const jet::Token &t : jet::tokenize(text))
            joined += jet::tokenText(text, t);
        QCOMPARE(joined, text);
    }

    void jetDates_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("stored"); // empty: not a date
        QTest::newRow("m/d/yyyy") << "1/3/2024"
                                  << "2024-01-03 00:00:00";
        QTest::newRow("blanks") << " 1/3/2024 "
                                << "2024-01-03 00:00:00";
        QTest::newRow("seconds") << "10/11/2024 9:08:07"
                                 << "2024-10-11 09:08:07";
        // Hour 12 is the first hour of each half of the day: with AM it becomes 0, and with PM, in
        // the next row, it stays 12.
        QTest::newRow("12 AM") << "1/3/2024 12:30 AM"
                               << "2024-01-03 00:30:00";
        QTest::newRow("12 PM") << "1/3/2024 12:30 PM"
                               << "2024-01-03 12:30:00";
        // Two-digit years are split between centuries: 30 gives 1930 here, while 24 gives 2024 in
        // the row with the short month name.
        QTest::newRow("1930") << "1/3/30"
                              << "1930-01-03 00:00:00";
        // A time without a date falls on 30 December 1899, day zero of Jet's date numbering.
        QTest::newRow("time only") << "14:30"
                                   << "1899-12-30 14:30:00";
        QTest::newRow("leap day") << "2/29/2024"
                                  << "2024-02-29 00:00:00";
        QTest::newRow("no leap day") << "2/29/2023"
                                     << "";
        // 13 cannot be a month, so day and month change places. The swap is a fallback only:
        // 1/3/2024 stays 3 January.
        QTest::newRow("day first where no month fits") << "13/1/2024"
                                                       << "2024-01-13 00:00:00";
        QTest::newRow("day and month both 13 and over") << "13/13/2024"
                                                        << "";
        QTest::newRow("month name first") << "Jan 3, 2024"
                                          << "2024-01-03 00:00:00";
        QTest::newRow("month name in full, time") << "january 3 2024 2:05 PM"
                                                  << "2024-01-03 14:05:00";
        QTest::newRow("day before month name") << "3 Sep 24"
                                               << "2024-09-03 00:00:00";
        QTest::newRow("dashes with month name") << "29-Feb-2024"
                                                << "2024-02-29 00:00:00";
        QTest::newRow("no such month") << "Jux 3, 2024"
                                       << "";
        // 2024 cannot serve as the day, and a missing day is not filled in with the first of the
        // month.
        QTest::newRow("month name, no day") << "Jan 2024"
                                            << "";
        QTest::newRow("hour 24") << "1/3/2024 24:00"
                                 << "";
        QTest::newRow("13 PM") << "1/3/2024 13:00 PM"
                               << "";
        QTest::newRow("words") << "yesterday"
                               << "";
        QTest::newRow("trailing junk") << "1/3/2024x"
                                       << "";
    }
    void jetDates()
    {
        QFETCH(QString, literal);
        QFETCH(QString, stored);
        const auto parts = jet::parseJetDateParts(literal);
        // A rejected literal gives an empty optional, which becomes a null QString. Qt treats null
        // and empty strings as equal, so it matches the empty text in the table.
        QCOMPARE(parts ? parts->storedText() : QString(), stored);
    }

    void dateTextRoundTrip()
    {
        const QDateTime t(QDate(2024, 3, 31), QTime(2, 30, 5));
        QCOMPARE(storedDateText(t), QStringLiteral("2024-03-31 02:30:05"));
        QCOMPARE(storedDateText(QDate(2024, 1, 3)), QStringLiteral("2024-01-03 00:00:00"));
        // Both readings return an optional, and value() throws if the text was not recognised. A
        // date without a time is read as midnight.
        QCOMPARE(parseStoredDate(u"2024-03-31 02:30:05").value(), t);
        QCOMPARE(parseStoredDate(u"2024-01-03").value(), QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
        // A day that does not exist is refused and not carried over into March. The Jet form is
        // refused as well, since stored text has just the year-first layout.
        QVERIFY(!parseStoredDate(u"2024-02-30 00:00:00"));
        QVERIFY(!parseStoredDate(u"1/3/2024"));
        // The Jet form pads neither month, day nor hour, only minutes and seconds, and a plain
        // date is written without a time.
        QCOMPARE(jetDateLiteral(t), QStringLiteral("#3/31/2024 2:30:05#"));
        QCOMPARE(jetDateLiteral(QDate(2024, 1, 3)), QStringLiteral("#1/3/2024#"));
        // What the program writes, the translator reads back to the same stored text.
        QCOMPARE(translateJetSql(jetDateLiteral(t)), QStringLiteral("'2024-03-31 02:30:05'"));
        QCOMPARE(jetTextLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    }

    // Dates read back carry the local offset of their day, also where the clocks change.
    void localTimeAcrossDaylightSaving()
    {
        // A null array means the variable was not set at all, which is different from being set to
        // nothing. The end of the test relies on that difference.
        const QByteArray oldTz = qgetenv("TZ");
        // The variable applies to the whole process, and tzset makes the C library read it again.
        qputenv("TZ", "Europe/Berlin");
        ::tzset();
        // Clocks in Berlin jump from 2:00 to 3:00 on 30 March 2031 and go back from 3:00 to 2:00
        // on 26 October. The times lie on either side of the first change and after the second,
        // outside the skipped and the repeated hour, so each names exactly one moment.
        for (const char *text :
             {"2031-07-15 12:00:00", "2031-01-15 23:59:59", "2031-03-30 01:30:00",
              "2031-03-30 03:30:00", "2031-10-26 04:00:00"}) {
            const auto parts = jet::parseStoredDateParts(QString::fromLatin1(text));
            QVERIFY(parts);
            const QDateTime value = parts->toDateTime();
            // Built by Qt from the same parts as local time, this is the yardstick for the
            // conversion in toDateTime.
            const QDateTime local(QDate(parts->year, parts->month, parts->day),
                                  QTime(parts->hour, parts->minute, parts->second));
            QCOMPARE(value, local);
            // QDateTime equality compares moments, so the offset is checked separately.
            QCOMPARE(value.offsetFromUtc(), local.offsetFromUtc());
            QCOMPARE(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     QString::fromLatin1(text));
            QCOMPARE(storedDateText(value), QString::fromLatin1(text));
        }
        // A UTC value is turned into local time before it is written: 10:00 plus the two hours of
        // Berlin summer time is 12:00.
        QCOMPARE(storedDateText(QDateTime(QDate(2031, 7, 15), QTime(10, 0), Qt::UTC)),
                 QStringLiteral("2031-07-15 12:00:00"));
        // An unset variable has to be removed again, because setting it to an empty value would
        // not restore the earlier state.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        ::tzset();
    }

    void compareNoCase_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("ascii") << "PDF"
                               << "pdf" << 0;
        QTest::newRow("umlaut") << "ÄPFEL"
                                << "äpfel" << 0;
        QTest::newRow("greek") << "ΣΟΦΙΑ"
                               << "σοφια" << 0;
        QTest::newRow("cyrillic") << "Привет"
                                  << "пРИВЕТ" << 0;
        // Order follows the folded letters. By raw bytes the capital B would come before the small
        // a and the sign would be reversed.
        QTest::newRow("order") << "apple"
                               << "Banana" << -1;
        QTest::newRow("prefix") << "abc"
                                << "ABCD" << -1;
        // Folding removes case but not accents, so these differ, and the accented letter sorts
        // after the plain one.
        QTest::newRow("different") << "é"
                                   << "e" << 1;
    }
    void compareNoCase()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        // Lengths are passed in bytes of UTF-8, not in characters.
        const int r = text::compareNoCase(x.constData(), x.size(), y.constData(), y.size());
        // This reduces the result to -1, 0 or 1, as only its sign is fixed. Swapping the arguments
        // must flip that sign, which an ordering needs for sorting.
        QCOMPARE((r > 0) - (r < 0), sign);
        const int back = text::compareNoCase(y.constData(), y.size(), x.constData(), x.size());
        QCOMPARE((back > 0) - (back < 0), -sign);
    }

    void invalidUtf8HasATotalOrder()
    {
        // The bytes ff and fe never occur in valid UTF-8. The letters before them are equal apart
        // from case, so the bad bytes decide. If both were read as one replacement character the
        // result would be 0, and different values would count as the same.
        const QByteArray a("a\xff");
        const QByteArray b("A\xfe");
        const int r = text::compareNoCase(a.constData(), a.size(), b.constData(), b.size());
        QVERIFY(r > 0);
        QCOMPARE(text::compareNoCase(a.constData(), a.size(), a.constData(), a.size()), 0);
    }

    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("match");
        QTest::newRow("percent") << "%brien%"
                                 << "Mr O'BRIEN jr" << true;
        QTest::newRow("underscore") << "r_port"
                                    << "Report" << true;
        QTest::newRow("underscore needs one") << "r_port"
                                              << "rport" << false;
        QTest::newRow("non-ascii case") << "%äpfel%"
                                        << "Grüne ÄPFEL" << true;
        // The letter takes two bytes in UTF-8, so _ has to step over a whole character and not
        // over one byte.
        QTest::newRow("underscore is one character") << "_"
                                                     << "ä" << true;
        // A pattern has to cover the whole value, and without a trailing % the d is left over.
        QTest::newRow("anchored") << "abc"
                                  << "abcd" << false;
        QTest::newRow("empty pattern") << ""
                                       << "" << true;
        QTest::newRow("only percent") << "%%"
                                      << "" << true;
        // The first c is at index 4 with text still after it, so the last % has to be stretched
        // until c is matched at index 10, the end.
        QTest::newRow("backtracking") << "%a%b%c"
                                      << "aXbXcXaXbXc" << true;
        QTest::newRow("no match") << "%a%b%c"
                                  << "aXbXd" << false;
        // The fragment search's substring way, and where it must give way to the general one.
        QTest::newRow("fragment in ascii text") << "%PORT%"
                                                << "a report" << true;
        QTest::newRow("fragment at the end") << "%rt%"
                                             << "report" << true;
        QTest::newRow("fragment longer than the text") << "%reports%"
                                                       << "report" << false;
        QTest::newRow("fragment found after a near miss") << "%rer%"
                                                          << "rerer" << true;
        // U+212A, the Kelvin sign, folds to an ASCII k. A search for the ASCII letter among the
        // bytes would miss it, so a value with such characters needs the general matcher.
        QTest::newRow("fragment in text whose letters fold to ascii")
            << "%kelvin%" << QString(QChar(0x212A)) + QStringLiteral("elvin") << true;
        QTest::newRow("fragment with a non-ascii letter") << "%Ä%"
                                                          << "bär" << true;
    }
    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(bool, match);
        const QByteArray p = pattern.toUtf8();
        const QByteArray v = value.toUtf8();
        QCOMPARE(text::likeMatch(p.constData(), p.size(), v.constData(), v.size()), match);
    }

    void likeEscape()
    {
        // With ! as escape character the % stands for itself. Read as a wildcard it would let the
        // pattern match 1000 too.
        const QByteArray p("100!%");
        const QByteArray yes("100%");
        const QByteArray no("1000");
        QVERIFY(text::likeMatch(p.constData(), p.size(), yes.constData(), yes.size(), U'!'));
        QVERIFY(!text::likeMatch(p.constData(), p.size(), no.constData(), no.size(), U'!'));
    }

    // A pathological pattern finishes (the matcher is never exponential).
    void likeIsNotExponential()
    {
        // The closing b does not occur in the value, so every attempt fails. A matcher that tried
        // each way of placing 200 letters among 5000 would not come to an end. No time is
        // measured; returning at all is the proof.
        const QByteArray p = QByteArray("%a").repeated(200) + "b";
        const QByteArray v = QByteArray("a").repeated(5000);
        QVERIFY(!text::likeMatch(p.constData(), p.size(), v.constData(), v.size()));
    }

    // A typed condition is one expression: what would let it leave the parentheses a wrapping
    // query puts around it is rejected; literals, names and closed comments are not counted.
    void oneExpression_data()
    {
        // The check has to know the same literals, names and comments as the tokenizer, since a
        // parenthesis or semicolon counts only outside them.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "ext = 'pdf'" << true;
        QTest::newRow("nested parentheses")
            << "(a = 1 or (b = 2)) and ID IN (SELECT ID FROM file)" << true;
        QTest::newRow("parentheses in a literal") << "name = ')' or name like '(%'" << true;
        QTest::newRow("parenthesis in a bracketed name") << "[odd)name] = 1" << true;
        QTest::newRow("parenthesis in a Jet text literal") << "name = \"a)b\"" << true;
        QTest::newRow("semicolon in a literal") << "name = 'a;b'" << true;
        QTest::newRow("closed comment") << "ext = 'pdf' /* ) ; */" << true;
        QTest::newRow("date literal") << "ImportDate > #1/3/2024#" << true;
        QTest::newRow("closes the wrapping parenthesis")
            << "1=0\n) UNION ALL SELECT * FROM file WHERE (1=1" << false;
        // Opening and closing parentheses are equal in number here, so counting totals is not
        // enough: the depth must not fall below zero at any point.
        QTest::newRow("closes and reopens") << "1=1) OR (1=1" << false;
        QTest::newRow("unclosed parenthesis") << "(1=1" << false;
        // Set inside parentheses, the comment would swallow the closing one that the wrapping
        // query adds on the same line.
        QTest::newRow("line comment hides what follows") << "1=1 -- )" << false;
        QTest::newRow("open block comment") << "1=1 /* )" << false;
        QTest::newRow("semicolon") << "1=1; DELETE FROM file" << false;
        QTest::newRow("semicolon inside parentheses") << "(1=1; DELETE FROM file)" << false;
        // The quote stays open, so the literal would run on into the text of the wrapping query.
        QTest::newRow("open text literal") << "name = 'a) or (1=1" << false;
        QTest::newRow("open bracketed name") << "[name) or (1=1" << false;
    }
    void oneExpression()
    {
        QFETCH(QString, condition);
        QFETCH(bool, accepted);
        try {
            // Rejection is reported by throwing DbError, so the line after the call is reached
            // only for an accepted condition, and the handler only for a refused one.
            requireOneExpression(condition);
            QVERIFY2(accepted, "accepted");
        } catch (const DbError &e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            // The description has a fixed beginning followed by the reason, and only the beginning
            // is compared.
            QVERIFY(e.description().startsWith(
                QStringLiteral("The condition must be one expression: ")));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file and not
// in a header.
ZELVIK_TEST(TestJetSql)
#include "tst_jetsql.moc"
