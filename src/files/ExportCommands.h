#pragma once
// ExportCommands: the main window's export commands. It adds
//   "Export ..." (popmnu_file_export) to the item menu popmnu_file: the list's selected files,
//     notes and collections into a folder the user chooses;
//   "Export Collection ..." (mnupop_tv_export) to the collection menu mnupop_tv: the tree's
//     selected collection as a folder named by its cleaned name (its ID when that name is empty
//     or only dots, so the export never writes into the chosen folder's parent or replaces it);
//   "Exorpt Note" (mnuTools_exp_note) to the Tools menu, which clicks the hidden button
//     `expnCmd` ("Export Note"): the summary pane's text into a file chosen in "Save as".
// The work is files::Exporter's; the folder is chosen in the folder browser "Select one
// directory" (Prompts), starting at the desktop. A failure of the export (a folder that cannot
// be written, a full disk) is shown as its message, then the total of what was put in place.
//
// It receives what it uses: the library register, the tree, the list, the menus, the list's
// result set and the summary pane's text through accessors. Threading: user-interface thread.

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace zelvik {

namespace db {
class Recordset;
}

class LibraryRegister;
class ListView;
class TreeView;

class ExportCommands : public QObject
{
    Q_OBJECT
public:
    struct Menus
    {
        QMenu *item = nullptr;       // popmnu_file
        QMenu *collection = nullptr; // mnupop_tv
        QMenu *tools = nullptr;      // mnuTools
    };

    // Everything given must outlive this object; `rs` gives the list's result set (or null),
    // `summaryText` the summary pane's text. `buttonParent` holds the hidden button expnCmd.
    ExportCommands(LibraryRegister &libraries, TreeView &tree, ListView &list, const Menus &menus,
                   std::function<db::Recordset *()> rs, std::function<QString()> summaryText,
                   QWidget *buttonParent, QObject *parent);

    // "Export ...": the selected items with tag "NOT", "FIL" or "GRO", in list order;
    // "No files or collections are selected!" when there is none, "Error" when rs has no rows,
    // "err" (and the command ends) for an item whose row rs does not hold. Ends with
    // total + " items have been exported" and "Done" in the status bar.
    void exportSelected();
    // "Export Collection ...": nothing unless the tree's selected node is a collection. Ends
    // with count + " items are exported" (title "Message") and "Done".
    void exportCollection();
    // expnCmd: writes the summary pane's text and CR LF as UTF-8, replacing the chosen file;
    // "export summary finished!" (information icon). Cancelling the dialog writes nothing.
    void exportSummary();

    // The folder browser: the chosen folder ending with "/", or empty when cancelled.
    static QString chooseFolder();

Q_SIGNALS:
    // The second panel of the status bar is to show `text` (frmMain::setStatusText).
    void statusTextChanged(const QString &text);

private:
    LibraryRegister &m_libraries;
    TreeView &m_tree;
    ListView &m_list;
    std::function<db::Recordset *()> m_rs;
    std::function<QString()> m_summaryText;
    QPushButton *m_expnCmd = nullptr;
};

} // namespace zelvik
