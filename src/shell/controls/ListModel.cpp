/*
 * Keeps a list's items as small records addressed by slot and shows them to the views through
 * m_rows, which gives the slot of each display row. A slot stays with its item until removal, so
 * sorting only rearranges m_rows; the row number in a record is a cache that ensureRows() rebuilds
 * when m_rowsDirty is set. Cell texts lie in one arena, reached through a run of references in
 * m_cells, while icon keys and tags are interned in m_pool. Between beginBatch() and endBatch(),
 * adding, removing and sorting send no signals of their own: one model reset encloses them, and a
 * due sort runs at its end.
 */
#include "shell/controls/ListModel.h"

#include "shell/controls/ImageList.h"
#include "shell/controls/ListSort.h"

#include <QIcon>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zelvik {

namespace {

// NaN is unequal even to itself, so test for it with std::isnan, not with ==.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Interned texts Clear() keeps at most.
constexpr qsizetype MaximumKeptPool = 1024;

} // namespace

ListModel::ListModel(QObject *parent) : QAbstractItemModel(parent)
{
    static_assert(sizeof(Item) <= 48, "a record per item: keep it small");
    // Id 0 has to be the empty text: add() stores 0 for "no icon" without a lookup. clear() puts
    // this entry back when it empties the pool.
    m_pool.append(QString());
    m_poolIds.insert(QString(), 0);
    m_boldFont.setBold(true);
}

ListModel::~ListModel() = default;

QModelIndex ListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= count() || column < 0 || column >= columnCount())
        return {};
    // The index carries a row and a column but no slot, so it does not follow its item by itself;
    // sortRows() has to remap the persistent indexes.
    return createIndex(row, column);
}

QModelIndex ListModel::parent(const QModelIndex &) const
{
    return {};
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    // Column 0 exists even without headers: 0, 1 and 3 headers give 1, 1 and 3 columns.
    return parent.isValid() ? 0 : std::max(1, int(m_columns.size()));
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Item &item = m_items[m_rows[size_t(index.row())]];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A run may be shorter than the column count. An item added under two headers has two
        // cells; when a third header comes later, its column 2 reads as empty here.
        return quint32(column) < item.cellCount
                   ? m_texts.view(m_cells[item.cells + column]).toString()
                   : QString();
    case Qt::DecorationRole: {
        if (column != 0)
            return {};
        // The image list and the key must be chosen by the same flag, since an item's large and
        // small keys refer to different lists.
        const ImageList *images = m_largeIcons ? m_largeImages : m_smallImages;
        const QString &key = m_pool[m_largeIcons ? item.icon : item.smallIcon];
        if (!images || key.isEmpty())
            return {};
        return images->iconOrNull(key);
    }
    case Qt::ForegroundRole:
        if (item.hasColor)
            return QColor::fromRgba(item.color);
        return {};
    case Qt::FontRole:
        if (item.bold)
            return m_boldFont;
        return {};
    case Qt::CheckStateRole:
        if (m_checkboxes && column == 0)
            return item.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        size_t(section) >= m_columns.size())
        return {};
    return m_columns[size_t(section)].text;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) {
        // Editable always: the views' edit triggers decide when editing starts.
        flags |= Qt::ItemIsEditable;
        if (m_checkboxes)
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check box can be changed through the views' interface. Other roles, an edited label
    // among them, are refused, and label text is set with setCell().
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !m_checkboxes)
        return false;
    const quint32 slot = m_rows[size_t(index.row())];
    m_items[slot].checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    // Emitted here and not in setChecked(), which is how a user's click is told from a change made
    // by code.
    Q_EMIT userChecked(slot);
    return true;
}

// --- the key table ---

ListModel::KeyPlace ListModel::placeOfKey(const QString &key)
{
    // The place is meant for add(), which fills the bucket without probing again. Any other change
    // to the key table in between makes it stale.
    return m_keys.place(key, keyOfSlot());
}

quint32 ListModel::slotOfKey(const QString &key) const
{
    return m_keys.find(key, keyOfSlot());
}

bool ListModel::isLive(quint32 slot, quint64 generation) const
{
    // Free records have generation 0, and so has a null handle. Without the test for 0, a null
    // handle would match a free slot 0.
    return slot < m_items.size() && generation != 0 && m_items[slot].generation == generation;
}

int ListModel::rowOf(quint32 slot) const
{
    ensureRows();
    return int(m_items[slot].row);
}

void ListModel::ensureRows() const
{
    // Const because it only refreshes the cached row numbers; the display order itself is not
    // touched.
    if (!m_rowsDirty)
        return;
    for (size_t r = 0; r < m_rows.size(); ++r)
        m_items[m_rows[r]].row = quint32(r);
    m_rowsDirty = false;
}

void ListModel::renumberFrom(size_t row)
{
    if (m_rowsDirty)
        return; // a full renumbering is due anyway
    // Rows above `row` keep their numbers. After row 1 of 4 is erased, the loop rewrites the
    // records now at rows 1 and 2.
    for (size_t r = row; r < m_rows.size(); ++r)
        m_items[m_rows[r]].row = quint32(r);
}

quint32 ListModel::intern(const QString &text)
{
    const auto it = m_poolIds.constFind(text);
    if (it != m_poolIds.cend())
        return *it;
    // The id is the text's position in m_pool. Entries are not dropped one by one, so ids held by
    // items stay good until clear(), which drops the items as well.
    const quint32 id = quint32(m_pool.size());
    m_pool.append(text);
    m_poolIds.insert(text, id);
    return id;
}

quint32 ListModel::add(const KeyPlace &place, const QString &key, const QString &text,
                       const QString &icon, const QString &smallIcon)
{
    Q_ASSERT(key.isEmpty() || m_keys.isFree(place));
    quint32 slot;
    if (!m_free.empty()) {
        // A removed item's slot is used again before the records grow. Old handles to it stay dead
        // because the new item gets another generation.
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = quint32(m_items.size());
        m_items.emplace_back();
    }
    for (std::vector<double> &values : m_sortValues) {
        if (slot < values.size())
            values[slot] = NoValue; // a reused slot starts without values
    }
    // Take this reference only after emplace_back(), which may move all the records.
    Item &item = m_items[slot];
    item.key = m_texts.add(key);
    // Room for every column's text next to each other; a fill sets them all.
    const int stride = std::max(1, int(m_columns.size()));
    item.cells = quint32(m_cells.size());
    item.cellCount = quint32(stride);
    m_cells.resize(m_cells.size() + item.cellCount);
    m_cells[item.cells] = m_texts.add(text);
    // The generation serves twice: it tells this item from earlier ones in the slot, and, since it
    // only rises, it gives the arrival order that breaks ties in a sort.
    item.generation = m_nextGeneration++;
    item.icon = icon.isEmpty() ? 0 : intern(icon);
    // Callers mostly pass one key for both images: one lookup.
    item.smallIcon = smallIcon == icon ? item.icon : smallIcon.isEmpty() ? 0 : intern(smallIcon);
    if (!key.isEmpty())
        m_keys.fill(place, slot);

    size_t row = m_rows.size();
    // In a batch the row is simply appended and a single sort at the end places everything.
    // Otherwise a binary search finds its row. A new item has text in column 0 only, so under any
    // other sort column it is placed as an empty text.
    if (m_sorted) {
        if (inBatch())
            m_sortPending = true;
        else
            row = sortedPlace(m_sortKey == 0 ? QStringView(text) : QStringView(), item.generation);
    }
    if (!inBatch())
        beginInsertRows(QModelIndex(), int(row), int(row));
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(row), slot);
    item.row = quint32(row);
    // The rows below the new one have moved down by one, so their cached numbers are redone.
    renumberFrom(row + 1);
    if (!inBatch())
        endInsertRows();
    return slot;
}

void ListModel::removeAt(int row)
{
    Q_ASSERT(row >= 0 && row < count());
    const quint32 slot = m_rows[size_t(row)];
    if (!inBatch())
        beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    Item &item = m_items[slot];
    // The key has to leave the table while the record still holds it, because the probe compares
    // keys by reading them from the records.
    m_keys.remove(m_texts.view(item.key), keyOfSlot());
    item = Item(); // its texts stay in the arena until clear()
    // Resetting the record set its generation to 0, which marks the slot as free for isLive(),
    // removeIf() and sortRows().
    m_free.push_back(slot);
    renumberFrom(size_t(row));
    if (!inBatch())
        endRemoveRows();
}

// Removes the items whose key the callable accepts and returns their number. Items without a key
// are offered too, with an empty view. Outside a batch it resets the model once instead of
// announcing each row, so views lose their selection and persistent indexes become invalid. If
// nothing matches, no signal is sent.
int ListModel::removeIf(const std::function<bool(QStringView key)> &doomed)
{
    // In slot order: the records and their keys are then read in the order they lie in memory.
    std::vector<quint32> gone;
    for (quint32 slot = 0; slot < quint32(m_items.size()); ++slot) {
        const Item &item = m_items[slot];
        if (item.generation != 0 && doomed(m_texts.view(item.key)))
            gone.push_back(slot);
    }
    if (gone.empty())
        return 0;
    if (!inBatch())
        beginResetModel();
    // Keys first, while every doomed item still has its key for the probes of the others.
    for (const quint32 slot : gone)
        m_keys.remove(m_texts.view(m_items[slot].key), keyOfSlot());
    for (const quint32 slot : gone) {
        m_items[slot] = Item();
        m_free.push_back(slot);
    }
    // Relies on the loop above having set the generations to 0, and on no freed slot having been
    // used again yet. The order of the rest is kept: with slots 1 and 3 gone, rows 4, 1, 3, 0
    // become 4, 0.
    std::erase_if(m_rows, [this](quint32 slot) { return m_items[slot].generation == 0; });
    m_rowsDirty = true;
    if (!inBatch()) {
        ensureRows();
        endResetModel();
    }
    return int(gone.size());
}

// Drops the items but keeps the columns, the sort settings and the image lists. m_nextGeneration
// is not reset: the refill starts again at slot 0, and a handle from before must not match the
// item that lands there.
void ListModel::clear()
{
    if (!inBatch())
        beginResetModel();
    // The records own no memory and the texts are in the arena, so nothing is freed item by item:
    // the vectors, the key table and the arena are only marked empty, keeping their room.
    m_items.clear();
    m_cells.clear();
    m_texts.clear();
    m_free.clear();
    m_rows.clear();
    m_keys.clear();
    for (std::vector<double> &values : m_sortValues)
        values.clear();
    // The interned texts (icon keys, tags: a handful, which the refill mostly uses again) stay,
    // unless an unusual list made many of them.
    if (m_pool.size() > MaximumKeptPool) {
        m_pool.clear();
        m_poolIds.clear();
        m_pool.append(QString());
        m_poolIds.insert(QString(), 0);
    }
    m_rowsDirty = false;
    m_sortPending = false;
    if (!inBatch())
        endResetModel();
}

void ListModel::reserve(int count)
{
    // The count is a total, not an addition: with 400 items present, reserve(500) makes room for
    // 100 more. With three columns it asks for 1500 cell references.
    if (count <= 0)
        return;
    m_items.reserve(size_t(count));
    m_cells.reserve(size_t(count) * size_t(std::max<size_t>(1, m_columns.size())));
    m_rows.reserve(size_t(count));
    m_keys.reserve(size_t(count));
}

size_t ListModel::memoryBytes() const
{
    // Counts capacity, not use, so room kept by clear() is included. The interned texts and the
    // columns are left out.
    size_t values = 0;
    for (const std::vector<double> &column : m_sortValues)
        values += column.capacity() * sizeof(double);
    return m_items.capacity() * sizeof(Item) + m_cells.capacity() * sizeof(TextRef) +
           m_texts.bytes() + m_keys.bytes() + m_rows.capacity() * sizeof(quint32) +
           m_free.capacity() * sizeof(quint32) + values;
}

bool ListModel::setKey(quint32 slot, const QString &key)
{
    Item &item = m_items[slot];
    if (m_texts.view(item.key) == key)
        return true;
    // An empty key is never found in the table, so any number of items may be without one.
    if (slotOfKey(key) != NoSlot)
        return false;
    // The old key goes out before item.key changes, as the table finds an entry by the text its
    // record holds.
    m_keys.remove(m_texts.view(item.key), keyOfSlot());
    item.key = m_texts.add(key);
    if (!key.isEmpty())
        m_keys.insert(key, slot, keyOfSlot());
    return true;
}

QStringView ListModel::cellView(quint32 slot, int column) const
{
    const Item &item = m_items[slot];
    // A cell beyond the run gives a null view, which compares equal to an empty text, so sorting
    // treats cells never set as empty.
    return column >= 0 && quint32(column) < item.cellCount
               ? m_texts.view(m_cells[item.cells + column])
               : QStringView();
}

void ListModel::growCells(Item &item, int count)
{
    // The item's references move to the end (the old ones stay unused until clear()).
    const size_t at = m_cells.size();
    m_cells.resize(at + size_t(count));
    // Copy after the resize and by offset, since the resize may move m_cells. The new run starts
    // at the old end and so cannot overlap the old one.
    std::copy_n(m_cells.begin() + item.cells, item.cellCount, m_cells.begin() + std::ptrdiff_t(at));
    item.cells = quint32(at);
    item.cellCount = quint32(count);
}

void ListModel::setCell(quint32 slot, int column, const QString &text)
{
    Q_ASSERT(column >= 0);
    Item &item = m_items[slot];
    // Setting column 4 of an item with two cells gives it a run of five; columns 2 and 3 stay
    // unset.
    if (quint32(column) >= item.cellCount)
        growCells(item, column + 1);
    m_cells[item.cells + quint32(column)] = m_texts.add(text);
    announce(slot, column, {Qt::DisplayRole, Qt::EditRole});
}

void ListModel::setTag(quint32 slot, const QString &tag)
{
    // No announcement: data() does not serve the tag under any role.
    m_items[slot].tag = intern(tag);
}

void ListModel::setIcon(quint32 slot, const QString &key)
{
    m_items[slot].icon = intern(key);
    // The key is stored in either mode, but a repaint is due only while large icons are shown;
    // setSmallIcon() mirrors this.
    if (m_largeIcons)
        announce(slot, 0, {Qt::DecorationRole});
}

void ListModel::setSmallIcon(quint32 slot, const QString &key)
{
    m_items[slot].smallIcon = intern(key);
    if (!m_largeIcons)
        announce(slot, 0, {Qt::DecorationRole});
}

QColor ListModel::foreColor(quint32 slot) const
{
    const Item &item = m_items[slot];
    return item.hasColor ? QColor::fromRgba(item.color) : QColor();
}

void ListModel::setForeColor(quint32 slot, const QColor &color)
{
    Item &item = m_items[slot];
    // The flag, not the colour value, tells whether a colour is set, so a fully transparent black
    // (value 0) still counts as one.
    item.hasColor = color.isValid();
    item.color = color.isValid() ? color.rgba() : 0;
    announce(slot, -1, {Qt::ForegroundRole});
}

void ListModel::setBold(quint32 slot, bool bold)
{
    m_items[slot].bold = bold;
    announce(slot, -1, {Qt::FontRole});
}

void ListModel::setChecked(quint32 slot, bool checked)
{
    m_items[slot].checked = checked;
    announce(slot, 0, {Qt::CheckStateRole});
}

double ListModel::sortValue(quint32 slot, int column) const
{
    if (column < 0 || size_t(column) >= m_sortValues.size())
        return NoValue;
    const std::vector<double> &values = m_sortValues[size_t(column)];
    return slot < values.size() ? values[slot] : NoValue;
}

void ListModel::setSortValue(quint32 slot, int column, double value)
{
    Q_ASSERT(column >= 0);
    if (size_t(column) >= m_sortValues.size())
        m_sortValues.resize(size_t(column) + 1);
    std::vector<double> &values = m_sortValues[size_t(column)];
    if (slot >= values.size()) {
        // Slots past the end already read as NoValue, so clearing a value there needs no storage.
        if (std::isnan(value))
            return;
        // A fill gives every item a value: room for all of them at once.
        values.reserve(std::max(m_items.capacity(), size_t(slot) + 1));
        // Sized to all records, not just up to this slot. With 100 items, the first value for slot
        // 3 creates 100 entries, 99 of them NaN. Items added later may lie past the end until they
        // get a value.
        values.resize(m_items.size(), NoValue);
    }
    values[slot] = value;
}

// Column -1 announces the whole row.
void ListModel::announce(quint32 slot, int column, const QList<int> &roles)
{
    // The reset that ends the batch makes the views read everything again.
    if (inBatch())
        return;
    if (column >= columnCount())
        return; // not shown in any column
    const int row = rowOf(slot);
    const QModelIndex first = index(row, column < 0 ? 0 : column);
    const QModelIndex last = index(row, column < 0 ? columnCount() - 1 : column);
    Q_EMIT dataChanged(first, last, roles);
}

QModelIndex ListModel::indexOfSlot(quint32 slot, int column) const
{
    return index(rowOf(slot), column);
}

void ListModel::beginBatch()
{
    // Batches nest: only the outermost pair begins and ends the reset.
    if (m_batch++ == 0)
        beginResetModel();
}

void ListModel::endBatch()
{
    Q_ASSERT(m_batch > 0);
    if (m_batch <= 0 || --m_batch > 0)
        return;
    // The rows must be in final order and numbered before endResetModel(), when the views read the
    // model again. sortRows() numbers them itself, but returns early for fewer than two rows, and
    // a batch may need no sort at all; ensureRows() covers both.
    if (m_sortPending)
        sortRows(false); // still inside the reset: nothing to announce
    ensureRows();
    trimRoom();
    endResetModel();
}

namespace {

// Gives back the room a vector grew by doubling beyond its size, once it is more than an eighth.
template <typename T> void trimVector(std::vector<T> &v)
{
    // With 1000 elements the limit is 125 + 64 = 189 spare places: a capacity of 1200 is trimmed,
    // one of 1180 is kept. The constant 64 spares small vectors the reallocation.
    if (v.capacity() - v.size() > v.size() / 8 + 64)
        v.shrink_to_fit();
}

} // namespace

void ListModel::trimRoom()
{
    trimVector(m_items);
    trimVector(m_cells);
    trimVector(m_rows);
    trimVector(m_free);
    for (std::vector<double> &values : m_sortValues)
        trimVector(values);
    m_texts.trim();
}

void ListModel::setSorted(bool sorted)
{
    if (m_sorted == sorted)
        return;
    m_sorted = sorted;
    // Switching sorting off moves nothing: requestSort() returns at once and the rows keep their
    // present order.
    requestSort();
}

void ListModel::setSortKey(int column)
{
    column = std::max(0, column);
    if (m_sortKey == column)
        return;
    m_sortKey = column;
    requestSort();
}

void ListModel::setSortOrder(int order)
{
    // Only 1 means descending; every other number is taken as ascending.
    order = order == 1 ? 1 : 0;
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    requestSort();
}

// Tells whether the sort column alone leaves the item's place open. Equal items lie next to each
// other in a sorted list, so the two neighbours are enough: in "ann", "Bob", "bob", "cy" the
// answer is true for both middle rows and false for the others. This needs rows in sorted order,
// so a sort still pending in a batch must have run.
bool ListModel::sortTie(quint32 slot) const
{
    if (!m_sorted)
        return true;
    const int row = rowOf(slot);
    const bool byValue = sortsByValue();
    const auto equal = [&](int other) {
        if (other < 0 || other >= count())
            return false;
        const quint32 otherSlot = m_rows[size_t(other)];
        if (byValue)
            return compareSortValues(sortValue(slot, m_sortKey), sortValue(otherSlot, m_sortKey)) ==
                   0;
        return sortText(slot).compare(sortText(otherSlot), Qt::CaseInsensitive) == 0;
    };
    return equal(row - 1) || equal(row + 1);
}

void ListModel::requestSort()
{
    if (!m_sorted)
        return;
    // However many settings change within a batch, the rows are sorted once, at its end.
    if (inBatch())
        m_sortPending = true;
    else
        sortRows(true);
}

// The first row the item (text, generation) sorts before, in the current direction: equal texts
// stay in arrival order, and a new item (the largest generation) goes after its equals. In a
// Number column the new item has no value yet.
size_t ListModel::sortedPlace(QStringView text, quint64 generation) const
{
    const bool descending = m_sortOrder == 1;
    const bool byValue = sortsByValue();
    const auto goesBefore = [&](quint32 slot) {
        const Item &other = m_items[slot];
        int c = 0;
        if (byValue) {
            // No value sorts below every number. Ascending, a new item joining none, 3, 7 goes to
            // row 1; descending, joining 7, 3, none, it goes to row 3, the end.
            c = compareSortValues(NoValue, sortValue(slot, m_sortKey));
        } else {
            c = text.compare(cellView(slot, m_sortKey), Qt::CaseInsensitive);
        }
        // The direction turns only the comparison of keys. Ties below it go by arrival in both
        // directions.
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return generation < other.generation;
    };
    size_t lo = 0;
    size_t hi = m_rows.size();
    // Adding "C" to "a", "c", "c", "e": mid 2 is an equal that came earlier, so lo becomes 3; mid
    // 3 is "e", so hi becomes 3, and the item lands after both equals.
    while (lo < hi) { // first row the new item goes before
        const size_t mid = lo + (hi - lo) / 2;
        if (goesBefore(m_rows[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

QStringView ListModel::sortText(quint32 slot) const
{
    return cellView(slot, m_sortKey);
}

bool ListModel::sortsByValue() const
{
    // With no header for the sort column there is no sort kind either, and the rows are compared
    // as text.
    return size_t(m_sortKey) < m_columns.size() &&
           m_columns[size_t(m_sortKey)].sortKind == ColumnSortKind::Number;
}

// Puts m_rows in the order of the sort column's values (the row numbers are left to the caller).
void ListModel::sortRowsByValue()
{
    // Stands in for a column that never got a value; every item then counts as having none and the
    // generations decide. It is static so that the reference below stays bound to a living vector.
    static const std::vector<double> None;
    const std::vector<double> &values =
        size_t(m_sortKey) < m_sortValues.size() ? m_sortValues[size_t(m_sortKey)] : None;
    std::vector<ValueSortEntry> entries;
    entries.reserve(m_rows.size());
    for (const quint32 slot : m_rows)
        entries.push_back(
            {slot < values.size() ? values[slot] : NoValue, m_items[slot].generation, slot});
    sortByValue(entries, m_sortOrder == 1);
    for (size_t r = 0; r < entries.size(); ++r)
        m_rows[r] = entries[r].slot;
}

void ListModel::sortRows(bool announced)
{
    m_sortPending = false;
    if (m_rows.size() < 2)
        return;

    QModelIndexList from;
    std::vector<quint32> fromSlots;
    const auto aboutToChange = [&] {
        if (!announced)
            return;
        // The order of these steps matters. Views may create persistent indexes in answer to this
        // signal, so the list is fetched after it, and the slots are noted while m_rows still has
        // the old order.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        from = persistentIndexList();
        fromSlots.reserve(size_t(from.size()));
        for (const QModelIndex &index : std::as_const(from))
            fromSlots.push_back(m_rows[size_t(index.row())]);
    };
    const auto changed = [&] {
        // The new numbers must be in the records before the loop below looks up where each noted
        // slot went. If an index pointed at row 0 with slot 7, and slot 7 is now in row 2, the
        // index moves to row 2 with its column unchanged.
        for (size_t r = 0; r < m_rows.size(); ++r)
            m_items[m_rows[r]].row = quint32(r);
        m_rowsDirty = false;
        if (!announced)
            return;
        QModelIndexList to;
        to.reserve(from.size());
        for (qsizetype i = 0; i < from.size(); ++i)
            to.append(index(int(m_items[fromSlots[size_t(i)]].row), from[i].column()));
        changePersistentIndexList(from, to);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    };

    if (sortsByValue()) {
        aboutToChange();
        sortRowsByValue();
        changed();
        return;
    }

    // The sort key of every item, built in one pass over the records in memory order: its folded
    // text in one buffer, the packed prefix of it, the arrival order. Freed when the sort is done.
    ListSort sorting(m_rows.size());
    // The records, their cell references and the arena are read in the order they were written,
    // so the pass streams through memory.
    const quint32 slotCount = quint32(m_items.size());
    // Visiting slots instead of rows loses nothing, because the generation passed along carries
    // the arrival order.
    for (quint32 slot = 0; slot < slotCount; ++slot) {
        const Item &item = m_items[slot];
        if (item.generation == 0)
            continue; // a free slot
        sorting.add(sortText(slot), item.generation, slot);
    }
    Q_ASSERT(sorting.size() == m_rows.size());
    sorting.sort(m_sortOrder == 1, [this](quint32 slot) { return sortText(slot); });

    // m_rows is first overwritten after this call, which still needs the old order.
    aboutToChange();
    for (size_t r = 0; r < sorting.size(); ++r)
        m_rows[r] = sorting.slotAt(r);
    changed();
}

int ListModel::columnIndexOfId(quint32 id) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].id == id)
            return int(i);
    }
    return -1;
}

int ListModel::columnIndexOfKey(const QString &key) const
{
    // Columns without a key hold an empty one, so without this test an empty key would find the
    // first of them.
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key == key)
            return int(i);
    }
    return -1;
}

int ListModel::addColumn(const QString &key, const QString &text, int widthTwips)
{
    Column column;
    // Ids are not given out again, even after clearColumns(), so an id kept from a dropped column
    // finds nothing, whereas a position could name another column.
    column.id = m_nextColumnId++;
    column.key = key;
    column.text = text;
    column.widthTwips = widthTwips;
    const int i = int(m_columns.size());
    // The model always has at least one column (icon views need column 0); the first header
    // only names it.
    const bool inserts = i > 0 && !inBatch();
    // The first header has i = 0 and leaves the column count at 1, so only the header text
    // changes; the second, i = 1, is a real insertion of column 1.
    if (inserts)
        beginInsertColumns(QModelIndex(), i, i);
    // Items already present keep their shorter runs; setCell() lengthens one when a text for the
    // new column arrives.
    m_columns.push_back(column);
    if (inserts)
        endInsertColumns();
    else if (!inBatch())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
    return i;
}

void ListModel::setColumnText(int i, const QString &text)
{
    m_columns[size_t(i)].text = text;
    if (!inBatch())
        Q_EMIT headerDataChanged(Qt::Horizontal, i, i);
}

void ListModel::setColumnSortKind(int i, ColumnSortKind kind)
{
    Column &c = m_columns[size_t(i)];
    if (c.sortKind == kind)
        return;
    c.sortKind = kind;
    // The kind of any other column has no influence on the present order.
    if (i == m_sortKey)
        requestSort();
}

void ListModel::clearColumns()
{
    if (m_columns.empty())
        return;
    const int n = int(m_columns.size());
    if (n > 1 && !inBatch())
        beginRemoveColumns(QModelIndex(), 1, n - 1);
    // Done in two steps to match what the views are told. With four headers, columns 1 to 3 are
    // removed and the count is 1; dropping the last header then leaves the count at 1, so it is
    // only a header change. The items' cells are not touched.
    m_columns.erase(m_columns.begin() + 1, m_columns.end());
    if (n > 1 && !inBatch())
        endRemoveColumns();
    m_columns.clear();
    if (!inBatch())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

void ListModel::setImageLists(const ImageList *large, const ImageList *small)
{
    // The lists are borrowed: the model only reads through these pointers, so they must stay alive
    // while set.
    m_largeImages = large;
    m_smallImages = small;
    if (!inBatch() && count() > 0)
        Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void ListModel::setLargeIcons(bool large)
{
    if (m_largeIcons == large)
        return;
    m_largeIcons = large;
    // Only column 0 shows an icon, so announcing that column is enough.
    if (!inBatch() && count() > 0)
        Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void ListModel::setCheckboxes(bool shown)
{
    if (m_checkboxes == shown)
        return;
    // Hiding the boxes does not alter the items' checked flags, so showing them again brings back
    // the same marks.
    m_checkboxes = shown;
    if (!inBatch() && count() > 0)
        Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::CheckStateRole});
}

} // namespace zelvik
