// Copy of a collection of 10,000 files with their stored copies into another library through
// collections::ItemCopier (the code the copy window runs), against `cp -r` of those stored copies
// followed by one `sync`, on the same file system in the same run; and the time the collection
// picker takes to open over a main tree of 10,000 collections.
//
// The source: a library with one collection (ID 100) of 10,000 files (FixtureShape::
// oneCollection), each with a stored copy of 4 to 64 KiB drawn from a fixed seed. Each timed copy
// starts from a fresh copy of the template with its temporary directory, each cp from a fresh
// target; the source copies are in the page cache. After each run everything is flushed.
//
// Output: Google Benchmark's table (files/s, MB/s), then the best times, the picker's opening
// time, peak memory, and the last line "ratio to cp -r + sync: R" (the copy's best time over
// the best time of cp -r + sync).

#include "BenchSupport.h"
#include "FixtureGenerator.h"
#include "collections/ItemCopier.h"
#include "collections/frmSelGp.h"
#include "shell/controls/TreeView.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QApplication>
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
constexpr int PickerCollections = 10000;

struct Source
{
    QString library;
    qint64 files = 0;
    qint64 bytes = 0;
};

// Stored copies for every file item of `library`, of random sizes.
Source makeSource(const QString &folder)
{
    Source source;
    source.library = bench::makeLibrary(folder, bench::FixtureShape::oneCollection(Files));
    const QString tmp = myDB::TempDir(source.library);
    QDir().mkpath(tmp);
    std::mt19937_64 random(20240102);
    std::uniform_int_distribution<qint64> sizes(4 * 1024, 64 * 1024);
    db::Connection connection;
    connection.openPath(source.library);
    db::Recordset rows;
    rows.open(QStringLiteral("select ID, ext from file where type = 'FIL'"), connection,
              db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    for (; !rows.isEOF(); rows.moveNext()) {
        const qint64 size = sizes(random);
        QByteArray data(size, Qt::Uninitialized);
        auto *words = reinterpret_cast<quint64 *>(data.data());
        for (qint64 i = 0; i < size / 8; ++i)
            words[i] = random();
        QFile f(myDB::StoredCopyPath(source.library, rows.value(0).toString(),
                                     rows.value(1).toString()));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
            qFatal("cannot write %s", qPrintable(f.fileName()));
        ++source.files;
        source.bytes += size;
    }
    ::sync();
    return source;
}

// Lets events run before each item, as the copy window does.
struct WindowLike : collections::CopyObserver
{
    void itemStarting() override
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
};

struct Results
{
    double cpSyncSeconds = std::numeric_limits<double>::max();
    double copySeconds = std::numeric_limits<double>::max();
    double pickerMs = std::numeric_limits<double>::max();
};

Source g_source;
QString g_work;
Results g_results;

void setRates(benchmark::State &state)
{
    state.counters["files/s"] = benchmark::Counter(
        double(g_source.files) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(
        double(g_source.bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CpRSync(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = g_work + QStringLiteral("/cp%1").arg(run++);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        int rc = QProcess::execute(QStringLiteral("cp"),
                                   {QStringLiteral("-r"), myDB::TempDir(g_source.library), target});
        if (rc == 0)
            rc = QProcess::execute(QStringLiteral("sync"), {});
        g_results.cpSyncSeconds = std::min(g_results.cpSyncSeconds, clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (rc != 0)
            state.SkipWithError("cp -r or sync failed");
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

void BM_Copy(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = g_work + QStringLiteral("/dst%1.mdb").arg(run++);
        bench::copyLibrary(bench::templatePath(), path);
        QDir().mkpath(myDB::TempDir(path));
        ::sync();
        {
            db::Connection source;
            source.openPath(g_source.library);
            db::Connection destination;
            destination.openPath(path);
            WindowLike observer;
            collections::ItemCopier copier(source, g_source.library, destination, path, &observer);
            state.ResumeTiming();
            QElapsedTimer clock;
            clock.start();
            const collections::CopyResult result =
                copier.copyItems({QStringLiteral("100")}, QStringLiteral("0"));
            const double seconds = clock.nsecsElapsed() / 1e9;
            state.PauseTiming();
            g_results.copySeconds = std::min(g_results.copySeconds, seconds);
            if (result.failure)
                state.SkipWithError(qPrintable(result.failure->message()));
            else if (result.copied != g_source.files + 1)
                state.SkipWithError("the copy counted a different number of items");
        }
        ::sync();
        state.ResumeTiming();
    }
    setRates(state);
}

// A main tree of one library with 10,000 collections (ten per collection, four levels), its
// recycle bin and lost-items collection; the picker built from it and shown.
void BM_PickerOpens(benchmark::State &state)
{
    TreeView mainTree;
    mainTree.setSorted(true);
    {
        TreeView::UpdateGuard batch(mainTree);
        mainTree.Add({}, TreeRelation::Last, QStringLiteral("0ID 0"), QStringLiteral("Library"))
            .setTag(QStringLiteral("GRO"));
        mainTree
            .Add(QStringLiteral("0ID 0"), TreeRelation::Child, QStringLiteral("0ID 2"),
                 QStringLiteral("Recycle Bin"))
            .setTag(QStringLiteral("REC"));
        for (int k = 0; k < PickerCollections; ++k) {
            const QString parent =
                k < 10 ? QStringLiteral("0ID 0") : myDB::NodeKey(0, qint64(100 + k / 10 - 1));
            mainTree
                .Add(parent, TreeRelation::Child, myDB::NodeKey(0, qint64(100 + k)),
                     QStringLiteral("Collection %1").arg(k))
                .setTag(QStringLiteral("GRO"));
        }
    }
    mainTree.setSelectedItem(mainTree.Nodes(myDB::NodeKey(0, qint64(100 + 5000))));
    LibraryRegister libraries;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            frmSelGp picker(mainTree, libraries);
            picker.Form_Load();
            picker.show();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            g_results.pickerMs = std::min(g_results.pickerMs, clock.nsecsElapsed() / 1e6);
            if (picker.tv->Count() != PickerCollections + 1)
                state.SkipWithError("the picker offers a different number of collections");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_copy-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    g_work = work.path();
    QElapsedTimer setup;
    setup.start();
    g_source = makeSource(g_work);
    std::printf("setup: %lld files, %.1f MB, %.1f s\n", static_cast<long long>(g_source.files),
                g_source.bytes / 1e6, setup.elapsed() / 1e3);

    const int runs = 3;
    benchmark::RegisterBenchmark("cp -r of the stored copies, then sync", BM_CpRSync)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("copy of the collection into another library", BM_Copy)
        ->Iterations(runs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("picker over 10,000 collections opens", BM_PickerOpens)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Results &r = g_results;
    const double mb = g_source.bytes / 1e6;
    const double none = std::numeric_limits<double>::max();
    // A figure whose benchmark was filtered out is said to be missing, not printed as a time.
    const auto seconds = [&](const char *what, double value) {
        if (value == none)
            std::printf("best %s: not run\n", what);
        else
            std::printf("best %s: %.2f s (%.0f files/s, %.0f MB/s)\n", what, value,
                        g_source.files / value, mb / value);
    };
    seconds("cp -r + sync", r.cpSyncSeconds);
    seconds("copy", r.copySeconds);
    if (r.pickerMs == none)
        std::printf("picker opens over %d collections in: not run\n", PickerCollections);
    else
        std::printf("picker opens over %d collections in: %.1f ms\n", PickerCollections,
                    r.pickerMs);
    std::printf("peak memory: %.1f MB\n", bench::peakRssBytes() / 1e6);
    if (r.copySeconds != none && r.cpSyncSeconds != none)
        std::printf("ratio to cp -r + sync: %.2f\n", r.copySeconds / r.cpSyncSeconds);
    return 0;
}
