#pragma once
// TreeView: the tree control (`tvTreeView`, the collection picker's `tv`). Nodes are found by key
// in constant time and handed out as TreeNode handles; Qt's model indexes stay inside. The widget
// holds a QTreeView over a model of its own (TreeModel); view() reaches it for tests.
//
// Failures throw ControlError and leave the tree unchanged: a second node with a key already in
// use (KeyNotUnique), a missing key or position (ElementNotFound / IndexOutOfBounds), a node moved
// below itself (WouldIntroduceCycle).
//
// Building many nodes: wrap the work in beginUpdate()/endUpdate() (or an UpdateGuard). Inside,
// adds, moves and removals cost O(1) each (sorting and row bookkeeping wait for endUpdate()), and
// the view sees one model reset at the end. Selection, expanded and checked states survive it.
// Without a batch every call is reflected in the view at once and costs O(number of siblings).
//
// Events fire for what the user does, never for calls of this API:
//   NodeClick  - a left click on a node (press and release on it), or a keyboard move of the
//                selection to another node; the node is already the selected node.
//   NodeCheck  - the user toggled a node's check box; Checked() has the new state.
//   MouseDown / MouseUp (button, shift, x, y) - over the tree's viewport; x, y in twips from the
//                viewport's top left; button and shift as in ControlTypes.h. Fired before the
//                view's own handling (a right press also selects the node under the pointer).
//   KeyDown / KeyUp (keyCode, shift) - while the tree has the focus, before the view's handling.
//   After label edit - the hook set with setAfterLabelEdit() (below).
// Threading: user-interface thread only.

#include "shell/controls/ControlTypes.h"
#include "shell/controls/TreeNode.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QTreeView;
class QAbstractItemModel;

namespace zelvik {

class ImageList;
class LabelEditDelegate;
class TreeModel;

// Where Add() puts the new node relative to the node named by the relative key.
enum class TreeRelation { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };

// Called when the user commits an edited label (Enter, or the editor losing the focus; Escape
// ends the edit without a call). While it runs the node still shows its old text; set `cancel` to
// keep it, otherwise the node takes `newString` afterwards (if the node still exists). The hook
// may show prompts and change the tree.
using TreeLabelEditHook =
    std::function<void(TreeNode node, const QString &newString, bool &cancel)>;

class TreeView : public QWidget
{
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent = nullptr);
    ~TreeView() override;

    // The image list for Image / SelectedImage keys (`imgsmall`). Not owned; must outlive the
    // tree or be replaced first. Null: no images, any key accepted.
    void setImageList(const ImageList *images);
    const ImageList *imageList() const { return m_images; }

    // --- the node collection ---

    // A new top-level node at the end (or its sorted place), with no key and an empty text.
    TreeNode Add();
    // A new node placed by `relation` to the node of `relativeKey`: Child = its last child;
    // First / Last = first / last node of its level; Next / Previous = just after / before it.
    // An empty `relativeKey` means the top level (Child and Last append, First prepends). In a
    // Sorted tree the relation only chooses the parent; the text chooses the place.
    // Throws ElementNotFound (no node has `relativeKey`, or `image` / `selectedImage` is missing
    // from the image list) or KeyNotUnique; nothing is added then. An empty `key` adds a node
    // without a key.
    TreeNode Add(const QString &relativeKey, TreeRelation relation, const QString &key,
                 const QString &text, const QString &image = {}, const QString &selectedImage = {});

    // Removes the node of `key` with all its descendants (ElementNotFound when absent). If the
    // selected node is among them the tree has no selected node afterwards.
    void Remove(const QString &key);
    void Remove(const TreeNode &node);
    void Clear();

    int Count() const;
    // The node of `key`; throws ElementNotFound when absent.
    TreeNode Nodes(const QString &key) const;
    // The node at `index` (from 1) in order of addition; throws IndexOutOfBounds.
    TreeNode Nodes(int index) const;
    // The node of `key`, or none (never throws; an empty key finds none).
    TreeNode find(const QString &key) const;
    bool contains(const QString &key) const { return !find(key).isNull(); }
    // Every node in order of addition (the order of Nodes(1..Count)).
    QList<TreeNode> allNodes() const;
    // The top-level nodes in display order.
    QList<TreeNode> roots() const;

    // --- the tree ---

    // The selected node, or none. Setting none clears the selection. Setting never fires
    // NodeClick and does not scroll (call EnsureVisible for that).
    TreeNode SelectedItem() const;
    void setSelectedItem(const TreeNode &node);

    // Sorted: every node's children (and the top level) are kept in order of their texts,
    // compared without regard to case; equal texts keep their order of arrival. Kept after
    // Add, setText and setParent. Default false.
    bool Sorted() const;
    void setSorted(bool sorted);

    // Automatic (default): a click on the selected node's text, or F2, starts editing it.
    LabelEditMode LabelEdit() const { return m_labelEdit; }
    void setLabelEdit(LabelEditMode mode);
    // Opens the editor on the selected node (nothing when none is selected).
    void StartLabelEdit();
    void setAfterLabelEdit(TreeLabelEditHook hook) { m_afterLabelEdit = std::move(hook); }

    // 0: lines between nodes only; 1: also root lines (top-level nodes get expand handles).
    // Default 1.
    int LineStyle() const { return m_lineStyle; }
    void setLineStyle(int style);

    // Indentation per level in twips.
    int Indentation() const;
    void setIndentation(int twips);

    // Whether check boxes are shown before the nodes. Default false.
    bool Checkboxes() const;
    void setCheckboxes(bool shown);

    // The node on the row at (x, y) twips from the viewport's top left, or none.
    TreeNode HitTest(int xTwips, int yTwips) const;

    void SetFocus();

    // --- batches (see the top of this header) ---
    void beginUpdate();
    void endUpdate();
    bool inUpdate() const;
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(TreeView &tree) : m_tree(tree) { m_tree.beginUpdate(); }
        ~UpdateGuard() { m_tree.endUpdate(); }
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

    private:
        TreeView &m_tree;
    };

    // --- for tests and Qt-level work ---
    QTreeView *view() const;
    QAbstractItemModel *model() const;
    QModelIndex modelIndex(const TreeNode &node) const; // invalid for none / inside a batch
    TreeNode nodeAt(const QModelIndex &index) const;    // none for an invalid index

Q_SIGNALS:
    void NodeClick(zelvik::TreeNode node);
    void NodeCheck(zelvik::TreeNode node);
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);

private:
    friend class TreeNode;

    TreeNode handle(quint32 slot) const;
    // The live slot of `node`; throws ElementNotFound for none, another tree's or a removed node.
    quint32 liveSlot(const TreeNode &node) const;
    // Throws ElementNotFound when an image list is set and lacks the non-empty `key`.
    void checkImage(const QString &key) const;
    quint32 selectedSlot() const;  // NoSlot when none (or the selected node is gone)
    void selectSlot(quint32 slot); // NoSlot: none. Never fires NodeClick.
    void expand(quint32 slot, bool expanded);
    void ensureVisible(quint32 slot);
    void restoreViewState(); // after a batch: expanded nodes, selection, pending scrolls
    void onSelectionChanged();
    void onEditorClosed();

    TreeModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    LabelEditDelegate *m_delegate = nullptr;
    const ImageList *m_images = nullptr;
    LabelEditMode m_labelEdit = LabelEditMode::Automatic;
    int m_lineStyle = 1;
    int m_indentTwips = -1; // -1: the view's default indentation
    TreeLabelEditHook m_afterLabelEdit;
    quint32 m_selectedSlot = ~quint32(0);
    quint64 m_selectedGeneration = 0;
    bool m_selecting = false;                        // selection changes made by this API
    QPersistentModelIndex m_keyCurrent;              // current node when a key went down
    std::vector<std::function<void()>> m_afterBatch; // scrolls asked for inside a batch
};

} // namespace zelvik
