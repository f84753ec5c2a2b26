#include "store/engine/TextCompare.h"

#include <QChar>

namespace zelvik::db::text {

namespace {

constexpr char32_t kInvalidBase = 0x110000;

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= kInvalidBase)
        return c;
    return QChar::toCaseFolded(c);
}

} // namespace

char32_t nextCodePoint(const char *&p, const char *end)
{
    const unsigned char c0 = static_cast<unsigned char>(*p);
    if (c0 < 0x80) {
        ++p;
        return c0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        extra = 1;
        cp = c0 & 0x1F;
        min = 0x80;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        extra = 2;
        cp = c0 & 0x0F;
        min = 0x800;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        extra = 3;
        cp = c0 & 0x07;
        min = 0x10000;
    } else {
        ++p;
        return kInvalidBase + c0;
    }
    if (end - p <= extra) {
        ++p;
        return kInvalidBase + c0;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char ck = static_cast<unsigned char>(p[k]);
        if ((ck & 0xC0) != 0x80) {
            ++p;
            return kInvalidBase + c0;
        }
        cp = (cp << 6) | (ck & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return kInvalidBase + c0;
    }
    p += extra + 1;
    return cp;
}

int compareNoCase(const char *a, qsizetype aLength, const char *b, qsizetype bLength)
{
    const char *pa = a;
    const char *pb = b;
    const char *ea = a + aLength;
    const char *eb = b + bLength;
    while (pa < ea && pb < eb) {
        const unsigned char ca = static_cast<unsigned char>(*pa);
        const unsigned char cb = static_cast<unsigned char>(*pb);
        if (ca < 0x80 && cb < 0x80) {
            const char32_t fa = fold(ca);
            const char32_t fb = fold(cb);
            if (fa != fb)
                return fa < fb ? -1 : 1;
            ++pa;
            ++pb;
            continue;
        }
        const char32_t fa = fold(nextCodePoint(pa, ea));
        const char32_t fb = fold(nextCodePoint(pb, eb));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

namespace {

inline char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// "%literal%" with an ASCII literal free of wildcards and of the escape character: the pattern
// of every search by a fragment. Gives the literal's bounds.
bool isContainsPattern(const char *pattern, qsizetype length, char32_t escape, const char *&begin,
                       const char *&end)
{
    if (length < 3 || pattern[0] != '%' || pattern[length - 1] != '%')
        return false;
    begin = pattern + 1;
    end = pattern + length - 1;
    for (const char *c = begin; c < end; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (ch >= 0x80 || ch == '%' || ch == '_' || (escape && ch == escape))
            return false;
    }
    return true;
}

// Whether the ASCII `text` holds the ASCII `literal`, letters compared without regard to case.
bool containsAsciiNoCase(const char *text, qsizetype textLength, const char *literal,
                         qsizetype literalLength)
{
    const char first = foldAscii(literal[0]);
    for (qsizetype i = 0; i + literalLength <= textLength; ++i) {
        if (foldAscii(text[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < literalLength && foldAscii(text[i + k]) == foldAscii(literal[k]))
            ++k;
        if (k == literalLength)
            return true;
    }
    return false;
}

bool isAscii(const char *text, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

bool likeMatch(const char *pattern, qsizetype patternLength, const char *text, qsizetype textLength,
               char32_t escape)
{
    // A fragment search over ASCII text is a plain substring search. Text with other characters
    // takes the general way: some of them fold to ASCII letters (U+212A KELVIN SIGN to "k").
    const char *literal = nullptr;
    const char *literalEnd = nullptr;
    if (isContainsPattern(pattern, patternLength, escape, literal, literalEnd) &&
        isAscii(text, textLength))
        return containsAsciiNoCase(text, textLength, literal, literalEnd - literal);

    // Greedy matching with one backtrack point (the last "%"): O(pattern x text).
    const char *p = pattern;
    const char *pe = pattern + patternLength;
    const char *t = text;
    const char *te = text + textLength;
    const char *starP = nullptr; // pattern position after the last %
    const char *starT = nullptr; // text position that % is trying to cover up to
    while (t < te) {
        if (p < pe) {
            const char *q = p;
            char32_t pc = nextCodePoint(q, pe);
            bool literal = false;
            if (escape && pc == escape && q < pe) {
                pc = nextCodePoint(q, pe);
                literal = true;
            }
            if (!literal && pc == '%') {
                // Collapse runs of %.
                while (q < pe && *q == '%')
                    ++q;
                starP = q;
                starT = t;
                p = q;
                continue;
            }
            const char *u = t;
            const char32_t tc = nextCodePoint(u, te);
            if ((!literal && pc == '_') || fold(pc) == fold(tc)) {
                p = q;
                t = u;
                continue;
            }
        }
        if (!starP)
            return false;
        // Let the last % cover one more character of the text.
        nextCodePoint(starT, te);
        t = starT;
        p = starP;
    }
    // The text is used up: the rest of the pattern must be only %.
    while (p < pe) {
        const char *q = p;
        const char32_t pc = nextCodePoint(q, pe);
        if (pc != '%' || (escape && pc == escape))
            return false;
        p = q;
    }
    return true;
}

} // namespace zelvik::db::text
