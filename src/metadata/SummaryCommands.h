#pragma once
// SummaryCommands: opening the summary window and the note editor.
//   "Summary" popmnu_file_sum (item menu of the list), "Summary" mnuEditSummary (Edit menu,
//       Ctrl+P) and the toolbar's "Properties" (tip "show file Properties"): summaryFromList(),
//       the selected list items in list order, each item key followed by ";"; nothing when none
//       is selected;
//   "Summary" mnupop_tv_summary (collection menu of the tree): summaryFromTree(), the selected
//       node's key.
// The summary window is a maximised child window of the frame's child area (a top-level window
// when there is none). One exists at a time: a second opening while it is open fills it anew for
// the new items when nothing was changed in it yet; otherwise it is brought to the front on its
// own items, whose edits it keeps.
// openNote(): the note editor for a note's item key, modeless, topmost at 100,100 with a size of
// 500 x 500 pixels. One exists at a time: while it is open another opening only brings it to the
// front (and places it again).
//
// It receives what it uses; refreshes are requested through libraryChanged. Threading:
// user-interface thread only.

#include "metadata/frmNewSummary.h"
#include "metadata/frmNote.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMdiArea;
class QMenu;
class QToolBar;

namespace zelvik {

class LibraryRegister;
class ListView;
class TreeView;

class SummaryCommands : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        LibraryRegister &libraries;
        TreeView &tree;
        ListView &list;
        std::function<QMdiArea *()> area;     // the frame's child area; may give null
        QWidget *owner;                       // the main window: the note editor's owner
        QMenu *itemMenu;                      // popmnu_file
        QMenu *editMenu;                      // mnuEdit
        QMenu *collectionMenu;                // mnupop_tv
        QToolBar *toolBar;                    // tbToolBar ("Properties" after "Forward")
        std::function<QString()> font;        // the summary font iFont
        std::function<void()> storePaneEdits; // frmMain::storeEditedNote
    };

    // Everything given must outlive this object.
    SummaryCommands(const Context &context, QObject *parent);
    ~SummaryCommands() override;

    void summaryFromList();
    void summaryFromTree();
    // Opens the note editor for the note of `itemKey`.
    void openNote(const QString &itemKey);
    // The main window unloads (its libraries still open): the note editor asks about its changes
    // and closes.
    void closeForExit();

    frmNewSummary *summaryWindow() const { return m_summary; }
    frmNote *noteEditor() const { return m_note; }

Q_SIGNALS:
    // Library `libIdx` changed what the list shows (frmMain::RefreshList), at once.
    void libraryChanged(qint16 libIdx);

private:
    void showSummary(const QString &key);
    void renameNode(qint16 libIdx, const QString &id, const QString &name);

    Context m_context;
    QPointer<frmNewSummary> m_summary;
    QPointer<frmNote> m_note;
};

} // namespace zelvik
