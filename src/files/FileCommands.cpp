#include "files/FileCommands.h"

#include "files/OpenItem.h"
#include "files/frmImportFiles.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"
#include "shell/frmMain.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcFileCommands, "zelvik.files.commands")

namespace zelvik {

FileCommands::FileCommands(frmMain &main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("FileCommands"));
    Q_ASSERT(main.popmnu_lvns && main.popmnu_file && main.lvListView && main.tvTreeView);

    m_import = new QAction(QStringLiteral("Import Files"), main.popmnu_lvns);
    m_import->setObjectName(QStringLiteral("mnupop_files_import"));
    main.popmnu_lvns->addAction(m_import);
    connect(m_import, &QAction::triggered, this, &FileCommands::importFiles);

    m_open = new QAction(QStringLiteral("Open"), main.popmnu_file);
    m_open->setObjectName(QStringLiteral("popmnu_file_open"));
    const QList<QAction *> existing = main.popmnu_file->actions();
    main.popmnu_file->insertAction(existing.isEmpty() ? nullptr : existing.first(), m_open);
    connect(m_open, &QAction::triggered, this, &FileCommands::openSelected);

    connect(main.lvListView, &ListView::DblClick, this, &FileCommands::openAtPointer);
}

void FileCommands::importFiles()
{
    const QStringList paths = Prompts::instance().openFiles(
        QStringLiteral("file select"), QStringLiteral("pdf files(*.pdf)|*.pdf|All Files(*.*)|*.*"),
        APIStuff::instance().programFolder(), true);
    if (paths.isEmpty())
        return;
    try {
        const TreeNode node = m_main.tvTreeView->SelectedItem();
        const QString key = node.isNull() ? QString() : node.Key();
        if (key.isEmpty())
            return;
        const myDB::KeyParts parts = myDB::SplitKey(key);
        m_main.setStatusText(QStringLiteral("Importing files ..."));
        {
            frmImportFiles dialog(m_main);
            dialog.LibIdx = parts.libIdx;
            dialog.ParentID = parts.itemId;
            dialog.Filenames = paths;
            Prompts::instance().showModal(dialog);
        }
        m_main.setStatusText(QStringLiteral("Done"));
        if (m_main.rs && m_main.rs->isOpen())
            m_main.rs->requery();
        m_main.FreshLV(m_main.tvTreeView->SelectedItem());
    } catch (const std::exception &e) { // DbError, ControlError: the command ends silently
        qCInfo(lcFileCommands) << "Import Files ended:" << e.what();
    }
}

void FileCommands::openSelected()
{
    files::openItem(m_main, m_main.lvListView->SelectedItem(), files::OpenWay::OpenCommand);
}

void FileCommands::openAtPointer()
{
    ListView *list = m_main.lvListView;
    const QWidget *viewport = list->view()->viewport();
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    const ListItem item =
        list->HitTest(pixelsToTwipsX(at.x(), viewport), pixelsToTwipsY(at.y(), viewport));
    files::openItem(m_main, item, files::OpenWay::DoubleClick);
}

} // namespace zelvik
