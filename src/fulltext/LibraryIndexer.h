#pragma once
// LibraryIndexer: the background indexing of one library's stored copies.
//
// A worker thread of its own, with its own SQLite connection to the library's file, creates the
// index tables when they are missing (FullTextIndex.h), then works through the "FIL" items held
// in the temporary directory (BlockID null) that have no FullTextState row, by ascending ID, in
// batches: the batch's texts are extracted (TextExtractor.h) on the process's extraction pool
// (two threads for every library together, so memory stays bounded however many libraries index
// at once; a batch stops taking files once it holds 4 M characters), folded, and written in
// short transactions (at most writeBatchChars() characters of text or writeBatchItems() items
// each) whose pages stay in memory until the commit, so that the window's own statements wait
// for the index only while a commit writes the file. While one batch is written the next is
// extracted (so at most two batches are held). An item deleted meanwhile is not written (the rows are inserted only while its `file` row exists,
// in the same transaction). When nothing is left the worker looks again for items with a higher
// ID (new imports and copies get higher IDs) every poll interval (pollInterval() unless set) and
// at once on nudge().
//
// stop() (also the destructor) ends the work: the extraction of the batch under way ends with
// the files being read, a transaction under way is interrupted and rolled back (those items are
// indexed again at the next start), and the thread is joined. What was committed stays, so the
// next start() resumes after it. Failures (a read-only library, a database error) end the
// worker; failure() says why.
//
// Fault injection (tests): Statement before each item's rows, Commit before each commit, on the
// worker thread.
// Threading: start(), stop(), nudge() and the accessors from one thread (the owner's); the
// progress callback comes on the worker thread.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvik::db {
class FaultInjector;
}

namespace zelvik::fulltext {

struct IndexProgress
{
    qint64 done = 0;     // items dealt with in this run
    qint64 total = 0;    // done + items found waiting
    qint64 bytes = 0;    // bytes of stored copies read in this run (their sizes)
    bool idle = false;   // nothing waiting
    bool failed = false; // the worker ended on a failure
};

class LibraryIndexer
{
public:
    using ProgressCallback = std::function<void(const IndexProgress &)>;

    explicit LibraryIndexer(QString databasePath, ProgressCallback progress = {},
                            db::FaultInjector *faults = nullptr);
    ~LibraryIndexer();
    LibraryIndexer(const LibraryIndexer &) = delete;
    LibraryIndexer &operator=(const LibraryIndexer &) = delete;

    void start();
    void stop();
    void nudge();
    bool running() const { return m_thread.joinable(); }
    QString databasePath() const { return m_path; }
    IndexProgress progress() const;
    QString failure() const;

    static constexpr int pollInterval() { return 1000; } // ms
    // The wait between two looks for new items from the next start() on (tests: long, so that
    // only a nudge finds them).
    void setPollInterval(int ms) { m_pollInterval = ms; }
    static constexpr int readBatchItems() { return 256; } // items extracted per batch
    static constexpr qsizetype writeBatchChars() { return 512 * 1024; }
    static constexpr int writeBatchItems() { return 256; }

private:
    struct Worker;
    void run();

    QString m_path;
    ProgressCallback m_callback;
    db::FaultInjector *m_faults;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_nudged = false;
    int m_pollInterval = pollInterval();
    IndexProgress m_progress;
    QString m_failure;
};

} // namespace zelvik::fulltext
