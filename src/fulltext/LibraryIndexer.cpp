#include "fulltext/LibraryIndexer.h"

#include "fulltext/FullTextIndex.h"
#include "fulltext/TextExtractor.h"
#include "store/Naming.h"
#include "store/engine/ContentMatch.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"

#include <QFile>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <semaphore>
#include <vector>

Q_LOGGING_CATEGORY(lcIndexer, "zelvik.fulltext.indexer")

namespace zelvik::fulltext {

namespace {

// At most two extractions run at once in the process, whichever libraries they are for: each may
// hold up to about 100 MiB (TextExtractor.h), and the window's thread needs a core too.
std::counting_semaphore<2> &extractionSlots()
{
    static std::counting_semaphore<2> slots(2);
    return slots;
}

constexpr auto kBusyWait = std::chrono::seconds(10);

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

struct Pending
{
    qint64 id = 0;
    QString ext;
    qint64 size = 0;
    Extraction result;
    QString folded;
    bool extracted = false;
};

// The folded text one batch may hold before it is written (besides the one item each thread is
// still reading): 4 M characters, 8 MiB.
constexpr qsizetype kBatchChars = 4 * 1024 * 1024;

// An error of the worker's own connection, as the engine would name it.
struct SqlFailure
{
    int code;
    QString message;
};

} // namespace

struct LibraryIndexer::Worker
{
    LibraryIndexer &owner;
    sqlite3 *db = nullptr;
    std::chrono::steady_clock::time_point busySince{};

    explicit Worker(LibraryIndexer &o) : owner(o) {}
    ~Worker() { sqlite3_close_v2(db); }

    bool stopping() const { return owner.m_stop.load(std::memory_order_relaxed); }

    SqlFailure failure(int rc) const
    {
        return {rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
    }

    // Waits for another writer's lock while the indexer is not being stopped, up to kBusyWait.
    static int onBusy(void *self, int attempt)
    {
        auto *w = static_cast<Worker *>(self);
        if (attempt == 0)
            w->busySince = std::chrono::steady_clock::now();
        if (w->stopping() || std::chrono::steady_clock::now() - w->busySince > kBusyWait)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    }
    static int onProgress(void *self) { return static_cast<Worker *>(self)->stopping() ? 1 : 0; }

    int open()
    {
        const QByteArray path = QFile::encodeName(owner.m_path);
        int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        sqlite3_busy_handler(db, &Worker::onBusy, this);
        sqlite3_progress_handler(db, 1000, &Worker::onProgress, this);
        sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        // A transaction keeps its pages in memory until its commit: a spill to the file would
        // take the exclusive lock in the middle of it and hold the window's reads out for the
        // rest of it (FTS5's merges write many pages). The write batches bound what is held.
        sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA cache_spill = OFF", nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }

    qint64 countPending()
    {
        Statement s(db, "SELECT count(*) FROM file WHERE type = 'FIL' AND BlockID IS NULL AND "
                        "ID NOT IN (SELECT ID FROM FullTextState)");
        if (!s || sqlite3_step(s.stmt) != SQLITE_ROW)
            return 0;
        return sqlite3_column_int64(s.stmt, 0);
    }

    std::vector<Pending> fetch(qint64 afterId, int &rc)
    {
        std::vector<Pending> out;
        Statement s(db, "SELECT ID, ext, FileSize FROM file WHERE type = 'FIL' AND BlockID IS NULL "
                        "AND ID > ?1 AND ID NOT IN (SELECT ID FROM FullTextState) ORDER BY ID "
                        "LIMIT ?2");
        if (!s) {
            rc = sqlite3_errcode(db);
            return out;
        }
        sqlite3_bind_int64(s.stmt, 1, afterId);
        sqlite3_bind_int(s.stmt, 2, readBatchItems());
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            Pending p;
            p.id = sqlite3_column_int64(s.stmt, 0);
            const auto *ext = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 1));
            p.ext = ext ? QString::fromUtf8(ext) : QString();
            p.size = sqlite3_column_int64(s.stmt, 2);
            out.push_back(std::move(p));
        }
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        return out;
    }

    // Two threads take the batch's items in turn, each extraction holding one of the process's
    // slots. Once the batch holds kBatchChars of text no further item is taken, and the batch is
    // cut after its first item not read (the rest is read in the next batch).
    void extract(std::vector<Pending> &batch)
    {
        std::atomic<size_t> next{0};
        std::atomic<qsizetype> held{0};
        const auto work = [&] {
            for (size_t i = next++; i < batch.size(); i = next++) {
                if (stopping() || held.load() > kBatchChars)
                    return;
                extractionSlots().acquire();
                Pending &p = batch[i];
                p.result = extractText(
                    myDB::StoredCopyPath(owner.m_path, QString::number(p.id), p.ext), p.ext);
                extractionSlots().release();
                if (p.result.outcome == Outcome::Text)
                    p.folded = db::foldContentText(p.result.text);
                p.result.text.clear();
                p.result.text.squeeze();
                held += p.folded.size();
                p.extracted = true;
            }
        };
        std::thread helper(work);
        work();
        helper.join();
        const auto firstUnread =
            std::find_if(batch.begin(), batch.end(), [](const Pending &p) { return !p.extracted; });
        batch.erase(firstUnread, batch.end());
    }

    // Writes items [first, last) in one transaction. Throws SqlFailure (a DbError from the fault
    // injector is turned into one).
    void write(std::vector<Pending> &batch, size_t first, size_t last)
    {
        const auto check = [this](int rc) {
            if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw failure(rc);
        };
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        try {
            Statement drop(db, "DELETE FROM FullText WHERE rowid = ?1");
            Statement text(db, "INSERT INTO FullText (rowid, body) SELECT ?1, ?2 WHERE EXISTS "
                               "(SELECT 1 FROM file WHERE ID = ?1)");
            Statement state(db,
                            "INSERT OR REPLACE INTO FullTextState (ID, outcome, reason) "
                            "SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM file WHERE ID = ?1)");
            if (!drop || !text || !state)
                throw failure(sqlite3_errcode(db));
            for (size_t i = first; i < last; ++i) {
                const Pending &p = batch[i];
                try {
                    db::statementFault(owner.m_faults, db::FaultPoint::Statement);
                } catch (const db::DbError &e) {
                    throw SqlFailure{e.code(), e.description()};
                }
                sqlite3_bind_int64(drop.stmt, 1, p.id);
                check(sqlite3_step(drop.stmt));
                sqlite3_reset(drop.stmt);
                if (p.result.outcome == Outcome::Text) {
                    const QByteArray body = p.folded.toUtf8();
                    sqlite3_bind_int64(text.stmt, 1, p.id);
                    sqlite3_bind_text(text.stmt, 2, body.constData(), int(body.size()),
                                      SQLITE_TRANSIENT);
                    check(sqlite3_step(text.stmt));
                    sqlite3_reset(text.stmt);
                }
                const QByteArray reason = p.result.reason.toUtf8();
                sqlite3_bind_int64(state.stmt, 1, p.id);
                sqlite3_bind_int(state.stmt, 2, int(p.result.outcome));
                if (p.result.outcome == Outcome::Skipped)
                    sqlite3_bind_text(state.stmt, 3, reason.constData(), int(reason.size()),
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(state.stmt, 3);
                check(sqlite3_step(state.stmt));
                sqlite3_reset(state.stmt);
            }
            try {
                db::statementFault(owner.m_faults, db::FaultPoint::Commit);
            } catch (const db::DbError &e) {
                throw SqlFailure{e.code(), e.description()};
            }
            const auto commitStart = std::chrono::steady_clock::now();
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
            logCommit("items", qint64(last - first), commitStart);
        } catch (...) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // The pages a commit wrote and how long it took (it holds the file for the most of that).
    void logCommit(const char *what, qint64 count, std::chrono::steady_clock::time_point since)
    {
        if (!lcIndexer().isDebugEnabled())
            return;
        int pages = 0;
        int highest = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &pages, &highest, 1);
        qCDebug(lcIndexer).nospace()
            << "committed " << count << " " << what << ": " << pages << " pages in "
            << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
                   .count()
            << " ms";
    }

    // The batch in transactions of bounded size.
    void writeAll(std::vector<Pending> &batch)
    {
        size_t first = 0;
        while (first < batch.size()) {
            size_t last = first;
            qsizetype chars = 0;
            while (last < batch.size() &&
                   (last == first ||
                    (chars < writeBatchChars() && int(last - first) < writeBatchItems())))
                chars += batch[last++].folded.size();
            write(batch, first, last);
            first = last;
        }
    }
};

LibraryIndexer::LibraryIndexer(QString databasePath, ProgressCallback progress,
                               db::FaultInjector *faults)
    : m_path(std::move(databasePath)), m_callback(std::move(progress)), m_faults(faults)
{
}

LibraryIndexer::~LibraryIndexer()
{
    stop();
}

void LibraryIndexer::start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    {
        std::lock_guard lock(m_mutex);
        m_progress = {};
        m_failure.clear();
        m_nudged = false;
    }
    m_thread = std::thread([this] { run(); });
}

void LibraryIndexer::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LibraryIndexer::nudge()
{
    {
        std::lock_guard lock(m_mutex);
        m_nudged = true;
    }
    m_wake.notify_all();
}

IndexProgress LibraryIndexer::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

QString LibraryIndexer::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void LibraryIndexer::run()
{
    Worker w(*this);
    const auto report = [this](const auto &change) {
        IndexProgress copy;
        {
            std::lock_guard lock(m_mutex);
            change(m_progress);
            copy = m_progress;
        }
        if (m_callback)
            m_callback(copy);
    };
    const auto fail = [&](const QString &why) {
        qCWarning(lcIndexer) << "indexing of" << m_path << "ended:" << why;
        {
            std::lock_guard lock(m_mutex);
            m_failure = why;
        }
        report([](IndexProgress &p) {
            p.failed = true;
            p.idle = true;
        });
    };
    // Waits for `ms` or until stopped or nudged; true when stopped.
    const auto pause = [this](int ms) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_nudged; });
        m_nudged = false;
        return bool(m_stop);
    };

    int rc = w.open();
    if (rc != SQLITE_OK) {
        fail(QStringLiteral("cannot open the library: ") + w.failure(rc).message);
        return;
    }
    while ((rc = ensureIndexTables(w.db)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (pause(200))
            return;
    }
    if (rc != SQLITE_OK) {
        if (!m_stop)
            fail(rc == SQLITE_READONLY ? QStringLiteral("the library may not be written")
                                       : w.failure(rc).message);
        return;
    }
    const qint64 waiting = w.countPending();
    report([waiting](IndexProgress &p) { p.total = waiting; });

    qint64 lastId = -1;
    bool idle = false;
    // The batch after the one being written is read and extracted meanwhile, on a thread of its
    // own: the writing (one thread, the index's) and the reading (the extraction pool) overlap.
    // At most two batches are held.
    std::vector<Pending> ahead;
    while (!m_stop) {
        std::vector<Pending> batch;
        if (!ahead.empty()) {
            batch.swap(ahead);
        } else {
            batch = w.fetch(lastId, rc);
            if (rc != SQLITE_OK) {
                if (m_stop)
                    break;
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    pause(200);
                    continue;
                }
                fail(w.failure(rc).message);
                return;
            }
            if (batch.empty()) {
                if (!idle) {
                    idle = true;
                    report([](IndexProgress &p) {
                        p.idle = true;
                        p.total = p.done;
                    });
                }
                if (pause(m_pollInterval))
                    break;
                continue;
            }
            if (idle) {
                idle = false;
                const qint64 found = w.countPending();
                report([found](IndexProgress &p) {
                    p.idle = false;
                    p.total = p.done + found;
                });
            }
            w.extract(batch);
            if (m_stop || batch.empty())
                break;
        }
        // A failure to list the next batch is left to the next round, which lists it again.
        int nextRc = SQLITE_OK;
        std::vector<Pending> next = w.fetch(batch.back().id, nextRc);
        std::thread reader;
        if (nextRc == SQLITE_OK && !next.empty())
            reader = std::thread([&w, &next] { w.extract(next); });
        std::optional<SqlFailure> failed;
        try {
            w.writeAll(batch);
        } catch (const SqlFailure &f) {
            failed = f;
        }
        if (reader.joinable())
            reader.join();
        if (failed) {
            if (m_stop)
                break;
            if (failed->code == SQLITE_BUSY || failed->code == SQLITE_LOCKED) {
                pause(200); // the batch is read again and done then
                continue;
            }
            fail(failed->message);
            return;
        }
        qint64 bytes = 0;
        for (const Pending &p : batch)
            bytes += p.size;
        lastId = batch.back().id;
        const qint64 n = qint64(batch.size());
        report([n, bytes](IndexProgress &p) {
            p.done += n;
            p.bytes += bytes;
            p.total = std::max(p.total, p.done);
        });
        if (nextRc == SQLITE_OK && !m_stop)
            ahead = std::move(next);
    }
}

} // namespace zelvik::fulltext
