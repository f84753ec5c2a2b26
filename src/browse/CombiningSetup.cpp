// frmMain's combining part: the "Settings" button's modes and the combination of checked nodes.
#include "browse/Combiner.h"
#include "browse/ItemList.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupCombining()
{
    auto *combiner = new Combiner(
        Combiner::Context{*m_register, *tvTreeView, cmdSetting, this, [this] { return CurLibIdx; },
                          [this]() -> std::unique_ptr<db::Recordset> & { return rs; }},
        this);
    // The rows of `rs` belong to `node`'s library; the list is filled for the changed node.
    connect(combiner, &Combiner::listed, this,
            [this](const TreeNode &node, const TreeNode &changed) {
                if (node.isNull()) {
                    FreshLV(TreeNode());
                    return;
                }
                itemList()->setListedNodeKey(node.Key());
                FreshLV(changed);
            });
}

} // namespace zelvik
