// frmMain's search part: the search dialog's command and the saved-query commands.
#include "browse/ItemList.h"
#include "metadata/SearchCommands.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupSearch()
{
    const auto resultSet = [this]() -> std::unique_ptr<db::Recordset> & { return rs; };
    m_searchCommand = new SearchCommand(
        frmSearch::Context{*m_register, *tvTreeView, [this] { return CurLibIdx; }, resultSet},
        mnuEdit, this, this);
    // The searched place's node is selected without node selection (no visit, CurLibIdx kept,
    // no filter) and the list shows rs as the search left it.
    connect(m_searchCommand, &SearchCommand::resultListed, this, [this](const QString &key) {
        const TreeNode node = tvTreeView->find(key);
        if (!node.isNull())
            tvTreeView->setSelectedItem(node);
        itemList()->setListedNodeKey(key);
        FreshLV(node);
    });

    m_savedQueries = new SavedQueries(*m_register, *tvTreeView, resultSet,
                                      {mnupop_tv, popmnu_lvns, popmnu_ser}, this);
    connect(m_savedQueries, &SavedQueries::nodeSelected, this, &frmMain::selectNode);
}

} // namespace zelvik
