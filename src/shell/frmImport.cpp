/*
 * Runs a small always-on-top window that takes files dropped on it and leads them into an import.
 * A drop only queues its paths and starts a timer; when that fires, the queue is handed to
 * handOver(), which asks for the target, filters the paths and opens the import dialog. m_busy
 * spans that whole run and makes further drops refused. The window is deleted when closed, which
 * can happen while a dialog is open, so members are used afterwards only if a QPointer still
 * holds.
 */
#include "shell/frmImport.h"

#include "collections/frmSelGp.h"
#include "files/ImportPaths.h"
#include "files/frmImportFiles.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcImporter, "zelvik.shell.importer")

namespace zelvik {

namespace {
// The local files among the URLs of `data`, in their order; anything else is no file to import.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}
} // namespace

frmImport::frmImport(LibraryRegister &libraries, TreeView &tree, QMenu *menu, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_libraries(libraries), m_tree(tree), m_menu(menu)
{
    setObjectName(QStringLiteral("frmImport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(64, 64));
    // The window itself takes the mouse, so that a press anywhere drags it.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmImport::Timer1_Timer);
}

frmImport::~frmImport() = default;

void frmImport::showAtTopRight()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    // The window is 40 pixels wide and starts 50 from the right edge, leaving a gap of 10: on a
    // 1920 pixel wide screen it covers 1870 to 1909.
    setGeometry(area.x() + area.width() - 50, area.y(), 40, 40);
    show();
    raise();
    activateWindow();
}

QPoint frmImport::keptOnScreen(QPoint wanted, QSize size, const QRect &screen)
{
    // On a 1920 by 1080 screen at the origin, a 40 pixel square wanted at (1900, -5) ends at
    // (1880, 0). The order of the tests decides for a window larger than the screen: its left edge
    // wins across, its bottom edge down.
    int left = wanted.x();
    int top = wanted.y();
    if (left + size.width() > screen.x() + screen.width())
        left = screen.x() + screen.width() - size.width();
    if (left < screen.x())
        left = screen.x();
    if (top < screen.y())
        top = screen.y();
    if (top + size.height() > screen.y() + screen.height())
        top = screen.y() + screen.height() - size.height();
    return {left, top};
}

void frmImport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Image1->setGeometry(0, 0, width(), height());
}

void frmImport::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a drag that may carry files shows that it can be dropped here.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmImport::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmImport::dropEvent(QDropEvent *event)
{
    // The drop only records the paths: the picker and the import must not run inside the
    // desktop's drop notification. A drop while a hand-off's dialogs are open would start a
    // second hand-off under the first.
    const QStringList paths = m_busy ? QStringList() : localFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    // Appended, so a second drop before the timer fires joins the first; starting the timer again
    // restarts its interval and both go into one hand-off.
    m_pending += paths;
    // Reports a copy to the drag's source, which might remove its files after a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Timer1->start();
}

void frmImport::Timer1_Timer()
{
    // Stopped first: the modal dialogs below run event loops in which the timer would fire again.
    Timer1->stop();
    if (m_pending.isEmpty() || m_busy)
        return;
    // The queue is emptied before the work starts, so the same paths are not handed over twice.
    const QStringList paths = std::exchange(m_pending, {});
    m_busy = true;
    QPointer<frmImport> self(this);
    // Exceptions derived from std::exception are caught inside, so after such a failure m_busy is
    // still reset below; left set, it would refuse every later drop.
    handOver(paths);
    if (!self)
        return; // closed from inside a dialog's event loop (the program's exit)
    m_busy = false;
    raise();
}

void frmImport::handOver(const QStringList &paths)
{
    QPointer<frmImport> self(this);
    try {
        // The block ends the picker's life before the next dialog opens, so its key is copied out
        // first.
        QString key;
        {
            frmSelGp picker(m_tree, m_libraries, this);
            picker.Form_Load();
            Prompts::instance().showModal(picker);
            key = picker.myKey;
        }
        if (!self || key.isEmpty())
            return;
        const myDB::KeyParts parts = myDB::SplitKey(key);
        const QString databasePath = m_libraries.Path(parts.libIdx);
        if (databasePath.isEmpty())
            return; // the library was closed meanwhile
        QStringList accepted;
        for (const QString &path : paths) {
            // Only folders are tested; a plain file gets an empty refusal and passes. A refused
            // folder is reported and skipped while the other paths go on.
            const QString refusal = QFileInfo(path).isDir()
                                        ? files::importFolderRefusal(path, databasePath)
                                        : QString();
            if (refusal.isEmpty())
                accepted << path;
            else
                Prompts::msgBox(refusal);
        }
        // Tested again because the window may have gone while a refusal was being shown, and the
        // dialog below needs its members.
        if (!self || accepted.isEmpty())
            return;
        {
            // Created without a parent, so the closing of this window does not delete it.
            frmImportFiles dialog(m_libraries, m_tree);
            dialog.LibIdx = parts.libIdx;
            dialog.ParentID = parts.itemId;
            dialog.Filenames = accepted;
            Prompts::instance().showModal(dialog);
        }
        // Emitted however the dialog ended, so a receiver must cope with a library in which
        // nothing changed.
        if (self)
            Q_EMIT libraryChanged(parts.libIdx);
    } catch (const std::exception &e) { // DbError, ControlError: the hand-off ends silently
        qCInfo(lcImporter) << "Import of dropped files ended:" << e.what();
    }
}

void frmImport::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressAt = event->position().toPoint();
    }
    event->accept();
}

void frmImport::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Moves the window by the pointer's distance from the pressed spot. With the window at (100,
    // 50), a press at (10, 10) and the pointer now at (14, 10), it goes to (104, 50), which puts
    // the pointer back over (10, 10).
    const QPoint wanted = pos() + event->position().toPoint() - m_pressAt;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    move(screen ? keptOnScreen(wanted, size(), screen->geometry()) : wanted);
    event->accept();
}

void frmImport::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any button ends the drag, not just the left one.
    m_dragging = false;
    if (event->button() == Qt::RightButton && m_menu)
        m_menu->popup(event->globalPosition().toPoint());
    event->accept();
}

void frmImport::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class would handle a double click as another press and so start a drag.
    if (event->button() == Qt::LeftButton)
        Q_EMIT frameToggleRequested();
    event->accept();
}

} // namespace zelvik
