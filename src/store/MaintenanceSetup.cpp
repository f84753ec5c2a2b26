// frmMain's library maintenance part: "Property" of a library root's menu, which opens the
// library properties dialog frmLibPro.
#include "browse/NodeSelection.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/frmLibPro.h"

#include <QAction>
#include <QMenu>

namespace zelvik {

void frmMain::setupMaintenance()
{
    mnupop_lib->addSeparator()->setObjectName(QStringLiteral("mnupop_lib_bar3"));
    QAction *property = mnupop_lib->addAction(QStringLiteral("Property"));
    property->setObjectName(QStringLiteral("popmnu_lib_pro"));
    connect(property, &QAction::triggered, this, [this] {
        const qint16 libIdx = selectedOpenLibrary();
        if (libIdx < 0)
            return;
        auto *dialog = new frmLibPro(*m_register, this);
        dialog->LibIdx = libIdx;
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        // Nothing may hold the connection while its file is replaced: a label being typed, a
        // note being edited (stored first) and the list's result set let go of it.
        connect(dialog, &frmLibPro::releaseLibrary, this, [this](qint16) {
            cancelLabelEdits();
            storeEditedNote();
            closeRs();
        });
        connect(dialog, &frmLibPro::treeChanged, this,
                [this](qint16 changed) { FreshTv(QString::number(changed) + u';'); });
        // The list's result set was dropped with the old connection: the selected node is
        // listed anew on the new one (no visit recorded, the list's selection kept). A library
        // that could not be opened again has lost its branch: what the list and the summary
        // showed of it goes too.
        connect(dialog, &frmLibPro::libraryChanged, this, [this](qint16 changed) {
            if (!m_register->isOpen(changed))
                clearSummary();
            const TreeNode selected = tvTreeView->SelectedItem();
            if (selected.isNull())
                FreshLV(TreeNode{});
            else
                nodeSelection()->select(selected, false);
        });
        dialog->show();
    });
}

} // namespace zelvik
