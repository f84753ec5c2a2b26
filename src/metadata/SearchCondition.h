#pragma once
// The condition text of the search dialog, built from its criteria in a fixed order: place,
// type, text fragments, content (" Content('fragment') ", ContentMatch.h), reading status, quality,
// link number, dates, ID, joined by " AND " (appendCondition). The place condition is the dialog's
// (it needs the tree); everything after it is built here from plain values, so the order and every
// piece can be checked without a window.
//
// Values reach the text only as the engine's literals: fragments through db::jetTextLiteral,
// dates through db::jetDateLiteral, numbers as plain decimals of parsed whole numbers.
// Part of zelvik_core; pure functions, thread-safe.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace zelvik::metadata {

// The `file` columns that the fragment boxes CriteriaTxt(0) .. (7) search, in box order.
inline constexpr std::array<const char *, 8> FragmentColumns = {
    "name", "author", "subject", "keywords", "publisher", "abstract", "comments", "note"};

// The criteria after the place, as the dialog's controls hold them (combo texts as shown).
struct SearchCriteria
{
    QString type = QStringLiteral("All"); // "Files", "Notes", "Collections", "Queries", "All"
    std::array<QString, 8> fragments;     // CriteriaTxt(0) .. (7); empty: no condition
    QString content;                      // ContentTxt: Content(fragment); blank: no condition
    QString readingStatus =
        QStringLiteral("All");                  // "Not yet", "Waiting", "Overview", "Peruse", "All"
    QString quality = QStringLiteral("All");    // "Not good", "Normal", "Good", "Important", "All"
    QString linkOperator = QStringLiteral("="); // ">", "<", "="
    std::optional<qint64> linkNumber;           // none: no condition
    QString dateField;                          // "Create Date", "Import Date", "Modify Date", ""
    QDate from;
    QDate to;
    std::optional<qint64> id; // none: no condition
};

// Adds " AND " before `condition` when `text` is not empty, then `condition`.
void appendCondition(QString &text, const QString &condition);

// The whole number a box holds: optional blanks around an optional "-" or "+" and decimal digits
// that fit in 64 bits. Empty (or only blanks): nothing, and `ok` true. Anything else: nothing and
// `ok` false (the caller refuses the search).
std::optional<qint64> wholeNumber(const QString &text, bool &ok);

// One fragment condition: column + " like " + the literal of "%" + fragment + "%" + " ". The
// fragment is matched as typed text: when it holds "%" or "_", each of "\", "%" and "_" in it is
// preceded by "\" and " ESCAPE '\' " follows the literal, so they match themselves; other
// fragments give exactly column + " like '%" + the text with every "'" doubled + "%' ".
QString fragmentCondition(const QString &column, const QString &fragment);

// Appends the conditions of `criteria` after `place` (the place condition, or empty) in the fixed
// order and returns the whole condition text; empty when nothing was chosen. The upper bound of
// the date range is the end of day `to` (23:59:59), so that both bounds are included.
QString searchCondition(const QString &place, const SearchCriteria &criteria);

} // namespace zelvik::metadata
