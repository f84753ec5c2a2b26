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
// item. Parented to the window. Threading: user-interface thread only.

#include <QObject>
#include <QString>

class QAction;

namespace zelvik {

class frmMain;
class TreeNode;

class CollectionCommands : public QObject
{
    Q_OBJECT
public:
    explicit CollectionCommands(frmMain &main);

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

private:
    // Stores a new item under the selected node; returns its ID, or "" after telling the user
    // why it failed. `node` is the selected node (tag "GRO").
    QString storeItem(const TreeNode &node, const QString &name, const QString &type);
    // Adds the tree node of the new collection `id` under `parent`.
    TreeNode addNode(const TreeNode &parent, const QString &id);
    // Re-runs rs, refills the list for `node` and starts editing the item `itemKey`.
    void editInList(const TreeNode &node, const QString &itemKey);

    frmMain &m_main;
};

} // namespace zelvik
