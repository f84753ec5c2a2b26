// frmMain's library check part: "Check Library ..." of a library root's menu, which opens the
// report window frmLibCheck for the selected library.
#include "browse/NodeSelection.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/frmLibCheck.h"

#include <QAction>
#include <QMenu>

namespace zelvik {

void frmMain::setupLibraryCheck()
{
    QAction *check = mnupop_lib->addAction(QStringLiteral("Check Library ..."));
    check->setObjectName(QStringLiteral("popmnu_lib_check"));
    connect(check, &QAction::triggered, this, [this] {
        const qint16 libIdx = selectedOpenLibrary();
        if (libIdx < 0)
            return;
        auto *dialog = new frmLibCheck(*m_register, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->LibIdx = libIdx;
        connect(dialog, &frmLibCheck::treeChanged, this,
                [this](qint16 changed) { FreshTv(QString::number(changed) + u';'); });
        // The repaired rows are listed anew (no visit recorded, the list's selection kept).
        connect(dialog, &frmLibCheck::libraryChanged, this, [this](qint16) {
            const TreeNode current = tvTreeView->SelectedItem();
            if (current.isNull())
                FreshLV(TreeNode{});
            else
                nodeSelection()->select(current, false);
        });
        dialog->show();
        dialog->check();
    });
}

} // namespace zelvik
