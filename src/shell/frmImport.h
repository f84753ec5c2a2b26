#pragma once
// frmImport: the importer, a tiny frameless window kept above all others and not on the task
// bar, showing one picture (Image1, stretched over it with a thin border). Files and folders
// dragged onto it from the desktop (text/uri-list) are imported into a collection the user picks:
//
//   drop   the local files among the dropped URLs (QUrl::isLocalFile, in the drop's order) are
//          appended to the pending list and Timer1 (100 ms) starts; the drop is accepted as a
//          copy, so that the source never deletes what it dragged. A drop without a local file
//          (text, a picture, web addresses) is ignored, as is any drop while a hand-off runs.
//   tick   Timer1_Timer: the collection picker (frmSelGp) is shown modally; on OK the pending
//          paths go to the import dialog (frmImportFiles) for the chosen collection, then
//          libraryChanged(libIdx) requests the list's refresh. A folder that is, lies in or holds
//          the library's temporary directory is refused with files::importFolderRefusal's message
//          and left out. The pending list is emptied also when the picker is cancelled.
//
// Mouse: the left button drags the window (kept inside the screen); a right button release pops
// up the tray menu given to the constructor; a double-click requests frameToggleRequested().
// Closing it deletes it (WA_DeleteOnClose).
// Threading: user-interface thread only.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;
class QTimer;

namespace zelvik {

class LibraryRegister;
class TreeView;

class frmImport : public QWidget
{
    Q_OBJECT
public:
    // `libraries` and `tree` (the main window's) serve the picker and the import; `menu` is the
    // tray menu popped up by a right click. All must outlive the window.
    frmImport(LibraryRegister &libraries, TreeView &tree, QMenu *menu, QWidget *parent = nullptr);
    ~frmImport() override;

    QLabel *Image1 = nullptr;
    QTimer *Timer1 = nullptr;

    // The paths dropped and not yet handed to the import.
    const QStringList &pending() const { return m_pending; }
    // True while the picker or the import dialog of a tick is open.
    bool isBusy() const { return m_busy; }

    // Shows the window at the top right of its screen: left = screen width - 50, top 0, 40 by
    // 40 pixels, above all windows, with the focus.
    void showAtTopRight();
    // The timer's tick (see the top of this header).
    void Timer1_Timer();

    // Where a window of `size` asked to go to `wanted` ends up on `screen`: past the right or
    // bottom edge it is moved back inside, then past the left or top edge to that edge.
    static QPoint keptOnScreen(QPoint wanted, QSize size, const QRect &screen);

Q_SIGNALS:
    // A double-click: the frame is to be restored when minimised, otherwise minimised.
    void frameToggleRequested();
    // Library `libIdx` received an import: re-run rs and refill the list.
    void libraryChanged(qint16 libIdx);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void handOver(const QStringList &paths);

    LibraryRegister &m_libraries;
    TreeView &m_tree;
    QMenu *m_menu = nullptr;
    QStringList m_pending;
    bool m_dragging = false;
    bool m_busy = false;
    QPoint m_pressAt;
};

} // namespace zelvik
