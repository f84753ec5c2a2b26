/*
 * Translates Jet SQL into SQLite's dialect by annotating tokens instead of editing the text. A
 * Translator tokenizes its input once, records replacements for tokens and text to go before them,
 * and joins the pieces at the end, so what no rule touches comes out as typed. The passes run in a
 * fixed order: single tokens, expressions, then whole statements, which reuse the earlier results.
 * The class matches its rules against the original tokens throughout, so a replacement does not
 * change what a later rule finds. requireOneExpression() stands apart: it only reads tokens, to
 * refuse a condition that would leave its parentheses.
 */
#include "store/engine/JetSql.h"
#include "store/engine/ContentMatch.h"
#include "store/engine/JetDate.h"
#include "store/engine/JetExpressions.h"
#include "store/engine/JetTokenizer.h"

#include <vector>

namespace zelvik::db {

using jet::Token;
using jet::TokenKind;

namespace {

// Holds one translation. Two kinds of index are in use and must not be mixed: `s` is a position in
// m_sig, while m_replacement, m_replaced, m_before, m_after and PendingLimit::percentOf go by
// position in m_tokens. m_sig[s] converts the first kind into the second.
class Translator
{
public:
    // The tables are sized from m_tokens, so m_tokens must stay declared ahead of them: members
    // are initialized in declaration order. m_before has one slot more than there are tokens, for
    // text that goes after the last one.
    Translator(QStringView text, bool filter)
        : m_text(text), m_filter(filter), m_tokens(jet::tokenize(text)),
          m_replacement(m_tokens.size()), m_replaced(m_tokens.size(), false),
          m_before(m_tokens.size() + 1), m_after(m_tokens.size())
    {
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            if (jet::isSignificant(m_tokens[i]))
                m_sig.push_back(i);
    }

    QString run()
    {
        // The order of the passes matters: SELECT INTO takes the table name as rewriteTokens()
        // left it, and TOP n PERCENT copies the finished text of its SELECT, so
        // rewriteStatements() comes last.
        rewriteTokens();
        jet::Rewrites rewrites{m_text,     m_tokens, m_sig,  m_replacement,
                               m_replaced, m_before, m_after};
        jet::rewriteExpressions(rewrites);
        rewriteStatements();
        // An empty text has no tokens: `last` is then -1, the loop does not run, and only the
        // extra slot of m_before is read.
        QString out = assemble(0, m_tokens.size() - 1, true);
        out += m_before[m_tokens.size()];
        return out;
    }

private:
    // The translated text of tokens first..last; `opening` includes what goes before `first`.
    QString assemble(qsizetype first, qsizetype last, bool opening) const
    {
        QString out;
        out.reserve(m_text.size() + 16);
        for (qsizetype i = first; i <= last; ++i) {
            if (i != first || opening)
                out += m_before[i];
            if (m_replaced[i])
                out += m_replacement[i];
            else
                out += jet::tokenText(m_text, m_tokens[i]);
            out += m_after[i];
        }
        return out;
    }

    // Helpers over the significant tokens, by position in m_sig.
    const Token &sigToken(qsizetype s) const { return m_tokens[m_sig[s]]; }
    // A position out of range answers false, here and in sigIsOp() and sigIsName(), so the rules
    // can probe s - 1 or s + 4 freely. sigToken() has no such check.
    bool sigIsWord(qsizetype s, QLatin1StringView word) const
    {
        return s >= 0 && s < qsizetype(m_sig.size()) && jet::isWord(m_text, sigToken(s), word);
    }
    bool sigIsOp(qsizetype s, QStringView op) const
    {
        return s >= 0 && s < qsizetype(m_sig.size()) && sigToken(s).kind == TokenKind::Operator &&
               jet::tokenText(m_text, sigToken(s)) == op;
    }
    bool sigIsName(qsizetype s) const
    {
        if (s < 0 || s >= qsizetype(m_sig.size()))
            return false;
        const TokenKind k = sigToken(s).kind;
        return k == TokenKind::Word || k == TokenKind::Bracketed || k == TokenKind::DoubleQuoted ||
               k == TokenKind::Backquoted;
    }
    // A second call for the same token overwrites the first, which rewriteForFilter() relies on.
    void replaceSig(qsizetype s, const QString &text)
    {
        m_replacement[m_sig[s]] = text;
        m_replaced[m_sig[s]] = true;
    }
    // Removes a significant token and the blanks right after it.
    void removeSig(qsizetype s)
    {
        // The blank before the token stays, so "delete * from t" becomes "delete from t" with a
        // single blank.
        const qsizetype t = m_sig[s];
        m_replacement[t].clear();
        m_replaced[t] = true;
        if (t + 1 < m_tokens.size() && m_tokens[t + 1].kind == TokenKind::Space) {
            m_replacement[t + 1].clear();
            m_replaced[t + 1] = true;
        }
    }

    void rewriteTokens()
    {
        const qsizetype count = m_sig.size();
        for (qsizetype s = 0; s < count; ++s) {
            const Token &t = sigToken(s);
            const QStringView text = jet::tokenText(m_text, t);
            // The match covers four tokens: three are skipped here and one by the loop's ++s.
            // Visiting them again would let the rule for double quotes put a removed argument
            // back.
            if (rewriteContent(s)) {
                s += 3;
                continue;
            }
            switch (t.kind) {
            case TokenKind::DoubleQuoted:
                // A Jet text literal in double quotes becomes an SQL one.
                if (!t.unterminated)
                    replaceSig(s, jetTextLiteral(jet::unquote(m_text, t)));
                break;
            // An unclosed bracket or double quote stays as typed, for SQLite to judge.
            case TokenKind::Bracketed:
                if (!t.unterminated)
                    replaceSig(s, jet::quoteIdentifier(jet::unquote(m_text, t)));
                break;
            case TokenKind::DateLiteral:
                // mid() drops both "#" signs. A literal that does not parse as a date is left
                // unchanged.
                if (auto date = jet::parseJetDateParts(text.mid(1, text.size() - 2)))
                    replaceSig(s, u'\'' + date->storedText() + u'\'');
                break;
            case TokenKind::Operator:
                if (text == u"&")
                    replaceSig(s, QStringLiteral("||"));
                break;
            case TokenKind::Word:
                rewriteWord(s, t);
                break;
            default:
                break;
            }
            // Runs after the switch so that its replacement wins: in a filter, the pattern of like
            // "a*" first becomes 'a*' and then 'a%'.
            if (m_filter)
                rewriteForFilter(s, t);
        }
    }

    // The list's filter runs over the rows of its query, where a column goes by its own name,
    // and takes "*" in a LIKE pattern as the result sets' Filter does.
    void rewriteForFilter(qsizetype s, const Token &t)
    {
        // Drops "t." from "t.c" but keeps it in front of a call, as in "t.f(". The test on s - 1
        // stops a match from starting at a name that itself follows a dot.
        if (sigIsName(s) && t.kind != TokenKind::DoubleQuoted && sigIsOp(s + 1, u".") &&
            sigIsName(s + 2) && !sigIsOp(s + 3, u"(") && !sigIsOp(s - 1, u".")) {
            removeSig(s);
            removeSig(s + 1);
        } else if ((t.kind == TokenKind::String || t.kind == TokenKind::DoubleQuoted) &&
                   !t.unterminated && sigIsWord(s - 1, QLatin1StringView("like"))) {
            QString pattern = jet::unquote(m_text, t);
            if (pattern.contains(u'*'))
                replaceSig(s, jetTextLiteral(pattern.replace(u'*', u'%')));
        }
    }

    // Content('fragment') (a text literal inside): the content index's condition
    // (ContentMatch.h). Any other argument is left to SQLite, which knows no such function.
    bool rewriteContent(qsizetype s)
    {
        // The ")" must come right after a single argument token, so Content('a' & 'b') does not
        // match. Finding it at s + 3 also proves that s + 2 is in range for the unchecked
        // sigToken() below.
        if (!sigIsWord(s, QLatin1StringView("content")) || !sigIsOp(s + 1, u"(") ||
            !sigIsOp(s + 3, u")") || sigIsOp(s - 1, u"."))
            return false;
        const Token &argument = sigToken(s + 2);
        if ((argument.kind != TokenKind::String && argument.kind != TokenKind::DoubleQuoted) ||
            argument.unterminated)
            return false;
        // The added parentheses keep the condition one operand beside AND, OR or NOT. They also
        // separate it from the next word, since removing the ")" takes the blank after it too.
        replaceSig(s, u'(' + contentCondition(jet::unquote(m_text, argument)) + u')');
        removeSig(s + 1);
        removeSig(s + 2);
        removeSig(s + 3);
        return true;
    }

    // Replaces keywords and function names according to their neighbours. A word next to a dot is
    // part of a qualified name, so "t.yes" stays a column.
    void rewriteWord(qsizetype s, const Token &t)
    {
        const bool qualified = sigIsOp(s - 1, u".") || sigIsOp(s + 1, u".");
        if (qualified)
            return;
        // IsNull, Left and Right are replaced only as calls, which leaves "x ISNULL" and "LEFT
        // JOIN" to SQLite; the yes/no words are replaced only when they are not calls.
        const bool call = sigIsOp(s + 1, u"(");
        // Jet's yes/no literals, stored as 1 and 0; "on" also joins tables, so only right
        // after a comparison is it one; "no" also begins "NO ACTION".
        const bool afterComparison = sigIsOp(s - 1, u"=") || sigIsOp(s - 1, u"<>") ||
                                     sigIsOp(s - 1, u"!=") || sigIsOp(s - 1, u"==");
        if (!call && (jet::isWord(m_text, t, QLatin1StringView("true")) ||
                      jet::isWord(m_text, t, QLatin1StringView("yes")) ||
                      (afterComparison && jet::isWord(m_text, t, QLatin1StringView("on"))))) {
            replaceSig(s, QStringLiteral("1"));
        } else if (!call && (jet::isWord(m_text, t, QLatin1StringView("false")) ||
                             jet::isWord(m_text, t, QLatin1StringView("off")) ||
                             (jet::isWord(m_text, t, QLatin1StringView("no")) &&
                              !sigIsWord(s + 1, QLatin1StringView("action"))))) {
            replaceSig(s, QStringLiteral("0"));
        } else if (jet::isWord(m_text, t, QLatin1StringView("isnull")) && call) {
            replaceSig(s, QStringLiteral("jet_isnull")); // ISNULL is an SQLite operator
        } else if (jet::isWord(m_text, t, QLatin1StringView("left")) && call) {
            replaceSig(s, QStringLiteral("jet_left"));
        } else if (jet::isWord(m_text, t, QLatin1StringView("right")) && call) {
            replaceSig(s, QStringLiteral("jet_right"));
        } else if (jet::isWord(m_text, t, QLatin1StringView("distinctrow")) &&
                   sigIsWord(s - 1, QLatin1StringView("select"))) {
            replaceSig(s, QStringLiteral("DISTINCT"));
        } else if (jet::isWord(m_text, t, QLatin1StringView("mod"))) {
            // An operator between two operands: not after "(", ",", "select", nor before ")",
            // ",", "from" or the end.
            const qsizetype last = qsizetype(m_sig.size()) - 1;
            if (s == 0 || s == last)
                return;
            if (sigIsOp(s - 1, u"(") || sigIsOp(s - 1, u",") || sigIsOp(s - 1, u";") ||
                sigIsWord(s - 1, QLatin1StringView("select")))
                return;
            if (sigIsOp(s + 1, u")") || sigIsOp(s + 1, u",") || sigIsOp(s + 1, u";") ||
                sigIsWord(s + 1, QLatin1StringView("from")))
                return;
            // So "a mod b" becomes "a % b", while a column of that name, as in "select mod from
            // t", is kept.
            replaceSig(s, QStringLiteral("%"));
        }
    }

    // A TOP already taken out of its SELECT, whose LIMIT waits until that SELECT ends. `depth` is
    // the number of parentheses open where the SELECT stands.
    struct PendingLimit
    {
        int depth;
        QString limit;
        // A position in m_tokens; -1 marks a plain TOP n.
        qsizetype percentOf = -1; // TOP n PERCENT: the SELECT's first token
    };

    // Writes the LIMIT of the pending SELECTs at `depth` or deeper in front of `beforeToken`, a
    // position in m_tokens or its size for the end of the text. Looking only at the back is enough
    // because depths never decrease along the list: a ")" flushes the deeper entries before a
    // shallower SELECT is met.
    void flushLimits(std::vector<PendingLimit> &pending, int depth, qsizetype beforeToken)
    {
        while (!pending.empty() && pending.back().depth >= depth) {
            const PendingLimit &p = pending.back();
            // With 25 rows, TOP 10 PERCENT gives (25 * 10 + 99) / 100 = 3, which is 2.5 rounded
            // up; no rows give 0. `opening` is false in the copy so that a "CREATE TABLE ... AS"
            // recorded before the SELECT does not end up inside the subquery.
            if (p.percentOf < 0) {
                m_before[beforeToken] += QStringLiteral(" LIMIT ") + p.limit;
            } else {
                // Jet rounds the share of rows up; the count runs over the same SELECT (its
                // own line ends first, so a "--" comment in it hides nothing after).
                m_before[beforeToken] += QStringLiteral(" LIMIT (SELECT (count(*) * ") + p.limit +
                                         QStringLiteral(" + 99) / 100 FROM (") +
                                         assemble(p.percentOf, beforeToken - 1, false) +
                                         QStringLiteral("\n))");
            }
            pending.pop_back();
        }
    }

    // Keeps a running count of open parentheses to find where each SELECT ends: at its closing
    // ")", at a ";" or at the end of the text. In "select * from (select top 3 a from t) x" the "
    // LIMIT 3" goes just before the ")".
    void rewriteStatements()
    {
        const qsizetype count = m_sig.size();
        std::vector<PendingLimit> pending;
        int depth = 0;
        bool statementStart = true;
        for (qsizetype s = 0; s < count; ++s) {
            if (sigIsOp(s, u";")) {
                // Depth 0 flushes everything pending, so a "(" left open in one statement does not
                // affect the next.
                flushLimits(pending, 0, m_sig[s]);
                depth = 0;
                statementStart = true;
                continue;
            }
            if (statementStart) {
                statementStart = false;
                if (sigIsWord(s, QLatin1StringView("delete")))
                    rewriteDeleteStar(s);
                else if (sigIsWord(s, QLatin1StringView("select")))
                    rewriteSelectInto(s);
            }
            // Not an else of the block above: the SELECT that starts a statement must also reach
            // rewriteTop().
            if (sigIsOp(s, u"(")) {
                ++depth;
            } else if (sigIsOp(s, u")")) {
                // A ")" with nothing open is passed over, so the count cannot go negative.
                if (depth > 0) {
                    flushLimits(pending, depth, m_sig[s]);
                    --depth;
                }
            } else if (sigIsWord(s, QLatin1StringView("select"))) {
                rewriteTop(s, depth, pending);
            }
        }
        flushLimits(pending, 0, m_tokens.size());
    }

    // delete * from ... / delete t.* from ...
    void rewriteDeleteStar(qsizetype s)
    {
        if (sigIsOp(s + 1, u"*") && sigIsWord(s + 2, QLatin1StringView("from"))) {
            removeSig(s + 1);
        } else if (sigIsName(s + 1) && sigIsOp(s + 2, u".") && sigIsOp(s + 3, u"*") &&
                   sigIsWord(s + 4, QLatin1StringView("from"))) {
            removeSig(s + 1);
            removeSig(s + 2);
            removeSig(s + 3);
        }
    }

    // SELECT cols INTO t FROM ...  ->  CREATE TABLE t AS SELECT cols FROM ...
    void rewriteSelectInto(qsizetype select)
    {
        const qsizetype count = m_sig.size();
        int depth = 0;
        for (qsizetype s = select + 1; s < count; ++s) {
            if (sigIsOp(s, u"("))
                ++depth;
            else if (sigIsOp(s, u")"))
                --depth;
            else if (sigIsOp(s, u";"))
                return;
            if (depth != 0)
                continue;
            // INTO is looked for only ahead of the statement's own FROM; those inside parentheses,
            // as in a subquery among the columns, were skipped by the depth test.
            if (sigIsWord(s, QLatin1StringView("from")))
                return;
            if (sigIsWord(s, QLatin1StringView("into")) && sigIsName(s + 1) &&
                sigIsWord(s + 2, QLatin1StringView("from"))) {
                const Token &name = sigToken(s + 1);
                // Takes the rewritten name if there is one: "select a into [New T] from b" becomes
                // CREATE TABLE "New T" AS select a from b.
                const QString target = m_replaced[m_sig[s + 1]]
                                           ? m_replacement[m_sig[s + 1]]
                                           : jet::tokenText(m_text, name).toString();
                m_before[m_sig[select]] +=
                    QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" AS ");
                removeSig(s);
                removeSig(s + 1);
                return;
            }
        }
    }

    // select [distinct|distinctrow|all] top N ...  ->  select ... LIMIT N
    void rewriteTop(qsizetype select, int depth, std::vector<PendingLimit> &pending)
    {
        // In "select distinct top 5 a from t", top and 5 are removed and the 5 waits in `pending`.
        // A distinctrow is still recognized although it was replaced by DISTINCT, because the test
        // reads the original token.
        qsizetype s = select + 1;
        if (sigIsWord(s, QLatin1StringView("distinct")) ||
            sigIsWord(s, QLatin1StringView("distinctrow")) ||
            sigIsWord(s, QLatin1StringView("all")))
            ++s;
        if (!sigIsWord(s, QLatin1StringView("top")) || s + 1 >= qsizetype(m_sig.size()))
            return;
        const Token &number = sigToken(s + 1);
        // Without a number after it, "top" is an ordinary name, as in "select top from t".
        if (number.kind != TokenKind::Number)
            return;
        const QStringView digits = jet::tokenText(m_text, number);
        for (QChar c : digits)
            if (c.unicode() < u'0' || c.unicode() > u'9')
                return; // TOP 1.5 or TOP 1e3: left to SQLite
        const bool percent = sigIsWord(s + 2, QLatin1StringView("percent"));
        // The length is tested first, so toInt() sees at most three digits and cannot overflow.
        if (percent && (digits.size() > 3 || digits.toInt() > 100))
            return; // Jet refuses more than 100 percent; so does SQLite the text
        removeSig(s);
        removeSig(s + 1);
        if (percent)
            removeSig(s + 2);
        // percentOf gets the SELECT's position in m_tokens, as assemble() expects, and not
        // `select` itself.
        pending.push_back({depth, digits.toString(), percent ? m_sig[select] : -1});
    }

    // A view, not a copy: the caller's string must outlive the Translator, as it does in the two
    // functions below.
    QStringView m_text;
    bool m_filter;
    QList<Token> m_tokens;
    std::vector<qsizetype> m_sig;
    std::vector<QString> m_replacement;
    // Kept apart from m_replacement because an empty replacement is meaningful: it is how
    // removeSig() deletes a token.
    std::vector<bool> m_replaced;
    std::vector<QString> m_before;
    std::vector<QString> m_after;
};

} // namespace

QString translateJetSql(const QString &jetSql)
{
    return Translator(jetSql, false).run();
}

QString translateJetFilter(const QString &condition)
{
    return Translator(condition, true).run();
}

// Throws at the first problem it meets. Signs inside a literal or name belong to that one token
// and are not counted, so "a = ';)'" passes, and so does an empty condition, which has no tokens.
void requireOneExpression(const QString &condition)
{
    const auto reject = [&condition](const QString &why) {
        throw DbError(
            QString::fromLatin1(ErrorSource::Engine),
            QStringLiteral("The condition must be one expression: %1: %2").arg(why, condition),
            1 /* SQLITE_ERROR */);
    };
    int depth = 0;
    const QList<Token> tokens = jet::tokenize(condition);
    for (const Token &t : tokens) {
        const QStringView text = jet::tokenText(condition, t);
        // An unclosed token runs to the end of the text, so it would also take in the ")" that a
        // wrapping query adds.
        if (t.unterminated)
            reject(t.kind == TokenKind::Comment ? QStringLiteral("a comment is not closed")
                                                : QStringLiteral("a text or name is not closed"));
        if (t.kind == TokenKind::Comment && text.startsWith(u"--"))
            reject(QStringLiteral("a \"--\" comment would hide what follows it"));
        if (t.kind != TokenKind::Operator)
            continue;
        if (text == u"(") {
            ++depth;
        } else if (text == u")") {
            // Tested at each ")" and not only at the end: "a) or (b" balances as a whole, yet its
            // first ")" would close the wrapper's parenthesis.
            if (--depth < 0)
                reject(QStringLiteral("a \")\" closes more than the condition opened"));
        } else if (text == u";") {
            reject(QStringLiteral("a \";\" ends it"));
        }
    }
    if (depth > 0)
        reject(QStringLiteral("a \"(\" is not closed"));
}

} // namespace zelvik::db
