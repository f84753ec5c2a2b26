// The purge of recycle bin entries: links, link counts, collections purged to any depth, stored
// copies removed after their rows, cancel, and failures at every step leaving the library
// consistent.
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "WriteProtection.h"
#include "collections/Purger.h"
#include "store/Naming.h"
#include "store/engine/FaultInjector.h"

#include <QFile>

#include <cerrno>
#include <sqlite3.h>

using namespace zelvik;
using collections::PurgeEntry;
using collections::Purger;
using collections::PurgeResult;
using db::FaultInjector;
using db::FaultPoint;
using test::LibraryContent;
using test::TestLibrary;

namespace {

QString storedFile(TestLibrary &lib, const QString &parent, const QString &name)
{
    const QString id =
        LibraryContent(lib.connection()).file(parent, name, QStringLiteral("pdf"), 4);
    test::writeFileBytes(myDB::StoredCopyPath(lib.path(), id, u"pdf"), "abcd");
    return id;
}

QString copyOf(TestLibrary &lib, const QString &id)
{
    return myDB::StoredCopyPath(lib.path(), id, u"pdf");
}

int count(TestLibrary &lib, const QString &sql)
{
    return lib.scalar(sql).toInt();
}

bool hasItem(TestLibrary &lib, const QString &id)
{
    return count(lib, QStringLiteral("select count(*) from file where ID=") + id) == 1;
}

struct Recorder : collections::PurgeObserver
{
    int stopAfter = -1; // entries to let through, -1 for all
    int asked = 0;
    QStringList failedRemovals;
    QStringList dbFailures; // item IDs
    bool proceed() override { return stopAfter < 0 || asked++ < stopAfter; }
    void removalFailed(const QString &path, int) override { failedRemovals << path; }
    void databaseFailed(const PurgeEntry &entry, const QString &source,
                        const QString &description) override
    {
        QVERIFY(!source.isEmpty() && !description.isEmpty());
        dbFailures << entry.itemId;
    }
};

// A deleted collection "top" holding a file, a note, a saved query, a file also linked under
// the root, a deleted file and a sub-collection with a file; plus a deleted lone file.
struct Bin
{
    QString top, sub, a, note, query, shared, gone, subFile, lone;
    std::vector<PurgeEntry> entries() const
    {
        return {{QStringLiteral("0"), top}, {QStringLiteral("0"), lone}};
    }
};

Bin makeBin(TestLibrary &lib)
{
    LibraryContent c(lib.connection());
    Bin b;
    b.top = c.collection(QStringLiteral("0"), QStringLiteral("Top"));
    b.a = storedFile(lib, b.top, QStringLiteral("a"));
    b.note = c.note(b.top, QStringLiteral("n"), QStringLiteral("text"));
    b.query = c.query(b.top, QStringLiteral("q"), QStringLiteral("name like '*'"));
    b.shared = storedFile(lib, b.top, QStringLiteral("shared"));
    c.link(QStringLiteral("0"), b.shared);
    b.gone = storedFile(lib, b.top, QStringLiteral("gone"));
    c.deleteLink(b.top, b.gone);
    b.sub = c.collection(b.top, QStringLiteral("Sub"));
    b.subFile = storedFile(lib, b.sub, QStringLiteral("subfile"));
    c.deleteLink(QStringLiteral("0"), b.top);
    b.lone = storedFile(lib, QStringLiteral("0"), QStringLiteral("lone"));
    c.deleteLink(QStringLiteral("0"), b.lone);
    return b;
}

} // namespace

class TestPurger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file in two collections: purging one link keeps the item and its copy, linknum 2 -> 1.
    void purgingOneOfTwoLinksKeepsTheItem()
    {
        TestLibrary lib;
        LibraryContent c(lib.connection());
        const QString col = c.collection(QStringLiteral("0"), QStringLiteral("C"));
        const QString f = storedFile(lib, col, QStringLiteral("f"));
        c.link(QStringLiteral("0"), f);
        c.deleteLink(col, f);
        Purger purger(lib.connection(), lib.path());
        const PurgeResult r = purger.purge({{col, f}});
        QCOMPARE(r.entriesPurged, 1);
        QCOMPARE(r.itemsRemoved, 0);
        QCOMPARE(lib.scalar(QStringLiteral("select linknum from file where ID=") + f).toInt(), 1);
        QCOMPARE(count(lib, QStringLiteral("select count(*) from FileRelation where ChildID=") + f),
                 1);
        QVERIFY(QFile::exists(copyOf(lib, f)));
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // A deleted collection takes its whole branch: every link below it, live or deleted, and
    // every item left without links with its stored copy; an item linked elsewhere stays.
    void purgingACollectionTakesItsBranch()
    {
        TestLibrary lib;
        const Bin b = makeBin(lib);
        Recorder rec;
        Purger purger(lib.connection(), lib.path(), &rec);
        purger.setBatchEntries(1);
        const PurgeResult r = purger.purge(b.entries());
        QCOMPARE(r.entriesPurged, 2);
        QCOMPARE(r.failures, 0);
        QCOMPARE(rec.failedRemovals, QStringList());
        for (const QString &id : {b.top, b.sub, b.a, b.note, b.query, b.gone, b.subFile, b.lone})
            QVERIFY2(!hasItem(lib, id), qPrintable(id));
        for (const QString &id : {b.a, b.gone, b.subFile, b.lone})
            QVERIFY(!QFile::exists(copyOf(lib, id)));
        QVERIFY(hasItem(lib, b.shared));
        QVERIFY(QFile::exists(copyOf(lib, b.shared)));
        QCOMPARE(
            lib.scalar(QStringLiteral("select linknum from file where ID=") + b.shared).toInt(), 1);
        QStringList nodes = r.removedNodes;
        nodes.sort();
        QStringList expected{b.top, b.query, b.sub};
        expected.sort();
        QCOMPARE(nodes, expected);
        QCOMPARE(r.itemsRemoved, 8);
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // An entry whose item row is gone leaves the link alone; a collection linked inside itself
    // (a broken library) keeps its other link and the purge ends.
    void brokenEntries()
    {
        TestLibrary lib;
        LibraryContent c(lib.connection());
        c.writeRows(
            {{500, QStringLiteral("loop"), QStringLiteral("GRO"), QStringLiteral("0"), true}});
        c.execute(QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID) VALUES (500,500)"));
        c.execute(QStringLiteral("UPDATE file SET linknum = 2 WHERE ID=500"));
        c.execute(QStringLiteral(
            "INSERT INTO FileRelation (ParentID,ChildID,delFlag) VALUES (0,777,true)"));
        Recorder rec;
        Purger purger(lib.connection(), lib.path(), &rec);
        const PurgeResult r = purger.purge({{QStringLiteral("0"), QStringLiteral("777")},
                                            {QStringLiteral("0"), QStringLiteral("500")}});
        QCOMPARE(r.failures, 0);
        QCOMPARE(count(lib, QStringLiteral("select count(*) from FileRelation where ChildID=777")),
                 1);
        QCOMPARE(lib.scalar(QStringLiteral("select linknum from file where ID=500")).toInt(), 1);
        QCOMPARE(count(lib, QStringLiteral("select count(*) from FileRelation where ChildID=500")),
                 1);
    }

    // A read-only copy is deleted; a missing one is reported and the rows still go.
    void storedCopyStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("reported");
        QTest::newRow("read-only copy") << "read-only" << false;
        QTest::newRow("missing copy") << "missing" << true;
    }
    void storedCopyStates()
    {
        QFETCH(QString, state);
        QFETCH(bool, reported);
        TestLibrary lib;
        const QString f = storedFile(lib, QStringLiteral("0"), QStringLiteral("f"));
        LibraryContent(lib.connection()).deleteLink(QStringLiteral("0"), f);
        const QString path = copyOf(lib, f);
        if (state == u"missing")
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        Recorder rec;
        Purger purger(lib.connection(), lib.path(), &rec);
        purger.purge({{QStringLiteral("0"), f}});
        QCOMPARE(rec.failedRemovals, reported ? QStringList{path} : QStringList());
        QVERIFY(!hasItem(lib, f));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // A temporary directory that does not let the copy go: the rows go, the copy stays as an
    // orphan, the failure is reported.
    void undeletableCopyIsLeftAsAnOrphan()
    {
        TestLibrary lib;
        const QString f = storedFile(lib, QStringLiteral("0"), QStringLiteral("f"));
        LibraryContent(lib.connection()).deleteLink(QStringLiteral("0"), f);
        test::WriteProtection protection(lib.tmpDir());
        if (!protection.isOn())
            QSKIP("cannot make the folder read-only here");
        Recorder rec;
        Purger purger(lib.connection(), lib.path(), &rec);
        purger.purge({{QStringLiteral("0"), f}});
        QCOMPARE(rec.failedRemovals, QStringList{copyOf(lib, f)});
        QVERIFY(!hasItem(lib, f));
        QVERIFY(QFile::exists(copyOf(lib, f)));
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path(), true), QStringList());
    }

    // Cancel between entries: what was purged is committed, the rest is untouched.
    void cancelStopsBetweenEntries()
    {
        TestLibrary lib;
        QStringList ids;
        std::vector<PurgeEntry> entries;
        for (int i = 0; i < 5; ++i) {
            ids << storedFile(lib, QStringLiteral("0"), QStringLiteral("f%1").arg(i));
            LibraryContent(lib.connection()).deleteLink(QStringLiteral("0"), ids.last());
            entries.push_back({QStringLiteral("0"), ids.last()});
        }
        Recorder rec;
        rec.stopAfter = 2;
        Purger purger(lib.connection(), lib.path(), &rec);
        const PurgeResult r = purger.purge(entries);
        QVERIFY(r.cancelled);
        QCOMPARE(r.entriesPurged, 2);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(hasItem(lib, ids[i]), i >= 2);
        QVERIFY(!lib.connection().inTransaction());
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // Every hit of every fault point failed in turn: the failure is reported, the library is
    // consistent (only a failed removal leaves an orphan copy), each entry is purged whole or not
    // at all, and a clean purge afterwards finishes the job.
    void failureAtEveryStepLeavesNothingHalfDone_data()
    {
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        TestLibrary lib;
        const Bin b = makeBin(lib);
        FaultInjector counter;
        Purger purger(lib.connection(), lib.path());
        purger.setBatchEntries(1);
        purger.setFaultInjector(&counter);
        QCOMPARE(purger.purge(b.entries()).failures, 0);
        QVERIFY(counter.hits(FaultPoint::Statement) > 10 && counter.hits(FaultPoint::Commit) >= 2 &&
                counter.hits(FaultPoint::Remove) == 4);
        for (FaultPoint point : {FaultPoint::Statement, FaultPoint::Commit, FaultPoint::Remove}) {
            for (qint64 hit = 1; hit <= counter.hits(point); ++hit)
                QTest::addRow("%s %lld", qPrintable(db::faultPointName(point)), hit)
                    << point << hit;
        }
    }
    void failureAtEveryStepLeavesNothingHalfDone()
    {
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        TestLibrary lib;
        const Bin b = makeBin(lib);
        FaultInjector faults;
        faults.failAt(point, hit, point == FaultPoint::Remove ? EIO : SQLITE_FULL);
        Recorder rec;
        Purger purger(lib.connection(), lib.path(), &rec);
        purger.setBatchEntries(1);
        purger.setFaultInjector(&faults);
        const PurgeResult r = purger.purge(b.entries());
        QCOMPARE(faults.injected(), 1);
        QVERIFY(!lib.connection().inTransaction());
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path(), point == FaultPoint::Remove),
                 QStringList());
        if (point == FaultPoint::Remove) {
            QCOMPARE(rec.failedRemovals.size(), 1);
            QCOMPARE(test::orphanCopies(lib.connection(), lib.path()).size(), 1);
            QCOMPARE(r.entriesPurged, 2);
        } else {
            QCOMPARE(r.failures, 1);
            QCOMPARE(rec.dbFailures.size(), 1);
            QCOMPARE(r.entriesPurged, 1);
            // The failed entry is whole: the collection with all its content, or the lone file.
            const QString failed = rec.dbFailures.first();
            if (failed == b.top) {
                for (const QString &id : {b.top, b.sub, b.a, b.note, b.query, b.gone, b.subFile})
                    QVERIFY(hasItem(lib, id));
                QCOMPARE(lib.scalar(QStringLiteral("select linknum from file where ID=") + b.shared)
                             .toInt(),
                         2);
            } else {
                QCOMPARE(failed, b.lone);
                QVERIFY(hasItem(lib, b.lone));
            }
        }
        Purger again(lib.connection(), lib.path());
        QCOMPARE(again.purge(b.entries()).failures, 0);
        for (const QString &id : {b.top, b.lone, b.subFile})
            QVERIFY(!hasItem(lib, id));
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path(), true), QStringList());
    }
};

ZELVIK_TEST(TestPurger)
#include "tst_purger.moc"
