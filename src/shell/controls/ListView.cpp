/*
 * Drives an icon view and a details view that share one ListModel and one selection model, so
 * switching views changes only what is shown. Callers hold handles (slot plus generation for an
 * item, id for a column) that are checked against the model when used, and failures are thrown as
 * ControlError. Indexes given by callers count from 1, the model's rows from 0. Between
 * beginUpdate() and endUpdate() the model is in a reset: selection queries answer empty, selection
 * changes and scrolling are queued, and the outermost endUpdate() applies column widths, restores
 * the old selection and then runs the queue, in that order.
 */
#include "shell/controls/ListView.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/EventForwardingView.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/LabelEditDelegate.h"
#include "shell/controls/ListModel.h"
#include "shell/controls/Twips.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QLoggingCategory>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>

Q_LOGGING_CATEGORY(lcListView, "zelvik.shell.listview")

namespace zelvik {

namespace {

const QString Source = QStringLiteral("ListView");

// Being noreturn, it lets a lookup end in fail() without a dummy return value after it.
[[noreturn]] void fail(ControlError::Number number)
{
    throw ControlError(number, Source);
}

// Icon layouts of big lists run in batches between events, so the window stays responsive.
constexpr int LayoutBatchSize = 2000;

} // namespace

ListView::ListView(QWidget *parent) : QWidget(parent)
{
    // The model must exist before the selection model built on it, and both before wireView(),
    // which hands them to each view.
    m_model = new ListModel(this);
    m_selection = new QItemSelectionModel(m_model, this);

    auto *iconView = new EventForwardingView<QListView>(this);
    iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView = iconView;
    m_iconDelegate = new LabelEditDelegate(iconView);
    wireView(iconView, m_iconDelegate);

    auto *detailsView = new EventForwardingView<QTreeView>(this);
    detailsView->setObjectName(QStringLiteral("detailsView"));
    m_detailsView = detailsView;
    m_detailsDelegate = new LabelEditDelegate(detailsView);
    wireView(detailsView, m_detailsDelegate);

    m_detailsView->setRootIsDecorated(false);
    m_detailsView->setItemsExpandable(false);
    // With uniform heights the tree view need not measure every row, which matters for long lists.
    m_detailsView->setUniformRowHeights(true);
    m_detailsView->setAllColumnsShowFocus(true);
    QHeaderView *header = m_detailsView->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // Sections count from 0 and the signal from 1, so a click on the first header emits 1.
        Q_EMIT ColumnClick(logical + 1);
        // The header flips its own indicator on a click; show the list's real order again.
        syncSortIndicator();
    });
    // The model knows only slots; handle() adds the generation, so a receiver may keep the item
    // and still notice its removal.
    connect(m_model, &ListModel::userChecked, this,
            [this](quint32 slot) { Q_EMIT ItemCheck(handle(slot)); });

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_detailsView);
    // Focus given to this widget goes to the view on show; setView() moves the proxy along when
    // the view changes.
    setFocusProxy(m_iconView);
    configureIconView();
    syncSortIndicator();
}

ListView::~ListView()
{
    // The views call back into this object (editor closing, selection); end them first. The
    // layout goes before them, or removing one view would show and lay out the other.
    delete m_stack;
    m_stack = nullptr;
    delete m_iconView;
    delete m_detailsView;
}

// Connects one view to the shared model, selection and event signals. It is a template because the
// hooks (keyDown, editorClosed and so on) are members of EventForwardingView, not of a common Qt
// base.
template <class ViewType> void ListView::wireView(ViewType *view, LabelEditDelegate *delegate)
{
    view->setModel(m_model);
    // setModel() gives the view a selection model of its own, which Qt does not delete when
    // another replaces it. It is deleted here, but only after the shared one has taken its place.
    QItemSelectionModel *own = view->selectionModel();
    view->setSelectionModel(m_selection);
    delete own;
    view->setItemDelegate(delegate);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Auto-repeated presses of a held key emit KeyDown each time, while keyUp below drops repeats,
    // so holding a key gives many KeyDown and one KeyUp.
    view->keyDown = [this, view, delegate](QKeyEvent &e) {
        if (!isEditingKey(e, true, view->editing(), *delegate))
            Q_EMIT KeyDown(keyCodeOf(e), shiftStateOf(e.modifiers()));
    };
    view->keyUp = [this, view, delegate](QKeyEvent &e) {
        if (!isEditingKey(e, false, view->editing(), *delegate) && !e.isAutoRepeat())
            Q_EMIT KeyUp(keyCodeOf(e), shiftStateOf(e.modifiers()));
    };
    const auto mouse = [this, view](QMouseEvent &e, bool down) {
        const MouseEventCodes c = mouseEventCodesOf(e, view);
        if (down)
            Q_EMIT MouseDown(c.button, c.shift, c.x, c.y);
        else
            Q_EMIT MouseUp(c.button, c.shift, c.x, c.y);
    };
    view->mouseDown = [mouse](QMouseEvent &e) { mouse(e, true); };
    view->mouseUp = [mouse](QMouseEvent &e) { mouse(e, false); };
    view->mouseDoubleClick = [this](QMouseEvent &e) {
        if (e.button() == Qt::LeftButton)
            Q_EMIT DblClick();
    };
    // The delegate is captured because each view has its own, and only the one whose editor closed
    // holds the pending text and the ending key.
    view->editorClosed = [this, delegate] { onEditorClosed(delegate); };
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const ListItem item = itemAt(index);
        if (!item.isNull())
            Q_EMIT ItemClick(item);
    });
}

// Expects a slot in use. The generation is taken now: if the item goes and its slot is reused, the
// new item has another generation and the old handle no longer passes isLive(). The const_cast
// lets const lookups return handles that can change the list.
ListItem ListView::handle(quint32 slot) const
{
    return ListItem(const_cast<ListView *>(this), slot, m_model->generation(slot));
}

quint32 ListView::liveSlot(const ListItem &item) const
{
    // The owner is compared first, so a slot number of another list is never looked up in this
    // model.
    if (item.m_list != this || !m_model->isLive(item.m_slot, item.m_generation))
        fail(ControlError::ElementNotFound);
    return item.m_slot;
}

int ListView::liveColumn(const ColumnHeader &column) const
{
    // Columns are found by id, not by position, so a handle does not silently come to mean another
    // column after the columns are cleared and filled again.
    const int i = column.m_list == this ? m_model->columnIndexOfId(column.m_id) : -1;
    if (i < 0)
        fail(ControlError::ElementNotFound);
    return i;
}

// Without an image list, or with an empty key, nothing is checked; only a key missing from a list
// that is set is an error.
void ListView::checkImage(const ImageList *images, const QString &key) const
{
    if (images && !key.isEmpty() && !images->contains(key))
        fail(ControlError::ElementNotFound);
}

void ListView::setIcons(const ImageList *large)
{
    m_largeImages = large;
    m_model->setImageLists(m_largeImages, m_smallImages);
    configureIconView();
}

void ListView::setSmallIcons(const ImageList *small)
{
    m_smallImages = small;
    m_model->setImageLists(m_largeImages, m_smallImages);
    configureIconView();
    // Without a small image list the details view keeps the icon size it had; configureIconView()
    // falls back to a fixed size for the icon view instead.
    if (small)
        m_detailsView->setIconSize(small->imageSize());
}

// --- items ---

ListItem ListView::Add(const QString &key, const QString &text, const QString &icon,
                       const QString &smallIcon)
{
    // All checks run before add(), so a throw leaves the list as it was. They do not change the
    // model either, which keeps `place` valid for the insertion and saves a second probe of the
    // key table.
    const ListModel::KeyPlace place = m_model->placeOfKey(key);
    if (place.slot != ListModel::NoSlot)
        fail(ControlError::KeyNotUnique);
    checkImage(m_largeImages, icon);
    checkImage(m_smallImages, smallIcon);
    return handle(m_model->add(place, key, text, icon, smallIcon));
}

void ListView::Remove(int index)
{
    // With 5 items, 1 to 5 pass and 5 removes row 4; 0 and 6 throw. The model itself does not
    // check the row.
    if (index < 1 || index > m_model->count())
        fail(ControlError::IndexOutOfBounds);
    m_model->removeAt(index - 1);
}

void ListView::Remove(const QString &key)
{
    const quint32 slot = m_model->slotOfKey(key);
    if (slot == ListModel::NoSlot)
        fail(ControlError::ElementNotFound);
    m_model->removeAt(m_model->rowOf(slot));
}

void ListView::Clear()
{
    m_model->clear();
}

int ListView::RemoveWhere(const std::function<bool(QStringView key)> &doomed)
{
    // As a batch: the model's reset would otherwise drop the selection of the items that stay.
    UpdateGuard batch(*this);
    return m_model->removeIf(doomed);
}

bool ListView::hasSortTie(const ListItem &item) const
{
    return m_model->sortTie(liveSlot(item));
}

int ListView::Count() const
{
    return m_model->count();
}

ListItem ListView::ListItems(int index) const
{
    if (index < 1 || index > m_model->count())
        fail(ControlError::IndexOutOfBounds);
    return handle(m_model->slotAt(index - 1));
}

ListItem ListView::ListItems(const QString &key) const
{
    const ListItem item = find(key);
    if (item.isNull())
        fail(ControlError::ElementNotFound);
    return item;
}

// Gives a null handle for an unknown key, where ListItems(key) throws. An empty key has no slot
// and so is never found.
ListItem ListView::find(const QString &key) const
{
    const quint32 slot = m_model->slotOfKey(key);
    return slot == ListModel::NoSlot ? ListItem() : handle(slot);
}

void ListView::reserve(int count)
{
    m_model->reserve(count);
}

size_t ListView::memoryBytes() const
{
    return m_model->memoryBytes();
}

size_t ListView::textBytes() const
{
    return m_model->textBytes();
}

// --- batches ---

void ListView::beginUpdate()
{
    // Only the outermost call records the selection, and it must do so before beginBatch(), since
    // selectedItems() answers empty inside a batch. Handles are kept rather than rows, because the
    // batch may sort, insert or remove.
    if (!m_model->inBatch()) {
        m_selectedBeforeBatch = selectedItems();
        m_currentBeforeBatch = itemAt(m_selection->currentIndex());
    }
    m_model->beginBatch();
}

void ListView::endUpdate()
{
    if (!m_model->inBatch()) {
        qCWarning(lcListView) << "endUpdate without beginUpdate";
        return;
    }
    // For an inner batch this only lowers the nesting count; the steps below need a model that has
    // left its reset, with valid rows and columns.
    m_model->endBatch();
    if (m_model->inBatch())
        return;
    // Widths are set for every column, not just new ones, and only now, because the header learns
    // of the sections when the reset ends.
    if (m_columnsChangedInBatch) {
        m_columnsChangedInBatch = false;
        for (int i = 0; i < int(m_model->columns().size()); ++i)
            applyColumnWidth(i);
    }
    // The old selection comes back before the queued steps, so a queued InvertSelection() toggles
    // it and a queued selectSlot() can add to it.
    restoreSelection();
    // Swapped out first, so a step that opens a batch and queues more work does not change the
    // vector being walked.
    std::vector<std::function<void()>> work;
    work.swap(m_afterBatch);
    for (const auto &step : work)
        step();
}

// The reset of a batch cleared the selection; select again what is still there, as ranges of
// consecutive rows.
void ListView::restoreSelection()
{
    // Rows are looked up anew, since the batch may have moved the items; removed ones drop out
    // here.
    std::vector<int> rows;
    for (const ListItem &item : std::as_const(m_selectedBeforeBatch)) {
        if (m_model->isLive(item.m_slot, item.m_generation))
            rows.push_back(m_model->rowOf(item.m_slot));
    }
    m_selectedBeforeBatch.clear();
    const ListItem current = m_currentBeforeBatch;
    m_currentBeforeBatch = ListItem();
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    // Each pass takes the longest run of consecutive rows. Rows 2, 3, 4, 7 give the ranges 2 to 4
    // and 7 to 7, so a large selection costs few ranges.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(m_model->index(rows[i], 0), m_model->index(rows[j], lastColumn));
        i = j + 1;
    }
    // NoUpdate moves the current index without touching the selection, which is set separately
    // below; the current item need not be a selected one.
    if (!current.isNull() && m_model->isLive(current.m_slot, current.m_generation))
        m_selection->setCurrentIndex(m_model->index(m_model->rowOf(current.m_slot), 0),
                                     QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool ListView::inUpdate() const
{
    return m_model->inBatch();
}

// --- columns ---

ColumnHeader ListView::ColumnHeadersAdd(const QString &key, const QString &text, int widthTwips)
{
    if (m_model->columnIndexOfKey(key) >= 0)
        fail(ControlError::KeyNotUnique);
    const int i = m_model->addColumn(key, text, widthTwips);
    // Outside a batch the header already has the new section and can be resized; inside one the
    // width waits for endUpdate().
    if (m_model->inBatch())
        m_columnsChangedInBatch = true;
    else
        applyColumnWidth(i);
    return ColumnHeader(this, m_model->columns()[size_t(i)].id);
}

void ListView::ColumnHeadersClear()
{
    m_model->clearColumns();
    if (m_model->inBatch())
        m_columnsChangedInBatch = true;
}

int ListView::ColumnHeadersCount() const
{
    return int(m_model->columns().size());
}

ColumnHeader ListView::ColumnHeaders(int index) const
{
    if (index < 1 || index > ColumnHeadersCount())
        fail(ControlError::IndexOutOfBounds);
    return ColumnHeader(const_cast<ListView *>(this), m_model->columns()[size_t(index - 1)].id);
}

ColumnHeader ListView::ColumnHeaders(const QString &key) const
{
    const int i = m_model->columnIndexOfKey(key);
    if (i < 0)
        fail(ControlError::ElementNotFound);
    return ColumnHeader(const_cast<ListView *>(this), m_model->columns()[size_t(i)].id);
}

// The header must already have section `column`, so this is not called inside a batch. The pixel
// width is stored beside the twips it came from.
void ListView::applyColumnWidth(int column)
{
    ListModel::Column &c = m_model->column(column);
    c.widthPixels = twipsToPixelsX(c.widthTwips, m_detailsView);
    m_detailsView->header()->resizeSection(column, c.widthPixels);
}

// --- the list ---

void ListView::setView(int view)
{
    // A value out of range takes the nearest end instead of failing.
    view = std::clamp(view, int(Icon), int(Report));
    // Must be read before m_viewMode changes, since view() picks the widget by it and would then
    // answer for the new view.
    const bool hadFocus = this->view()->hasFocus();
    m_viewMode = view;
    m_model->setLargeIcons(view == Icon);
    configureIconView();
    QAbstractItemView *shown = this->view();
    m_stack->setCurrentWidget(shown);
    setFocusProxy(shown);
    if (hadFocus)
        shown->setFocus();
    // Each view scrolls on its own, so the one now shown may be far from the shared current item.
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid())
        shown->scrollTo(current);
}

// Sets every layout property again on each call, because QListView's view mode brings its own
// defaults for flow, wrapping, movement and spacing. Called whenever the view or an image list
// changes.
void ListView::configureIconView()
{
    QListView *v = m_iconView;
    const ImageList *images = m_viewMode == Icon ? m_largeImages : m_smallImages;
    // Without an image list the size is fixed: 32 by 32 pixels for Icon, 16 by 16 for the other
    // views.
    const QSize iconSize =
        images ? images->imageSize() : (m_viewMode == Icon ? QSize(32, 32) : QSize(16, 16));
    switch (m_viewMode) {
    case Icon:
        v->setViewMode(QListView::IconMode);
        v->setFlow(QListView::LeftToRight);
        break;
    case SmallIcon:
        v->setViewMode(QListView::ListMode);
        v->setFlow(QListView::LeftToRight);
        break;
    default: // List; Report is not shown in this view
        v->setViewMode(QListView::ListMode);
        v->setFlow(QListView::TopToBottom);
        break;
    }
    v->setWrapping(true);
    v->setMovement(QListView::Static);
    v->setResizeMode(QListView::Adjust);
    v->setLayoutMode(QListView::Batched);
    v->setBatchSize(LayoutBatchSize);
    v->setIconSize(iconSize);
    v->setWordWrap(m_labelWrap);
    v->setSpacing(m_viewMode == Icon ? 4 : 1);
}

bool ListView::Sorted() const
{
    return m_model->sorted();
}

void ListView::setSorted(bool sorted)
{
    m_model->setSorted(sorted);
    syncSortIndicator();
}

int ListView::SortKey() const
{
    return m_model->sortKey();
}

void ListView::setSortKey(int column)
{
    m_model->setSortKey(column);
    syncSortIndicator();
}

int ListView::SortOrder() const
{
    return m_model->sortOrder();
}

void ListView::setSortOrder(int order)
{
    m_model->setSortOrder(order);
    syncSortIndicator();
}

// Makes the header show the model's sort state; called after each sort setter and after a header
// click.
void ListView::syncSortIndicator()
{
    QHeaderView *header = m_detailsView->header();
    // setSortIndicator() signals a change as if the user had asked for it; blocked, it only
    // changes the arrow. Section -1 means no column carries it.
    const QSignalBlocker blocker(header);
    header->setSortIndicatorShown(m_model->sorted());
    header->setSortIndicator(m_model->sorted() ? m_model->sortKey() : -1,
                             m_model->sortOrder() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ListView::setMultiSelect(bool multi)
{
    // Kept besides the views' modes because selectSlot() works on the selection model, which knows
    // nothing of selection modes.
    m_multiSelect = multi;
    const auto mode =
        multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_iconView->setSelectionMode(mode);
    m_detailsView->setSelectionMode(mode);
}

void ListView::setLabelEdit(LabelEditMode mode)
{
    m_labelEdit = mode;
    const auto triggers = mode == LabelEditMode::Automatic ? QAbstractItemView::SelectedClicked |
                                                                 QAbstractItemView::EditKeyPressed
                                                           : QAbstractItemView::NoEditTriggers;
    m_iconView->setEditTriggers(triggers);
    m_detailsView->setEditTriggers(triggers);
}

// Works with automatic editing off too, since edit() is called directly and edit triggers do not
// apply to it. Does nothing inside a batch, where SelectedItem() is null.
void ListView::StartLabelEdit()
{
    const ListItem item = SelectedItem();
    if (item.isNull())
        return;
    const QModelIndex index = m_model->index(m_model->rowOf(item.m_slot), 0);
    QAbstractItemView *shown = view();
    // SelectedItem() may have fallen back to the topmost selected row, so the edited item is made
    // current first, leaving the selection alone.
    m_selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    shown->scrollTo(index);
    shown->setFocus();
    shown->edit(index);
}

// The editor hands the keys it does not use (Enter among them) on to the view, and the key that
// ends an edit is released (and may repeat) after the editor has gone: none of that is a key the
// user meant for the list.
bool ListView::isEditingKey(const QKeyEvent &e, bool press, bool editing,
                            LabelEditDelegate &delegate)
{
    if (editing) {
        // The ending key released before the editor closed: nothing of it is left to come.
        if (!press && !e.isAutoRepeat() && e.key() == delegate.endingKey())
            delegate.takeEndingKey();
        return true;
    }
    // Zero means no key is awaited. When Enter ends an edit, its repeats are swallowed and the key
    // stays awaited; its release clears it and is swallowed too. If a fresh press of Enter comes
    // first, the key is cleared as well, but the press counts as the user's and false is returned.
    if (m_keyEndingEdit == 0 || e.key() != m_keyEndingEdit)
        return false;
    if (e.isAutoRepeat())
        return true;
    m_keyEndingEdit = 0;
    return !press; // its release ends it; a new press of the key is the user's own
}

void ListView::onEditorClosed(LabelEditDelegate *delegate)
{
    // Both values are taken before any return, so nothing of this edit is left in the delegate for
    // the next one.
    m_keyEndingEdit = delegate->takeEndingKey();
    const std::optional<LabelEditDelegate::Pending> pending = delegate->takePending();
    if (!pending || !pending->index.isValid() || m_model->inBatch())
        return;
    // Turned into a handle before the hook runs, because the hook may remove or reorder items and
    // the row would then mean another one. Liveness is checked again afterwards, and cell 0 is
    // written only if the item survived and the hook did not cancel.
    const ListItem item = handle(m_model->slotAt(pending->index.row()));
    bool cancel = false;
    if (m_afterLabelEdit)
        m_afterLabelEdit(item, pending->text, cancel);
    if (!cancel && m_model->isLive(item.m_slot, item.m_generation))
        m_model->setCell(item.m_slot, 0, pending->text);
}

bool ListView::LabelWrap() const
{
    return m_labelWrap;
}

void ListView::setLabelWrap(bool wrap)
{
    // Remembered because configureIconView() applies it again.
    m_labelWrap = wrap;
    m_iconView->setWordWrap(wrap);
}

bool ListView::Checkboxes() const
{
    return m_model->checkboxes();
}

void ListView::setCheckboxes(bool shown)
{
    m_model->setCheckboxes(shown);
}

void ListView::Arrange()
{
    m_iconView->doItemsLayout();
    m_iconView->viewport()->update();
}

// --- selection ---

bool ListView::isSelected(quint32 slot) const
{
    // Rows have no meaning to the selection model during the reset, so every item counts as not
    // selected.
    if (m_model->inBatch())
        return false;
    return m_selection->isSelected(m_model->index(m_model->rowOf(slot), 0));
}

void ListView::selectSlot(quint32 slot, bool selected)
{
    if (m_model->inBatch()) {
        const ListItem item = handle(slot);
        // The step holds a handle, not the slot alone: by the time it runs, the slot may be free
        // or hold another item, and then the step does nothing. The inner call normally finds no
        // batch open and goes on below.
        m_afterBatch.push_back([this, item, selected] {
            if (m_model->isLive(item.m_slot, item.m_generation))
                selectSlot(item.m_slot, selected);
        });
        return;
    }
    const QModelIndex index = m_model->index(m_model->rowOf(slot), 0);
    if (selected) {
        // With multiple selection the item joins those selected; otherwise it replaces them.
        const auto command =
            m_multiSelect ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
        m_selection->setCurrentIndex(index, command | QItemSelectionModel::Rows);
    } else {
        // The current index stays on the item, which is why SelectedItem() also tests whether the
        // current row is selected.
        m_selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void ListView::ensureVisible(quint32 slot)
{
    if (m_model->inBatch()) {
        const ListItem item = handle(slot);
        m_afterBatch.push_back([this, item] {
            if (m_model->isLive(item.m_slot, item.m_generation))
                ensureVisible(item.m_slot);
        });
        return;
    }
    // view() is asked only when the scroll happens, so a queued call follows a view change made
    // during the batch.
    view()->scrollTo(m_model->index(m_model->rowOf(slot), 0));
}

ListItem ListView::SelectedItem() const
{
    if (m_model->inBatch())
        return {};
    const QModelIndex current = m_selection->currentIndex();
    // The current item wins if selected. Column 0 stands for the row, as the current index may lie
    // in another column.
    if (current.isValid() && m_selection->isSelected(current.siblingAtColumn(0)))
        return itemAt(current);
    // Otherwise the topmost selected row is taken; ranges come in no set order, so tops of 8 and 3
    // give row 3.
    int first = -1;
    for (const QItemSelectionRange &range : m_selection->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first < 0 ? ListItem() : handle(m_model->slotAt(first));
}

// Selects this item alone, even with multiple selection on, unlike selectSlot(). A null item
// clears the selection.
void ListView::setSelectedItem(const ListItem &item)
{
    if (item.isNull()) {
        if (m_model->inBatch())
            m_afterBatch.push_back([this] { m_selection->clear(); });
        else
            m_selection->clear();
        return;
    }
    // Checked at once even inside a batch, so a dead handle throws to the caller; an item removed
    // later in the batch is skipped quietly by the queued step.
    const quint32 slot = liveSlot(item);
    if (m_model->inBatch()) {
        m_afterBatch.push_back([this, item] {
            if (m_model->isLive(item.m_slot, item.m_generation))
                setSelectedItem(item);
        });
        return;
    }
    m_selection->setCurrentIndex(m_model->index(m_model->rowOf(slot), 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Rows of the selection in display order, each once (ranges may span several columns).
static std::vector<int> selectedRows(const QItemSelectionModel *selection)
{
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selection->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    }
    // unique() drops only neighbouring duplicates, so the sort must come first: two ranges over
    // rows 2 to 3 in different columns give 2, 3, 2, 3, then 2, 2, 3, 3, then 2, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<ListItem> ListView::selectedItems() const
{
    QList<ListItem> items;
    if (m_model->inBatch())
        return items;
    const std::vector<int> rows = selectedRows(m_selection);
    items.reserve(qsizetype(rows.size()));
    for (const int r : rows)
        items.append(handle(m_model->slotAt(r)));
    return items;
}

int ListView::selectedCount() const
{
    return m_model->inBatch() ? 0 : int(selectedRows(m_selection).size());
}

void ListView::SelectAll()
{
    if (m_model->inBatch()) {
        // Queued without a list of items, so it also covers those added later in the same batch.
        m_afterBatch.push_back([this] { SelectAll(); });
        return;
    }
    // An empty list has no last row; count() - 1 would be -1.
    if (m_model->count() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0),
                             m_model->index(m_model->count() - 1, m_model->columnCount() - 1));
    m_selection->select(all, QItemSelectionModel::ClearAndSelect);
}

void ListView::InvertSelection()
{
    if (m_model->inBatch()) {
        m_afterBatch.push_back([this] { InvertSelection(); });
        return;
    }
    if (m_model->count() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0),
                             m_model->index(m_model->count() - 1, m_model->columnCount() - 1));
    // Toggling one range over all rows and columns flips each row as a whole.
    m_selection->select(all, QItemSelectionModel::Toggle);
}

ListItem ListView::HitTest(int xTwips, int yTwips) const
{
    if (m_model->inBatch())
        return {};
    QAbstractItemView *shown = view();
    // Twips become pixels by the shown view's own scale, and indexAt() takes them as viewport
    // coordinates. A point on no item gives an invalid index, and so a null item.
    const QPoint p(twipsToPixelsX(xTwips, shown), twipsToPixelsY(yTwips, shown));
    return itemAt(shown->indexAt(p));
}

void ListView::Refresh()
{
    view()->viewport()->update();
}

void ListView::SetFocus()
{
    view()->setFocus();
}

// --- Qt-level access ---

QAbstractItemModel *ListView::model() const
{
    return m_model;
}

QItemSelectionModel *ListView::selectionModel() const
{
    return m_selection;
}

QAbstractItemView *ListView::view() const
{
    // Icon, SmallIcon and List all share the icon view; Report alone uses the details view.
    if (m_viewMode == Report)
        return m_detailsView;
    return m_iconView;
}

QListView *ListView::iconView() const
{
    return m_iconView;
}

QTreeView *ListView::detailsView() const
{
    return m_detailsView;
}

QModelIndex ListView::modelIndex(const ListItem &item, int column) const
{
    // A null item or an open batch gives an invalid index, but a handle whose item is gone throws
    // through liveSlot().
    if (item.isNull() || m_model->inBatch())
        return {};
    return m_model->index(m_model->rowOf(liveSlot(item)), column);
}

ListItem ListView::itemAt(const QModelIndex &index) const
{
    // slotAt() does not check its row, so indexes of another model or past the end are turned away
    // here.
    if (!index.isValid() || index.model() != m_model || index.row() >= m_model->count())
        return {};
    return handle(m_model->slotAt(index.row()));
}

} // namespace zelvik
