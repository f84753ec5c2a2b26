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

namespace db {
class Recordset;
}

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
    // The steps of AddRootNode, in order. `rows` is the branch's static result set; node keys
    // are made with myDB::NodeKey(libIdx, ...).
    struct Columns; // the field indexes of the branch query's columns
    // Opens the branch query on the library's connection and finds its columns. False (and no
    // message) when the library has no connection or the query fails (then `failure`, when
    // given, receives the engine's error), yields no row or lacks a column: the library then
    // gets no branch.
    bool openBranchRows(qint16 libIdx, db::Recordset &rows, Columns &col,
                        std::optional<db::DbError> *failure);
    // First pass: every row becomes a top-level node with its key, text, tag and image. A node
    // that cannot be made (its key is in the tree already) is reported and skipped.
    void addTopLevelNodes(qint16 libIdx, db::Recordset &rows, const Columns &col);
    // Second pass: every node below the recycle bin (deleted link) or its ParentID. Failures are
    // reported until the first node has been placed below its ParentID; after that a node that
    // cannot be placed is repaired (repairLink).
    void placeBelowParents(qint16 libIdx, db::Recordset &rows, const Columns &col);
    // Closes the result set and collapses the library's root node.
    void closeBranch(qint16 libIdx, db::Recordset &rows);
    // When the library's path equals frmMain::SaveLibFile exactly, selects the node named by
    // frmMain::SaveNodeKey and scrolls it into view; failures are ignored.
    void selectSavedNode(qint16 libIdx);

    // Repairing mode: puts the node of `key` below the collection for lost items and points the
    // row's link (ChildID, ParentID `parentId`, empty for a null parent) at it.
    void repairLink(qint16 libIdx, const QString &key, const QString &parentId);

    frmMain &m_main;
};

} // namespace zelvik
