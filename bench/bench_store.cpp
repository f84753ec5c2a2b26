// Benchmarks of the database engine layer, each against a baseline measured in the same run:
// myDB::NewItem in a library of 100 and of 100,000 items and against a bare SQLite C API loop;
// appending through a result set opened on "select * from file" against the append alone; and
// walking a 100,000-row join through a result set against a bare sqlite3_step loop, with the
// walk's peak memory against the size of the rows' data.
//
// Commits with synchronous=FULL are bound by fsync, whose cost drifts with whatever else the disk
// does. So the sides of a writing ratio run paired: every iteration writes one item on each side
// (each its own copy of the fixture, all in one folder), in turns that rotate, timed apart; a
// ratio is the median over repetitions of the paired ratio. The walks read only and run as plain
// benchmarks, their ratio taken of the medians; the walk's memory is measured once, before the
// benchmarks grow the heap. The fixtures go into a temporary folder under $ZELVIK_BENCH_DIR
// (default: the system's temporary folder).
// Usage: bench_store [Google Benchmark flags].

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvik::bench {
namespace {

constexpr qint64 kWalkRows = 100000;
// Items per commit in the batched runs (import and copy commit every few hundred items).
constexpr int kBatch = 500;
constexpr char kJoinSql[] =
    "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ";

struct Setup
{
    QString folder;
    QString small;
    QString large;
    qint64 walkDataBytes = 0; // column bytes of the walked rows
    bool peakResettable = false;
    std::size_t walkPeakBytes = 0;     // process peak during one engine walk
    std::size_t walkIncreaseBytes = 0; // that peak above the resident size before the walk
    std::size_t walkBeforeBytes = 0;   // the resident size before the walk
};
Setup g;

QString runCopy(const QString &master, const std::string &name)
{
    return copyLibrary(master, g.folder + QStringLiteral("/run-") + QString::fromStdString(name) +
                                   QStringLiteral(".mdb"));
}

void finish(benchmark::State &state, qint64 itemsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * itemsPerIteration);
    state.counters["peak_MiB"] = double(peakRssBytes()) / (1024.0 * 1024.0);
}

// Runs `body`, turning an exception into a skipped benchmark with its message.
template <typename Body> void guarded(benchmark::State &state, Body body)
{
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// The baseline's own connection: SQLite's C API with the engine's settings (rollback journal,
// synchronous=FULL, the same busy timeout).
class BareDb
{
public:
    explicit BareDb(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("bare open failed: " + std::string(sqlite3_errmsg(m_db)));
        sqlite3_busy_timeout(m_db, db::Connection::defaultBusyTimeout());
        run(prepare("PRAGMA journal_mode=DELETE"));
        run(prepare("PRAGMA synchronous=FULL"));
    }
    ~BareDb()
    {
        for (sqlite3_stmt *stmt : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
    }
    BareDb(const BareDb &) = delete;
    BareDb &operator=(const BareDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("bare prepare failed: " + std::string(sqlite3_errmsg(m_db)));
        m_statements.push_back(stmt);
        return stmt;
    }
    // Steps to the end and resets.
    void run(sqlite3_stmt *stmt)
    {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("bare step failed: " + std::string(sqlite3_errmsg(m_db)));
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// ---- the writing sides ----

// One side of a paired benchmark: writes one item per call on its own library copy.
class Side
{
public:
    explicit Side(std::string name) : m_name(std::move(name)) {}
    virtual ~Side() = default;
    const std::string &name() const { return m_name; }
    virtual void item() = 0;
    // Commits what a batch left open.
    virtual void finish() {}

private:
    std::string m_name;
};

const QString kNewName = QStringLiteral("New collection");
const QString kNewType = QStringLiteral("GRO");

// myDB::NewItem under collection 100. Batched: kBatch items per BEGIN IMMEDIATE ... COMMIT, so
// NewItem runs as a savepoint inside it.
class EngineNewItem : public Side
{
public:
    EngineNewItem(std::string name, const QString &master, bool batched)
        : Side(name), m_batched(batched)
    {
        m_connection.openPath(runCopy(master, name));
    }
    void item() override
    {
        if (m_batched && m_inBatch == 0)
            m_connection.begin();
        QString id = myDB::NewItem(m_connection, m_parent, kNewName, kNewType, QString());
        benchmark::DoNotOptimize(id);
        if (m_batched && ++m_inBatch == kBatch) {
            m_connection.commit();
            m_inBatch = 0;
        }
    }
    void finish() override
    {
        if (m_connection.inTransaction())
            m_connection.commit();
        m_inBatch = 0;
    }

private:
    db::Connection m_connection;
    const QString m_parent = QString::number(FixtureShape().collectionId(0));
    bool m_batched;
    int m_inBatch = 0;
};

// What NewItem writes, through the C API: the row, its link and its link count in one
// transaction (BEGIN IMMEDIATE ... COMMIT, or a savepoint inside the batch), the ID returned as
// text.
class BareNewItem : public Side
{
public:
    BareNewItem(std::string name, const QString &master, bool batched)
        : Side(name), m_bare(runCopy(master, name)), m_batched(batched)
    {
        m_begin = m_bare.prepare("BEGIN IMMEDIATE");
        m_commit = m_bare.prepare("COMMIT");
        m_savepoint = m_bare.prepare("SAVEPOINT item");
        m_release = m_bare.prepare("RELEASE item");
        m_insertItem = m_bare.prepare("INSERT INTO file (name, type, subject, path, status, "
                                      "linknum) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        m_insertLink =
            m_bare.prepare("INSERT INTO FileRelation (ParentID, ChildID) VALUES (?1, ?2)");
        m_count = m_bare.prepare("UPDATE file SET linknum=linknum+1 WHERE ID=?1");
    }
    void item() override
    {
        if (!m_batched || m_inBatch == 0)
            m_bare.run(m_begin);
        if (m_batched)
            m_bare.run(m_savepoint);
        const QByteArray name = kNewName.toUtf8();
        const QByteArray type = kNewType.toUtf8();
        sqlite3_bind_text(m_insertItem, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insertItem, 2, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insertItem, 3, "", 0, SQLITE_STATIC);
        sqlite3_bind_text(m_insertItem, 4, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(m_insertItem, 5, 0);
        sqlite3_bind_int64(m_insertItem, 6, 0);
        m_bare.run(m_insertItem);
        const qint64 id = sqlite3_last_insert_rowid(m_bare.handle());
        sqlite3_bind_int64(m_insertLink, 1, FixtureShape().collectionId(0));
        sqlite3_bind_int64(m_insertLink, 2, id);
        m_bare.run(m_insertLink);
        sqlite3_bind_int64(m_count, 1, id);
        m_bare.run(m_count);
        if (m_batched) {
            m_bare.run(m_release);
            if (++m_inBatch == kBatch) {
                m_bare.run(m_commit);
                m_inBatch = 0;
            }
        } else {
            m_bare.run(m_commit);
        }
        QString text = QString::number(id);
        benchmark::DoNotOptimize(text);
    }
    void finish() override
    {
        if (m_inBatch > 0)
            m_bare.run(m_commit);
        m_inBatch = 0;
    }

private:
    BareDb m_bare;
    bool m_batched;
    int m_inBatch = 0;
    sqlite3_stmt *m_begin, *m_commit, *m_savepoint, *m_release;
    sqlite3_stmt *m_insertItem, *m_insertLink, *m_count;
};

const QString kFileQuery = QStringLiteral("select * from file");

// Appends one row to `file` of the large library through a result set on "select * from file":
// `reopen` opens the result set for every row (what a command does), otherwise it is opened
// once, so only the append counts.
class Appender : public Side
{
public:
    Appender(std::string name, bool reopen, bool batched)
        : Side(name), m_reopen(reopen), m_batched(batched)
    {
        m_connection.openPath(runCopy(g.large, name));
        if (!reopen)
            m_kept.open(kFileQuery, m_connection);
    }
    void item() override
    {
        if (m_batched && m_inBatch == 0)
            m_connection.begin();
        if (m_reopen) {
            db::Recordset rs;
            rs.open(kFileQuery, m_connection);
            append(rs);
        } else {
            append(m_kept);
        }
        if (m_batched && ++m_inBatch == kBatch) {
            m_connection.commit();
            m_inBatch = 0;
        }
    }
    void finish() override
    {
        if (m_connection.inTransaction())
            m_connection.commit();
        m_inBatch = 0;
    }

private:
    static void append(db::Recordset &rs)
    {
        rs.addNew();
        rs.setValue(QStringLiteral("name"), QStringLiteral("Appended file"));
        rs.setValue(QStringLiteral("type"), QStringLiteral("FIL"));
        rs.setValue(QStringLiteral("ext"), QStringLiteral("pdf"));
        rs.setValue(QStringLiteral("path"),
                    QStringLiteral("/home/user/Documents/Appended file.pdf"));
        rs.setValue(QStringLiteral("status"), 0);
        rs.setValue(QStringLiteral("linknum"), 0);
        rs.update();
    }

    db::Connection m_connection;
    db::Recordset m_kept; // declared after the connection: closed first
    bool m_reopen;
    bool m_batched;
    int m_inBatch = 0;
};

using SideList = std::vector<std::unique_ptr<Side>>;

// Every iteration writes one item on each side, the order rotating by one each time; reports
// each side's mean time per item as the counter "<side>_us".
void runPaired(benchmark::State &state, const std::function<SideList()> &make)
{
    guarded(state, [&] {
        const SideList sides = make();
        std::vector<double> seconds(sides.size(), 0.0);
        size_t turn = 0;
        for (auto _ : state) {
            for (size_t k = 0; k < sides.size(); ++k) {
                const size_t s = (turn + k) % sides.size();
                const auto start = std::chrono::steady_clock::now();
                sides[s]->item();
                seconds[s] +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            ++turn;
        }
        for (const auto &side : sides)
            side->finish();
        for (size_t s = 0; s < sides.size(); ++s)
            state.counters[sides[s]->name() + "_us"] =
                seconds[s] * 1e6 /
                double(std::max<benchmark::IterationCount>(1, state.iterations()));
        finish(state, qint64(sides.size()));
    });
}

// ---- walking the join ----

// Walks kWalkRows rows of the join through a result set, reading every field.
void walkOnce(db::Connection &connection)
{
    db::Recordset rs;
    rs.open(QString::fromLatin1(kJoinSql), connection);
    const int fields = rs.fieldCount();
    qint64 rows = 0;
    for (; rows < kWalkRows && !rs.isEOF(); rs.moveNext()) {
        for (int f = 0; f < fields; ++f) {
            QVariant value = rs.value(f);
            benchmark::DoNotOptimize(value);
        }
        ++rows;
    }
    if (rows != kWalkRows)
        throw std::runtime_error("the join gave fewer rows than the walk needs");
}

void walkEngine(benchmark::State &state)
{
    guarded(state, [&] {
        db::Connection connection;
        connection.openPath(g.large, db::OpenMode::ReadOnly);
        for (auto _ : state)
            walkOnce(connection);
        finish(state, kWalkRows);
    });
}

// The walk's memory, measured once before any benchmark has grown the heap: the resident size
// before it, and the process's peak during it (the connection's page cache included).
void measureWalkMemory()
{
    db::Connection connection;
    connection.openPath(g.large, db::OpenMode::ReadOnly);
    g.walkBeforeBytes = currentRssBytes();
    g.peakResettable = resetPeakRss();
    walkOnce(connection);
    g.walkPeakBytes = peakRssBytes();
    g.walkIncreaseBytes = g.walkPeakBytes - std::min(g.walkPeakBytes, g.walkBeforeBytes);
}

// Reads every column of a row into the Qt type the program holds it in: text as QString (from
// its UTF-8), integers as qint64, reals as double, blobs as QByteArray.
template <typename Sink> void readRow(sqlite3_stmt *stmt, int columns, Sink &&sink)
{
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            sink(qint64(sqlite3_column_int64(stmt, c)));
            break;
        case SQLITE_FLOAT:
            sink(sqlite3_column_double(stmt, c));
            break;
        case SQLITE_TEXT:
            sink(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                   sqlite3_column_bytes(stmt, c)));
            break;
        case SQLITE_BLOB:
            sink(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                            sqlite3_column_bytes(stmt, c)));
            break;
        default:
            break;
        }
    }
}

void walkBare(benchmark::State &state)
{
    guarded(state, [&] {
        BareDb bare(g.large);
        sqlite3_stmt *stmt = bare.prepare(kJoinSql);
        const int columns = sqlite3_column_count(stmt);
        for (auto _ : state) {
            sqlite3_reset(stmt);
            qint64 rows = 0;
            while (rows < kWalkRows && sqlite3_step(stmt) == SQLITE_ROW) {
                readRow(stmt, columns, [](auto value) { benchmark::DoNotOptimize(value); });
                ++rows;
            }
            if (rows != kWalkRows)
                throw std::runtime_error("the join gave fewer rows than the walk needs");
        }
        sqlite3_reset(stmt);
        finish(state, kWalkRows);
    });
}

// The size of the walked rows' data: the bytes of every text and blob, 8 per number.
qint64 walkDataBytes(const QString &library)
{
    BareDb bare(library);
    sqlite3_stmt *stmt = bare.prepare(kJoinSql);
    const int columns = sqlite3_column_count(stmt);
    qint64 bytes = 0;
    qint64 rows = 0;
    while (rows < kWalkRows && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                bytes += 8;
            else if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                bytes += sqlite3_column_bytes(stmt, c);
        }
        ++rows;
    }
    sqlite3_reset(stmt);
    if (rows != kWalkRows)
        throw std::runtime_error("the large fixture's join has fewer rows than the walk needs");
    return bytes;
}

// ---- the summary ----

// The console output, keeping each run's real time per iteration and its counters.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0)
                continue;
            Sample sample;
            sample.seconds = run.real_accumulated_time / double(run.iterations);
            for (const auto &[name, counter] : run.counters)
                sample.counters[name] = counter.value;
            m_samples[run.run_name.function_name].push_back(sample);
        }
    }

    // Median over the repetitions of `benchmark` of f(sample); nothing when it did not run.
    std::optional<double> median(
        const std::string &benchmark,
        const std::function<std::optional<double>(double seconds,
                                                  const std::map<std::string, double> &)> &f) const
    {
        auto it = m_samples.find(benchmark);
        if (it == m_samples.end())
            return std::nullopt;
        std::vector<double> v;
        for (const Sample &sample : it->second)
            if (auto x = f(sample.seconds, sample.counters))
                v.push_back(*x);
        if (v.empty())
            return std::nullopt;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::optional<double> seconds(const std::string &benchmark) const
    {
        return median(benchmark, [](double s, const auto &) { return std::optional<double>(s); });
    }
    std::optional<double> counter(const std::string &benchmark, const std::string &name) const
    {
        return median(benchmark, [&](double, const auto &c) -> std::optional<double> {
            auto it = c.find(name);
            return it == c.end() ? std::nullopt : std::optional<double>(it->second);
        });
    }
    // Median of the per-repetition ratio of two counters of one paired benchmark.
    std::optional<double> pairedRatio(const std::string &benchmark, const std::string &top,
                                      const std::string &bottom) const
    {
        return median(benchmark, [&](double, const auto &c) -> std::optional<double> {
            auto a = c.find(top);
            auto b = c.find(bottom);
            if (a == c.end() || b == c.end() || b->second <= 0)
                return std::nullopt;
            return a->second / b->second;
        });
    }

private:
    struct Sample
    {
        double seconds = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, std::vector<Sample>> m_samples;
};

void printRatio(const char *label, std::optional<double> ratio, double limit, const char *goal)
{
    if (!ratio) {
        std::printf("%s ratio: not measured (filtered out or failed)\n", label);
    } else if (limit <= 0) {
        std::printf("%s ratio: %.3f (no goal)\n", label, *ratio);
    } else {
        std::printf("%s ratio: %.3f (goal %s) %s\n", label, *ratio, goal,
                    *ratio <= limit ? "met" : "MISSED");
    }
}

void printSide(const RatioReporter &r, const char *benchmark, const char *side)
{
    if (auto us = r.counter(benchmark, std::string(side) + "_us"))
        std::printf("  %-26s %-22s %10.1f us/item %10.0f items/s\n", benchmark, side, *us,
                    1e6 / *us);
}

void printSummary(const RatioReporter &r)
{
    std::printf("\nMedians over the repetitions:\n");
    for (const char *side : {"engine_small", "engine_large", "bare_small", "bare_large"})
        printSide(r, "NewItem", side);
    for (const char *side : {"engine_large", "bare_large"})
        printSide(r, "NewItem/batched", side);
    for (const char *benchmark : {"Append", "Append/batched"})
        for (const char *side : {"open_append", "append"})
            printSide(r, benchmark, side);
    for (const char *benchmark : {"JoinWalk/engine", "JoinWalk/bare"})
        if (auto s = r.seconds(benchmark))
            std::printf("  %-49s %10.1f ms/walk %10.0f rows/s\n", benchmark, *s * 1e3,
                        double(kWalkRows) / *s);

    std::printf("\n");
    printRatio("NewItem large/small",
               r.pairedRatio("NewItem", "engine_large_us", "engine_small_us"), 1.2, "<= 1.2");
    printRatio("NewItem/bare SQLite (100,000 items)",
               r.pairedRatio("NewItem", "engine_large_us", "bare_large_us"), 3, "<= 3");
    printRatio("NewItem/bare SQLite (100 items)",
               r.pairedRatio("NewItem", "engine_small_us", "bare_small_us"), 3, "<= 3");
    printRatio("  Bare SQLite large/small (SQLite's own growth)",
               r.pairedRatio("NewItem", "bare_large_us", "bare_small_us"), 0, "");
    printRatio("Open+append/append", r.pairedRatio("Append", "open_append_us", "append_us"), 2,
               "<= 2");
    const auto engineWalk = r.seconds("JoinWalk/engine");
    const auto bareWalk = r.seconds("JoinWalk/bare");
    printRatio("Join walk engine/bare sqlite3_step",
               engineWalk && bareWalk ? std::optional<double>(*engineWalk / *bareWalk)
                                      : std::nullopt,
               2, "<= 2");
    if (g.walkDataBytes > 0) {
        const double mib = 1024.0 * 1024.0;
        std::printf("Join walk memory: peak %.1f MiB above the %.1f MiB resident before it "
                    "(process peak %.1f MiB%s); row data %.1f MiB\n",
                    double(g.walkIncreaseBytes) / mib, double(g.walkBeforeBytes) / mib,
                    double(g.walkPeakBytes) / mib,
                    g.peakResettable ? "" : ", peak not resettable: since start",
                    double(g.walkDataBytes) / mib);
        const double ratio = double(g.walkIncreaseBytes) / double(g.walkDataBytes);
        std::printf("Join walk peak memory/row data ratio: %.3f (goal < 2) %s\n", ratio,
                    ratio < 2 ? "met" : "MISSED");
        printRatio("  Whole process peak (libraries, page cache)/row data",
                   double(g.walkPeakBytes) / double(g.walkDataBytes), 0, "");
    }
    std::printf("\nBatched, one commit per %d items (the CPU cost without an fsync per item):\n",
                kBatch);
    printRatio("  NewItem/bare SQLite, batched",
               r.pairedRatio("NewItem/batched", "engine_large_us", "bare_large_us"), 0, "");
    printRatio("  Open+append/append, batched",
               r.pairedRatio("Append/batched", "open_append_us", "append_us"), 0, "");
}

void registerPaired(const char *name, bool fsyncBound, std::function<SideList()> make)
{
    benchmark::RegisterBenchmark(name, [make](benchmark::State &s) { runPaired(s, make); })
        ->UseRealTime()
        ->Unit(fsyncBound ? benchmark::kMillisecond : benchmark::kMicrosecond)
        ->MinTime(fsyncBound ? 4.0 : 1.0)
        ->Repetitions(fsyncBound ? 5 : 3);
}

template <typename T, typename... Args> std::unique_ptr<Side> side(Args &&...args)
{
    return std::make_unique<T>(std::forward<Args>(args)...);
}

void registerBenchmarks()
{
    registerPaired("NewItem", true, [] {
        SideList sides;
        sides.push_back(side<EngineNewItem>("engine_small", g.small, false));
        sides.push_back(side<EngineNewItem>("engine_large", g.large, false));
        sides.push_back(side<BareNewItem>("bare_small", g.small, false));
        sides.push_back(side<BareNewItem>("bare_large", g.large, false));
        return sides;
    });
    registerPaired("NewItem/batched", false, [] {
        SideList sides;
        sides.push_back(side<EngineNewItem>("engine_large", g.large, true));
        sides.push_back(side<BareNewItem>("bare_large", g.large, true));
        return sides;
    });
    for (bool batched : {false, true}) {
        registerPaired(batched ? "Append/batched" : "Append", !batched, [batched] {
            SideList sides;
            sides.push_back(side<Appender>("open_append", true, batched));
            sides.push_back(side<Appender>("append", false, batched));
            return sides;
        });
    }
    for (auto *b : {benchmark::RegisterBenchmark("JoinWalk/engine", walkEngine),
                    benchmark::RegisterBenchmark("JoinWalk/bare", walkBare)})
        b->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
}

} // namespace
} // namespace zelvik::bench

int main(int argc, char **argv)
{
    using namespace zelvik::bench;
    // Repetitions interleaved at random, so that a slow spell of the machine does not fall on one
    // walk only; flags given on the command line come later and win.
    std::vector<char *> args{argv[0]};
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    const QString base = qEnvironmentVariable("ZELVIK_BENCH_DIR", QDir::tempPath());
    QTemporaryDir folder(base + QStringLiteral("/zelvik-bench-store-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder under %s\n", qPrintable(base));
        return 1;
    }
    g.folder = folder.path();
    try {
        QElapsedTimer timer;
        timer.start();
        g.small = makeLibrary(g.folder, FixtureShape::small());
        const qint64 smallMs = timer.restart();
        g.large = makeLibrary(g.folder, FixtureShape::large());
        const qint64 largeMs = timer.elapsed();
        g.walkDataBytes = walkDataBytes(g.large);
        std::printf("Fixtures in %s: 100 items in %lld ms, 100,000 items (150,000 links) in "
                    "%lld ms\n",
                    qPrintable(g.folder), static_cast<long long>(smallMs),
                    static_cast<long long>(largeMs));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fixture setup failed: %s\n", e.what());
        return 1;
    }
    try {
        // The generator's page cache is freed; give it back so that the walk's memory reads true.
        malloc_trim(0);
        measureWalkMemory();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "measuring the walk's memory failed: %s\n", e.what());
        return 1;
    }

    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
