#pragma once
// ListKeyTable: the list model's map from an item's key to its slot. An open-addressing table of
// (hash, slot) pairs with linear probing, its size 0 or a power of two, grown before it is more
// than three quarters full. The key text itself lives only in the item: every operation that
// compares keys is given `keyOf`, a callable that returns the key of a slot (a QStringView), so
// neither moving items in the display order nor adding items ever invalidates the table. Removal
// shifts the later entries of a probe run back, so lookups never meet tombstones. An empty key is
// never in the table.
//
// Contract:
// - A Place from place() stays valid for one fill() while nothing else changes the table.
// - clear() keeps the room for the refill that usually follows.
// Threading: user-interface thread only.

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

namespace zelvik {

class ListKeyTable
{
public:
    static constexpr quint32 NoSlot = ~quint32(0);

    // Where `key` is or would go: `slot` is the item that has it (NoSlot: none).
    struct Place
    {
        quint32 slot = NoSlot;
        quint32 hash = 0;
        size_t bucket = 0;
    };

    ListKeyTable();

    // The slot of `key`; NoSlot for an empty key or one not in the table.
    template <typename KeyOf> quint32 find(QStringView key, const KeyOf &keyOf) const
    {
        if (key.isEmpty() || m_count == 0)
            return NoSlot;
        return m_table[probe(key, hashOf(key), keyOf)].slot;
    }

    // One probe serves the test for a duplicate and the insertion (fill()). Grows the table
    // first, so that the bucket found stays valid. An empty key has no place and no slot.
    template <typename KeyOf> Place place(QStringView key, const KeyOf &keyOf)
    {
        Place place;
        if (key.isEmpty())
            return place;
        if ((m_count + 1) * LoadDenominator > m_table.size() * LoadNumerator)
            grow(m_count + 1);
        place.hash = hashOf(key);
        place.bucket = probe(key, place.hash, keyOf);
        place.slot = m_table[place.bucket].slot;
        return place;
    }

    // True when `place` is an empty bucket of this table, as fill() needs it.
    bool isFree(const Place &place) const
    {
        return place.bucket < m_table.size() && place.slot == NoSlot &&
               m_table[place.bucket].slot == NoSlot;
    }

    // Enters `slot` at `place`, found by place() for a key not in the table.
    void fill(const Place &place, quint32 slot)
    {
        m_table[place.bucket] = {place.hash, slot};
        ++m_count;
    }

    // Enters a non-empty `key`, not in the table, for `slot`.
    template <typename KeyOf> void insert(QStringView key, quint32 slot, const KeyOf &keyOf)
    {
        const Place at = place(key, keyOf);
        Q_ASSERT(at.slot == NoSlot);
        fill(at, slot);
    }

    // Removes `key`; nothing for an empty key or one not in the table.
    template <typename KeyOf> void remove(QStringView key, const KeyOf &keyOf)
    {
        if (key.isEmpty() || m_count == 0)
            return;
        const size_t hole = probe(key, hashOf(key), keyOf);
        if (m_table[hole].slot == NoSlot)
            return;
        eraseAt(hole);
    }

    // Room for `count` keys within the load limit.
    void reserve(size_t count) { grow(count); }
    // Empties the table and keeps its room.
    void clear();
    // Heap bytes of the table.
    size_t bytes() const { return m_table.capacity() * sizeof(Bucket); }

private:
    // Grown before it is fuller than this (linear probing stays short).
    static constexpr size_t LoadNumerator = 3;
    static constexpr size_t LoadDenominator = 4;
    static constexpr size_t MinimumBuckets = 16;

    // One entry; slot NoSlot marks an empty bucket.
    struct Bucket
    {
        quint32 hash = 0;
        quint32 slot = NoSlot;
    };

    quint32 hashOf(QStringView key) const
    {
        const size_t h = qHash(key, m_seed);
        return quint32(h ^ (quint64(h) >> 32));
    }

    // The bucket holding `key`, or the empty bucket where its probe ends. Assumes a table with
    // an empty bucket.
    template <typename KeyOf> size_t probe(QStringView key, quint32 hash, const KeyOf &keyOf) const
    {
        Q_ASSERT(!m_table.empty() && m_count < m_table.size());
        const size_t mask = m_table.size() - 1;
        for (size_t b = hash & mask;; b = (b + 1) & mask) {
            const Bucket &bucket = m_table[b];
            if (bucket.slot == NoSlot || (bucket.hash == hash && keyOf(bucket.slot) == key))
                return b;
        }
    }

    void grow(size_t count);
    void eraseAt(size_t hole);

    std::vector<Bucket> m_table;
    size_t m_count = 0;
    size_t m_seed = 0;
};

} // namespace zelvik
