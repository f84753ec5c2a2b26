// frmMain's browse part: node selection, the item list, the summary pane and the navigation
// history. The window's browse operations are thin calls into these components.
#include "browse/FilterBox.h"
#include "browse/ItemList.h"
#include "browse/NavigationHistory.h"
#include "browse/NodeSelection.h"
#include "browse/SummaryPane.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/Recordset.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRefresh, "zelvik.browse.refresh")

namespace zelvik {

void frmMain::setupBrowse()
{
    m_history = new NavigationHistory(this);
    if (!lvListView->Icons())
        lvListView->setIcons(imglarg);
    if (!lvListView->SmallIcons())
        lvListView->setSmallIcons(imgsmall);
    m_itemList = new ItemList(*this);
    connect(m_itemList->filterBox(), &FilterBox::filterChanged, this, &frmMain::RefreshList);
    connect(m_itemList->filterBox(), &FilterBox::statusTextChanged, this, &frmMain::setStatusText);
    m_summaryPane = new SummaryPane(*this);
    m_nodeSelection = new NodeSelection(*this);
}

void frmMain::selectNode(TreeNode node)
{
    Q_ASSERT(m_nodeSelection);
    m_nodeSelection->select(node);
}

void frmMain::FreshLV(TreeNode node)
{
    Q_ASSERT(m_itemList);
    m_itemList->FreshLV(node);
}

bool frmMain::RefreshList()
{
    try {
        if (rs && rs->isOpen())
            rs->requery();
        // A command changed a few items: only their rows are read again when that suffices.
        const TreeNode node = tvTreeView->SelectedItem();
        if (!m_itemList->refreshChanged(node))
            FreshLV(node);
        return true;
    } catch (const std::exception &error) { // DbError of the re-run, ControlError
        qCInfo(lcRefresh) << "list not refreshed:" << error.what();
        return false;
    }
}

void frmMain::SetColumns()
{
    Q_ASSERT(m_itemList);
    m_itemList->SetColumns();
}

void frmMain::ShowTxt(ListItem item)
{
    Q_ASSERT(m_summaryPane);
    m_summaryPane->ShowTxt(item);
}

void frmMain::storeEditedNote()
{
    Q_ASSERT(m_summaryPane);
    m_summaryPane->storeEditedNote();
}

void frmMain::clearSummary()
{
    Q_ASSERT(m_summaryPane);
    m_summaryPane->clear();
}

void frmMain::Back()
{
    Q_ASSERT(m_nodeSelection);
    m_nodeSelection->Back();
}

void frmMain::Forward()
{
    Q_ASSERT(m_nodeSelection);
    m_nodeSelection->Forward();
}

} // namespace zelvik
