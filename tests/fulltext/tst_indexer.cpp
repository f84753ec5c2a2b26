// Background indexing of real libraries: what it writes, resuming after a failure at each step,
// a stored copy deleted while it runs, two libraries at once, the window's part (status panel,
// the search dialog's "Content like:", closing and opening again), the purge and the check.
#include "FullTextFixtures.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "MainWindowFixture.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "browse/ItemQuery.h"
#include "collections/Purger.h"
#include "fulltext/FullTextIndexer.h"
#include "fulltext/LibraryIndexer.h"
#include "metadata/frmSearch.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryChecker.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace zelvik;
using fulltext::LibraryIndexer;

namespace {

constexpr int kWait = 30000; // ms: an upper bound for the waits on the workers, never a measure
constexpr int kBatch = LibraryIndexer::readBatchItems(); // items read, then written, together
constexpr int kItems = 2 * kBatch + 22;                  // two whole batches and a part

QStringList column(db::Connection &c, const QString &sql)
{
    db::Recordset rs;
    rs.open(sql, c, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    QStringList out;
    for (; !rs.isEOF(); rs.moveNext())
        out << rs.value(0).toString();
    return out;
}

QStringList byContent(db::Connection &c, const QString &fragment)
{
    QStringList ids = column(c, QStringLiteral("SELECT ID FROM file WHERE Content(") +
                                    db::jetTextLiteral(fragment) + QStringLiteral(")"));
    ids.sort();
    return ids;
}

// The index's own invariant: text rows exactly for the items whose state says so, states only
// for items that exist. Returns the number of items dealt with.
qint64 checkIndex(db::Connection &c)
{
    const QStringList texts =
        column(c, QStringLiteral("SELECT rowid FROM FullText ORDER BY rowid"));
    const QStringList zero =
        column(c, QStringLiteral("SELECT ID FROM FullTextState WHERE outcome = 0 ORDER BY ID"));
    if (texts != zero) {
        qWarning() << "text rows" << texts << "states 0" << zero;
        return -1;
    }
    if (!column(c, QStringLiteral("SELECT ID FROM FullTextState WHERE ID NOT IN "
                                  "(SELECT ID FROM file)"))
             .isEmpty())
        return -1;
    return column(c, QStringLiteral("SELECT count(*) FROM FullTextState")).value(0).toLongLong();
}

// `count` text files "item N" (with the word "wordN" and a shared word) under the root.
QStringList textItems(db::Connection &c, const QString &path, int count, const QString &shared)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << test::storedFile(c, path, QStringLiteral("0"), QStringLiteral("item %1").arg(i),
                                QStringLiteral("txt"),
                                QStringLiteral("word%1x %2").arg(i).arg(shared).toUtf8());
    return ids;
}

bool waitIdle(const LibraryIndexer &indexer)
{
    for (int i = 0; i < kWait / 10; ++i) {
        const fulltext::IndexProgress p = indexer.progress();
        if (p.idle)
            return !p.failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Holds the worker at a chosen hit until the test lets it go.
struct Gate
{
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    void hold()
    {
        reached = true;
        for (int i = 0; i < kWait / 5 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

} // namespace

class TestIndexer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure at any step of the writing leaves the index consistent (whole batches or
    // nothing), and the next run completes it without doing an item twice.
    void resumesAfterFailure_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("committed");
        QTest::newRow("first statement") << int(db::FaultPoint::Statement) << 1 << 0;
        QTest::newRow("third statement") << int(db::FaultPoint::Statement) << 3 << 0;
        QTest::newRow("second batch's first")
            << int(db::FaultPoint::Statement) << kBatch + 1 << kBatch;
        QTest::newRow("first commit") << int(db::FaultPoint::Commit) << 1 << 0;
        QTest::newRow("third commit") << int(db::FaultPoint::Commit) << 3 << 2 * kBatch;
    }
    void resumesAfterFailure()
    {
        QFETCH(int, point);
        QFETCH(int, hit);
        QFETCH(int, committed);
        test::TestLibrary lib;
        textItems(lib.connection(), lib.path(), kItems, QStringLiteral("common"));
        {
            db::FaultInjector faults;
            faults.failAt(db::FaultPoint(point), hit, SQLITE_IOERR);
            LibraryIndexer indexer(lib.path(), {}, &faults);
            indexer.start();
            QVERIFY(!waitIdle(indexer));
            QVERIFY(indexer.progress().failed);
            QVERIFY(!indexer.failure().isEmpty());
            indexer.stop();
            QCOMPARE(faults.injected(), 1);
        }
        QCOMPARE(checkIndex(lib.connection()), qint64(committed));
        LibraryIndexer again(lib.path());
        again.start();
        QVERIFY(waitIdle(again));
        QCOMPARE(again.progress().done, qint64(kItems - committed));
        again.stop();
        QCOMPARE(checkIndex(lib.connection()), qint64(kItems));
        QCOMPARE(byContent(lib.connection(), QStringLiteral("common")).size(), kItems);
        QCOMPARE(byContent(lib.connection(), QStringLiteral("word17x")).size(), 1);
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }

    // A stored copy deleted while the indexer runs is skipped with its reason, which the library
    // check lists; an unreadable document likewise; the rest is indexed.
    void deletedAndUnreadableFilesAreListed()
    {
        test::TestLibrary lib;
        const QStringList ids =
            textItems(lib.connection(), lib.path(), kItems, QStringLiteral("x"));
        const QString encrypted = test::storedFile(
            lib.connection(), lib.path(), QStringLiteral("0"), QStringLiteral("locked"),
            QStringLiteral("pdf"), test::minimalPdf(QStringLiteral("hidden"), true));
        const int late = kItems - 5; // in the third batch, not read yet when the first is written
        const QString gone = myDB::StoredCopyPath(lib.path(), ids[late], QStringLiteral("txt"));
        db::FaultInjector faults;
        faults.setAction([&](db::FaultPoint p, qint64 n) {
            if (p == db::FaultPoint::Statement && n == 1)
                QFile::remove(gone);
        });
        LibraryIndexer indexer(lib.path(), {}, &faults);
        indexer.start();
        QVERIFY(waitIdle(indexer));
        indexer.stop();
        QCOMPARE(checkIndex(lib.connection()), qint64(kItems + 1));
        QVERIFY(byContent(lib.connection(), QStringLiteral("word%1x").arg(late)).isEmpty());
        QCOMPARE(byContent(lib.connection(), QStringLiteral("word%1x").arg(late - 1)),
                 QStringList{ids[late - 1]});
        const store::LibraryCheckReport report = store::checkLibrary(lib.connection(), lib.path());
        QCOMPARE(report.unindexedFiles,
                 QStringList({QStringLiteral("item %1: the stored copy is missing").arg(ids[late]),
                              QStringLiteral("item %1: the PDF is encrypted").arg(encrypted)}));
        QVERIFY(report.text().contains(report.unindexedFiles[0]));
        // The purge takes an item's index rows with it.
        collections::Purger purger(lib.connection(), lib.path());
        lib.connection().execute(
            QStringLiteral("UPDATE FileRelation SET delFlag = 1 WHERE ChildID = ") + ids[3]);
        QCOMPARE(purger.purge({{QStringLiteral("0"), ids[3]}}).itemsRemoved, 1);
        QCOMPARE(checkIndex(lib.connection()), qint64(kItems));
        QVERIFY(byContent(lib.connection(), QStringLiteral("word3x")).isEmpty());
    }

    // Two libraries index at once, each into its own index.
    void twoLibrariesAtOnce()
    {
        test::TestLibrary a(QStringLiteral("a.mdb"));
        test::TestLibrary b(QStringLiteral("b.mdb"));
        textItems(a.connection(), a.path(), 30, QStringLiteral("alpha"));
        textItems(b.connection(), b.path(), 30, QStringLiteral("beta"));
        LibraryIndexer ia(a.path());
        LibraryIndexer ib(b.path());
        ia.start();
        ib.start();
        QVERIFY(waitIdle(ia));
        QVERIFY(waitIdle(ib));
        ia.stop();
        ib.stop();
        QCOMPARE(checkIndex(a.connection()), qint64(30));
        QCOMPARE(checkIndex(b.connection()), qint64(30));
        QCOMPARE(byContent(a.connection(), QStringLiteral("alpha")).size(), 30);
        QVERIFY(byContent(a.connection(), QStringLiteral("beta")).isEmpty());
        QCOMPARE(byContent(b.connection(), QStringLiteral("beta")).size(), 30);
    }

    // The register's connections drive the indexers: a connection closed for maintenance (which
    // replaces the file) stops its indexer before the call returns, and the reopened one starts
    // it again; a library withdrawn before the event loop runs is never indexed.
    void followsTheRegister()
    {
        test::TestLibrary lib;
        test::TestLibrary other(QStringLiteral("other.mdb"));
        lib.closeConnection();
        other.closeConnection();
        LibraryRegister libraries;
        fulltext::FullTextIndexer::setFollowOpenings(true);
        fulltext::FullTextIndexer indexer(libraries);
        fulltext::FullTextIndexer::setFollowOpenings(false);
        const qint16 idx = libraries.add(lib.path());
        QVERIFY(!indexer.isRunning(idx));
        QTRY_VERIFY_WITH_TIMEOUT(indexer.isRunning(idx), kWait);
        libraries.closeConnection(idx);
        QVERIFY(!indexer.isRunning(idx));
        libraries.reopenConnection(idx);
        QTRY_VERIFY_WITH_TIMEOUT(indexer.isRunning(idx), kWait);
        const qint16 withdrawn = libraries.add(other.path());
        libraries.withdraw(withdrawn);
        QCoreApplication::processEvents();
        QVERIFY(!indexer.isRunning(withdrawn));
        libraries.closeAll();
        QVERIFY(!indexer.isRunning(idx));
    }

    // An import or a copy in the window has its library's indexer look for the new items at
    // once (the indexer's poll is set so long here that only that can find them).
    void importsAndCopiesNudgeTheIndexer_data()
    {
        QTest::addColumn<QString>("component");
        QTest::newRow("import") << QStringLiteral("zelvik::FileCommands");
        QTest::newRow("copy") << QStringLiteral("zelvik::PlacementCommands");
    }
    void importsAndCopiesNudgeTheIndexer()
    {
        QFETCH(QString, component);
        fulltext::FullTextIndexer::setFollowOpenings(true);
        test::MainWindowFixture w;
        fulltext::FullTextIndexer::setFollowOpenings(false);
        const QString path = w.makeLibrary(QStringLiteral("nudged.mdb"));
        {
            db::Connection own;
            own.openPath(path);
            textItems(own, path, 3, QStringLiteral("early"));
        }
        frmMain &main = w.main();
        auto *indexer = main.findChild<fulltext::FullTextIndexer *>();
        QVERIFY(indexer);
        indexer->setPollInterval(3600 * 1000);
        QVERIFY(main.AddLibrary(path, {}));
        const qint16 lib = 0;
        QTRY_VERIFY_WITH_TIMEOUT(indexer->isRunning(lib) && indexer->progress(lib).idle, kWait);
        QCOMPARE(checkIndex(main.Connection(lib)), qint64(3));
        const QString late =
            test::storedFile(main.Connection(lib), path, QStringLiteral("0"),
                             QStringLiteral("late"), QStringLiteral("txt"), "late arrival");
        QObject *emitter = nullptr;
        for (QObject *child : main.children())
            if (QString::fromLatin1(child->metaObject()->className()) == component)
                emitter = child;
        QVERIFY(emitter);
        QVERIFY(QMetaObject::invokeMethod(emitter, "libraryChanged", Q_ARG(qint16, lib)));
        QTRY_COMPARE_WITH_TIMEOUT(byContent(main.Connection(lib), QStringLiteral("arrival")),
                                  QStringList{late}, kWait);
        QCOMPARE(checkIndex(main.Connection(lib)), qint64(4));
    }

    // In the window: a library is indexed once opened, the status panel shows the progress,
    // closing the library stops the indexing where it is, and opening it again completes it;
    // the search dialog then finds items by "Content like:".
    void windowIndexesStopsAndResumes()
    {
        fulltext::FullTextIndexer::setFollowOpenings(true);
        test::MainWindowFixture w;
        fulltext::FullTextIndexer::setFollowOpenings(false);
        const QString path = w.makeLibrary(QStringLiteral("papers.mdb"));
        QStringList ids;
        QString pdf;
        QString query;
        {
            db::Connection own;
            own.openPath(path);
            ids = textItems(own, path, kItems, QStringLiteral("common"));
            pdf = test::storedFile(own, path, QStringLiteral("0"), QStringLiteral("report"),
                                   QStringLiteral("pdf"),
                                   test::minimalPdf(QStringLiteral("Quarterly Budget Report")));
            query =
                test::LibraryContent(own).query(QStringLiteral("0"), QStringLiteral("by content"),
                                                QStringLiteral("WHERE Content('quarterly')"));
        }
        frmMain &main = w.main();
        auto *indexer = main.findChild<fulltext::FullTextIndexer *>();
        auto *panel = main.findChild<QLabel *>(QStringLiteral("sbFullText"));
        QVERIFY(indexer && panel);
        Gate gate;
        db::FaultInjector faults;
        faults.setAction([&](db::FaultPoint p, qint64 n) {
            if (p == db::FaultPoint::Statement && n == kBatch + 1)
                gate.hold();
        });
        indexer->setFaultInjector(&faults);
        QVERIFY(main.AddLibrary(path, {}));
        const qint16 first = 0;
        QTRY_VERIFY_WITH_TIMEOUT(gate.reached, kWait);
        QTRY_COMPARE(panel->text(),
                     QStringLiteral("Indexing contents: %1 of %2").arg(kBatch).arg(kItems + 1));
        gate.released = true;
        main.libraries().close(first);
        QVERIFY(!indexer->isRunning(first));
        {
            db::Connection own;
            own.openPath(path);
            const qint64 done = checkIndex(own);
            QVERIFY2(done >= kBatch && done <= kItems + 1, qPrintable(QString::number(done)));
        }
        indexer->setFaultInjector(nullptr);
        QVERIFY(main.AddLibrary(path, {}));
        const qint16 second = 1;
        QTRY_VERIFY_WITH_TIMEOUT(indexer->isRunning(second) && indexer->progress(second).idle,
                                 kWait);
        QCOMPARE(checkIndex(main.Connection(second)), qint64(kItems + 1));
        QTRY_COMPARE(panel->text(), QString());

        const TreeNode root = main.tvTreeView->Nodes(myDB::NodeKey(second, myDB::RootId));
        main.tvTreeView->setSelectedItem(root);
        main.selectNode(root);
        w.prompts().queueDialog(
            [](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                d.ContentTxt->setText(QStringLiteral("budget rep"));
                d.cmdSearch->click();
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        main.findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QVERIFY(w.prompts().allAnswered());
        QCOMPARE(main.lvListView->Count(), 1);
        QCOMPARE(myDB::SplitKey(main.lvListView->ListItems(1).Key()).itemId, pdf);

        // Saved-query criteria use it too.
        const TreeNode node = main.tvTreeView->Nodes(myDB::NodeKey(second, query.toLongLong()));
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
        QCOMPARE(main.lvListView->Count(), 1);
        QCOMPARE(myDB::SplitKey(main.lvListView->ListItems(1).Key()).itemId, pdf);
        QCOMPARE(test::libraryProblems(main.Connection(second), path), QStringList());
    }
};

ZELVIK_TEST(TestIndexer)
#include "tst_indexer.moc"
