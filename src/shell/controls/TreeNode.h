#pragma once
// TreeNode: a handle to one node of a TreeView, cheap to copy, compared by identity. A null handle
// (default-constructed, or returned as "none") answers isNull(). A handle outlives its node
// safely: every call on a handle whose node was removed throws ControlError ElementNotFound.
// Calls on a null handle throw the same. Threading: user-interface thread only.
//
// Setters change the node at once; a shown tree repaints. None of them emits the tree's user
// events (NodeClick, NodeCheck): those fire only for what the user does.

#include <QMetaType>
#include <QString>

namespace zelvik {

class TreeView;

// All members are const: a handle is like a pointer, changing the element, not the handle.
class TreeNode
{
public:
    TreeNode() = default;

    bool isNull() const { return m_tree == nullptr; }
    explicit operator bool() const { return m_tree != nullptr; }
    bool operator==(const TreeNode &other) const = default;

    // Unique among the tree's nodes; empty means no key (such a node cannot be found by key).
    // setKey throws KeyNotUnique when another node has the key (the node keeps its old key).
    QString Key() const;
    void setKey(const QString &key) const;

    // In a Sorted tree, setText moves the node to its place among its siblings.
    QString Text() const;
    void setText(const QString &text) const;

    QString Tag() const;
    void setTag(const QString &tag) const;

    // Keys of the tree's image list (empty: no image). SelectedImage is drawn while the node is
    // selected (falls back to Image when empty). The setters throw ElementNotFound when the tree
    // has an image list that lacks the key; without an image list any key is kept.
    QString Image() const;
    void setImage(const QString &key) const;
    QString SelectedImage() const;
    void setSelectedImage(const QString &key) const;

    // The parent node, or none for a top-level node. setParent moves the node with its subtree
    // below `parent` (none: to the top level), as the last child (or at its sorted place).
    // Throws WouldIntroduceCycle when `parent` is the node itself or one of its descendants, and
    // ElementNotFound for a stale `parent` handle; the tree is unchanged then. Expanded and
    // checked states and the selection travel with the subtree.
    TreeNode Parent() const;
    void setParent(const TreeNode &parent) const;

    // Whether the node shows its children. Kept per node, also while its ancestors are
    // collapsed and across beginUpdate()/endUpdate().
    bool Expanded() const;
    void setExpanded(bool expanded) const;

    // Expands every ancestor and scrolls the node into view.
    void EnsureVisible() const;

    // setSelected(true) makes it the tree's selected node; setSelected(false) on the selected
    // node leaves the tree with none.
    bool Selected() const;
    void setSelected(bool selected) const;

    // The check box state (kept also while the tree shows no check boxes).
    bool Checked() const;
    void setChecked(bool checked) const;

    // Texts of the nodes from the top-level ancestor down to this one, joined by "\"
    // (a display path, e.g. "Papers\Physics\2007").
    QString FullPath() const;

    TreeNode Child() const;        // first child, or none
    int Children() const;          // number of direct children
    TreeNode Next() const;         // next sibling, or none
    TreeNode Previous() const;     // previous sibling, or none
    TreeNode FirstSibling() const; // first node of this node's level (may be the node itself)
    TreeNode LastSibling() const;  // last node of this node's level (may be the node itself)
    TreeNode Root() const;         // the top-level ancestor (may be the node itself)

    // Position in the tree's collection of nodes (order of addition), from 1; see
    // TreeView::Nodes(int).
    int Index() const;

    TreeView *treeView() const { return m_tree; }

private:
    friend class TreeView;
    TreeNode(TreeView *tree, quint32 slot, quint64 generation)
        : m_tree(tree), m_slot(slot), m_generation(generation)
    {
    }
    quint32 liveSlot() const; // throws ElementNotFound for a null or removed node

    TreeView *m_tree = nullptr;
    quint32 m_slot = 0;
    quint64 m_generation = 0;
};

} // namespace zelvik

Q_DECLARE_METATYPE(zelvik::TreeNode)
