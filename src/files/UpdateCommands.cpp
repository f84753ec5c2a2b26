/*
 * Puts an action into the Edit menu and, when it is triggered, turns the rows of the list into one
 * modal update dialog. The row keys supply both the item IDs and the library index, and that index
 * then selects the connection and path handed to the dialog. The menu owns the action; this object
 * keeps only a pointer to it.
 */
#include "files/UpdateCommands.h"

#include "files/frmUpdate.h"
#include "shell/controls/ListView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/myDB.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcUpdateCommands, "zelvik.files.update.commands")

namespace zelvik {

UpdateCommands::UpdateCommands(LibraryRegister &libraries, ListView &list, QMenu *editMenu,
                               std::function<db::Recordset *()> rs, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_list(list), m_rs(std::move(rs))
{
    setObjectName(QStringLiteral("UpdateCommands"));
    Q_ASSERT(editMenu);
    m_updateAll = new QAction(QStringLiteral("Update All"), editMenu);
    m_updateAll->setObjectName(QStringLiteral("mnuEditUpdateAll"));
    m_updateAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_updateAll->setShortcutContext(Qt::WindowShortcut);
    editMenu->addAction(m_updateAll);
    connect(m_updateAll, &QAction::triggered, this, &UpdateCommands::updateAll);
}

void UpdateCommands::updateAll()
{
    if (m_list.Count() == 0)
        return;
    QStringList ids;
    qint16 libIdx = -1;
    try {
        // Rows count from 1. Each row sets libIdx, whatever its tag, so the last row decides which
        // library is used; this relies on all rows belonging to one library.
        for (int i = 1; i <= m_list.Count(); ++i) {
            const ListItem item = m_list.ListItems(i);
            const myDB::KeyParts parts = myDB::SplitKey(item.Key());
            libIdx = parts.libIdx;
            if (item.Tag() == u"FIL")
                ids << parts.itemId;
        }
        frmUpdate dialog(m_libraries.Connection(libIdx), m_libraries.Path(libIdx), m_rs, ids);
        Prompts::instance().showModal(dialog);
    } catch (const db::DbError &e) { // keys or a library that cannot be found: nothing to update
        qCInfo(lcUpdateCommands) << "Update All ended:" << e.message();
    }
}

} // namespace zelvik
