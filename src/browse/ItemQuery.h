#pragma once
// The queries behind the item list: which rows a tree node lists, by the kind its tag names.
//
// Every node lists rows of the links joined with their items, ItemQueryBase + a condition:
//   "REC..."  the deleted links of the library       " WHERE delFlag = true "
//   "GRO..."  the live links under the item          " WHERE delFlag = false and ParentID =" + ID
//   "SER;c"   the saved query's criteria c           (see nodeCondition)
//   others    every link                             no condition
// Part of zelvik_core; pure functions, thread-safe.

#include <QDate>
#include <QString>

namespace zelvik {

namespace db {
class Connection;
}

// The fixed start of every item query (its trailing blank separates the condition).
inline constexpr char ItemQueryBase[] =
    "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ";

struct NodeCondition
{
    // False for saved-query criteria of neither form; `condition` is empty then.
    bool valid = true;
    QString condition;
};

// The condition for a node with tag `tag` naming item `itemId`. A saved query's criteria are the
// tag's second ";"-piece (cut at a further ";"):
// - first five characters "WHERE" in any case: the criteria with blanks trimmed, run as typed;
// - else containing "day before" (any case): "WHERE ImportDate > #m/d/yyyy#" for `today` minus
//   the leading number of days (0 when there is none), i.e. the date of that moment (a fraction
//   of a day reaches into the day before);
// - else not valid.
NodeCondition nodeCondition(const QString &tag, const QString &itemId, const QDate &today);

// Checks the condition of saved-query criteria of the WHERE form (nodeCondition) before it runs:
// the text after the word WHERE must be one expression (db::requireOneExpression) and must read
// as one inside "WHERE (" ... ")" after ItemQueryBase, which is prepared on `connection`, not run
// (so "1=0 UNION ALL SELECT ..." is rejected as well). Throws db::DbError; other conditions pass.
void requireOneCriteriaExpression(db::Connection &connection, const QString &condition);

// The warning shown for criteria of neither form or a condition the database rejects.
QString badCriteriaMessage(const QString &condition);

// The text with the blanks (spaces) at both ends removed, as the list and the summary trim their
// values; other white space is kept.
QString trimBlanks(const QString &text);

} // namespace zelvik
