/*
 * Pairs a QTreeView with a TreeModel and offers them as one collection of keyed nodes. Callers
 * hold handles made of a slot number and a generation, which are checked against the model before
 * they are used. The selected slot and each node's expanded flag are recorded outside the view, so
 * they outlast a model reset. While a batch is open the view is not asked to select, expand or
 * scroll. The endUpdate() that closes the batch replays the recorded state through
 * restoreViewState().
 */
#include "shell/controls/TreeView.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/EventForwardingView.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/LabelEditDelegate.h"
#include "shell/controls/TreeModel.h"
#include "shell/controls/Twips.h"

#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

Q_LOGGING_CATEGORY(lcTreeView, "zelvik.shell.treeview")

namespace zelvik {

namespace {

const QString Source = QStringLiteral("TreeView");

[[noreturn]] void fail(ControlError::Number number)
{
    throw ControlError(number, Source);
}

constexpr quint32 NoSlot = TreeModel::NoSlot;

// The platform's tree keeps a minimum indentation however small the value asked for: the
// expand handles must stay clickable.
constexpr int MinimumIndentPixels = 12;

} // namespace

TreeView::TreeView(QWidget *parent) : QWidget(parent)
{
    m_model = new TreeModel(this);
    auto *view = new EventForwardingView<QTreeView>(this);
    view->setObjectName(QStringLiteral("view"));
    m_view = view;
    view->setModel(m_model);
    view->setHeaderHidden(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setUniformRowHeights(true);
    view->setExpandsOnDoubleClick(true);
    m_delegate = new LabelEditDelegate(view);
    view->setItemDelegate(m_delegate);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFocusProxy(view);

    view->keyDown = [this](QKeyEvent &e) {
        // Taken before the view acts on the key, so that keyHandled below can tell whether the key
        // moved the current node. Being persistent, the index follows its node if rows shift
        // meanwhile.
        m_keyCurrent = m_view->currentIndex();
        Q_EMIT KeyDown(keyCodeOf(e), shiftStateOf(e.modifiers()));
    };
    view->keyHandled = [this] {
        // A key that moved the selection counts as a click on the node it moved to.
        const QModelIndex current = m_view->currentIndex();
        // Down on the last row leaves the current index equal to the remembered one, so no click
        // is reported.
        if (current.isValid() && current != QModelIndex(m_keyCurrent) &&
            m_view->selectionModel()->isSelected(current))
            Q_EMIT NodeClick(nodeAt(current));
    };
    view->keyUp = [this](QKeyEvent &e) {
        // A held key yields repeated release events; only the real release is passed on.
        if (!e.isAutoRepeat())
            Q_EMIT KeyUp(keyCodeOf(e), shiftStateOf(e.modifiers()));
    };
    const auto mouse = [this](QMouseEvent &e, bool down) {
        const MouseEventCodes c = mouseEventCodesOf(e, m_view);
        if (down)
            Q_EMIT MouseDown(c.button, c.shift, c.x, c.y);
        else
            Q_EMIT MouseUp(c.button, c.shift, c.x, c.y);
    };
    view->mouseDown = [mouse](QMouseEvent &e) { mouse(e, true); };
    view->mouseUp = [mouse](QMouseEvent &e) { mouse(e, false); };
    view->editorClosed = [this] { onEditorClosed(); };

    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const TreeNode node = nodeAt(index);
        if (!node.isNull())
            Q_EMIT NodeClick(node);
    });
    // The index's internal id is the node's slot. When expand() caused the signal, this writes the
    // value the flag already has.
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_model->setExpandedFlag(quint32(index.internalId()), true);
    });
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_model->setExpandedFlag(quint32(index.internalId()), false);
    });
    // Has to come after setModel(), which gives the view a new selection model; a connection to
    // the earlier one would hear nothing.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TreeView::onSelectionChanged);
    connect(m_model, &TreeModel::userChecked, this,
            [this](quint32 slot) { Q_EMIT NodeCheck(handle(slot)); });

    setLabelEdit(LabelEditMode::Automatic);
    setLineStyle(1);
}

// As a child widget the view would otherwise be deleted by the QWidget destructor, after this
// class's members are gone. Deleting it here also takes it off the parent's child list, so it is
// not deleted twice.
TreeView::~TreeView()
{
    // The view calls back into this object (editor closing, selection); end it first.
    delete m_view;
}

void TreeView::setImageList(const ImageList *images)
{
    // checkImage() reads m_images while the model has its own setting, so both change together. A
    // null list leaves the icon size as it was.
    m_images = images;
    m_model->setImageList(images);
    if (images)
        m_view->setIconSize(images->imageSize());
}

TreeNode TreeView::handle(quint32 slot) const
{
    // The slot must hold a node, since its generation is read unchecked. The cast is needed
    // because a handle changes the tree through its pointer even when a const method made it.
    return TreeNode(const_cast<TreeView *>(this), slot, m_model->node(slot).generation);
}

quint32 TreeView::liveSlot(const TreeNode &node) const
{
    // The tree is compared first, because a slot and generation mean something only in the model
    // they came from. A null handle fails here too, its tree pointer being null.
    if (node.m_tree != this || !m_model->isLive(node.m_slot, node.m_generation))
        fail(ControlError::ElementNotFound);
    return node.m_slot;
}

void TreeView::checkImage(const QString &key) const
{
    if (m_images && !key.isEmpty() && !m_images->contains(key))
        fail(ControlError::ElementNotFound);
}

// --- the node collection ---

TreeNode TreeView::Add()
{
    return handle(m_model->add(TreeModel::RootSlot, TreeModel::Place::Last, 0, {}, {}, {}, {}));
}

TreeNode TreeView::Add(const QString &relativeKey, TreeRelation relation, const QString &key,
                       const QString &text, const QString &image, const QString &selectedImage)
{
    quint32 parent = TreeModel::RootSlot;
    TreeModel::Place place = TreeModel::Place::Last;
    int at = 0;
    if (relativeKey.isEmpty()) {
        // With no relative to sit beside, Next and Previous append just as Last does.
        if (relation == TreeRelation::First)
            place = TreeModel::Place::First;
    } else {
        const quint32 relative = m_model->slotOfKey(relativeKey);
        if (relative == NoSlot)
            fail(ControlError::ElementNotFound);
        // Every relation but Child makes the new node a sibling, so it shares the relative's
        // parent.
        parent = relation == TreeRelation::Child ? relative : m_model->node(relative).parent;
        switch (relation) {
        case TreeRelation::First:
            place = TreeModel::Place::First;
            break;
        case TreeRelation::Next:
        case TreeRelation::Previous:
            place = TreeModel::Place::At;
            m_model->children(parent); // makes the relative's row exact
            // For a relative in row 2, Next asks for row 3, while Previous asks for row 2 itself
            // and so pushes the relative down to row 3.
            at = int(m_model->node(relative).row) + (relation == TreeRelation::Next ? 1 : 0);
            break;
        case TreeRelation::Last:
        case TreeRelation::Child:
            break;
        }
    }
    // All checks come before the model is touched, so a throw leaves no half-added node.
    if (!key.isEmpty() && m_model->slotOfKey(key) != NoSlot)
        fail(ControlError::KeyNotUnique);
    checkImage(image);
    checkImage(selectedImage);
    return handle(m_model->add(parent, place, at, key, text, image, selectedImage));
}

void TreeView::Remove(const QString &key)
{
    const quint32 slot = m_model->slotOfKey(key);
    if (slot == NoSlot)
        fail(ControlError::ElementNotFound);
    Remove(handle(slot));
}

void TreeView::Remove(const TreeNode &node)
{
    const quint32 slot = liveSlot(node);
    const quint32 selected = selectedSlot();
    // Tested before the removal, while the parent links that lead from the selected node up to the
    // removed one still exist.
    if (selected != NoSlot && m_model->isSelfOrDescendant(selected, slot)) {
        m_selectedSlot = NoSlot;
        m_selectedGeneration = 0;
    }
    m_model->remove(slot);
}

void TreeView::Clear()
{
    m_selectedSlot = NoSlot;
    m_selectedGeneration = 0;
    m_model->clear();
}

int TreeView::Count() const
{
    return m_model->count();
}

TreeNode TreeView::Nodes(const QString &key) const
{
    const TreeNode node = find(key);
    if (node.isNull())
        fail(ControlError::ElementNotFound);
    return node;
}

TreeNode TreeView::Nodes(int index) const
{
    // The model counts from 0, so Nodes(1) asks for position 0.
    const quint32 slot = m_model->slotAtOrder(index - 1);
    if (slot == NoSlot)
        fail(ControlError::IndexOutOfBounds);
    return handle(slot);
}

TreeNode TreeView::find(const QString &key) const
{
    const quint32 slot = m_model->slotOfKey(key);
    return slot == NoSlot ? TreeNode() : handle(slot);
}

QList<TreeNode> TreeView::allNodes() const
{
    QList<TreeNode> nodes;
    for (const quint32 slot : m_model->slotsInOrder())
        nodes.append(handle(slot));
    return nodes;
}

QList<TreeNode> TreeView::roots() const
{
    QList<TreeNode> nodes;
    for (const quint32 slot : m_model->children(TreeModel::RootSlot))
        nodes.append(handle(slot));
    return nodes;
}

// --- selection ---

quint32 TreeView::selectedSlot() const
{
    // The generation is compared on every read, so a record whose node has gone reads as no
    // selection.
    return m_model->isLive(m_selectedSlot, m_selectedGeneration) ? m_selectedSlot : NoSlot;
}

TreeNode TreeView::SelectedItem() const
{
    const quint32 slot = selectedSlot();
    return slot == NoSlot ? TreeNode() : handle(slot);
}

void TreeView::setSelectedItem(const TreeNode &node)
{
    // A null handle clears the selection, but a removed node's handle or another tree's throws
    // before anything changes.
    selectSlot(node.isNull() ? NoSlot : liveSlot(node));
}

void TreeView::selectSlot(quint32 slot)
{
    m_selectedSlot = slot;
    m_selectedGeneration = slot == NoSlot ? 0 : m_model->node(slot).generation;
    m_model->setSelectedSlot(slot);
    if (m_model->inBatch())
        return; // restoreViewState() shows it
    // The selection model emits selectionChanged from inside the calls below. The flag makes
    // onSelectionChanged() ignore it, since the record is already up to date.
    const QScopedValueRollback<bool> guard(m_selecting, true);
    QItemSelectionModel *selection = m_view->selectionModel();
    if (slot == NoSlot)
        selection->clear();
    else
        selection->setCurrentIndex(m_model->indexOf(slot), QItemSelectionModel::ClearAndSelect);
}

void TreeView::onSelectionChanged()
{
    if (m_selecting || m_model->inBatch())
        return;
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    // The view allows a single selected row, so the first index is enough.
    const quint32 slot = selected.isEmpty() ? NoSlot : quint32(selected.first().internalId());
    m_selectedSlot = slot;
    m_selectedGeneration = slot == NoSlot ? 0 : m_model->node(slot).generation;
    m_model->setSelectedSlot(slot);
}

// --- expansion and scrolling ---

void TreeView::expand(quint32 slot, bool expanded)
{
    m_model->setExpandedFlag(slot, expanded);
    if (!m_model->inBatch())
        m_view->setExpanded(m_model->indexOf(slot), expanded);
}

void TreeView::ensureVisible(quint32 slot)
{
    // Starts at the parent, so the node's own expanded state stays as it is. For
    // "Papers\Physics\2007" it opens Physics, then Papers, and stops at the root slot.
    for (quint32 p = m_model->node(slot).parent; p != TreeModel::RootSlot;
         p = m_model->node(p).parent)
        expand(p, true);
    if (m_model->inBatch()) {
        // A handle is kept instead of the bare slot because the node may be removed before the
        // batch ends; its generation then no longer matches and the scroll is dropped.
        const TreeNode node = handle(slot);
        m_afterBatch.push_back([this, node] {
            if (m_model->isLive(node.m_slot, node.m_generation))
                m_view->scrollTo(m_model->indexOf(node.m_slot));
        });
        return;
    }
    m_view->scrollTo(m_model->indexOf(slot));
}

// --- the tree's settings ---

bool TreeView::Sorted() const
{
    return m_model->sorted();
}

void TreeView::setSorted(bool sorted)
{
    m_model->setSorted(sorted);
}

void TreeView::setLabelEdit(LabelEditMode mode)
{
    m_labelEdit = mode;
    m_view->setEditTriggers(mode == LabelEditMode::Automatic ? QAbstractItemView::SelectedClicked |
                                                                   QAbstractItemView::EditKeyPressed
                                                             : QAbstractItemView::NoEditTriggers);
}

void TreeView::StartLabelEdit()
{
    const quint32 slot = selectedSlot();
    if (slot == NoSlot || m_model->inBatch())
        return;
    const QModelIndex index = m_model->indexOf(slot);
    m_view->scrollTo(index);
    m_view->setFocus();
    // This call does not consult the edit triggers, so it also opens the editor when
    // setLabelEdit() has turned them off.
    m_view->edit(index);
}

void TreeView::onEditorClosed()
{
    const std::optional<LabelEditDelegate::Pending> pending = m_delegate->takePending();
    if (!pending || !pending->index.isValid() || m_model->inBatch())
        return;
    const TreeNode node = nodeAt(pending->index);
    bool cancel = false;
    if (m_afterLabelEdit)
        m_afterLabelEdit(node, pending->text, cancel);
    // The hook may have removed the node, so the handle is tested again after it returns. Without
    // a hook, cancel stays false and the text is taken.
    if (!cancel && m_model->isLive(node.m_slot, node.m_generation))
        m_model->setText(node.m_slot, pending->text);
}

void TreeView::setLineStyle(int style)
{
    m_lineStyle = style == 0 ? 0 : 1;
    m_view->setRootIsDecorated(m_lineStyle == 1);
}

int TreeView::Indentation() const
{
    // Answers the value asked for, not the one drawn. At 96 dpi, 100 twips come to 7 pixels and
    // are drawn as 12, yet this still returns 100. Negative requests are stored as 0, so -1 keeps
    // meaning that none was made.
    return m_indentTwips >= 0 ? m_indentTwips : pixelsToTwipsX(m_view->indentation(), m_view);
}

void TreeView::setIndentation(int twips)
{
    m_indentTwips = std::max(0, twips);
    m_view->setIndentation(std::max(MinimumIndentPixels, twipsToPixelsX(m_indentTwips, m_view)));
}

bool TreeView::Checkboxes() const
{
    return m_model->checkboxes();
}

void TreeView::setCheckboxes(bool shown)
{
    m_model->setCheckboxes(shown);
}

TreeNode TreeView::HitTest(int xTwips, int yTwips) const
{
    if (m_model->inBatch())
        return {};
    const QPoint p(twipsToPixelsX(xTwips, m_view), twipsToPixelsY(yTwips, m_view));
    // A point below the last row gives an invalid index, which nodeAt() turns into a null handle.
    return nodeAt(m_view->indexAt(p));
}

void TreeView::SetFocus()
{
    m_view->setFocus();
}

// --- batches ---

void TreeView::beginUpdate()
{
    m_model->beginBatch();
}

void TreeView::endUpdate()
{
    if (!m_model->inBatch()) {
        qCWarning(lcTreeView) << "endUpdate without beginUpdate";
        return;
    }
    m_model->endBatch();
    // When batches are nested, the inner end finds the model still in a batch and leaves the
    // restoring to the outer one.
    if (!m_model->inBatch())
        restoreViewState();
}

bool TreeView::inUpdate() const
{
    return m_model->inBatch();
}

void TreeView::restoreViewState()
{
    // The reset forgot what the view showed expanded and selected; the nodes remember it.
    for (const quint32 slot : m_model->slotsInOrder()) {
        // Only open nodes need a call, as the reset left all of them collapsed.
        if (m_model->node(slot).expanded)
            m_view->setExpanded(m_model->indexOf(slot), true);
    }
    // Going through selectedSlot() turns a node removed during the batch into a cleared selection.
    // Scrolls come last because expanding nodes shifts the rows.
    selectSlot(selectedSlot());
    std::vector<std::function<void()>> work;
    // Emptied before the steps run, so each scroll is done once and a step that queues another
    // cannot disturb the loop.
    work.swap(m_afterBatch);
    for (const auto &step : work)
        step();
}

// --- Qt-level access ---

QTreeView *TreeView::view() const
{
    return m_view;
}

QAbstractItemModel *TreeView::model() const
{
    return m_model;
}

QModelIndex TreeView::modelIndex(const TreeNode &node) const
{
    // Outside a batch a removed node's handle still throws; only a null handle gives an invalid
    // index there.
    if (node.isNull() || m_model->inBatch())
        return {};
    return m_model->indexOf(liveSlot(node));
}

TreeNode TreeView::nodeAt(const QModelIndex &index) const
{
    // An index of another model carries an internal id that would be misread as a slot.
    if (!index.isValid() || index.model() != m_model)
        return {};
    return handle(quint32(index.internalId()));
}

} // namespace zelvik
