// Start-up of the real program (the built zelvik, offscreen) with three libraries registered in
// its settings, each of 101,000 items: 1,000 collections nested three levels and 100,000 files
// with realistic fields, their 150,000 links written in shuffled order (as years of imports,
// copies and moves leave them). The saved node is the collection that holds all 100,000 files of
// the last library, and the saved item one of them: the start-up lists the node again and
// selects the item. ZELVIK_QUIT_AFTER_START ends the program through its normal unload once its
// event loop runs; the time is the whole process, from its start until it has exited, and the
// settings it writes at the unload must name the same node and item (so the list was filled).
//
// Measured in the same run:
// - the program with no library (Qt, the window, the settings): the fixed part of any start;
// - the first start on libraries that were never analysed (no planner statistics, as older
//   builds made them; the opening analyses them);
// - later starts (the libraries as the first start left them).
// Each start's peak RSS comes from wait4(). ZELVIK_BENCH_PROGRAM names another build of the
// program to start instead (to compare builds on the same libraries).
//
// Prints each figure and ends with "start-up with three 100,000-item libraries: T s" (later
// starts, median; goal under 1 s).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "shell/services/Settings.h"
#include "store/Naming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using zelvik::bench::FixtureShape;

constexpr int LibraryCount = 3;
constexpr int ListedFiles = 100000;

FixtureShape startupShape()
{
    FixtureShape shape;
    shape.collections = 1000;
    shape.items = 1000 + ListedFiles;
    shape.links = shape.items + ListedFiles / 2;
    shape.fanout = 10;
    shape.seed = 11;
    shape.shuffledLinks = true;
    shape.allInFirst = true;
    return shape;
}

struct Fixture
{
    QTemporaryDir dir;
    QString generated; // without planner statistics
    Fixture()
    {
        generated = zelvik::bench::makeLibrary(dir.path(), startupShape());
        sqlite3 *db = nullptr;
        const bool dropped = sqlite3_open_v2(QFile::encodeName(generated).constData(), &db,
                                             SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                             sqlite3_exec(db, "DROP TABLE IF EXISTS sqlite_stat1", nullptr, nullptr,
                                          nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!dropped)
            throw std::runtime_error("cannot drop the statistics of the fixture");
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

struct Start
{
    double seconds = 0;
    long peakRssKiB = 0;
    bool ok = false;
    QString failure;
};

// A home of its own for one start: settings naming the libraries, the saved node and item.
class Home
{
public:
    explicit Home(const QStringList &libraries)
    {
        for (const char *sub : {"config/zelvik", "data", "cache", "runtime"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        zelvik::Settings settings(settingsPath());
        QString loaded;
        for (const QString &path : libraries)
            loaded += path + u';';
        settings.saveSetting(QStringLiteral("LibLoaded"), loaded);
        if (!libraries.isEmpty()) {
            const qint16 last = qint16(libraries.size() - 1);
            const FixtureShape shape = startupShape();
            const QString node = QString::number(shape.collectionId(0));
            const QString item = QString::number(shape.fileId(ListedFiles / 2));
            m_nodeKey = zelvik::myDB::NodeKey(last, node);
            m_itemKey = zelvik::myDB::ItemKey(last, item, node);
            settings.saveSetting(QStringLiteral("SaveLibFile"), libraries.last());
            settings.saveSetting(QStringLiteral("SaveNodeKey"), m_nodeKey);
            settings.saveSetting(QStringLiteral("SavelistItemKey"), m_itemKey);
        }
    }

    QString path() const { return m_dir.path(); }
    QString settingsPath() const
    {
        return m_dir.filePath(QStringLiteral("config/zelvik/zelvik.conf"));
    }

    // The node and item written back at the unload are those the start-up selected.
    QString checkSelection() const
    {
        if (m_nodeKey.isEmpty())
            return {};
        zelvik::Settings settings(settingsPath());
        const QString node = settings.getSetting(QStringLiteral("SaveNodeKey"));
        const QString item = settings.getSetting(QStringLiteral("SaveListItemKey"));
        if (node != m_nodeKey || item != m_itemKey)
            return QStringLiteral("the start-up did not select the saved node and item (node '%1', "
                                  "item '%2')")
                .arg(node, item);
        return {};
    }

private:
    QTemporaryDir m_dir;
    QString m_nodeKey;
    QString m_itemKey;
};

// Runs the program once in `home` and waits for its end.
Start runProgram(const Home &home)
{
    Start start;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        for (const char *drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "XDG_",
                                 "QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS=", "ZELVIK_"}) {
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        }
        env.push_back(entry);
    skip:;
    }
    const std::string root = home.path().toStdString();
    env.push_back("HOME=" + root);
    env.push_back("XDG_CONFIG_HOME=" + root + "/config");
    env.push_back("XDG_DATA_HOME=" + root + "/data");
    env.push_back("XDG_CACHE_HOME=" + root + "/cache");
    env.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + root + "/no-bus");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("ZELVIK_QUIT_AFTER_START=1");
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const QByteArray other = qgetenv("ZELVIK_BENCH_PROGRAM");
    const std::string program = other.isEmpty() ? ZELVIK_PROGRAM_PATH : other.toStdString();
    const std::string log = root + "/output.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};

    pid_t pid = 0;
    const auto begin = Clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        start.failure = QStringLiteral("cannot start %1").arg(QString::fromStdString(program));
        return start;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        start.failure = QStringLiteral("lost the program");
        return start;
    }
    start.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    start.peakRssKiB = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile output(QString::fromStdString(log));
        output.open(QIODevice::ReadOnly);
        start.failure = QStringLiteral("the program failed (status %1): %2")
                            .arg(status)
                            .arg(QString::fromUtf8(output.readAll()));
        return start;
    }
    start.failure = home.checkSelection();
    start.ok = start.failure.isEmpty();
    return start;
}

// Copies of the generated library, flushed, so that no start pays for writing them.
QStringList freshLibraries(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < LibraryCount; ++i)
        paths << zelvik::bench::copyLibrary(fixture().generated,
                                            folder + QStringLiteral("/library%1.mdb").arg(i));
    for (const QString &path : paths)
        QDir().mkpath(zelvik::myDB::TempDir(path));
    return paths;
}

std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, long> g_peakKiB;

void measure(benchmark::State &state, const std::string &name, const Home &home)
{
    const Start start = runProgram(home);
    if (!start.ok) {
        state.SkipWithError(start.failure.toStdString().c_str());
        return;
    }
    state.SetIterationTime(start.seconds);
    g_seconds[name].push_back(start.seconds);
    g_peakKiB[name] = std::max(g_peakKiB[name], start.peakRssKiB);
}

void BM_StartupNoLibrary(benchmark::State &state)
{
    for (auto _ : state) {
        const Home home({});
        measure(state, "no library", home);
    }
}

// Every start on new copies of the libraries that were never analysed.
void BM_StartupFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work;
        const Home home(freshLibraries(work.path()));
        state.ResumeTiming();
        measure(state, "first", home);
    }
}

// One start to renew what the opening renews, then the starts that are measured.
void BM_StartupAgain(benchmark::State &state)
{
    QTemporaryDir work;
    const QStringList libraries = freshLibraries(work.path());
    {
        const Home home(libraries);
        const Start start = runProgram(home);
        if (!start.ok) {
            state.SkipWithError(start.failure.toStdString().c_str());
            return;
        }
    }
    for (auto _ : state) {
        const Home home(libraries);
        measure(state, "again", home);
    }
}

BENCHMARK(BM_StartupNoLibrary)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupFirst)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupAgain)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto generating = Clock::now();
    fixture(); // generated before anything is measured
    const double generated = std::chrono::duration<double>(Clock::now() - generating).count();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("library: %d items, %d listed in the saved node, %.1f MB (generated in %.1f s)\n",
                startupShape().items, ListedFiles,
                double(QFile(fixture().generated).size()) / (1024.0 * 1024.0), generated);
    const std::pair<const char *, const char *> figures[] = {
        {"no library", "start-up with no library"},
        {"first", "first start-up, libraries never analysed"},
        {"again", "start-up with the libraries as the first start left them"}};
    for (const auto &[key, text] : figures) {
        if (!g_seconds.count(key))
            continue;
        const std::vector<double> &runs = g_seconds[key];
        std::printf("%s: median %.3f s, fastest %.3f s (%zu runs), peak RSS %.1f MB\n", text,
                    median(runs), *std::min_element(runs.begin(), runs.end()), runs.size(),
                    double(g_peakKiB[key]) / 1024.0);
    }
    if (g_seconds.count("again"))
        std::printf("start-up with three 100,000-item libraries: %.3f s\n",
                    median(g_seconds["again"]));
    return 0;
}
