#pragma once
// NavigationHistory: the ring of the last ten visits that Back and Forward walk. Entry i's
// successor is (i + 1) mod 10 and its predecessor (i + 9) mod 10; both are fixed when the ring
// is made. The position names the entry the next visit overwrites, so the current visit sits at
// its predecessor and the one before it two steps back. Node selection records a visit with an
// empty list item key, a click on a list item with the tree's selected node key and its key.
//
// Created by frmMain::setupBrowse (parented to the window); lives as long as the window; nothing
// of it is saved. Part of zelvik_core. Threading: user-interface thread only.

#include <QObject>
#include <QString>
#include <array>

namespace zelvik {

class NavigationHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int Size = 10;

    struct Entry
    {
        int successor = 0;
        int predecessor = 0;
        QString nodeKey;     // empty until first written
        QString listItemKey; // empty for a node visit
    };

    // The ring with empty entries and the position at entry 0.
    explicit NavigationHistory(QObject *parent = nullptr);

    // Entry `index` (0..9).
    const Entry &entry(int index) const;
    int position() const { return m_position; }
    // Sets the position (0..9; start-up sets it to 0).
    void setPosition(int index);
    // Empties every entry and sets the position to 0.
    void clear();

    // Writes both keys into the entry at the position, then moves the position to its successor.
    void recordVisit(const QString &nodeKey, const QString &listItemKey);
    // Moves the position to its predecessor, twice (the first step of Back).
    void stepBack();
    // The node key of the entry at the position.
    QString nodeKeyAtPosition() const { return entry(m_position).nodeKey; }

private:
    std::array<Entry, Size> m_entries;
    int m_position = 0;
};

} // namespace zelvik
