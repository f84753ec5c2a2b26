#pragma once
// frmMain: the main window. It owns the widgets and the state that several commands share (the
// library register, CurLibIdx, the list's result set `rs`, the column lists, the summary field
// list, the navigation history) and connects the components of each subsystem. The commands
// themselves live in their subsystem's folder; frmMain keeps the public operations other windows
// call, as thin calls into those components.
//
// Construction builds the widgets and menus and then lets each subsystem attach its part:
//   setupBrowse()       src/browse/BrowseSetup.cpp        (item list, summary pane, history)
//   setupFiles()        src/files/FilesSetup.cpp          (import, open)
//   setupCollections()  src/collections/CollectionsSetup.cpp (new collections and notes)
//   setupSummary()      src/metadata/SummarySetup.cpp     (summary window, note editor)
//   setupSearch()       src/metadata/SearchSetup.cpp      (search dialog, saved queries)
//   setupMaintenance()  src/store/MaintenanceSetup.cpp     (library properties, compaction)
//   setupLibraryCheck() src/store/LibraryCheckSetup.cpp    (library check and repair)
//   setupChoosers()     src/metadata/ChoosersSetup.cpp    (column and summary field choosers)
//   setupHelp()         src/help/HelpSetup.cpp            (help document, history, about)
//   setupGarbage()      src/collections/GarbageSetup.cpp   (garbage collection)
//   setupExport()       src/files/ExportSetup.cpp         (export of items, collections, summary)
//   setupUpdate()       src/files/UpdateSetup.cpp         (Update All)
//   setupLayout()       src/shell/LayoutSetup.cpp          (pane arrangements, bars, font, title)
//   setupCombining()    src/browse/CombiningSetup.cpp      (combining checked nodes)
//   setupRecycleBin()   src/collections/RecycleBinSetup.cpp (delete, restore, purge)
//   setupDuplicates()   src/collections/DuplicatesSetup.cpp (duplicate finder)
//   setupFullText()     src/fulltext/FullTextSetup.cpp     (content index, its status panel)
//   setupKeyboard()     src/shell/KeyboardSetup.cpp        (accessible names of the panes)
// The context menus' make-up (order, separators) is one table in src/shell/MenuLayout.cpp: a
// setup function only adds its actions, named as the table names them (placeMenuEntry).
// Each setup function adds its actions to the menus below and connects its component to the
// widgets; it is defined in its subsystem's file. A component is given only what it uses (the
// register, the tree, the list, its menus, `rs` through an accessor) and requests work elsewhere
// through its signals, which the setup function connects here (RefreshList, selectNode, ...).
//
// Threading: user-interface thread only.

#include "shell/controls/ListItem.h"
#include "shell/controls/TreeNode.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QMenu;
class QAction;
class QTextEdit;
class QToolBar;
class QToolButton;
class QPushButton;
class QStatusBar;
class QLabel;
class QSplitter;
class QResizeEvent;
class QTimer;

namespace zelvik {

namespace db {
class Connection;
class DbError;
class Recordset;
} // namespace db

class ImageList;
class ListView;
class LibraryRegister;
class LibraryTree;
class LibraryCommands;
class MainFrame;
class PaneLayout;
class QueryBusy;
class Settings;
class TreeView;
class ItemList;
class NodeSelection;
class SummaryPane;
class NavigationHistory;
class FileCommands;
class CollectionCommands;
class SummaryCommands;
class SearchCommand;
class SavedQueries;
class ExportCommands;
class UpdateCommands;
class RecycleBin;

class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ------------------------------------------------------------------ lifecycle (shell)
    // The main window's load and unload, in the order of the start-up rules. Load reads every
    // setting once (from `settings`), opens the libraries of "LibLoaded" and re-selects the saved
    // node and list item (found under the index its library got in this run) and shows that
    // item's summary; unload writes the settings back and closes every library.
    //
    // Form_Load runs once: a second call does nothing. `frame` (the window holding this one) and
    // `settings` must outlive the unload. Form_Unload runs once after a load (a second call, or a
    // call without a load, does nothing); it never throws. The frame window calls it when it
    // closes; "&Close" of the File menu calls it and then closes the frame.
    void Form_Load(MainFrame *frame, Settings &settings);
    void Form_Unload();
    // Ends every label edit open in the tree or the list as Escape would: the typed text is
    // dropped and no rename runs. The unload and closing a library call it first, so that an
    // editor left open cannot commit its text afterwards against a closed library.
    void cancelLabelEdits();
    // The library of the tree's selected node when it is open, else -1 (no node selected, a key
    // that names no library, a closed library): what a library root's command works on.
    qint16 selectedOpenLibrary() const;
    bool isLoaded() const { return m_loaded; }
    bool isUnloaded() const { return m_unloaded; }
    MainFrame *frame() const { return m_frame; }
    Settings *settings() const { return m_settings; }
    // The summary pane's font: name + ";" + size + ";" + bold ("True"/"False") + ";", empty
    // until a font is chosen. Read from "Font" at load, applied to RTB, written back at unload.
    QString iFont;
    // Pane arrangement (0 "VHH", 1 "VVV") and the two divider positions in twips, as read at load
    // and as the user last dragged the dividers; written back at unload.
    PaneLayout &paneLayout() const { return *m_paneLayout; }
    // The list's view mode (0..3) and the toolbar button shown pressed for it.
    void setViewMode(int mode);

    // ------------------------------------------------------------------ library register (store)
    LibraryRegister &libraries() const { return *m_register; }
    // The registered connection / database path of library `libIdx`. Connection() throws
    // db::DbError when the index names no open library; Path() gives "" then.
    db::Connection &Connection(qint16 libIdx) const;
    QString Path(qint16 libIdx) const;
    qint16 LIB_CNT() const;
    // Opens a library and builds its branch (src/store/LibraryCommands.cpp). Reports every
    // failure itself; returns whether the library was registered.
    bool AddLibrary(const QString &path, const QString &rootName);
    LibraryCommands *libraryCommands() const { return m_libraryCommands; }
    // The index of the library whose node was selected last; -1 until a node is selected.
    qint16 CurLibIdx = -1;

    // ------------------------------------------------------------------ shared list state
    // The result set behind the item list; none at start-up, created anew by every node selection.
    std::unique_ptr<db::Recordset> rs;
    // The split settings "strLvTitles", "strLvTitleWidths", "strLvTitlePos" and "ShowField";
    // each list ends with one empty element that users skip.
    QStringList strLvTitles;
    QStringList strLvTitleWidths;
    QStringList strLvTitlePos;
    QStringList ShowField;
    // The fields the column and summary choosers offer.
    QString fieldList;
    // The help document "&Contents" opens: help.html beside the program (or in the installed
    // data folder), APIStuff::dataFilePath.
    static QString helpDocumentPath();
    // Read at load: the node and list item selected at the last exit.
    QString SaveLibFile;
    QString SaveNodeKey;
    QString SaveListItemKey;
    // Closes and drops `rs` if it exists.
    void closeRs();

    // ------------------------------------------------------------------ library tree (browse)
    // LibraryTree::AddRootNode: false (with the engine's error, if any) when no branch was built.
    bool AddRootNode(qint16 libIdx, std::optional<db::DbError> *failure = nullptr);
    void FreshTv(const QString &LibIdxs);

    // ------------------------------------------------------------------ recycle bin (collections)
    // Deletes the link (ParentID, ID) of library LibIdx to the recycle bin; for myType "GRO" or
    // "SER" the item's node moves under the recycle bin node and its former parent is selected
    // and listed (RecycleBin::MoveToRecy).
    void MoveToRecy(qint16 LibIdx, const QString &ID, const QString &ParentID,
                    const QString &myType);
    RecycleBin *recycleBin() const { return m_recycleBin; }

    // ------------------------------------------------------------------ browse (BrowseSetup.cpp)
    // Node selection: lists the node's items as a click on it would (and records the visit).
    void selectNode(TreeNode node);
    void FreshLV(TreeNode node);
    // The one refresh after a command changed what the list shows: re-runs `rs` (when it is open)
    // and refills the list for the tree's selected node (FreshLV). The components request it with
    // their signal libraryChanged(libIdx). When `rs` cannot be re-run the list is left as it was
    // (the failure is logged) and false is returned; it never throws.
    bool RefreshList();
    void SetColumns();
    void ShowTxt(ListItem item);
    // Stores a note edited in the summary pane now (at unload and when its library closes).
    void storeEditedNote();
    // Empties the summary pane's state (start-up, library closed).
    void clearSummary();
    void Back();
    void Forward();
    // The navigation history ring (ten entries).
    NavigationHistory &history() const { return *m_history; }

    // ------------------------------------------------------------------ stored files (files)
    // Replaces the bytes of block `BlockID` of library `LibIdx` with the content of the file
    // `FileName` (files::UpdateBlock, src/files/UpdateSetup.cpp). Throws db::DbError.
    void UpdateBlock(qint16 LibIdx, const QString &BlockID, const QString &FileName);

    // ------------------------------------------------------------------ status bar
    // The second panel of `sbMain`, where commands show progress ("Importing files ...", "Done").
    void setStatusText(const QString &text);
    QString statusText() const;
    // A query that runs long shows there that it runs and can be stopped (Escape, Stop).
    QueryBusy *queryBusy() const { return m_queryBusy; }

    // ------------------------------------------------------------------ widgets
    TreeView *tvTreeView = nullptr;
    ListView *lvListView = nullptr;
    ImageList *imgsmall = nullptr;
    ImageList *imglarg = nullptr;
    QComboBox *filter = nullptr;
    QComboBox *cb1 = nullptr;
    QToolButton *cmdGo = nullptr;
    QTextEdit *RTB = nullptr;
    QPushButton *cmdSetting = nullptr;
    QToolBar *tbToolBar = nullptr;
    QStatusBar *sbMain = nullptr;

    // Menu bar menus (shown in the frame's menu bar) and the hidden context menus. Subsystems
    // add their entries in their setup functions; a context menu is shown only when it has a
    // visible entry.
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuView = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *mnuHelp = nullptr;
    QMenu *mnupop_tv_ns = nullptr;  // tree background
    QMenu *mnupop_lib = nullptr;    // a library root
    QMenu *mnupop_tv = nullptr;     // a collection other than a root
    QMenu *popmnu_recy = nullptr;   // the recycle bin node
    QMenu *popmnu_ser = nullptr;    // a saved query node
    QMenu *popmnu_lvns = nullptr;   // the list's background
    QMenu *popmnu_file = nullptr;   // a list item
    QMenu *popmnu_recyin = nullptr; // a list item under the recycle bin
    QMenu *popmnu_txt = nullptr;    // the summary pane

    // Components: QObjects parented to this window, created by the owning subsystem's setup
    // function (the library tree and library commands by the constructor).
    LibraryTree *libraryTree() const { return m_libraryTree; }
    ItemList *itemList() const { return m_itemList; }
    SummaryPane *summaryPane() const { return m_summaryPane; }
    NodeSelection *nodeSelection() const { return m_nodeSelection; }
    SummaryCommands *summaryCommands() const { return m_summaryCommands; }

Q_SIGNALS:
    // The unload begins: the libraries are still open (windows with unsaved edits ask now).
    void unloading();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupBrowse();      // src/browse/BrowseSetup.cpp
    void setupFiles();       // src/files/FilesSetup.cpp
    void setupCollections(); // src/collections/CollectionsSetup.cpp
    void setupSummary();     // src/metadata/SummarySetup.cpp
    void setupSearch();      // src/metadata/SearchSetup.cpp
    void setupMaintenance(); // src/store/MaintenanceSetup.cpp
    void setupChoosers();    // src/metadata/ChoosersSetup.cpp
    void setupHelp();        // src/help/HelpSetup.cpp

    void setupLibraryCheck(); // src/store/LibraryCheckSetup.cpp
    void setupGarbage();      // src/collections/GarbageSetup.cpp
    void setupExport();       // src/files/ExportSetup.cpp
    void setupUpdate();       // src/files/UpdateSetup.cpp
    void setupLayout();       // src/shell/LayoutSetup.cpp
    void setupCombining();    // src/browse/CombiningSetup.cpp
    void setupRecycleBin();   // src/collections/RecycleBinSetup.cpp
    void setupDuplicates();   // src/collections/DuplicatesSetup.cpp
    void setupFullText();     // src/fulltext/FullTextSetup.cpp
    void setupKeyboard();     // src/shell/KeyboardSetup.cpp

    // shell: widgets and menus (frmMain.cpp), load and unload (frmMainLifecycle.cpp)
    void buildWidgets();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void updateClock();
    // At load: when `node` (the tree's selected node) is the saved node of SaveLibFile, gives
    // SaveListItemKey the node's library index in place of the last run's.
    void followReselectedLibrary(const TreeNode &node);
    void restoreSavedListItem();
    void saveSelection();
    void saveColumns();
    void saveWindowState();
    void closeOtherWindows();
    MainFrame *m_frame = nullptr;
    Settings *m_settings = nullptr;
    bool m_loaded = false;
    bool m_unloaded = false;
    std::unique_ptr<ImageList> m_smallImages;
    std::unique_ptr<ImageList> m_largeImages;
    PaneLayout *m_paneLayout = nullptr;
    QList<QAction *> m_viewActions;     // "View Large Icons" .. "View Details", by view mode
    QList<QAction *> m_viewMenuActions; // the View menu's "Lar&ge Icons" .. "&Details"
    QLabel *m_statusPanels[4] = {};
    QTimer *m_clock = nullptr;
    QueryBusy *m_queryBusy = nullptr;
    std::unique_ptr<LibraryRegister> m_register;
    LibraryTree *m_libraryTree = nullptr;
    LibraryCommands *m_libraryCommands = nullptr;
    // browse
    ItemList *m_itemList = nullptr;
    SummaryPane *m_summaryPane = nullptr;
    NodeSelection *m_nodeSelection = nullptr;
    NavigationHistory *m_history = nullptr;
    // files, collections
    FileCommands *m_fileCommands = nullptr;
    CollectionCommands *m_collectionCommands = nullptr;
    RecycleBin *m_recycleBin = nullptr;
    // metadata
    SummaryCommands *m_summaryCommands = nullptr;
    SearchCommand *m_searchCommand = nullptr;
    SavedQueries *m_savedQueries = nullptr;
    ExportCommands *m_exportCommands = nullptr;
    UpdateCommands *m_updateCommands = nullptr;
};

} // namespace zelvik
