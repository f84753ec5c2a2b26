// Which SQL texts give updatable result sets: a SELECT of plain columns (or "*") from one table,
// with at most WHERE, ORDER BY and LIMIT after it. Anything else (joins, DISTINCT, GROUP BY,
// compound selects, computed or aliased columns) is read-only.

#include "store/engine/JetTokenizer.h"
#include "store/engine/RecordsetPrivate.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace zelvik::db {

using jet::Token;
using jet::TokenKind;

namespace {

bool isNameToken(const Token &t)
{
    return (t.kind == TokenKind::Word || t.kind == TokenKind::DoubleQuoted ||
            t.kind == TokenKind::Bracketed || t.kind == TokenKind::Backquoted) &&
           !t.unterminated;
}

bool isClauseWord(QStringView text, const Token &t)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("where"),     QLatin1StringView("order"),   QLatin1StringView("limit"),
        QLatin1StringView("group"),     QLatin1StringView("having"),  QLatin1StringView("join"),
        QLatin1StringView("inner"),     QLatin1StringView("left"),    QLatin1StringView("right"),
        QLatin1StringView("full"),      QLatin1StringView("cross"),   QLatin1StringView("natural"),
        QLatin1StringView("outer"),     QLatin1StringView("union"),   QLatin1StringView("except"),
        QLatin1StringView("intersect"), QLatin1StringView("window"),  QLatin1StringView("on"),
        QLatin1StringView("using"),     QLatin1StringView("indexed"), QLatin1StringView("not"),
        QLatin1StringView("as"),        QLatin1StringView("from"),    QLatin1StringView("select")};
    for (QLatin1StringView w : words)
        if (jet::isWord(text, t, w))
            return true;
    return false;
}

} // namespace

std::optional<SingleTableShape> analyseSingleTable(const QString &sql)
{
    const QList<Token> all = jet::tokenize(sql);
    std::vector<Token> sig;
    for (const Token &t : all)
        if (jet::isSignificant(t))
            sig.push_back(t);
    // A trailing ";" is allowed.
    while (!sig.empty() && jet::tokenText(sql, sig.back()) == u";")
        sig.pop_back();
    const size_t n = sig.size();
    auto isOp = [&](size_t i, QStringView op) {
        return i < n && sig[i].kind == TokenKind::Operator && jet::tokenText(sql, sig[i]) == op;
    };
    auto isWordAt = [&](size_t i, const char *word) {
        return i < n && jet::isWord(sql, sig[i], QLatin1StringView(word));
    };

    size_t i = 0;
    if (!isWordAt(i, "select"))
        return std::nullopt;
    ++i;
    if (isWordAt(i, "all"))
        ++i;
    const qsizetype insertAt = sig[i - 1].start + sig[i - 1].length;
    if (i >= n)
        return std::nullopt;
    const qsizetype listStart = sig[i].start;

    // The select list: items "*", "t.*", "c", "t.c", separated by ",".
    for (;;) {
        if (isOp(i, u"*")) {
            ++i;
        } else if (i < n && isNameToken(sig[i]) && !isClauseWord(sql, sig[i])) {
            ++i;
            if (isOp(i, u".")) {
                ++i;
                if (isOp(i, u"*"))
                    ++i;
                else if (i < n && isNameToken(sig[i]))
                    ++i;
                else
                    return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        if (isOp(i, u",")) {
            ++i;
            continue;
        }
        break;
    }
    if (!isWordAt(i, "from"))
        return std::nullopt;
    const qsizetype listEnd = sig[i - 1].start + sig[i - 1].length;
    ++i;

    // One table, perhaps schema-qualified, perhaps with an alias.
    if (i >= n || !isNameToken(sig[i]) || isClauseWord(sql, sig[i]))
        return std::nullopt;
    const qsizetype tableStart = sig[i].start;
    ++i;
    if (isOp(i, u".")) {
        ++i;
        if (i >= n || !isNameToken(sig[i]))
            return std::nullopt;
        ++i;
    }
    const qsizetype tableEnd = sig[i - 1].start + sig[i - 1].length;
    if (isWordAt(i, "as"))
        ++i;
    if (i < n && isNameToken(sig[i]) && !isClauseWord(sql, sig[i]))
        ++i;
    const qsizetype fromEnd = sig[i - 1].start + sig[i - 1].length;

    // What may follow: nothing, WHERE, ORDER BY, LIMIT; and no compound or grouping at depth 0.
    if (i < n && !isWordAt(i, "where") && !isWordAt(i, "order") && !isWordAt(i, "limit"))
        return std::nullopt;
    int depth = 0;
    for (; i < n; ++i) {
        if (isOp(i, u"(")) {
            ++depth;
        } else if (isOp(i, u")")) {
            --depth;
        } else if (isOp(i, u";")) {
            return std::nullopt;
        } else if (depth == 0 &&
                   (isWordAt(i, "group") || isWordAt(i, "having") || isWordAt(i, "union") ||
                    isWordAt(i, "except") || isWordAt(i, "intersect") || isWordAt(i, "window"))) {
            return std::nullopt;
        }
    }
    SingleTableShape shape;
    shape.table = sql.mid(tableStart, tableEnd - tableStart);
    shape.selectList = sql.mid(listStart, listEnd - listStart);
    shape.from = sql.mid(tableStart, fromEnd - tableStart);
    shape.insertAt = insertAt;
    return shape;
}

namespace {

// The name of the rowid alias of `table` in `schema`: its one INTEGER PRIMARY KEY column, in a
// table with rowids (a WITHOUT ROWID table's key keeps any text given to it). Empty for none.
QString integerKeyOf(Connection &connection, const char *schema, const char *table)
{
    static const QByteArray sql(
        "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk = 1 AND upper(type) = 'INTEGER' "
        "AND (SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0) = 1 AND NOT EXISTS "
        "(SELECT 1 FROM pragma_index_list(?1, ?2) WHERE origin = 'pk')");
    StatementPtr stmt = connection.prepare(sql, true);
    sqlite3_bind_text(stmt.get(), 1, table, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, schema, -1, SQLITE_TRANSIENT);
    QString name;
    try {
        if (connection.step(stmt.get()))
            name = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    } catch (const DbError &) {
        // Unknown: the column is not taken for a key.
    }
    connection.recycle(sql, std::move(stmt));
    return name;
}

} // namespace

std::vector<bool> integerKeyColumns(Connection &connection, sqlite3_stmt *stmt,
                                    const QString &sqliteText)
{
    const int columns = sqlite3_column_count(stmt);
    std::vector<bool> keys(size_t(std::max(columns, 0)), false);
    // The tables the text names: a column reported as a table's that comes through a view made
    // of a compound select is not taken for that table's key.
    QSet<QString> named;
    for (const Token &t : jet::tokenize(sqliteText)) {
        if (jet::isWord(sqliteText, t, QLatin1StringView("union")) ||
            jet::isWord(sqliteText, t, QLatin1StringView("except")) ||
            jet::isWord(sqliteText, t, QLatin1StringView("intersect")))
            return keys;
        if (isNameToken(t))
            named.insert(jet::unquote(sqliteText, t).toLower());
    }
    QHash<QByteArray, QString> keyOfTable;
    for (int c = 0; c < columns; ++c) {
        const char *schema = sqlite3_column_database_name(stmt, c);
        const char *table = sqlite3_column_table_name(stmt, c);
        const char *origin = sqlite3_column_origin_name(stmt, c);
        if (!schema || !table || !origin || !named.contains(QString::fromUtf8(table).toLower()))
            continue;
        const QByteArray at = QByteArray(schema) + '.' + table;
        auto it = keyOfTable.find(at);
        if (it == keyOfTable.end())
            it = keyOfTable.insert(at, integerKeyOf(connection, schema, table));
        keys[size_t(c)] =
            !it->isEmpty() && it->compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0;
    }
    return keys;
}

} // namespace zelvik::db
