#pragma once
// The search and saved-query commands.
//
// SearchCommand: "Search" (mnuEditSearch, Ctrl+F, Edit menu). Makes the search dialog at its first
// use (frmSearch.h), refills its location list (RefreshLib), shows it modally and, when it hides
// with a node key in selKey, requests that node's listing of `rs` as the search left it
// (resultListed). A dialog closed from its title bar is deleted after it returns, so the next
// use starts from the defaults; otherwise it stays hidden with its criteria.
//
// SavedQueries:
//   "New Query" mnupop_tv_newquery (collection menu, after "New Collection") and
//       popmnu_lvns_newser (list background menu, after "New Collection"): newQuery();
//   "Edit" popmnu_ser_edit (top of the saved-query menu): editCriteria(); node selection opens
//       it for criteria it cannot run, so the user edits until they run or cancels.
//
// Each receives what it uses (register, tree, `rs` through an accessor, its menus) and requests
// listing through its signals, which frmMain connects. Threading: user-interface thread only.

#include "metadata/frmSearch.h"
#include "shell/controls/TreeNode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace zelvik {

namespace db {
class Recordset;
}

class LibraryRegister;
class TreeView;

class SearchCommand : public QObject
{
    Q_OBJECT
public:
    // `context` as frmSearch takes it; the dialog is made with `dialogParent` as parent. The
    // entry is added to `editMenu`. Everything given must outlive this object.
    SearchCommand(frmSearch::Context context, QMenu *editMenu, QWidget *dialogParent,
                  QObject *parent);

    // The search command: dialog, then resultListed(selKey) unless selKey is empty.
    void Search();
    // The dialog while it exists (made at the first Search, gone after a title-bar close).
    frmSearch *dialog() const { return m_dialog; }

Q_SIGNALS:
    // `nodeKey`'s node is to become the tree's selected node (without node selection) and the
    // list to show `rs` for it. Expected to be handled at once.
    void resultListed(const QString &nodeKey);

private:
    frmSearch::Context m_context;
    QWidget *m_dialogParent = nullptr;
    QPointer<frmSearch> m_dialog;
};

class SavedQueries : public QObject
{
    Q_OBJECT
public:
    struct Menus
    {
        QMenu *collection = nullptr;     // mnupop_tv
        QMenu *listBackground = nullptr; // popmnu_lvns
        QMenu *query = nullptr;          // popmnu_ser
    };

    // Everything given must outlive this object.
    SavedQueries(LibraryRegister &libraries, TreeView &tree,
                 std::function<std::unique_ptr<db::Recordset> &()> resultSet, const Menus &menus,
                 QObject *parent);

    // Selected node's tag exactly "GRO", else nothing. Asks "Input Query"; an answer of blanks
    // (or Cancel) makes nothing. Otherwise re-runs `rs` when open, stores a "SER" item named
    // after the criteria (trimmed) with them as its comments under the collection, adds its node
    // (tag "SER;" + criteria, image "search"), selects it without listing and starts its label
    // edit. A failure to store shows the error's source + "->" + description; no node is added.
    void newQuery();
    // Selected node a saved query (tag "SER..."), else nothing. Asks "Input Criteria:" ("Modify
    // Query") with the current criteria; Cancel or an empty answer changes nothing. Otherwise
    // stores the answer as typed in the item's comments, sets the tag to "SER;" + answer and
    // requests node selection for the node. A failure shows "Criteria error:" + answer, sets the
    // tag all the same and selects nothing.
    void editCriteria();

Q_SIGNALS:
    // `node` is to be listed as a click on it would list it (frmMain::selectNode), at once.
    void nodeSelected(zelvik::TreeNode node);

private:
    LibraryRegister &m_libraries;
    TreeView &m_tree;
    std::function<std::unique_ptr<db::Recordset> &()> m_resultSet;
};

} // namespace zelvik
