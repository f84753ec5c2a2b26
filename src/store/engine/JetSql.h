#pragma once
// The Jet SQL dialect the program and its users write, translated into SQLite's, and the value
// forms shared by the engine.
//
// translateJetSql() tokenizes the text (string literals, [bracketed] and "quoted" names, #date#
// literals, numbers, words, operators, comments) and rewrites tokens, never the inside of a
// literal or a name:
//   #m/d/yyyy#, #m/d/yyyy h:mm[:ss] [AM|PM]#, #yyyy-mm-dd#  -> 'yyyy-MM-dd HH:mm:ss'
//   "text" (Jet string literal)   -> 'text'          [name] -> "name"
//   true / false, yes / no, off   -> 1 / 0  (and "on" right after a comparison -> 1)
//   mod    -> %                   &  -> jet_cat(a, b)   (see JetExpressions.h: \ ^, date
//                                                      arithmetic, case of computed text)
//   select [distinct] top N ...   -> select ... LIMIT N   (at the end of that SELECT)
//   select top N percent ...      -> select ... LIMIT (SELECT (count(*) * N + 99) / 100 FROM
//                                    (that SELECT))
//   delete * from / delete t.* from -> delete from
//   SELECT cols INTO t FROM ...   -> CREATE TABLE t AS SELECT cols FROM ...
//   Left( / Right( / IsNull(      -> jet_left( / jet_right( / jet_isnull(  (SQLite keywords)
//   Content('fragment')           -> the content index's condition (ContentMatch.h)
// Everything else passes through unchanged, so a text it cannot translate reaches SQLite, whose
// error reaches the caller. No input crashes, hangs or takes more than linear time.
//
// The functions Jet SQL users call (UCase, LCase, Len, Left, Right, Mid, InStr, Trim, IIf, Nz,
// Now, Date, Year, Month, Day, DateAdd, DateDiff) are registered on every connection by
// registerJetFunctions(); see JetFunctions.h.
//
// Thread-safe (pure functions).

#include "store/engine/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace zelvik::db {

QString translateJetSql(const QString &jetSql);

// A result set's filter condition: translated as translateJetSql() does, and also, as the result
// sets' Filter reads it, a qualified column "t.c" names the column c of the rows filtered, and
// "*" in the pattern of a LIKE matches any run of characters, as "%" does ("?" is no wildcard
// there, "_" is one everywhere).
QString translateJetFilter(const QString &condition);

// A condition the user typed (a filter, saved-query criteria after their WHERE) runs as typed,
// but only as one expression: it must stay inside the parentheses a wrapping query puts around
// it and hide nothing that follows it. Throws DbError (source Engine, SQLITE_ERROR) saying why
// when, counted by tokens outside literals and names, a ")" closes more than the condition
// opened, a "(" stays open, a ";" ends a statement, a "--" comment runs to the end of its line,
// or a literal, name or "/*" comment is not closed. A SQL text's own errors are left to SQLite.
void requireOneExpression(const QString &condition);

// Stored form of dates: "YYYY-MM-DD HH:MM:SS", local time, so that text order is time order.
QString storedDateText(const QDateTime &dateTime);
QString storedDateText(const QDate &date); // "YYYY-MM-DD 00:00:00"
// Parses the stored form ("YYYY-MM-DD HH:MM:SS", or "YYYY-MM-DD" alone) as local time.
std::optional<QDateTime> parseStoredDate(QStringView text);

// Parses the inside of a Jet date literal (without the "#" signs): month/day/year with a 2- or
// 4-digit year (00-29 -> 20xx, 30-99 -> 19xx), or year-month-day, optionally followed by a time
// h:mm[:ss] with optional AM/PM; or a time alone (on 1899-12-30, as Jet does).
std::optional<QDateTime> parseJetDate(QStringView text);
// A Jet date literal for SQL texts the program builds: "#m/d/yyyy h:mm:ss#" (seconds kept), or
// "#m/d/yyyy#" for a date.
QString jetDateLiteral(const QDateTime &dateTime);
QString jetDateLiteral(const QDate &date);
// A Jet text literal: the text between single quotes with every "'" doubled.
QString jetTextLiteral(const QString &text);

} // namespace zelvik::db
