// The tree and the list on libraries of any history: links written out of the order of their
// items (as years of imports, copies and moves leave them), a library of an older build that was
// never analysed, junk planner statistics, statistics of a far larger library. The window shows
// the same collections under the same parents, and the same rows in the same order (ties by the
// order of the links), and the opening leaves statistics that describe the library.
#include "BrowseWindow.h"
#include "LibraryQueries.h"
#include "OtherProgram.h"
#include "TestMain.h"

#include "store/Naming.h"
#include "store/engine/DbError.h"

#include <QDir>
#include <algorithm>
#include <sqlite3.h>

using namespace zelvik;
using zelvik::test::BrowseWindow;
using zelvik::test::OtherProgram;

namespace {

constexpr int Collections = 30;
constexpr int Files = 1500;
constexpr qint64 Big = 100;          // the collection holding every file
constexpr qint64 DeletedGroup = 128; // a collection whose link is in the recycle bin

struct Link
{
    qint64 parent;
    qint64 child;
    bool deleted;
};

qint64 collectionId(int k)
{
    return 100 + k;
}
qint64 fileId(int j)
{
    return 200 + j;
}
qint64 parentOf(int k)
{
    return k < 5 ? 0 : collectionId(k / 5 - 1);
}
// Names repeat (and differ in case), so that ties show the order of the links.
QString fileName(int j)
{
    return QString::fromLatin1(j % 7 ? "Item " : "item ") + QString::number(j % 600);
}

struct Content
{
    QMap<qint64, QString> names;
    QList<Link> links; // in the order written (rowid order)
};

Content makeContent()
{
    Content content;
    for (int k = 0; k < Collections; ++k) {
        content.names[collectionId(k)] = QStringLiteral("Collection %1").arg(k);
        content.links.append({parentOf(k), collectionId(k), collectionId(k) == DeletedGroup});
    }
    for (int j = 0; j < Files; ++j) {
        content.names[fileId(j)] = fileName(j);
        content.links.append({Big, fileId(j), false});
        if (j % 3 == 0)
            content.links.append({collectionId(1 + j % 20), fileId(j), false});
        // Deleted links of files whose names are unique.
        if (j < 600 && j % 50 == 7)
            content.links.append({collectionId(2), fileId(j), true});
    }
    // A fixed shuffle (a linear congruential generator, the same on every platform).
    quint64 state = 12345;
    for (qsizetype i = content.links.size() - 1; i > 0; --i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        content.links.swapItemsAt(i, qsizetype((state >> 33) % quint64(i + 1)));
    }
    return content;
}

QString writeContent(const QString &path, const Content &content)
{
    OtherProgram other(path);
    QByteArray sql = "BEGIN;";
    for (auto it = content.names.begin(); it != content.names.end(); ++it) {
        const bool group = it.key() < fileId(0);
        sql += QStringLiteral("INSERT INTO file (ID, name, type, ext, path, subject, linknum) "
                              "VALUES (%1, '%2', '%3', %4, '', '', 1);")
                   .arg(it.key())
                   .arg(it.value(), group ? QStringLiteral("GRO") : QStringLiteral("FIL"),
                        group ? QStringLiteral("NULL") : QStringLiteral("'pdf'"))
                   .toUtf8();
    }
    for (const Link &link : content.links)
        sql += QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) "
                              "VALUES (%1, %2, %3);")
                   .arg(link.parent)
                   .arg(link.child)
                   .arg(link.deleted ? 1 : 0)
                   .toUtf8();
    sql += "UPDATE file SET linknum = (SELECT count(*) FROM FileRelation WHERE ChildID = ID) "
           "WHERE ID >= 100; COMMIT;";
    return other.execute(sql.constData()) == SQLITE_OK ? QString() : other.lastError();
}

// The item keys a node lists, in the list's order: by name without regard to case, equal names
// in the order of their links.
QStringList expectedKeys(const Content &content, bool deleted, qint64 parent)
{
    QList<Link> listed;
    for (const Link &link : content.links) {
        if (link.deleted == deleted && (deleted || link.parent == parent))
            listed << link;
    }
    std::stable_sort(listed.begin(), listed.end(), [&content](const Link &a, const Link &b) {
        return QString::compare(content.names[a.child], content.names[b.child],
                                Qt::CaseInsensitive) < 0;
    });
    QStringList keys;
    for (const Link &link : listed)
        keys << myDB::ItemKey(0, QString::number(link.child), QString::number(link.parent));
    return keys;
}

// Each collection's node and the node it is under ("child>parent"), sorted.
QStringList expectedBranch(const Content &content)
{
    QStringList pairs;
    for (const Link &link : content.links) {
        if (link.child >= fileId(0))
            continue;
        const qint64 parent = link.deleted ? myDB::RecycleBinId : link.parent;
        pairs << myDB::NodeKey(0, link.child) + u'>' + myDB::NodeKey(0, parent);
    }
    pairs.sort();
    return pairs;
}

QStringList shownBranch(const TreeView &tree)
{
    QStringList pairs;
    for (const TreeNode &node : tree.allNodes()) {
        const qint64 id = myDB::SplitKey(node.Key()).itemId.toLongLong();
        if (id >= collectionId(0) && id < fileId(0))
            pairs << node.Key() + u'>' + node.Parent().Key();
    }
    pairs.sort();
    return pairs;
}

} // namespace

class TestLibraryOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rightRowsInTheRightOrderWhateverTheHistory_data()
    {
        QTest::addColumn<QString>("setup"); // run by another program before the opening
        QTest::newRow("links out of order, the template's statistics") << "";
        QTest::newRow("never analysed") << "DROP TABLE sqlite_stat1";
        QTest::newRow("junk statistics")
            << "DELETE FROM sqlite_stat1; INSERT INTO sqlite_stat1 VALUES ('file', NULL, 'x'), "
               "('FileRelation', 'FileRelation_ParentID', '1000000 1000000'), "
               "('FileRelation', 'FileRelation_ChildID', '1 1'), "
               "('FileRelation', 'FileRelation_ChildID', 'junk'), ('nothing', 'nothing', '5')";
        QTest::newRow("statistics of a far larger library")
            << "DELETE FROM sqlite_stat1; INSERT INTO sqlite_stat1 VALUES "
               "('file', NULL, '50000000'), "
               "('FileRelation', 'FileRelation_ParentID', '80000000 1'), "
               "('FileRelation', 'FileRelation_ChildID', '80000000 80000000')";
    }
    void rightRowsInTheRightOrderWhateverTheHistory()
    {
        QFETCH(QString, setup);
        BrowseWindow w;
        const Content content = makeContent();
        QCOMPARE(writeContent(w.path(), content), QString());
        if (!setup.isEmpty()) {
            OtherProgram other(w.path());
            QCOMPARE(other.execute(setup.toUtf8().constData()), SQLITE_OK);
        }
        QDir().mkpath(myDB::TempDir(w.path()));
        w.open();

        QCOMPARE(shownBranch(w.tree()), expectedBranch(content));
        w.select(QString::number(Big));
        QCOMPARE(w.keys(), expectedKeys(content, false, Big));
        w.select(QString::number(myDB::RecycleBinId));
        QCOMPARE(w.keys(), expectedKeys(content, true, 0));

        // The statistics now count the library's links.
        const QString links = QString::number(content.links.size() + 3);
        QStringList counted;
        try {
            for (const QString &row :
                 test::rows(w.main().Connection(0),
                            QStringLiteral("select idx, stat from sqlite_stat1 where tbl = "
                                           "'FileRelation' order by idx")))
                counted << row.section(u' ', 0, 0);
        } catch (const db::DbError &error) {
            QFAIL(qPrintable(error.message())); // no statistics at all
        }
        QCOMPARE(counted,
                 (QStringList{"FileRelation_ChildID|" + links, "FileRelation_ParentID|" + links}));
    }
};

ZELVIK_TEST(TestLibraryOrder)
#include "tst_libraryorder.moc"
