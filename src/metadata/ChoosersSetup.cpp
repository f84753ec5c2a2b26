// frmMain's column and summary customisation: the column chooser (frmSelField) from the View
// menu and the list's background menu, the summary field chooser (frmCustomSummary) from the
// View menu and the summary pane's menu. Both change the lists in memory; the unload saves them.
#include "metadata/frmCustomSummary.h"
#include "metadata/frmSelField.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"

#include <QAction>
#include <QMenu>

namespace zelvik {

void frmMain::setupChoosers()
{
    const auto chooseColumns = [this] {
        {
            frmSelField dialog(strLvTitles, strLvTitleWidths, strLvTitlePos, fieldList, this);
            Prompts::instance().showModal(dialog);
        }
        // Rebuilt after OK and Cancel alike: the columns then match the lists in either case.
        SetColumns();
        FreshLV(tvTreeView->SelectedItem());
    };
    const auto chooseSummary = [this] {
        {
            frmCustomSummary dialog(ShowField, fieldList, this);
            Prompts::instance().showModal(dialog);
        }
        ShowTxt(lvListView->SelectedItem());
    };
    const auto addEntry = [this](QMenu *menu, const char *name, const QString &caption,
                                 auto command) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
    };
    addEntry(mnuView, "mnuViewChooseDetail", QStringLiteral("Custom Listview   ..."),
             chooseColumns);
    addEntry(mnuView, "mnuViewCustomSummry", QStringLiteral("Custom Summary ..."), chooseSummary);
    addEntry(popmnu_lvns, "popmnu_lvns_custom", QStringLiteral("Custom Listview ..."),
             chooseColumns);
    // The list background menu reads "New ...", then this entry, then the import entries.
    QAction *custom = popmnu_lvns->actions().constLast();
    for (QAction *action : popmnu_lvns->actions()) {
        if (action->objectName().startsWith(u"mnupop_files_import")) {
            popmnu_lvns->removeAction(custom);
            popmnu_lvns->insertAction(action, custom);
            break;
        }
    }
    addEntry(popmnu_txt, "popmnu_txt_custom", QStringLiteral("Custom Summary"), chooseSummary);
}

} // namespace zelvik
