/*
 * Splits a Jet SQL text into tokens and converts quoted tokens to and from their plain content.
 * tokenize() goes through the text once and leaves no gaps: blanks, comments and stray signs
 * become tokens too, so joining the tokens in order gives back the input. It reports no errors; a
 * quote, bracket or block comment left open becomes a token flagged as unterminated that runs to
 * the end. isWord() and unquote() read a token through the text it was cut from, so both must be
 * given that same text.
 */
#include "store/engine/JetTokenizer.h"

namespace zelvik::db::jet {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Everything from U+0080 up counts, so accented letters and both halves of a surrogate pair stay
// inside one word.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$' || u >= 0x80;
}

// ASCII digits only; digits of other scripts fall under isWordChar().
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// End of a quoted token that starts at `i` with `open` and ends with `close`, where a doubled
// `close` stands for itself (only when `doubling`).
qsizetype quotedEnd(QStringView s, qsizetype i, QChar close, bool doubling, bool *unterminated)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s[j] == close) {
            // With `doubling`, 'it''s' is one token: the pair is stepped over and the search goes
            // on. Brackets have no such escape and end at the first "]".
            if (doubling && j + 1 < n && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    *unterminated = true;
    return n;
}

} // namespace

QList<Token> tokenize(QStringView s)
{
    QList<Token> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        // The fallback is an operator of one character. It also ensures that every round advances
        // by at least one, so the loop ends on any input.
        Token t{TokenKind::Operator, i, 1};
        if (isSpace(c)) {
            qsizetype j = i + 1;
            while (j < n && isSpace(s[j]))
                ++j;
            t = {TokenKind::Space, i, j - i};
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            qsizetype j = i + 2;
            // The line break is not part of the comment; it starts the next blank token.
            while (j < n && s[j] != u'\n')
                ++j;
            t = {TokenKind::Comment, i, j - i};
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            const bool open = close < 0;
            const qsizetype end = open ? n : close + 2;
            t = {TokenKind::Comment, i, end - i, open};
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            bool open = false;
            const qsizetype end = quotedEnd(s, i, c, true, &open);
            const TokenKind kind = c == u'\''  ? TokenKind::String
                                   : c == u'"' ? TokenKind::DoubleQuoted
                                               : TokenKind::Backquoted;
            t = {kind, i, end - i, open};
        } else if (c == u'[') {
            bool open = false;
            const qsizetype end = quotedEnd(s, i, u']', false, &open);
            t = {TokenKind::Bracketed, i, end - i, open};
        } else if (c == u'#') {
            // A date literal: up to the next # on the same line, kept short so that a stray #
            // cannot swallow the text.
            qsizetype j = i + 1;
            // At most 63 characters fit between the two signs. If no closing "#" turns up in that
            // range, the first one stays a single operator and scanning resumes right after it.
            while (j < n && j - i <= 64 && s[j] != u'#' && s[j] != u'\n')
                ++j;
            if (j < n && s[j] == u'#' && j - i <= 64)
                t = {TokenKind::DateLiteral, i, j + 1 - i};
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            // Tested ahead of words, whose characters include digits: "12ab" gives the number 12
            // and the word ab. A number may also start with its point, as in ".5".
            qsizetype j = i;
            while (j < n && isDigit(s[j]))
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && isDigit(s[j]))
                    ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                // The exponent is taken only when a digit follows: "1e-3" is one number, while
                // "1e" gives the number 1 and the word e.
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k]))
                        ++k;
                    j = k;
                }
            }
            t = {TokenKind::Number, i, j - i};
        } else if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            t = {TokenKind::Word, i, j - i};
        } else if (i + 1 < n) {
            // Pairs such as "<>" and "<=" must come out as one token, because callers compare an
            // operator's whole text.
            const QChar d = s[i + 1];
            const bool two = (c == u'<' && (d == u'=' || d == u'>' || d == u'<')) ||
                             (c == u'>' && (d == u'=' || d == u'>')) || (c == u'!' && d == u'=') ||
                             (c == u'=' && d == u'=') || (c == u'|' && d == u'|');
            if (two)
                t.length = 2;
        }
        tokens.append(t);
        i += t.length;
    }
    return tokens;
}

bool isWord(QStringView text, const Token &t, QLatin1StringView word)
{
    // The kind is tested too, so a bracketed [true] is a name and not the keyword.
    return t.kind == TokenKind::Word && tokenText(text, t).compare(word, Qt::CaseInsensitive) == 0;
}

QString unquote(QStringView text, const Token &t)
{
    const QStringView body = tokenText(text, t);
    if (body.isEmpty())
        return {};
    const QChar open = body[0];
    QChar close = open;
    if (open == u'[')
        close = u']';
    else if (open != u'\'' && open != u'"' && open != u'`')
        return body.toString();
    QStringView inner = body.mid(1);
    // An unterminated token has no closing sign, so its last character belongs to the content and
    // is kept.
    if (!t.unterminated && !inner.isEmpty())
        inner.chop(1);
    if (open == u'[')
        return inner.toString();
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        out.append(inner[i]);
        // Skips the second of two closing signs: the content of 'it''s' is it's.
        if (inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close)
            ++i;
    }
    return out;
}

// Doubles each quote inside the name, so a"b becomes "a""b" and cannot end the identifier early.
QString quoteIdentifier(QStringView name)
{
    QString out;
    out.reserve(name.size() + 2);
    out.append(u'"');
    for (QChar c : name) {
        out.append(c);
        if (c == u'"')
            out.append(u'"');
    }
    out.append(u'"');
    return out;
}

} // namespace zelvik::db::jet
