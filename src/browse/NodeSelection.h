#pragma once
// NodeSelection: the tree's node-click handler. Selecting a node makes its library the current
// one (CurLibIdx), opens the list's result set `rs` anew on the query of the node's kind
// (ItemQuery.h), applies the filter box, fills the item list and records the visit in the
// navigation history. Back and Forward walk that history through the same handler.
//
// Made by frmMain::setupBrowse (parented to the window); it connects itself to the tree's
// NodeClick. Threading: user-interface thread only.

#include "shell/controls/TreeNode.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

namespace zelvik {

class frmMain;

class NodeSelection : public QObject
{
    Q_OBJECT
public:
    explicit NodeSelection(frmMain &main);

    // Selects `node` in the tree and lists its items (none: nothing happens).
    // - Criteria of neither form, a condition that is not one expression
    //   (requireOneCriteriaExpression) or that the database rejects (also any failure to open
    //   `rs`), show the "Warning! bad query criteria:" message; `rs` then exists but is closed and
    //   the list keeps what it showed. For a saved query the editor ("popmnu_ser_edit" of the
    //   saved-query menu) opens afterwards and selects the node again when the criteria change.
    // - A filter text the database rejects closes `rs` and empties the list, without a message.
    // - A query the user stops while the list fills (FreshLV) leaves `rs` closed and the list
    //   empty, without a message; no visit is recorded.
    // - Otherwise the listed node key becomes the node's key, the list is filled and the visit
    //   (node key, no list item) recorded. With `recordVisit` false no visit is recorded: the
    //   node is listed anew on a new result set (after its library's connection was replaced).
    void select(const TreeNode &node, bool recordVisit = true);

    // Back: two steps back in the history, that entry's node selected again (its visit recorded
    // anew), the list left without a selected item. Forward: the node of the entry at the history
    // position. Each step runs even when the one before failed; no message is shown.
    void Back();
    void Forward();

    // The date saved-query criteria "N day before" count from; QDate::currentDate() unless set
    // (tests fix it). An empty function restores the default.
    void setToday(std::function<QDate()> today);
    QDate today() const;

private:
    void badCriteria(const TreeNode &node, const QString &condition);

    frmMain &m_main;
    std::function<QDate()> m_today;
};

} // namespace zelvik
