// The duplicate finder over 10,000 imported files with 1,000 duplicate pairs: the candidates
// read from the library (collections::readDuplicateCandidates, the part that runs on the
// user-interface thread) and the comparison of the stored copies (collections::findDuplicates,
// the worker's part), against `find TMP -type f -print0 | xargs -0 sha256sum` over the same
// temporary directory in the same run, both with the copies in the page cache.
//
// The library: one collection (ID 100) of 10,000 files (FixtureShape::oneCollection); file j's
// stored copy has 1 .. 32 KiB of bytes drawn from a fixed seed (about 160 MB in all, so many
// copies share a size without sharing content), except that file 2k + 1 is a byte copy of file
// 2k for k < 1,000.
//
// Output: Google Benchmark's table, the best times (the candidates' read is the longest the
// window waits), peak memory, and the last line "ratio to find | xargs sha256sum: R" (the
// finder's best time, read and comparison, over the baseline's best time).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "collections/DuplicateFinder.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unistd.h>

using namespace zelvik;

namespace {

constexpr int Files = 10000;
constexpr int Pairs = 1000;

QString g_library;
qint64 g_bytes = 0;
double g_readSeconds = std::numeric_limits<double>::max();
double g_findSeconds = std::numeric_limits<double>::max();
double g_totalSeconds = std::numeric_limits<double>::max();
double g_baselineSeconds = std::numeric_limits<double>::max();
qint64 g_hashed = 0;

void makeLibrary(const QString &folder)
{
    g_library = bench::makeLibrary(folder, bench::FixtureShape::oneCollection(Files));
    QDir().mkpath(myDB::TempDir(g_library));
    db::Connection connection;
    connection.openPath(g_library);
    db::Recordset rows;
    rows.open(QStringLiteral("select ID, ext from file where type = 'FIL' order by ID"), connection,
              db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    QRandomGenerator random(19);
    QByteArray previous;
    for (int j = 0; !rows.isEOF(); rows.moveNext(), ++j) {
        QByteArray data;
        if (j % 2 == 1 && j / 2 < Pairs) {
            data = previous;
        } else {
            data.resize(1024 + random.bounded(31 * 1024));
            random.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
        }
        QFile f(myDB::StoredCopyPath(g_library, rows.value(0).toString().trimmed(),
                                     rows.value(1).toString()));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        g_bytes += data.size();
        previous = data;
    }
    rows.close();
    connection.close();
    ::sync();
}

void BM_FindXargsSha256sum(benchmark::State &state)
{
    const QString command = QStringLiteral("find '%1' -type f -print0 | xargs -0 sha256sum "
                                           ">/dev/null")
                                .arg(myDB::TempDir(g_library));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int rc = QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        g_baselineSeconds = std::min(g_baselineSeconds, clock.nsecsElapsed() / 1e9);
        if (rc != 0)
            state.SkipWithError("find | xargs sha256sum failed");
    }
}

void BM_FindDuplicates(benchmark::State &state)
{
    db::Connection connection;
    connection.openPath(g_library);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const collections::DuplicateLibrary library =
            collections::readDuplicateCandidates(connection, g_library);
        const double read = clock.nsecsElapsed() / 1e9;
        const collections::DuplicateScanResult result =
            collections::findDuplicates(library.candidates);
        const double total = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        g_readSeconds = std::min(g_readSeconds, read);
        g_findSeconds = std::min(g_findSeconds, total - read);
        g_totalSeconds = std::min(g_totalSeconds, total);
        g_hashed = result.filesHashed;
        if (result.groups.size() != size_t(Pairs) || !result.skipped.empty())
            state.SkipWithError("the finder did not find exactly the duplicate pairs");
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_duplicates-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    makeLibrary(work.path());
    std::printf("setup: %d files, %d duplicate pairs, %.1f MB of stored copies\n", Files, Pairs,
                g_bytes / 1e6);

    // Both read the copies from the page cache: the first baseline run warms it.
    benchmark::RegisterBenchmark("find | xargs sha256sum", BM_FindXargsSha256sum)
        ->Iterations(4)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("find duplicates (read candidates + compare)", BM_FindDuplicates)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The read of a library of 100,000 items (FixtureShape::large, no stored copies needed) in
    // the window's slices: the longest slice is the longest the window waits.
    const QString large =
        bench::makeLibrary(work.path() + QStringLiteral("/large"), bench::FixtureShape::large());
    double longestStep = 0;
    double readTotal = 0;
    int steps = 0;
    {
        db::Connection connection;
        connection.openPath(large);
        collections::DuplicateCandidateReader reader(connection, large);
        for (bool done = false; !done; ++steps) {
            QElapsedTimer clock;
            clock.start();
            done = reader.step();
            const double seconds = clock.nsecsElapsed() / 1e9;
            longestStep = std::max(longestStep, seconds);
            readTotal += seconds;
        }
        std::printf("100,000 items: %zu candidates read in %d steps, %.1f ms in all, longest "
                    "step %.1f ms\n",
                    reader.take().candidates.size(), steps, readTotal * 1e3, longestStep * 1e3);
    }

    std::printf("best find | xargs sha256sum: %.3f s\n", g_baselineSeconds);
    std::printf("best candidates read (user-interface thread): %.1f ms\n", g_readSeconds * 1e3);
    std::printf("best comparison (worker): %.3f s, %lld of %d copies read\n", g_findSeconds,
                static_cast<long long>(g_hashed), Files);
    std::printf("best find duplicates: %.3f s (%.0f items/s)\n", g_totalSeconds,
                Files / g_totalSeconds);
    std::printf("peak memory: %.1f MB\n", bench::peakRssBytes() / 1e6);
    std::printf("ratio to find | xargs sha256sum: %.2f\n", g_totalSeconds / g_baselineSeconds);
    return 0;
}
