/*
 * Hosts the main form as a fixed child window and decides whether the frame is shown, minimised or
 * hidden. Tray clicks, menu commands and the importer's signals all end in a few state changes,
 * which changeEvent records in LastState and, with a tray icon, turns into hiding. Three flags
 * steer this: m_loaded after the first showing, m_trayShown while the icon is up, and m_closing
 * once shutdown begins. The event filter keeps the child from closing and the menu bar in step
 * with the menus' contents.
 */
#include "shell/MainFrame.h"
#include "shell/MenuLayout.h"

#include "shell/MenuEntries.h"

#include "shell/controls/Twips.h"
#include "shell/frmImport.h"
#include "shell/frmMain.h"
#include "shell/services/APIStuff.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace zelvik {

MainFrame::MainFrame(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFrame"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MainFrameArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_mdi);

    m_main = new frmMain;
    // A maximised child without title bar, system menu or close command: frmMain is closed
    // only through its own unload.
    m_child = m_mdi->addSubWindow(m_main, Qt::FramelessWindowHint);
    m_child->setObjectName(QStringLiteral("frmMainWindow"));
    // QMdiArea sets this attribute on windows it creates; cleared, a close cannot delete the form
    // that m_main points to.
    m_child->setAttribute(Qt::WA_DeleteOnClose, false);
    m_child->setSystemMenu(nullptr);
    m_child->installEventFilter(this);
    m_child->showMaximized();

    if (windowIcon().isNull())
        setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    // Needs m_main, because it also adds entries to that form's File and View menus.
    buildTrayMenu();

    for (QMenu *menu :
         {m_main->mnuFile, m_main->mnuEdit, m_main->mnuView, m_main->mnuTools, m_main->mnuHelp})
        addMenu(menu);
    setMinimumWidth(twipsToPixelsX(3000, this));
    resize(900, 650);
}

MainFrame::~MainFrame()
{
    // Set before the importer is deleted: its destroyed signal runs importerClosed, which could
    // otherwise show a frame that is being torn down.
    m_closing = true;
    // The importer was given references to the main form's libraries and tree view, so it goes
    // while they still exist. Deleting a null pointer does nothing.
    delete m_importer.data();
    removeTrayIcon();
    m_child->removeEventFilter(this);
}

void MainFrame::buildTrayMenu()
{
    popmnu_im = new QMenu(this);
    popmnu_im->setObjectName(QStringLiteral("popmnu_im"));
    const auto add = [](QMenu *menu, const char *name, const QString &caption) {
        auto *action = new QAction(caption, menu);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    QAction *importer = add(popmnu_im, "popmnu_im_importer", QStringLiteral("Show/Hide Importer"));
    QAction *frame = add(popmnu_im, "popmnu_im_frame", QStringLiteral("Show/Hide Zelvik"));
    QAction *exit = add(popmnu_im, "popmnu_im_exit", QStringLiteral("Exit"));
    popmnu_im->addAction(importer);
    popmnu_im->addAction(frame);
    popmnu_im->addSeparator();
    popmnu_im->addAction(exit);
    connect(importer, &QAction::triggered, this, &MainFrame::toggleImporter);
    connect(frame, &QAction::triggered, this, &MainFrame::toggleFrame);
    connect(exit, &QAction::triggered, this, &MainFrame::close);

    // The same command in the main window's File menu (above the separator before "&Close") and
    // at the top of its View menu.
    QMenu *file = m_main->mnuFile;
    QAction *fileEntry = add(file, "mnuFileShowImporter", QStringLiteral("Show/Hide Importer"));
    QAction *before = nullptr;
    const QList<QAction *> fileActions = file->actions();
    for (qsizetype i = 0; i < fileActions.size(); ++i) {
        if (fileActions.at(i)->objectName() == QLatin1String("mnuFileClose")) {
            // With the entries ..., separator, mnuFileClose the anchor is the separator, so the
            // new entry joins the group above it. Without a separator it is mnuFileClose itself,
            // and if that is not found the anchor stays null and insertAction appends.
            before = i > 0 && fileActions.at(i - 1)->isSeparator() ? fileActions.at(i - 1)
                                                                   : fileActions.at(i);
        }
    }
    file->insertAction(before, fileEntry);
    QMenu *view = m_main->mnuView;
    QAction *viewEntry = add(view, "mnuViewShowImporter", QStringLiteral("Show/Hide Importer"));
    viewEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    placeMenuEntry(view, viewEntry); // at the top, with its separator (src/shell/MenuLayout.cpp)
    for (QAction *entry : {fileEntry, viewEntry})
        connect(entry, &QAction::triggered, this, &MainFrame::toggleImporter);
    // The shortcut works while the frame (and so frmMain) has the focus.
    addAction(viewEntry);
}

frmImport *MainFrame::importer() const
{
    return m_importer.data();
}

void MainFrame::installTrayIcon()
{
    APIStuff::TrayIcon tray;
    tray.icon = windowIcon();
    tray.toolTip = QStringLiteral("Zelvik manage your files");
    tray.menu = popmnu_im;
    tray.clicked = [this] { restoreOrMinimise(); };
    // The result decides later whether minimising may hide the frame, since without an icon a
    // hidden frame could not be clicked back.
    m_trayShown = APIStuff::instance().showTrayIcon(tray);
}

void MainFrame::removeTrayIcon()
{
    if (!m_trayShown)
        return;
    // Cleared first, so a hide still queued by changeEvent finds no icon and leaves the frame
    // visible.
    m_trayShown = false;
    APIStuff::instance().removeTrayIcon();
}

void MainFrame::toggleImporter()
{
    if (m_importer) {
        m_importer->close();
        return;
    }
    m_importer = new frmImport(m_main->libraries(), *m_main->tvTreeView, popmnu_im);
    connect(m_importer, &frmImport::frameToggleRequested, this, &MainFrame::restoreOrMinimise);
    connect(m_importer, &frmImport::libraryChanged, m_main, &frmMain::RefreshList);
    // The QPointer becomes null when the importer is destroyed, and that is what lets the next
    // toggle create a new one.
    connect(m_importer, &QObject::destroyed, this, &MainFrame::importerClosed);
    m_importer->showAtTopRight();
}

void MainFrame::importerClosed()
{
    // Without a tray the importer's menu was the only way back to a hidden frame.
    if (!m_trayShown && !m_closing && m_loaded && !isVisible()) {
        // Removes only the minimised bit, so a maximised frame comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
}

void MainFrame::toggleFrame()
{
    // A minimised frame on the task bar still counts as visible to Qt, so this hides it too.
    if (isVisible()) {
        hide();
        return;
    }
    // A frame hidden by minimising to the tray still carries the minimised state, and show() alone
    // would bring it back minimised.
    if (isMinimized())
        setWindowState(Qt::WindowNoState);
    show();
    activateWindow();
}

void MainFrame::restoreOrMinimise()
{
    // Tested before isVisible(), because a minimised frame without a tray is both. A hidden frame
    // that is not minimised takes the last branch, so the first click only marks it minimised and
    // the second restores it.
    if (isMinimized()) {
        setWindowState(LastState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
        show();
        raise();
        activateWindow();
    } else if (isVisible()) {
        showMinimized(); // hidden by changeEvent when the tray icon is shown
    } else {
        setWindowState(windowState() | Qt::WindowMinimized);
    }
}

void MainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again after each hide, but the tray icon and the starting LastState are set
    // up only once.
    if (m_loaded)
        return;
    m_loaded = true;
    LastState = isMaximized() ? 2 : 0;
    installTrayIcon();
}

void MainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        // Only the tray icon remains; without one the frame stays on the task bar. Later, since
        // showMinimized() shows the window after changing its state.
        if (m_trayShown) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Tested again because the frame may have been restored or the icon removed
                    // before this queued call runs.
                    if (m_trayShown && isMinimized())
                        hide();
                },
                Qt::QueuedConnection);
        }
    } else {
        // Not updated while minimised, so a maximised frame keeps 2 through minimising and is
        // restored maximised.
        LastState = isMaximized() ? 2 : 0;
    }
}

void MainFrame::addMenu(QMenu *menu)
{
    menuBar()->addMenu(menu);
    menu->installEventFilter(this);
    updateMenuEntry(menu);
}

void MainFrame::updateMenuEntry(QMenu *menu)
{
    // This alters the action that stands for the menu in the menu bar, not an action inside the
    // menu, so the event filter is not triggered again.
    menu->menuAction()->setVisible(hasVisibleEntry(menu));
}

bool MainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::Close) {
        // The child window does not close on its own (e.g. Ctrl+F4).
        event->ignore();
        // Returning true stops the event here, so the child window never handles the close.
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(watched)) {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::ActionChanged:
            updateMenuEntry(menu);
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QRect MainFrame::mainGeometry() const
{
    return m_child->geometry();
}

void MainFrame::closeEvent(QCloseEvent *event)
{
    // Must come first: closing the importer below can run importerClosed, which would show a
    // hidden frame again while it is shutting down.
    m_closing = true;
    m_main->Form_Unload();
    if (m_importer)
        m_importer->close();
    removeTrayIcon();
    event->accept();
    // Emitted last, when the main form has unloaded and the icon is gone, so a receiver may end
    // the program.
    Q_EMIT unloaded();
}

} // namespace zelvik
