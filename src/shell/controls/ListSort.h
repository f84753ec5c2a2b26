#pragma once
// ListSort: one sort of a list's items by a text each, case-insensitively in exactly the order of
// QString::compare(Qt::CaseInsensitive), ties broken by arrival order (in both directions).
//
// add() folds the case of each text once into a UTF-8 key kept in one buffer, with its first
// sixteen bytes packed into two 64-bit words that decide most comparisons; the buffer goes with
// the object. Texts with a surrogate are compared by Qt itself, through `textOf`.
//
// Use: construct for the number of items, add() each item once, sort() once, then read the slots
// in order with slotAt(). Threading: any thread, one object per thread.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace zelvik {

class ListSort
{
public:
    // The text an item was added with, by its slot; it must not change while the sort runs.
    using TextOf = std::function<QStringView(quint32 slot)>;

    // Room for `count` items (their keys about 24 bytes each).
    explicit ListSort(size_t count);

    // Adds the item in `slot` with its sort `text` and its arrival order `generation` (unique per
    // item).
    void add(QStringView text, quint64 generation, quint32 slot);

    // Sorts the items added, ascending or descending; equal texts stay in arrival order.
    void sort(bool descending, const TextOf &textOf);

    size_t size() const { return m_entries.size(); }
    // The slot at place `i` of the order (after sort(); before it, of the adding order).
    quint32 slotAt(size_t i) const { return m_entries[i].slot; }

private:
    struct SortEntry
    {
        quint64 prefix;     // key bytes 0..7, byte 0 in the high bits; zeros past the end
        quint64 prefix2;    // key bytes 8..15 likewise
        quint64 generation; // arrival order, for ties
        quint32 offset;     // of the key in m_keys (unused with ComparedByQt)
        quint32 length;     // of the key in bytes, | ComparedByQt
        quint32 slot;
    };

    // Both folded: <0, 0, >0 as QString::compare of the texts, case-insensitively.
    static int compareKeys(const uchar *keys, const SortEntry &a, const SortEntry &b);

    std::vector<SortEntry> m_entries;
    std::vector<uchar> m_keys;
};

// One sort of a list's items by a number each (a column of ColumnSortKind::Number): a null value
// (NaN) counts as less than every number, so nulls come first ascending and last descending;
// equal values, and nulls among themselves, stay in arrival order in both directions.
struct ValueSortEntry
{
    double value;       // NaN: the item has no value
    quint64 generation; // arrival order, for ties
    quint32 slot;
};
void sortByValue(std::vector<ValueSortEntry> &entries, bool descending);

// <0, 0, >0 as value `a` sorts before, with, after `b` ascending (NaN first, as above).
int compareSortValues(double a, double b);

} // namespace zelvik
