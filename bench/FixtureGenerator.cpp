/*
 * Builds SQLite libraries of a known shape for the benchmarks. makeLibrary() checks the shape,
 * copies the template through copyLibrary(), lets writeItems() fill the copy inside one
 * transaction, then closes and flushes it. FixtureShape's methods compute by arithmetic the same
 * layout that writeItems() writes row by row, so a change to one side needs the matching change on
 * the other. The column values and the shuffle come from a single Random whose state moves on with
 * each draw, so adding, dropping or moving a draw changes the values after it. Failures leave as
 * std::runtime_error through fail().
 */
#include "FixtureGenerator.h"
#include "store/Naming.h"

#include "store/engine/Connection.h"
#include "store/engine/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zelvik::bench {

FixtureShape FixtureShape::small()
{
    // Field order: items, collections, links, seed, fanout. 100 items less 10 collections leave 90
    // files, and 150 links less 100 items make 50 second links.
    return FixtureShape{100, 10, 150, 1, 3};
}

FixtureShape FixtureShape::large()
{
    return FixtureShape{100000, 1000, 150000, 1, 10};
}

FixtureShape FixtureShape::oneCollection(int files)
{
    // The extra 1 is the collection itself. Links equal items, so extraLinks() is 0 and no file is
    // linked twice.
    return FixtureShape{files + 1, 1, files + 1, 1, 10};
}

FixtureShape FixtureShape::bigCollectionAmong(int files, int collections)
{
    const int others = 10 * (collections - 1);
    FixtureShape shape{collections + files + others, collections, collections + files + others, 1,
                       10};
    shape.packedFiles = files;
    shape.shuffledLinks = true;
    return shape;
}

// Numbers the tree level by level. With a fan-out of 3, collections 0 to 2 hang under the root,
// and k = 7 gives 7 / 3 - 1 = 1, the collection with ID 101. A parent's index is always below k,
// so the nesting has no cycles.
qint64 FixtureShape::parentOf(int k) const
{
    Q_ASSERT(k >= 0 && k < collections);
    return k < fanout ? 0 : collectionId(k / fanout - 1);
}

// Counts without a database what the link loops of writeItems() produce; both must follow the same
// distribution.
int FixtureShape::filesIn(int k) const
{
    Q_ASSERT(k >= 0 && k < collections);
    if (allInFirst) {
        if (k == 0)
            return files();
        // Not zero here: k is at least 1 and below collections, so there are two or more. The
        // first extraLinks() % others of them take one link more.
        const int others = collections - 1;
        return extraLinks() / others + (k - 1 < extraLinks() % others ? 1 : 0);
    }
    const int spread = files() - packedFiles; // linked round the collections
    // Round-robin share: each collection gets the quotient, and the first spread % collections get
    // one more. Packed files count for collection 0 alone.
    const int first =
        (k == 0 ? packedFiles : 0) + spread / collections + (k < spread % collections ? 1 : 0);
    // Second links go from file j to collection (j + C/2) % C: the files j = r (mod C).
    const int r = ((k - collections / 2) % collections + collections) % collections;
    // Inverts the shift by C/2; adding C before the second remainder is needed because % keeps the
    // sign of a negative dividend. With C = 10 and 53 second links, k = 6 gives r = 1, and 1 < 3
    // makes 5 + 1 = 6 files (1, 11, 21, 31, 41, 51); k = 2 gives r = 7 and so 5.
    const int second = extraLinks() / collections + (r < extraLinks() % collections ? 1 : 0);
    return first + second;
}

int FixtureShape::childCollections(int k) const
{
    Q_ASSERT(k >= 0 && k < collections);
    // Index of the first possible child, in 64 bits because the product can exceed int. In
    // small(), k = 2 gives 9, so 10 - 9 = 1 child; k = 3 gives 12, and the negative difference is
    // clamped to 0.
    const qint64 first = qint64(fanout) * (k + 1);
    return int(std::clamp<qint64>(collections - first, 0, fanout));
}

bool FixtureShape::isValid() const
{
    // A second link must go to another collection, so files linked twice need two collections.
    return collections >= 1 && fanout >= 1 && items >= collections && links >= items &&
           packedFiles >= 0 && packedFiles <= files() && extraLinks() <= files() &&
           (extraLinks() == 0 || collections >= 2);
}

QString templatePath()
{
    return QStringLiteral(ZELVIK_TEMPLATE_PATH);
}

namespace {

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// SplitMix64: the same numbers on every platform and library (std distributions are not).
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    // Advances the state on every call, so a value depends on how many draws came before it.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return int(next() % quint64(n)); }
    // Uses up one draw whichever way it turns out; 0 is never true and 100 always is.
    bool percent(int p) { return below(100) < p; }
    template <size_t N> const char *pick(const std::array<const char *, N> &list)
    {
        return list[size_t(below(int(N)))];
    }

private:
    quint64 m_state;
};

// The declared size must equal the number of entries: a shorter list would end in null pointers
// that pick() could return. Editing a list changes the fixture's contents but not its file name.
constexpr std::array<const char *, 40> kWords = {
    "report",   "annual",   "budget",  "minutes", "meeting", "draft",    "final",   "invoice",
    "contract", "notes",    "summary", "plan",    "project", "review",   "letter",  "proposal",
    "manual",   "guide",    "chapter", "thesis",  "paper",   "analysis", "data",    "results",
    "photo",    "holiday",  "scan",    "receipt", "tax",     "Müller",   "Größe",   "café",
    "Zürich",   "Ångström", "Łódź",    "résumé",  "agenda",  "shape",    "archive", "backup"};
constexpr std::array<const char *, 10> kExts = {"pdf", "doc",  "txt", "jpg", "png",
                                                "xls", "html", "zip", "odt", "md"};
constexpr std::array<const char *, 12> kAuthors = {
    "A. Smith", "B. Jones", "C. Brown",  "D. O'Brien", "E. Dubois", "F. Rossi",
    "G. Weiß",  "H. Novák", "I. Tanaka", "J. García",  "K. Nowak",  "L. Jensen"};
constexpr std::array<const char *, 6> kPublishers = {
    "Acme Press", "Northwind", "Self", "University", "Städtische Bibliothek", "Office"};
constexpr std::array<const char *, 8> kFolders = {"Documents", "Downloads", "Pictures", "Work",
                                                  "Archive",   "Projects",  "Scans",    "Mail"};

// Puts a space before a word only when `out` already holds text, so it can start an empty string
// or extend "Collection 1".
void appendWords(Random &random, std::string &out, int count)
{
    for (int w = 0; w < count; ++w) {
        if (!out.empty())
            out += ' ';
        out += random.pick(kWords);
    }
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void civilFromDays(qint64 z, int &y, int &m, int &d)
{
    // Moves day 0 to 0000-03-01. Years then start in March and the leap day falls at the end of a
    // year. Traced for 2010-01-01: day 14610 becomes 734078, era 5, day 3593 of the era, year 9,
    // day 306 of that year, month index 10, which gives day 1, month 1, year 9 + 2000 + 1 = 2010.
    z += 719468;
    // An era is 400 years, 146097 days. The subtraction for negative z makes the division round
    // down instead of towards zero.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year that began the March before, hence the added 1.
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The stored form of a date: "YYYY-MM-DD HH:MM:SS".
std::string storedDate(qint64 secondsSince1970)
{
    int y = 0, m = 0, d = 0;
    civilFromDays(secondsSince1970 / 86400, y, m, d);
    const qint64 s = secondsSince1970 % 86400;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(s / 3600),
                  int(s / 60 % 60), int(s % 60));
    return buffer;
}

// Owns one prepared statement and borrows the connection, which must outlive it. Bind the
// parameters, then call run(), once per row.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        // A throwing constructor skips the destructor, but SQLite leaves m_stmt null when
        // preparing fails, so nothing leaks.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(QStringLiteral("preparing '%1': %2")
                     .arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void text(int index, const std::string &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may pass temporaries such as
        // storedDate(created). An empty string is stored as '' and not as NULL; textOrNull() is
        // for columns that want NULL.
        sqlite3_bind_text(m_stmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }
    void integer(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    void null(int index) { sqlite3_bind_null(m_stmt, index); }
    void textOrNull(int index, const std::string &value)
    {
        if (value.empty())
            null(index);
        else
            text(index, value);
    }
    void run()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail(QStringLiteral("writing the fixture: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        // A statement must be reset before it can be bound again. Clearing the bindings keeps a
        // value of this row from slipping into the next one.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Writes the collections, then the files, then the links of the files. Needs a shape that passed
// isValid() and a transaction opened by the caller. Both statements are finalized on return,
// before makeLibrary() commits and closes.
void writeItems(sqlite3 *db, const FixtureShape &shape)
{
    Statement item(db, "INSERT INTO file (ID, name, type, ext, path, CreateDate, ImportDate, "
                       "FileModifyDate, FileSize, linknum, status, author, subject, keywords, "
                       "publisher, comments, Abstract, Note, BlockID) VALUES (?1, ?2, ?3, ?4, "
                       "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, NULL, NULL)");
    Statement link(db, "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (?1, ?2, 0)");
    Random random(0x5A17ULL * 0x100000001ULL + shape.seed);

    const int c = shape.collections;
    for (int k = 0; k < c; ++k) {
        std::string name = "Collection " + std::to_string(k + 1);
        appendWords(random, name, 1);
        item.integer(1, shape.collectionId(k));
        item.text(2, name);
        item.text(3, "GRO");
        item.null(4);
        item.text(5, "");
        for (int col = 6; col <= 9; ++col)
            item.null(col);
        item.integer(10, 1);
        item.integer(11, 0);
        item.null(12);
        item.text(13, "");
        for (int col = 14; col <= 17; ++col)
            item.null(col);
        item.run();
        // With shuffled links, the collections' own links are held back and join the list further
        // down.
        if (!shape.shuffledLinks) {
            link.integer(1, shape.parentOf(k));
            link.integer(2, shape.collectionId(k));
            link.run();
        }
    }

    const qint64 from = 1262304000; // 2010-01-01
    const qint64 span = 15LL * 365 * 86400;
    const int files = shape.files();
    const int extra = shape.extraLinks();
    for (int j = 0; j < files; ++j) {
        std::string name;
        appendWords(random, name, 1 + random.below(4));
        if (random.percent(50))
            name += ' ' + std::to_string(random.below(10000));
        const std::string ext = random.pick(kExts);
        const std::string path = std::string("/home/user/") + random.pick(kFolders) + '/' +
                                 random.pick(kWords) + '/' + name + '.' + ext;
        // Each date adds a non-negative offset to the one before it, which keeps created <=
        // modified <= imported. The latest possible import falls in 2026.
        const qint64 created = from + qint64(random.next() % quint64(span));
        const qint64 modified = created + qint64(random.next() % (400ULL * 86400));
        const qint64 imported = modified + qint64(random.next() % (90ULL * 86400));
        std::string subject;
        if (random.percent(30))
            appendWords(random, subject, 2 + random.below(3));
        std::string keywords;
        if (random.percent(40))
            for (int w = 0, n = 1 + random.below(4); w < n; ++w)
                keywords += std::string(w ? "; " : "") + random.pick(kWords);
        std::string comments;
        if (random.percent(20))
            appendWords(random, comments, 4 + random.below(8));
        std::string abstract;
        if (random.percent(10))
            appendWords(random, abstract, 15 + random.below(15));

        item.integer(1, shape.fileId(j));
        item.text(2, name);
        item.text(3, "FIL");
        item.text(4, ext);
        item.text(5, path);
        item.text(6, storedDate(created));
        // The import date comes before the modification date here because the INSERT lists
        // ImportDate ahead of FileModifyDate.
        item.text(7, storedDate(imported));
        item.text(8, storedDate(modified));
        item.integer(9, 1000 + qint64(random.next() % 5000000ULL));
        // Must agree with the second-link loop below, which links files 0 to extra - 1 once more.
        // In small(), files 0 to 49 get 2 and files 50 to 89 get 1.
        item.integer(10, j < extra ? 2 : 1);
        item.integer(11, 10 * random.below(6));
        if (random.percent(60))
            item.text(12, random.pick(kAuthors));
        else
            item.null(12);
        // Bound even when empty, so a file without a subject holds '', while empty keywords,
        // comments and abstracts become NULL.
        item.text(13, subject);
        item.textOrNull(14, keywords);
        if (random.percent(20))
            item.text(15, random.pick(kPublishers));
        else
            item.null(15);
        item.textOrNull(16, comments);
        item.textOrNull(17, abstract);
        item.run();
    }
    // The links of the files as (collection, file) pairs: first links, then second links.
    std::vector<std::pair<qint64, qint64>> links;
    links.reserve(size_t(files) + size_t(extra) + size_t(c));
    for (int j = 0; j < files; ++j) {
        // The condition of ?: is the whole `||` expression. With 5 packed files and 10
        // collections, files 0 to 4 go to collection 0 and file 17 to (17 - 5) % 10 = 2.
        const int k = shape.allInFirst || j < shape.packedFiles ? 0 : (j - shape.packedFiles) % c;
        links.emplace_back(shape.collectionId(k), shape.fileId(j));
    }
    // With allInFirst the targets are 1 to c - 1: for c = 10, file 8 goes to 9 and file 9 back to
    // 1. isValid() demands two collections when there are second links, so c - 1 is not zero here.
    for (int j = 0; j < extra; ++j)
        links.emplace_back(shape.collectionId(shape.allInFirst ? 1 + j % (c - 1) : (j + c / 2) % c),
                           shape.fileId(j));
    if (shape.shuffledLinks) {
        // The collections' own links join the shuffle; the template's three stay first.
        for (int k = 0; k < c; ++k)
            links.emplace_back(shape.parentOf(k), shape.collectionId(k));
        // Draws only after all column values are drawn, so shuffling alters the order of the links
        // and leaves the items as they are.
        for (size_t i = links.size(); i > 1; --i) // Fisher-Yates with the fixture's generator
            std::swap(links[i - 1], links[size_t(random.next() % quint64(i))]);
    }
    for (const auto &[parent, child] : links) {
        link.integer(1, parent);
        link.integer(2, child);
        link.run();
    }
}

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        fail(QStringLiteral("cannot open '%1' to flush it").arg(path));
    // The result is kept until the descriptor is closed, because fail() throws and would otherwise
    // leak it.
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        fail(QStringLiteral("cannot flush '%1'").arg(path));
}

void removeLibraryFile(const QString &path)
{
    // A rollback journal left beside the path could be played back by SQLite into the new file of
    // that name. Its absence is normal, so the result is ignored.
    QFile::remove(path + QStringLiteral("-journal"));
    if (QFileInfo::exists(path) && !QFile::remove(path))
        fail(QStringLiteral("cannot replace '%1'").arg(path));
}

} // namespace

// `library` and `target` must be different files, since the target is removed first; QFile::copy()
// does not overwrite.
QString copyLibrary(const QString &library, const QString &target)
{
    removeLibraryFile(target);
    if (!QFile::copy(library, target))
        fail(QStringLiteral("cannot copy '%1' to '%2'").arg(library, target));
    // The copy takes over the permissions of its source, which may be read-only, while the fixture
    // has to be written to.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    syncFile(target);
    return target;
}

QString makeLibrary(const QString &folder, const FixtureShape &shape)
{
    if (!shape.isValid())
        fail(QStringLiteral("invalid fixture: %1 items, %2 collections, %3 links, fan-out %4")
                 .arg(shape.items)
                 .arg(shape.collections)
                 .arg(shape.links)
                 .arg(shape.fanout));
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot make the folder '%1'").arg(folder));
    // Shapes that differ only in their options get names of their own.
    QString name = QStringLiteral("fixture-%1-%2-%3-%4")
                       .arg(shape.items)
                       .arg(shape.collections)
                       .arg(shape.links)
                       .arg(shape.seed);
    if (shape.packedFiles > 0)
        name += QStringLiteral("-p%1").arg(shape.packedFiles);
    if (shape.shuffledLinks)
        name += QStringLiteral("-shuffled");
    if (shape.allInFirst)
        name += QStringLiteral("-allinfirst");
    // Absolute, so the returned path still holds if the working directory changes.
    const QString path =
        QFileInfo(QDir(folder).filePath(name + QStringLiteral(".mdb"))).absoluteFilePath();
    if (!QFileInfo::exists(templatePath()))
        fail(QStringLiteral("the template '%1' is missing (build zelvik_template)")
                 .arg(templatePath()));
    copyLibrary(templatePath(), path);
    try {
        db::Connection connection;
        connection.openPath(path);
        sqlite3 *db = connection.handle();
        // The indexes on ParentID and ChildID are filled out of order: keep them in memory.
        sqlite3_exec(db, "PRAGMA cache_size=-262144", nullptr, nullptr, nullptr);
        // One transaction for all rows spares a journal and a flush per INSERT.
        connection.begin();
        writeItems(db, shape);
        connection.commit();
        connection.close();
    } catch (const db::DbError &e) {
        // Turns engine errors into the std::runtime_error that callers expect; those thrown by
        // fail() inside writeItems() pass this handler untouched.
        fail(QStringLiteral("writing '%1': %2").arg(path, e.message()));
    }
    // Runs after close(), so the flush covers everything the connection wrote.
    syncFile(path);
    // A library with file items has its temporary directory (opening one without it warns).
    QDir().mkpath(myDB::TempDir(path));
    return path;
}

} // namespace zelvik::bench
