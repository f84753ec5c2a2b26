#pragma once
// TextArena: the texts of a list's items, copied one after another into chunks of 64 KiB, so a
// fill of 100,000 items makes a few hundred allocations instead of half a million, and dropping
// them all (clear) frees nothing item by item. A text is named by a TextRef (offset and length,
// 8 bytes); a text longer than a chunk gets a block of its own.
//
// Texts are never changed or freed one at a time: a replaced text stays in the arena until
// clear(), so callers that replace texts often and never clear grow it by what they replace.
// clear() keeps the chunks for the next fill (a refill usually follows) and frees the blocks of
// long texts. Threading: one thread at a time.

#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace zelvik {

struct TextRef
{
    quint32 offset = 0; // in chunk space, or | LongText: index of a block of its own
    quint32 length = 0; // UTF-16 units; 0 is the empty text
};

class TextArena
{
public:
    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    TextRef add(QStringView text);
    QStringView view(TextRef ref) const
    {
        if (ref.length == 0)
            return {};
        if (ref.offset & LongText)
            return {m_long[ref.offset & ~LongText].get(), qsizetype(ref.length)};
        return {m_chunks[ref.offset / ChunkUnits].get() + ref.offset % ChunkUnits,
                qsizetype(ref.length)};
    }
    // Forgets every text; keeps the chunks (see the top).
    void clear();
    // Frees the chunks past the one texts are added to now (after a small fill that followed a
    // big one).
    void trim();
    // Heap bytes held: chunks and long-text blocks.
    size_t bytes() const;
    // UTF-16 units of the texts added since the last clear().
    size_t units() const { return m_units; }

private:
    static constexpr quint32 ChunkUnits = 1u << 15; // 64 KiB of UTF-16
    static constexpr quint32 LongText = 0x80000000u;

    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    std::vector<std::unique_ptr<char16_t[]>> m_long;
    size_t m_longUnits = 0;
    quint32 m_end = 0; // next free position in chunk space
    size_t m_units = 0;
};

} // namespace zelvik
