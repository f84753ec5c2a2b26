// "Compact" of a library of 100,000 items through compactdb::compactLibrary (the code the
// library properties dialog runs: the connection closed, VACUUM INTO the scratch file, its flush,
// quick_check and row counts, the swap keeping the old database as backup, the connection opened
// again), against a bare VACUUM INTO of the same file followed by the flush of the new file, in
// the same run.
//
// The library is generated once (FixtureShape::large(), then a tenth of its files deleted, so
// that compaction has free pages to drop); each timed run starts from a fresh flushed copy of it
// with its page cache warm. The scratch file lies in the same temporary folder as the library,
// as the system's temporary folder does by default. After each run everything is flushed.
//
// Output: Google Benchmark's table, the best times, the sizes before and after, peak memory, and
// the last line "ratio to VACUUM INTO: R" (best "Compact" over best VACUUM INTO + flush).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "store/LibraryMaintenance.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

using namespace zelvik;

namespace {

QString g_work;
QString g_library;
double g_compactSeconds = std::numeric_limits<double>::max();
double g_vacuumSeconds = std::numeric_limits<double>::max();
qint64 g_compactedBytes = 0;

// A fresh copy of the generated library, with its temporary directory.
QString freshCopy(const QString &name)
{
    const QString path = g_work + u'/' + name;
    QFile::remove(compactdb::backupPath(path));
    bench::copyLibrary(g_library, path);
    QDir().mkpath(myDB::TempDir(path));
    return path;
}

void BM_Compact(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy(QStringLiteral("compact.mdb"));
        LibraryRegister libraries;
        const qint16 libIdx = libraries.add(path);
        const QString scratch = compactdb::scratchPath(g_work + u'/');
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const compactdb::Outcome outcome = compactdb::compactLibrary(libraries, libIdx, scratch);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        g_compactSeconds = std::min(g_compactSeconds, seconds);
        g_compactedBytes = QFileInfo(path).size();
        if (!outcome.succeeded())
            state.SkipWithError("the compaction failed");
        libraries.closeAll();
        ::sync();
        state.ResumeTiming();
    }
}

void BM_VacuumInto(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy(QStringLiteral("vacuum.mdb"));
        const QByteArray target = QFile::encodeName(g_work + QStringLiteral("/vacuum-into.mdb"));
        ::unlink(target.constData());
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, ("VACUUM INTO '" + target + "'").constData(), nullptr, nullptr,
                              nullptr);
        sqlite3_close(db);
        const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            rc = SQLITE_IOERR;
        if (fd >= 0)
            ::close(fd);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        g_vacuumSeconds = std::min(g_vacuumSeconds, seconds);
        if (rc != SQLITE_OK)
            state.SkipWithError("VACUUM INTO failed");
        ::sync();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_compact-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    g_work = work.path();
    QElapsedTimer setup;
    setup.start();
    const bench::FixtureShape shape = bench::FixtureShape::large();
    g_library = bench::makeLibrary(g_work, shape);
    {
        db::Connection connection;
        connection.openPath(g_library);
        // Every tenth file gone: pages for the compaction to drop.
        connection.execute(QStringLiteral("DELETE FROM FileRelation WHERE ChildID IN (SELECT ID "
                                          "FROM file WHERE type = 'FIL' AND ID % 10 = 0)"));
        connection.execute(QStringLiteral("DELETE FROM file WHERE type = 'FIL' AND ID % 10 = 0"));
    }
    ::sync();
    const qint64 before = QFileInfo(g_library).size();
    std::printf("setup: library of %d items (a tenth of its files deleted), %.1f MB, %.1f s\n",
                shape.items, before / 1e6, setup.elapsed() / 1e3);

    const int runs = 5;
    benchmark::RegisterBenchmark("VACUUM INTO + flush", BM_VacuumInto)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Compact", BM_Compact)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("library: %.1f MB before, %.1f MB compacted\n", before / 1e6,
                g_compactedBytes / 1e6);
    std::printf("best VACUUM INTO + flush: %.3f s\n", g_vacuumSeconds);
    std::printf("best Compact: %.3f s\n", g_compactSeconds);
    std::printf("peak memory: %.1f MB\n", bench::peakRssBytes() / 1e6);
    std::printf("ratio to VACUUM INTO: %.2f\n", g_compactSeconds / g_vacuumSeconds);
    return 0;
}
