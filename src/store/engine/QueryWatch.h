#pragma once
// Watching the queries that run long, so that the window keeps answering and the user can stop
// them.
//
// Every Connection has SQLite's progress handler set (called every few thousand virtual machine
// steps inside sqlite3_step). While a query is stepped through Connection::step(), the handler
// measures how long the query has been running: from the first step of its statement, the later
// steps of the same statement counting on as long as the engine was never idle in between for
// more than a moment (a fill that reads row after row is one run). Once a run has lasted
// queryBusyDelay(), the installed QueryWatch is told (begin()), is called at most every
// queryTickInterval() while the statement is inside SQLite (tick()), and is told when that step
// returns (end()). tick() returning true stops the statement: the step throws DbError with code
// DbError::QueryStopped and the description "The query was stopped.", and the statement is
// reset (it holds no lock and can be run again).
//
// Only queries are watched: statements that read and give rows. A statement that writes always
// runs to its end; SQLite rolls back the whole transaction of an interrupted write.
//
// Between begin() and end() SQLite is inside a statement and must not be called on that
// connection. So in that time every call into any Connection or Recordset that would reach
// SQLite (prepare, step, execute, transactions, moving or re-running a result set) throws DbError
// (code SQLITE_MISUSE, queryRunningMessage()), and a statement handed back is finalised only
// afterwards. A watch may therefore let the window's timers and paint events run; it must keep
// commands from starting (user input) and must not close a connection.
//
// Part of zelvik_core. The watch that shows the busy state and reads Escape is in zelvik_ui
// (QueryBusy); without a watch installed queries run to their end unwatched.
// Threading: user-interface thread only.

#include <QString>

namespace zelvik::db {

class QueryWatch
{
public:
    virtual ~QueryWatch();
    // A query has run for queryBusyDelay() and is still inside SQLite.
    virtual void begin() = 0;
    // Called right after begin() and then at most every queryTickInterval() while the query is
    // inside SQLite. Returns true to stop it.
    virtual bool tick() = 0;
    // The step that began the busy time has returned (`stopped`: because tick() asked). The
    // statement may go on with its next row later, which may begin again.
    virtual void end(bool stopped) = 0;
};

// Installs `watch` for every connection of the process (nullptr: none) and returns the one
// installed before. Not owned; it must stay alive while installed and must not be replaced
// between its begin() and end().
QueryWatch *setQueryWatch(QueryWatch *watch);
QueryWatch *queryWatch();

// How long a query runs before the watch is told: 300 ms unless set; 0 tells it at the first
// check (tests). The shortest time between two ticks: 50 ms unless set.
void setQueryBusyDelay(int ms);
int queryBusyDelay();
void setQueryTickInterval(int ms);
int queryTickInterval();

// True between a watch's begin() and end(): a query is inside SQLite.
bool queryRunning();
// "A query is still running ...": the description of the DbError thrown meanwhile.
QString queryRunningMessage();
// Throws that DbError while queryRunning().
void requireNoRunningQuery();

} // namespace zelvik::db
