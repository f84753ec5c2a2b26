#pragma once
// How the item list and the summary pane write field values as text, and how the list colours an
// item by its status. Part of zelvik_core; pure functions of the user-interface thread (they use
// the desktop's locale for dates).

#include <QString>
#include <QVariant>
#include <optional>

namespace zelvik {

// A field value as text: null -> ""; whole numbers in plain decimal form; other numbers in their
// shortest plain form; yes/no as "True" / "False"; dates in the desktop's short date form
// (QLocale::system()), followed by the time of day when it is not midnight; text with blanks
// trimmed at both ends. Blobs show as the empty text.
QString fieldText(const QVariant &value);

// A size in bytes as the item list shows "FileSize": whole kilobytes (the value divided by 1024,
// the fraction dropped) + " KB"; null as "".
QString kilobyteText(const QVariant &value);

// Whether the item list shows field `field` as kilobyteText ("FileSize", any letter case).
bool isFileSizeField(const QString &field);

// The item list's text of field `field`: kilobyteText for "FileSize", else fieldText().
QString listCellText(const QString &field, const QVariant &value);

// Whether the item list sorts a column of field `field` by value: the library's number fields
// ("ID", "ParentID", "ChildID", "FileSize", "linknum", "status", "BlockID") and its dates
// ("CreateDate", "ImportDate", "FileModifyDate"), any letter case. Other fields sort as text.
bool sortsByValue(const QString &field);

// The value a field sorts by in such a column: numbers (yes/no as 1 / 0) as they are, dates and
// times as milliseconds since the epoch, a text only when it is a whole number text; none for
// null and everything else (which sorts before every value).
std::optional<double> sortValue(const QVariant &value);

// The look of a listed item by its `status`: 0 blue; 30, 31 red; 32, 33 red and bold; any other
// value or null the list's normal text.
enum class StatusLook { Normal, Blue, Red, RedBold };
StatusLook statusLook(const QVariant &status);

} // namespace zelvik
