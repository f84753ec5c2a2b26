// AddLibrary, "New  Library ...", "Open Library ...", closing a library, "Open Temporary
// Directory" on the real main window, and the library dialog frmLib.
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "shell/MainFrame.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryCommands.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"
#include "store/frmLib.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

using namespace zelvik;
using zelvik::test::MainWindowFixture;
using zelvik::test::ScriptedPrompts;

namespace {
// An actor for the library dialog: types both texts and presses "Finish" (or "Cancel").
// The caption the dialog showed with.
QString shownCaption;

// The returned actor runs later, when a command opens the dialog, so it captures its arguments by
// value; references would dangle by then. It writes shownCaption on every run, so that variable
// holds the caption of the last dialog answered.
ScriptedPrompts::DialogActor fillLibraryDialog(const QString &name, const QString &path,
                                               bool finish = true)
{
    return [name, path, finish](QDialog &dialog) {
        // static_cast checks nothing at run time, so this actor may only be queued for commands
        // that open frmLib.
        auto &lib = static_cast<frmLib &>(dialog);
        shownCaption = lib.windowTitle();
        // The texts must go in before the click, because either button ends the dialog.
        lib.Text1->setText(name);
        lib.Text2->setText(path);
        (finish ? lib.OKButton : lib.CancelButton)->click();
        // click() runs the button's handler before it returns, so the result is already set here.
        return dialog.result();
    };
}

// Reads the name of the root, the row with ID 0 in table file, through the open library's own
// connection. This is the stored name; tests compare the tree node's text separately, since the
// two could differ.
QString rootName(frmMain &main, qint16 libIdx)
{
    db::Recordset rs;
    rs.open("select name from file where ID = 0", main.Connection(libIdx));
    return rs.value("name").toString();
}

// Finds an action anywhere below the main window by its object name. The result is null when no
// action has that name, and callers trigger it unchecked, so renaming an action means changing the
// name here too.
QAction *action(frmMain &main, const char *name)
{
    return main.findChild<QAction *>(QString::fromLatin1(name));
}

// Selects the root node of a library, which tells the library commands what to act on. The node
// key is the library index followed by "ID 0", so index 1 gives "1ID 0".
void selectRoot(frmMain &main, qint16 libIdx)
{
    main.tvTreeView->setSelectedItem(main.tvTreeView->Nodes(QString::number(libIdx) + "ID 0"));
}
} // namespace

// Drives the library commands on a real main window, with prompts and desktop scripted. Each test
// builds its own fixture, so library indexes start at 0 again. Answers are queued in the order the
// prompts will appear and before the action is triggered, since trigger() runs the whole command;
// allAnswered() then shows that no expected prompt was skipped. The records hold dialogs as well
// as messages, while messageTexts() lists the messages alone, so after a dialog the first message
// is record 1.
class TestLibraryCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addLibraryRegistersBuildsTheBranchAndMakesTheTemporaryDirectory()
    {
        MainWindowFixture w;
        const QString path = w.makeLibrary("papers.mdb");
        // Without this check the later one would prove nothing: the directory has to be made by
        // AddLibrary, not by makeLibrary.
        QVERIFY(!QFileInfo::exists(path + "_tmp"));
        QVERIFY(w.main().AddLibrary(path, {}));
        QVERIFY(QFileInfo(path + "_tmp").isDir());
        QCOMPARE(w.main().LIB_CNT(), qint16(1));
        QCOMPARE(w.main().Path(0), path);
        // Each path in the list is followed by a semicolon, the last one too, so a single library
        // gives its path plus ";".
        QCOMPARE(w.main().libraries().openLibraryList(), path + ";");
        // An empty root name keeps the root's name.
        QCOMPARE(w.main().tvTreeView->Nodes("0ID 0").Text(), QStringLiteral("Library"));
        QVERIFY(w.prompts().records().isEmpty());
    }

    void addingTheSameLibraryTwiceIsRefused()
    {
        MainWindowFixture w;
        const QString path = w.makeLibrary("x/a.mdb");
        QVERIFY(w.main().AddLibrary(path, {}));
        w.prompts().queueMessage(MsgResult::OK);
        // The second path names the same file but differs as text, so the refusal has to compare
        // resolved files, not strings. The message still repeats the path as it was passed in.
        QVERIFY(!w.main().AddLibrary(w.libraryFolder() + "/x/../x/a.mdb", "Other"));
        QCOMPARE(w.prompts().messageTexts(),
                 QStringList{"You have already added '" + w.libraryFolder() + "/x/../x/a.mdb"});
        QCOMPARE(w.main().LIB_CNT(), qint16(1));
        // The refused call carried the name "Other"; the root must not have been renamed on the
        // way to the refusal.
        QCOMPARE(rootName(w.main(), 0), QStringLiteral("Library"));
    }

    // Guards the duplicate check against matching too much: "x/a.mdb" is the tail of
    // "home/u/x/a.mdb", and "x/A.mdb" differs from the first only in case. The third library needs
    // a case-sensitive file system, as otherwise both spellings would name one file. The indexes
    // 0, 1, 2 follow the order of opening.
    void librariesWhosePathsContainEachOtherOpenSideBySide()
    {
        MainWindowFixture w;
        QCOMPARE(w.addLibrary("x/a.mdb"), qint16(0));
        QCOMPARE(w.addLibrary("home/u/x/a.mdb"), qint16(1));
        QCOMPARE(w.addLibrary("x/A.mdb"), qint16(2));
        QVERIFY(w.prompts().records().isEmpty());
    }

    void missingLibraryIsReported()
    {
        MainWindowFixture w;
        const QString path = w.libraryFolder() + "/none.mdb";
        w.prompts().queueMessage(MsgResult::OK);
        QVERIFY(!w.main().AddLibrary(path, {}));
        const auto &record = w.prompts().records().constFirst();
        QCOMPARE(record.text, "Sorry, can't add library '" + path +
                                  "'\r\nit doesn't exist!\r\nYou can add it later :-)");
        QCOMPARE(record.icon, MsgIcon::Critical);
        QCOMPARE(record.buttons, MsgButtons::OK);
        // A refused path must leave no trace, so the library's existence has to be settled before
        // the temporary directory is made.
        QVERIFY(!QFileInfo::exists(path + "_tmp"));
        QCOMPARE(w.main().LIB_CNT(), qint16(0));
    }

    // Names that would be changed, cut or run as SQL if they were pasted into a statement
    // unescaped. The non-ASCII row includes a character outside the basic plane, which takes two
    // UTF-16 units in a QString.
    void rootNamesAreStoredAndShownExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophes") << "O'Brien's ''papers'''";
        QTest::newRow("quotes") << "\"quoted\" and `ticks`";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Příliš žluťoučký kůň — 論文 😀");
        QTest::newRow("200 characters") << QString(200, QChar(u'n'));
        QTest::newRow("sql-looking") << "x'; DROP TABLE file; --";
    }
    void rootNamesAreStoredAndShownExactly()
    {
        QFETCH(QString, name);
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("named.mdb", name);
        QCOMPARE(lib, qint16(0));
        // The name is checked in the database and in the tree, because either could be right while
        // the other has lost or doubled a quote.
        QCOMPARE(rootName(w.main(), lib), name);
        QCOMPARE(w.main().tvTreeView->Nodes("0ID 0").Text(), name);
        QVERIFY(w.prompts().records().isEmpty());
    }

    // Here the path does not exist yet, so the command asks no overwrite question and the dialog
    // is the only prompt queued.
    void newLibraryCopiesTheTemplateAndNamesItsRoot()
    {
        MainWindowFixture w;
        const QString path = w.libraryFolder() + "/new.mdb";
        w.prompts().queueDialog(fillLibraryDialog("Reading list", path), "zelvik::frmLib");
        action(w.main(), "mnuFileNewLib")->trigger();
        QVERIFY(w.prompts().allAnswered());
        QCOMPARE(shownCaption, QStringLiteral("Create Library ..."));
        QCOMPARE(w.main().Path(0), path);
        QCOMPARE(rootName(w.main(), 0), QStringLiteral("Reading list"));
        QCOMPARE(w.main().tvTreeView->Nodes("0ID 0").Text(), QStringLiteral("Reading list"));
        QVERIFY(QFileInfo(path + "_tmp").isDir());
        // A copy that inherited a read-only flag from its template could not be used as a library,
        // so the new file must be writable.
        QVERIFY(QFileInfo(path).isWritable());
    }

    void newLibraryOverAnExistingFileAsksFirst_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("No keeps the file") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void newLibraryOverAnExistingFileAsksFirst()
    {
        QFETCH(bool, overwrite);
        MainWindowFixture w;
        // The extension is not ".mdb", which also shows that a path typed into the dialog is used
        // as it stands.
        const QString path = w.libraryFolder() + "/old.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        w.prompts().queueDialog(fillLibraryDialog("Lib", path));
        w.prompts().queueMessage(overwrite ? MsgResult::Yes : MsgResult::No);
        action(w.main(), "mnupop_lib_new")->trigger();
        QVERIFY(w.prompts().allAnswered());
        const auto &question = w.prompts().records().at(1);
        QCOMPARE(question.text, path + " exists,overwrite?");
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        // Buttons are counted from 1, so 2 in a Yes/No box is "No": pressing Enter by habit keeps
        // the existing file.
        QCOMPARE(question.defaultButton, 2);
        QCOMPARE(w.main().LIB_CNT(), qint16(overwrite ? 1 : 0));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares two truths: after "No" the content is still "precious" (true, true), after
        // "Yes" it is not (false, false).
        QCOMPARE(file.readAll() == "precious", !overwrite);
    }

    // The file exists, yet the command must not offer to overwrite it, as it is in use by an open
    // library. The one queued message is the "already added" refusal, and the root name read back
    // through the open connection shows the content was left alone.
    void newLibraryNeverOverwritesAnOpenLibrary()
    {
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("open.mdb", "Keep me");
        const QString path = w.main().Path(lib);
        w.prompts().queueDialog(fillLibraryDialog("Other", path));
        w.prompts().queueMessage(MsgResult::OK);
        action(w.main(), "mnuFileNewLib")->trigger();
        QVERIFY(w.prompts().allAnswered());
        QCOMPARE(w.prompts().messageTexts(), QStringList{"You have already added '" + path});
        QCOMPARE(rootName(w.main(), lib), QStringLiteral("Keep me"));
    }

    // Two different causes, a template that cannot be found and a target folder that does not
    // exist, end in the same message. The command does not create missing parent folders.
    void newLibraryFailures_data()
    {
        QTest::addColumn<bool>("templateMissing");
        QTest::newRow("template missing") << true;
        QTest::newRow("folder missing") << false;
    }
    void newLibraryFailures()
    {
        QFETCH(bool, templateMissing);
        MainWindowFixture w;
        // The program folder must be redirected before the trigger, because the command looks for
        // the template there when it runs.
        if (templateMissing)
            w.desktop().setProgramFolder(w.libraryFolder() + "/nowhere");
        const QString path = templateMissing ? w.libraryFolder() + "/n.mdb"
                                             : w.libraryFolder() + "/no/such/folder/n.mdb";
        w.prompts().queueDialog(fillLibraryDialog("N", path));
        w.prompts().queueMessage(MsgResult::OK);
        action(w.main(), "mnuFileNewLib")->trigger();
        QVERIFY(w.prompts().allAnswered());
        QCOMPARE(w.prompts().messageTexts(), QStringList{"Error occur when create library"});
        QCOMPARE(w.main().LIB_CNT(), qint16(0));
    }

    // Two ways to end up with nothing done and no message: pressing "Cancel", and pressing
    // "Finish" with an empty name. The second uses a library that does exist, so the empty name
    // alone is what stops it.
    void dialogCancelledDoesNothing()
    {
        MainWindowFixture w;
        w.prompts().queueDialog(fillLibraryDialog("A", w.libraryFolder() + "/a.mdb", false));
        action(w.main(), "mnuFileNewLib")->trigger();
        w.prompts().queueDialog(fillLibraryDialog("", w.makeLibrary("b.mdb")));
        action(w.main(), "mnuFileOpenLib")->trigger();
        QVERIFY(w.prompts().allAnswered());
        QCOMPARE(w.prompts().messageTexts(), QStringList());
        QCOMPARE(w.main().LIB_CNT(), qint16(0));
        QVERIFY(!QFileInfo::exists(w.libraryFolder() + "/a.mdb"));
    }

    // Unlike AddLibrary with an empty name, which keeps the stored root name, the dialog's name is
    // written to the root, here replacing "Library" with "thesis".
    void openLibraryRenamesTheRootToTheEnteredName()
    {
        MainWindowFixture w;
        const QString path = w.makeLibrary("thesis.mdb");
        w.prompts().queueDialog(fillLibraryDialog("thesis", path));
        action(w.main(), "mnupop_lib_open")->trigger();
        QCOMPARE(shownCaption, QStringLiteral("Choose Library ..."));
        QCOMPARE(w.main().Path(0), path);
        QCOMPARE(rootName(w.main(), 0), QStringLiteral("thesis"));
    }

    void openLibraryOfAMissingFile()
    {
        MainWindowFixture w;
        const QString path = w.libraryFolder() + "/lib";
        w.prompts().queueDialog(fillLibraryDialog("lib", path));
        w.prompts().queueMessage(MsgResult::OK);
        action(w.main(), "mnuFileOpenLib")->trigger();
        // The command answers a missing file with its own text, not with the one AddLibrary gives
        // for the same situation.
        QCOMPARE(w.prompts().messageTexts(), QStringList{path + "not exists"});
        QCOMPARE(w.main().LIB_CNT(), qint16(0));
    }

    void openLibraryOfANonLibraryFileNamesItAndRegistersNothing()
    {
        MainWindowFixture w;
        // A library already open at index 0 shows that the failed attempt disturbs neither it nor
        // the list, and makes 1 the index that must stay free.
        w.addLibrary("first.mdb");
        const QString path = w.libraryFolder() + "/photo.mdb";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2048 equal bytes: the file has a plausible size and the right extension, but no SQLite
        // header.
        file.write(QByteArray(2048, '\x7f'));
        file.close();
        w.prompts().queueDialog(fillLibraryDialog("photo", path));
        w.prompts().queueMessage(MsgResult::OK);
        action(w.main(), "mnuFileOpenLib")->trigger();
        QVERIFY(w.prompts().allAnswered());
        const auto &message = w.prompts().records().at(1);
        QVERIFY(message.text.contains(path));
        QVERIFY(message.text.contains("not a library"));
        QCOMPARE(message.icon, MsgIcon::Critical);
        QCOMPARE(w.main().LIB_CNT(), qint16(1));
        QCOMPARE(w.main().libraries().openLibraryList(), w.main().Path(0) + ";");
        QVERIFY(!QFileInfo::exists(path + "_tmp"));
        // The next library takes the index that was not used.
        QCOMPARE(w.addLibrary("second.mdb"), qint16(1));
    }

    // There is no row for "Cancel" with removal, because the second question is asked only after
    // the first was answered with "OK".
    void closeLibrary_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("removeFiles");
        QTest::newRow("Cancel") << false << false;
        QTest::newRow("OK and No") << true << false;
        QTest::newRow("OK and Yes") << true << true;
    }
    void closeLibrary()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, removeFiles);
        MainWindowFixture w;
        w.addLibrary("first.mdb");
        const qint16 lib = w.addLibrary("x/lib.mdb", "Mine");
        const QString path = w.main().Path(lib);
        // A stored file makes the temporary directory non-empty, so the "Yes" row has to remove
        // its contents as well as the folder.
        QFile stored(path + "_tmp/200.pdf");
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.close();
        selectRoot(w.main(), lib);
        w.prompts().queueMessage(confirm ? MsgResult::OK : MsgResult::Cancel);
        if (confirm)
            w.prompts().queueMessage(removeFiles ? MsgResult::Yes : MsgResult::No);
        action(w.main(), "mnupop_lib_rm")->trigger();
        QVERIFY(w.prompts().allAnswered());

        const auto &first = w.prompts().records().constFirst();
        QCOMPARE(first.text, QStringLiteral("Do you want to close Mine?"));
        QCOMPARE(first.title, QStringLiteral("Close Library : Mine"));
        QCOMPARE(first.buttons, MsgButtons::OKCancel);
        if (confirm) {
            const auto &second = w.prompts().records().at(1);
            QCOMPARE(second.text, "Do you want to remove all files from you Hard Disk too? \n" +
                                      path + "\n" + path + "_tmp");
            QCOMPARE(second.title, QStringLiteral("Remove Library : Mine"));
            QCOMPARE(second.buttons, MsgButtons::YesNo);
            QCOMPARE(second.defaultButton, 2);
        }
        QCOMPARE(w.main().libraries().isOpen(lib), !confirm);
        QCOMPARE(w.main().tvTreeView->contains("1ID 0"), !confirm);
        QVERIFY(w.main().tvTreeView->contains("0ID 0"));
        QCOMPARE(w.main().Path(lib).isEmpty(), confirm);
        // LIB_CNT counts the indexes handed out, not the libraries still open: it stays 2 after
        // one of the two is closed. An index is not reused, so code walking 0 to LIB_CNT must ask
        // isOpen or expect an empty Path.
        QCOMPARE(w.main().LIB_CNT(), qint16(2));
        QCOMPARE(QFileInfo::exists(path), !removeFiles);
        QCOMPARE(QFileInfo::exists(path + "_tmp"), !removeFiles);
        QCOMPARE(w.main().libraries().openLibraryList().contains(path), !confirm);
        if (confirm && !removeFiles) {
            // Still on disk: it opens again, under a new index.
            QVERIFY(w.main().AddLibrary(path, {}));
            QCOMPARE(w.main().Path(2), path);
            // The empty name passed to AddLibrary leaves the stored root name in place, so "Mine"
            // comes back.
            QCOMPARE(w.main().tvTreeView->Nodes("2ID 0").Text(), QStringLiteral("Mine"));
        }
    }

    void closeClearsTheListAndTheResultSet()
    {
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("a.mdb", "A");
        selectRoot(w.main(), lib);
        // Selecting the node fills the list; otherwise the final count of 0 would hold without any
        // clearing.
        w.main().selectNode(w.main().tvTreeView->SelectedItem());
        // The result set reads through the connection that is about to close, so the close command
        // has to drop it rather than leave it pointing at a closed library.
        w.main().rs = std::make_unique<db::Recordset>();
        w.main().rs->open("select * from file", w.main().Connection(lib));
        w.prompts().queueMessage(MsgResult::OK);
        w.prompts().queueMessage(MsgResult::No);
        action(w.main(), "mnupop_lib_rm")->trigger();
        QVERIFY(!w.main().rs);
        QCOMPARE(w.main().lvListView->Count(), 0);
    }

    void closeDropsAnOpenLabelEdit_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::newRow("tree") << false;
        QTest::newRow("list") << true;
    }
    void closeDropsAnOpenLabelEdit()
    {
        QFETCH(bool, inList);
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("a.mdb", "A");
        const QString path = w.main().Path(lib);
        frmMain &m = w.main();
        m.selectNode(m.tvTreeView->Nodes("0ID 0"));
        // The view deletes its editor on its own schedule. QPointer turns null when that happens,
        // where a plain pointer would dangle in the checks below.
        QPointer<QLineEdit> editor;
        if (inList) {
            m.lvListView->setSelectedItem(m.lvListView->find("0ID 2 0")); // the recycle bin
            action(m, "popmnu_file_ren")->trigger();
            // Qt's item views make their editors children of the viewport, so that is where to
            // look for the line edit.
            editor = m.lvListView->view()->viewport()->findChild<QLineEdit *>();
        } else {
            action(m, "mnupop_lib_ren")->trigger();
            editor = m.tvTreeView->view()->viewport()->findChild<QLineEdit *>();
        }
        QVERIFY(editor);
        editor->setText("Typed");
        w.prompts().queueMessage(MsgResult::OK);
        w.prompts().queueMessage(MsgResult::No);
        action(m, "mnupop_lib_rm")->trigger();
        QVERIFY(w.prompts().allAnswered());
        // The edit ended with the command, without its text; nothing is left to commit later.
        QVERIFY(!editor || editor->isHidden());
        w.frame().close();
        // A finished editor is deleted through the event loop, so this check keeps processing
        // events until it is gone. A late commit would have its chance to run here.
        QTRY_VERIFY(editor.isNull());
        // Exactly the two questions of the close command; a late commit against the closed library
        // must not have raised a third message.
        QCOMPARE(w.prompts().messageTexts().size(), 2);
        // The window has closed the library, so the file is opened again on a separate connection
        // to see what was really stored. The row read is the one that was being edited: ID 2 for
        // the list, ID 0 for the tree.
        db::Connection connection;
        connection.openPath(path);
        db::Recordset rs;
        rs.open("select name from file where ID = " + QString(inList ? "2" : "0"), connection);
        QVERIFY(rs.value("name").toString() != "Typed");
    }

    void filesThatCannotBeRemovedAreReported()
    {
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("ro.mdb", "RO");
        const QString path = w.main().Path(lib);
        const QString kept = path + "_tmp/101.txt";
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner));
        selectRoot(w.main(), lib);
        w.prompts().queueMessage(MsgResult::OK);
        w.prompts().queueMessage(MsgResult::Yes);
        // The third answer is for the report, which appears only because a file could not be
        // removed.
        w.prompts().queueMessage(MsgResult::OK);
        action(w.main(), "mnupop_lib_rm")->trigger();
        QVERIFY(w.prompts().allAnswered());
        const QString report = w.prompts().messageTexts().last();
        QVERIFY(report.contains(kept));
        QVERIFY(QFileInfo::exists(kept)); // read-only files are not forced
        // One file that stays behind does not stop the rest: the library file itself is still
        // removed.
        QVERIFY(!QFileInfo::exists(path));
        // Gives the write permission back so the leftover file can be cleaned up after the test.
        QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
    }

    void openTemporaryDirectoryAsksTheDesktop()
    {
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("t.mdb");
        action(w.main(), "mnupop_lib_optmp")->trigger(); // nothing selected: nothing opens
        QCOMPARE(w.desktop().openedPaths(), QStringList());
        selectRoot(w.main(), lib);
        action(w.main(), "mnupop_lib_optmp")->trigger();
        // Comparing the whole list also confirms that the first trigger, without a selection,
        // added nothing. The path handed to the desktop ends in a slash.
        QCOMPARE(w.desktop().openedPaths(), QStringList{w.main().Path(lib) + "_tmp/"});
    }
};

// Tests the dialog by itself, without a main window. myType selects between creating and opening,
// and has to be set before the dialog is shown or its choose button is pressed. Tests that press
// that button need a ScriptedPrompts object to answer the file chooser in place of a real one.
class TestFrmLib : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void captionFollowsTheType()
    {
        frmLib dialog;
        dialog.myType = "new";
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create Library ..."));
        // The same object is hidden and shown again, so the caption must be worked out at each
        // showing and not once in the constructor.
        dialog.hide();
        dialog.myType = "open";
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Library ..."));
        QCOMPARE(dialog.OKButton->text(), QStringLiteral("Finish"));
        QCOMPARE(dialog.CancelButton->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.cmdChoose->text(), QStringLiteral("..."));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    // The name is the file name without its last extension, so "my.papers.mdb" gives "my.papers".
    // The file gets ".mdb" added unless it already ends in exactly that, case included: "/x/lib"
    // becomes "/x/lib.mdb", while "/x/LIB.MDB" becomes "/x/LIB.MDB.mdb".
    void chooseSetsNameAndFile_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("new, no extension") << "new"
                                           << "/x/lib"
                                           << "lib"
                                           << "/x/lib.mdb";
        QTest::newRow("open, .mdb kept") << "open"
                                         << "/x/lib.mdb"
                                         << "lib"
                                         << "/x/lib.mdb";
        QTest::newRow("upper case extension") << "open"
                                              << "/x/LIB.MDB"
                                              << "LIB"
                                              << "/x/LIB.MDB.mdb";
        QTest::newRow("dots in the name") << "new"
                                          << "/x/my.papers.mdb"
                                          << "my.papers"
                                          << "/x/my.papers.mdb";
    }
    void chooseSetsNameAndFile()
    {
        QFETCH(QString, type);
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        QFETCH(QString, file);
        ScriptedPrompts prompts;
        frmLib dialog;
        dialog.myType = type;
        // A new library needs a save chooser, which accepts a file that does not exist yet;
        // opening uses the open chooser, limited to one file although its answer is a list.
        if (type == "new")
            prompts.queueSaveFile(chosen);
        else
            prompts.queueOpenFiles({chosen});
        dialog.cmdChoose->click();
        QVERIFY(prompts.allAnswered());
        const auto &record = prompts.records().constFirst();
        QCOMPARE(record.kind,
                 type == "new" ? QStringLiteral("saveFile") : QStringLiteral("openFiles"));
        QCOMPARE(record.title, QStringLiteral("Open"));
        QCOMPARE(record.filter, QStringLiteral("Library (*.mdb)|*.mdb"));
        QCOMPARE(record.multiple, false);
        QCOMPARE(dialog.Text1->text(), name);
        QCOMPARE(dialog.Text2->text(), file);
    }

    void cancelledChoiceChangesNothing()
    {
        ScriptedPrompts prompts;
        frmLib dialog;
        dialog.myType = "open";
        dialog.Text1->setText("typed");
        dialog.Text2->setText("/typed/lib");
        // An empty list stands for a chooser that was cancelled.
        prompts.queueOpenFiles({});
        dialog.cmdChoose->click();
        QCOMPARE(dialog.Text1->text(), QStringLiteral("typed"));
        // A path typed directly stays without ".mdb".
        QCOMPARE(dialog.Text2->text(), QStringLiteral("/typed/lib"));
    }

    void cancelAndEscapeEmptyBothTexts_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    // Escape is tested apart from the button because QDialog handles that key through reject(),
    // with no button clicked. Emptying the texts in the button's handler alone would miss it.
    void cancelAndEscapeEmptyBothTexts()
    {
        QFETCH(bool, escape);
        frmLib dialog;
        // The dialog must be shown first, or the check that it is no longer visible would pass
        // without anything having closed it.
        dialog.show();
        dialog.Text1->setText("a");
        dialog.Text2->setText("b");
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.CancelButton->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Text1->text(), QString());
        QCOMPARE(dialog.Text2->text(), QString());
    }

    // The counterpart of cancelling: the texts must outlive the closing, since the caller reads
    // them from the dialog afterwards.
    void finishKeepsBothTexts()
    {
        frmLib dialog;
        dialog.show();
        dialog.Text1->setText("a");
        dialog.Text2->setText("b");
        dialog.OKButton->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("a"));
        QCOMPARE(dialog.Text2->text(), QStringLiteral("b"));
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// the class definitions it refers to.
ZELVIK_TEST(TestLibraryCommands)
ZELVIK_TEST(TestFrmLib)
#include "tst_librarycommands.moc"
