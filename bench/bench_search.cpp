// The search dialog over a library of 100,000 items (1,000 collections, 99,000 files, 150,000
// links): "Current Library" with a name fragment, a quality and an import date range, through
// the real main window, timed from pressing "Search" to the list filled (the query built, rs
// opened and its first row read, the tree node selected, FreshLV, the view laid out). The
// baseline, timed in the same run, is the sqlite3 command line running the same SQL (the Jet
// text the search ran, translated as the engine translates it) on the same file, printing to
// /dev/null.
//
// Prints at the end "ratio to sqlite3: R" (goal: at most 1.5).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "metadata/frmSearch.h"
#include "shell/MainFrame.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "shell/services/QtDesktop.h"
#include "shell/services/Settings.h"
#include "store/engine/Connection.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace zelvik;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Fills the search dialog and presses "Search" (the clock starts at the press); every other
// prompt is answered without a window and counted (a search must show none).
class SearchPrompts : public Prompts
{
public:
    int shown = 0;
    Clock::time_point pressed;
    MsgResult message(const MessageRequest &request) override
    {
        ++shown;
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return MsgResult::OK;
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
    int showModal(QDialog &dialog) override
    {
        auto *search = qobject_cast<frmSearch *>(&dialog);
        if (!search)
            return 0;
        search->CriteriaTxt[0]->setText(QStringLiteral("report"));
        search->comboQual->setCurrentIndex(search->comboQual->findText(QStringLiteral("Good")));
        search->comboDate->setCurrentIndex(
            search->comboDate->findText(QStringLiteral("Import Date")));
        search->dtFrom->setDate(QDate(2015, 1, 1));
        search->dtTo->setDate(QDate(2022, 12, 31));
        pressed = Clock::now();
        search->cmdSearch->click();
        return search->result();
    }
};

struct World
{
    QTemporaryDir dir;
    QString library;
    SearchPrompts prompts;
    QtDesktop desktop;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MainFrame> frame;
    frmMain *main = nullptr;
    QAction *search = nullptr;
    QString jetSql; // the search's query as the dialog ran it
    QString sql;    // the same, as SQLite runs it
    int listed = 0;
};
World *g_world = nullptr;

struct Timing
{
    int runs = 0;
    double wallSum = 0;
    double wallMin = 1e9;
    void add(double wall)
    {
        ++runs;
        wallSum += wall;
        wallMin = std::min(wallMin, wall);
    }
    double mean() const { return runs ? wallSum / runs : 0; }
};
Timing g_search;
Timing g_sqlite;
Timing g_query;

// Empties the list and drops rs, so that each search starts from an empty list.
void emptyList(frmMain &m)
{
    m.closeRs();
    m.FreshLV(TreeNode());
    QApplication::processEvents();
}

void BM_Search(benchmark::State &state)
{
    World &world = *g_world;
    frmMain &m = *world.main;
    for (auto _ : state) {
        emptyList(m);
        m.tvTreeView->setSelectedItem(m.tvTreeView->find(myDB::NodeKey(0, myDB::RootId)));
        world.search->trigger();
        QApplication::processEvents(); // the view lays the rows out and paints
        const double elapsed = seconds(Clock::now() - world.prompts.pressed);
        state.SetIterationTime(elapsed);
        g_search.add(elapsed);
        if (m.lvListView->Count() != world.listed || world.listed == 0)
            state.SkipWithError("the list does not hold the rows sqlite3 counts");
    }
}

// For the figures only: the engine's share, the same Jet text opened and walked to its end.
void BM_QueryOnly(benchmark::State &state)
{
    World &world = *g_world;
    for (auto _ : state) {
        const auto start = Clock::now();
        db::Recordset rs;
        rs.open(world.jetSql, world.main->Connection(0));
        int rows = 0;
        for (; !rs.isEOF(); rs.moveNext())
            ++rows;
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_query.add(elapsed);
        if (rows != world.listed)
            state.SkipWithError("wrong row count");
    }
}

void BM_Sqlite3Baseline(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const auto start = Clock::now();
        process.start(QStringLiteral("sqlite3"), {g_world->library, g_world->sql});
        process.waitForFinished(-1);
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        g_sqlite.add(elapsed);
    }
}

BENCHMARK(BM_Search)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryOnly)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Baseline)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtWarningMsg && !message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int sqliteCount(const World &world)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"),
                  {world.library, QStringLiteral("SELECT count(*) FROM (") + world.sql + u')'});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toInt();
}

bool setUp(World &world)
{
    world.library = bench::makeLibrary(world.dir.path(), bench::FixtureShape::large());
    QDir().mkpath(myDB::TempDir(world.library)); // opened without a message
    Prompts::setInstance(&world.prompts);
    APIStuff::setInstance(&world.desktop);
    world.settings = std::make_unique<Settings>(world.dir.filePath(QStringLiteral("zelvik.conf")));
    world.settings->saveSetting(QStringLiteral("ViewMode"), QStringLiteral("3"));
    world.frame = std::make_unique<MainFrame>();
    world.main = &world.frame->main();
    world.main->Form_Load(world.frame.get(), *world.settings);
    world.frame->show();
    if (!world.main->AddLibrary(world.library, {}))
        return false;
    world.search = world.main->findChild<QAction *>(QStringLiteral("mnuEditSearch"));
    if (!world.search)
        return false;
    // One search, untimed, for the SQL it runs and the rows it lists.
    db::Connection &connection = world.main->Connection(0);
    world.main->tvTreeView->setSelectedItem(
        world.main->tvTreeView->find(myDB::NodeKey(0, myDB::RootId)));
    connection.setSqlLog(true);
    world.search->trigger();
    QApplication::processEvents();
    for (const QString &text : connection.executedSql()) {
        if (text.startsWith(QLatin1String("SELECT * FROM File INNER JOIN"))) {
            world.jetSql = text;
            world.sql = db::translateJetSql(text);
        }
    }
    connection.setSqlLog(false);
    world.listed = world.main->lvListView->Count();
    std::printf("search SQL (as SQLite runs it): %s\n", qPrintable(world.sql));
    const int counted = sqliteCount(world);
    std::printf("rows listed: %d; rows sqlite3 counts: %d\n", world.listed, counted);
    return !world.sql.isEmpty() && counted == world.listed;
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World world;
    if (!setUp(world)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto line = [](const char *what, const Timing &t) {
        if (t.runs > 0)
            std::printf("%s: fastest %.1f ms (mean %.1f ms)\n", what, t.wallMin * 1000,
                        t.mean() * 1000);
    };
    line("search, from pressing the button to the list filled", g_search);
    line("engine alone: the query opened and walked", g_query);
    line("sqlite3 running the same SQL", g_sqlite);
    std::printf("messages shown: %d\n", world.prompts.shown);
    std::printf("peak RSS: %.1f MB\n", double(bench::peakRssBytes()) / (1024.0 * 1024.0));

    world.main->Form_Unload();
    world.frame.reset();
    Prompts::setInstance(nullptr);
    APIStuff::setInstance(nullptr);
    if (g_search.runs > 0 && g_sqlite.runs > 0)
        std::printf("ratio to sqlite3: %.2f\n", g_search.wallMin / g_sqlite.wallMin);
    return 0;
}
