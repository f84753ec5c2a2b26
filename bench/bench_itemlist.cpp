// The item list at the size it must handle: a collection of 100,000 files among 1,000 collections
// (links written in shuffled order, as after years of imports; realistic field sizes), selected in
// details view with the four default columns ("name", "status", "ext", "FileSize"), through the
// real main window (node selection: the item query, the filter, the fill, the icons). The
// baseline, timed in the same run, is the sqlite3 command line printing the same query to
// /dev/null.
//
// Measured first, in a fresh process: the FIRST fill (nothing warm in the list), as the time from
// the node click to the first screen painted and to the whole list, with the longest gap between
// two event-loop turns. Then repeated fills, sorting the listed items by a header click, leaving
// the collection (selecting a small one), a refill after renaming the selected item and a refill
// after one new item (a note added, then the window's one refresh, as New Note does). Memory: the
// list's own bytes (records, texts, key table, order, sort values) against the bytes of the texts
// it shows, and the heap the first fill took beyond the empty list.
//
// Prints as its last lines "ratio to sqlite3: R" (fastest fill against the fastest sqlite3 run;
// goal at most 1.0) and "refill after one new item: T ms" (fastest; goal at most 100),
// after "refill after one new item, an item selected: T ms" (its summary finds its row again).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "browse/ItemList.h"
#include "shell/MainFrame.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "shell/services/QtDesktop.h"
#include "shell/services/Settings.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace zelvik;

constexpr int ListedFiles = 100000;
const bench::FixtureShape Shape = bench::FixtureShape::bigCollectionAmong(ListedFiles, 1000);
// Files and child collections of collection 100.
const int ItemCount = Shape.filesIn(0) + Shape.childCollections(0);
const QString CollectionId = QStringLiteral("100");
const QString SmallCollectionId = QStringLiteral("101");

// Answers every prompt without a window and counts them (a fill must show none).
class SilentPrompts : public Prompts
{
public:
    int shown = 0;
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
    int showModal(QDialog &) override { return 0; }
};

struct World
{
    QTemporaryDir dir;
    QString library;
    SilentPrompts prompts;
    QtDesktop desktop;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MainFrame> frame;
    frmMain *main = nullptr;
    TreeNode node;
    TreeNode smallNode;
    qint64 dataBytes = 0;
};
World *g_world = nullptr;

// Wall and CPU times of one measured step. The machine is shared, so the figures compared are the
// fastest run of each (the least disturbed), and CPU times are kept beside them.
struct Timing
{
    int runs = 0;
    double wallSum = 0;
    double wallMin = 1e9;
    double cpuMin = 1e9;
    void add(double wall, double cpu)
    {
        ++runs;
        wallSum += wall;
        wallMin = std::min(wallMin, wall);
        cpuMin = std::min(cpuMin, cpu);
    }
    double mean() const { return runs ? wallSum / runs : 0; }
};
Timing g_fill;
Timing g_again;
Timing g_sqlite;
Timing g_sort;
Timing g_refill;
Timing g_rows;
Timing g_unsorted;
Timing g_leave;
Timing g_newItem;
Timing g_newItemSelected;
size_t g_listHeapBytes = 0;
size_t g_listBytes = 0;
size_t g_textBytes = 0;
double g_firstScreen = 0;
double g_firstWhole = 0;
double g_firstGap = 0;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// User + system time of the waited-for child processes so far.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

QString itemQuery()
{
    return QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = "
                          "FileRelation.ChildID WHERE delFlag = 0 and ParentID =") +
           CollectionId;
}

// Empties the list and drops rs, as closing the library would.
void emptyList(frmMain &m)
{
    m.closeRs();
    m.FreshLV(TreeNode());
    QApplication::processEvents();
}

// The first fill of this process: the click, the list filled (the model holds every row), the
// first screen painted. The fill is one pass on the user-interface thread, so the longest gap
// between two event-loop turns is the click's whole handling.
void BM_FirstFill(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    for (auto _ : state) {
        QApplication::processEvents();
        const size_t before = heapInUse();
        const auto start = Clock::now();
        m.selectNode(g_world->node);
        const double whole = seconds(Clock::now() - start);
        QApplication::processEvents(); // lays the rows out and paints the first screen
        const double screen = seconds(Clock::now() - start);
        state.SetIterationTime(screen);
        g_listHeapBytes = heapInUse() - before;
        g_listBytes = m.lvListView->memoryBytes();
        g_textBytes = m.lvListView->textBytes();
        g_firstWhole = whole;
        g_firstScreen = screen;
        g_firstGap = whole;
        if (m.lvListView->Count() != ItemCount)
            state.SkipWithError("the list does not hold every item");
    }
}

void BM_SelectCollection(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    for (auto _ : state) {
        emptyList(m);
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.selectNode(g_world->node);
        QApplication::processEvents(); // the view lays the rows out and paints
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_fill.add(elapsed, threadCpuSeconds() - cpu);
        if (m.lvListView->Count() != ItemCount)
            state.SkipWithError("the list does not hold every item");
    }
}

// Selecting the collection while its 100,000 items are listed: the fill also drops the old items.
void BM_SelectCollectionAgain(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    if (m.lvListView->Count() != ItemCount)
        m.selectNode(g_world->node);
    for (auto _ : state) {
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.selectNode(g_world->node);
        QApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_again.add(elapsed, threadCpuSeconds() - cpu);
    }
}

// For the figures only: the same fill with the list's sorting off, which shows the list control's
// sort (by the shown texts, at the end of the fill) apart from the rest.
void BM_FillWithoutSort(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    ListView &list = *m.lvListView;
    for (auto _ : state) {
        emptyList(m);
        list.setSorted(false);
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.selectNode(g_world->node);
        QApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_unsorted.add(elapsed, threadCpuSeconds() - cpu);
        list.setSorted(true);
    }
}

// The engine's share of a fill: the same query walked once, reading the fields the list shows.
void BM_ReadRowsOnly(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    for (auto _ : state) {
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        db::Recordset rs;
        rs.open(itemQuery(), m.Connection(0));
        const int fields[] = {
            rs.fieldIndex(QStringLiteral("ID")),      rs.fieldIndex(QStringLiteral("ParentID")),
            rs.fieldIndex(QStringLiteral("type")),    rs.fieldIndex(QStringLiteral("ext")),
            rs.fieldIndex(QStringLiteral("status")),  rs.fieldIndex(QStringLiteral("name")),
            rs.fieldIndex(QStringLiteral("FileSize"))};
        qint64 rows = 0;
        for (; !rs.isEOF(); rs.moveNext()) {
            for (const int field : fields)
                benchmark::DoNotOptimize(rs.value(field));
            ++rows;
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_rows.add(elapsed, threadCpuSeconds() - cpu);
        if (rows != ItemCount)
            state.SkipWithError("wrong row count");
    }
}

void BM_Sqlite3Baseline(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const double cpu = childCpuSeconds();
        const auto start = Clock::now();
        process.start(QStringLiteral("sqlite3"), {g_world->library, itemQuery()});
        process.waitForFinished(-1);
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        const double childCpu = childCpuSeconds() - cpu;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        g_sqlite.add(elapsed, childCpu);
    }
}

void BM_SortByHeader(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    if (m.lvListView->Count() != ItemCount)
        m.selectNode(g_world->node);
    int column = 1;
    for (auto _ : state) {
        // name (flipping direction), ext, size, name ...: every click sorts.
        column = column == 1 ? 3 : column == 3 ? 4 : 1;
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.itemList()->columnClicked(column);
        QApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_sort.add(elapsed, threadCpuSeconds() - cpu);
    }
}

void BM_RefillAfterRename(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    ListView &list = *m.lvListView;
    if (list.Count() != ItemCount)
        m.selectNode(g_world->node);
    // The selected item sits in the middle of the list and of rs.
    const QString id = QString::number(100 + ItemCount / 2);
    const ListItem target = list.find(myDB::ItemKey(0, id, CollectionId));
    if (target.isNull()) {
        state.SkipWithError("no item to rename");
        return;
    }
    list.setSelectedItem(target);
    int round = 0;
    for (auto _ : state) {
        myDB::RenameItem(m.Connection(0), id, QStringLiteral("renamed %1").arg(++round));
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.rs->requery();
        m.FreshLV(m.tvTreeView->SelectedItem());
        QApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_refill.add(elapsed, threadCpuSeconds() - cpu);
        if (list.SelectedItem().isNull())
            state.SkipWithError("the selection was lost");
    }
}

// Leaving the listed 100,000 items for a small collection: the old items go.
void BM_LeaveCollection(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    for (auto _ : state) {
        state.PauseTiming();
        m.selectNode(g_world->node);
        QApplication::processEvents();
        state.ResumeTiming();
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.selectNode(g_world->smallNode);
        QApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_leave.add(elapsed, threadCpuSeconds() - cpu);
        if (m.lvListView->Count() >= ItemCount)
            state.SkipWithError("the small collection was not listed");
    }
}

// New Note's refresh: a note added to the listed collection, then the window's one refresh
// (rs re-run, the list refilled). With range(0) = 1 an item in the middle of the list is
// selected: the refresh keeps it and shows its summary again (finding its row in rs).
void BM_RefillAfterNewItem(benchmark::State &state)
{
    frmMain &m = *g_world->main;
    ListView &list = *m.lvListView;
    const bool selecting = state.range(0) == 1;
    Timing &timing = selecting ? g_newItemSelected : g_newItem;
    m.selectNode(g_world->node);
    QApplication::processEvents();
    QString selectedKey;
    if (selecting) {
        const ListItem middle = list.ListItems(list.Count() / 2);
        list.setSelectedItem(middle);
        selectedKey = middle.Key();
    }
    // Names never used before in either run: a name equal to a listed one sorts by the query's
    // order alone, which the short refresh leaves to a full refill.
    static int round = 0;
    for (auto _ : state) {
        const QString id =
            myDB::NewItem(m.Connection(0), CollectionId, QStringLiteral("new note %1").arg(++round),
                          QStringLiteral("NOT"), QString());
        const int before = list.Count();
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        m.RefreshList();
        QApplication::processEvents();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        timing.add(elapsed, threadCpuSeconds() - cpu);
        if (list.Count() != before + 1 || list.find(myDB::ItemKey(0, id, CollectionId)).isNull())
            state.SkipWithError("the new item is not listed");
        if (selecting && (list.SelectedItem().isNull() || list.SelectedItem().Key() != selectedKey))
            state.SkipWithError("the selection was lost");
    }
}

BENCHMARK(BM_FirstFill)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCollection)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCollectionAgain)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWithoutSort)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRowsOnly)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Baseline)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByHeader)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillAfterRename)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaveCollection)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
// Last: it adds items to the listed collection.
BENCHMARK(BM_RefillAfterNewItem)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtWarningMsg && !message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The bytes of the rows' data: the query's output of the sqlite3 command line.
qint64 rowDataBytes(const World &world)
{
    const QString out = world.dir.filePath(QStringLiteral("rows.txt"));
    QProcess process;
    process.setStandardOutputFile(out);
    process.start(QStringLiteral("sqlite3"), {world.library, itemQuery()});
    process.waitForFinished(-1);
    return QFileInfo(out).size();
}

bool setUp(World &world)
{
    world.library = bench::makeLibrary(world.dir.path(), Shape);
    world.dataBytes = rowDataBytes(world);
    Prompts::setInstance(&world.prompts);
    APIStuff::setInstance(&world.desktop);
    const QString ini = world.dir.filePath(QStringLiteral("zelvik.conf"));
    world.settings = std::make_unique<Settings>(ini);
    world.settings->saveSetting(QStringLiteral("ViewMode"), QStringLiteral("3"));
    world.frame = std::make_unique<MainFrame>();
    world.main = &world.frame->main();
    world.main->Form_Load(world.frame.get(), *world.settings);
    world.frame->show();
    if (!world.main->AddLibrary(world.library, {}))
        return false;
    world.node = world.main->tvTreeView->find(myDB::NodeKey(0, CollectionId));
    world.smallNode = world.main->tvTreeView->find(myDB::NodeKey(0, SmallCollectionId));
    return !world.node.isNull() && !world.smallNode.isNull() &&
           world.main->lvListView->View() == ListView::Report;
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
            std::printf("%s: fastest %.1f ms (mean %.1f ms, CPU %.1f ms)\n", what, t.wallMin * 1000,
                        t.mean() * 1000, t.cpuMin * 1000);
    };
    std::printf("items listed: %d\n", ItemCount);
    std::printf("first fill: click to first screen %.1f ms, click to whole list %.1f ms, longest "
                "gap between event-loop turns %.1f ms\n",
                g_firstScreen * 1000, g_firstWhole * 1000, g_firstGap * 1000);
    line("fill of 100,000 items (select the collection)", g_fill);
    line("fill replacing the 100,000 listed items", g_again);
    line("the same fill with the list's sorting off", g_unsorted);
    line("engine alone: the query walked, the shown fields read", g_rows);
    line("sort by a header click", g_sort);
    line("refill after a rename (rs re-run, FreshLV, summary)", g_refill);
    line("leaving the collection (a small one selected)", g_leave);
    line("refill after one new item (RefreshList)", g_newItem);
    line("the same with an item selected (its summary shown again)", g_newItemSelected);
    line("sqlite3 printing the same query", g_sqlite);
    if (g_textBytes > 0)
        std::printf("list memory: %.1f MB (%.0f bytes per item), of it the shown texts %.1f MB; "
                    "beyond the texts / texts: %.2f\n",
                    double(g_listBytes) / (1024.0 * 1024.0), double(g_listBytes) / ItemCount,
                    double(g_textBytes) / (1024.0 * 1024.0),
                    double(g_listBytes - std::min(g_listBytes, g_textBytes)) / double(g_textBytes));
    if (g_fill.runs > 0) {
        std::printf("items per second: %.0f\n", ItemCount / g_fill.wallMin);
        std::printf("first fill's heap (list and rs): %.1f MB (%.0f bytes per row); rows' data "
                    "as sqlite3 prints it: %.1f MB; ratio %.2f\n",
                    double(g_listHeapBytes) / (1024.0 * 1024.0),
                    double(g_listHeapBytes) / ItemCount,
                    double(world.dataBytes) / (1024.0 * 1024.0),
                    double(g_listHeapBytes) / double(world.dataBytes));
    }
    if (g_refill.runs > 0 && g_fill.runs > 0 && g_again.runs > 0)
        std::printf("refill after a rename / fill: %.2f; / fill replacing the list: %.2f\n",
                    g_refill.wallMin / g_fill.wallMin, g_refill.wallMin / g_again.wallMin);
    std::printf("messages shown: %d\n", world.prompts.shown);
    std::printf("peak RSS: %.1f MB\n", double(bench::peakRssBytes()) / (1024.0 * 1024.0));

    world.main->Form_Unload();
    world.frame.reset();
    Prompts::setInstance(nullptr);
    APIStuff::setInstance(nullptr);
    if (g_newItemSelected.runs > 0)
        std::printf("refill after one new item, an item selected: %.1f ms\n",
                    g_newItemSelected.wallMin * 1000);
    if (g_fill.runs > 0 && g_sqlite.runs > 0) {
        std::printf("CPU ratio to sqlite3: %.2f\n", g_fill.cpuMin / g_sqlite.cpuMin);
        std::printf("ratio to sqlite3: %.2f\n", g_fill.wallMin / g_sqlite.wallMin);
    }
    if (g_newItem.runs > 0)
        std::printf("refill after one new item: %.1f ms\n", g_newItem.wallMin * 1000);
    return 0;
}
