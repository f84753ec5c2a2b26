/*
 * Provides SQL date functions to a SQLite connection. The callbacks read their arguments into
 * DateParts or numbers, compute on whole days or seconds, and set a result on the context.
 * Returning without setting one leaves SQL null, which is how null arguments come out, while bad
 * arguments go to invalidCall or typeMismatch. The table at the end binds names and argument
 * counts to callbacks, and optional arguments are tested against argc before they are read.
 */
#include "store/engine/JetFunctionSupport.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <iterator>

namespace zelvik::db::jet {

namespace {

QString lowerArg(sqlite3_value *v)
{
    return qstringArg(v).trimmed().toLower();
}

// 1 (the first day of the week) to 7; `firstDay` 1 = Sunday ... 7 = Saturday.
int weekday(const DateParts &p, int firstDay)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder puts Sunday at 0. With Monday as
    // first day (2), a Sunday gives (1 - 2 + 7) % 7 + 1 = 7; adding 7 keeps the dividend from
    // going negative.
    const int sundayBased = QDate(p.year, p.month, p.day).dayOfWeek() % 7 + 1; // Sunday = 1
    return (sundayBased - firstDay + 7) % 7 + 1;
}

// The first-day-of-week argument (0 = the system's: Sunday), or 0 when out of range.
int firstDayArg(int argc, sqlite3_value **argv, int at)
{
    if (argc <= at || isNull(argv[at]))
        return 1;
    const qint64 v = sqlite3_value_int64(argv[at]);
    if (v < 0 || v > 7)
        return 0;
    // The system setting 0 is mapped to 1, which leaves 0 free as the error value that callers
    // test for.
    return v == 0 ? 1 : int(v);
}

void weekdayFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto p = dateArg(argv[0]);
    if (!p)
        return;
    const int firstDay = firstDayArg(argc, argv, 1);
    if (firstDay == 0)
        return invalidCall(ctx, "Weekday");
    sqlite3_result_int(ctx, weekday(*p, firstDay));
}

// Week of the year: week 1 holds January 1 (firstWeek 1), or is the first with four days of
// the year (2), or the first whole week (3); days before week 1 belong to last year's weeks.
int weekOfYear(const DateParts &p, int firstDay, int firstWeek)
{
    const auto weekOneStart = [&](int year) {
        const DateParts jan1{year, 1, 1};
        const qint64 day = QDate(year, 1, 1).toJulianDay();
        const int before = weekday(jan1, firstDay) - 1; // days of that week before January 1
        // More than three days before January 1 leave fewer than four in the new year, so week 1
        // starts a week later. January 1, 2021 is a Friday: with Sunday first, before is 5 and
        // week 1 starts on January 3.
        if (firstWeek == 2 && before > 3)
            return day - before + 7;
        if (firstWeek == 3 && before > 0)
            return day - before + 7;
        return day - before;
    };
    const qint64 day = QDate(p.year, p.month, p.day).toJulianDay();
    qint64 start = weekOneStart(p.year);
    // January 1, 2021 under that rule lies before week 1, so it is counted from December 29, 2019,
    // 369 days earlier, and gives week 53.
    if (day < start)
        start = weekOneStart(p.year - 1);
    return int((day - start) / 7 + 1);
}

void datePartFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    const QString interval = lowerArg(argv[0]);
    const auto p = dateArg(argv[1]);
    if (!p)
        return;
    const int firstDay = firstDayArg(argc, argv, 2);
    const int firstWeek = argc > 3 && !isNull(argv[3]) ? int(sqlite3_value_int64(argv[3])) : 1;
    if (firstDay == 0 || firstWeek < 0 || firstWeek > 3)
        return invalidCall(ctx, "DatePart");
    int v = 0;
    // The interval is already trimmed and in lower case. "m" is the month, so minutes are "n", and
    // "y" is the day of the year while "yyyy" is the year.
    if (interval == u"yyyy")
        v = p->year;
    else if (interval == u"q")
        v = (p->month - 1) / 3 + 1;
    else if (interval == u"m")
        v = p->month;
    else if (interval == u"y")
        v = QDate(p->year, p->month, p->day).dayOfYear();
    else if (interval == u"d")
        v = p->day;
    else if (interval == u"w")
        v = weekday(*p, firstDay);
    else if (interval == u"ww")
        v = weekOfYear(*p, firstDay, firstWeek == 0 ? 1 : firstWeek);
    else if (interval == u"h")
        v = p->hour;
    else if (interval == u"n")
        v = p->minute;
    else if (interval == u"s")
        v = p->second;
    else
        return invalidCall(ctx, "DatePart");
    sqlite3_result_int(ctx, v);
}

void dateSerialFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return;
    const qint64 year = sqlite3_value_int64(argv[0]);
    const qint64 month = sqlite3_value_int64(argv[1]);
    const qint64 day = sqlite3_value_int64(argv[2]);
    // The bounds allow about ten thousand years of carry either way and keep the month within int
    // for the cast below.
    if (year < 0 || year > 9999 || std::abs(month) > 120000 || std::abs(day) > 3650000)
        return invalidCall(ctx, "DateSerial");
    // Months and days out of range carry over, as Jet's DateSerial(2024, 13, 0) does.
    const int y = int(year < 30 ? 2000 + year : year < 100 ? 1900 + year : year);
    // Starting from January 1 means addMonths never has to shorten a day such as the 31st. For
    // (2024, 13, 0), twelve months lead to January 1, 2025, and day - 1 steps back to December 31,
    // 2024.
    const QDate d = QDate(y, 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    if (!d.isValid())
        return;
    resultDate(ctx, DateParts{d.year(), d.month(), d.day()});
}

// DateValue: the day alone; CDate: the date and time.
template <bool DayOnly> void dateValueFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    auto p = dateArg(argv[0]);
    // Null stays null, but a value that cannot be read as a date is an error here, unlike in
    // Weekday and DatePart, which return null.
    if (!p)
        return typeMismatch(ctx, DayOnly ? "DateValue" : "CDate");
    if (DayOnly)
        p->hour = p->minute = p->second = 0;
    resultDate(ctx, *p);
}

// d + n, d - n (days, a fraction being part of a day): a date; d - e: the days between them.
void dateCalcFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[2]))
        return;
    // The middle argument carries the operator, as the expression rewriter writes it: d - 3
    // arrives as (d, -1, 3).
    const bool minus = sqlite3_value_int64(argv[1]) < 0;
    const auto numberOf = [](sqlite3_value *v) -> std::optional<double> {
        // The numeric type also accepts text that looks like a number, so '3' counts as 3.
        const int type = sqlite3_value_numeric_type(v);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_value_double(v);
        return std::nullopt;
    };
    const auto asDate = [](sqlite3_value *v) -> std::optional<DateParts> {
        // Text alone is tried as a date, so a plain number stays a number of days.
        return sqlite3_value_type(v) == SQLITE_TEXT ? dateArg(v) : std::nullopt;
    };
    const auto a = asDate(argv[0]);
    const auto b = asDate(argv[2]);
    const auto shifted = [ctx](const DateParts &d, double days) {
        if (!std::isfinite(days) || std::fabs(days) > 3.7e6)
            return; // beyond the calendar: null
        // Rounding to whole seconds absorbs binary fractions: a third of a day gives 28800
        // seconds, not 28799. The finite test above is needed because llround has no defined
        // result for infinity.
        resultDate(ctx, DateParts::fromSeconds(d.toSeconds() + std::llround(days * 86400.0)));
    };
    if (a && b) {
        if (!minus)
            return typeMismatch(ctx, "+");
        // Times count as fractions, so January 2 at 12:00 minus January 1 at 0:00 is 1.5.
        sqlite3_result_double(ctx, double(a->toSeconds() - b->toSeconds()) / 86400.0);
    } else if (a) {
        const auto n = numberOf(argv[2]);
        if (!n)
            return typeMismatch(ctx, minus ? "-" : "+");
        shifted(*a, minus ? -*n : *n);
    } else if (b && !minus) {
        const auto n = numberOf(argv[0]);
        if (!n)
            return typeMismatch(ctx, "+");
        shifted(*b, *n);
    } else {
        // Neither a date (a date column holding no date, a number minus a date): as numbers.
        const auto x = numberOf(argv[0]);
        // For a number minus a date, the date becomes its day count from kJetDayZero, and the
        // result is a plain number.
        const auto y =
            b ? std::optional<double>(double(b->toSeconds() - kJetDayZero.toSeconds()) / 86400.0)
              : numberOf(argv[2]);
        if (!x || !y)
            return typeMismatch(ctx, minus ? "-" : "+");
        sqlite3_result_double(ctx, minus ? *x - *y : *x + *y);
    }
}

void formatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    // A missing pattern and a null one are treated alike, as a null string.
    const QString pattern = argc > 1 && !isNull(argv[1]) ? qstringArg(argv[1]) : QString();
    if (pattern.size() > 256)
        return invalidCall(ctx, "Format");
    resultString(ctx, formatJetValue(argv[0], pattern));
}

// SQLite picks a function by name and argument count, so optional arguments need a row for each
// count. The jet_datecalc row serves the calls that the expression rewriter writes.
const Registration kDateFunctions[] = {
    {"weekday", 1, weekdayFunction, true},
    {"weekday", 2, weekdayFunction, true},
    {"datepart", 2, datePartFunction, true},
    {"datepart", 3, datePartFunction, true},
    {"datepart", 4, datePartFunction, true},
    {"dateserial", 3, dateSerialFunction, true},
    {"datevalue", 1, dateValueFunction<true>, true},
    {"cdate", 1, dateValueFunction<false>, true},
    {"format", 1, formatFunction, true},
    {"format", 2, formatFunction, true},
    {"jet_datecalc", 3, dateCalcFunction, true},
};

} // namespace

int registerDateFunctions(sqlite3 *db)
{
    return registerFunctions(db, kDateFunctions, std::size(kDateFunctions));
}

} // namespace zelvik::db::jet
