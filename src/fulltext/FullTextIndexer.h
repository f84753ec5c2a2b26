#pragma once
// FullTextIndexer: keeps a LibraryIndexer running for every open library of the register.
//
// It listens on the register's connections: a library whose connection opened (add, reopen) is
// indexed from the next round of the event loop on (a library withdrawn before then is never
// started); one whose connection is about to close (close, closeAll at the program's end,
// closeConnection before compaction or restore replaces the file) has its indexer stopped and
// joined before the call returns, so no connection of the index holds a file that is replaced
// or whose library is gone. The next open starts again where the committed work ended.
//
// progressChanged() comes on the owner's thread (queued from the workers). statusText() sums
// up every running indexer for the status bar: "Indexing contents: D of T" while items wait, the
// empty text otherwise.
// Part of zelvik_core. Threading: the thread that owns the register (the window's).

#include "fulltext/LibraryIndexer.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

namespace zelvik {
class LibraryRegister;
}

namespace zelvik::fulltext {

class FullTextIndexer : public QObject
{
    Q_OBJECT
public:
    explicit FullTextIndexer(LibraryRegister &libraries, QObject *parent = nullptr);
    ~FullTextIndexer() override; // stops every indexer

    // Indexing of library `libIdx` now (nothing when it is running or the library is not open).
    void startLibrary(qint16 libIdx);
    void stopLibrary(qint16 libIdx);
    void stopAll();
    // Every indexer, or library `libIdx`'s, looks for new items now (after an import or a copy).
    void nudgeAll();
    void nudgeLibrary(qint16 libIdx);

    bool isRunning(qint16 libIdx) const;
    IndexProgress progress(qint16 libIdx) const;
    QString statusText() const;

    // Whether indexers made from now on start by themselves when a library opens (default true).
    // Tests of other subsystems turn it off; startLibrary() still starts one.
    static void setFollowOpenings(bool follow);
    static bool followsOpenings();

    // For tests: the fault injector given to indexers started from now on (not owned).
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }
    // For tests: the poll interval of indexers started from now on (LibraryIndexer).
    void setPollInterval(int ms) { m_pollInterval = ms; }

Q_SIGNALS:
    void progressChanged(qint16 libIdx);

private:
    void onConnection(qint16 libIdx, bool opened);

    LibraryRegister &m_libraries;
    QMap<qint16, std::shared_ptr<LibraryIndexer>> m_indexers;
    db::FaultInjector *m_faults = nullptr;
    int m_pollInterval = LibraryIndexer::pollInterval();
    bool m_follow = true;
    std::shared_ptr<bool> m_alive; // the register's listener outlives this object
};

} // namespace zelvik::fulltext
