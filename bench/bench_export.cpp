// Export of a collection of 10,000 files through files::Exporter (the code "Export Collection
// ..." runs) against `cp -r` of the same stored copies on the same file system in the same run.
//
// The library: one collection holding 10,000 files (FixtureShape::oneCollection), each with its
// stored copy in the temporary directory; sizes drawn from a fixed seed, most between 4 and
// 64 KiB, 20 of them between 1 and 5 MiB (as in the import's benchmark). Generating it is setup;
// each timed run writes into a fresh target folder, with the stored copies in the page cache.
// Nothing is deleted before the end (deleting thousands of files makes the next journal commits
// pay for the discards on file systems mounted with online discard); after each run everything
// is flushed.
//
// Besides plain `cp -r` the run measures `cp -r` followed by an fsync of every copy, the
// durability the export gives each file (flushed before it gets its name).
//
// Output: Google Benchmark's table (files/s, MB/s), the best times, peak memory, and the last
// line "ratio to cp -r: R" (the export's best time over cp -r's best time).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "files/Exporter.h"
#include "shell/services/Prompts.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <unistd.h>

using namespace zelvik;

namespace {

constexpr int Files = 10000;
constexpr int LargeFiles = 20;
const QString CollectionId = QStringLiteral("100");

// The export asks nothing of a fresh target; any question would be a fault of the benchmark.
class NoPrompts : public Prompts
{
public:
    MsgResult message(const MessageRequest &request) override
    {
        qFatal("unexpected message: %s", qPrintable(request.text));
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(const QString &, const QString &, const QString &, bool) override
    {
        return {};
    }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<FontChoice> chooseFont(const FontChoice &) override { return std::nullopt; }
    QString browseFolder(const QString &, const QString &) override { return {}; }
    int showModal(QDialog &) override { return 0; }
};

struct Results
{
    double cpSeconds = std::numeric_limits<double>::max();
    double cpSyncSeconds = std::numeric_limits<double>::max();
    double exportSeconds = std::numeric_limits<double>::max();
};

QString g_work;
QString g_library;
qint64 g_bytes = 0;
Results g_results;

void writeStoredCopies()
{
    db::Connection connection;
    connection.openPath(g_library);
    QDir().mkpath(myDB::TempDir(g_library));
    std::mt19937_64 random(20240101);
    std::uniform_int_distribution<qint64> small(4 * 1024, 64 * 1024);
    std::uniform_int_distribution<qint64> large(1024 * 1024, 5 * 1024 * 1024);
    db::Recordset rs;
    rs.open(QStringLiteral("select ID, ext from file where type = 'FIL'"), connection,
            db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    const qint64 largeEvery = Files / LargeFiles;
    qint64 n = 0;
    for (; !rs.isEOF(); rs.moveNext(), ++n) {
        const qint64 size = (n % largeEvery == largeEvery / 2) ? large(random) : small(random);
        QByteArray data(size, Qt::Uninitialized);
        auto *words = reinterpret_cast<quint64 *>(data.data());
        for (qint64 i = 0; i < size / 8; ++i)
            words[i] = random();
        QFile f(myDB::StoredCopyPath(g_library, rs.value(0).toString(), rs.value(1).toString()));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
            qFatal("cannot write %s", qPrintable(f.fileName()));
        g_bytes += size;
    }
    if (n != Files)
        qFatal("the fixture holds %lld files", static_cast<long long>(n));
    ::sync();
}

void setRates(benchmark::State &state)
{
    state.counters["files/s"] =
        benchmark::Counter(double(Files) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(double(g_bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void runCp(benchmark::State &state, bool sync)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = g_work + QStringLiteral("/cp%1-%2").arg(sync).arg(run++);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        int rc = QProcess::execute(QStringLiteral("cp"),
                                   {QStringLiteral("-r"), myDB::TempDir(g_library), target});
        if (rc == 0 && sync)
            rc = QProcess::execute(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("find \"$1\" -type f -exec sync {} + && sync "
                                                   "-f \"$1\""),
                                    QStringLiteral("sh"), target});
        double &best = sync ? g_results.cpSyncSeconds : g_results.cpSeconds;
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (rc != 0)
            state.SkipWithError("cp -r failed");
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

void BM_CpR(benchmark::State &state)
{
    runCp(state, false);
}

void BM_CpRSync(benchmark::State &state)
{
    runCp(state, true);
}

void BM_Export(benchmark::State &state)
{
    db::Connection connection;
    connection.openPath(g_library);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = g_work + QStringLiteral("/export%1/").arg(run++);
        QDir().mkpath(target);
        files::Exporter exporter(connection, g_library);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const qint64 count = exporter.exportItem(
            {CollectionId, QStringLiteral("GRO"), QString(), QStringLiteral("Collection")}, target);
        exporter.finish();
        g_results.exportSeconds = std::min(g_results.exportSeconds, clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (exporter.failure())
            state.SkipWithError(qPrintable(exporter.failure()->message()));
        else if (count != Files + 1 || exporter.exported() != Files + 1)
            state.SkipWithError("the export counted a different number of items");
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    NoPrompts prompts;
    Prompts::setInstance(&prompts);

    // Everything on one file system: the library, its stored copies and every target.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_export-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    g_work = work.path();
    QElapsedTimer setup;
    setup.start();
    g_library = bench::makeLibrary(g_work, bench::FixtureShape::oneCollection(Files));
    writeStoredCopies();
    std::printf("setup: a collection of %d files, %.1f MB of stored copies, %.1f s\n", Files,
                g_bytes / 1e6, setup.elapsed() / 1e3);

    const int runs = 3;
    benchmark::RegisterBenchmark("cp -r", BM_CpR)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("cp -r, then fsync of every copy", BM_CpRSync)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("export of the collection", BM_Export)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Prompts::setInstance(nullptr);

    const Results &r = g_results;
    const double mb = g_bytes / 1e6;
    const double none = std::numeric_limits<double>::max();
    // A figure whose benchmark was filtered out is said to be missing, not printed as a time.
    const auto seconds = [&](const char *what, double value) {
        if (value == none)
            std::printf("best %s: not run\n", what);
        else
            std::printf("best %s: %.2f s (%.0f files/s, %.0f MB/s)\n", what, value, Files / value,
                        mb / value);
    };
    seconds("cp -r", r.cpSeconds);
    seconds("cp -r + fsync of every copy", r.cpSyncSeconds);
    seconds("export", r.exportSeconds);
    std::printf("peak memory: %.1f MB\n", bench::peakRssBytes() / 1e6);
    if (r.exportSeconds != none && r.cpSyncSeconds != none)
        std::printf("ratio to cp -r + fsync of every copy: %.2f\n",
                    r.exportSeconds / r.cpSyncSeconds);
    if (r.exportSeconds != none && r.cpSeconds != none)
        std::printf("ratio to cp -r: %.2f\n", r.exportSeconds / r.cpSeconds);
    return 0;
}
