#pragma once
// QueryBusy: the main window's QueryWatch (store/engine/QueryWatch.h). A query that runs past
// the engine's short delay keeps the window answering and can be stopped:
// - while it runs, the status bar's second panel says BusyText, a "Stop" button (cmdStopQuery)
//   shows beside it and the pointer is the busy cursor; they stay until the event loop is free
//   again, so a fill that reads row after row does not flicker;
// - the window's events run at every tick (timers such as the clock, painting, the window
//   system), but user input is swallowed, so no command can start meanwhile (the engine would
//   refuse its calls anyway): keys, mouse buttons and wheel, shortcuts, context menus, drag and
//   drop, touch; a request to close a window is ignored. Escape, or a click on Stop, stops the
//   query: its step throws db::DbError::QueryStopped, which the caller treats as a rejected
//   condition;
// - when the busy time ends the panel shows its text from before again, or StoppedText when a
//   query was stopped.
//
// Made by frmMain with its status bar; installs itself as the process's watch (the window made
// last watches) and removes itself when destroyed. Threading: user-interface thread only.

#include "store/engine/QueryWatch.h"

#include <QObject>
#include <QString>

class QTimer;
class QToolButton;

namespace zelvik {

class frmMain;

class QueryBusy : public QObject, public db::QueryWatch
{
    Q_OBJECT
public:
    static const QString BusyText;    // "Running query ... (Esc to stop)"
    static const QString StoppedText; // "Query stopped"

    explicit QueryBusy(frmMain &main);
    ~QueryBusy() override;

    // Stops the query running now (what Escape and the Stop button do); nothing when none runs.
    void stop();
    // True from the first begin() until the busy state is taken down again.
    bool isShowingBusy() const { return m_showing; }
    QToolButton *stopButton() const { return m_stopButton; }

    void begin() override;
    bool tick() override;
    void end(bool stopped) override;

Q_SIGNALS:
    // At each begin(), once the busy state shows (a query is inside the engine).
    void busyBegun();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeDown();

    frmMain &m_main;
    QToolButton *m_stopButton = nullptr;
    QTimer *m_takeDown = nullptr;
    QString m_textBefore;
    bool m_showing = false;
    bool m_inQuery = false;
    bool m_stopRequested = false;
    bool m_stoppedThisTime = false;
};

} // namespace zelvik
