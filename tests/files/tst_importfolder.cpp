// "Import Folder ..." in the real main window: the folder chooser, the import of the chosen
// folder as a whole tree (names that are not UTF-8 included), the folders it refuses (the
// library's own temporary directory, inside it, holding it), a folder gone before the import, and
// the folder the import's dialogs start in, kept in the settings.
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "SourceTree.h"
#include "TestMain.h"
#include "files/ImportPaths.h"
#include "files/frmImportFiles.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"
#include "store/Naming.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelvik;
using test::MainWindowFixture;
using test::SourceTree;

namespace {

// The main window with one library added, ready for an import. The tests drive it by menu entries
// and then read the library back through SQL.
struct Window
{
    // The argument is the text of a settings file, for example
    // "[Settings]\nSaveImportFolder=/x\n". It has to be complete at construction, because the
    // folder to start in is read when the window loads.
    explicit Window(const QByteArray &settings = {}) : w(settings) {}

    // Declaration order matters: `lib` and `main` are both initialised from `w`, so `w` has to be
    // built before them and stay first.
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();

    // Selects the library's root, node "0", in the tree and has the window act on it. An import
    // started from the menu then lands directly under the root, which the tree test confirms by a
    // ParentID of 0.
    TreeNode selectRoot()
    {
        TreeNode root = main.tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0"));
        main.tvTreeView->setSelectedItem(root);
        main.selectNode(root);
        return root;
    }
    // Gives the value as text whatever its column type, so counts are compared with strings such
    // as "3".
    QString scalar(const QString &sql)
    {
        return test::scalar(main.Connection(lib), sql).toString();
    }
    // The type tells apart items that share a name: "GRO" is a collection, "FIL" a file. The
    // result is empty when nothing matches, and it is pasted into further SQL, so tests check it
    // for emptiness first.
    QString idOf(const QString &name, const QString &type)
    {
        return test::idOf(main.Connection(lib), name, type);
    }
    // An empty list means that the database and the folder of stored copies passed the check.
    QStringList problems() { return test::libraryProblems(main.Connection(lib), main.Path(lib)); }
    // Queues the import dialog: waits for the import to end, keeps its last label, presses OK.
    void queueImportDialog(QString &label)
    {
        // The handler runs later, while `trigger` is executing, and writes through the reference.
        // `label` must therefore outlive that call; it stays empty if the wait fails.
        w.prompts().queueDialog(
            [&label](QDialog &d) {
                // This cast checks nothing at run time, so the queued entry has to be answered by
                // an frmImportFiles, the class named at the end of the call.
                auto &dialog = static_cast<frmImportFiles &>(d);
                QSignalSpy finished(&dialog, &frmImportFiles::importFinished);
                // Waits up to 20 seconds in an event loop, so the import can proceed meanwhile. On
                // a timeout -1 is returned and the label is left alone.
                if (!finished.wait(20000))
                    return -1;
                // The label is read before OK is pressed, while the dialog still shows its final
                // count. The button is clicked only if the dialog has not closed by itself.
                label = dialog.Label1->text();
                if (dialog.isVisible())
                    dialog.cmdOK->click();
                return dialog.result();
            },
            QStringLiteral("zelvik::frmImportFiles"));
    }
    // `entry` must be the object name of an existing action, since the result of the search is
    // used unchecked. The command's dialogs are answered inside this call, so answers are queued
    // before it and results can be checked right after it.
    void trigger(const char *entry)
    {
        main.findChild<QAction *>(QString::fromLatin1(entry))->trigger();
    }
};

// A folder whose name is the raw bytes `name` in `parent` (a native path); returns its path.
QByteArray rawFolder(const QByteArray &parent, const QByteArray &name)
{
    // Built and created as bytes, because a QString cannot carry a name that is not UTF-8 without
    // loss. A failed mkdir only prints a warning and the path is returned all the same, so the
    // caller's next step on it is what fails.
    const QByteArray path = parent + '/' + name;
    if (::mkdir(path.constData(), 0755) != 0)
        qWarning("cannot make %s", path.constData());
    return path;
}

} // namespace

// There are no fields: a test builds its own window and source folder, so none depends on what
// another left behind. Qt Test runs a slot once per row of the slot with the same name plus
// "_data".
class TestImportFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuHoldsTheEntryAfterImportFiles()
    {
        Window win;
        QStringList names;
        for (const QAction *action : win.main.popmnu_lvns->actions())
            names << action->objectName();
        // indexOf gives -1 for a missing entry, and files + 1 would then point at the first
        // action, hence the check. If the entry is last in the menu, value() yields an empty
        // string and the comparison fails without reading past the end.
        const qsizetype files = names.indexOf(QStringLiteral("mnupop_files_import"));
        QVERIFY(files >= 0);
        QCOMPARE(names.value(files + 1), QStringLiteral("mnupop_files_importfolder"));
        QCOMPARE(win.main.findChild<QAction *>(QStringLiteral("mnupop_files_importfolder"))->text(),
                 QStringLiteral("Import Folder ..."));
    }

    // The chosen folder becomes a collection holding its files and subfolders; a name that is not
    // UTF-8 imports as itself, inside the folder and as the chosen folder's own name (which the
    // chooser gives decoded, with replacement characters).
    void folderImportsAsAWholeTree_data()
    {
        // False chooses Docs, which holds a.txt and the raw folder; true chooses the raw folder
        // alone.
        QTest::addColumn<bool>("chooseTheRawFolder");
        QTest::newRow("a folder holding names that are not UTF-8") << false;
        QTest::newRow("a folder whose own name is not UTF-8") << true;
    }
    // Builds Docs/a.txt and Docs/<raw folder>/<raw file>, imports one of the two folders through
    // the menu, then checks the rows, the stored copy, the tree and the list.
    void folderImportsAsAWholeTree()
    {
        QFETCH(bool, chooseTheRawFolder);
        Window win;
        const TreeNode root = win.selectRoot();
        SourceTree src;
        src.file(QStringLiteral("Docs/a.txt"), "a");
        // The byte E9 is é in Latin-1. In UTF-8 it would have to start a three-byte sequence, so
        // with "s" or nothing after it the name is invalid.
        const QByteArray rawName("r\xe9sum\xe9");
        const QByteArray raw =
            rawFolder(QFile::encodeName(src.path(QStringLiteral("Docs"))), rawName);
        const QByteArray rawFile = raw + "/caf\xe9.pdf";
        {
            // The C call takes the raw bytes; a QFile would encode its QString name again and
            // create a differently named file.
            FILE *f = ::fopen(rawFile.constData(), "w");
            QVERIFY(f);
            ::fputs("latin-1 named", f);
            ::fclose(f);
        }
        // QTemporaryDir cannot remove names Qt cannot decode.
        const auto cleanup = qScopeGuard([&] {
            ::unlink(rawFile.constData());
            ::rmdir(raw.constData());
        });
        // Both cases hand over a QString as a chooser would. For the raw folder that text has lost
        // its bytes, so the import can only succeed by finding them again on disk.
        const QString chosen =
            chooseTheRawFolder ? QFile::decodeName(raw) : src.path(QStringLiteral("Docs"));
        QVERIFY(!QFile::exists(QFile::decodeName(raw))); // the decoded text names nothing

        win.w.prompts().queueFolder(chosen);
        QString label;
        win.queueImportDialog(label);
        win.trigger("mnupop_files_importfolder");
        QVERIFY(win.w.prompts().allAnswered());
        const test::PromptRecord &ask = win.w.prompts().records().first();
        QCOMPARE(ask.kind, QStringLiteral("folder"));
        QCOMPARE(ask.title, QStringLiteral("folder select"));
        QCOMPARE(ask.folder, QDir::homePath());        // the first import starts at home
        QCOMPARE(win.w.prompts().records().size(), 2); // the chooser and the dialog

        const QString rawText = QFile::decodeName(rawName);
        const QString rawCollection = win.idOf(rawText, QStringLiteral("GRO"));
        QVERIFY(!rawCollection.isEmpty());
        // The name is looked up without ".pdf", since the extension is not part of an item's name.
        const QString pdf = win.idOf(QFile::decodeName("caf\xe9"), QStringLiteral("FIL"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(
            win.scalar(QStringLiteral("select ParentID from FileRelation where ChildID = ") + pdf),
            rawCollection);
        // Reading the content back proves that the file was opened under its raw name, not merely
        // listed.
        QFile copy(myDB::StoredCopyPath(win.main.Path(win.lib), pdf, QStringLiteral("pdf")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("latin-1 named"));
        // `top` is the collection made from the chosen folder, the one expected under the root.
        // For Docs it is replaced below, and the raw collection must then hang under Docs instead.
        QString top = rawCollection;
        if (chooseTheRawFolder) {
            QCOMPARE(label, QStringLiteral("Imported 2 files")); // the folder and its file
            // a.txt lies beside the chosen folder, not in it, so it must not be imported.
            QVERIFY(win.idOf(QStringLiteral("a"), QStringLiteral("FIL")).isEmpty());
        } else {
            QCOMPARE(label,
                     QStringLiteral("Imported 4 files")); // Docs, a.txt, the folder, its file
            top = win.idOf(QStringLiteral("Docs"), QStringLiteral("GRO"));
            QCOMPARE(
                win.scalar(QStringLiteral("select ParentID from FileRelation where ChildID = ") +
                           rawCollection),
                top);
        }
        QCOMPARE(
            win.scalar(QStringLiteral("select ParentID from FileRelation where ChildID = ") + top),
            QStringLiteral("0"));
        // The lookup gives a null node for an unknown key, so that is checked before the parent is
        // asked for. The new node has to be in the tree without any refresh by the test.
        const TreeNode topNode =
            win.main.tvTreeView->find(MainWindowFixture::nodeKey(win.lib, top));
        QVERIFY(!topNode.isNull());
        QCOMPARE(topNode.Parent(), root);
        // A list key is the node key, a blank and the parent's ID, here 0 for the root.
        QVERIFY(win.main.lvListView->contains(MainWindowFixture::nodeKey(win.lib, top) +
                                              QStringLiteral(" 0")));
        QCOMPARE(win.main.statusText(), QStringLiteral("Done"));
        QCOMPARE(win.problems(), QStringList());
    }

    // A path the dialogs decoded (U+FFFD for each byte that is not UTF-8) finds its bytes again
    // when exactly one entry of each such folder decodes to it.
    void decodedPathsFindTheirBytesAgain_data()
    {
        QTest::addColumn<QByteArray>("relative"); // the native path below the root
        QTest::addColumn<bool>("found");
        QTest::newRow("a UTF-8 name") << QByteArray("plain/a.txt") << true;
        QTest::newRow("a name that is not UTF-8") << QByteArray("plain/caf\xe9.txt") << true;
        QTest::newRow("a folder on the way") << QByteArray("r\xe9sum\xe9/a.txt") << true;
        // E8 and E9 each decode to one U+FFFD, so both entries of "twins" match the decoded text
        // and neither may be picked.
        QTest::newRow("two names decoding alike") << QByteArray("twins/\xe8") << false;
        QTest::newRow("nothing of that name") << QByteArray("plain/gon\xe9") << false;
    }
    // Decodes a native path as a dialog would and compares what nativePath makes of it with the
    // original bytes.
    void decodedPathsFindTheirBytesAgain()
    {
        QFETCH(QByteArray, relative);
        QFETCH(bool, found);
        SourceTree src;
        const QByteArray root = QFile::encodeName(src.root());
        QList<QByteArray> made; // removed by hand: QTemporaryDir cannot remove such names
        const auto cleanup = qScopeGuard([&] {
            // Removal runs backwards through `made`, so a file goes before the folder holding it;
            // ::remove takes files and empty folders alike.
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                ::remove(it->constData());
        });
        const auto makeFile = [&](const QByteArray &path) {
            FILE *f = ::fopen(path.constData(), "w");
            QVERIFY(f);
            ::fclose(f);
            // Noted only once the file exists. A failed QVERIFY above leaves just this lambda, not
            // the test function.
            made << path;
        };
        src.folder(QStringLiteral("plain"));
        src.folder(QStringLiteral("twins"));
        makeFile(root + "/plain/a.txt");
        makeFile(root + "/plain/caf\xe9.txt");
        made << rawFolder(root, "r\xe9sum\xe9");
        makeFile(root + "/r\xe9sum\xe9/a.txt");
        makeFile(root + "/twins/\xe8");
        makeFile(root + "/twins/\xe9");

        const QByteArray native = root + '/' + relative;
        const QString decoded = QFile::decodeName(native);
        // Without a unique match the result is the plain encoding of the text, in which U+FFFD has
        // become the bytes EF BF BD.
        QCOMPARE(files::nativePath(decoded), found ? native : QFile::encodeName(decoded));
    }

    // Importing a library into itself is refused before anything is written.
    void foldersOfTheLibrarysStoredCopiesAreRefused_data()
    {
        QTest::addColumn<QString>("which");
        // The part of the message that states how the chosen folder relates to the temporary
        // directory.
        QTest::addColumn<QString>("words");
        QTest::newRow("the temporary directory") << "tmp"
                                                 << "is the";
        QTest::newRow("a folder inside it") << "inside"
                                            << "is inside the";
        QTest::newRow("the folder holding it") << "holder"
                                               << "holds the";
        QTest::newRow("a link to it") << "link"
                                      << "is the";
    }
    // Chooses the folder named by the row and expects one message, no import dialog and an
    // unchanged library.
    void foldersOfTheLibrarysStoredCopiesAreRefused()
    {
        QFETCH(QString, which);
        QFETCH(QString, words);
        Window win;
        win.selectRoot();
        const QString tmp = myDB::TempDir(win.main.Path(win.lib));
        QVERIFY(QDir().mkpath(tmp + QStringLiteral("/inner")));
        // The temporary QFile creates an empty file and closes it at once, so the folder has
        // something an import could take.
        QVERIFY(QFile(tmp + QStringLiteral("/inner/x.txt")).open(QIODevice::WriteOnly));
        SourceTree src;
        QString chosen = tmp;
        if (which == u"inside")
            chosen = tmp + QStringLiteral("/inner");
        else if (which == u"holder")
            chosen = QFileInfo(win.main.Path(win.lib)).absolutePath();
        else if (which == u"link")
            chosen = src.link(QStringLiteral("copies"), tmp);
        const QString before = win.scalar(QStringLiteral("select count(*) from file"));
        win.main.setStatusText(QStringLiteral("before"));

        win.w.prompts().queueFolder(chosen);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("mnupop_files_importfolder");
        QVERIFY(win.w.prompts().allAnswered());
        QString expected = QStringLiteral("Can't import ") + chosen + QStringLiteral(": it ") +
                           words + QStringLiteral(" folder of this library's stored copies");
        // The sum binds tighter than the conditional, so the path and final full stop belong to
        // the second branch. "inside" ends in "stored copies, <tmp>."; "tmp" and "link" end in
        // "stored copies." because the chosen folder is the directory itself.
        expected += which == u"tmp" || which == u"link" ? QStringLiteral(".")
                                                        : QStringLiteral(", ") + tmp + u'.';
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{expected});
        // The chooser and the message.
        QCOMPARE(win.w.prompts().records().size(), 2); // no import dialog
        QCOMPARE(win.scalar(QStringLiteral("select count(*) from file")), before);
        QCOMPARE(win.main.statusText(), QStringLiteral("before"));
        // The test's own folder is taken out again, so the check sees the directory as the library
        // left it.
        QVERIFY(QDir(tmp + QStringLiteral("/inner")).removeRecursively());
        QCOMPARE(win.problems(), QStringList());
    }

    // The chooser returns a path that has since been removed. The dialog still opens and finishes,
    // with a count of 0 and one message.
    void folderGoneBeforeTheImportIsReported()
    {
        Window win;
        win.selectRoot();
        SourceTree src;
        const QString gone = src.folder(QStringLiteral("Gone"));
        QVERIFY(QDir(gone).removeRecursively());
        win.w.prompts().queueFolder(gone);
        QString label;
        win.queueImportDialog(label);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.trigger("mnupop_files_importfolder");
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(),
                 QStringList{gone + QStringLiteral("doesn't exist")});
        QCOMPARE(label, QStringLiteral("Imported 0 files"));
        // 3 is the number of rows a new library starts with; the cancelled chooser below leaves
        // the same count.
        QCOMPARE(win.scalar(QStringLiteral("select count(*) from file")), QStringLiteral("3"));
        QCOMPARE(win.problems(), QStringList());
    }

    void cancelInTheChooserDoesNothing()
    {
        Window win;
        win.selectRoot();
        win.main.setStatusText(QStringLiteral("before"));
        // An empty string is the chooser's answer for Cancel.
        win.w.prompts().queueFolder(QString());
        win.trigger("mnupop_files_importfolder");
        QCOMPARE(win.w.prompts().records().size(), 1);
        QCOMPARE(win.main.statusText(), QStringLiteral("before"));
        QCOMPARE(win.scalar(QStringLiteral("select count(*) from file")), QStringLiteral("3"));
    }

    // Both dialogs start in the folder the last import took its files or folder from; it is
    // read at load and written at unload under "SaveImportFolder".
    void dialogsStartInTheFolderLastImportedFrom()
    {
        // Created before the window, because its path goes into the settings the window loads.
        SourceTree src;
        const QString earlier = src.folder(QStringLiteral("Earlier"));
        Window win("[Settings]\nSaveImportFolder=" + QFile::encodeName(earlier) + "\n");
        win.selectRoot();
        win.w.prompts().queueFolder(QString());
        win.trigger("mnupop_files_importfolder");
        QCOMPARE(win.w.prompts().records().last().folder, earlier);

        const QString file = src.file(QStringLiteral("Later/a.txt"));
        win.w.prompts().queueOpenFiles({file});
        QString label;
        win.queueImportDialog(label);
        win.trigger("mnupop_files_import");
        // Record 0 is the cancelled folder chooser, 1 this file chooser and 2 the import dialog.
        // The folder is still the earlier one, so cancelling did not change it.
        QCOMPARE(win.w.prompts().records().at(1).folder, earlier);
        QCOMPARE(label, QStringLiteral("Imported 1 files"));

        win.w.prompts().queueOpenFiles({});
        win.trigger("mnupop_files_import");
        // The import moved the starting folder to the one holding a.txt, within the same session.
        QCOMPARE(win.w.prompts().records().last().folder, src.path(QStringLiteral("Later")));
        // The setting is written on unload, so it can be read back only afterwards.
        win.w.unload();
        QCOMPARE(win.w.settings().getSetting(QStringLiteral("SaveImportFolder")),
                 src.path(QStringLiteral("Later")));
    }

    // A stored folder that does not exist is passed over when a dialog opens, but its text is not
    // erased from the settings.
    void aStoredFolderThatIsGoneStartsAtHome()
    {
        Window win("[Settings]\nSaveImportFolder=/nonexistent/zelvik-folder\n");
        win.selectRoot();
        win.w.prompts().queueOpenFiles({});
        win.trigger("mnupop_files_import");
        QCOMPARE(win.w.prompts().records().last().folder, QDir::homePath());
        win.w.unload(); // nothing imported: the stored value stays
        QCOMPARE(win.w.settings().getSetting(QStringLiteral("SaveImportFolder")),
                 QStringLiteral("/nonexistent/zelvik-folder"));
    }
};

ZELVIK_TEST(TestImportFolder)
#include "tst_importfolder.moc"
