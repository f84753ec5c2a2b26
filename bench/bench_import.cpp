// Import of a generated folder tree through files::Importer (the code the import dialog runs),
// into an empty library and into one of 100,000 items, against `cp -r` of the same tree on the
// same file system in the same run: plain, followed by one `sync -f` of the target (the same
// bytes made durable at the cost of one flush, the import's goal), and followed by an fsync of
// every copy.
//
// The tree: 10,000 files in 100 folders on two levels (10 folders, each with 9 subfolders),
// 100 files per folder; sizes drawn from a fixed seed, most between 4 and 64 KiB, 20 of them
// between 1 and 5 MiB. Generating the tree and the libraries is setup; each timed run starts
// from a fresh library copy and a fresh cp target, with the source tree in the page cache.
// Nothing is deleted before the end of the program (about 5 GB of copies): on a file system
// mounted with online discard, deleting thousands of files makes the next journal commits, and
// so the next run's flushes, pay for the discards. After each run everything is flushed.
//
// The import runs with an observer that lets pending events run before each path and while a
// flush is waited for, as the dialog's does, and records the longest stretch between two of them
// (how long Cancel can wait).
//
// Output: Google Benchmark's table (files/s, MB/s), then the best times, the ratio of the
// larger library to the empty one, the longest gap, peak memory, the slower import's best time
// over cp -r's with every copy flushed and over plain cp -r's, and the last line
// "ratio to cp -r + sync: R" (the slower import's best time over the best time of cp -r followed
// by one sync -f).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "files/Importer.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>
#include <unistd.h>

using namespace zelvik;

namespace {

constexpr int TopFolders = 10;
constexpr int SubFolders = 9;
constexpr int FilesPerFolder = 100;
constexpr int LargeFiles = 20;

struct Tree
{
    QString root;
    qint64 files = 0;
    qint64 bytes = 0;
};

void writeFile(const QString &path, qint64 size, std::mt19937_64 &random)
{
    QByteArray data(size, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint64 *>(data.data());
    for (qint64 i = 0; i < size / 8; ++i)
        words[i] = random();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
        qFatal("cannot write %s", qPrintable(path));
}

Tree makeTree(const QString &root)
{
    std::mt19937_64 random(20240101);
    std::uniform_int_distribution<qint64> small(4 * 1024, 64 * 1024);
    std::uniform_int_distribution<qint64> large(1024 * 1024, 5 * 1024 * 1024);
    QStringList folders;
    for (int t = 0; t < TopFolders; ++t) {
        const QString top = root + QStringLiteral("/folder%1").arg(t);
        folders << top;
        for (int s = 0; s < SubFolders; ++s)
            folders << top + QStringLiteral("/sub%1").arg(s);
    }
    Tree tree{root};
    const qint64 total = qint64(folders.size()) * FilesPerFolder;
    const qint64 largeEvery = total / LargeFiles;
    for (const QString &folder : folders) {
        QDir().mkpath(folder);
        for (int i = 0; i < FilesPerFolder; ++i) {
            const qint64 size =
                (tree.files % largeEvery == largeEvery / 2) ? large(random) : small(random);
            writeFile(folder + QStringLiteral("/file%1.pdf").arg(i), size, random);
            ++tree.files;
            tree.bytes += size;
        }
    }
    ::sync(); // the generation's writes must not land inside a timed run
    return tree;
}

// Lets events run before each path, as the dialog does, and measures the gaps between them.
struct Responsiveness : files::ImportObserver
{
    QElapsedTimer clock;
    qint64 longestGapNs = 0;
    bool proceed() override
    {
        if (clock.isValid())
            longestGapNs = std::max(longestGapNs, clock.nsecsElapsed());
        QCoreApplication::processEvents();
        clock.start();
        return true;
    }
    // The dialog checks Cancel here too, while a batch's flush is waited for.
    bool stillWaiting() override { return proceed(); }
};

struct Results
{
    double cpSeconds = std::numeric_limits<double>::max();
    double cpSyncSeconds = std::numeric_limits<double>::max();
    double cpSyncOnceSeconds = std::numeric_limits<double>::max();
    double emptySeconds = std::numeric_limits<double>::max();
    double largeSeconds = std::numeric_limits<double>::max();
    qint64 longestGapNs = 0;
    double importCpuSeconds = std::numeric_limits<double>::max(); // the importing thread's
};

double threadCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

Tree g_tree;
QString g_work;
QString g_largeLibrary;
Results g_results;

void setRates(benchmark::State &state)
{
    state.counters["files/s"] = benchmark::Counter(
        double(g_tree.files) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(
        double(g_tree.bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CpR(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = g_work + QStringLiteral("/cp%1").arg(run++);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const int rc =
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), g_tree.root, target});
        g_results.cpSeconds = std::min(g_results.cpSeconds, clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (rc != 0)
            state.SkipWithError("cp -r failed");
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

// The same copy made durable at the cost of one flush: cp -r, then one sync -f of the target
// (syncfs of its file system).
void BM_CpRSyncOnce(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = g_work + QStringLiteral("/cpo%1").arg(run++);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        int rc =
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), g_tree.root, target});
        if (rc == 0)
            rc = QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), target});
        g_results.cpSyncOnceSeconds =
            std::min(g_results.cpSyncOnceSeconds, clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (rc != 0)
            state.SkipWithError("cp -r and sync -f failed");
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

// The same copy made durable file by file: cp -r, then every copied file flushed (coreutils'
// sync with file arguments fsyncs each of them).
void BM_CpRSync(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = g_work + QStringLiteral("/cps%1").arg(run++);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        int rc =
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), g_tree.root, target});
        if (rc == 0)
            rc = QProcess::execute(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("find \"$1\" -type f -exec sync {} + && sync "
                                                   "-f \"$1\""),
                                    QStringLiteral("sh"), target});
        g_results.cpSyncSeconds = std::min(g_results.cpSyncSeconds, clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (rc != 0)
            state.SkipWithError("cp -r and sync failed");
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

void runImport(benchmark::State &state, bool large)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = g_work + QStringLiteral("/lib%1-%2.mdb").arg(large).arg(run++);
        bench::copyLibrary(large ? g_largeLibrary : bench::templatePath(), path);
        QDir().mkpath(myDB::TempDir(path));
        {
            db::Connection connection;
            connection.openPath(path);
            Responsiveness observer;
            files::Importer importer(connection, path, &observer);
            state.ResumeTiming();
            QElapsedTimer clock;
            clock.start();
            const double cpuBefore = threadCpuSeconds();
            const files::ImportResult result =
                importer.importFiles(QStringLiteral("0"), {g_tree.root});
            const double seconds = clock.nsecsElapsed() / 1e9;
            const double cpu = threadCpuSeconds() - cpuBefore;
            state.PauseTiming();
            g_results.importCpuSeconds = std::min(g_results.importCpuSeconds, cpu);
            double &best = large ? g_results.largeSeconds : g_results.emptySeconds;
            best = std::min(best, seconds);
            g_results.longestGapNs = std::max(g_results.longestGapNs, observer.longestGapNs);
            if (result.failure)
                state.SkipWithError(qPrintable(result.failure->message()));
            else if (importer.importCount() != g_tree.files + TopFolders * (SubFolders + 1) + 1)
                state.SkipWithError("the import counted a different number of items");
        }
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

void BM_ImportEmpty(benchmark::State &state)
{
    runImport(state, false);
}

void BM_ImportLarge(benchmark::State &state)
{
    runImport(state, true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Everything on one file system: the source, the cp targets and the libraries.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_import-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    g_work = work.path();
    QElapsedTimer setup;
    setup.start();
    g_tree = makeTree(g_work + QStringLiteral("/tree"));
    g_largeLibrary = bench::makeLibrary(g_work, bench::FixtureShape::large());
    std::printf("setup: %lld files, %.1f MB, library of 100,000 items, %.1f s\n",
                static_cast<long long>(g_tree.files), g_tree.bytes / 1e6, setup.elapsed() / 1e3);

    const int runs = 3;
    benchmark::RegisterBenchmark("cp -r", BM_CpR)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("cp -r, then one sync -f of the target", BM_CpRSyncOnce)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("cp -r, then fsync of every copy", BM_CpRSync)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("import into an empty library", BM_ImportEmpty)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("import into a library of 100,000 items", BM_ImportLarge)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Results &r = g_results;
    const double mb = g_tree.bytes / 1e6;
    std::printf("best cp -r: %.2f s (%.0f files/s, %.0f MB/s)\n", r.cpSeconds,
                g_tree.files / r.cpSeconds, mb / r.cpSeconds);
    std::printf("best cp -r + one sync -f: %.2f s (%.0f files/s, %.0f MB/s)\n", r.cpSyncOnceSeconds,
                g_tree.files / r.cpSyncOnceSeconds, mb / r.cpSyncOnceSeconds);
    std::printf("best cp -r + fsync of every copy: %.2f s (%.0f files/s, %.0f MB/s)\n",
                r.cpSyncSeconds, g_tree.files / r.cpSyncSeconds, mb / r.cpSyncSeconds);
    std::printf("best import, empty library: %.2f s (%.0f files/s, %.0f MB/s)\n", r.emptySeconds,
                g_tree.files / r.emptySeconds, mb / r.emptySeconds);
    std::printf("best import, library of 100,000 items: %.2f s (%.0f files/s, %.0f MB/s)\n",
                r.largeSeconds, g_tree.files / r.largeSeconds, mb / r.largeSeconds);
    std::printf("least CPU time of an import in the importing thread: %.2f s\n",
                r.importCpuSeconds);
    std::printf("large/empty: %.2f\n", r.largeSeconds / r.emptySeconds);
    std::printf("longest time between two event checks: %.1f ms\n", r.longestGapNs / 1e6);
    std::printf("peak memory: %.1f MB\n", bench::peakRssBytes() / 1e6);
    std::printf("ratio to cp -r + fsync of every copy: %.2f\n",
                std::max(r.emptySeconds, r.largeSeconds) / r.cpSyncSeconds);
    const double slower = std::max(r.emptySeconds, r.largeSeconds);
    std::printf("ratio to cp -r: %.2f\n", slower / r.cpSeconds);
    std::printf("ratio to cp -r + sync: %.2f\n", slower / r.cpSyncOnceSeconds);
    return 0;
}
