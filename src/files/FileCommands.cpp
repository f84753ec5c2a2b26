/*
 * Adds import and open actions to the two menus it is given and carries them out. Both import
 * actions ask for paths, remember a start folder for the next time and meet in importPaths, which
 * runs the modal import dialog on the tree's selected collection and then requests a list refresh.
 * The menu action and the double-click differ in how they find the item, and both hand it to
 * files::openItem. Status text, refreshes and note editing are requested through signals.
 */
#include "files/FileCommands.h"

#include "files/ImportPaths.h"
#include "files/OpenItem.h"
#include "files/frmImportFiles.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/myDB.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcFileCommands, "zelvik.files.commands")

namespace zelvik {

FileCommands::FileCommands(LibraryRegister &libraries, TreeView &tree, ListView &list,
                           const Menus &menus, std::function<db::Recordset *()> rs, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree), m_list(list), m_rs(std::move(rs))
{
    setObjectName(QStringLiteral("FileCommands"));
    Q_ASSERT(menus.listBackground && menus.item);

    m_import = new QAction(QStringLiteral("Import Files"), menus.listBackground);
    m_import->setObjectName(QStringLiteral("mnupop_files_import"));
    menus.listBackground->addAction(m_import);
    connect(m_import, &QAction::triggered, this, &FileCommands::importFiles);
    m_importFolder = new QAction(QStringLiteral("Import Folder ..."), menus.listBackground);
    m_importFolder->setObjectName(QStringLiteral("mnupop_files_importfolder"));
    menus.listBackground->addAction(m_importFolder);
    connect(m_importFolder, &QAction::triggered, this, &FileCommands::importFolder);

    m_open = new QAction(QStringLiteral("Open"), menus.item);
    m_open->setObjectName(QStringLiteral("popmnu_file_open"));
    const QList<QAction *> existing = menus.item->actions();
    // In an empty menu the null position makes insertAction append, so Open comes first either
    // way.
    menus.item->insertAction(existing.isEmpty() ? nullptr : existing.first(), m_open);
    connect(m_open, &QAction::triggered, this, &FileCommands::openSelected);

    connect(&list, &ListView::DblClick, this, &FileCommands::openAtPointer);
}

// Built anew for each open, because m_rs() may give a different result set, or null, from one call
// to the next. The callbacks capture this, so a context must not outlive the object.
files::OpenContext FileCommands::openContext()
{
    return {m_libraries, m_tree, m_rs(),
            [this](const TreeNode &node) { Q_EMIT nodeSelected(node); },
            [this](const QString &itemKey) { Q_EMIT noteOpenRequested(itemKey); }};
}

QString FileCommands::initialFolder() const
{
    // Not the program's own folder: installed, that is a system folder.
    if (!m_lastImportFolder.isEmpty() && QFileInfo(m_lastImportFolder).isDir())
        return m_lastImportFolder;
    return QDir::homePath();
}

void FileCommands::importFiles()
{
    const QStringList paths = Prompts::instance().openFiles(
        QStringLiteral("file select"), QStringLiteral("pdf files(*.pdf)|*.pdf|All Files(*.*)|*.*"),
        initialFolder(), true);
    if (paths.isEmpty())
        return;
    m_lastImportFolder = QFileInfo(paths.first()).absolutePath();
    importPaths(paths, false);
}

void FileCommands::importFolder()
{
    QString folder =
        Prompts::instance().browseFolder(QStringLiteral("folder select"), initialFolder());
    if (folder.isEmpty())
        return;
    folder = QDir::cleanPath(folder); // the collection is named after its last component
    // The parent is remembered, so the next chooser starts beside this folder. This relies on the
    // cleaning above: for "/data/Books/" absolutePath() would give "/data/Books", while for
    // "/data/Books" it gives "/data".
    m_lastImportFolder = QFileInfo(folder).absolutePath();
    importPaths({folder}, true);
}

void FileCommands::importPaths(const QStringList &paths, bool refuseFolder)
{
    try {
        const TreeNode node = m_tree.SelectedItem();
        const QString key = node.isNull() ? QString() : node.Key();
        if (key.isEmpty())
            return;
        const myDB::KeyParts parts = myDB::SplitKey(key);
        if (refuseFolder) {
            // Only importFolder asks for this check, and it passes exactly one path, so looking at
            // the first covers the whole list.
            const QString refusal =
                files::importFolderRefusal(paths.first(), m_libraries.Path(parts.libIdx));
            if (!refusal.isEmpty()) {
                Prompts::msgBox(refusal);
                return;
            }
        }
        Q_EMIT statusTextChanged(QStringLiteral("Importing files ..."));
        {
            // Library index and parent ID come from the key read above, so the target stays the
            // same even if the tree's selection changes while the dialog runs. The enclosing block
            // destroys the dialog before the refresh is requested.
            frmImportFiles dialog(m_libraries, m_tree);
            dialog.LibIdx = parts.libIdx;
            dialog.ParentID = parts.itemId;
            dialog.Filenames = paths;
            Prompts::instance().showModal(dialog);
        }
        Q_EMIT statusTextChanged(QStringLiteral("Done"));
        // Sent however the dialog was closed, since its result is not looked at; an exception
        // skips it.
        Q_EMIT libraryChanged(parts.libIdx);
    } catch (const std::exception &e) { // DbError, ControlError: the command ends silently
        qCInfo(lcFileCommands) << "Import ended:" << e.what();
    }
}

void FileCommands::openSelected()
{
    files::openItem(openContext(), m_list.SelectedItem(), files::OpenWay::OpenCommand);
}

void FileCommands::openAtPointer()
{
    const QWidget *viewport = m_list.view()->viewport();
    // The pointer is read when the signal arrives. HitTest takes twips relative to the viewport,
    // hence the mapping and both conversions.
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    const ListItem item =
        m_list.HitTest(pixelsToTwipsX(at.x(), viewport), pixelsToTwipsY(at.y(), viewport));
    files::openItem(openContext(), item, files::OpenWay::DoubleClick);
}

} // namespace zelvik
