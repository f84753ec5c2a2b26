#pragma once
// RecycleBin: deleting items and collections into the recycle bin, and the recycle bin's own
// commands.
//   item menu popmnu_file:        "Delete" popmnu_file_del  deleteSelectedItems() (also the list's
//                                 Delete key, which triggers this entry)
//   collection menu mnupop_tv:    "Delete" mnupop_tv_rm     deleteSelectedNode("GRO")
//   saved query menu popmnu_ser:  "Delete" popmnu_ser_del   deleteSelectedNode("SER")
//   the tree's Delete key:        deleteSelectedNode() on a collection or saved query node
//   recycle bin menu popmnu_recy: "Empty the Recycle Bin" popmnu_recy_empty, "Restare all items"
//                                 popmnu_recy_res (every list item)
//   recycle bin item menu popmnu_recyin: "Delete the item" popmnu_recyin_rm, "Restore the item"
//                                 popmnu_recyin_res (the selected list items)
// Deleting marks the link (delFlag) and moves a collection's or saved query's node, with its
// branch, under the recycle bin node; restoring clears the mark and moves the node back under
// its parent's node when that exists. Purging (collections::Purger) removes links for good and
// only those the list shows that really are in the recycle bin; its failures are reported after
// each library's purge ("Can't delete " + path; source + "->" + description), and the tree
// nodes of the collections and saved queries whose rows went are removed. A purge of many
// entries shows a progress window whose Cancel stops between entries.
//
// It receives the register, the tree and the list; the refresh of the list and the listing of a
// node it requests through its signals. Threading: user-interface thread only.

#include "shell/controls/TreeNode.h"

#include <QObject>
#include <QString>

class QMenu;
class QWidget;

namespace zelvik {

namespace db {
class Connection;
class FaultInjector;
} // namespace db

class LibraryRegister;
class ListView;
class TreeView;

class RecycleBin : public QObject
{
    Q_OBJECT
public:
    struct Menus
    {
        QMenu *item = nullptr;         // popmnu_file
        QMenu *collection = nullptr;   // mnupop_tv
        QMenu *query = nullptr;        // popmnu_ser
        QMenu *recycleBin = nullptr;   // popmnu_recy
        QMenu *recycledItem = nullptr; // popmnu_recyin
    };

    // Everything given must outlive this object; `window` parents the progress window.
    RecycleBin(LibraryRegister &libraries, TreeView &tree, ListView &list, const Menus &menus,
               QWidget *window, QObject *parent);
    ~RecycleBin() override;

    void deleteSelectedItems();
    // `myType` "GRO" or "SER"; empty: whichever the selected node is (the Delete key). Does
    // nothing on a library root, a recycle bin node or a node without a parent.
    void deleteSelectedNode(const QString &myType = {});
    // The link (parentId, id) of library libIdx goes to the recycle bin; for "GRO" and "SER" the
    // item's node moves under the recycle bin node and its former parent becomes the selected
    // node. The selected node is then listed. Database failures are reported.
    void MoveToRecy(qint16 libIdx, const QString &id, const QString &parentId,
                    const QString &myType);
    void emptyRecycleBin();
    void restoreAll();
    void purgeSelected();
    void restoreSelected();

    // The statements of deleting one link (parentId, itemId) to the recycle bin, as the list's
    // "Delete" runs it, and of restoring it, as the restore commands run it; linknum stays.
    // Return the rows changed. Throw DbError.
    static qint64 deleteLink(db::Connection &connection, const QString &parentId,
                             const QString &itemId);
    static qint64 restoreLink(db::Connection &connection, const QString &parentId,
                              const QString &itemId);

    // The test seam of the purge (not owned).
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }

Q_SIGNALS:
    // What the list shows may have changed: re-run rs and refill (frmMain::RefreshList).
    void libraryChanged(qint16 libIdx);
    // List `node` as a click on it would (frmMain::selectNode).
    void nodeSelected(zelvik::TreeNode node);

private:
    void onTreeKey(int keyCode, int shift);
    void purge(bool selectedOnly);
    void restore(bool selectedOnly);
    void moveNodeUnder(qint16 libIdx, const QString &id, const QString &newParentId);

    LibraryRegister &m_libraries;
    TreeView &m_tree;
    ListView &m_list;
    QWidget *m_window;
    db::FaultInjector *m_faults = nullptr;
};

} // namespace zelvik
