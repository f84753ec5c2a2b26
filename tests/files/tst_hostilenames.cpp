// Names that break careless code, taken through a whole life: a tree whose file and folder names
// hold "|", ";", "'", '"', newlines, a leading "-", 255 bytes, bytes that are no UTF-8, and
// symbolic links that loop, is imported, every item renamed to another such name, exported and
// purged. Every stored and every exported file is compared byte for byte with its source.
#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "SourceTree.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "collections/Purger.h"
#include "files/Exporter.h"
#include "files/Importer.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/myDB.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <map>

using namespace zelvik;
using test::TestLibrary;

namespace {

// The raw names of the tree's files, relative to its folder "Hostile" (folders by "/").
QList<QByteArray> hostileNames()
{
    return {
        "pipe|in|name.txt",
        "semi;colon;.txt",
        "it's 'quoted'.doc",
        "say \"hi\".pdf",
        "two\nlines\n.txt",
        "-leading-dash.txt",
        "--",
        "-rf",
        QByteArray(251, 'n') + ".txt", // 255 bytes
        QByteArray(255, 'x'),
        "e." + QByteArray(253, 'e'), // 255 bytes, nearly all extension
        "bad \xff\xfe utf8.txt",
        "latin \xe9t\xe9.txt",
        "'; DROP TABLE file; --.sql",
        "sub|folder;'\"/-inner\n.txt",
        "sub|folder;'\"/\x80\x81.bin",
    };
}

// Content that tells the files apart: its own name, and a size that differs from file to file.
QByteArray contentOf(const QByteArray &name, int index)
{
    return "file " + QByteArray::number(index) + ": " + name + '\n' +
           QByteArray(index * 997 % 20000, char('A' + index % 26));
}

// Every file below `folder` (recursively, links not followed) as its bytes, by relative path.
std::map<QString, QByteArray> filesBelow(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = test::fileBytes(path);
    }
    return files;
}

// The ext column as read ("NULL" for none) as the stored copy's name takes it.
QString extOf(const QString &column)
{
    return column == u"NULL" ? QString() : column;
}

} // namespace

class TestHostileNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importRenameExportPurgeKeepEveryByte()
    {
        test::SourceTree src;
        QList<QByteArray> contents;
        int index = 0;
        for (const QByteArray &name : hostileNames()) {
            const qsizetype slash = name.lastIndexOf('/');
            const QString folder =
                QStringLiteral("Hostile") +
                (slash < 0 ? QString() : u'/' + QFile::decodeName(name.left(slash)));
            contents << contentOf(name, index++);
            src.rawFile(folder, slash < 0 ? name : name.mid(slash + 1), contents.last());
        }
        // A link to the folder itself, one to its parent, and one to itself.
        src.link(QStringLiteral("Hostile/loop"), QStringLiteral("."));
        src.link(QStringLiteral("Hostile/up"), QStringLiteral(".."));
        src.link(QStringLiteral("Hostile/self"), QStringLiteral("self"));

        TestLibrary lib;
        files::Importer importer(lib.connection(), lib.path());
        const files::ImportResult imported =
            importer.importFiles(QStringLiteral("0"), {src.path(QStringLiteral("Hostile"))});
        QVERIFY2(!imported.failure,
                 qPrintable(imported.failure ? imported.failure->message() : ""));
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());

        // Each source's bytes are stored once, under the item whose name is the file's.
        const QStringList items =
            test::rows(lib.connection(),
                       QStringLiteral("select ID, ext from file where type = 'FIL' order by ID"));
        QList<QByteArray> stored;
        for (const QString &row : items) {
            const QString id = row.section(u'|', 0, 0);
            const QString ext = row.section(u'|', 1);
            stored << test::fileBytes(myDB::StoredCopyPath(lib.path(), id, extOf(ext)));
        }
        QList<QByteArray> expected = contents;
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(stored, expected);

        // Renamed to names as hostile: the rows hold them exactly.
        const QString top =
            test::idOf(lib.connection(), QStringLiteral("Hostile"), QStringLiteral("GRO"));
        QVERIFY(!top.isEmpty());
        const QStringList ids = test::rows(
            lib.connection(), QStringLiteral("select ID from file where ID >= 100 order by ID"));
        // Every other item, and the 255-byte ones, keep the names they came with.
        const QString hostile = QStringLiteral("-a|b;c'd\"e\nf ");
        std::map<QString, QString> names;
        for (const QString &id : ids) {
            const QString before =
                test::scalar(lib.connection(),
                             QStringLiteral("select name from file where ID = ") + id)
                    .toString();
            if ((id.toInt() % 2 == 0 && before.size() < 200) || id == top) {
                myDB::RenameItem(lib.connection(), id, hostile + id);
                QCOMPARE(test::scalar(lib.connection(),
                                      QStringLiteral("select name from file where ID = ") + id)
                             .toString(),
                         hostile + id);
            }
            names[id] = test::scalar(lib.connection(),
                                     QStringLiteral("select name from file where ID = ") + id)
                            .toString();
        }

        // Exported: every file's bytes, under its export name.
        QTemporaryDir target;
        files::Exporter exporter(lib.connection(), lib.path());
        exporter.exportItem(
            {top, QStringLiteral("GRO"), QString(), files::exportName(top, names[top], QString())},
            target.path() + u'/');
        exporter.finish();
        QVERIFY2(!exporter.failure(),
                 qPrintable(exporter.failure() ? exporter.failure()->message() : ""));
        const std::map<QString, QByteArray> exported = filesBelow(target.path());
        QCOMPARE(qsizetype(exported.size()), qsizetype(items.size()));
        for (const QString &row : items) {
            const QString id = row.section(u'|', 0, 0);
            const QString ext = row.section(u'|', 1);
            const QString name = files::exportName(id, names[id], extOf(ext));
            const auto found =
                std::find_if(exported.begin(), exported.end(), [&](const auto &file) {
                    return file.first.section(u'/', -1) == name;
                });
            QVERIFY2(found != exported.end(), qPrintable(name));
            QCOMPARE(found->second,
                     test::fileBytes(myDB::StoredCopyPath(lib.path(), id, extOf(ext))));
        }

        // Purged: nothing left of them.
        lib.connection().execute(
            QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ChildID = ") + top);
        collections::Purger purger(lib.connection(), lib.path());
        const collections::PurgeResult purged = purger.purge({{QStringLiteral("0"), top}});
        QCOMPARE(purged.failures, 0);
        QCOMPARE(test::scalar(lib.connection(),
                              QStringLiteral("select count(*) from file where ID >= 100"))
                     .toInt(),
                 0);
        QCOMPARE(
            QDir(lib.tmpDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(test::libraryProblems(lib.connection(), lib.path()), QStringList());
    }
};

ZELVIK_TEST(TestHostileNames)
#include "tst_hostilenames.moc"
