#pragma once
// CollectionCommands: new collections and notes under the collection selected in the tree, each
// created at once under its default name and handed to the user to be named in place.
//   "New Collection" mnupop_tv_addgp (top of mnupop_tv) and mnupop_lib_newgp (top of mnupop_lib,
//       with a separator after it): newCollectionFromTree();
//   "New Note" popmnu_lvns_newnote and "New Collection" popmnu_lvns_newgp (top of popmnu_lvns,
//       in that order): newNote(), newCollectionFromList().
// The names are committed by the label-edit hooks of the tree and the list (which rename the
// item); cancelling an edit keeps the default name. When the item cannot be stored (myDB::NewItem
// throws) the command shows the error's source + "->" + description and adds no node and no list
// item.
//
// It receives what it uses: the library register, the tree, the list and the three menus; the
// work of other components it requests through its signals, which the window connects.
// Threading: user-interface thread only.

#include "shell/controls/TreeNode.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace zelvik {

class LibraryRegister;
class ListView;
class TreeView;

class CollectionCommands : public QObject
{
    Q_OBJECT
public:
    // The menus the commands are added to: the collection menu (mnupop_tv), the library menu
    // (mnupop_lib) and the list's background menu (popmnu_lvns).
    struct Menus
    {
        QMenu *collection = nullptr;
        QMenu *library = nullptr;
        QMenu *listBackground = nullptr;
    };

    // Everything given must outlive this object.
    CollectionCommands(LibraryRegister &libraries, TreeView &tree, ListView &list,
                       const Menus &menus, QObject *parent);

    // Selected node's tag exactly "GRO" (a collection or a library root), else nothing: a
    // collection "New Collection" under it, its child node (selected, listed as a click would,
    // scrolled into view) in label-edit mode.
    void newCollectionFromTree();
    // As above but the tree's selection stays: the node is added, rs re-run, the list refilled,
    // and the new list item selected in label-edit mode.
    void newCollectionFromList();
    // "You can only add note under one collection" when the selected node's tag is not "GRO";
    // otherwise a note "New Note" under it, listed, selected, in label-edit mode.
    void newNote();

Q_SIGNALS:
    // Library `libIdx` has a new item under the selected node: re-run rs and refill the list for
    // the tree's selected node (frmMain::RefreshList). Expected to be handled at once.
    void libraryChanged(qint16 libIdx);
    // `node` is to be listed as a click on it would list it (frmMain::selectNode), at once.
    void nodeSelected(zelvik::TreeNode node);

private:
    // Stores a new item under the selected node; returns its ID, or "" after telling the user
    // why it failed. `node` is the selected node (tag "GRO").
    QString storeItem(const TreeNode &node, const QString &name, const QString &type);
    // Adds the tree node of the new collection `id` under `parent`.
    TreeNode addNode(const TreeNode &parent, const QString &id);
    // Requests the refresh for library `libIdx` and starts editing the list item `itemKey`.
    void editInList(qint16 libIdx, const QString &itemKey);
    // The selected node when it is a collection or a library root, else none.
    TreeNode selectedCollection() const;

    LibraryRegister &m_libraries;
    TreeView &m_tree;
    ListView &m_list;
};

} // namespace zelvik
