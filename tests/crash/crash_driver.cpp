// zelvik-crash-driver: one writing operation on a library of its own, for tools/crash-harness,
// which kills it at chosen moments and then lets it check what the crash left.
//
//   zelvik-crash-driver setup OP DIR   makes DIR's libraries and source files for OP
//   zelvik-crash-driver run OP DIR     runs OP (import, copy, purge, compact, restore) to its end
//   zelvik-crash-driver check OP DIR   opens each library as the program does (a crash's journal
//                                      is rolled back there), runs the library check, removes
//                                      the orphans it found through its repair, checks again
//
// check prints one line: "violations V orphans O removed R" followed by the problems, and exits
// 0 when V is 0, 1 otherwise (2 for a usage or set-up error). Orphans (copies no row names, which
// a crash may leave) and import markers are no violations; every other problem is, as is a
// compacted library that lost or gained rows, or a restored one that is neither the library as
// it was nor its backup.
#include "collections/ItemCopier.h"
#include "collections/Purger.h"
#include "files/Importer.h"
#include "store/LibraryChecker.h"
#include "store/LibraryMaintenance.h"
#include "store/Naming.h"
#include "store/engine/Compact.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <vector>

using namespace zelvik;

namespace {

constexpr int kFiles = 40;

QString sourcePath(const QString &dir)
{
    return dir + QStringLiteral("/source");
}
QString libraryPath(const QString &dir)
{
    return dir + QStringLiteral("/lib.mdb");
}
QString otherPath(const QString &dir)
{
    return dir + QStringLiteral("/src.mdb");
}
QString expectedPath(const QString &dir)
{
    return dir + QStringLiteral("/expected-rows");
}

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "zelvik-crash-driver: %s\n", qPrintable(why));
    std::exit(2);
}

void newLibrary(const QString &path)
{
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(ZELVIK_TEMPLATE_PATH), path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        fail(QStringLiteral("cannot copy the template to ") + path);
    QDir().mkpath(myDB::TempDir(path));
}

// kFiles source files of sizes from a few bytes to a few hundred kilobytes.
QStringList makeSources(const QString &dir)
{
    QDir().mkpath(sourcePath(dir));
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = sourcePath(dir) + QStringLiteral("/file%1.txt").arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + path);
        f.write(QByteArray(1 + (i * 7919) % 300000, char('a' + i % 26)));
        paths << path;
    }
    return paths;
}

QStringList sources(const QString &dir)
{
    QStringList paths;
    for (int i = 0; i < kFiles; ++i)
        paths << sourcePath(dir) + QStringLiteral("/file%1.txt").arg(i);
    return paths;
}

void importInto(db::Connection &connection, const QString &path, const QStringList &paths,
                int batch)
{
    files::Importer importer(connection, path);
    files::ImportOptions options;
    options.batchFiles = batch;
    importer.setOptions(options);
    const files::ImportResult result = importer.importFiles(QStringLiteral("0"), paths);
    if (result.failure)
        fail(result.failure->message());
}

QStringList column(db::Connection &connection, const QString &sql)
{
    QStringList values;
    db::Recordset rs;
    rs.open(sql, connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    while (!rs.isEOF()) {
        values << rs.value(0).toString();
        rs.moveNext();
    }
    return values;
}

qint64 rowCount(db::Connection &connection)
{
    return column(connection, QStringLiteral("select count(*) from file")).value(0).toLongLong();
}

void setup(const QString &op, const QString &dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QStringList paths = makeSources(dir);
    newLibrary(libraryPath(dir));
    if (op == u"import")
        return;
    if (op == u"copy") {
        newLibrary(otherPath(dir));
        db::Connection src;
        src.openPath(otherPath(dir));
        importInto(src, otherPath(dir), paths, 64);
        return;
    }
    db::Connection lib;
    lib.openPath(libraryPath(dir));
    importInto(lib, libraryPath(dir), paths, 64);
    if (op == u"purge") {
        lib.execute(QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ParentID = 0 and "
                                   "ChildID >= 100"));
    } else if (op == u"compact") {
        // Free pages to compact away: every third item goes with its link and stored copy.
        const QStringList ids =
            column(lib, QStringLiteral("select ID from file where ID >= 100 order by ID"));
        for (const QString &id : ids) {
            if (id.toLongLong() % 3 != 0)
                continue;
            const QString ext =
                column(lib, QStringLiteral("select ext from file where ID = ") + id).value(0);
            lib.execute(QStringLiteral("DELETE FROM FileRelation WHERE ChildID = ") + id);
            lib.execute(QStringLiteral("DELETE FROM file WHERE ID = ") + id);
            QFile::remove(myDB::StoredCopyPath(libraryPath(dir), id, ext));
        }
        QFile expected(expectedPath(dir));
        if (!expected.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + expectedPath(dir));
        expected.write(QByteArray::number(rowCount(lib)));
    } else if (op == u"restore") {
        // The backup holds the imported items; the library then gains collections.
        const qint64 backupRows = rowCount(lib);
        lib.close();
        if (!QFile::copy(libraryPath(dir), compactdb::backupPath(libraryPath(dir))))
            fail(QStringLiteral("cannot make the backup"));
        lib.openPath(libraryPath(dir));
        for (int i = 0; i < 20; ++i)
            myDB::NewItem(lib, QStringLiteral("0"), QStringLiteral("later %1").arg(i),
                          QStringLiteral("GRO"), {});
        QFile expected(expectedPath(dir));
        if (!expected.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + expectedPath(dir));
        expected.write(QByteArray::number(backupRows) + ' ' + QByteArray::number(rowCount(lib)));
    } else {
        fail(QStringLiteral("unknown operation ") + op);
    }
}

void run(const QString &op, const QString &dir)
{
    const QString path = libraryPath(dir);
    if (op == u"compact") {
        QDir().mkpath(dir + QStringLiteral("/scratch"));
        compactdb::CompactDatabase(path, compactdb::backupPath(path),
                                   compactdb::scratchPath(dir + QStringLiteral("/scratch/")));
        return;
    }
    if (op == u"restore") {
        db::restoreBackup(path, compactdb::backupPath(path));
        return;
    }
    db::Connection lib;
    lib.openPath(path);
    if (op == u"import") {
        importInto(lib, path, sources(dir), 8);
    } else if (op == u"copy") {
        db::Connection src;
        src.openPath(otherPath(dir));
        collections::ItemCopier copier(src, otherPath(dir), lib, path);
        collections::CopyOptions options;
        options.batchItems = 8;
        copier.setOptions(options);
        const QStringList ids =
            column(src, QStringLiteral("select ChildID from FileRelation where ParentID = 0 and "
                                       "ChildID >= 100 order by ChildID"));
        const collections::CopyResult result = copier.copyItems(ids, QStringLiteral("0"));
        if (result.failure)
            fail(result.failure->message());
    } else if (op == u"purge") {
        std::vector<collections::PurgeEntry> entries;
        for (const QString &id :
             column(lib, QStringLiteral("select ChildID from FileRelation where ParentID = 0 and "
                                        "delFlag = true order by ChildID")))
            entries.push_back({QStringLiteral("0"), id});
        collections::Purger purger(lib, path);
        purger.setBatchEntries(8);
        const collections::PurgeResult result = purger.purge(entries);
        if (result.failures > 0)
            fail(QStringLiteral("%1 entries failed").arg(result.failures));
    } else {
        fail(QStringLiteral("unknown operation ") + op);
    }
}

// Checks one library; adds its figures and problems.
void checkOne(const QString &path, const QList<qint64> &expectedRows, int &violations, int &orphans,
              int &removed, QStringList &problems)
{
    db::Connection connection;
    try {
        connection.openPath(path);
    } catch (const db::DbError &e) {
        ++violations;
        problems << e.message();
        return;
    }
    store::LibraryCheckReport report = store::checkLibrary(connection, path);
    if (!report.refusal.isEmpty()) {
        ++violations;
        problems << path + QStringLiteral(": refused: ") + report.refusal;
        return;
    }
    orphans += int(report.orphans.size());
    for (const QString &problem : report.problems()) {
        bool leftover = false;
        for (const QString &name : report.orphans + report.importMarkers)
            leftover = leftover || problem.contains(name);
        if (!leftover) {
            ++violations;
            problems << path + QStringLiteral(": ") + problem;
        }
    }
    if (!expectedRows.isEmpty() && !expectedRows.contains(rowCount(connection))) {
        ++violations;
        problems << path + QStringLiteral(": %1 rows, not one of the counts it may have")
                               .arg(rowCount(connection));
    }
    if (!report.orphans.isEmpty()) {
        removed += int(store::removeOrphans(connection, path, report.orphans).size());
        const store::LibraryCheckReport again = store::checkLibrary(connection, path);
        if (!again.orphans.isEmpty()) {
            ++violations;
            problems << path + QStringLiteral(": orphans left after the repair: ") +
                            again.orphans.join(u' ');
        }
    }
}

int check(const QString &op, const QString &dir)
{
    int violations = 0;
    int orphans = 0;
    int removed = 0;
    QStringList problems;
    // The row counts the library may have: compacted, the same; restored, its own or the
    // backup's.
    QList<qint64> expected;
    if (op == u"compact" || op == u"restore") {
        QFile f(expectedPath(dir));
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("no expected row count"));
        for (const QByteArray &count : f.readAll().split(' '))
            expected << count.toLongLong();
    }
    checkOne(libraryPath(dir), expected, violations, orphans, removed, problems);
    if (op == u"copy")
        checkOne(otherPath(dir), {}, violations, orphans, removed, problems);
    if (op == u"compact" && QFile::exists(compactdb::backupPath(libraryPath(dir)))) {
        // A backup in place is a sound library with the same rows.
        db::Connection backup;
        try {
            backup.openPath(compactdb::backupPath(libraryPath(dir)), db::OpenMode::ReadOnly);
            if (rowCount(backup) != expected.value(0)) {
                ++violations;
                problems << QStringLiteral("the backup has other rows");
            }
        } catch (const db::DbError &e) {
            ++violations;
            problems << QStringLiteral("the backup: ") + e.message();
        }
    }
    QTextStream out(stdout);
    out << "violations " << violations << " orphans " << orphans << " removed " << removed << '\n';
    for (const QString &problem : std::as_const(problems))
        out << "  " << problem << '\n';
    return violations == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        fail(QStringLiteral("usage: zelvik-crash-driver setup|run|check OP DIR"));
    const QString &mode = args[1];
    const QString &op = args[2];
    const QString dir = QDir(args[3]).absolutePath();
    try {
        if (mode == u"setup") {
            setup(op, dir);
            return 0;
        }
        if (mode == u"run") {
            run(op, dir);
            return 0;
        }
        if (mode == u"check")
            return check(op, dir);
    } catch (const db::DbError &e) {
        fail(e.message());
    }
    fail(QStringLiteral("unknown mode ") + mode);
}
