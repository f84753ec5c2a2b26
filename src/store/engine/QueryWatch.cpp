#include "store/engine/QueryWatch.h"
#include "store/engine/DbError.h"
#include "store/engine/EngineLog.h"
#include "store/engine/QueryWatchPrivate.h"

#include <algorithm>
#include <chrono>
#include <sqlite3.h>

namespace zelvik::db {

namespace {

using Clock = std::chrono::steady_clock;
// Steps closer together than this belong to one run of a statement (a fill reading its rows).
constexpr auto kIdleGap = std::chrono::milliseconds(100);

struct WatchState
{
    QueryWatch *watch = nullptr;
    QueryWatch *busyWatch = nullptr; // the one told begin(), told end()
    int delayMs = 300;
    int tickMs = 50;
    sqlite3_stmt *stmt = nullptr; // the statement of the current run
    bool query = false;           // it reads and gives rows: watched
    bool inStep = false;
    bool busy = false;
    bool stop = false;
    Clock::time_point runStart;
    Clock::time_point lastActive;
    Clock::time_point lastTick;
};

WatchState &state()
{
    static WatchState s;
    return s;
}

} // namespace

QueryWatch::~QueryWatch() = default;

QueryWatch *setQueryWatch(QueryWatch *watch)
{
    QueryWatch *previous = state().watch;
    state().watch = watch;
    return previous;
}

QueryWatch *queryWatch()
{
    return state().watch;
}

void setQueryBusyDelay(int ms)
{
    state().delayMs = std::max(0, ms);
}

int queryBusyDelay()
{
    return state().delayMs;
}

void setQueryTickInterval(int ms)
{
    state().tickMs = std::max(0, ms);
}

int queryTickInterval()
{
    return state().tickMs;
}

bool queryRunning()
{
    return state().busy;
}

QString queryRunningMessage()
{
    return QStringLiteral("A query is still running; try again when it has ended or been stopped.");
}

void requireNoRunningQuery()
{
    if (state().busy)
        throw DbError(QString::fromLatin1(ErrorSource::Engine), queryRunningMessage(),
                      SQLITE_MISUSE);
}

namespace detail {

QueryStep::QueryStep(sqlite3_stmt *stmt)
{
    WatchState &s = state();
    if (!s.watch || s.inStep)
        return;
    const Clock::time_point now = Clock::now();
    const bool sameRun =
        stmt == s.stmt && now - s.lastActive <= kIdleGap && sqlite3_stmt_busy(stmt);
    s.lastActive = now;
    if (!sameRun) {
        s.stmt = stmt;
        s.runStart = now;
        s.query = sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) > 0;
    }
    s.inStep = true;
    s.stop = false;
    m_active = true;
}

QueryStep::~QueryStep()
{
    finish();
}

bool QueryStep::finish()
{
    if (!m_active)
        return false;
    m_active = false;
    WatchState &s = state();
    s.inStep = false;
    const bool stopped = s.stop;
    s.stop = false;
    if (s.busy) {
        s.busy = false;
        QueryWatch *watch = s.busyWatch;
        s.busyWatch = nullptr;
        try {
            watch->end(stopped);
        } catch (...) {
            qCWarning(lcEngine) << "the query watch failed at the end of a query";
        }
    }
    return stopped;
}

int queryProgress(void *)
{
    WatchState &s = state();
    if (!s.inStep || !s.query || !s.watch)
        return 0;
    if (s.stop)
        return 1;
    // No exception may cross SQLite's frames: a failing watch stops the query.
    // The last sign of activity: a step that runs long calls this often, so the gap to the next
    // step is measured from (nearly) its end without reading the clock at every step's end.
    const Clock::time_point now = Clock::now();
    s.lastActive = now;
    try {
        if (!s.busy) {
            if (now - s.runStart < std::chrono::milliseconds(s.delayMs))
                return 0;
            s.busy = true;
            s.busyWatch = s.watch;
            s.busyWatch->begin();
        } else if (now - s.lastTick < std::chrono::milliseconds(s.tickMs)) {
            return 0;
        }
        if (s.busyWatch->tick())
            s.stop = true;
    } catch (...) {
        qCWarning(lcEngine) << "the query watch failed; the query is stopped";
        s.stop = true;
    }
    // Counted from the end of the tick: the events it ran do not eat into the next interval.
    s.lastTick = Clock::now();
    s.lastActive = s.lastTick;
    return s.stop ? 1 : 0;
}

} // namespace detail

} // namespace zelvik::db
