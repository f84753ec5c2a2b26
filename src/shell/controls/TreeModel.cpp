/*
 * Stores a tree in slot-addressed records and keeps the key map, the order of addition and the
 * child lists in step with them. A change takes one of two paths: outside a batch it edits exact
 * lists between Qt's begin and end calls, inside one it mostly appends or leaves holes and marks
 * the parent. Readers go through children, indexOf or the order lookups, which first repair what
 * was marked. Freed slots are reused, so a slot alone does not identify a node; the pair of slot
 * and generation does.
 */
#include "shell/controls/TreeModel.h"

#include "shell/controls/ImageList.h"

#include <QIcon>
#include <algorithm>

namespace zelvik {

TreeModel::TreeModel(QObject *parent) : QAbstractItemModel(parent)
{
    // The root keeps generation 0 like a free slot, which is why loops over all slots test for
    // RootSlot separately.
    m_nodes.emplace_back(); // the invisible root
}

TreeModel::~TreeModel() = default;

// --- QAbstractItemModel ---

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0 || parent.column() > 0)
        return {};
    const quint32 p = parent.isValid() ? quint32(parent.internalId()) : RootSlot;
    const std::vector<quint32> &list = children(p);
    if (size_t(row) >= list.size())
        return {};
    return createIndex(row, 0, quintptr(list[size_t(row)]));
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const quint32 p = m_nodes[quint32(child.internalId())].parent;
    // Top-level nodes report an invalid parent, since the root has no index of its own.
    if (p == RootSlot || p == NoSlot)
        return {};
    return indexOf(p);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const quint32 p = parent.isValid() ? quint32(parent.internalId()) : RootSlot;
    return int(children(p).size());
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const quint32 slot = quint32(index.internalId());
    const Node &n = m_nodes[slot];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n.text;
    case Qt::DecorationRole: {
        // The selected node falls back to its normal image when it has no selected one.
        const QString &key =
            slot == m_selectedSlot && !n.selectedImage.isEmpty() ? n.selectedImage : n.image;
        if (!m_images || key.isEmpty())
            return {};
        return m_images->iconOrNull(key);
    }
    case Qt::CheckStateRole:
        if (m_checkboxes)
            return n.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Editable always: the view's edit triggers decide when editing starts.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (m_checkboxes)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !m_checkboxes)
        return false;
    const quint32 slot = quint32(index.internalId());
    m_nodes[slot].checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    // Only this path emits userChecked; setChecked, used by code, does not. The signal comes last,
    // when the node already holds the new state.
    Q_EMIT userChecked(slot);
    return true;
}

// --- lookups ---

bool TreeModel::isLive(quint32 slot, quint64 generation) const
{
    // Generation 0 is refused explicitly because free slots carry it too; without that test an
    // empty handle would match a free slot.
    return slot != RootSlot && slot < m_nodes.size() && generation != 0 &&
           m_nodes[slot].generation == generation;
}

quint32 TreeModel::slotOfKey(const QString &key) const
{
    if (key.isEmpty())
        return NoSlot;
    return m_keys.value(key, NoSlot);
}

void TreeModel::ensureOrder() const
{
    if (!m_orderDirty)
        return;
    // Compacts in place, dropping entries whose node is gone. A reused slot has a new generation,
    // so its old entry fails the comparison. Example: slots 1, 2, 3 with generations 1, 2, 3; slot
    // 2 is removed and reused as generation 4. The entries (1,1) (2,2) (3,3) (2,4) become (1,1)
    // (3,3) (2,4), with order indexes 0, 1, 2.
    size_t kept = 0;
    for (const auto &entry : m_order) {
        if (m_nodes[entry.first].generation != entry.second)
            continue;
        m_nodes[entry.first].orderIndex = quint32(kept);
        m_order[kept++] = entry;
    }
    m_order.resize(kept);
    m_orderDirty = false;
}

quint32 TreeModel::slotAtOrder(int index) const
{
    ensureOrder();
    if (index < 0 || size_t(index) >= m_order.size())
        return NoSlot;
    return m_order[size_t(index)].first;
}

int TreeModel::orderIndexOf(quint32 slot) const
{
    ensureOrder();
    return int(m_nodes[slot].orderIndex);
}

std::vector<quint32> TreeModel::slotsInOrder() const
{
    ensureOrder();
    std::vector<quint32> slots;
    slots.reserve(m_order.size());
    for (const auto &entry : m_order)
        slots.push_back(entry.first);
    return slots;
}

const std::vector<quint32> &TreeModel::children(quint32 parent) const
{
    ensureChildren(parent);
    return m_nodes[parent].children;
}

QModelIndex TreeModel::indexOf(quint32 slot) const
{
    if (slot == RootSlot || slot == NoSlot)
        return {};
    // The stored row is exact only once the parent's list has been repaired, so this must precede
    // the read below.
    ensureChildren(m_nodes[slot].parent);
    return createIndex(int(m_nodes[slot].row), 0, quintptr(slot));
}

// --- ordering ---

bool TreeModel::sortsBefore(quint32 a, quint32 b) const
{
    // Generations are unique, so two different nodes never tie. That makes the full sort and the
    // binary searches agree on one order.
    const int c = QString::compare(m_nodes[a].text, m_nodes[b].text, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return m_nodes[a].generation < m_nodes[b].generation; // equal texts: order of arrival
}

// The index among `parent`'s exact children (not holding `slot`) where `slot` belongs.
size_t TreeModel::sortedPlace(quint32 parent, quint32 slot) const
{
    const std::vector<quint32> &list = children(parent);
    // The node's text and generation must already be stored, because the comparison reads them
    // from its record.
    return size_t(std::upper_bound(list.begin(), list.end(), slot,
                                   [this](quint32 a, quint32 b) { return sortsBefore(a, b); }) -
                  list.begin());
}

void TreeModel::renumber(quint32 parent, size_t from) const
{
    const std::vector<quint32> &list = m_nodes[parent].children;
    for (size_t i = from; i < list.size(); ++i) {
        // Holes keep their position in the count but have no record to update.
        if (list[i] != NoSlot)
            m_nodes[list[i]].row = quint32(i);
    }
}

void TreeModel::ensureChildren(quint32 parent) const
{
    Node &p = m_nodes[parent];
    if (!p.dirty)
        return;
    p.dirty = false;
    // Holes must go before sorting: the comparison uses each entry as an index into m_nodes, and
    // NoSlot is out of range. In an unsorted tree [5, hole, 7] simply becomes [5, 7] with rows 0
    // and 1.
    std::erase(p.children, NoSlot);
    if (m_sorted) {
        std::sort(p.children.begin(), p.children.end(),
                  [this](quint32 a, quint32 b) { return sortsBefore(a, b); });
    }
    renumber(parent, 0);
}

void TreeModel::detachQuietly(quint32 slot)
{
    Q_ASSERT(inBatch());
    Node &n = m_nodes[slot];
    Node &p = m_nodes[n.parent];
    Q_ASSERT(p.children[n.row] == slot);
    // Later siblings keep their rows, so the row of each still finds its entry in the list. The
    // node's own parent and row are left as they were; the caller must free it or give it a new
    // place.
    p.children[n.row] = NoSlot;
    if (!p.dirty) {
        p.dirty = true;
        m_dirtyParents.push_back(n.parent);
    }
}

// --- changes ---

quint32 TreeModel::add(quint32 parent, Place place, int at, const QString &key, const QString &text,
                       const QString &image, const QString &selectedImage)
{
    Q_ASSERT(key.isEmpty() || !m_keys.contains(key));
    quint32 slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        // Growing the vector can move every record, so references into m_nodes are taken only
        // after this point.
        slot = quint32(m_nodes.size());
        m_nodes.emplace_back();
    }
    {
        Node &n = m_nodes[slot];
        n.key = key;
        n.text = text;
        n.image = image;
        n.selectedImage = selectedImage;
        n.generation = m_nextGeneration++;
        n.parent = parent;
        // Exact while the order is clean; if it is dirty, ensureOrder rewrites it before it is
        // read.
        n.orderIndex = quint32(m_order.size());
        m_order.emplace_back(slot, n.generation);
    }
    if (!key.isEmpty())
        m_keys.insert(key, slot);
    ++m_count;

    Node &p = m_nodes[parent];
    // The cheap batch path: appending needs no exact list, and a sorted parent is sorted later
    // anyway. First and At in an unsorted tree need real positions, so they fall through and
    // compact the list.
    if (inBatch() && (m_sorted || place == Place::Last)) {
        m_nodes[slot].row = quint32(p.children.size());
        p.children.push_back(slot);
        if (m_sorted && !p.dirty) {
            p.dirty = true;
            m_dirtyParents.push_back(parent);
        }
        return slot;
    }
    ensureChildren(parent);
    size_t pos = place == Place::First ? 0 : place == Place::Last ? p.children.size() : size_t(at);
    if (m_sorted)
        pos = sortedPlace(parent, slot);
    // A position past the end, or a negative one turned huge by the cast, becomes an append.
    pos = std::min(pos, p.children.size());
    if (!inBatch())
        beginInsertRows(indexOf(parent), int(pos), int(pos));
    p.children.insert(p.children.begin() + std::ptrdiff_t(pos), slot);
    renumber(parent, pos);
    if (!inBatch())
        endInsertRows();
    return slot;
}

void TreeModel::freeSubtree(quint32 top)
{
    // An explicit stack keeps a very deep tree from exhausting the call stack. Children are pushed
    // before the record is reset, which would lose them. The parent's list is not touched here;
    // remove takes the node out of it first.
    std::vector<quint32> stack{top};
    while (!stack.empty()) {
        const quint32 slot = stack.back();
        stack.pop_back();
        Node &n = m_nodes[slot];
        for (const quint32 child : n.children) {
            if (child != NoSlot)
                stack.push_back(child);
        }
        if (!n.key.isEmpty())
            m_keys.remove(n.key);
        if (slot == m_selectedSlot)
            m_selectedSlot = NoSlot;
        // Resetting sets generation to 0, which makes handles to this node stale and its entry in
        // m_order removable.
        n = Node();
        m_free.push_back(slot);
        --m_count;
    }
    m_orderDirty = true;
}

void TreeModel::remove(quint32 slot)
{
    Q_ASSERT(slot != RootSlot && m_nodes[slot].generation != 0);
    const quint32 parent = m_nodes[slot].parent;
    if (inBatch()) {
        // Detaching comes first because it reads the parent and row that freeing wipes.
        detachQuietly(slot);
        freeSubtree(slot);
        return;
    }
    const int row = int(m_nodes[slot].row);
    beginRemoveRows(indexOf(parent), row, row);
    std::vector<quint32> &list = m_nodes[parent].children;
    list.erase(list.begin() + row);
    renumber(parent, size_t(row));
    freeSubtree(slot);
    endRemoveRows();
}

void TreeModel::clear()
{
    if (!inBatch())
        beginResetModel();
    // m_nextGeneration is deliberately absent from this reset: if it started again at 1, a handle
    // from before the clear could match a new node in the same slot. The open batch depth and the
    // tree's settings also stay.
    m_nodes.clear();
    m_nodes.emplace_back();
    m_free.clear();
    m_keys.clear();
    m_order.clear();
    m_orderDirty = false;
    m_dirtyParents.clear();
    m_count = 0;
    m_selectedSlot = NoSlot;
    if (!inBatch())
        endResetModel();
}

bool TreeModel::isSelfOrDescendant(quint32 candidate, quint32 ancestor) const
{
    // Climbs from the candidate, so the cost is its depth, not the size of the subtree. The root
    // as candidate gives false.
    for (quint32 s = candidate; s != RootSlot && s != NoSlot; s = m_nodes[s].parent) {
        if (s == ancestor)
            return true;
    }
    return false;
}

void TreeModel::move(quint32 slot, quint32 parent)
{
    Q_ASSERT(!isSelfOrDescendant(parent, slot));
    Node &n = m_nodes[slot];
    const quint32 from = n.parent;
    if (from == parent)
        return;
    if (inBatch()) {
        detachQuietly(slot);
        Node &p = m_nodes[parent];
        n.parent = parent;
        n.row = quint32(p.children.size());
        p.children.push_back(slot);
        if (m_sorted && !p.dirty) {
            p.dirty = true;
            m_dirtyParents.push_back(parent);
        }
        return;
    }
    const int row = int(n.row);
    // The two parents differ here, so the target list does not hold the node yet, as sortedPlace
    // requires.
    const size_t dest = m_sorted ? sortedPlace(parent, slot) : children(parent).size();
    // Both parent indexes are built before any list changes. Moving a node under its next sibling,
    // for example, shifts that sibling from row 1 to row 0.
    const bool moving = beginMoveRows(indexOf(from), row, row, indexOf(parent), int(dest));
    Q_ASSERT(moving);
    std::vector<quint32> &source = m_nodes[from].children;
    source.erase(source.begin() + row);
    renumber(from, size_t(row));
    std::vector<quint32> &target = m_nodes[parent].children;
    target.insert(target.begin() + std::ptrdiff_t(dest), slot);
    renumber(parent, dest);
    n.parent = parent;
    if (moving)
        endMoveRows();
}

bool TreeModel::setKey(quint32 slot, const QString &key)
{
    Node &n = m_nodes[slot];
    // Must come before the duplicate test, which would otherwise find the node's own key and
    // refuse it. Empty keys are never in the map, so many nodes can have none.
    if (n.key == key)
        return true;
    if (!key.isEmpty() && m_keys.contains(key))
        return false;
    if (!n.key.isEmpty())
        m_keys.remove(n.key);
    n.key = key;
    if (!key.isEmpty())
        m_keys.insert(key, slot);
    return true;
}

void TreeModel::setText(quint32 slot, const QString &text)
{
    Node &n = m_nodes[slot];
    n.text = text;
    const quint32 parent = n.parent;
    if (inBatch()) {
        // No data change is announced in a batch; the reset at its end makes views read everything
        // again.
        Node &p = m_nodes[parent];
        if (m_sorted && !p.dirty) {
            p.dirty = true;
            m_dirtyParents.push_back(parent);
        }
        return;
    }
    announce(slot, {Qt::DisplayRole, Qt::EditRole});
    if (!m_sorted)
        return;
    // Find the node's place among its siblings without it (binary search over the list with
    // row `r` skipped), then move it there.
    const std::vector<quint32> &list = children(parent);
    // Example: [a, c, e] with a renamed to d gives r = 0. The search sees only c and e and ends at
    // place 1, so dest is 2, before e. Erasing row 0 and inserting at 1 gives [c, d, e].
    const size_t r = n.row;
    size_t lo = 0;
    size_t hi = list.size() - 1;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const quint32 other = list[mid < r ? mid : mid + 1];
        if (sortsBefore(slot, other))
            hi = mid;
        else
            lo = mid + 1;
    }
    const size_t place = lo;
    const size_t dest = place < r ? place : place + 1; // in terms of the list before the move
    // The node is already in its place. Qt also refuses a move to a row's own position or the one
    // right after it.
    if (dest == r || dest == r + 1)
        return;
    const QModelIndex parentIndex = indexOf(parent);
    const bool moving = beginMoveRows(parentIndex, int(r), int(r), parentIndex, int(dest));
    Q_ASSERT(moving);
    std::vector<quint32> &siblings = m_nodes[parent].children;
    siblings.erase(siblings.begin() + std::ptrdiff_t(r));
    siblings.insert(siblings.begin() + std::ptrdiff_t(place), slot);
    renumber(parent, std::min(r, place));
    if (moving)
        endMoveRows();
}

void TreeModel::setImage(quint32 slot, const QString &key)
{
    m_nodes[slot].image = key;
    announce(slot, {Qt::DecorationRole});
}

void TreeModel::setSelectedImage(quint32 slot, const QString &key)
{
    m_nodes[slot].selectedImage = key;
    announce(slot, {Qt::DecorationRole});
}

void TreeModel::setChecked(quint32 slot, bool checked)
{
    m_nodes[slot].checked = checked;
    announce(slot, {Qt::CheckStateRole});
}

void TreeModel::announce(quint32 slot, const QList<int> &roles)
{
    // Batches are covered by the model reset, and the root and NoSlot have no index to announce,
    // so setSelectedSlot can pass NoSlot freely.
    if (inBatch() || slot == RootSlot || slot == NoSlot)
        return;
    const QModelIndex index = indexOf(slot);
    Q_EMIT dataChanged(index, index, roles);
}

// --- the tree ---

void TreeModel::setSorted(bool sorted)
{
    if (m_sorted == sorted)
        return;
    // Turning sorting off leaves the present order as it is, so there is nothing to announce.
    m_sorted = sorted;
    if (sorted)
        sortAll();
}

void TreeModel::sortAll()
{
    const auto sortChildren = [this](quint32 parent) {
        Node &p = m_nodes[parent];
        // A lone hole also ends here; its parent stays dirty and ensureChildren drops the hole
        // later.
        if (p.children.size() < 2)
            return;
        std::erase(p.children, NoSlot);
        std::sort(p.children.begin(), p.children.end(),
                  [this](quint32 a, quint32 b) { return sortsBefore(a, b); });
        p.dirty = false;
        renumber(parent, 0);
    };
    if (inBatch()) {
        for (quint32 s = 0; s < m_nodes.size(); ++s) {
            if (s == RootSlot || m_nodes[s].generation != 0)
                sortChildren(s);
        }
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Collected after the signal, since views may create persistent indexes in response to it, and
    // before sorting changes the rows. The slot in each index survives the sort, so the new index
    // needs only the slot's new row.
    const QModelIndexList from = persistentIndexList();
    for (quint32 s = 0; s < m_nodes.size(); ++s) {
        if (s == RootSlot || m_nodes[s].generation != 0)
            sortChildren(s);
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        const quint32 slot = quint32(index.internalId());
        to.append(createIndex(int(m_nodes[slot].row), index.column(), quintptr(slot)));
    }
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TreeModel::setCheckboxes(bool shown)
{
    if (m_checkboxes == shown)
        return;
    m_checkboxes = shown;
    if (inBatch())
        return;
    // Announce every level as one range per parent.
    for (quint32 s = 0; s < m_nodes.size(); ++s) {
        // Skips free slots and leaves; a leaf has no rows to form a range.
        if ((s != RootSlot && m_nodes[s].generation == 0) || m_nodes[s].children.empty())
            continue;
        const QModelIndex parent = indexOf(s);
        const int last = int(m_nodes[s].children.size()) - 1;
        Q_EMIT dataChanged(index(0, 0, parent), index(last, 0, parent), {Qt::CheckStateRole});
    }
}

void TreeModel::setImageList(const ImageList *images)
{
    // The list is not owned: it must stay alive while set here. Null is allowed and means no
    // icons.
    m_images = images;
    if (inBatch())
        return;
    for (quint32 s = 0; s < m_nodes.size(); ++s) {
        if ((s != RootSlot && m_nodes[s].generation == 0) || m_nodes[s].children.empty())
            continue;
        const QModelIndex parent = indexOf(s);
        const int last = int(m_nodes[s].children.size()) - 1;
        Q_EMIT dataChanged(index(0, 0, parent), index(last, 0, parent), {Qt::DecorationRole});
    }
}

void TreeModel::setSelectedSlot(quint32 slot)
{
    const quint32 old = m_selectedSlot;
    if (old == slot)
        return;
    m_selectedSlot = slot;
    // Both nodes may change picture: the old one returns to its normal image, the new one takes
    // its selected image.
    announce(old, {Qt::DecorationRole});
    announce(slot, {Qt::DecorationRole});
}

void TreeModel::beginBatch()
{
    // Only the outermost batch starts the reset; nested ones just raise the depth.
    if (m_batch++ == 0)
        beginResetModel();
}

void TreeModel::endBatch()
{
    Q_ASSERT(m_batch > 0);
    if (m_batch <= 0 || --m_batch > 0)
        return;
    // Lists are repaired before endResetModel, when views start reading again. A marked parent may
    // have been freed meanwhile, hence the generation test, and one listed twice costs nothing, as
    // its second repair returns at once.
    for (const quint32 parent : m_dirtyParents) {
        if (parent == RootSlot || m_nodes[parent].generation != 0)
            ensureChildren(parent);
    }
    m_dirtyParents.clear();
    endResetModel();
}

} // namespace zelvik
