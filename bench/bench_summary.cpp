// Applying a summary edit to 10,000 selected items (what the summary window's OK runs in
// several-item mode: metadata::writeSeveral, an author and a status for every item) against a
// bare SQLite loop of the same two UPDATEs over the same rows (prepared once, IDs and values
// bound, the same batches of 256 items per transaction, the engine's journal and synchronous
// settings). Each iteration writes a fresh copy of the fixture on each side, the sides timed
// apart in alternating order; the ratio is the median of our time over the median bare time.
// Fixtures go under $ZELVIK_BENCH_DIR (default: the system's temporary folder).
// Usage: bench_summary [Google Benchmark flags].

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "metadata/SummaryWriter.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvik::bench {
namespace {

constexpr int kItems = 10000;
constexpr int kBatch = 256;

struct Global
{
    QString folder;
    QString master;
    FixtureShape shape = FixtureShape::oneCollection(kItems);
    std::vector<double> ours;
    std::vector<double> bare;
    int copies = 0;
};
Global g;

QString freshCopy()
{
    return copyLibrary(g.master, g.folder + QStringLiteral("/run-%1.mdb").arg(g.copies++));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeOurs(const QString &path)
{
    LibraryRegister libraries;
    const qint16 lib = libraries.add(path);
    QList<metadata::SummaryTarget> targets;
    targets.reserve(kItems);
    for (int j = 0; j < kItems; ++j)
        targets.append({lib, path, QString::number(g.shape.fileId(j))});
    metadata::SummaryTexts texts;
    texts[1] = QStringLiteral("O'Brien");
    texts[5] = QStringLiteral("21");
    const auto start = std::chrono::steady_clock::now();
    if (metadata::writeSeveral(libraries, targets, texts, nullptr, kBatch) != kItems)
        throw std::runtime_error("not every item was written");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected)
        throw std::runtime_error(std::string("bare: ") + sqlite3_errmsg(db));
}

double timeBare(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
          db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *author = nullptr;
    sqlite3_stmt *status = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE file SET author = ?1 WHERE ID = ?2", -1, &author, nullptr),
          db);
    check(sqlite3_prepare_v2(db, "UPDATE file SET status = ?1 WHERE ID = ?2", -1, &status, nullptr),
          db);
    const auto start = std::chrono::steady_clock::now();
    for (int j = 0; j < kItems;) {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        for (int k = 0; k < kBatch && j < kItems; ++k, ++j) {
            const sqlite3_int64 id = g.shape.fileId(j);
            sqlite3_bind_text(author, 1, "O'Brien", -1, SQLITE_STATIC);
            sqlite3_bind_int64(author, 2, id);
            check(sqlite3_step(author), db, SQLITE_DONE);
            sqlite3_reset(author);
            sqlite3_bind_int64(status, 1, 21);
            sqlite3_bind_int64(status, 2, id);
            check(sqlite3_step(status), db, SQLITE_DONE);
            sqlite3_reset(status);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_finalize(author);
    sqlite3_finalize(status);
    sqlite3_close_v2(db);
    return seconds;
}

// Each iteration: a fresh copy per side; the sides alternate which goes first.
void BM_SummaryEditAgainstBareUpdate(benchmark::State &state)
{
    try {
        int round = 0;
        for (auto _ : state) {
            const QString oursPath = freshCopy();
            const QString barePath = freshCopy();
            double ours = 0;
            double bare = 0;
            if (round++ % 2 == 0) {
                ours = timeOurs(oursPath);
                bare = timeBare(barePath);
            } else {
                bare = timeBare(barePath);
                ours = timeOurs(oursPath);
            }
            g.ours.push_back(ours);
            g.bare.push_back(bare);
            state.SetIterationTime(ours);
            QFile::remove(oursPath);
            QFile::remove(barePath);
        }
        state.SetItemsProcessed(state.iterations() * kItems);
        state.counters["peak_MiB"] = double(peakRssBytes()) / (1024.0 * 1024.0);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

} // namespace
} // namespace zelvik::bench

int main(int argc, char **argv)
{
    using namespace zelvik::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString base = qEnvironmentVariable("ZELVIK_BENCH_DIR", QDir::tempPath());
    QTemporaryDir folder(base + QStringLiteral("/zelvik-bench-summary-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder under %s\n", qPrintable(base));
        return 1;
    }
    g.folder = folder.path();
    try {
        g.master = makeLibrary(g.folder, g.shape);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fixture: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("summary_edit_10000_items", BM_SummaryEditAgainstBareUpdate)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double ours = median(g.ours);
    const double bare = median(g.bare);
    if (ours <= 0 || bare <= 0)
        return 1;
    std::printf("summary edit (author + status), %d items: %.0f items/s (median of %zu)\n", kItems,
                kItems / ours, g.ours.size());
    std::printf("bare SQLite UPDATE loop, same rows and batches: %.0f items/s\n", kItems / bare);
    std::printf("ratio to bare update: %.2f\n", ours / bare);
    return 0;
}
