/*
 * Gives an SQLite connection the functions and the text comparison of Jet queries, replacing
 * built-ins such as LIKE and upper and adding others such as Mid, InStr and DateDiff. SQLite calls
 * the handlers through kFunctions, which registerJetFunctions installs between the NOCASE
 * collation and the conversion and date functions. The handlers read arguments through helpers
 * such as utf8 and dateArg, and positions in text are counted in code points, not bytes. A handler
 * that returns without setting a result yields NULL, which is how null input passes through.
 */
#include "store/engine/JetFunctions.h"
#include "store/engine/JetDate.h"
#include "store/engine/JetFunctionSupport.h"
#include "store/engine/TextCompare.h"

#include <QDateTime>
#include <QString>
#include <cmath>
#include <sqlite3.h>
#include <string>

namespace zelvik::db::jet {

namespace {

using text::nextCodePoint;

// Byte offset of code point number `count` (from 0) in the text, or its size.
qsizetype offsetOfCodePoint(const Utf8Arg &s, qint64 count)
{
    // nextCodePoint moves p forward, so the result lies on a character boundary: in "éa", where é
    // takes two bytes, count 1 gives offset 2. A count of zero or less gives 0.
    const char *p = s.data;
    const char *end = s.data + s.size;
    while (count > 0 && p < end) {
        nextCodePoint(p, end);
        --count;
    }
    return p - s.data;
}

qint64 codePointCount(const Utf8Arg &s)
{
    const char *p = s.data;
    const char *end = s.data + s.size;
    qint64 n = 0;
    while (p < end) {
        nextCodePoint(p, end);
        ++n;
    }
    return n;
}

// Keeps one element per code point, folded or not, so an index found in the result is also a
// character position in the source text.
std::u32string foldedCodePoints(const Utf8Arg &s, bool fold)
{
    std::u32string out;
    const char *p = s.data;
    const char *end = s.data + s.size;
    while (p < end) {
        char32_t c = nextCodePoint(p, end);
        // Values from 0x110000 up lie outside Unicode and are kept unfolded.
        if (fold && c < 0x110000)
            c = QChar::toCaseFolded(c);
        out.push_back(c);
    }
    return out;
}

// ---- collation and LIKE ----

int noCaseCollation(void *, int aLength, const void *a, int bLength, const void *b)
{
    // SQLite passes lengths in bytes and does not promise a closing zero byte, so both lengths go
    // along.
    return text::compareNoCase(static_cast<const char *>(a), aLength, static_cast<const char *>(b),
                               bLength);
}

// SQLite turns "value LIKE pattern" into like(pattern, value), so the pattern is argv[0]; an
// ESCAPE clause adds the third argument.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2])))
        return; // NULL
    char32_t escape = 0;
    if (argc == 3) {
        const Utf8Arg e = utf8(argv[2]);
        const char *p = e.data;
        const char *end = e.data + e.size;
        // Reading one code point must land exactly on the end, which also admits an escape
        // character of several bytes. The test moves p, so p is set back before the character is
        // read.
        if (e.size == 0 || (nextCodePoint(p, end), p != end)) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        p = e.data;
        escape = nextCodePoint(p, end);
    }
    const Utf8Arg pattern = utf8(argv[0]);
    // As SQLite's own LIKE: a pattern longer than the connection's limit is refused, so a
    // query cannot spend hours matching.
    if (pattern.size >
        sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const Utf8Arg value = utf8(argv[1]);
    sqlite3_result_int(ctx,
                       text::likeMatch(pattern.data, pattern.size, value.data, value.size, escape));
}

// QString also maps letters beyond ASCII, which SQLite's built-in upper leaves alone: é becomes É.
void upperFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    const Utf8Arg s = utf8(argv[0]);
    resultString(ctx, QString::fromUtf8(s.data, s.size).toUpper());
}

void lowerFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    const Utf8Arg s = utf8(argv[0]);
    resultString(ctx, QString::fromUtf8(s.data, s.size).toLower());
}

// ---- text functions ----

void lenFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    // A character outside the basic plane counts as 1 here, where QString::size would give 2.
    sqlite3_result_int64(ctx, codePointCount(utf8(argv[0])));
}

void leftFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return;
    const qint64 n = sqlite3_value_int64(argv[1]);
    // 0 gives an empty text and a number beyond the length gives the whole text; only a negative
    // one is an error.
    if (n < 0)
        return invalidCall(ctx, "Left");
    const Utf8Arg s = utf8(argv[0]);
    resultUtf8(ctx, s.data, offsetOfCodePoint(s, n));
}

void rightFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return;
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return invalidCall(ctx, "Right");
    const Utf8Arg s = utf8(argv[0]);
    // UTF-8 is walked from the front, so the last n characters are found by skipping total - n:
    // for "résumé" and 2, skipping 6 - 2 = 4 leaves "mé".
    const qint64 total = codePointCount(s);
    const qsizetype from = offsetOfCodePoint(s, n >= total ? 0 : total - n);
    resultUtf8(ctx, s.data + from, s.size - from);
}

void midFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2])))
        return;
    const qint64 start = sqlite3_value_int64(argv[1]);
    // -1 stands for a length that was not given and means up to the end; a negative length from
    // the query itself is refused below.
    const qint64 length = argc == 3 ? sqlite3_value_int64(argv[2]) : -1;
    if (start < 1 || (argc == 3 && length < 0))
        return invalidCall(ctx, "Mid");
    const Utf8Arg s = utf8(argv[0]);
    // Start counts from 1: Mid("abcdef", 2, 3) skips one character and takes three of "bcdef",
    // giving "bcd". A start past the end gives an empty text, not an error.
    const qsizetype from = offsetOfCodePoint(s, start - 1);
    const Utf8Arg rest{s.data + from, s.size - from};
    const qsizetype size = length < 0 ? rest.size : offsetOfCodePoint(rest, length);
    resultUtf8(ctx, rest.data, size);
}

void instrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // InStr(s1, s2) or InStr(start, s1, s2[, compare]); compare 0 = exact, otherwise by text.
    int first = 0;
    // The two-argument form searches from the first character and ignores case; a null compare
    // argument also leaves case ignored.
    qint64 start = 1;
    bool fold = true;
    if (argc >= 3) {
        if (isNull(argv[0]))
            return;
        start = sqlite3_value_int64(argv[0]);
        if (start < 1)
            return invalidCall(ctx, "InStr");
        first = 1;
        if (argc == 4 && !isNull(argv[3]))
            fold = sqlite3_value_int64(argv[3]) != 0;
    }
    if (isNull(argv[first]) || isNull(argv[first + 1]))
        return;
    const std::u32string haystack = foldedCodePoints(utf8(argv[first]), fold);
    const std::u32string needle = foldedCodePoints(utf8(argv[first + 1]), fold);
    // An empty needle may still match one place past the last character; for other needles a start
    // there has nothing left to search.
    if (start > qint64(haystack.size()) + (needle.empty() ? 1 : 0)) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // find counts from 0 and InStr from 1: for start 3 and "b" in "abcabc" it searches from index
    // 2, finds 4 and returns 5.
    const size_t at = haystack.find(needle, size_t(start - 1));
    sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : qint64(at) + 1);
}

// Null counts as false, so IIf then takes its third argument. Text goes through SQLite's numeric
// conversion: "2x" counts as 2 and is true, "abc" as 0 and is false.
bool isTrue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    default:
        return sqlite3_value_double(v) != 0.0;
    }
}

void iifFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, isTrue(argv[0]) ? argv[1] : argv[2]);
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc == 2)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// ---- dates ----

void nowFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultDate(ctx, DateParts::fromDateTime(QDateTime::currentDateTime()));
}

void dateFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDate today = QDate::currentDate();
    resultDate(ctx, DateParts{today.year(), today.month(), today.day()});
}

// The pointer to member picks the field at compile time, so one body serves year to second. Null,
// or a text that is no date, gives NULL.
template <int DateParts::*Field>
void datePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (auto p = dateArg(argv[0]))
        sqlite3_result_int(ctx, (*p).*Field);
}

QString intervalArg(sqlite3_value *v)
{
    const Utf8Arg s = utf8(v);
    return QString::fromUtf8(s.data, s.size).trimmed().toLower();
}

// Calendar units move the day and keep the time of day. h, n and s go through seconds and can
// cross midnight: 23:30 plus 1 h is 00:30 on the next day.
void dateAddFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return;
    const QString interval = intervalArg(argv[0]);
    const double number = sqlite3_value_double(argv[1]);
    const auto date = dateArg(argv[2]);
    if (!date)
        return;
    if (!std::isfinite(number) || std::fabs(number) > 1.0e9)
        return invalidCall(ctx, "DateAdd");
    // The fraction is cut toward zero, so 1.9 adds 1 and -1.9 takes off 1. The range check has to
    // come first, since infinity and NaN have no integer value.
    const qint64 n = qint64(std::trunc(number));
    DateParts p = *date;
    const QDate d(p.year, p.month, p.day);
    QDate moved;
    if (interval == u"yyyy") {
        moved = d.addYears(int(n));
    } else if (interval == u"q" || interval == u"m") {
        // When the target month lacks the day, Qt takes its last one: 31 January plus 1 m gives 28
        // or 29 February.
        moved = d.addMonths(int(n * (interval == u"q" ? 3 : 1)));
    } else if (interval == u"y" || interval == u"d" || interval == u"w") {
        moved = d.addDays(n);
    } else if (interval == u"ww") {
        moved = d.addDays(n * 7);
    } else if (interval == u"h" || interval == u"n" || interval == u"s") {
        const qint64 unit = interval == u"h" ? 3600 : interval == u"n" ? 60 : 1;
        resultDate(ctx, DateParts::fromSeconds(p.toSeconds() + n * unit));
        return;
    } else {
        return invalidCall(ctx, "DateAdd");
    }
    if (!moved.isValid())
        return;
    p.year = moved.year();
    p.month = moved.month();
    p.day = moved.day();
    resultDate(ctx, p);
}

// Rounds down where C++ division cuts toward zero: -1 / 60 is 0 with a remainder and unlike signs,
// so the result is -1. Without this, the seconds just before and just after zero would fall into
// the same minute.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Units other than w count the boundaries crossed, not the time elapsed: 10:59 to 11:01 is 1 h,
// and 31 December to 1 January is 1 yyyy. The result is negative when the second date is the
// earlier one.
void dateDiffFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return;
    const QString interval = intervalArg(argv[0]);
    const auto a = dateArg(argv[1]);
    const auto b = dateArg(argv[2]);
    if (!a || !b)
        return;
    const qint64 dayA = QDate(a->year, a->month, a->day).toJulianDay();
    const qint64 dayB = QDate(b->year, b->month, b->day).toJulianDay();
    const qint64 secA = a->toSeconds();
    const qint64 secB = b->toSeconds();
    qint64 result = 0;
    if (interval == u"yyyy") {
        result = b->year - a->year;
    } else if (interval == u"q") {
        // Numbers the quarters through the years: December 2023 is 2023 * 4 + 3 = 8095 and January
        // 2024 is 8096, so the difference is 1.
        result = (b->year * 4 + (b->month - 1) / 3) - (a->year * 4 + (a->month - 1) / 3);
    } else if (interval == u"m") {
        result = (b->year * 12 + b->month) - (a->year * 12 + a->month);
    } else if (interval == u"y" || interval == u"d") {
        result = dayB - dayA;
    } else if (interval == u"w") {
        // Full spans of seven days, whatever the weekday: 10 days give 1 and -10 give -1.
        result = (dayB - dayA) / 7;
    } else if (interval == u"ww") {
        // Julian day 0 is a Monday: (day + 1) / 7 numbers the weeks beginning on Sunday.
        result = floorDiv(dayB + 1, 7) - floorDiv(dayA + 1, 7);
    } else if (interval == u"h") {
        result = floorDiv(secB, 3600) - floorDiv(secA, 3600);
    } else if (interval == u"n") {
        result = floorDiv(secB, 60) - floorDiv(secA, 60);
    } else if (interval == u"s") {
        result = secB - secA;
    } else {
        return invalidCall(ctx, "DateDiff");
    }
    sqlite3_result_int64(ctx, result);
}

// SQLite picks a function by name and argument count, so optional arguments need a row for each
// count accepted. now and date are marked not deterministic because their result changes with the
// clock.
const Registration kFunctions[] = {
    {"like", 2, likeFunction, true},
    {"like", 3, likeFunction, true},
    {"upper", 1, upperFunction, true},
    {"lower", 1, lowerFunction, true},
    {"ucase", 1, upperFunction, true},
    {"lcase", 1, lowerFunction, true},
    {"len", 1, lenFunction, true},
    {"jet_left", 2, leftFunction, true},
    {"jet_right", 2, rightFunction, true},
    {"mid", 2, midFunction, true},
    {"mid", 3, midFunction, true},
    {"instr", 2, instrFunction, true},
    {"instr", 3, instrFunction, true},
    {"instr", 4, instrFunction, true},
    {"iif", 3, iifFunction, true},
    {"nz", 1, nzFunction, true},
    {"nz", 2, nzFunction, true},
    {"now", 0, nowFunction, false},
    {"date", 0, dateFunction, false},
    {"year", 1, datePartFunction<&DateParts::year>, true},
    {"month", 1, datePartFunction<&DateParts::month>, true},
    {"day", 1, datePartFunction<&DateParts::day>, true},
    {"hour", 1, datePartFunction<&DateParts::hour>, true},
    {"minute", 1, datePartFunction<&DateParts::minute>, true},
    {"second", 1, datePartFunction<&DateParts::second>, true},
    {"dateadd", 3, dateAddFunction, true},
    {"datediff", 3, dateDiffFunction, true},
    {"datediff", 4, dateDiffFunction, true},
    {"datediff", 5, dateDiffFunction, true},
};

} // namespace

// Works on one connection, so a new connection needs its own call before it runs translated
// queries. Indexes on NOCASE columns are ordered by this collation, so connections to the same
// database must agree on it. The first failing step ends the work and its code is returned; what
// was registered before it stays.
int registerJetFunctions(sqlite3 *db)
{
    int rc =
        sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, noCaseCollation, nullptr);
    if (rc == SQLITE_OK)
        rc = registerFunctions(db, kFunctions, std::size(kFunctions));
    if (rc == SQLITE_OK)
        rc = registerConversionFunctions(db);
    if (rc == SQLITE_OK)
        rc = registerDateFunctions(db);
    return rc;
}

} // namespace zelvik::db::jet
