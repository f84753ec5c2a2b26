/*
 * Turns the choice of a tree node into a filled item list. Clicks, Back and Forward enter through
 * frmMain::selectNode; select() splits the node's key, makes its library current, replaces the
 * shared result set `rs`, opens it with the node's condition, applies the filter text and has
 * frmMain fill the list. A failure up to the opening of `rs` ends in badCriteria, a later one in a
 * closed `rs` and a refreshed list. Back and Forward first move the tree's selection by a key from
 * the history and then list whatever node is selected.
 */
#include "browse/NodeSelection.h"

#include "browse/FilterBox.h"
#include "browse/ItemList.h"
#include "browse/ItemQuery.h"
#include "browse/NavigationHistory.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAction>
#include <QComboBox>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcNodeSelection, "zelvik.browse.nodeselection")

namespace zelvik {

NodeSelection::NodeSelection(frmMain &main) : QObject(&main), m_main(main)
{
    Q_ASSERT(m_main.tvTreeView);
    connect(m_main.tvTreeView, &TreeView::NodeClick, this,
            [this](const TreeNode &node) { m_main.selectNode(node); });
}

void NodeSelection::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
}

QDate NodeSelection::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

void NodeSelection::select(const TreeNode &node, bool recordVisit)
{
    if (node.isNull())
        return;
    node.setSelected(true);
    // A node whose key can't be split stays selected in the tree, but the current library and `rs`
    // are left as they were.
    myDB::KeyParts parts;
    try {
        parts = myDB::SplitKey(node.Key());
    } catch (const db::DbError &error) {
        qCWarning(lcNodeSelection) << "node without an item key:" << error.what();
        return;
    }
    m_main.CurLibIdx = parts.libIdx;

    m_main.closeRs();
    m_main.rs = std::make_unique<db::Recordset>();

    const NodeCondition condition = nodeCondition(node.Tag(), parts.itemId, today());
    if (!condition.valid) {
        badCriteria(node, condition.condition);
        return;
    }
    try {
        // A saved query's condition is joined to the base query as plain text, so it must be
        // proved to be a single expression before the two are put together.
        if (node.Tag().startsWith(u"SER"))
            requireOneCriteriaExpression(m_main.Connection(parts.libIdx), condition.condition);
        m_main.rs->open(QLatin1String(ItemQueryBase) + condition.condition,
                        m_main.Connection(parts.libIdx), db::CursorType::Keyset,
                        db::LockType::Optimistic);
    } catch (const db::DbError &error) {
        qCDebug(lcNodeSelection) << "item query rejected:" << error.what();
        badCriteria(node, condition.condition);
        return;
    }

    try {
        FilterBox *box = m_main.itemList()->filterBox();
        try {
            m_main.rs->setFilter(m_main.filter->currentText());
        } catch (const db::DbError &error) {
            // The box is marked here because only this step concerns its text; the rethrow hands
            // over to the outer handler, which closes `rs` and refreshes the list.
            box->markRejected(error.description());
            throw;
        }
        box->markAccepted();
        m_main.itemList()->setListedNodeKey(node.Key());
        m_main.FreshLV(node);
        // A query the user stopped has closed `rs`: no visit to come back to.
        if (recordVisit && m_main.rs && m_main.rs->isOpen())
            m_main.history().recordVisit(node.Key(), QString());
    } catch (const std::exception &error) {
        qCDebug(lcNodeSelection) << "filter rejected:" << error.what();
        if (m_main.rs)
            m_main.rs->close();
        m_main.FreshLV(node);
    }
}

void NodeSelection::badCriteria(const TreeNode &node, const QString &condition)
{
    // The action is looked up by object name in the menu. For a node that is not a saved query, or
    // when no action has that name, the message is all that happens.
    Prompts::msgBox(badCriteriaMessage(condition));
    // The saved query's editor runs node selection again when the criteria change.
    if (!node.Tag().startsWith(u"SER") || !m_main.popmnu_ser)
        return;
    const auto actions = m_main.popmnu_ser->actions();
    for (QAction *action : actions) {
        if (action->objectName() == u"popmnu_ser_edit") {
            action->trigger();
            return;
        }
    }
}

void NodeSelection::Back()
{
    TreeView &tree = *m_main.tvTreeView;
    NavigationHistory &history = m_main.history();
    // Visits A, B, C in slots 0 to 2 leave the position at 3. Two steps back reach slot 1 (B);
    // selecting B records it there again and moves the position to 2, where Forward finds C.
    history.stepBack();
    try {
        tree.Nodes(history.nodeKeyAtPosition()).setSelected(true);
    } catch (const std::exception &) {
        // An empty entry or a node that is gone: the current node is selected again.
    }
    try {
        m_main.selectNode(tree.SelectedItem());
    } catch (const std::exception &error) {
        qCDebug(lcNodeSelection) << "back:" << error.what();
    }
    // Guarded separately, so that a failure to clear the list's selection does not escape from
    // Back.
    try {
        const ListItem item = m_main.lvListView->SelectedItem();
        if (!item.isNull())
            item.setSelected(false);
    } catch (const std::exception &) {
    }
}

void NodeSelection::Forward()
{
    TreeView &tree = *m_main.tvTreeView;
    // No step is taken first: the position already names the slot after the current visit, and
    // recording the new visit moves it on.
    try {
        tree.Nodes(m_main.history().nodeKeyAtPosition()).setSelected(true);
    } catch (const std::exception &) {
    }
    try {
        m_main.selectNode(tree.SelectedItem());
    } catch (const std::exception &error) {
        qCDebug(lcNodeSelection) << "forward:" << error.what();
    }
}

} // namespace zelvik
