#pragma once
// ListChanges: which items this program changed in a library since the item list was last filled,
// so that a refresh after a command re-reads only those rows instead of the whole list.
//
// start() installs on the connection (once; TEMP objects, so the library file is not touched and
// other programs see nothing) a log table of item IDs and triggers on `file` and `FileRelation`
// that enter the ID of every item row inserted, updated or deleted and the ChildID of every link
// row, then empties the log and notes PRAGMA data_version. A write rolled back leaves nothing in
// the log (the log is written in the same transaction).
//
// take() hands out the IDs logged since start() and empties the log. The answer is complete only
// when nothing else could have changed the rows: no other connection committed to the library
// (data_version unchanged: other programs, worker connections), the log exists on this connection
// (it goes when the connection is closed or reopened), start() was called on it, and at most
// MaximumIds distinct items were changed (more: a full refill costs no more than reading them).
// Neither call throws; a failure answers "not complete". Part of zelvik_core; the thread of the
// connection.

#include <QtGlobal>
#include <vector>

namespace zelvik {

namespace db {
class Connection;
}

class ListChanges
{
public:
    static constexpr int MaximumIds = 2000;

    struct Delta
    {
        bool complete = false;
        std::vector<qint64> ids; // ascending
    };

    // Starts logging on `connection` afresh; false (nothing logged) when that is not possible.
    static bool start(db::Connection &connection);
    // What was logged since start() on `connection`; empties the log. `version` is the
    // data_version start() noted (see dataVersion).
    static Delta take(db::Connection &connection, qint64 version);
    // PRAGMA data_version of the main database, -1 on failure.
    static qint64 dataVersion(db::Connection &connection);
};

} // namespace zelvik
