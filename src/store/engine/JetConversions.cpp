/*
 * Implements conversion, text and arithmetic functions as SQLite callbacks and registers them from
 * one table. A typical callback returns at once on a Null argument, leaving the result unset,
 * which SQLite takes as NULL. Numeric ones mostly read their arguments through numberArg() and
 * report a type mismatch when it yields nothing. The callbacks keep no state between calls.
 */
#include "store/engine/JetFunctionSupport.h"
#include "store/engine/TextCompare.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace zelvik::db::jet {

namespace {

// A number argument: numbers as they are, a text only when the whole of it is a number.
std::optional<double> numberArg(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const Utf8Arg s = utf8(v);
        // The limit is in bytes and applies before trimming, so a short number padded past 64
        // bytes is refused too.
        if (s.size > 64)
            return std::nullopt;
        bool ok = false;
        // The C locale keeps the decimal point a dot whatever the user's settings. " 12 " gives
        // 12, while "12abc" gives nothing.
        const double d = QLocale::c().toDouble(QString::fromUtf8(s.data, s.size).trimmed(), &ok);
        if (ok && std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A whole number as an integer when it fits, otherwise as a double.
void resultNumber(sqlite3_context *ctx, double d)
{
    // The bound lies below 2^63 (about 9.22e18), so the cast cannot overflow. 3.0 comes out as the
    // integer 3, 2.5 stays a double.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e18)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

QString numberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3". Upper case
    // turns the exponent of "1e+20" into "1E+20".
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return QString::number(sqlite3_value_double(v), 'g', 15).toUpper();
    return qstringArg(v);
}

void isNullFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // 1 as the translator's True is 1 (a stored yes/no), not Jet's -1.
    sqlite3_result_int(ctx, isNull(argv[0]) ? 1 : 0);
}

void cstrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    resultString(ctx, numberText(argv[0]));
}

// CInt and CLng round half to even, as Jet does, and refuse what does not fit.
template <qint64 Low, qint64 High>
void roundToIntegerFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    const auto d = numberArg(argv[0]);
    // High serves here only to tell which of the two registered functions to name in the error.
    if (!d)
        return typeMismatch(ctx, High > 32767 ? "CLng" : "CInt");
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4. The range
    // is tested after rounding, so CInt takes 32767.4 as 32767 but overflows on 32767.5, which
    // rounds to 32768.
    const double r = std::nearbyint(*d);
    if (r < double(Low) || r > double(High))
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, qint64(r));
}

void cdblFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    const auto d = numberArg(argv[0]);
    if (!d)
        return typeMismatch(ctx, "CDbl");
    // Stays a double even for a whole number, unlike results that go through resultNumber().
    sqlite3_result_double(ctx, *d);
}

// Val: the number at the start of the text, blanks anywhere skipped; 0 when there is none.
void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    // Anything but text goes back unchanged, with its type.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    const Utf8Arg s = utf8(argv[0]);
    std::string digits;
    bool point = false;
    bool exponent = false;
    // Collects a cleaned copy for strtod: "1 2d3x" becomes "12e3" and yields 12000. The cap counts
    // kept characters, so skipped blanks do not use it up.
    for (qsizetype i = 0; i < s.size && digits.size() < 400; ++i) {
        const char c = s.data[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // A sign is accepted only first or right after the exponent mark, so "5-3" stops at the
        // minus and gives 5.
        const bool atStart = digits.empty() || digits.back() == 'e';
        if ((c == '-' || c == '+') && atStart)
            digits += c;
        else if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '.' && !point && !exponent)
            point = true, digits += c;
        else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && !exponent && !digits.empty())
            exponent = true, digits += 'e';
        else
            break;
    }
    // strtod reads the longest valid start, so a dangling exponent as in "12e" still gives 12, and
    // an empty string or a lone sign gives 0.
    const double d = std::strtod(digits.c_str(), nullptr);
    resultNumber(ctx, std::isfinite(d) ? d : 0.0);
}

// Str: a number as text, a blank in place of the sign of one not negative.
void strFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    const auto d = numberArg(argv[0]);
    if (!d)
        return typeMismatch(ctx, "Str");
    // A text argument is written anew from its parsed value, so "007" becomes " 7" rather than
    // keeping its zeros.
    QString text = numberText(argv[0]).trimmed();
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        text = std::trunc(*d) == *d && std::fabs(*d) < 9.0e18
                   ? QString::number(qint64(*d))
                   : QString::number(*d, 'g', 15).toUpper();
    resultString(ctx, *d < 0 ? text : u' ' + text);
}

// Int rounds down, Fix toward zero.
template <bool Down> void wholeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    // Integers skip the trip through double, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(ctx, argv[0]);
    const auto d = numberArg(argv[0]);
    if (!d)
        return typeMismatch(ctx, Down ? "Int" : "Fix");
    // For -2.5, Int gives -3 and Fix gives -2.
    resultNumber(ctx, Down ? std::floor(*d) : std::trunc(*d));
}

void strCompFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // argv[2] exists only in the three-argument form, so argc is tested before it is read.
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2])))
        return;
    // Without a compare argument by text, as the database compares in queries.
    const bool binary = argc == 3 && sqlite3_value_int64(argv[2]) == 0;
    const Utf8Arg a = utf8(argv[0]);
    const Utf8Arg b = utf8(argv[1]);
    int r = 0;
    if (binary) {
        // memcmp covers only the common length; on a tie the shorter text sorts first, so "ab"
        // against "abc" gives -1.
        r = std::memcmp(a.data, b.data, size_t(std::min(a.size, b.size)));
        if (r == 0)
            r = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    } else {
        r = text::compareNoCase(a.data, a.size, b.data, b.size);
    }
    // Both comparisons are used for their sign only, and the caller gets exactly -1, 0 or 1.
    sqlite3_result_int(ctx, (r > 0) - (r < 0));
}

void spaceFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return;
    // SQLite's own conversion is used instead of numberArg(): a text that does not start with a
    // number counts as 0 and gives an empty result, not a type mismatch.
    const double n = sqlite3_value_double(argv[0]);
    if (!(n >= 0))
        return invalidCall(ctx, "Space");
    // A limit of -1 only queries the current value. The test must come before the cast and the
    // allocation below, which rely on n being bounded.
    if (n > double(sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1)))
        return sqlite3_result_error_toobig(ctx);
    // One allocation, handed to SQLite: a long run of blanks is not copied again.
    const auto size = sqlite3_uint64(std::nearbyint(n));
    // The extra byte keeps the request above zero for Space(0): sqlite3_malloc64(0) returns null,
    // which would be reported as out of memory.
    char *blanks = static_cast<char *>(sqlite3_malloc64(size + 1));
    if (!blanks)
        return sqlite3_result_error_nomem(ctx);
    std::memset(blanks, ' ', size_t(size));
    // SQLite owns the buffer from here and releases it with sqlite3_free, so it must not be freed
    // or touched afterwards.
    sqlite3_result_text64(ctx, blanks, size, sqlite3_free, SQLITE_UTF8);
}

// a & b: a Null operand counts as empty text; Null only when both are.
void catFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) && isNull(argv[1]))
        return;
    const Utf8Arg a = isNull(argv[0]) ? Utf8Arg{"", 0} : utf8(argv[0]);
    const Utf8Arg b = isNull(argv[1]) ? Utf8Arg{"", 0} : utf8(argv[1]);
    // Checked on the sizes alone, before any memory is taken for the joined text.
    if (a.size + b.size > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return sqlite3_result_error_toobig(ctx);
    std::string joined;
    joined.reserve(size_t(a.size + b.size));
    joined.append(a.data, size_t(a.size));
    joined.append(b.data, size_t(b.size));
    resultUtf8(ctx, joined.data(), qsizetype(joined.size()));
}

// a \ b: both rounded to whole numbers first, the quotient cut toward zero.
void intDivFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return;
    const auto a = numberArg(argv[0]);
    const auto b = numberArg(argv[1]);
    if (!a || !b)
        return typeMismatch(ctx, "\\");
    const double x = std::nearbyint(*a);
    const double y = std::nearbyint(*b);
    if (y == 0)
        return sqlite3_result_error(ctx, "Division by zero", -1);
    // Keeps both casts in range and also rules out the lowest qint64 divided by -1, the one
    // quotient that would overflow.
    if (std::fabs(x) >= 9.0e18 || std::fabs(y) >= 9.0e18)
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, qint64(x) / qint64(y));
}

void powFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return;
    const auto a = numberArg(argv[0]);
    const auto b = numberArg(argv[1]);
    if (!a || !b)
        return typeMismatch(ctx, "^");
    const double r = std::pow(*a, *b);
    // pow gives NaN for a negative base with a fractional exponent, such as (-8) ^ 0.5. An
    // infinite result, such as 10 ^ 400, is an overflow instead.
    if (std::isnan(r))
        return invalidCall(ctx, "^");
    if (!std::isfinite(r))
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_double(ctx, r);
}

// SQLite picks a function by name and argument count, so strcomp needs one row for each form. The
// bounds in the cint and clng rows are their whole difference.
const Registration kConversions[] = {
    {"jet_isnull", 1, isNullFunction, true},
    {"cstr", 1, cstrFunction, true},
    {"cint", 1, roundToIntegerFunction<-32768, 32767>, true},
    {"clng", 1, roundToIntegerFunction<-2147483648LL, 2147483647LL>, true},
    {"cdbl", 1, cdblFunction, true},
    {"val", 1, valFunction, true},
    {"str", 1, strFunction, true},
    {"int", 1, wholeFunction<true>, true},
    {"fix", 1, wholeFunction<false>, true},
    {"strcomp", 2, strCompFunction, true},
    {"strcomp", 3, strCompFunction, true},
    {"space", 1, spaceFunction, true},
    {"jet_cat", 2, catFunction, true},
    {"jet_intdiv", 2, intDivFunction, true},
    {"jet_pow", 2, powFunction, true},
};

} // namespace

int registerConversionFunctions(sqlite3 *db)
{
    return registerFunctions(db, kConversions, std::size(kConversions));
}

} // namespace zelvik::db::jet
