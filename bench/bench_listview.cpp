// The list control at the size the item list must handle: 100,000 items with a text and three
// sub-items, filled in one batch, shown in details view, sorted by a sub-item both ways. The
// baseline, measured in the same run, builds the same strings into a std::vector<QString> and
// std::sorts the sort column both ways. Also the tree's two-pass branch build at two sizes, to
// show it grows linearly.
//
// Prints at the end: "ratio to vector sort: R" (goal: at most 5) and "bytes per item beyond
// strings: B" (goal: under 300; heap bytes in use, measured with mallinfo2, minus what the same
// strings take in the baseline vector), and the peak RSS.

#include "BenchSupport.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"

#include <QApplication>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zelvik::ListItem;
using zelvik::ListView;

constexpr int ItemCount = 100000;
const char *const Extensions[] = {"pdf", "txt", "doc", "odt", "html", "png", "xls", "zip"};

quint64 mix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

struct Row
{
    QString key;
    QString text;
    QString ext;
    QString size;
    QString date;
    int extIndex;
};

// The strings of item i, the same for the list and the baseline.
Row makeRow(int i)
{
    const quint64 h = mix(quint64(i));
    Row row;
    row.key = QLatin1String("0ID ") + QString::number(i + 10) + QLatin1Char(' ') +
              QString::number(int(h % 97));
    row.text = QLatin1String(h & 1 ? "Report on " : "notes about ") + QString::number(h % 100003);
    row.extIndex = int((h >> 8) % 8);
    row.ext = QLatin1String(Extensions[row.extIndex]);
    row.size = QString::number(int((h >> 16) % 50000)) + QLatin1String(" KB");
    row.date = QLatin1String("2024-") + QString::number(1 + int((h >> 32) % 12)) +
               QLatin1Char('-') + QString::number(1 + int((h >> 40) % 28));
    return row;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double g_baselineSeconds = 0;
int g_baselineRuns = 0;
double g_listSeconds = 0;
int g_listRuns = 0;
double g_stringBytesPerItem = 0;
double g_listBytesPerItem = 0;

void BM_VectorOfStringsBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t heapBefore = heapInUse();
        const auto start = Clock::now();
        std::vector<QString> strings;
        strings.reserve(size_t(ItemCount) * 5);
        for (int i = 0; i < ItemCount; ++i) {
            Row row = makeRow(i);
            strings.push_back(std::move(row.key));
            strings.push_back(std::move(row.text));
            strings.push_back(std::move(row.ext));
            strings.push_back(std::move(row.size));
            strings.push_back(std::move(row.date));
        }
        const size_t heapAfter = heapInUse();
        std::vector<QString> column;
        column.reserve(ItemCount);
        for (int i = 0; i < ItemCount; ++i)
            column.push_back(strings[size_t(i) * 5 + 3]);
        std::sort(column.begin(), column.end());
        std::sort(column.begin(), column.end(), std::greater<QString>());
        benchmark::DoNotOptimize(column.data());
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_baselineSeconds += elapsed;
        ++g_baselineRuns;
        g_stringBytesPerItem = double(heapAfter - heapBefore) / ItemCount;
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

void BM_ListViewFillShowSort(benchmark::State &state)
{
    zelvik::ImageList small;
    zelvik::ImageList large(QSize(32, 32));
    QStringList iconKeys;
    for (const char *ext : Extensions) {
        iconKeys << QLatin1String("*.") + QLatin1String(ext);
        small.Add(iconKeys.last(), QIcon());
        large.Add(iconKeys.last(), QIcon());
    }
    const QString tag = QStringLiteral("FIL");
    for (auto _ : state) {
        const size_t heapBefore = heapInUse();
        const auto start = Clock::now();
        auto *list = new ListView;
        list->setSmallIcons(&small);
        list->setIcons(&large);
        list->ColumnHeadersAdd(QStringLiteral("name"), QStringLiteral("name"), 3000);
        list->ColumnHeadersAdd(QStringLiteral("ext"), QStringLiteral("ext"), 800);
        list->ColumnHeadersAdd(QStringLiteral("FileSize"), QStringLiteral("FileSize"), 1200);
        list->ColumnHeadersAdd(QStringLiteral("ImportDate"), QStringLiteral("ImportDate"), 1500);
        list->setView(ListView::Report);
        list->setMultiSelect(true);
        list->resize(800, 600);
        list->show();
        {
            ListView::UpdateGuard batch(*list);
            list->reserve(ItemCount);
            for (int i = 0; i < ItemCount; ++i) {
                const Row row = makeRow(i);
                const QString &icon = iconKeys[row.extIndex];
                const ListItem item = list->Add(row.key, row.text, icon, icon);
                item.setSubItems(1, row.ext);
                item.setSubItems(2, row.size);
                item.setSubItems(3, row.date);
                item.setTag(tag);
            }
        }
        QCoreApplication::processEvents();
        list->detailsView()->viewport()->repaint();
        list->setSortKey(2);
        list->setSorted(true);
        list->detailsView()->viewport()->repaint();
        list->setSortOrder(1);
        list->detailsView()->viewport()->repaint();
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        g_listSeconds += elapsed;
        ++g_listRuns;
        g_listBytesPerItem = double(heapInUse() - heapBefore) / ItemCount;
        if (list->ListItems(1).SubItems(2) < list->ListItems(ItemCount).SubItems(2))
            state.SkipWithError("not sorted descending");
        delete list;
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

// Two passes as a library branch is built: every node at the top level, then each moved under
// its parent (a random earlier node); in one batch (second argument 1) or node by node.
void BM_TreeTwoPassBuild(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool batched = state.range(1) != 0;
    for (auto _ : state) {
        zelvik::TreeView tree;
        tree.setSorted(true);
        tree.resize(300, 600);
        tree.show();
        {
            if (batched)
                tree.beginUpdate();
            for (int i = 0; i < count; ++i) {
                const zelvik::TreeNode node = tree.Add();
                node.setKey(QLatin1String("0ID ") + QString::number(i));
                node.setText(QLatin1String("Collection ") +
                             QString::number(mix(quint64(i)) % 9973));
            }
            for (int i = 1; i < count; ++i) {
                const int parent = int(mix(quint64(i) + 7) % quint64(i));
                tree.Nodes(QLatin1String("0ID ") + QString::number(i))
                    .setParent(tree.Nodes(QLatin1String("0ID ") + QString::number(parent)));
            }
            if (batched)
                tree.endUpdate();
        }
        QCoreApplication::processEvents();
        tree.view()->viewport()->repaint();
        benchmark::DoNotOptimize(tree.Count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_VectorOfStringsBaseline)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewFillShowSort)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeTwoPassBuild)
    ->Args({2000, 1})
    ->Args({8000, 1})
    ->Args({2000, 0})
    ->Args({8000, 0})
    ->Unit(benchmark::kMillisecond);

// The offscreen platform warns on every shown window that it cannot propagate size hints.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && !message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_baselineRuns > 0 && g_listRuns > 0) {
        const double baseline = g_baselineSeconds / g_baselineRuns;
        const double list = g_listSeconds / g_listRuns;
        std::printf("list fill+show+sort both ways: %.1f ms, %.0f items per second\n", list * 1000,
                    ItemCount / list);
        std::printf("vector build+sort both ways: %.1f ms\n", baseline * 1000);
        std::printf("ratio to vector sort: %.2f\n", list / baseline);
        std::printf("string bytes per item: %.0f; list bytes per item: %.0f\n",
                    g_stringBytesPerItem, g_listBytesPerItem);
        std::printf("bytes per item beyond strings: %.0f\n",
                    g_listBytesPerItem - g_stringBytesPerItem);
    }
    std::printf("peak RSS: %.1f MB\n", double(zelvik::bench::peakRssBytes()) / (1024.0 * 1024.0));
    return 0;
}
