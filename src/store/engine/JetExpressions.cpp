/*
 * Rewrites Jet operators into forms that SQLite evaluates as Jet does, such as & into a jet_cat
 * call. Parentheses are paired first; then run parses regions of operands and operators into nodes
 * kept in one vector, comparisons adjusts the operands beside comparison words and signs, and emit
 * turns the nodes into edits. The source tokens are not altered: edits land in the before, after
 * and replacement entries of the Rewrites. Positions count entries of r.sig and are mapped to real
 * tokens on access.
 */
#include "store/engine/JetExpressions.h"

#include <array>

namespace zelvik::db::jet {

namespace {

// Words that never begin or end an operand (null, true, false and friends are operands).
bool isKeyword(QStringView w)
{
    // Listing "mod" and "not" makes a following minus a sign: in a mod -1 the word does not end an
    // operand.
    static const std::array<QLatin1StringView, 46> words = {
        QLatin1StringView("select"),   QLatin1StringView("distinct"), QLatin1StringView("all"),
        QLatin1StringView("top"),      QLatin1StringView("percent"),  QLatin1StringView("from"),
        QLatin1StringView("where"),    QLatin1StringView("group"),    QLatin1StringView("by"),
        QLatin1StringView("having"),   QLatin1StringView("order"),    QLatin1StringView("asc"),
        QLatin1StringView("desc"),     QLatin1StringView("and"),      QLatin1StringView("or"),
        QLatin1StringView("not"),      QLatin1StringView("like"),     QLatin1StringView("between"),
        QLatin1StringView("in"),       QLatin1StringView("is"),       QLatin1StringView("as"),
        QLatin1StringView("on"),       QLatin1StringView("join"),     QLatin1StringView("inner"),
        QLatin1StringView("outer"),    QLatin1StringView("union"),    QLatin1StringView("except"),
        QLatin1StringView("into"),     QLatin1StringView("values"),   QLatin1StringView("set"),
        QLatin1StringView("update"),   QLatin1StringView("delete"),   QLatin1StringView("insert"),
        QLatin1StringView("case"),     QLatin1StringView("when"),     QLatin1StringView("then"),
        QLatin1StringView("else"),     QLatin1StringView("end"),      QLatin1StringView("exists"),
        QLatin1StringView("limit"),    QLatin1StringView("escape"),   QLatin1StringView("collate"),
        QLatin1StringView("glob"),     QLatin1StringView("mod"),      QLatin1StringView("create"),
        QLatin1StringView("intersect")};
    for (QLatin1StringView k : words)
        if (w.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool oneOf(QStringView w, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (w.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A span of tokens, both ends included, with its operator and pending edits. Children are indexes
// into m_nodes, not pointers, because the vector moves as it grows. They are added before their
// parent and so have lower indexes, which emit relies on.
struct Node
{
    qsizetype first = 0, last = 0; // significant tokens
    qsizetype op = -1;             // the operator's significant token (binary and unary)
    int lhs = -1, rhs = -1;
    bool unary = false;
    bool date = false;   // a date by its form
    bool column = false; // a plain column name
    bool minusOne = false;
    QString open, close; // emitted before `openAt` and after `closeAt`
    qsizetype openAt = -1, closeAt = -1;
    QString opText; // the operator's replacement, when set
    bool opRemoved = false;
};

class ExpressionPass
{
public:
    explicit ExpressionPass(Rewrites &r) : m_r(r), m_n(qsizetype(r.sig.size()))
    {
        // An unpaired parenthesis keeps -1, and primaryEnd then reports no operand there. In "( (
        // ) )" token 1 pairs with 2 and token 0 with 3.
        m_match.assign(size_t(m_n), -1);
        std::vector<qsizetype> open;
        for (qsizetype s = 0; s < m_n; ++s) {
            if (isOp(s, u"(")) {
                open.push_back(s);
            } else if (isOp(s, u")") && !open.empty()) {
                m_match[size_t(open.back())] = s;
                m_match[size_t(s)] = open.back();
                open.pop_back();
            }
        }
        // These give the root node of the region that ends or starts at a token, or -1, so a
        // comparison can find its neighbours directly.
        m_regionEnding.assign(size_t(m_n), -1);
        m_regionStarting.assign(size_t(m_n), -1);
    }

    void run()
    {
        // All tokens are tried as starts, so the inside of a parenthesis or call becomes a region
        // of its own, although the region around it treats the whole as one operand.
        for (qsizetype s = 0; s < m_n; ++s) {
            if (!startsRegion(s))
                continue;
            qsizetype pos = s;
            m_depth = 0;
            const size_t mark = m_nodes.size();
            const int root = parseExpr(pos, 0);
            if (root < 0) {
                // Nodes of a region that could not be read are removed, or emit would write their
                // half-finished edits.
                m_nodes.resize(mark);
                continue;
            }
            m_regionStarting[size_t(s)] = root;
            // parseExpr leaves pos just past the region, so its last token is pos - 1.
            m_regionEnding[size_t(pos - 1)] = root;
        }
        // This step changes what the nodes will write, so it must come before emit.
        comparisons();
        emit();
    }

private:
    const Token &tok(qsizetype s) const { return m_r.tokens[m_r.sig[size_t(s)]]; }
    QStringView text(qsizetype s) const { return tokenText(m_r.text, tok(s)); }
    bool isOp(qsizetype s, QStringView op) const
    {
        // The bounds test lets callers ask about s - 1 or s + 2 without checking the ends.
        return s >= 0 && s < m_n && tok(s).kind == TokenKind::Operator && text(s) == op;
    }
    bool isWordToken(qsizetype s) const
    {
        return s >= 0 && s < m_n && tok(s).kind == TokenKind::Word;
    }
    bool isNameToken(qsizetype s) const
    {
        if (s < 0 || s >= m_n)
            return false;
        const TokenKind k = tok(s).kind;
        return (k == TokenKind::Word && !isKeyword(text(s))) || k == TokenKind::Bracketed ||
               k == TokenKind::Backquoted;
    }
    bool isCall(qsizetype s) const
    {
        // The closing parenthesis must exist: an unpaired one has -1 and fails the test, while an
        // empty call f() matches at s + 2.
        return isWordToken(s) && !isKeyword(text(s)) && isOp(s + 1, u"(") &&
               m_match[size_t(s + 1)] > s + 1;
    }

    // The last token of the operand beginning at s, or -1.
    qsizetype primaryEnd(qsizetype s) const
    {
        if (s < 0 || s >= m_n)
            return -1;
        switch (tok(s).kind) {
        case TokenKind::String:
        case TokenKind::DoubleQuoted:
        case TokenKind::Number:
        case TokenKind::DateLiteral:
            return s;
        case TokenKind::Operator:
            // A parenthesised group counts as a single operand up to its partner.
            return isOp(s, u"(") ? m_match[size_t(s)] : -1;
        default:
            break;
        }
        if (!isNameToken(s))
            return -1;
        if (isCall(s))
            return m_match[size_t(s + 1)];
        qsizetype e = s;
        // Walks dotted names two tokens at a time, so a.b.c ends at s + 4. It stops before a part
        // that is itself a call.
        while (isOp(e + 1, u".") && isNameToken(e + 2) && !isCall(e + 2))
            e += 2;
        return e;
    }

    // A token ending an operand: the next "-" or "+" is then a binary operator.
    bool endsOperand(qsizetype s) const
    {
        if (s < 0)
            return false;
        switch (tok(s).kind) {
        case TokenKind::String:
        case TokenKind::DoubleQuoted:
        case TokenKind::Number:
        case TokenKind::DateLiteral:
        case TokenKind::Bracketed:
        case TokenKind::Backquoted:
            return true;
        case TokenKind::Word:
            return !isKeyword(text(s));
        default:
            return isOp(s, u")");
        }
    }

    int binaryPrecedence(qsizetype s) const
    {
        // Without an operand before it, a minus is a sign and not a binary operator. The -1 lies
        // below the lowest precedence, so it ends the loop in parseExpr.
        if (s >= m_n || !endsOperand(s - 1))
            return -1;
        if (isWordToken(s))
            return text(s).compare(QLatin1StringView("mod"), Qt::CaseInsensitive) == 0 ? 2 : -1;
        if (tok(s).kind != TokenKind::Operator)
            return -1;
        const QStringView t = text(s);
        if (t == u"&")
            return 0;
        if (t == u"+" || t == u"-")
            return 1;
        if (t == u"\\")
            return 3;
        if (t == u"*" || t == u"/")
            return 4;
        if (t == u"^")
            return 6;
        return -1;
    }

    bool startsRegion(qsizetype s) const
    {
        const bool sign = isOp(s, u"-") || isOp(s, u"+");
        if (!sign && primaryEnd(s) < 0)
            return false;
        if (s == 0)
            return true;
        const qsizetype p = s - 1;
        // In a - b the minus belongs to the region begun at a. In = -b it follows no operand and
        // starts a region.
        if (sign && endsOperand(p))
            return false; // a binary operator inside a region begun before
        // A name after a dot continues a dotted name, and the parenthesis after a call's name
        // belongs to that call. The first argument after the parenthesis does start a region.
        if (isOp(p, u".") || isCall(p))
            return false;
        if (tok(p).kind == TokenKind::Operator) {
            const QStringView t = text(p);
            return !(t == u"&" || t == u"+" || t == u"-" || t == u"\\" || t == u"*" || t == u"/" ||
                     t == u"^");
        }
        return !(isWordToken(p) &&
                 text(p).compare(QLatin1StringView("mod"), Qt::CaseInsensitive) == 0);
    }

    bool isDatePrimary(qsizetype first, qsizetype last) const
    {
        if (tok(first).kind == TokenKind::DateLiteral)
            return true;
        if (isCall(first))
            return oneOf(text(first),
                         {"now", "date", "dateadd", "dateserial", "datevalue", "cdate"});
        // Brackets or backquotes are cut off before the name is compared, so [CreateDate] and
        // t.CreateDate both count as dates.
        if (isNameToken(last) && !isCall(last))
            return oneOf(tok(last).kind == TokenKind::Word
                             ? text(last)
                             : text(last).mid(1, text(last).size() - 2),
                         {"createdate", "importdate", "filemodifydate"});
        return false;
    }

    bool isColumnPrimary(qsizetype first, qsizetype last) const
    {
        if (!isNameToken(first) || isCall(first))
            return false;
        // These bare words are values, but the same word in brackets or after a table name is
        // still a column.
        if (first == last && tok(first).kind == TokenKind::Word &&
            oneOf(text(first), {"null", "true", "false", "yes", "no", "off"}))
            return false;
        return true;
    }

    int addNode(Node node)
    {
        // Adding a node can move the vector, so references taken from m_nodes must not be used
        // after this call.
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size()) - 1;
    }

    int parseUnary(qsizetype &pos)
    {
        if (isOp(pos, u"-") || isOp(pos, u"+")) {
            const qsizetype sign = pos++;
            // At precedence 6 the sign's operand takes in powers but not products: -2^2 reads as
            // -(2^2), and -2*3 as (-2)*3.
            const int operand = parseExpr(pos, 6);
            if (operand < 0)
                return -1;
            Node n;
            n.first = sign;
            n.last = m_nodes[size_t(operand)].last;
            n.op = sign;
            n.rhs = operand;
            n.unary = true;
            const Node &o = m_nodes[size_t(operand)];
            // The operand must be the single token 1, so -1 qualifies but -1.0 and -1^2 do not.
            n.minusOne = isOp(sign, u"-") && o.first == o.last &&
                         tok(o.first).kind == TokenKind::Number && text(o.first) == u"1";
            return addNode(std::move(n));
        }
        const qsizetype e = primaryEnd(pos);
        if (e < 0)
            return -1;
        Node n;
        n.first = pos;
        n.last = e;
        n.date = isDatePrimary(pos, e);
        n.column = isColumnPrimary(pos, e);
        pos = e + 1;
        return addNode(std::move(n));
    }

    int parseExpr(qsizetype &pos, int minPrecedence)
    {
        // Deeply nested signs and powers are left as written rather than overflowing the stack.
        if (++m_depth > 256) {
            // The count is taken back on failure too, so it always matches the calls still open.
            --m_depth;
            return -1;
        }
        int lhs = parseUnary(pos);
        while (lhs >= 0) {
            const int precedence = binaryPrecedence(pos);
            if (precedence < minPrecedence)
                break;
            const qsizetype op = pos++;
            const size_t mark = m_nodes.size();
            // Asking for one level more makes equal operators group from the left: 8 - 3 - 2 is (8
            // - 3) - 2. In a + b * c the product has precedence 4, above the 2 asked for, so it
            // joins the right operand.
            const int rhs = parseExpr(pos, precedence + 1);
            if (rhs < 0) {
                m_nodes.resize(mark); // nothing of an operand that could not be read
                // The region ends before the operator, and what was read on the left is kept. Its
                // nodes lie below the mark.
                pos = op;
                break;
            }
            lhs = binary(op, lhs, rhs);
        }
        --m_depth;
        return lhs;
    }

    int binary(qsizetype op, int lhs, int rhs)
    {
        const Node &a = m_nodes[size_t(lhs)];
        const Node &b = m_nodes[size_t(rhs)];
        Node n;
        n.first = a.first;
        n.last = b.last;
        n.op = op;
        n.lhs = lhs;
        n.rhs = rhs;
        const QStringView t = text(op);
        // Wraps the node's whole span, with opText as the comma between the arguments: a & b & c
        // becomes jet_cat(jet_cat(a , b) , c).
        const auto call = [&n](const char *function) {
            n.open = QLatin1StringView(function) + u'(';
            n.openAt = n.first;
            n.close = QStringLiteral(")");
            n.closeAt = n.last;
        };
        if (t == u"&") {
            call("jet_cat");
            n.opText = QStringLiteral(",");
        } else if (t == u"\\") {
            call("jet_intdiv");
            n.opText = QStringLiteral(",");
        } else if (t == u"^") {
            call("jet_pow");
            n.opText = QStringLiteral(",");
        } else if ((t == u"+" || t == u"-") && (a.date || b.date)) {
            call("jet_datecalc");
            // The sign becomes the middle argument, so d - 3 gives jet_datecalc(d , -1, 3).
            n.opText = t == u"+" ? QStringLiteral(", 1,") : QStringLiteral(", -1,");
            // A date plus or minus a number is a date again, so a longer chain keeps using
            // jet_datecalc. Anything minus a date is a number.
            n.date = t == u"+" || !b.date;
        } else if (t == u"/") {
            // Jet divides as numbers with a fraction; SQLite would cut integers.
            n.open = QStringLiteral("(1.0 * ");
            n.openAt = n.first;
            n.close = QStringLiteral(")");
            n.closeAt = n.last;
        } else if (t.compare(QLatin1StringView("mod"), Qt::CaseInsensitive) == 0 && b.op >= 0 &&
                   !b.unary && (text(b.op) == u"*" || text(b.op) == u"/")) {
            // mod: its right operand a product, which SQLite's % would not wait for.
            n.open = QStringLiteral("(");
            // SQLite gives % and * equal rank. 10 mod 2 * 3 must be 10 mod 6, which is 4; without
            // the parentheses it would be (10 % 2) * 3, which is 0.
            n.openAt = b.first;
            n.close = QStringLiteral(")");
            n.closeAt = b.last;
        }
        return addNode(std::move(n));
    }

    bool isComparison(qsizetype s) const
    {
        // Excluding the first and last token lets comparisons look at s - 1 and s + 1 without a
        // test.
        if (s <= 0 || s >= m_n - 1 || tok(s).kind != TokenKind::Operator)
            return false;
        const QStringView t = text(s);
        return t == u"=" || t == u"==" || t == u"<>" || t == u"!=" || t == u"<" || t == u">" ||
               t == u"<=" || t == u">=";
    }

    bool isYesNoColumn(const Node &n) const
    {
        if (!n.column)
            return false;
        const QStringView t = text(n.last);
        return oneOf(tok(n.last).kind == TokenKind::Word ? t : t.mid(1, t.size() - 2), {"delflag"});
    }

    // A number by its form: a number literal, a sign, or arithmetic; no text to compare.
    bool isNumeric(const Node &n) const
    {
        if (n.unary)
            return true;
        if (n.op < 0)
            return tok(n.first).kind == TokenKind::Number;
        return n.opText.isNull() || text(n.op) == u"\\" || text(n.op) == u"^";
    }

    void collate(int node)
    {
        // Appending puts the collation after a closing parenthesis already set, as in jet_cat(a ,
        // b) COLLATE NOCASE. closeAt does not move an earlier closer, since those also sit at the
        // node's last token.
        Node &n = m_nodes[size_t(node)];
        n.closeAt = n.last; // a node closes after its last token, if at all
        n.close += QStringLiteral(" COLLATE NOCASE");
    }

    void comparisons()
    {
        for (qsizetype s = 1; s < m_n; ++s) {
            if (isComparison(s)) {
                const int l = m_regionEnding[size_t(s - 1)];
                const int r = m_regionStarting[size_t(s + 1)];
                // A neighbour that was not parsed as a region leaves the comparison as written.
                if (l < 0 || r < 0)
                    continue;
                Node &a = m_nodes[size_t(l)];
                Node &b = m_nodes[size_t(r)];
                const QStringView t = text(s);
                const bool equality = t == u"=" || t == u"==" || t == u"<>" || t == u"!=";
                // Jet's True is -1; a stored yes/no holds 1.
                if (equality && isYesNoColumn(a) && b.minusOne) {
                    // Dropping the sign turns delflag = -1 into delflag = 1. Ordering comparisons
                    // such as < keep it.
                    b.opRemoved = true;
                    continue;
                }
                if (equality && isYesNoColumn(b) && a.minusOne) {
                    a.opRemoved = true;
                    continue;
                }
                // An explicit COLLATE overrides a column's own collation, so it is added when
                // neither side is a column. One side is enough, because SQLite applies it to the
                // whole comparison.
                if (!a.column && !b.column && !isNumeric(a) && !isNumeric(b) && !a.date && !b.date)
                    collate(l);
            } else if (isWordToken(s) && oneOf(text(s), {"in", "between"})) {
                // In x not in (...) the operand ends two tokens back, before the "not". With
                // nothing before that word the index is -1 and the step is skipped.
                const qsizetype left =
                    isWordToken(s - 1) && oneOf(text(s - 1), {"not"}) ? s - 2 : s - 1;
                if (left < 0)
                    continue;
                const int l = m_regionEnding[size_t(left)];
                // SQLite compares the left operand with the list or with both bounds, so its
                // collation covers them all.
                if (l >= 0 && !m_nodes[size_t(l)].column && !isNumeric(m_nodes[size_t(l)]))
                    collate(l);
            }
        }
    }

    void emit()
    {
        // Openers outermost first (a node comes after the nodes inside it), closers innermost
        // first.
        for (qsizetype i = qsizetype(m_nodes.size()) - 1; i >= 0; --i) {
            const Node &n = m_nodes[size_t(i)];
            // For a / b & c the outer node comes first, so the text before a is "jet_cat(" and
            // then "(1.0 * ". The result is jet_cat((1.0 * a / b) , c).
            if (n.openAt >= 0 && !n.open.isEmpty())
                m_r.before[size_t(m_r.sig[size_t(n.openAt)])] += n.open;
        }
        for (const Node &n : m_nodes) {
            if (n.closeAt >= 0 && !n.close.isEmpty())
                m_r.after[size_t(m_r.sig[size_t(n.closeAt)])] += n.close;
            if (n.op < 0)
                continue;
            const size_t t = size_t(m_r.sig[size_t(n.op)]);
            if (n.opRemoved) {
                m_r.replacement[t].clear();
                // The flag tells a token replaced by nothing from one left alone.
                m_r.replaced[t] = true;
            } else if (!n.opText.isNull()) {
                m_r.replacement[t] = n.opText;
                m_r.replaced[t] = true;
            }
        }
    }

    // Held by reference and edited in place, so it must outlive the pass.
    Rewrites &m_r;
    qsizetype m_n;
    std::vector<qsizetype> m_match;
    std::vector<Node> m_nodes;
    std::vector<int> m_regionEnding, m_regionStarting;
    int m_depth = 0;
};

} // namespace

void rewriteExpressions(Rewrites &r)
{
    // The before, after, replacement and replaced lists must already have an entry per token,
    // because emit indexes them without growing them.
    ExpressionPass(r).run();
}

} // namespace zelvik::db::jet
