// Find's criteria: parsing "column operator value" and testing one row's value against it.

#include "store/engine/JetDate.h"
#include "store/engine/JetTokenizer.h"
#include "store/engine/RecordsetPrivate.h"
#include "store/engine/TextCompare.h"

#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace zelvik::db {

using jet::Token;
using jet::TokenKind;

// Returns nullopt for a text that doesn't fit the one form accepted. Works on tokens alone and
// looks up no column: whether the field exists, and what its cells hold, is settled by the caller
// and by criteriaMatch().
std::optional<FindCriteria> parseFindCriteria(const QString &text)
{
    const QList<Token> all = jet::tokenize(text);
    std::vector<Token> sig;
    // Only significant tokens count, so three of them make a whole condition (ID, =, 57) and four
    // only one with a signed number (ID, =, -, 57). "ID=5 AND x=1" gives seven and is refused, not
    // cut short.
    for (const Token &t : all)
        if (jet::isSignificant(t))
            sig.push_back(t);
    if (sig.size() < 3 || sig.size() > 4)
        return std::nullopt;

    FindCriteria c;
    const Token &name = sig[0];
    if (name.unterminated || (name.kind != TokenKind::Word && name.kind != TokenKind::Bracketed &&
                              name.kind != TokenKind::Backquoted))
        return std::nullopt;
    c.field = jet::unquote(text, name);

    const QStringView op = jet::tokenText(text, sig[1]);
    // The only operator spelt as a word is LIKE; "ID is null" stops here.
    if (sig[1].kind == TokenKind::Word) {
        if (op.compare(QLatin1StringView("like"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        c.op = FindCriteria::Op::Like;
    } else if (op == u"=" || op == u"==") {
        c.op = FindCriteria::Op::Eq;
    } else if (op == u"<>" || op == u"!=") {
        c.op = FindCriteria::Op::Ne;
    } else if (op == u"<") {
        c.op = FindCriteria::Op::Lt;
    } else if (op == u">") {
        c.op = FindCriteria::Op::Gt;
    } else if (op == u"<=") {
        c.op = FindCriteria::Op::Le;
    } else if (op == u">=") {
        c.op = FindCriteria::Op::Ge;
    } else {
        return std::nullopt;
    }

    size_t v = 2;
    QString sign;
    // Four tokens are accepted only when the third is a sign and the fourth a number. The sign is
    // put back in front of the digits below, so they are converted as one number.
    if (sig.size() == 4) {
        const QStringView s = jet::tokenText(text, sig[2]);
        if (sig[2].kind != TokenKind::Operator || (s != u"-" && s != u"+") ||
            sig[3].kind != TokenKind::Number)
            return std::nullopt;
        sign = s.toString();
        v = 3;
    }
    const Token &value = sig[v];
    const QStringView valueText = jet::tokenText(text, value);
    switch (value.kind) {
    case TokenKind::Number: {
        const QString number = sign + valueText.toString();
        bool ok = false;
        // A whole number that fits 64 bits is kept exactly, with a double beside it for comparing
        // with real cells. Anything else, such as 1.5 or a whole number out of range, is kept as a
        // double only, and isInteger stays false, which also rules out findByKey().
        c.integer = number.toLongLong(&ok);
        c.isInteger = ok;
        c.number = ok ? double(c.integer) : number.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        c.kind = FindCriteria::Kind::Number;
        // The number's text is needed too: it is the pattern for LIKE, and what a text cell that
        // holds no number is compared with.
        c.text = number.toUtf8();
        break;
    }
    case TokenKind::String:
    case TokenKind::DoubleQuoted:
        if (value.unterminated)
            return std::nullopt;
        c.kind = FindCriteria::Kind::Text;
        c.text = jet::unquote(text, value).toUtf8();
        break;
    case TokenKind::DateLiteral: {
        // The first and last characters, the # marks, are cut off before parsing.
        const auto date = jet::parseJetDateParts(valueText.mid(1, valueText.size() - 2));
        if (!date)
            return std::nullopt;
        c.kind = FindCriteria::Kind::Date;
        c.text = date->storedText().toUtf8();
        break;
    }
    case TokenKind::Word:
        if (valueText.compare(QLatin1StringView("null"), Qt::CaseInsensitive) == 0) {
            // Null has no order and no pattern, so only = and <> go with it.
            if (c.op != FindCriteria::Op::Eq && c.op != FindCriteria::Op::Ne)
                return std::nullopt;
            c.kind = FindCriteria::Kind::Null;
        } else if (valueText.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 ||
                   valueText.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) {
            c.kind = FindCriteria::Kind::Number;
            c.isInteger = true;
            // Length tells the two words apart: "true" has four letters and gives 1, "false" gives
            // 0, the form in which yes/no values are written.
            c.integer = valueText.size() == 4 ? 1 : 0;
            c.number = double(c.integer);
            c.text = QByteArray::number(c.integer);
        } else {
            return std::nullopt;
        }
        break;
    default:
        return std::nullopt;
    }
    if (!sign.isEmpty() && c.kind != FindCriteria::Kind::Number)
        return std::nullopt;
    return c;
}

namespace {

// The number a text cell holds, when the whole text is one.
std::optional<double> numberOf(const CellView &cell)
{
    const QString t = QString::fromUtf8(cell.p, cell.n).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QByteArray textOf(const CellView &cell)
{
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QByteArray::number(cell.i);
    case SQLITE_FLOAT:
        // 17 significant digits are enough to tell any two doubles apart.
        return QByteArray::number(cell.d, 'g', 17);
    default:
        return QByteArray(cell.p, cell.n);
    }
}

// Turns a three-way result (negative, zero, positive) into the operator's answer. LIKE has no such
// result and is answered in criteriaMatch() before this is reached.
bool apply(FindCriteria::Op op, int cmp)
{
    switch (op) {
    case FindCriteria::Op::Eq:
        return cmp == 0;
    case FindCriteria::Op::Ne:
        return cmp != 0;
    case FindCriteria::Op::Lt:
        return cmp < 0;
    case FindCriteria::Op::Gt:
        return cmp > 0;
    case FindCriteria::Op::Le:
        return cmp <= 0;
    case FindCriteria::Op::Ge:
        return cmp >= 0;
    case FindCriteria::Op::Like:
        break;
    }
    return false;
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int compareTexts(const QByteArray &a, const QByteArray &b)
{
    return text::compareNoCase(a.constData(), a.size(), b.constData(), b.size());
}

} // namespace

// The pair of cell type and criteria kind decides whether numbers or texts are compared. Null
// criteria come first, since they alone can match a NULL cell.
bool criteriaMatch(const FindCriteria &c, const CellView &cell)
{
    if (c.kind == FindCriteria::Kind::Null) {
        const bool null = cell.type == SQLITE_NULL;
        return c.op == FindCriteria::Op::Eq ? null : !null;
    }
    // As in SQL, a NULL cell meets no comparison, not even <>: "a <> 5" passes over rows where a
    // is NULL.
    if (cell.type == SQLITE_NULL)
        return false;
    // LIKE works on the cell's text whatever its type, so an integer 57 meets LIKE '5%'.
    if (c.op == FindCriteria::Op::Like) {
        const QByteArray value = textOf(cell);
        return text::likeMatch(c.text.constData(), c.text.size(), value.constData(), value.size());
    }
    const bool numericCell = cell.type == SQLITE_INTEGER || cell.type == SQLITE_FLOAT;
    switch (c.kind) {
    case FindCriteria::Kind::Number:
        // Two integers are compared as integers, because doubles run together above 2^53:
        // 9007199254740993 would equal 9007199254740992.
        if (cell.type == SQLITE_INTEGER && c.isInteger)
            return apply(c.op, cell.i < c.integer ? -1 : cell.i > c.integer ? 1 : 0);
        if (numericCell)
            return apply(c.op, compareNumbers(cell.type == SQLITE_INTEGER ? double(cell.i) : cell.d,
                                              c.number));
        // A text cell holding a number is compared by its value: "12" is greater than 9, though as
        // text it would sort before it.
        if (auto n = numberOf(cell))
            return apply(c.op, compareNumbers(*n, c.number));
        return apply(c.op, compareTexts(textOf(cell), c.text));
    case FindCriteria::Kind::Text:
        // The reverse case: '57' in quotes still finds the integer 57. Quoted text that is no
        // number is compared with the cell's digits as text.
        if (numericCell) {
            bool ok = false;
            const double n = QString::fromUtf8(c.text).trimmed().toDouble(&ok);
            if (ok)
                return apply(
                    c.op, compareNumbers(cell.type == SQLITE_INTEGER ? double(cell.i) : cell.d, n));
        }
        return apply(c.op, compareTexts(textOf(cell), c.text));
    case FindCriteria::Kind::Date:
        if (cell.type == SQLITE_TEXT) {
            // The cell is brought to the same stored form as the criteria, year first and of fixed
            // width, so that comparing the texts gives the order in time. Text that is no date is
            // compared as it stands.
            if (auto date = jet::parseStoredDateUtf8(cell.p, cell.n))
                return apply(c.op, compareTexts(date->storedText().toUtf8(), c.text));
        }
        return apply(c.op, compareTexts(textOf(cell), c.text));
    case FindCriteria::Kind::Null:
        break;
    }
    return false;
}

// `column` counts the statement's columns, the rowid column included. Each return of false comes
// before anything in `p` is changed, so the caller can still walk from the first row. True means
// answered, which includes "no such row".
bool findByKey(Recordset::Private &p, const FindCriteria &c, int column)
{
    using Pos = Recordset::Private::Pos;
    // From the first row only: a find from a later row must not see the rows before it.
    if (p.isStatic() || p.pos != Pos::NotStarted || p.parked || p.afterInsert ||
        p.edit != Recordset::Private::Edit::None || c.op != FindCriteria::Op::Eq ||
        c.kind != FindCriteria::Kind::Number || !c.isInteger || column < 0 ||
        size_t(column) >= p.shape->integerKey.size() || !p.shape->integerKey[size_t(column)])
        return false;
    // The outer query names the first column of that name, as fieldIndex() takes the first.
    const QByteArray name = p.shape->columnNames[size_t(column)];
    // Wrapping currentSql keeps its filter in force. The line break before the bracket ends a
    // trailing "--" comment in the query, which would otherwise swallow the rest.
    const QByteArray sql = "SELECT * FROM (" + p.currentSql + "\n) WHERE \"" +
                           QByteArray(name).replace('"', "\"\"") + "\" = ?";
    StatementPtr stmt;
    try {
        stmt = p.conn->prepare(sql, true);
    } catch (const DbError &) {
        return false; // the walk answers
    }
    sqlite3_stmt *s = stmt.get();
    // Cells are read by the shape's column numbers, so a statement with another column count can't
    // be used here.
    if (sqlite3_column_count(s) != p.shape->columns) {
        p.conn->recycle(sql, std::move(stmt));
        return false;
    }
    if (p.boundId)
        sqlite3_bind_int64(s, 1, *p.boundId);
    // The bare "?" comes last in the text and so takes the highest number: 2 when the query has
    // its "?1" for the bound ID, 1 when it has no parameter.
    sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), c.integer);
    RowStore row;
    bool found = false;
    bool twice = false;
    try {
        found = p.conn->step(s);
        if (found) {
            // The row is copied before the second step, which moves the statement off it. That
            // step only asks whether the key occurs again.
            row.append(s, p.shape->columns);
            twice = p.conn->step(s);
        }
    } catch (...) {
        p.conn->recycle(sql, std::move(stmt));
        throw;
    }
    p.conn->recycle(sql, std::move(stmt));
    // Two rows with the key: which comes first is the walk's to say.
    if (twice || (found && !criteriaMatch(c, row.cell(0, column))))
        return false;
    // No row has the key, so a walk would also have ended past the last row.
    if (!found) {
        p.pos = Pos::AtEOF;
        return true;
    }
    // The row is kept twice: `buffer` serves reads of the fields, `parkedRow` is what
    // resumeStatement() compares rows with. The copy must come before the move below empties
    // `row`.
    p.buffer = row;
    p.bufferLoaded = true;
    p.bufferRowid = p.tracked() ? row.cell(0, 0).i : 0;
    p.parkedRow = std::move(row);
    p.parked = true;
    // Zero marks the place as unknown. resumeStatement() then searches from the first row, and
    // locateParkedRow() acts only on this value.
    p.parkedAt = 0;
    p.stepped = 0;
    p.pos = Pos::OnBuffer;
    return true;
}

} // namespace zelvik::db
