/*
 * Implements a node handle whose calls resolve to a slot through liveSlot and then read or change
 * that slot's record in the tree's model. Expanding, scrolling and selecting go through the tree
 * control instead. The model does not check its arguments, so image keys, duplicate keys and
 * cycles are dealt with here before or as the change is made. Navigation works from parent slots
 * and the model's repaired child lists, and gives back new handles, or an empty one where there is
 * no such node.
 */
#include "shell/controls/TreeNode.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/TreeModel.h"
#include "shell/controls/TreeView.h"

#include <QStringList>

namespace zelvik {

namespace {

constexpr quint32 RootSlot = TreeModel::RootSlot;

} // namespace

// Every call validates the handle first: the slot of a removed node may already hold another.
quint32 TreeNode::liveSlot() const
{
    if (!m_tree)
        throw ControlError(ControlError::ElementNotFound, QStringLiteral("TreeView"));
    return m_tree->liveSlot(*this);
}

QString TreeNode::Key() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).key;
}

void TreeNode::setKey(const QString &key) const
{
    const quint32 slot = liveSlot();
    // The model refuses only a key held by another node; an empty key or the node's present one
    // passes. On refusal the old key stays.
    if (!m_tree->m_model->setKey(slot, key))
        throw ControlError(ControlError::KeyNotUnique, QStringLiteral("TreeView"));
}

QString TreeNode::Text() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).text;
}

void TreeNode::setText(const QString &text) const
{
    const quint32 slot = liveSlot();
    m_tree->m_model->setText(slot, text);
}

QString TreeNode::Tag() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).tag;
}

void TreeNode::setTag(const QString &tag) const
{
    const quint32 slot = liveSlot();
    m_tree->m_model->setTag(slot, tag);
}

QString TreeNode::Image() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).image;
}

void TreeNode::setImage(const QString &key) const
{
    const quint32 slot = liveSlot();
    // The model stores any key as given, so the check has to come before the write.
    m_tree->checkImage(key);
    m_tree->m_model->setImage(slot, key);
}

QString TreeNode::SelectedImage() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).selectedImage;
}

void TreeNode::setSelectedImage(const QString &key) const
{
    const quint32 slot = liveSlot();
    m_tree->checkImage(key);
    m_tree->m_model->setSelectedImage(slot, key);
}

TreeNode TreeNode::Parent() const
{
    const quint32 slot = liveSlot();
    const quint32 parent = m_tree->m_model->node(slot).parent;
    // The invisible root is never handed out: a top-level node has an empty parent handle.
    return parent == RootSlot ? TreeNode() : m_tree->handle(parent);
}

void TreeNode::setParent(const TreeNode &parent) const
{
    const quint32 slot = liveSlot();
    // An empty handle as parent means moving the node to the top level.
    const quint32 target = parent.isNull() ? RootSlot : m_tree->liveSlot(parent);
    // With A above B above C, putting A below C climbs C, B, A and finds A, so it is refused; A
    // below itself is refused too. A cycle would leave loops that climb to the root, such as the
    // one in FullPath, without an end.
    if (m_tree->m_model->isSelfOrDescendant(target, slot))
        throw ControlError(ControlError::WouldIntroduceCycle, QStringLiteral("TreeView"));
    m_tree->m_model->move(slot, target);
}

bool TreeNode::Expanded() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).expanded;
}

void TreeNode::setExpanded(bool expanded) const
{
    const quint32 slot = liveSlot();
    // The model's setExpandedFlag only stores the flag and announces nothing, so the request goes
    // to the tree control.
    m_tree->expand(slot, expanded);
}

void TreeNode::EnsureVisible() const
{
    const quint32 slot = liveSlot();
    m_tree->ensureVisible(slot);
}

bool TreeNode::Selected() const
{
    const quint32 slot = liveSlot();
    return m_tree->selectedSlot() == slot;
}

void TreeNode::setSelected(bool selected) const
{
    const quint32 slot = liveSlot();
    if (selected)
        m_tree->selectSlot(slot);
    else if (m_tree->selectedSlot() == slot)
        m_tree->selectSlot(TreeModel::NoSlot);
}

bool TreeNode::Checked() const
{
    const quint32 slot = liveSlot();
    return m_tree->m_model->node(slot).checked;
}

void TreeNode::setChecked(bool checked) const
{
    const quint32 slot = liveSlot();
    // This does not emit userChecked, which is kept for changes made through the view.
    m_tree->m_model->setChecked(slot, checked);
}

QString TreeNode::FullPath() const
{
    const quint32 slot = liveSlot();
    const TreeModel *model = m_tree->m_model;
    QStringList texts;
    // Climbs from the node to its top-level ancestor, putting each text in front: c below b below
    // a gives a\b\c.
    for (quint32 s = slot; s != RootSlot; s = model->node(s).parent)
        texts.prepend(model->node(s).text);
    return texts.join(QLatin1Char('\\'));
}

TreeNode TreeNode::Child() const
{
    const quint32 slot = liveSlot();
    // The list comes back without holes, even during a batch, so its first entry is a real node.
    const std::vector<quint32> &children = m_tree->m_model->children(slot);
    return children.empty() ? TreeNode() : m_tree->handle(children.front());
}

int TreeNode::Children() const
{
    const quint32 slot = liveSlot();
    // Counts direct children only, not deeper descendants.
    return int(m_tree->m_model->children(slot).size());
}

TreeNode TreeNode::Next() const
{
    const quint32 slot = liveSlot();
    const TreeModel *model = m_tree->m_model;
    // Fetching the list must come before reading the row, because it may compact or sort the list
    // and renumber it. In a batch, a node after a hole may have row 2 before this call and row 1
    // after it.
    const std::vector<quint32> &siblings = model->children(model->node(slot).parent);
    const size_t next = size_t(model->node(slot).row) + 1;
    return next < siblings.size() ? m_tree->handle(siblings[next]) : TreeNode();
}

TreeNode TreeNode::Previous() const
{
    const quint32 slot = liveSlot();
    const TreeModel *model = m_tree->m_model;
    const std::vector<quint32> &siblings = model->children(model->node(slot).parent);
    const quint32 row = model->node(slot).row;
    // The row is unsigned, so it is tested before subtracting; row 0 has no previous sibling.
    return row > 0 ? m_tree->handle(siblings[row - 1]) : TreeNode();
}

TreeNode TreeNode::FirstSibling() const
{
    const quint32 slot = liveSlot();
    const TreeModel *model = m_tree->m_model;
    // The list holds at least this node, so it is never empty; a first child gets a handle to
    // itself.
    return m_tree->handle(model->children(model->node(slot).parent).front());
}

TreeNode TreeNode::LastSibling() const
{
    const quint32 slot = liveSlot();
    const TreeModel *model = m_tree->m_model;
    return m_tree->handle(model->children(model->node(slot).parent).back());
}

TreeNode TreeNode::Root() const
{
    quint32 s = liveSlot();
    const TreeModel *model = m_tree->m_model;
    // Stops at the node directly below the invisible root, so a top-level node is its own Root.
    while (model->node(s).parent != RootSlot)
        s = model->node(s).parent;
    return m_tree->handle(s);
}

int TreeNode::Index() const
{
    const quint32 slot = liveSlot();
    // Counts from 1 in order of addition over the whole tree, not among siblings. Removing an
    // earlier node lowers it: after adding A, B, C and removing A, B goes from 2 to 1.
    return m_tree->m_model->orderIndexOf(slot) + 1;
}

} // namespace zelvik
