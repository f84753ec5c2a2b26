/*
 * Links a fixed set of visit slots into a circle by index, so recording a visit and stepping back
 * only move one position, and a new visit overwrites whatever its slot held before.
 */
#include "browse/NavigationHistory.h"

namespace zelvik {

NavigationHistory::NavigationHistory(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < Size; ++i) {
        m_entries[size_t(i)].successor = (i + 1) % Size;
        // Size is added before 1 is taken away so that the remainder is not negative: slot 0 gives
        // (0 + 10 - 1) % 10 = 9.
        m_entries[size_t(i)].predecessor = (i + Size - 1) % Size;
    }
}

const NavigationHistory::Entry &NavigationHistory::entry(int index) const
{
    Q_ASSERT(index >= 0 && index < Size);
    return m_entries[size_t(index)];
}

void NavigationHistory::setPosition(int index)
{
    Q_ASSERT(index >= 0 && index < Size);
    m_position = index;
}

void NavigationHistory::clear()
{
    for (Entry &e : m_entries) {
        e.nodeKey.clear();
        e.listItemKey.clear();
    }
    m_position = 0;
}

void NavigationHistory::recordVisit(const QString &nodeKey, const QString &listItemKey)
{
    Entry &current = m_entries[size_t(m_position)];
    current.nodeKey = nodeKey;
    current.listItemKey = listItemKey;
    m_position = current.successor;
}

void NavigationHistory::stepBack()
{
    // The two steps wrap at the start of the ring: from position 1 they go to 0 and then to 9.
    m_position = m_entries[size_t(m_position)].predecessor;
    m_position = m_entries[size_t(m_position)].predecessor;
}

} // namespace zelvik
