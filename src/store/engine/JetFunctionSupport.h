#pragma once
// Internal to the engine layer: what the registered Jet functions share (arguments, results,
// dates, registration). The functions themselves are listed in JetFunctions.h.

#include "store/engine/JetDate.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace zelvik::db::jet {

struct Utf8Arg
{
    const char *data = nullptr;
    qsizetype size = 0;
};

inline Utf8Arg utf8(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return {p ? p : "", sqlite3_value_bytes(v)};
}

inline QString qstringArg(sqlite3_value *v)
{
    const Utf8Arg s = utf8(v);
    return QString::fromUtf8(s.data, s.size);
}

inline bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

inline void resultUtf8(sqlite3_context *ctx, const char *data, qsizetype size)
{
    sqlite3_result_text64(ctx, data, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8);
}

inline void resultString(sqlite3_context *ctx, const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    resultUtf8(ctx, bytes.constData(), bytes.size());
}

inline void invalidCall(sqlite3_context *ctx, const char *function)
{
    const std::string message = std::string("Invalid procedure call or argument: ") + function;
    sqlite3_result_error(ctx, message.c_str(), -1);
}

inline void typeMismatch(sqlite3_context *ctx, const char *function)
{
    const std::string message = std::string("Type mismatch: ") + function;
    sqlite3_result_error(ctx, message.c_str(), -1);
}

// Day 0 of Jet's date numbers.
inline const DateParts kJetDayZero{1899, 12, 30};

// A date argument: the stored form or a Jet date text, or a Jet date number (days since
// 1899-12-30, the fraction being the time of day). Null, or a text that is no date: nullopt.
inline std::optional<DateParts> dateArg(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double days = sqlite3_value_double(v);
        if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
            return std::nullopt;
        const qint64 seconds = std::llround(days * 86400.0);
        return DateParts::fromSeconds(kJetDayZero.toSeconds() + seconds);
    }
    default: {
        const Utf8Arg s = utf8(v);
        if (s.size > 64)
            return std::nullopt;
        return parseAnyDate(QString::fromUtf8(s.data, s.size));
    }
    }
}

// A date in the stored form; null outside the calendar (years 1 to 9999).
inline void resultDate(sqlite3_context *ctx, const DateParts &p)
{
    if (p.year < 1 || p.year > 9999 || !p.isValid())
        return;
    resultString(ctx, p.storedText());
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Registration
{
    const char *name;
    int argc;
    Function function;
    bool deterministic;
};

// Registers each function (UTF-8, innocuous); SQLite's result code.
inline int registerFunctions(sqlite3 *db, const Registration *functions, std::size_t count)
{
#ifdef SQLITE_INNOCUOUS
    constexpr int innocuous = SQLITE_INNOCUOUS;
#else
    constexpr int innocuous = 0;
#endif
    for (std::size_t i = 0; i < count; ++i) {
        const Registration &r = functions[i];
        const int flags = SQLITE_UTF8 | innocuous | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, r.name, r.argc, flags, nullptr, r.function,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// In JetFormat.cpp: Format(value, pattern) for a value that is not null. A date (a date number,
// or a text in the stored form) by date patterns: named ("General Date", "Long Date", "Medium
// Date", "Short Date", "Long Time", "Medium Time", "Short Time") or built of d dd ddd dddd
// m mm mmm mmmm y yy yyyy q w ww h hh n nn s ss AM/PM am/pm A/P a/p, with m after h meaning
// minutes; a number by number patterns: named ("General Number", "Currency", "Fixed",
// "Standard", "Percent", "Scientific", "Yes/No", "True/False", "On/Off") or built of 0 # . , %
// with up to four sections "positive;negative;zero;null"; a text by > (upper case) and
// < (lower case). "\c" and "text" are literal. Month and day names are English; the short date
// is m/d/yyyy, as the program writes dates.
QString formatJetValue(sqlite3_value *value, const QString &pattern);

// In JetConversions.cpp: IsNull, CStr, CInt, CLng, CDbl, Val, Str, Int, Fix, StrComp, Space and
// the operators' functions jet_cat, jet_intdiv, jet_pow.
int registerConversionFunctions(sqlite3 *db);
// In JetDateFunctions.cpp: Hour, Minute, Second, Weekday, DatePart, Format, DateSerial,
// DateValue, CDate and jet_datecalc.
int registerDateFunctions(sqlite3 *db);

} // namespace zelvik::db::jet
