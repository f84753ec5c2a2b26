#pragma once
// FileCommands: the main window's commands for stored files. It adds
//   "Import Files" (mnupop_files_import) and after it "Import Folder ..."
//   (mnupop_files_importfolder) to the list's background menu popmnu_lvns, and
//   "Open" (popmnu_file_open) at the top of the item menu popmnu_file (the list's Enter key
//   triggers it too: the item list finds it by objectName),
// and opens the item under the pointer when the list is double-clicked.
//
// It receives what it uses: the library register, the tree, the list, the two menus and the
// list's result set through an accessor; the work of other components it requests through its
// signals, which the window connects. Threading: user-interface thread only.

#include "files/OpenItem.h"
#include "shell/controls/TreeNode.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;

namespace zelvik {

namespace db {
class Recordset;
}

class LibraryRegister;
class ListView;
class TreeView;

class FileCommands : public QObject
{
    Q_OBJECT
public:
    // The menus the commands are added to: the list's background menu (popmnu_lvns) and the item
    // menu (popmnu_file).
    struct Menus
    {
        QMenu *listBackground = nullptr;
        QMenu *item = nullptr;
    };

    // Everything given must outlive this object; `rs` gives the list's result set (or null).
    FileCommands(LibraryRegister &libraries, TreeView &tree, ListView &list, const Menus &menus,
                 std::function<db::Recordset *()> rs, QObject *parent);

    QAction *importAction() const { return m_import; }
    QAction *importFolderAction() const { return m_importFolder; }
    QAction *openAction() const { return m_open; }

    // The folder the last import took its files or folder from (empty: none yet). The file
    // dialog and the folder chooser start there, or in the home folder when it is empty or no
    // longer a folder. The window reads it from the settings at load and writes it at unload.
    QString lastImportFolder() const { return m_lastImportFolder; }
    void setLastImportFolder(const QString &folder) { m_lastImportFolder = folder; }

    // "Import Files": asks for files ("file select", several allowed; cancel ends silently),
    // shows "Importing files ..." in the status bar, imports them into the tree's selected
    // collection through frmImportFiles (shown modally), then shows "Done" and requests the
    // refresh of the list (libraryChanged). Any failure ends the command silently.
    void importFiles();
    // "Import Folder ...": asks for one folder ("folder select"; cancel ends silently) and
    // imports it as a whole tree, as a dropped folder is: a collection of its name under the
    // tree's selected collection, holding its files and subfolders. A folder that is, lies in or
    // holds the library's temporary directory is refused with files::importFolderRefusal's
    // message and nothing imported. Otherwise as importFiles.
    void importFolder();
    // "Open": opens the list's selected item; nothing while a label editor of the list has the
    // focus (its Enter commits the edit).
    void openSelected();
    // Double-click: opens the item under the mouse pointer (nothing when there is none).
    void openAtPointer();

Q_SIGNALS:
    // The second panel of the status bar is to show `text` (frmMain::setStatusText).
    void statusTextChanged(const QString &text);
    // Library `libIdx` changed: re-run rs and refill the list for the tree's selected node
    // (frmMain::RefreshList).
    void libraryChanged(qint16 libIdx);
    // `node` is to be listed as a click on it would list it (frmMain::selectNode), at once.
    void nodeSelected(zelvik::TreeNode node);
    // The note of `itemKey` is to be opened in the note editor, at once.
    void noteOpenRequested(const QString &itemKey);

private:
    files::OpenContext openContext();
    QString initialFolder() const;
    // Imports `paths` into the tree's selected collection (both commands' steps after the
    // dialog); `refuseFolder` checks the library's temporary directory first.
    void importPaths(const QStringList &paths, bool refuseFolder);

    LibraryRegister &m_libraries;
    TreeView &m_tree;
    ListView &m_list;
    std::function<db::Recordset *()> m_rs;
    QAction *m_import = nullptr;
    QAction *m_importFolder = nullptr;
    QAction *m_open = nullptr;
    QString m_lastImportFolder;
};

} // namespace zelvik
