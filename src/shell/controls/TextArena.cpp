/*
 * Packs texts one after another into fixed-size chunks and returns an offset and length that view
 * turns back into characters. m_end is the write position across all chunks, and no packed text
 * crosses a chunk boundary, so each one stays contiguous. Longer texts go into separate blocks.
 */
#include "shell/controls/TextArena.h"

#include <cstring>
#include <stdexcept>

namespace zelvik {

TextRef TextArena::add(QStringView text)
{
    const size_t length = size_t(text.size());
    if (length == 0)
        return {};
    if (length > UINT32_MAX)
        throw std::length_error("text too long for a list");
    m_units += length;
    if (length > ChunkUnits) {
        if (m_long.size() >= LongText)
            throw std::length_error("too many long texts for a list");
        auto block = std::make_unique_for_overwrite<char16_t[]>(length);
        std::memcpy(block.get(), text.utf16(), length * sizeof(char16_t));
        m_long.push_back(std::move(block));
        m_longUnits += length;
        return {quint32(m_long.size() - 1) | LongText, quint32(length)};
    }
    quint32 within = m_end % ChunkUnits;
    if (within + length > ChunkUnits) { // does not fit: the rest of this chunk stays unused
        // With 32,000 units used, a text of 1,000 would end past 32,768, so m_end skips 768 units
        // to the next chunk.
        m_end += ChunkUnits - within;
        within = 0;
    }
    // Keeps the text's end at or below LongText, so the flag bit stays clear in a chunk offset.
    if (m_end > LongText - ChunkUnits)
        throw std::length_error("list texts too large");
    const size_t chunk = m_end / ChunkUnits;
    // After clear the old chunks are still here and are refilled first.
    if (chunk == m_chunks.size())
        m_chunks.push_back(std::make_unique_for_overwrite<char16_t[]>(ChunkUnits));
    std::memcpy(m_chunks[chunk].get() + within, text.utf16(), length * sizeof(char16_t));
    const TextRef ref{m_end, quint32(length)};
    m_end += quint32(length);
    return ref;
}

void TextArena::clear()
{
    m_long.clear();
    m_longUnits = 0;
    m_end = 0;
    m_units = 0;
}

void TextArena::trim()
{
    const size_t used = size_t(m_end / ChunkUnits) + 1;
    if (m_chunks.size() > used) {
        m_chunks.resize(used);
        m_chunks.shrink_to_fit();
    }
}

size_t TextArena::bytes() const
{
    return (m_chunks.size() * ChunkUnits + m_longUnits) * sizeof(char16_t) +
           (m_chunks.capacity() + m_long.capacity()) * sizeof(void *);
}

} // namespace zelvik
