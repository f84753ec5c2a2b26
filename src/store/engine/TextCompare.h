#pragma once
// Internal to the engine layer: comparing UTF-8 text without regard to case, the way the library
// compares text (the NOCASE collation, LIKE, Find). Letters are compared after Unicode simple
// case folding (QChar::toCaseFolded), code point by code point; bytes that are not valid UTF-8
// compare as themselves, after every valid character. The order is total and consistent with
// equality, as a collation must be.

#include <QtGlobal>

namespace zelvik::db::text {

// <0, 0, >0 like memcmp, of the case-folded texts.
int compareNoCase(const char *a, qsizetype aLength, const char *b, qsizetype bLength);

// SQL LIKE without regard to case: "%" any run of characters, "_" any one character;
// `escape` (a code point, 0 for none) makes the next pattern character literal. Worst case
// O(pattern x text), never exponential.
bool likeMatch(const char *pattern, qsizetype patternLength, const char *text, qsizetype textLength,
               char32_t escape = 0);

// The code point at `p` (advancing it); an invalid byte gives 0x110000 + the byte.
char32_t nextCodePoint(const char *&p, const char *end);

} // namespace zelvik::db::text
