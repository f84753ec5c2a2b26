#pragma once
// Internal to the engine layer: the tokenizer of Jet SQL (and of SQLite SQL, which it also
// reads well enough for the engine's analysis). It never fails: every character of the input
// belongs to exactly one token, and the tokens joined give the input back. An unterminated
// literal or name runs to the end of the text (flag `unterminated`).

#include <QList>
#include <QString>
#include <QStringView>

namespace zelvik::db::jet {

enum class TokenKind {
    Space,        // blanks, tabs, line breaks
    Comment,      // -- to the end of the line, /* ... */
    String,       // '...' ('' inside)
    DoubleQuoted, // "..." ("" inside): a Jet text literal, an SQLite name
    Bracketed,    // [...]
    Backquoted,   // `...`
    DateLiteral,  // #...# (anything between two # on one line, at most 64 characters)
    Number,       // 12, 1.5, .5, 1e3
    Word,         // names and keywords: letters, digits, _, $, any non-ASCII character
    Operator,     // <= >= <> != == || << >> or one other character
};

struct Token
{
    TokenKind kind;
    qsizetype start;
    qsizetype length;
    bool unterminated = false;
};

QList<Token> tokenize(QStringView text);

// True for tokens that carry meaning (not blanks or comments).
inline bool isSignificant(const Token &t)
{
    return t.kind != TokenKind::Space && t.kind != TokenKind::Comment;
}

// The text of a token.
inline QStringView tokenText(QStringView text, const Token &t)
{
    return text.mid(t.start, t.length);
}

// True when the token is the word `word` (ASCII, any letter case).
bool isWord(QStringView text, const Token &t, QLatin1StringView word);

// The value of a quoted token ('...', "...", [...], `...`) with its doubled quotes undone.
QString unquote(QStringView text, const Token &t);

// SQLite identifier quoting: "name" with every " doubled.
QString quoteIdentifier(QStringView name);

} // namespace zelvik::db::jet
