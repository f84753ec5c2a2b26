#include "shell/QueryBusy.h"

#include "shell/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcQueryBusy, "zelvik.shell.querybusy")

namespace zelvik {

const QString QueryBusy::BusyText = QStringLiteral("Running query ... (Esc to stop)");
const QString QueryBusy::StoppedText = QStringLiteral("Query stopped");

QueryBusy::QueryBusy(frmMain &main) : QObject(&main), m_main(main)
{
    m_stopButton = new QToolButton(main.sbMain);
    m_stopButton->setObjectName(QStringLiteral("cmdStopQuery"));
    m_stopButton->setText(QStringLiteral("Stop"));
    m_stopButton->setToolTip(QStringLiteral("Stop the query (Esc)"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    m_stopButton->hide();
    main.sbMain->addWidget(m_stopButton);
    connect(m_stopButton, &QToolButton::clicked, this, &QueryBusy::stop);

    // Runs when the event loop is free again, i.e. after the command that ran the query.
    m_takeDown = new QTimer(this);
    m_takeDown->setSingleShot(true);
    m_takeDown->setInterval(0);
    connect(m_takeDown, &QTimer::timeout, this, &QueryBusy::takeDown);

    db::setQueryWatch(this);
}

QueryBusy::~QueryBusy()
{
    // Not the watch from before: it may be gone by now.
    if (db::queryWatch() == this)
        db::setQueryWatch(nullptr);
    if (m_inQuery)
        qApp->removeEventFilter(this);
    if (m_showing)
        QApplication::restoreOverrideCursor();
}

void QueryBusy::stop()
{
    if (m_inQuery)
        m_stopRequested = true;
}

void QueryBusy::begin()
{
    m_inQuery = true;
    m_stopRequested = false;
    qApp->installEventFilter(this);
    if (!m_showing) {
        m_showing = true;
        m_stoppedThisTime = false;
        m_textBefore = m_main.statusText();
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    m_main.setStatusText(BusyText);
    m_stopButton->show();
    Q_EMIT busyBegun();
}

bool QueryBusy::tick()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_stopRequested;
}

void QueryBusy::end(bool stopped)
{
    qApp->removeEventFilter(this);
    m_inQuery = false;
    m_stopRequested = false;
    if (stopped) {
        m_stoppedThisTime = true;
        m_main.setStatusText(StoppedText);
    }
    m_takeDown->start();
}

void QueryBusy::takeDown()
{
    // A tick of the next step of the same work ran this: the busy state stays.
    if (m_inQuery || !m_showing)
        return;
    m_showing = false;
    m_stopButton->hide();
    m_main.setStatusText(m_stoppedThisTime ? StoppedText : m_textBefore);
    QApplication::restoreOverrideCursor();
}

bool QueryBusy::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            stop();
        // Accepted: a shortcut override taken means no shortcut fires for the key.
        event->accept();
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The window passes a click on to the widget under the pointer, where it is decided;
        // only the Stop button takes one.
        if (!watched->isWidgetType())
            return false;
        return watched != m_stopButton;
    case QEvent::Close:
        event->ignore();
        return true;
    default:
        return false;
    }
}

} // namespace zelvik
