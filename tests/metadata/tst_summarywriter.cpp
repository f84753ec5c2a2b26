// The several-item writer without a window: the statements it runs, the checks before the first
// write, and a failure at each of its steps, after which no item is half-written and a second
// run writes everything.
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "metadata/SummaryWriter.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace zelvik;
using metadata::SummaryTarget;
using metadata::SummaryTexts;

namespace {

// A library file in a temporary folder, registered and filled with file rows, plus the targets
// that name them. The member order matters: path is built from dir, and since members are
// destroyed in reverse order, the register goes before the folder that holds its file is removed.
struct Writer
{
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/library.mdb");
    LibraryRegister libraries;
    // Keeps -1, with no targets, if the template could not be copied, because a constructor cannot
    // report that by a return value.
    qint16 lib = -1;
    QList<SummaryTarget> targets;

    explicit Writer(int items)
    {
        if (!test::TestLibrary::copyTemplate(path))
            return;
        lib = libraries.add(path);
        test::LibraryContent content(libraries.Connection(lib));
        // Each row starts with status 21 and neither author nor keywords, so an untouched item
        // reads back as "NULL|NULL|21".
        for (int i = 0; i < items; ++i)
            targets.append({lib, path,
                            content.file(QStringLiteral("0"), QStringLiteral("f%1").arg(i),
                                         QStringLiteral("pdf"), 1, 21)});
    }
    db::Connection &connection() { return libraries.Connection(lib); }
    // Gives one "author|keywords|status" string per file. Ordering by ID lets the tests treat
    // entry i as the i-th item written.
    QStringList authorsAndStatus()
    {
        return test::rows(connection(),
                          QStringLiteral("select author, keywords, status from file where type = "
                                         "'FIL' order by ID"));
    }
};

// Fills the three slots these tests use. A text left empty is not written at all: with author and
// status alone, the keywords column stays NULL.
SummaryTexts texts(const QString &author, const QString &status, const QString &keywords = {})
{
    SummaryTexts t;
    t[1] = author;
    t[3] = keywords;
    t[5] = status;
    return t;
}

} // namespace

class TestSummaryWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusRules_data()
    {
        // The reading digit is the ones place of the status and the quality digit the tens place.
        // Setting one keeps the other: reading 2 turns 21 into 22, quality 3 turns it into 31. An
        // empty box counts as 0, so quality 1 gives 10.
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<int>("digit");
        QTest::addColumn<qint64>("result");
        QTest::newRow("21 Overview") << "21" << false << 2 << qint64(22);
        QTest::newRow("21 Important") << "21" << true << 3 << qint64(31);
        QTest::newRow("empty Waiting") << "" << false << 1 << qint64(1);
        QTest::newRow("empty Normal") << "" << true << 1 << qint64(10);
        // Only the tens digit is replaced: 321 with quality 0 becomes 300 + 0 + 1 = 301.
        QTest::newRow("321 keeps the hundreds") << "321" << true << 0 << qint64(301);
        QTest::newRow("45 Waiting") << "45" << false << 1 << qint64(41);
    }
    void statusRules()
    {
        QFETCH(QString, box);
        QFETCH(bool, quality);
        QFETCH(int, digit);
        QFETCH(qint64, result);
        QCOMPARE(quality ? metadata::statusWithQuality(box, digit)
                         : metadata::statusWithReading(box, digit),
                 result);
    }

    void writesOnlyTheGivenTextsAsQuotedLiterals()
    {
        Writer w(3);
        // The log is switched on after the rows were inserted, so its first entry is the first
        // statement of the writer.
        w.connection().setSqlLog(true);
        // The result counts items, not statements: two fields for each of three items still give
        // 3.
        QCOMPARE(metadata::writeSeveral(w.libraries, w.targets,
                                        texts(QStringLiteral("O'Brien"), QStringLiteral("1"))),
                 qint64(3));
        // The apostrophe is doubled only inside the SQL literal; the stored text has a single one.
        QCOMPARE(w.authorsAndStatus(), QStringList(3, QStringLiteral("O'Brien|NULL|1")));
        const QStringList sql = w.connection().executedSql();
        QCOMPARE(sql.first(), QStringLiteral("UPDATE file SET author = 'O''Brien' WHERE ID=") +
                                  w.targets.first().itemId);
        // Status goes out in a statement of its own and without quotes, which is why it has to be
        // a number.
        QVERIFY(sql.contains(QStringLiteral("UPDATE FILE SET Status =1 WHERE ID=") +
                             w.targets.last().itemId));
    }

    void refusesBeforeWriting_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("status not a number") << "status";
        QTest::newRow("ID not a number") << "id";
        QTest::newRow("library closed") << "closed";
        QTest::newRow("another file under the index") << "path";
    }
    void refusesBeforeWriting()
    {
        // In the "id" and "path" cases only the last of the two targets is bad. A writer that
        // checked each item just before writing it would already have changed the first.
        QFETCH(QString, problem);
        Writer w(2);
        QString status = QStringLiteral("1");
        if (problem == u"status")
            status = QStringLiteral("1 OR 1=1");
        // Placed unchecked behind "WHERE ID=", this text would match every row of the table.
        if (problem == u"id")
            w.targets.last().itemId = QStringLiteral("1 OR 1=1");
        // The index still belongs to an open library, but the target expects another file there.
        // The index alone therefore does not identify a library.
        if (problem == u"path")
            w.targets.last().libraryPath = w.dir.path() + QStringLiteral("/other.mdb");
        if (problem == u"closed")
            w.libraries.close(w.lib);
        QVERIFY_THROWS_EXCEPTION(
            db::DbError,
            metadata::writeSeveral(w.libraries, w.targets, texts(QStringLiteral("x"), status)));
        // The rows cannot be read back through a closed library, so that case checks the exception
        // alone.
        if (problem != u"closed")
            QCOMPARE(w.authorsAndStatus(), QStringList(2, QStringLiteral("NULL|NULL|21")));
    }

    // A failure at each step: the items before the failing one are written whole, the failing
    // one and those after it not at all; a second run writes every item.
    void aFailureLeavesNoItemHalfWritten_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("hit");
        // 5 items in batches of 2, two fields each: 10 statements, 3 commits.
        for (int hit = 1; hit <= 10; ++hit)
            QTest::addRow("statement %d", hit) << int(db::FaultPoint::Statement) << hit;
        // Five items in batches of 2, 2 and 1 give the three commits.
        for (int hit = 1; hit <= 3; ++hit)
            QTest::addRow("commit %d", hit) << int(db::FaultPoint::Commit) << hit;
    }
    void aFailureLeavesNoItemHalfWritten()
    {
        QFETCH(int, point);
        QFETCH(int, hit);
        Writer w(5);
        // The status is left empty, so each item takes exactly two statements, author and
        // keywords, and keeps its 21. The arithmetic for the expected rows below depends on that.
        const SummaryTexts t = texts(QStringLiteral("A"), {}, QStringLiteral("K"));
        db::FaultInjector faults;
        faults.failAt(db::FaultPoint(point), hit, SQLITE_IOERR);
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 metadata::writeSeveral(w.libraries, w.targets, t, &faults, 2));
        // Shows that the planned fault was really reached, and only once, so the exception did not
        // come from something else.
        QCOMPARE(faults.injected(), qint64(1));
        const QStringList after = w.authorsAndStatus();
        // A statement failure keeps the items before it; a failed commit loses its batch only.
        int written = 0;
        // Statement 8 is the second field of the fourth item: (8 - 1) / 2 = 3 items stay. The
        // third is kept although it shares the batch with the failing one, and the author set by
        // statement 7 is undone. For commit 2, (2 - 1) * 2 = 2 items stay, and the third and
        // fourth are lost.
        if (db::FaultPoint(point) == db::FaultPoint::Statement)
            written = (hit - 1) / 2;
        else
            written = (hit - 1) * 2;
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after.at(i),
                     i < written ? QStringLiteral("A|K|21") : QStringLiteral("NULL|NULL|21"));
        // The rows were read through the writing connection, which also sees its own uncommitted
        // changes, so an open transaction has to be ruled out separately.
        QVERIFY(!w.connection().inTransaction());
        // The second run gets no injector and counts 5 again, including items the first run had
        // already written.
        QCOMPARE(metadata::writeSeveral(w.libraries, w.targets, t, nullptr, 2), qint64(5));
        QCOMPARE(w.authorsAndStatus(), QStringList(5, QStringLiteral("A|K|21")));
    }
};

ZELVIK_TEST(TestSummaryWriter)
#include "tst_summarywriter.moc"
