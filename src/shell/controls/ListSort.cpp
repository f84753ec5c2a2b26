#include "shell/controls/ListSort.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelvik {

namespace {

// --- the sort key ---
// QString::compare(Qt::CaseInsensitive) folds each UTF-16 unit with QChar::toCaseFolded and
// compares the folded units (a text that is a prefix of a longer one comes first); only a
// surrogate pair folds as one code point. A sort folds each text once the same way and keeps it
// as UTF-8, whose bytes compare in the order of the units they encode (none is a surrogate), so
// the first sixteen bytes packed into two 64-bit words decide most comparisons and memcmp the
// rest. Texts with surrogates keep the compare of Qt itself.

constexpr quint32 ComparedByQt = 0x80000000u; // flag in SortEntry::length

// Appends the folded `text` as UTF-8 to `out`; returns its length in bytes, or -1 (and appends
// nothing) when the text holds a surrogate.
qsizetype appendKey(QStringView text, std::vector<uchar> &out)
{
    const size_t start = out.size();
    out.resize(start + 3 * size_t(text.size()));
    uchar *b = out.data() + start;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c < 0x80) {
            *b++ = uchar(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
            continue;
        }
        // A folded unit that is not itself a plain BMP character (none is known) goes to Qt too.
        const char32_t f = QChar::isSurrogate(c) ? c : QChar::toCaseFolded(char32_t(c));
        if (f > 0xffff || QChar::isSurrogate(f)) {
            out.resize(start);
            return -1;
        }
        c = char16_t(f);
        if (c < 0x80) {
            *b++ = uchar(c);
        } else if (c < 0x800) {
            *b++ = uchar(0xc0 | (c >> 6));
            *b++ = uchar(0x80 | (c & 0x3f));
        } else {
            *b++ = uchar(0xe0 | (c >> 12));
            *b++ = uchar(0x80 | ((c >> 6) & 0x3f));
            *b++ = uchar(0x80 | (c & 0x3f));
        }
    }
    const size_t length = size_t(b - (out.data() + start));
    out.resize(start + length);
    return qsizetype(length);
}

quint64 packedPrefix(const uchar *key, quint32 length, quint32 from)
{
    quint64 prefix = 0;
    for (quint32 i = from; i < from + 8; ++i)
        prefix = (prefix << 8) | (i < length ? key[i] : 0u);
    return prefix;
}

// Either text holds a surrogate: rare, so kept out of line (a std::function call inlined into the
// comparison slows every comparison down).
Q_NEVER_INLINE int compareByQt(const ListSort::TextOf &textOf, quint32 a, quint32 b)
{
    return textOf(a).compare(textOf(b), Qt::CaseInsensitive);
}

} // namespace

// inline: a member with external linkage is otherwise called, not inlined, in std::sort.
inline int ListSort::compareKeys(const uchar *keys, const SortEntry &a, const SortEntry &b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    if (a.prefix2 != b.prefix2)
        return a.prefix2 < b.prefix2 ? -1 : 1;
    // Equal prefixes: the first min(16, length) bytes agree (a zero byte pads only past the end,
    // and then the shorter key is a prefix of the longer one).
    const quint32 n = std::min(a.length, b.length);
    if (n > 16) {
        if (const int c = std::memcmp(keys + a.offset + 16, keys + b.offset + 16, n - 16))
            return c;
    }
    return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
}

ListSort::ListSort(size_t count)
{
    m_entries.reserve(count);
    m_keys.reserve(count * 24);
}

void ListSort::add(QStringView text, quint64 generation, quint32 slot)
{
    const size_t at = m_keys.size();
    const qsizetype length = appendKey(text, m_keys);
    Q_ASSERT(m_keys.size() < ComparedByQt);
    if (length >= 0)
        m_entries.push_back({packedPrefix(m_keys.data() + at, quint32(length), 0),
                             packedPrefix(m_keys.data() + at, quint32(length), 8), generation,
                             quint32(at), quint32(length), slot});
    else
        m_entries.push_back({0, 0, generation, 0, ComparedByQt, slot});
}

void ListSort::sort(bool descending, const TextOf &textOf)
{
    const uchar *keyBytes = m_keys.data();
    const auto compare = [keyBytes, &textOf](const SortEntry &a, const SortEntry &b) {
        if (((a.length | b.length) & ComparedByQt) == 0)
            return compareKeys(keyBytes, a, b);
        return compareByQt(textOf, a.slot, b.slot);
    };
    std::sort(m_entries.begin(), m_entries.end(),
              [descending, &compare](const SortEntry &a, const SortEntry &b) {
                  const int c = compare(a, b);
                  if (c != 0)
                      return descending ? c > 0 : c < 0;
                  return a.generation < b.generation;
              });
}

int compareSortValues(double a, double b)
{
    const bool aNull = std::isnan(a);
    const bool bNull = std::isnan(b);
    if (aNull || bNull)
        return aNull == bNull ? 0 : aNull ? -1 : 1;
    return a < b ? -1 : b < a ? 1 : 0;
}

void sortByValue(std::vector<ValueSortEntry> &entries, bool descending)
{
    std::sort(entries.begin(), entries.end(),
              [descending](const ValueSortEntry &a, const ValueSortEntry &b) {
                  const int c = compareSortValues(a.value, b.value);
                  if (c != 0)
                      return descending ? c > 0 : c < 0;
                  return a.generation < b.generation;
              });
}

} // namespace zelvik
