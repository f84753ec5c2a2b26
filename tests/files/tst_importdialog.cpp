// "Import Files" and the import dialog in the real main window: the prompts, the dialog's
// captions, labels and buttons while it runs, Cancel, messages, tree nodes for folders, and the
// list refilled afterwards.
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "SourceTree.h"
#include "TestMain.h"
#include "files/frmImportFiles.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <cerrno>

using namespace zelvik;
using db::FaultInjector;
using db::FaultPoint;
using test::MainWindowFixture;
using test::SourceTree;

// The failure test keeps a MsgIcon in a data column, and QTest::addColumn and QFETCH pass column
// values through Qt's metatype system. The macro specializes a template of the global namespace,
// so it has to stand outside the namespace below.
Q_DECLARE_METATYPE(zelvik::MsgIcon)

namespace {

// What a scripted run of the dialog saw.
struct DialogRun
{
    // The four lists grow together, one entry for each file copy the import reaches, so the same
    // index in each describes the same moment. Entries are taken before the test's own `during`
    // action runs.
    QStringList labelsDuringCopies;
    QList<bool> okEnabledDuringCopies;
    QStringList captionsDuringCopies;
    QStringList barsDuringCopies; // "value/maximum"
    // From here to barMaximum the values are read once, after importFinished and before OK is
    // clicked. They keep their defaults if the import never finishes.
    QString label;
    QString caption;
    bool okEnabled = false;
    bool visibleAfterwards = false;
    // Starts at -1 because 0 is a value a real bar can show; a run that never got to its end thus
    // can't match an expected count.
    int barValue = -1;
    int barMaximum = -1;
    // Read when the dialog's script starts, before it waits for the import, so it holds what the
    // main window shows while the dialog is open.
    QString statusDuringRun;
};

// A library opened in the window with its root selected and listed.
struct Window
{
    // Members are initialized in the order they are declared: the fixture must exist before a
    // library can be added to it and before `main` can refer to its window.
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();
    FaultInjector faults;

    // Item "0" is the library's root. The node is both marked as selected in the tree and passed
    // to selectNode, and it is returned so that a test can compare it with the parent of a new
    // node.
    TreeNode selectRoot()
    {
        TreeNode root = main.tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0"));
        main.tvTreeView->setSelectedItem(root);
        main.selectNode(root);
        return root;
    }
    // Gives the value as text, which is why the tests compare counts with strings such as "3".
    QString scalar(const QString &sql)
    {
        return test::scalar(main.Connection(lib), sql).toString();
    }
    QString idOf(const QString &name, const QString &type)
    {
        return test::idOf(main.Connection(lib), name, type);
    }
    // Queues the dialog: `during` runs from the import's fault seam during each file's copy
    // (and may press buttons); the run ends by OK unless the dialog closed itself. The import
    // takes `faults`, whose failures the test sets.
    void queueImportDialog(DialogRun &run,
                           std::function<void(frmImportFiles &, qint64)> during = {})
    {
        // The script runs later, when the command opens the dialog. `run` is captured by reference
        // and has to outlive importFiles(), while `during` is copied because this method's
        // parameter is gone by then.
        w.prompts().queueDialog(
            [this, &run, during](QDialog &d) {
                // The cast is unchecked; it holds because the script is queued for the class named
                // in the last argument.
                auto &dialog = static_cast<frmImportFiles &>(d);
                faults.setAction([&run, &dialog, during](FaultPoint f, qint64 n) {
                    // The injector's action can be called for other fault points too; only copies
                    // are recorded, which keeps the lists at one entry per file.
                    if (f == FaultPoint::Copy) {
                        run.labelsDuringCopies << dialog.Label1->text();
                        run.okEnabledDuringCopies << dialog.cmdOK->isEnabled();
                        run.captionsDuringCopies << dialog.windowTitle();
                        run.barsDuringCopies << QStringLiteral("%1/%2")
                                                    .arg(dialog.pb1->value())
                                                    .arg(dialog.pb1->maximum());
                        if (during)
                            during(dialog, n);
                    }
                });
                dialog.setFaultInjector(&faults);
                run.statusDuringRun = main.statusText();
                // The spy has to exist before the signal is emitted, as it can't see earlier ones.
                // Its wait() runs an event loop, in which the import does its work.
                QSignalSpy finished(&dialog, &frmImportFiles::importFinished);
                // After 20 seconds without the signal the script gives up. The value -1 is neither
                // Accepted nor Rejected, and the fields below stay at their defaults, so the
                // test's comparisons fail instead of the run hanging.
                if (!finished.wait(20000))
                    return -1;
                run.label = dialog.Label1->text();
                run.caption = dialog.windowTitle();
                run.okEnabled = dialog.cmdOK->isEnabled();
                run.visibleAfterwards = dialog.isVisible();
                run.barValue = dialog.pb1->value();
                run.barMaximum = dialog.pb1->maximum();
                // A failed import has already closed the dialog, so there is no OK left to press;
                // in the other cases the click ends the dialog.
                if (dialog.isVisible())
                    dialog.cmdOK->click();
                return dialog.result();
            },
            QStringLiteral("zelvik::frmImportFiles"));
    }
    void importFiles()
    {
        // The command is reached through its menu action, found by object name. Answers to its
        // prompts must be queued beforehand; the tests check the outcome as soon as this returns.
        main.findChild<QAction *>(QStringLiteral("mnupop_files_import"))->trigger();
    }
};

} // namespace

// The tests share one pattern: open a Window, create source files, queue the chosen paths, then
// the dialog script and any message answer, and trigger the command. Afterwards they compare what
// DialogRun recorded with the database, the tree and the list. Only the last test drives the
// dialog directly. Each test builds its own window and library, so none depends on another's
// order.
class TestImportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importFilesCommandImportsAndRefillsTheList()
    {
        Window win;
        win.selectRoot();
        SourceTree src;
        const QString bar = src.file(QStringLiteral("a|b.pdf"), "bar");
        const QString plain = src.file(QStringLiteral("plain.txt"), "plain");
        win.w.prompts().queueOpenFiles({bar, plain});
        DialogRun run;
        win.queueImportDialog(run);
        win.importFiles();
        QVERIFY(win.w.prompts().allAnswered());

        const test::PromptRecord &ask = win.w.prompts().records().first();
        QCOMPARE(ask.kind, QStringLiteral("openFiles"));
        QCOMPARE(ask.title, QStringLiteral("file select"));
        QCOMPARE(ask.filter, QStringLiteral("pdf files(*.pdf)|*.pdf|All Files(*.*)|*.*"));
        QCOMPARE(ask.folder, QDir::homePath()); // the first import: not the program's folder
        QVERIFY(ask.multiple);

        QCOMPARE(run.statusDuringRun, QStringLiteral("Importing files ..."));
        QCOMPARE(run.labelsDuringCopies, (QStringList{QStringLiteral("Importing ") + bar,
                                                      QStringLiteral("Importing ") + plain}));
        QCOMPARE(run.okEnabledDuringCopies, (QList<bool>{false, false}));
        // The seam is reached before the file counts as imported: the first copy still sees the
        // initial caption, the second sees one file done.
        QCOMPARE(run.captionsDuringCopies,
                 (QStringList{QStringLiteral("Message"), QStringLiteral("Imported 1 files")}));
        QCOMPARE(run.label, QStringLiteral("Imported 2 files"));
        QCOMPARE(run.caption, QStringLiteral("Imported 2 files"));
        QVERIFY(run.okEnabled);
        QCOMPARE(run.barValue, 2);
        QCOMPARE(run.barMaximum, 2);
        QCOMPARE(win.main.statusText(), QStringLiteral("Done"));

        // The "|" in a name is part of the name, not a separator of paths.
        const QString id = win.idOf(QStringLiteral("a|b"), QStringLiteral("FIL"));
        // Checked first, since an empty ID would make the list key below meaningless.
        QVERIFY(!id.isEmpty());
        // A list row's key is the item's node key followed by " 0".
        QVERIFY(win.main.lvListView->contains(MainWindowFixture::nodeKey(win.lib, id) +
                                              QStringLiteral(" 0")));
        QVERIFY(win.main.lvListView->contains(
            MainWindowFixture::nodeKey(win.lib,
                                       win.idOf(QStringLiteral("plain"), QStringLiteral("FIL"))) +
            QStringLiteral(" 0")));
        QCOMPARE(test::libraryProblems(win.main.Connection(win.lib), win.main.Path(win.lib)),
                 QStringList());
    }

    void commandEndsSilently_data()
    {
        QTest::addColumn<bool>("chooseFiles");
        QTest::addColumn<bool>("selectNode");
        QTest::newRow("file dialog cancelled") << false << true;
        QTest::newRow("no node selected") << true << false;
    }
    void commandEndsSilently()
    {
        QFETCH(bool, chooseFiles);
        QFETCH(bool, selectNode);
        Window win;
        if (selectNode)
            win.selectRoot();
        else
            win.main.tvTreeView->setSelectedItem({});
        SourceTree src;
        win.main.setStatusText(QStringLiteral("before"));
        win.w.prompts().queueOpenFiles(chooseFiles ? QStringList{src.file(QStringLiteral("a.txt"))}
                                                   : QStringList());
        win.importFiles();
        // One record in both rows: even without a selected node the file dialog is asked, and the
        // import dialog is not opened after it.
        QCOMPARE(win.w.prompts().records().size(), 1); // the file dialog only
        // The text set above survives, so the command showed neither "Importing files ..." nor
        // "Done".
        QCOMPARE(win.main.statusText(), QStringLiteral("before"));
        // Three rows are there without any import, so this count means that nothing was added.
        QCOMPARE(win.scalar(QStringLiteral("select count(*) from file")), QStringLiteral("3"));
    }

    void foldersGetTreeNodes()
    {
        Window win;
        const TreeNode root = win.selectRoot();
        SourceTree src;
        src.file(QStringLiteral("Docs/a.txt"));
        src.folder(QStringLiteral("Docs/Sub"));
        win.w.prompts().queueOpenFiles({src.path(QStringLiteral("Docs"))});
        DialogRun run;
        win.queueImportDialog(run);
        win.importFiles();
        // Folders count as well: Docs, a.txt and the empty Sub make 3.
        QCOMPARE(run.label, QStringLiteral("Imported 3 files"));

        const QString docs = win.idOf(QStringLiteral("Docs"), QStringLiteral("GRO"));
        const QString sub = win.idOf(QStringLiteral("Sub"), QStringLiteral("GRO"));
        const TreeNode docsNode =
            win.main.tvTreeView->find(MainWindowFixture::nodeKey(win.lib, docs));
        QVERIFY(!docsNode.isNull());
        QCOMPARE(docsNode.Parent(), root);
        QCOMPARE(docsNode.Text(), QStringLiteral("Docs"));
        QCOMPARE(docsNode.Tag(), QStringLiteral("GRO"));
        QCOMPARE(docsNode.Image(), QStringLiteral("vclosed"));
        const TreeNode subNode =
            win.main.tvTreeView->find(MainWindowFixture::nodeKey(win.lib, sub));
        QVERIFY(!subNode.isNull());
        QCOMPARE(subNode.Parent(), docsNode);
        // The root was listed: the new collection shows in the list.
        QVERIFY(win.main.lvListView->contains(MainWindowFixture::nodeKey(win.lib, docs) +
                                              QStringLiteral(" 0")));
    }

    // The bar counts the entries of the level being worked on, and once a folder is done the
    // enclosing level's count again.
    void progressBarShowsTheLevelBeingWorkedOn()
    {
        Window win;
        win.selectRoot();
        SourceTree src;
        src.file(QStringLiteral("Docs/a.txt"));
        src.file(QStringLiteral("Docs/Sub/b.txt"));
        const QString after = src.file(QStringLiteral("after.txt"));
        win.w.prompts().queueOpenFiles({src.path(QStringLiteral("Docs")), after});
        DialogRun run;
        win.queueImportDialog(run);
        win.importFiles();
        // Before a.txt nothing is done yet; before b.txt, a.txt of Docs's two entries is; before
        // after.txt, Docs of the two chosen paths is.
        QCOMPARE(run.barsDuringCopies, (QStringList{QStringLiteral("0/1"), QStringLiteral("1/2"),
                                                    QStringLiteral("1/2")}));
        // The bar ends on the outermost level, 2 of the 2 chosen paths, while the label counts all
        // 5 items: Docs, a.txt, Sub, b.txt and after.txt.
        QCOMPARE(run.barValue, 2);
        QCOMPARE(run.barMaximum, 2);
        QCOMPARE(run.label, QStringLiteral("Imported 5 files"));
        QCOMPARE(run.caption, QStringLiteral("Imported 5 files"));
    }

    void cancelStopsBeforeTheNextFile_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancelStopsBeforeTheNextFile()
    {
        QFETCH(bool, escape);
        Window win;
        win.selectRoot();
        SourceTree src;
        // Four files leave two uncopied when Cancel comes during the second copy.
        for (int i = 0; i < 4; ++i)
            src.file(QStringLiteral("Docs/f%1.txt").arg(i));
        win.w.prompts().queueOpenFiles({src.path(QStringLiteral("Docs"))});
        DialogRun run;
        win.queueImportDialog(run, [escape](frmImportFiles &dialog, qint64 copy) {
            if (copy != 2)
                return;
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.cmdCancel->click();
            QVERIFY(dialog.isVisible()); // Cancel only sets the flag
        });
        win.importFiles();
        // The copy under way when Cancel was pressed is completed, so f-files one and two are
        // stored and the other two are not.
        QCOMPARE(win.scalar(QStringLiteral("select count(*) from file where type = 'FIL'")),
                 QStringLiteral("2"));
        // Two files and the folder whose import was cancelled.
        QCOMPARE(run.label, QStringLiteral("Imported 3 files"));
        QCOMPARE(run.caption, QStringLiteral("Imported 2 files"));
        QVERIFY(run.okEnabled);
        // Unlike a failure, a cancelled import leaves the dialog open until OK is clicked.
        QVERIFY(run.visibleAfterwards);
        QCOMPARE(test::libraryProblems(win.main.Connection(win.lib), win.main.Path(win.lib)),
                 QStringList());
    }

    void missingPathIsReportedAndTheImportGoesOn()
    {
        Window win;
        win.selectRoot();
        SourceTree src;
        // Only the path is built; no file is created there.
        const QString missing = src.path(QStringLiteral("vanished.pdf"));
        win.w.prompts().queueOpenFiles(
            {src.file(QStringLiteral("a.txt")), missing, src.file(QStringLiteral("b.txt"))});
        DialogRun run;
        win.queueImportDialog(run);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.importFiles();
        QVERIFY(win.w.prompts().allAnswered());
        // Records follow the order in which prompts open: 0 is the file dialog, 1 the import
        // dialog, 2 the message shown while that dialog runs.
        const test::PromptRecord &message = win.w.prompts().records().at(2);
        QCOMPARE(message.text, missing + QStringLiteral("doesn't exist"));
        QCOMPARE(message.buttons, MsgButtons::OK);
        QCOMPARE(message.icon, MsgIcon::None);
        QCOMPARE(run.label, QStringLiteral("Imported 2 files"));
        // The missing path doesn't advance the bar but still counts in its maximum, hence 2 of 3.
        QCOMPARE(run.barValue, 2);
        QCOMPARE(run.barMaximum, 3);
    }

    void failureShowsItsMessageAndClosesTheDialog_data()
    {
        QTest::addColumn<int>("error"); // errno of the second file's failed copy
        // May hold %1 for the failing file and %2 for the library's "_tmp" folder, as both paths
        // are known only once the test runs.
        QTest::addColumn<QString>("message");
        QTest::addColumn<MsgIcon>("icon");
        QTest::newRow("a read error")
            << EIO
            << "importfile error: when %1 Save block Import->Cannot write the stored copy in %2: "
               "Input/output error"
            << MsgIcon::None;
        // A full disk says what was kept instead of naming the file.
        QTest::newRow("a full disk")
            << ENOSPC << "The disk is full: 1 files were imported, the rest were not."
            << MsgIcon::Warning;
    }
    void failureShowsItsMessageAndClosesTheDialog()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(MsgIcon, icon);
        Window win;
        win.selectRoot();
        SourceTree src;
        const QString first = src.file(QStringLiteral("first.txt"));
        const QString second = src.file(QStringLiteral("second.txt"));
        win.w.prompts().queueOpenFiles({first, second, src.file(QStringLiteral("third.txt"))});
        DialogRun run;
        // Only the second copy fails, so one file is stored before it and the third shows that the
        // import stops there.
        win.faults.failAt(FaultPoint::Copy, 2, error);
        win.queueImportDialog(run);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.importFiles();
        QVERIFY(win.w.prompts().allAnswered());
        const test::PromptRecord &shown = win.w.prompts().records().at(2);
        // The full-disk text has no placeholders, and QString::arg warns when there is none to
        // replace, so it is compared as it stands.
        QCOMPARE(shown.text,
                 message.contains(u'%')
                     ? message.arg(second, win.main.Path(win.lib) + QStringLiteral("_tmp"))
                     : message);
        QCOMPARE(shown.icon, icon);
        QVERIFY(!run.visibleAfterwards);
        // The file before the failure stays and is listed.
        QCOMPARE(win.scalar(QStringLiteral("select count(*) from file where type = 'FIL'")),
                 QStringLiteral("1"));
        // The command still runs to its end after the failure, refilling the list with the file
        // that was kept.
        QCOMPARE(win.main.statusText(), QStringLiteral("Done"));
        QVERIFY(win.main.lvListView->contains(
            MainWindowFixture::nodeKey(win.lib,
                                       win.idOf(QStringLiteral("first"), QStringLiteral("FIL"))) +
            QStringLiteral(" 0")));
        QCOMPARE(test::libraryProblems(win.main.Connection(win.lib), win.main.Path(win.lib)),
                 QStringList());
    }

    void emptyPathListLeavesOkEnabled()
    {
        MainWindowFixture w;
        frmImportFiles dialog(w.main().libraries(), *w.main().tvTreeView);
        // Called directly, without the command and its file dialog. With no paths there is nothing
        // to wait for: OK must be usable at once, the caption stays as it was and no prompt
        // appears.
        dialog.ImportFiles(0, QStringLiteral("0"), {});
        QVERIFY(dialog.cmdOK->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Message"));
        QVERIFY(w.prompts().records().isEmpty());
    }
};

ZELVIK_TEST(TestImportDialog)
#include "tst_importdialog.moc"
