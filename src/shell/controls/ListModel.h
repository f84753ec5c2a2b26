#pragma once
// ListModel: the model behind ListView. Items are plain records of 48 bytes in one vector,
// addressed by a slot that never changes while the item lives; the display order is a separate
// vector of slots, so sorting moves 4-byte slot numbers, not records. Every text of an item (its
// key and its cells) lives in one TextArena, named by an 8-byte reference; an item's cell
// references sit together in one shared vector. So a fill allocates nothing per item, and
// clear() frees nothing per item. Keys map to slots in an open-addressing table of (hash, slot)
// pairs that sorting and insertions never invalidate (ListKeyTable); the key text itself lives
// only in the arena. Icon keys and tags are interned (most items share a few of them). An item
// with four cells costs 48 + 4 * 8 bytes plus its texts (2 bytes a unit), 11 to 22 bytes of key
// table and 4 bytes of order. A text replaced (setCell, setKey) or an item removed leaves its
// old texts in the arena until clear().
//
// A sort (ListSort) folds the case of each item's sort text once (into a buffer it frees
// afterwards) and compares the folded texts, mostly by their first bytes packed into two 64-bit
// words; the order is exactly that of QString::compare(Qt::CaseInsensitive), ties broken by arrival
// order.
//
// A column of ColumnSortKind::Number sorts by the values items give it (setSortValue), kept per
// column in a vector by slot (8 bytes per item for each column that has values, nothing for the
// others); a null value (NaN, also any slot never given one) sorts before every number.
//
// Clear() keeps the room of the item vectors, of the key table and of the arena, and the interned
// texts, for the refill that usually follows; they go with the model.
//
// Outside a batch every change is announced to the views as it happens (rows inserted, removed,
// data changed, layout changed after a sort) and the row number stored in each record is kept
// right. Inside a batch (beginBatch .. endBatch) the model is in a reset: nothing is announced,
// row numbers are recomputed when first needed, and a pending sort runs once at the end.
//
// The model never checks image keys or reports errors: ListView does that before calling it.
// Threading: user-interface thread only.

#include "shell/controls/ControlTypes.h"
#include "shell/controls/ListKeyTable.h"
#include "shell/controls/TextArena.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zelvik {

class ImageList;

class ListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr quint32 NoSlot = ListKeyTable::NoSlot;

    struct Column
    {
        quint32 id = 0;
        QString key;
        QString text;
        QString tag;
        int widthTwips = 0;
        int widthPixels = -1; // the pixel width widthTwips was converted to
        ColumnSortKind sortKind = ColumnSortKind::Text;
    };

    explicit ListModel(QObject *parent = nullptr);
    ~ListModel() override;

    // QAbstractItemModel: a flat table, one row per item, max(1, columns) columns.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the check state is written through here (by the view, for the user); it emits
    // userChecked. Label edits go through the control's hook instead.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // --- items; slots are valid while isLive() ---
    int count() const { return int(m_rows.size()); }
    quint32 slotAt(int row) const { return m_rows[size_t(row)]; }
    quint32 slotOfKey(const QString &key) const;
    bool isLive(quint32 slot, quint64 generation) const;
    quint64 generation(quint32 slot) const { return m_items[slot].generation; }
    int rowOf(quint32 slot) const;
    // Where add() puts `key`: `slot` is the item that has it already (NoSlot: none). One probe
    // serves the test for a duplicate and the insertion. Valid for one add() of that key while
    // nothing else changes the model in between. An empty key has no place and no slot.
    using KeyPlace = ListKeyTable::Place;
    KeyPlace placeOfKey(const QString &key);
    // Adds an item (at its sorted place when sorting is on and no batch is open). Assumes a
    // non-empty `key` is not in use and `place` is placeOfKey(key).
    quint32 add(const KeyPlace &place, const QString &key, const QString &text, const QString &icon,
                const QString &smallIcon);
    void removeAt(int row);
    // Removes, in one pass, every item whose key `doomed` answers true for; returns how many.
    // Outside a batch the views see one reset.
    int removeIf(const std::function<bool(QStringView key)> &doomed);
    // Removes every item in one pass over the records; keeps the room (see the top).
    void clear();
    void reserve(int count);
    // Heap bytes the items hold: records, cell references, texts, key table, order, sort values.
    size_t memoryBytes() const;
    // The bytes of the texts given since the last clear() (UTF-16), replaced ones included.
    size_t textBytes() const { return m_texts.units() * sizeof(char16_t); }

    QString key(quint32 slot) const { return m_texts.view(m_items[slot].key).toString(); }
    // False (and nothing changed) when another item has the key.
    bool setKey(quint32 slot, const QString &key);
    QStringView cellView(quint32 slot, int column) const;
    QString cell(quint32 slot, int column) const { return cellView(slot, column).toString(); }
    void setCell(quint32 slot, int column, const QString &text);
    const QString &tag(quint32 slot) const { return m_pool[m_items[slot].tag]; }
    void setTag(quint32 slot, const QString &tag);
    const QString &icon(quint32 slot) const { return m_pool[m_items[slot].icon]; }
    void setIcon(quint32 slot, const QString &key);
    const QString &smallIcon(quint32 slot) const { return m_pool[m_items[slot].smallIcon]; }
    void setSmallIcon(quint32 slot, const QString &key);
    QColor foreColor(quint32 slot) const;
    void setForeColor(quint32 slot, const QColor &color);
    bool bold(quint32 slot) const { return m_items[slot].bold; }
    void setBold(quint32 slot, bool bold);
    bool checked(quint32 slot) const { return m_items[slot].checked; }
    void setChecked(quint32 slot, bool checked);
    // The value the item sorts by in a Number column `column` (from 0); NaN: none. Setting it
    // does not re-sort (as setting a text does not).
    double sortValue(quint32 slot, int column) const;
    void setSortValue(quint32 slot, int column, double value);

    // --- batches (nest) ---
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batch > 0; }

    // --- sorting ---
    bool sorted() const { return m_sorted; }
    int sortKey() const { return m_sortKey; }
    int sortOrder() const { return m_sortOrder; }
    // Each setter sorts when the result is a sorted list whose order may have changed.
    void setSorted(bool sorted);
    void setSortKey(int column);
    void setSortOrder(int order);
    // Whether the item in `slot` sorts equal to a neighbour in the current order (same text or
    // value in the sort column), so that only arrival order places it; true in an unsorted list.
    bool sortTie(quint32 slot) const;

    // --- columns ---
    const std::vector<Column> &columns() const { return m_columns; }
    Column &column(int i) { return m_columns[size_t(i)]; }
    int columnIndexOfId(quint32 id) const;
    int columnIndexOfKey(const QString &key) const;
    int addColumn(const QString &key, const QString &text, int widthTwips);
    void setColumnText(int i, const QString &text);
    // Sorts when column `i` is the sort key of a sorted list and its kind changes.
    void setColumnSortKind(int i, ColumnSortKind kind);
    void clearColumns();

    // --- display ---
    void setImageLists(const ImageList *large, const ImageList *small);
    void setLargeIcons(bool large); // Icon keys (view 0) or SmallIcon keys (others)
    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool shown);

Q_SIGNALS:
    void userChecked(quint32 slot);

private:
    struct Item
    {
        quint64 generation = 0; // unique per added item, 0 = free slot; also the arrival order
        TextRef key;
        quint32 cells = 0;       // the first of its cell references in m_cells
        mutable quint32 row = 0; // display row; stale while m_rowsDirty
        quint32 tag = 0;         // indexes of m_pool
        quint32 icon = 0;
        quint32 smallIcon = 0;
        QRgb color = 0;
        quint32 cellCount = 0; // [0] text, [i] sub-item i
        bool hasColor = false;
        bool bold = false;
        bool checked = false;
    };

    // What the key table compares keys with: the key of a slot's item.
    struct KeyOfSlot
    {
        const std::vector<Item> &items;
        const TextArena &texts;
        QStringView operator()(quint32 slot) const { return texts.view(items[slot].key); }
    };
    KeyOfSlot keyOfSlot() const { return {m_items, m_texts}; }

    quint32 intern(const QString &text);
    QStringView sortText(quint32 slot) const;
    // Gives the item room for `count` cell references (moving them to the end of m_cells).
    void growCells(Item &item, int count);
    void ensureRows() const;
    // After a batch: the room the vectors grew by beyond what the items use goes back (a fill
    // of unknown size grows them by doubling), and so do the arena's unused chunks, so the list
    // holds about what it shows.
    void trimRoom();
    void renumberFrom(size_t row);
    size_t sortedPlace(QStringView text, quint64 generation) const;
    bool sortsByValue() const;
    void sortRowsByValue();
    void requestSort();
    void sortRows(bool announced);
    void announce(quint32 slot, int column, const QList<int> &roles);
    QModelIndex indexOfSlot(quint32 slot, int column) const;

    std::vector<Item> m_items;
    std::vector<TextRef> m_cells;
    TextArena m_texts;
    std::vector<quint32> m_free;
    std::vector<quint32> m_rows; // display order
    ListKeyTable m_keys;
    QStringList m_pool; // [0] is the empty text
    QHash<QString, quint32> m_poolIds;
    quint64 m_nextGeneration = 1;
    mutable bool m_rowsDirty = false;

    std::vector<Column> m_columns;
    // [column][slot]: the sort values given (NaN: none); a column's vector grows on demand.
    std::vector<std::vector<double>> m_sortValues;
    quint32 m_nextColumnId = 1;

    int m_batch = 0;
    bool m_sortPending = false;
    bool m_sorted = false;
    int m_sortKey = 0;
    int m_sortOrder = 0;

    const ImageList *m_largeImages = nullptr;
    const ImageList *m_smallImages = nullptr;
    bool m_largeIcons = true;
    bool m_checkboxes = false;
    QFont m_boldFont;
};

} // namespace zelvik
