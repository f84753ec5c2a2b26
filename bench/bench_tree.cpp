// Building a library's tree branch (AddRootNode through FreshTv, the real code path: one static
// result set walked twice, batched tree updates) for a library of 10,000 collections nested six
// levels deep beside 100,000 files that are not nodes, for one of 100 collections, and for a
// library of 100,000 items (1,000 collections nested three levels, realistic fields) whose
// 150,000 links were written in shuffled order, as years of imports, copies and moves leave them
// (opened once by the program before, so that it carries the statistics an opening gives it;
// the plan SQLite picks for the branch query is printed). The baseline, measured in the same run,
// is the bare sqlite3 command line reading the same query's rows to /dev/null. Then the start-up
// (frmMain's load inside its frame, shown) with three of the large libraries in "LibLoaded".
//
// Prints at the end: nodes per second and the ratio to the sqlite3 baseline for each library
// (goal: at most 3), the start-up time (goal: under 2 s) and the peak RSS.

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "shell/MainFrame.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "shell/services/QtDesktop.h"
#include "shell/services/QtPrompts.h"
#include "shell/services/Settings.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using zelvik::bench::FixtureShape;

// The query of the branch, in the dialect the sqlite3 shell speaks.
const char *const BranchSql =
    "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID "
    "WHERE type = 'REC'  or type ='GRO' or type = 'SER'";

FixtureShape largeSpec()
{
    // Fan-out 5: 5 + 25 + 125 + 625 + 3125 collections fill five levels, the rest the sixth.
    FixtureShape shape;
    shape.collections = 10000;
    shape.items = 10000 + 100000;
    shape.links = shape.items;
    shape.fanout = 5;
    shape.seed = 7;
    return shape;
}

FixtureShape smallSpec()
{
    FixtureShape shape;
    shape.collections = 100;
    shape.items = 100 + 1000;
    shape.links = shape.items;
    shape.fanout = 5;
    shape.seed = 7;
    return shape;
}

FixtureShape shuffledSpec()
{
    FixtureShape shape = FixtureShape::large();
    shape.shuffledLinks = true;
    return shape;
}

struct Libraries
{
    QTemporaryDir dir;
    QString large;
    QString small;
    QString shuffled;
    Libraries()
    {
        large = zelvik::bench::makeLibrary(dir.path(), largeSpec());
        small = zelvik::bench::makeLibrary(dir.path(), smallSpec());
        shuffled = zelvik::bench::makeLibrary(dir.path(), shuffledSpec());
        zelvik::db::Connection opening; // renews the statistics of the template
        opening.openPath(shuffled);
    }
    QString path(int64_t which) const { return which == 2 ? shuffled : which ? large : small; }
    static std::string name(int64_t which)
    {
        return which == 2 ? "shuffled" : which ? "large" : "small";
    }
};

Libraries &libraries()
{
    static Libraries libs;
    return libs;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::map<std::string, double> g_seconds; // mean seconds per run, by measurement
std::map<std::string, int> g_nodes;
std::map<std::string, double> g_openSeconds; // AddLibrary: the opening and the first build
std::map<std::string, std::string> g_plan;   // EXPLAIN QUERY PLAN of the branch query

void record(const std::string &name, double elapsed, int runs)
{
    g_seconds[name] += elapsed / runs;
}

// The bare command line, reading every row of the query and writing it to /dev/null.
void BM_Sqlite3Baseline(benchmark::State &state)
{
    const QString path = libraries().path(state.range(0));
    const std::string name = "sqlite3 " + Libraries::name(state.range(0));
    for (auto _ : state) {
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        const auto start = Clock::now();
        sqlite.start(QStringLiteral("sqlite3"), {path, QString::fromLatin1(BranchSql)});
        if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        record(name, elapsed, int(state.max_iterations));
    }
}

// The plan SQLite picks for the branch query on `db`, its steps joined by " / ".
std::string queryPlan(sqlite3 *db)
{
    std::string plan;
    sqlite3_stmt *stmt = nullptr;
    const std::string sql = std::string("EXPLAIN QUERY PLAN ") + BranchSql;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plan += (plan.empty() ? "" : " / ") +
                    std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    }
    sqlite3_finalize(stmt);
    return plan;
}

// FreshTv("0;"): the branch removed and built again from the database.
void BM_BuildBranch(benchmark::State &state)
{
    const QString path = libraries().path(state.range(0));
    const std::string name = "branch " + Libraries::name(state.range(0));
    zelvik::MainFrame frame;
    zelvik::frmMain &main = frame.main();
    frame.show();
    const auto opening = Clock::now();
    if (!main.AddLibrary(path, {})) {
        state.SkipWithError("library did not open");
        return;
    }
    g_openSeconds[name] = seconds(Clock::now() - opening);
    g_plan[name] = queryPlan(main.Connection(0).handle());
    const int nodes = main.tvTreeView->Count();
    for (auto _ : state) {
        const auto start = Clock::now();
        main.FreshTv(QStringLiteral("0;"));
        QCoreApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        record(name, elapsed, int(state.max_iterations));
    }
    g_nodes[name] = nodes;
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["nodes"] = nodes;
}

// frmMain's load in its frame, shown and painted, with three large libraries to open.
void BM_StartupThreeLargeLibraries(benchmark::State &state)
{
    QTemporaryDir work;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << zelvik::bench::copyLibrary(libraries().large,
                                            work.path() + QStringLiteral("/lib%1.mdb").arg(i));
        // Without its temporary directory the opening would stop at a warning.
        QDir().mkpath(zelvik::myDB::TempDir(paths.last()));
    }
    for (auto _ : state) {
        const QString ini = work.path() + QStringLiteral("/zelvik.conf");
        QFile::remove(ini);
        {
            zelvik::Settings settings(ini);
            settings.saveSetting(QStringLiteral("LibLoaded"), paths.join(u';') + u';');
        }
        zelvik::Settings settings(ini);
        const auto start = Clock::now();
        {
            zelvik::MainFrame frame;
            frame.main().Form_Load(&frame, settings);
            frame.show();
            QCoreApplication::processEvents();
            const double elapsed = seconds(Clock::now() - start);
            state.SetIterationTime(elapsed);
            record("start-up", elapsed, int(state.max_iterations));
            if (frame.main().LIB_CNT() != 3)
                state.SkipWithError("libraries did not open");
            frame.main().Form_Unload();
        }
    }
}

BENCHMARK(BM_Sqlite3Baseline)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBranch)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupThreeLargeLibraries)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg &&
        !message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zelvik::QtPrompts prompts;
    zelvik::Prompts::setInstance(&prompts);
    zelvik::QtDesktop desktop;
    zelvik::APIStuff::setInstance(&desktop);
    libraries(); // generated before anything is measured
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char *size : {"large", "small", "shuffled"}) {
        const std::string branch = std::string("branch ") + size;
        const std::string sqlite = std::string("sqlite3 ") + size;
        if (!g_seconds.count(branch) || !g_seconds.count(sqlite))
            continue;
        std::printf("%s library: %d nodes in %.1f ms, %.0f nodes per second; sqlite3 %.1f ms; "
                    "ratio to sqlite3: %.2f\n",
                    size, g_nodes[branch], g_seconds[branch] * 1000,
                    g_nodes[branch] / g_seconds[branch], g_seconds[sqlite] * 1000,
                    g_seconds[branch] / g_seconds[sqlite]);
        std::printf("%s library: opening and first build %.1f ms; plan: %s\n", size,
                    g_openSeconds[branch] * 1000, g_plan[branch].c_str());
    }
    if (g_seconds.count("start-up"))
        std::printf("start-up with three large libraries: %.0f ms\n", g_seconds["start-up"] * 1000);
    std::printf("peak RSS: %.1f MB\n", double(zelvik::bench::peakRssBytes()) / (1024.0 * 1024.0));
    zelvik::APIStuff::setInstance(nullptr);
    zelvik::Prompts::setInstance(nullptr);
    return 0;
}
