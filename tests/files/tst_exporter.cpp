// The export logic on real temporary folders: export names, what each type becomes, existing
// targets and the questions they raise, missing stored copies, bad destinations, link cycles,
// and a failure at every file step leaving no partial file under a final name.
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "ScriptedPrompts.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "WriteProtection.h"
#include "files/Exporter.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Transaction.h"
#include "store/myDB.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

using namespace zelvik;
using db::FaultPoint;
using test::LibraryContent;
using test::ScriptedPrompts;
using test::TestLibrary;

namespace {

// The "<missing>" text keeps an absent export from passing as an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE return from this helper alone. A failed write marks the test as failed, but
// the calling test goes on with its next statement.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every entry under `root`, relative, sorted, folders ending with "/", hidden ones included.
QStringList listing(const QString &root)
{
    QStringList entries;
    // QDir::System adds entries such as broken links, which the iterator would otherwise pass
    // over, so they cannot go unnoticed among the exported files.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // A link to a folder is listed without "/", so it cannot pass for a real exported folder.
        entries << QDir(root).relativeFilePath(info.filePath()) +
                       (info.isDir() && !info.isSymLink() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

// Collects the status texts in the order they arrive. The exporter is given a pointer to it, so
// the tests declare it before the exporter and it is destroyed after it.
struct Recorder : files::ExportObserver
{
    QStringList texts;
    void statusText(const QString &text) override { texts << text; }
};

// A library whose collection "Papers" holds: a pdf, a file named read.me without extension, a
// note with non-ASCII text, two files named "same", an empty collection "Inner" holding nothing,
// a saved query (nothing exported) and a link in the recycle bin (left out).
struct Fixture
{
    // lib has to stay ahead of c, which is built from its connection.
    TestLibrary lib;
    LibraryContent c{lib.connection()};
    QTemporaryDir out;
    QString papers, pdf, readme, note, same1, same2, inner, query, gone;

    Fixture()
    {
        papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        pdf = storedFile(papers, QStringLiteral("Report: 2007"), QStringLiteral("pdf"), "%PDF-1");
        readme = storedFile(papers, QStringLiteral("read.me"), QString(), "plain");
        // The blanks around the text are deliberate: the exported note must come out trimmed, with
        // "\r\n" added and the non-ASCII characters in UTF-8.
        note = c.note(papers, QStringLiteral("Idea"), QStringLiteral("  Grüße, \u65e5\u672c  "));
        // Both files would be "same.txt"; the ID in front of the exported name keeps them apart,
        // and their different bytes show whether each name got its own content.
        same1 = storedFile(papers, QStringLiteral("same"), QStringLiteral("txt"), "one");
        same2 = storedFile(papers, QStringLiteral("same"), QStringLiteral("txt"), "two");
        inner = c.collection(papers, QStringLiteral("Inner"));
        query = c.query(papers, QStringLiteral("Recent"), QStringLiteral("ID > 0"));
        gone = storedFile(papers, QStringLiteral("deleted"), QStringLiteral("txt"), "gone");
        // Only the link is deleted. The stored copy stays on disk, so this file's absence from an
        // export comes from the link and not from a missing copy.
        c.deleteLink(papers, gone);
    }
    QString storedFile(const QString &parent, const QString &name, const QString &ext,
                       const QByteArray &bytes)
    {
        const QString id = c.file(parent, name, ext, bytes.size());
        writeBytes(myDB::StoredCopyPath(lib.path(), id, ext), bytes);
        return id;
    }
    QString dest() const { return out.path() + u'/'; }
};

} // namespace

// The tests follow the exporter's order of use: options first, then exportItem() for each entry,
// then finish(), and only then failure(), exported() and the folder's content. Until finish() a
// file may still be waiting for its batch, so the count exportItem() returns can be higher than
// what exported() reports in the end.
class TestExporter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The name is the ID, "_", the cleaned name and, if there is one, "." with the trimmed
    // extension. Characters such as separators, quotes and line breaks are dropped, not replaced:
    // "a/b\c"d|e" becomes "abcde".
    void exportNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colon removed") << "Report: 2007"
                                       << "pdf"
                                       << "57_Report 2007.pdf";
        QTest::newRow("dot in a name without ext") << "read.me"
                                                   << ""
                                                   << "57_read.me";
        QTest::newRow("ext blanks trimmed") << "  a  "
                                            << " pdf "
                                            << "57_a.pdf";
        QTest::newRow("separators and quotes") << "a/b\\c\"d|e"
                                               << "txt"
                                               << "57_abcde.txt";
        QTest::newRow("newlines") << "two\nlines\r"
                                  << ""
                                  << "57_twolines";
        QTest::newRow("leading dots stay behind the ID") << "..hidden"
                                                         << ""
                                                         << "57_..hidden";
        // The limit of 50 applies to the name alone: 60 letters are cut to 50, and "57_" and
        // ".pdf" still go around them, 57 characters in all. Cutting after joining would lose the
        // extension.
        QTest::newRow("long name cut before the ext") << QString(60, u'x') << "pdf"
                                                      << "57_" + QString(50, u'x') + ".pdf";
        // The limit counts characters and not bytes; 50 of these letters take 100 bytes in UTF-8.
        QTest::newRow("300 characters") << QString(300, u'\u00e9') << "doc"
                                        << "57_" + QString(50, u'\u00e9') + ".doc";
    }
    void exportNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        QCOMPARE(files::exportName(QStringLiteral("57"), name, ext), expected);
    }

    // No ID stands in front of these names, so a name that is empty or made of dots alone would
    // mean no folder, the current one or its parent. Such names are replaced by the ID.
    void collectionFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << " Papers "
                               << "Papers";
        QTest::newRow("slash removed") << "a/b"
                                       << "ab";
        QTest::newRow("empty") << ""
                               << "57";
        QTest::newRow("cleaned to nothing") << "\\/:*"
                                            << "57";
        QTest::newRow("dot") << "."
                             << "57";
        QTest::newRow("dot dot") << ".."
                                 << "57";
        // The check for dots has to follow the cleaning: "./.:." loses "/" and ":" and only then
        // turns out to be "...".
        QTest::newRow("dots after cleaning") << "./.:."
                                             << "57";
        QTest::newRow("leading dot kept") << ".config"
                                          << ".config";
    }
    void collectionFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(files::collectionFolderName(QStringLiteral("57"), name), expected);
    }

    void collectionBecomesFolders()
    {
        Fixture f;
        ScriptedPrompts prompts;
        Recorder status;
        files::Exporter exporter(f.lib.connection(), f.lib.path(), &status);
        // The top folder takes the name given in the entry, here without an ID; the entries below
        // it get their names from the exporter, with the ID in front.
        const qint64 count =
            exporter.exportItem({f.papers, QStringLiteral("GRO"), {}, "Papers"}, f.dest());
        // finish() places the files still waiting, so the listing and the contents can be compared
        // only after it.
        exporter.finish();
        QVERIFY(!exporter.failure());
        // Papers, the pdf, read.me, the note, both "same", Inner; not the query or the deleted.
        QCOMPARE(count, 7);
        QCOMPARE(exporter.exported(), 7);
        const QString p = QStringLiteral("Papers/");
        QStringList expected{p,
                             p + f.inner + "_Inner/",
                             p + f.note + "_Idea.txt",
                             p + f.pdf + "_Report 2007.pdf",
                             p + f.readme + "_read.me",
                             p + f.same1 + "_same.txt",
                             p + f.same2 + "_same.txt"};
        expected.sort();
        QCOMPARE(listing(f.out.path()), expected);
        const QString folder = f.dest() + p;
        QCOMPARE(readAll(folder + f.pdf + "_Report 2007.pdf"), QByteArray("%PDF-1"));
        QCOMPARE(readAll(folder + f.readme + "_read.me"), QByteArray("plain"));
        QCOMPARE(readAll(folder + f.same1 + "_same.txt"), QByteArray("one"));
        QCOMPARE(readAll(folder + f.same2 + "_same.txt"), QByteArray("two"));
        QCOMPARE(readAll(folder + f.note + "_Idea.txt"),
                 QStringLiteral("Grüße, \u65e5\u672c\r\n").toUtf8());
        QVERIFY(status.texts.contains("Exporting " + f.dest() + "Papers"));
        QVERIFY(status.texts.contains("Writting " + folder + f.pdf + "_Report 2007.pdf"));
        QVERIFY(prompts.records().isEmpty());
        // Exporting reads from the library, and the check confirms that its rows and stored copies
        // are still in order.
        QCOMPARE(test::libraryProblems(f.lib.connection(), f.lib.path()), QStringList());
    }

    // In the note row the answer is only a filler: the test queues nothing for a note, which
    // replaces an existing file without asking. For the collection a count of 1 is the folder
    // itself, since Inner is empty.
    void existingTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<qint64>("count");
        QTest::newRow("file, Yes") << "file" << MsgResult::Yes << true << qint64(1);
        QTest::newRow("file, No") << "file" << MsgResult::No << false << qint64(0);
        QTest::newRow("file, Cancel") << "file" << MsgResult::Cancel << false << qint64(0);
        QTest::newRow("note, never asked") << "note" << MsgResult::OK << true << qint64(1);
        QTest::newRow("collection, Yes") << "collection" << MsgResult::Yes << true << qint64(1);
        QTest::newRow("collection, No") << "collection" << MsgResult::No << false << qint64(0);
    }
    void existingTargets()
    {
        QFETCH(QString, kind);
        QFETCH(MsgResult, answer);
        QFETCH(bool, replaced);
        QFETCH(qint64, count);
        Fixture f;
        ScriptedPrompts prompts;
        Recorder status;
        files::ExportEntry entry;
        QString target;
        // The entry of a file already has its extension in the export name, while that of a note
        // has none and the exporter appends ".txt". The target is built accordingly in each
        // branch.
        if (kind == u"file") {
            entry = {f.pdf, QStringLiteral("FIL"), QStringLiteral("pdf"),
                     f.pdf + "_Report 2007.pdf"};
            target = f.dest() + entry.exportName;
            writeBytes(target, "old");
        } else if (kind == u"note") {
            entry = {f.note, QStringLiteral("NOT"), {}, f.note + "_Idea"};
            target = f.dest() + entry.exportName + ".txt";
            writeBytes(target, "old");
        } else {
            entry = {f.inner, QStringLiteral("GRO"), {}, QStringLiteral("Inner")};
            target = f.dest() + "Inner";
            // The old folder has a nested file, so that Yes is seen to remove the whole tree
            // instead of merging the export into it, and No is seen to leave it untouched.
            QVERIFY(QDir().mkpath(target + "/deeper"));
            writeBytes(target + "/deeper/old.txt", "old");
        }
        if (kind != u"note")
            prompts.queueMessage(answer);
        files::Exporter exporter(f.lib.connection(), f.lib.path(), &status);
        QCOMPARE(exporter.exportItem(entry, f.dest()), count);
        exporter.finish();
        QVERIFY(prompts.allAnswered());
        if (kind == u"file") {
            QCOMPARE(prompts.messageTexts(), QStringList{"Overwrite " + target});
            QCOMPARE(prompts.records().at(0).buttons, MsgButtons::YesNoCancel);
            QCOMPARE(readAll(target), replaced ? QByteArray("%PDF-1") : QByteArray("old"));
            // Yes, No and Cancel must stay distinguishable: the "Skip" status belongs to No alone,
            // although No and Cancel both leave the old file and count 0.
            QCOMPARE(status.texts.contains("Skip " + target), answer == MsgResult::No);
        } else if (kind == u"note") {
            QCOMPARE(readAll(target), QStringLiteral("Grüße, \u65e5\u672c\r\n").toUtf8());
        } else {
            QCOMPARE(prompts.messageTexts(),
                     QStringList{target + " exists,do you want to overwrite it?"});
            QCOMPARE(prompts.records().at(0).buttons, MsgButtons::YesNo);
            const QStringList before{"deeper/", "deeper/old.txt"};
            QCOMPARE(listing(target), replaced ? QStringList() : before);
        }
        QCOMPARE(exporter.exported(), count);
        // Declining to overwrite is a choice and not an error, so failure() stays empty in every
        // row.
        QVERIFY(!exporter.failure());
    }

    void missingStoredCopyIsSkipped()
    {
        Fixture f;
        QVERIFY(QFile::remove(myDB::StoredCopyPath(f.lib.path(), f.readme, {})));
        ScriptedPrompts prompts;
        prompts.queueMessage(MsgResult::OK);
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        // One less than the 7 of a complete export: read.me is reported and left out, and the
        // export goes on with the other entries.
        QCOMPARE(exporter.exportItem({f.papers, QStringLiteral("GRO"), {}, "P"}, f.dest()), 6);
        exporter.finish();
        QCOMPARE(prompts.messageTexts(),
                 QStringList{myDB::StoredCopyPath(f.lib.path(), f.readme, {}) + "doestn't exist!"});
        QVERIFY(!QFile::exists(f.dest() + "P/" + f.readme + "_read.me"));
        QVERIFY(QFile::exists(f.dest() + "P/" + f.pdf + "_Report 2007.pdf"));
    }

    void linkCycleIsNotEnteredAgain()
    {
        Fixture f;
        // Following links without remembering the open folders would never end here. The count
        // stays at 7, because the second Papers is neither counted nor given a folder inside
        // Inner.
        f.c.link(f.inner, f.papers); // Papers > Inner > Papers
        ScriptedPrompts prompts;
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        QCOMPARE(exporter.exportItem({f.papers, QStringLiteral("GRO"), {}, "P"}, f.dest()), 7);
        exporter.finish();
        QVERIFY(!exporter.failure());
        QCOMPARE(listing(f.dest() + "P/" + f.inner + "_Inner"), QStringList());
    }

    // A target written by this export and still waiting for its batch is an existing file for
    // the next write of the same name; a file that appears under a name after it was checked
    // is never replaced unasked: the export fails instead.
    void targetsNamedTwice_data()
    {
        // The last column counts completed writes, not files on disk: Yes writes the same name
        // twice and counts 2 with one file in the folder. No leaves 1, and the collision with the
        // other program's file leaves 0.
        QTest::addColumn<QString>("second");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("exported");
        QTest::newRow("same item again, Yes") << "Yes" << QByteArray("%PDF-1") << qint64(2);
        QTest::newRow("same item again, No") << "No" << QByteArray("%PDF-1") << qint64(1);
        QTest::newRow("written by another program meanwhile")
            << "other" << QByteArray("theirs") << qint64(0);
    }
    void targetsNamedTwice()
    {
        QFETCH(QString, second);
        QFETCH(QByteArray, content);
        QFETCH(qint64, exported);
        Fixture f;
        ScriptedPrompts prompts;
        const files::ExportEntry pdf{f.pdf, QStringLiteral("FIL"), QStringLiteral("pdf"),
                                     f.pdf + "_Report 2007.pdf"};
        const QString target = f.dest() + pdf.exportName;
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        // The call returns 1 although the file has not yet been given its final name. That gap
        // lets the next step either name the same target again or put a foreign file there.
        QCOMPARE(exporter.exportItem(pdf, f.dest()), 1);
        if (second == u"other") {
            writeBytes(target, "theirs");
        } else {
            prompts.queueMessage(second == u"Yes" ? MsgResult::Yes : MsgResult::No);
            QCOMPARE(exporter.exportItem(pdf, f.dest()), second == u"Yes" ? 1 : 0);
        }
        exporter.finish();
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.messageTexts(),
                 second == u"other" ? QStringList() : QStringList{"Overwrite " + target});
        QCOMPARE(bool(exporter.failure()), second == u"other");
        // EEXIST shows that the last step refuses an existing name instead of replacing it. The
        // check made earlier cannot give this protection, since the file came after it.
        if (exporter.failure())
            QCOMPARE(exporter.failure()->systemError, EEXIST);
        QCOMPARE(exporter.exported(), exported);
        // Besides the target nothing may remain, so a part file left behind by the refused write
        // would fail here.
        QCOMPARE(listing(f.out.path()), QStringList{pdf.exportName});
        QCOMPARE(readAll(target), content);
    }

    // More files than the export keeps open while they wait for their flush, handed over one
    // at a time: the export waits for the oldest and places every file whole.
    void moreFilesThanInFlight()
    {
        Fixture f;
        constexpr int Files = 800;
        // The rows are written with IDs chosen here, 5000 to 5799, so that each stored copy and
        // exported name can be worked out from k.
        constexpr qint64 First = 5000;
        QList<test::LibraryRow> rows;
        for (int k = 0; k < Files; ++k)
            rows.append({First + k, QStringLiteral("f%1").arg(k), QStringLiteral("FIL"), f.inner});
        {
            // The rows are written in one transaction, committed before the exporter reads the
            // collection over the same connection.
            db::Transaction writing(f.lib.connection());
            f.c.writeRows(rows);
            writing.commit();
        }
        for (int k = 0; k < Files; ++k)
            writeBytes(myDB::StoredCopyPath(f.lib.path(), QString::number(First + k), {}),
                       QByteArray::number(k));
        ScriptedPrompts prompts;
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        exporter.setBatchFiles(1);
        // The folder is counted along with its files: 800 + 1 = 801. The listing below starts
        // inside the folder and so has 800 entries.
        QCOMPARE(exporter.exportItem({f.inner, QStringLiteral("GRO"), {}, "I"}, f.dest()),
                 Files + 1);
        exporter.finish();
        QVERIFY(!exporter.failure());
        QCOMPARE(exporter.exported(), Files + 1);
        const QString folder = f.dest() + "I/";
        QCOMPARE(listing(folder).size(), Files);
        // Each file holds its own number, so a mix-up among the waiting files would show:
        // 5799_f799 must contain "799".
        for (int k = 0; k < Files; ++k)
            QCOMPARE(readAll(folder + QString::number(First + k) + "_f" + QString::number(k)),
                     QByteArray::number(k));
    }

    void badDestinations_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("folder where the file goes") << "folder at target";
        QTest::newRow("the library's temporary directory") << "temp dir";
    }
    void badDestinations()
    {
        QFETCH(QString, situation);
        Fixture f;
        ScriptedPrompts prompts;
        QString dest = f.dest();
        const QString pdfName = f.pdf + "_Report 2007.pdf";
        // Held by pointer so that the protection can be lifted before the folder is listed. It is
        // declared after the fixture, so an early return also destroys it before QTemporaryDir
        // tries to remove the folder.
        std::unique_ptr<test::WriteProtection> protection;
        if (situation == u"read-only") {
            protection = std::make_unique<test::WriteProtection>(f.out.path());
            // Permissions do not bind every user, root for one, and without working protection the
            // export would succeed and the row would prove nothing.
            if (!protection->isOn())
                QSKIP("cannot make the folder read-only here");
        } else if (situation == u"missing") {
            dest = f.dest() + "nowhere/";
        } else if (situation == u"folder at target") {
            // The inner folder makes the target non-empty. Yes allows the overwrite, but a file
            // cannot be renamed onto a folder, and the content must survive the attempt.
            QVERIFY(QDir().mkpath(dest + pdfName + "/kept"));
            prompts.queueMessage(MsgResult::Yes);
        } else {
            dest = myDB::TempDir(f.lib.path()) + u'/';
        }
        // Taken before the export, because this directory is compared in all four situations, and
        // in one of them it is the destination itself.
        const QStringList tempBefore = listing(myDB::TempDir(f.lib.path()));
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        exporter.exportItem({f.pdf, QStringLiteral("FIL"), QStringLiteral("pdf"), pdfName}, dest);
        // A second item follows the failing one. It must not be written either, even where its own
        // name is free, as with the folder at the pdf's target: exported() stays 0.
        exporter.exportItem({f.note, QStringLiteral("NOT"), {}, f.note + "_Idea"}, dest);
        exporter.finish();
        QVERIFY(exporter.failure());
        QVERIFY(!exporter.failure()->message().isEmpty());
        QVERIFY(exporter.failure()->message().startsWith("Can't export " + dest));
        QCOMPARE(exporter.exported(), 0);
        QVERIFY(prompts.allAnswered());
        protection.reset();
        // Nothing half-written anywhere, nothing lost.
        if (situation == u"folder at target")
            QCOMPARE(listing(f.out.path()), (QStringList{pdfName + "/", pdfName + "/kept/"}));
        else if (situation != u"temp dir")
            QCOMPARE(listing(f.out.path()), QStringList());
        QCOMPARE(listing(myDB::TempDir(f.lib.path())), tempBefore);
        QCOMPARE(test::libraryProblems(f.lib.connection(), f.lib.path()), QStringList());
    }

    // The exporter knows its own library from its constructor; any other open one has to be named
    // through setOpenLibraries(). Both rows must be refused alike.
    void openLibraryIsNeverReplaced_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("the folder of the exported library") << true;
        QTest::newRow("the folder of another open library") << false;
    }
    void openLibraryIsNeverReplaced()
    {
        QFETCH(bool, own);
        Fixture f;
        TestLibrary other;
        ScriptedPrompts prompts; // no question: the folder is not offered for replacing
        // Splits the library's folder into its name and its parent. Exporting a collection under
        // that name into that parent makes the library's folder the target, which an overwrite
        // would otherwise delete with the library in it.
        const QFileInfo held(own ? f.lib.folder() : other.folder());
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        exporter.setOpenLibraries({other.path()});
        exporter.exportItem({f.inner, QStringLiteral("GRO"), {}, held.fileName()},
                            held.path() + u'/');
        exporter.finish();
        QVERIFY(exporter.failure());
        QVERIFY(exporter.failure()->message().contains("it holds the open library"));
        QCOMPARE(exporter.exported(), 0);
        QVERIFY(prompts.records().isEmpty());
        QVERIFY(QFile::exists(f.lib.path()));
        QVERIFY(QFile::exists(other.path()));
        QCOMPARE(test::libraryProblems(f.lib.connection(), f.lib.path()), QStringList());
    }

    void failureLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        QTest::addColumn<int>("error");
        // A clean run learns the hits; then every hit of every point fails in turn.
        Fixture f;
        ScriptedPrompts prompts;
        db::FaultInjector faults;
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        // Two per batch spreads the five files over several batches, so a failure can strike after
        // earlier files are already in place. The test must use the same value, or the hit numbers
        // learned here would not fit its run.
        exporter.setBatchFiles(2);
        exporter.setFaultInjector(&faults);
        exporter.exportItem({f.papers, QStringLiteral("GRO"), {}, "P"}, f.dest());
        exporter.finish();
        QVERIFY(!exporter.failure());
        for (const FaultPoint point : {FaultPoint::Copy, FaultPoint::Flush, FaultPoint::Rename}) {
            // The five hits at each of the three points give 15 rows. The count is compared so
            // that a step which is no longer reported cannot silently reduce the rows.
            QCOMPARE(faults.hits(point), 5); // the pdf, read.me, the note, both "same"
            for (qint64 hit = 1; hit <= faults.hits(point); ++hit) {
                // The second hit of each point reports a full disk and the others an input/output
                // error, so the test also sees that the given error number is passed on unchanged.
                const int error = hit == 2 ? ENOSPC : EIO;
                QTest::addRow("%s %lld, %s", qPrintable(db::faultPointName(point)),
                              static_cast<long long>(hit), error == ENOSPC ? "disk full" : "EIO")
                    << point << hit << error;
            }
        }
    }
    void failureLeavesNothingHalfWritten()
    {
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        QFETCH(int, error);
        Fixture f;
        ScriptedPrompts prompts;
        const QString folder = f.dest() + "P/";
        db::FaultInjector faults;
        faults.failAt(point, hit, error);
        files::Exporter exporter(f.lib.connection(), f.lib.path());
        exporter.setBatchFiles(2);
        exporter.setFaultInjector(&faults);
        exporter.exportItem({f.papers, QStringLiteral("GRO"), {}, "P"}, f.dest());
        exporter.finish();
        // Confirms that the chosen step was really reached and failed once; otherwise the checks
        // below would describe an ordinary export.
        QCOMPARE(faults.injected(), 1);
        QVERIFY(exporter.failure());
        QCOMPARE(exporter.failure()->systemError, error);
        // How many files are placed before the failure depends on the row, so the test asks for no
        // fixed set: any of these names may be present, but then with its full content.
        const QHash<QString, QByteArray> expected{
            {f.pdf + "_Report 2007.pdf", "%PDF-1"},
            {f.readme + "_read.me", "plain"},
            {f.note + "_Idea.txt", QStringLiteral("Grüße, \u65e5\u672c\r\n").toUtf8()},
            {f.same1 + "_same.txt", "one"},
            {f.same2 + "_same.txt", "two"}};
        const QStringList present = listing(folder);
        for (const QString &name : present) {
            if (name == f.inner + "_Inner/") // made before the failing file's batch: complete
                continue;
            QVERIFY2(expected.contains(name), qPrintable(name)); // no part file, nothing else
            QCOMPARE(readAll(folder + name), expected.value(name));
        }
        // What is counted is what is there: the folder and each complete file.
        QCOMPARE(exporter.exported(), 1 + present.size());
        // Inner is taken out of the count, if it is there, to compare files with files: fewer than
        // five must be present, since at least the failing one is missing.
        QVERIFY(present.size() - present.count(f.inner + "_Inner/") < expected.size());
        QCOMPARE(test::libraryProblems(f.lib.connection(), f.lib.path()), QStringList());
    }

    void textFileIsReplacedWhole_data()
    {
        QTest::addColumn<FaultPoint>("point");
        QTest::newRow("copy") << FaultPoint::Copy;
        QTest::newRow("flush") << FaultPoint::Flush;
        QTest::newRow("rename") << FaultPoint::Rename;
    }
    void textFileIsReplacedWhole()
    {
        QFETCH(FaultPoint, point);
        QTemporaryDir dir;
        const QString path = dir.path() + "/summary.txt";
        writeBytes(path, "old");
        db::FaultInjector faults;
        // Writing one file passes each point once, so hit 1 is the one to fail. At whichever step
        // it stops, the old content must remain and no second file may be left beside it.
        faults.failAt(point, 1, ENOSPC);
        const auto failure = files::writeFileAtomically(path, "new\r\n", &faults);
        QVERIFY(failure);
        QCOMPARE(failure->message(), "Can't export " + path + ": " + qt_error_string(ENOSPC));
        QCOMPARE(listing(dir.path()), QStringList{"summary.txt"});
        QCOMPARE(readAll(path), QByteArray("old"));
        // An empty result means success. The same call without a fault replaces the old file,
        // which shows that the failed attempt left nothing in its way.
        QVERIFY(!files::writeFileAtomically(path, "new\r\n"));
        QCOMPARE(readAll(path), QByteArray("new\r\n"));
    }
};

ZELVIK_TEST(TestExporter)
#include "tst_exporter.moc"
