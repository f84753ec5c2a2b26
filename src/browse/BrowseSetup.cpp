// frmMain's browse part: node selection, the item list, the summary pane and the navigation
// history. The window's browse operations are thin calls into these components.
#include "browse/ItemList.h"
#include "browse/NavigationHistory.h"
#include "browse/NodeSelection.h"
#include "browse/SummaryPane.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupBrowse()
{
    m_history = new NavigationHistory(this);
    if (!lvListView->Icons())
        lvListView->setIcons(imglarg);
    if (!lvListView->SmallIcons())
        lvListView->setSmallIcons(imgsmall);
    m_itemList = new ItemList(*this);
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
