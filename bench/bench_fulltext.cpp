// The content index over a library of 100,000 file items of mixed types (70% plain text, 10%
// HTML, 10% ODT, 10% PDF; about 1 KB of words each), their stored copies written by the
// generator.
//
// 1. Indexing: the background indexer (LibraryIndexer, the window's own code path) indexes the
//    whole library from nothing while the event loop of this thread runs a list query of the
//    library every 5 ms, as the window would; printed: the throughput in MB/s of stored copies
//    read, and the longest gap between two turns of the event loop (goal: under 100 ms).
// 2. Search (a fragment in 100 items, and one in 10): Content('fragment') through the search
// dialog's condition builder and a result set
//    on the item query (opened and walked, as the list fill does), against the bare FTS5 query
//    of the same fragment on the same file, timed in the same run. Goals: under 50 ms, and
//    within 1.5x the bare query.
//
// Prints at the end "ratio to bare FTS5: R".

#include "BenchSupport.h"
#include "browse/ItemQuery.h"
#include "fulltext/LibraryIndexer.h"
#include "metadata/SearchCondition.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace zelvik;
using Clock = std::chrono::steady_clock;

// IDs run from 100 to 100 + kItems - 1, that is 100 to 100,099; generate() assigns them and
// BM_Indexing draws its random list queries from the same range, so both must change together.
constexpr int kItems = 100000;
// Must not occur in the vocabulary of words(), or the searches would list more items than World
// counts and skip with an error.
const char *const kNeedle = "zanzibarquartz"; // in every 1,000th item: 100 listed
const char *const kRare = "quetzalmarimba";   // in every 10,000th item: 10 listed

// Collects seconds over every pass that shares the object, so two registrations of one benchmark
// add to one mean. The start value of min is no real time: print it only when runs > 0.
struct Timing
{
    int runs = 0;
    double sum = 0;
    double min = 1e9;
    void add(double s)
    {
        ++runs;
        sum += s;
        min = std::min(min, s);
    }
    double mean() const { return runs ? sum / runs : 0; }
};

// Shared by the set-up and all benchmarks. dir is declared first and therefore destroyed last, so
// the connection is closed before the temporary folder is removed. bare is a raw handle that main
// closes by hand.
struct World
{
    QTemporaryDir dir;
    QString library;
    qint64 bytes = 0;
    // needles and rare are counted while the items are written, and are the row counts the
    // searches must return: 100 and 10 for 100,000 items.
    int needles = 0;
    int rare = 0;
    std::unique_ptr<db::Connection> connection;
    sqlite3 *bare = nullptr;
};
// Google Benchmark calls plain functions, so they reach the library through this pointer; main
// sets it before running them.
World *g_world = nullptr;
Timing g_content, g_bare, g_translated, g_rareContent, g_rareBare;

// Builds count words, each a vocabulary entry with a number from 0 to 999 attached (such as
// "budget417"), twelve to a line. All randomness comes from the caller's generator, so a fixed
// seed gives the same text on each run. With 110 words the last index is 109, and 109 % 12 is 1,
// so the text ends in a space and a fragment appended to it stands as its own word.
QString words(QRandomGenerator &random, int count)
{
    static const char *vocabulary[] = {
        "report",          "budget",  "quarter", "analysis", "café",     "Übersicht",
        "résumé",          "project", "meeting", "customer", "deadline", "invoice",
        "Zusammenfassung", "données", "отчёт",   "бюджет",   "contract", "review",
        "strategy",        "growth",  "risk",    "market",   "sales",    "plan"};
    QString out;
    for (int i = 0; i < count; ++i) {
        out += QString::fromUtf8(vocabulary[random.bounded(int(std::size(vocabulary)))]);
        out += QString::number(random.bounded(1000));
        out += i % 12 == 11 ? u'\n' : u' ';
    }
    return out;
}

// Writes a one-page PDF by hand: five objects, then a cross-reference table with their byte
// offsets, then the trailer. Nothing is compressed, so the offsets are simply the output's size as
// each object begins.
QByteArray pdf(const QString &text)
{
    // The page's text is a single-byte string, so characters outside Latin-1, such as the Cyrillic
    // words, are replaced here. The PDF copies therefore hold less searchable text than the other
    // types.
    QByteArray t = text.toLatin1();
    // Backslashes and parentheses have a meaning inside a PDF string in parentheses; left in, they
    // could end the string early or escape the next character.
    t.replace("\\", "").replace("(", "").replace(")", "").replace("\n", " ");
    const QByteArray stream = "BT /F1 10 Tf 20 700 Td (" + t + ") Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
        "/Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended. The header is 9 bytes long, so object 1 gets offset
        // 9 and the table entry 0000000009.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Six entries: the reserved free entry 0 and the five objects. The format fixes each entry at
    // 20 bytes including its end of line, which is why the space before the newline must stay.
    out += "xref\n0 6\n0000000000 65535 f \n";
    for (const qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // /Size counts entry 0 too, so it has to grow with the object list, as does the "0 6" above.
    // startxref gives the offset of the word "xref", from which a reader finds everything else.
    out +=
        "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Writes a zip archive holding just content.xml, with the whole text in one paragraph. Returns
// false when the archive cannot be opened, filled or written.
bool odt(const QString &path, const QString &text)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
        "<text:p>" +
        text.toHtmlEscaped().toUtf8() +
        "</text:p></office:text></office:body>"
        "</office:document-content>";
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    // The last argument 0 leaves the buffer with the caller. libzip does not copy it and reads it
    // only in zip_close, so content has to live until then.
    zip_source_t *s = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
    // to free. zip_discard then drops the archive without writing it.
    if (!s || zip_file_add(z, "content.xml", s, 0) < 0) {
        zip_source_free(s);
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// Copies the template database, then writes each item's stored copy and its two rows directly
// through SQLite, without the engine. No index is built here: that is left for BM_Indexing to
// measure.
bool generate(World &w)
{
    w.library = w.dir.filePath(QStringLiteral("fulltext.mdb"));
    if (!QFile::copy(QStringLiteral(ZELVIK_TEMPLATE_PATH), w.library))
        return false;
    // QFile::copy carries over the template's permissions, so a read-only template would give a
    // library that cannot be written.
    QFile::setPermissions(w.library, QFile::ReadOwner | QFile::WriteOwner);
    const QString tmp = myDB::TempDir(w.library);
    QDir().mkpath(tmp);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(w.library).constData(), &db) != SQLITE_OK)
        return false;
    // One transaction around all 200,000 inserts; otherwise SQLite would commit after each
    // statement and the set-up would take far longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item = nullptr;
    sqlite3_stmt *link = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO file (ID, name, type, ext, FileSize, linknum, status) "
                       "VALUES (?1, ?2, 'FIL', ?3, ?4, 1, 0)",
                       -1, &item, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (0, ?1, 0)",
                       -1, &link, nullptr);
    QRandomGenerator random(19);
    for (int i = 0; i < kItems; ++i) {
        const qint64 id = 100 + i;
        QString text = words(random, 110);
        // Needle items have i % 10 == 0 and rare ones i % 10 == 5, so both fragments fall only
        // into plain text files and no item holds both. The searches thus count correctly without
        // depending on the HTML, ODT or PDF readers.
        if (i % 1000 == 0) {
            text += QString::fromLatin1(kNeedle);
            ++w.needles;
        }
        if (i % 10000 == 5) {
            text += u' ' + QString::fromLatin1(kRare);
            ++w.rare;
        }
        // The last digit of i picks the type: 0 to 6 text, 7 HTML, 8 ODT, 9 PDF, which gives the
        // 70/10/10/10 mix exactly.
        const int kind = i % 10;
        const QString ext = kind < 7    ? QStringLiteral("txt")
                            : kind == 7 ? QStringLiteral("html")
                            : kind == 8 ? QStringLiteral("odt")
                                        : QStringLiteral("pdf");
        const QString path = myDB::StoredCopyPath(w.library, QString::number(id), ext);
        if (ext == u"odt") {
            if (!odt(path, text))
                return false;
        } else {
            QByteArray bytes =
                ext == u"pdf" ? pdf(text)
                : ext == u"html"
                    ? "<html><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>"
                    : text.toUtf8();
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return false;
        }
        // Read back from the disk because an ODT's compressed size is known only once its archive
        // is closed.
        const qint64 size = QFileInfo(path).size();
        w.bytes += size;
        const QByteArray name = QByteArray("document ") + QByteArray::number(i);
        const QByteArray e = ext.toUtf8();
        sqlite3_bind_int64(item, 1, id);
        sqlite3_bind_text(item, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 3, e.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(item, 4, size);
        sqlite3_step(item);
        // A statement must be reset after a step before new values can be bound to it for the next
        // item.
        sqlite3_reset(item);
        sqlite3_bind_int64(link, 1, id);
        sqlite3_step(link);
        sqlite3_reset(link);
    }
    // Both statements have to be finalized before sqlite3_close, which refuses to close a handle
    // with statements still open.
    sqlite3_finalize(item);
    sqlite3_finalize(link);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Indexing from nothing, with the event loop of this thread busy as the window's would be.
void BM_Indexing(benchmark::State &state)
{
    World &w = *g_world;
    for (auto _ : state) {
        // A connection of this thread's own, beside the one the benchmarks share, for the queries
        // that run while the index is written.
        db::Connection ui;
        ui.openPath(w.library);
        fulltext::LibraryIndexer indexer(w.library);
        qint64 longestGap = 0;
        qint64 longGaps = 0;
        std::vector<qint64> gaps;
        qint64 queries = 0;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QRandomGenerator random(7);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Measured from the start of one tick to the start of the next, so it includes the 5
            // ms interval and the previous tick's own query. A query held up for 40 ms shows as a
            // gap of at least 40 ms.
            const qint64 gap = sinceTick.restart();
            longestGap = std::max(longestGap, gap);
            if (gap > 100)
                ++longGaps;
            gaps.push_back(gap);
            // A list query of a few rows, as a click on an item or a refresh runs.
            db::Recordset rs;
            rs.open(QLatin1String(ItemQueryBase) + QStringLiteral("WHERE ChildID = ") +
                        QString::number(100 + random.bounded(kItems)),
                    ui, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
            for (; !rs.isEOF(); rs.moveNext())
                ++queries;
            // The tick also watches for the end: this exit makes exec() below return, so the
            // measured time runs on to the first tick that sees the indexer idle.
            if (indexer.progress().idle)
                QCoreApplication::exit(0);
        });
        const auto start = Clock::now();
        indexer.start();
        // Has to start before the first tick, since restart() needs a running timer.
        sinceTick.start();
        tick.start();
        QCoreApplication::exec();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        tick.stop();
        const fulltext::IndexProgress p = indexer.progress();
        indexer.stop();
        state.SetIterationTime(elapsed);
        if (p.failed || p.done != kItems)
            state.SkipWithError("the indexer did not index every item");
        std::printf("indexed %lld items, %.1f MB of stored copies in %.1f s: %.1f MB/s\n",
                    static_cast<long long>(p.done), double(p.bytes) / 1e6, elapsed,
                    double(p.bytes) / 1e6 / elapsed);
        // The percentiles below are read by position, so the gaps must be in ascending order.
        std::sort(gaps.begin(), gaps.end());
        // Takes the element at q * (n - 1), rounded down: for 2,001 gaps the median is element
        // 1,000. No gaps at all gives 0.
        const auto at = [&gaps](double q) {
            return gaps.empty() ? 0LL : static_cast<long long>(gaps[size_t(q * (gaps.size() - 1))]);
        };
        std::printf("longest event-loop gap while indexing: %lld ms (%lld list queries run; "
                    "gaps over 100 ms: %lld; median %lld ms, 99.9th percentile %lld ms)\n",
                    static_cast<long long>(longestGap), static_cast<long long>(queries),
                    static_cast<long long>(longGaps), at(0.5), at(0.999));
    }
}

// Argument 0 searches the fragment in 100 items, 1 the one in 10. The measured time covers
// building the condition, opening the result set, walking every row and closing it; the row count
// is checked after the clock has been read.
void BM_ContentSearch(benchmark::State &state)
{
    World &w = *g_world;
    const bool rare = state.range(0) == 1;
    Timing &timing = rare ? g_rareContent : g_content;
    const int expected = rare ? w.rare : w.needles;
    metadata::SearchCriteria criteria;
    criteria.content = QString::fromLatin1(rare ? kRare : kNeedle);
    for (auto _ : state) {
        const auto start = Clock::now();
        db::Recordset rs;
        rs.open(QLatin1String(ItemQueryBase) + QStringLiteral(" WHERE ") +
                    metadata::searchCondition({}, criteria),
                *w.connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        int rows = 0;
        for (; !rs.isEOF(); rs.moveNext())
            ++rows;
        rs.close();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        timing.add(elapsed);
        if (rows != expected)
            state.SkipWithError("the search did not list every item holding the fragment");
    }
}

void BM_BareFts5(benchmark::State &state)
{
    World &w = *g_world;
    const bool rare = state.range(0) == 1;
    Timing &timing = rare ? g_rareBare : g_bare;
    const int expected = rare ? w.rare : w.needles;
    // The double quotes make the fragment one FTS5 string, so nothing in it is read as query
    // syntax.
    const QByteArray sql = QByteArray("SELECT rowid FROM FullText WHERE FullText MATCH '\"") +
                           (rare ? kRare : kNeedle) + "\"'";
    // Preparing and finalizing are part of each timed run, as opening and closing the result set
    // are in BM_ContentSearch, so the two times can be compared.
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(w.bare, sql.constData(), -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(stmt);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        timing.add(elapsed);
        if (rows != expected)
            state.SkipWithError("the bare query did not find every item");
    }
}

// The same query text as SQLite runs it (translated), on the bare handle: what the query itself
// costs beside the bare FTS5 lookup, without the engine's result set.
void BM_TranslatedSql(benchmark::State &state)
{
    World &w = *g_world;
    metadata::SearchCriteria criteria;
    criteria.content = QString::fromLatin1(kNeedle);
    // Built once outside the loop, so neither the condition nor the translation counts in the
    // time; BM_ContentSearch pays for its condition in each run.
    const QByteArray sql =
        db::translateJetSql(QLatin1String(ItemQueryBase) + QStringLiteral(" WHERE ") +
                            metadata::searchCondition({}, criteria))
            .toUtf8();
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(w.bare, sql.constData(), -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(stmt);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        g_translated.add(elapsed);
        if (rows != w.needles)
            state.SkipWithError("the translated query did not list every item");
    }
}

// One iteration only: the index stays in the library file, so a second one would no longer start
// from nothing. The row of registrations is also the running order, and this one must stay first.
BENCHMARK(BM_Indexing)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ContentSearch)->Arg(0)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5)->Arg(0)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslatedSql)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentSearch)->Arg(1)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5)->Arg(1)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
// A second pass of the two main searches, after all the others. It adds to the same Timing
// objects, so their means cover 42 runs each, unless a filter leaves some out.
BENCHMARK(BM_ContentSearch)->Arg(0)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5)->Arg(0)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World world;
    std::printf("generating %d items ...\n", kItems);
    if (!generate(world)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    std::printf("stored copies: %.1f MB; items holding the fragments: %d and %d\n",
                double(world.bytes) / 1e6, world.needles, world.rare);
    g_world = &world;
    // The searches need the index: the indexing benchmark runs first (benchmarks run in order).
    world.connection = std::make_unique<db::Connection>();
    world.connection->openPath(world.library);
    // Opened read-only for the bare queries, which go past the engine. Each run prepares its
    // statement anew, so it sees the index written after this handle was opened.
    sqlite3_open_v2(QFile::encodeName(world.library).constData(), &world.bare, SQLITE_OPEN_READONLY,
                    nullptr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto line = [](const char *what, const Timing &t) {
        // A benchmark left out by a filter has no runs and prints no line, rather than the start
        // value of min.
        if (t.runs > 0)
            std::printf("%s: fastest %.2f ms (mean %.2f ms)\n", what, t.min * 1000,
                        t.mean() * 1000);
    };
    line("content search (condition built, result set opened and walked)", g_content);
    line("bare FTS5 query of the same fragment", g_bare);
    line("the search's SQL as SQLite runs it, on a bare handle", g_translated);
    line("content search of a fragment in 10 items", g_rareContent);
    line("bare FTS5 query of that fragment", g_rareBare);
    // Ratios compare means, not the fastest runs printed above: a mean of 12 ms against 10 ms
    // gives 1.20. Both sides must have run, or the division would be by zero.
    if (g_rareContent.runs > 0 && g_rareBare.runs > 0)
        std::printf("ratio to bare FTS5 with 10 items listed: %.2f\n",
                    g_rareContent.mean() / g_rareBare.mean());
    std::printf("peak RSS: %.1f MB\n", double(bench::peakRssBytes()) / (1024.0 * 1024.0));
    // Both handles are closed before world goes out of scope and its temporary folder is deleted.
    world.connection.reset();
    sqlite3_close(world.bare);
    if (g_content.runs > 0 && g_bare.runs > 0)
        std::printf("ratio to bare FTS5: %.2f\n", g_content.mean() / g_bare.mean()); // 100 listed
    return 0;
}
