#include "shell/MainFrame.h"

#include "shell/MenuEntries.h"

#include "shell/frmMain.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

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
    m_child->setAttribute(Qt::WA_DeleteOnClose, false);
    m_child->setSystemMenu(nullptr);
    m_child->installEventFilter(this);
    m_child->showMaximized();

    for (QMenu *menu :
         {m_main->mnuFile, m_main->mnuEdit, m_main->mnuView, m_main->mnuTools, m_main->mnuHelp})
        addMenu(menu);
    resize(900, 650);
}

MainFrame::~MainFrame()
{
    m_child->removeEventFilter(this);
}

void MainFrame::addMenu(QMenu *menu)
{
    menuBar()->addMenu(menu);
    menu->installEventFilter(this);
    updateMenuEntry(menu);
}

void MainFrame::updateMenuEntry(QMenu *menu)
{
    menu->menuAction()->setVisible(hasVisibleEntry(menu));
}

bool MainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::Close) {
        // The child window does not close on its own (e.g. Ctrl+F4).
        event->ignore();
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
    m_main->Form_Unload();
    event->accept();
}

} // namespace zelvik
