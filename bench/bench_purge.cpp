// Emptying a recycle bin of 10,000 deleted files with their stored copies through
// collections::Purger (the code "Empty the Recycle Bin" runs), against `rm -r` of those stored
// copies plus the bare SQLite deletes of the same rows (one prepared statement each for the link
// and the item, in one transaction), in the same run on the same file system.
//
// The library: one collection (ID 100) of 10,000 files (FixtureShape::oneCollection), each with
// a 4 KiB stored copy, every link under 100 in the recycle bin. Each run, timed or baseline,
// starts from a fresh copy of that library and of its temporary directory.
//
// Output: Google Benchmark's table, the best times, peak memory, and the last line
// "ratio to rm + deletes: R" (the purge's best time over the baseline's best time).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "collections/Purger.h"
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
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

using namespace zelvik;

namespace {

constexpr int Files = 10000;

QString g_work;
QString g_source;
std::vector<collections::PurgeEntry> g_entries;
double g_purgeSeconds = std::numeric_limits<double>::max();
double g_baselineSeconds = std::numeric_limits<double>::max();

void makeSource()
{
    g_source = bench::makeLibrary(g_work + QStringLiteral("/src"),
                                  bench::FixtureShape::oneCollection(Files));
    QDir().mkpath(myDB::TempDir(g_source));
    db::Connection connection;
    connection.openPath(g_source);
    const QByteArray data(4096, 'x');
    db::Recordset rows;
    rows.open(QStringLiteral("select ID, ext from file where type = 'FIL'"), connection,
              db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    for (; !rows.isEOF(); rows.moveNext()) {
        const QString id = rows.value(0).toString().trimmed();
        QFile f(myDB::StoredCopyPath(g_source, id, rows.value(1).toString()));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        g_entries.push_back({QStringLiteral("100"), id});
    }
    rows.close();
    connection.execute(
        QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ParentID = 100"));
    connection.close();
    ::sync();
}

// A fresh copy of the source library and its stored copies; returns its path.
QString freshLibrary(int run)
{
    const QString path = g_work + QStringLiteral("/run%1.mdb").arg(run);
    bench::copyLibrary(g_source, path);
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), myDB::TempDir(g_source),
                                                 myDB::TempDir(path)}) != 0)
        qFatal("cp -r failed");
    ::sync();
    return path;
}

void BM_RmAndDeletes(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshLibrary(1000 + run++);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
        sqlite3_stmt *link = nullptr;
        sqlite3_stmt *item = nullptr;
        ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_prepare_v2(db, "DELETE FROM FileRelation WHERE ParentID=? AND ChildID=?",
                                      -1, &link, nullptr) == SQLITE_OK;
        ok = ok &&
             sqlite3_prepare_v2(db, "DELETE FROM file WHERE ID=?", -1, &item, nullptr) == SQLITE_OK;
        for (const collections::PurgeEntry &e : g_entries) {
            if (!ok)
                break;
            sqlite3_bind_int64(link, 1, e.parentId.toLongLong());
            sqlite3_bind_int64(link, 2, e.itemId.toLongLong());
            ok = sqlite3_step(link) == SQLITE_DONE;
            sqlite3_reset(link);
            sqlite3_bind_int64(item, 1, e.itemId.toLongLong());
            ok = ok && sqlite3_step(item) == SQLITE_DONE;
            sqlite3_reset(item);
        }
        sqlite3_finalize(link);
        sqlite3_finalize(item);
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        ok = ok && QProcess::execute(QStringLiteral("rm"),
                                     {QStringLiteral("-r"), myDB::TempDir(path)}) == 0;
        g_baselineSeconds = std::min(g_baselineSeconds, clock.nsecsElapsed() / 1e9);
        if (!ok)
            state.SkipWithError("rm -r or the deletes failed");
    }
}

void BM_Purge(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshLibrary(run++);
        db::Connection connection;
        connection.openPath(path);
        collections::Purger purger(connection, path);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const collections::PurgeResult result = purger.purge(g_entries);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        g_purgeSeconds = std::min(g_purgeSeconds, seconds);
        if (result.failures != 0 || result.itemsRemoved != Files)
            state.SkipWithError("the purge did not remove every item");
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_purge-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    g_work = work.path();
    makeSource();
    std::printf("setup: %d deleted files with 4 KiB stored copies\n", int(g_entries.size()));

    benchmark::RegisterBenchmark("rm -r of the stored copies + bare SQLite deletes",
                                 BM_RmAndDeletes)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("empty the recycle bin (Purger)", BM_Purge)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("best rm -r + deletes: %.3f s\n", g_baselineSeconds);
    std::printf("best purge: %.3f s (%.0f entries/s)\n", g_purgeSeconds, Files / g_purgeSeconds);
    std::printf("peak memory: %.1f MB\n", bench::peakRssBytes() / 1e6);
    std::printf("ratio to rm + deletes: %.2f\n", g_purgeSeconds / g_baselineSeconds);
    return 0;
}
