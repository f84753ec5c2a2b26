#pragma once
// LibraryTree: the library tree `tvTreeView` of frmMain: one branch per open library, built from
// the database (AddRootNode), rebuilt for given libraries (FreshTv), renamed in place (the
// tree's after-label-edit hook), and the choice of the tree's context menu by the kind of node
// under the pointer. A QObject parented to frmMain.
//
// Nodes: key = library index + "ID " + item ID; text = the item's name trimmed; tag = the type
// trimmed ("SER;" + criteria trimmed for a saved query); image "lib" for the root, else
// IconKey of the type. Deleted collections and saved queries hang below the recycle bin node
// (ID 2). A link whose parent has no node (or would put the node below itself) is repaired: the
// node goes below the collection for lost items (ID 3) and that link's ParentID becomes 3.
// Threading: user-interface thread only.

#include "shell/controls/TreeNode.h"
#include "store/engine/DbError.h"

#include <QObject>
#include <QString>
#include <optional>

class QMenu;

namespace zelvik {

class frmMain;

class LibraryTree : public QObject
{
    Q_OBJECT
public:
    explicit LibraryTree(frmMain &main);

    // The tree's settings of the load: sorted, automatic label editing, lines between roots,
    // indentation 50 twips.
    void setUp();

    // Builds the branch of library `libIdx` from one static result set walked twice (no query
    // per node). A library whose query fails or yields no row gets no branch. When the library's
    // path equals frmMain::SaveLibFile exactly, the node of frmMain::SaveNodeKey is selected and
    // scrolled into view (failures ignored). Reports failures in message boxes as described in
    // the header comment; never throws.
    // Returns false when no branch could be built: the library is not open, or its query failed
    // (then `failure`, when given, receives the engine's error: a damaged page, a lock) or gave
    // no usable row (`failure` left empty). No node was added then, and nothing was shown.
    bool AddRootNode(qint16 libIdx, std::optional<db::DbError> *failure = nullptr);

    // For each index of `LibIdxs` ("0;2;"): removes the library's branch and builds it again;
    // then re-selects the node that was selected before, when it still exists. Does not refill
    // the item list.
    void FreshTv(const QString &LibIdxs);

    // The after-label-edit hook: an empty name is refused ("Name can't be empty!"); otherwise
    // the item (for a root: the library) is renamed with myDB::RenameItem and the item list
    // refilled for the selected node.
    void afterLabelEdit(TreeNode node, const QString &newString, bool &cancel);

    // "Rename" of the tree's menus: starts editing the selected node's text.
    void startRename();

    // The context menu for a right click at (x, y) twips in the tree's viewport: the background
    // menu when no node is there, else (after selecting the node) the menu of its kind. Shows a
    // menu only when it has a visible entry. Returns the menu chosen (nullptr for none), shown
    // at the pointer unless `show` is false.
    QMenu *contextMenuAt(int x, int y, bool show = true);

private:
    // Repairing mode: puts the node of `key` below the collection for lost items and points the
    // row's link (ChildID, ParentID `parentId`, empty for a null parent) at it.
    void repairLink(qint16 libIdx, const QString &key, const QString &parentId);

    frmMain &m_main;
};

} // namespace zelvik
