#include "shell/controls/ListKeyTable.h"

#include <algorithm>
#include <bit>

namespace zelvik {

ListKeyTable::ListKeyTable() : m_seed(QHashSeed::globalSeed()) {}

void ListKeyTable::grow(size_t count)
{
    const size_t wanted = count * LoadDenominator / LoadNumerator + 1;
    const size_t size = std::bit_ceil(std::max(MinimumBuckets, wanted));
    if (size <= m_table.size())
        return;
    std::vector<Bucket> table(size);
    const size_t mask = size - 1;
    for (const Bucket &bucket : m_table) {
        if (bucket.slot == NoSlot)
            continue;
        size_t b = bucket.hash & mask;
        while (table[b].slot != NoSlot)
            b = (b + 1) & mask;
        table[b] = bucket;
    }
    m_table.swap(table);
}

// Backward-shift deletion: later entries of the probe run move up into the hole, so lookups
// never need tombstones.
void ListKeyTable::eraseAt(size_t hole)
{
    const size_t mask = m_table.size() - 1;
    for (size_t next = (hole + 1) & mask; m_table[next].slot != NoSlot; next = (next + 1) & mask) {
        // The entry may fill the hole when its home bucket lies cyclically at or before it.
        const size_t home = m_table[next].hash & mask;
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_table[hole] = m_table[next];
            hole = next;
        }
    }
    m_table[hole] = Bucket();
    --m_count;
}

void ListKeyTable::clear()
{
    // The table holds no strings: marking it empty is all.
    std::fill(m_table.begin(), m_table.end(), Bucket());
    m_count = 0;
}

} // namespace zelvik
