#pragma once
// Internal to the engine layer: what every connection registers with SQLite so that Jet SQL
// texts run as their writers expect.
//
// - Collation NOCASE replaced by Unicode simple case folding (TextCompare.h). The library's text
//   columns are declared COLLATE NOCASE, so comparisons, ORDER BY, DISTINCT and GROUP BY on them
//   ignore case, non-ASCII letters included. (Two expressions that are not columns compare as
//   SQLite compares them; UCase() both sides where that matters.)
// - like(pattern, text[, escape]) without regard to case, "%" and "_" (replaces SQLite's,
//   which folds ASCII letters only); upper()/lower() with Unicode case mapping.
// - The Jet functions, names without regard to case:
//     UCase(s), LCase(s), Len(s), Left(s, n) (as jet_left), Right(s, n) (as jet_right),
//     Mid(s, start[, length]), InStr([start,] s1, s2[, compare]) (without regard to case unless
//     compare is 0), Trim/LTrim/RTrim (SQLite's: blanks), IIf(condition, a, b), Nz(v[, other]),
//     Now(), Date(), Year(d), Month(d), Day(d), DateAdd(interval, n, d),
//     DateDiff(interval, d1, d2[, firstdayofweek[, firstweekofyear]]).
//   Lengths and positions count characters (code points), from 1. A null argument gives null
//   (Nz, IIf aside). Dates are read in the stored form or as a Jet date ("m/d/yyyy[ h:mm:ss]");
//   a text that is no date gives null. Dates come back in the stored form. Intervals: "yyyy"
//   year, "q" quarter, "m" month, "y"/"d"/"w" day (DateAdd; DateDiff "w" counts whole weeks),
//   "ww" week (DateDiff: Sundays crossed), "h" hour, "n" minute, "s" second. Now() and Date()
//   are local time; Date() is today at 00:00:00.
//     Hour(d), Minute(d), Second(d), Weekday(d[, firstdayofweek]) (1 = Sunday),
//     DatePart(interval, d[, firstdayofweek[, firstweekofyear]]), DateSerial(y, m, d),
//     DateValue(d), CDate(d), Format(v[, pattern]) (JetFunctionSupport.h names the patterns),
//     IsNull(v) (as jet_isnull: ISNULL is an SQLite operator), CStr, CInt, CLng, CDbl (a text
//     that is no number: "Type mismatch"; CInt/CLng round half to even, "Overflow" outside
//     their range), Val(s), Str(n), Int(n) (down), Fix(n) (toward zero),
//     StrComp(a, b[, compare]) (-1/0/1, without regard to case unless compare is 0), Space(n).
//   Functions returning Yes/No (IsNull) give 1 and 0, as the translator's True is 1 (a stored
//   yes/no), not Jet's -1. A null argument of a conversion gives null (Jet raises "Invalid use
//   of Null").
// - The operators' functions the translator writes (JetExpressions.h): jet_cat(a, b),
//   jet_intdiv(a, b), jet_pow(a, b), jet_datecalc(a, 1|-1, b).

struct sqlite3;

namespace zelvik::db::jet {

// Returns SQLite's result code (SQLITE_OK on success).
int registerJetFunctions(sqlite3 *db);

} // namespace zelvik::db::jet
