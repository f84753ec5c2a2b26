#pragma once
// TreeModel: the model behind TreeView. Nodes are records in one vector, addressed by a slot that
// never changes while the node lives (it is the model index's internal id, so a node's index is
// found from its record without searching). Slot 0 is the invisible root whose children are the
// top-level nodes. Each node keeps its children's slots in order and its own row among them.
//
// Outside a batch every change is announced as it happens (rows inserted, removed, moved, data
// changed, layout changed after sorting) and every child list is exact. Inside a batch
// (beginBatch .. endBatch, a model reset) a removed or moved-away child leaves a hole in its
// parent's list and a Sorted parent is only marked: each costs O(1), and the marked lists are
// compacted and sorted once, when first needed or at the end.
//
// The model checks nothing the caller can get wrong (keys, cycles, image keys): TreeView does that
// first. Threading: user-interface thread only.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <vector>

namespace zelvik {

class ImageList;

class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr quint32 RootSlot = 0;
    static constexpr quint32 NoSlot = ~quint32(0);

    // Where a new node goes among its parent's children (ignored by a Sorted tree).
    enum class Place { First, Last, At };

    struct Node
    {
        QString key;
        QString text;
        QString tag;
        QString image;
        QString selectedImage;
        quint64 generation = 0; // unique per added node, 0 = free slot; also the arrival order
        quint32 parent = NoSlot;
        quint32 row = 0;        // index in the parent's list (holes included)
        quint32 orderIndex = 0; // index in the order of addition (valid unless m_orderDirty)
        std::vector<quint32> children;
        bool expanded = false;
        bool checked = false;
        bool dirty = false; // children hold holes or wait for sorting (batches only)
    };

    explicit TreeModel(QObject *parent = nullptr);
    ~TreeModel() override;

    // QAbstractItemModel: one column.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the check state is written through here (by the view, for the user); it emits
    // userChecked. Label edits go through the control's hook instead.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // --- nodes ---
    int count() const { return m_count; }
    bool isLive(quint32 slot, quint64 generation) const;
    const Node &node(quint32 slot) const { return m_nodes[slot]; }
    quint32 slotOfKey(const QString &key) const;
    // Slot of the node at `index` (from 0) in order of addition, or NoSlot.
    quint32 slotAtOrder(int index) const;
    int orderIndexOf(quint32 slot) const;
    std::vector<quint32> slotsInOrder() const;
    // The children of `parent` (RootSlot: the top level), exact (compacted, sorted).
    const std::vector<quint32> &children(quint32 parent) const;
    QModelIndex indexOf(quint32 slot) const; // invalid for RootSlot

    // Adds a node below `parent` at `place` (`at`: before the child now at that row; only for
    // Place::At). Assumes a non-empty `key` is unused and the parent is live.
    quint32 add(quint32 parent, Place place, int at, const QString &key, const QString &text,
                const QString &image, const QString &selectedImage);
    // Removes the node with its descendants.
    void remove(quint32 slot);
    void clear();
    // Moves the node with its subtree below `parent` (last, or its sorted place). Assumes
    // `parent` is not the node or below it. Moving to the present parent changes nothing.
    void move(quint32 slot, quint32 parent);
    bool isSelfOrDescendant(quint32 candidate, quint32 ancestor) const;

    // False (nothing changed) when another node has the key.
    bool setKey(quint32 slot, const QString &key);
    void setText(quint32 slot, const QString &text);
    void setTag(quint32 slot, const QString &tag) { m_nodes[slot].tag = tag; }
    void setImage(quint32 slot, const QString &key);
    void setSelectedImage(quint32 slot, const QString &key);
    void setExpandedFlag(quint32 slot, bool expanded) { m_nodes[slot].expanded = expanded; }
    void setChecked(quint32 slot, bool checked);

    // --- the tree ---
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool shown);
    void setImageList(const ImageList *images);
    // The selected node, drawn with its SelectedImage.
    void setSelectedSlot(quint32 slot);

    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batch > 0; }

Q_SIGNALS:
    void userChecked(quint32 slot);

private:
    void ensureChildren(quint32 parent) const;
    void ensureOrder() const;
    size_t sortedPlace(quint32 parent, quint32 slot) const;
    bool sortsBefore(quint32 a, quint32 b) const;
    void renumber(quint32 parent, size_t from) const;
    void detachQuietly(quint32 slot); // batch: leaves a hole
    void freeSubtree(quint32 slot);
    void announce(quint32 slot, const QList<int> &roles);
    void sortAll();

    mutable std::vector<Node> m_nodes; // [0] is the invisible root
    std::vector<quint32> m_free;
    QHash<QString, quint32> m_keys;
    mutable std::vector<std::pair<quint32, quint64>> m_order; // (slot, generation), holes allowed
    mutable bool m_orderDirty = false;
    mutable std::vector<quint32> m_dirtyParents;
    quint64 m_nextGeneration = 1;
    int m_count = 0;
    int m_batch = 0;
    bool m_sorted = false;
    bool m_checkboxes = false;
    const ImageList *m_images = nullptr;
    quint32 m_selectedSlot = NoSlot;
};

} // namespace zelvik
