// frmMain's duplicate finder: "Find Duplicates ..." of a library root's menu opens frmDuplicates
// on the selected library; keeping an item refreshes the list.
#include "collections/frmDuplicates.h"
#include "shell/MenuLayout.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"

#include <QAction>
#include <QMenu>

namespace zelvik {

void frmMain::setupDuplicates()
{
    auto *entry = new QAction(QStringLiteral("Find Duplicates ..."), mnupop_lib);
    entry->setObjectName(QStringLiteral("popmnu_lib_dupes"));
    placeMenuEntry(mnupop_lib, entry);
    connect(entry, &QAction::triggered, this, [this] {
        const qint16 libIdx = selectedOpenLibrary();
        if (libIdx < 0)
            return;
        auto *dialog = new frmDuplicates(*m_register, this);
        dialog->LibIdx = libIdx;
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        connect(dialog, &frmDuplicates::libraryChanged, this, &frmMain::RefreshList);
        dialog->show();
        dialog->find();
    });
}

} // namespace zelvik
