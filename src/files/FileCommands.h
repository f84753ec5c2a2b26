#pragma once
// FileCommands: the main window's commands for stored files. It adds
//   "Import Files" (mnupop_files_import) to the list's background menu popmnu_lvns, and
//   "Open" (popmnu_file_open) at the top of the item menu popmnu_file (the list's Enter key
//   triggers it too: the item list finds it by objectName),
// and opens the item under the pointer when the list is double-clicked. Parented to the window.
// Threading: user-interface thread only.

#include <QObject>

class QAction;

namespace zelvik {

class frmMain;

class FileCommands : public QObject
{
    Q_OBJECT
public:
    explicit FileCommands(frmMain &main);

    QAction *importAction() const { return m_import; }
    QAction *openAction() const { return m_open; }

    // "Import Files": asks for files ("file select", several allowed; cancel ends silently),
    // shows "Importing files ..." in the status bar, imports them into the tree's selected
    // collection through frmImportFiles (shown modally), then shows "Done", re-runs rs and
    // refills the list for the tree's selected node. Any failure ends the command silently.
    void importFiles();
    // "Open": opens the list's selected item; nothing while a label editor of the list has the
    // focus (its Enter commits the edit).
    void openSelected();
    // Double-click: opens the item under the mouse pointer (nothing when there is none).
    void openAtPointer();

private:
    frmMain &m_main;
    QAction *m_import = nullptr;
    QAction *m_open = nullptr;
};

} // namespace zelvik
