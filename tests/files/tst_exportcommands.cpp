// The export commands in the real main window: where their entries are, what they ask and say,
// the selected items, a whole collection (also one whose name is no folder name), and the
// summary pane's text.
#include "LibraryContent.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "shell/MainFrame.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/myDB.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace zelvik;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

// An unreadable file yields "<missing>" rather than an empty array, so a comparison tells a file
// that was never written from one written empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lists paths relative to root, with "/" after folders so that a file and a folder of the same
// name differ. Hidden entries are included, so a leftover with a leading dot also breaks a
// comparison.
QStringList listing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        entries << QDir(root).relativeFilePath(info.filePath()) +
                       (info.isDir() ? QStringLiteral("/") : QString());
    }
    // QDirIterator promises no order, so the entries are sorted before they are compared.
    entries.sort();
    return entries;
}

// A library whose root lists a file, a note, a collection "Docs" holding a file, an empty
// collection named "..." and a saved query; the root is selected and listed.
struct Window
{
    // Members are initialised in the order they are declared: addLibrary() needs the fixture w,
    // and the constructor below needs both lib and main. Keep w first.
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();
    QTemporaryDir out;
    QString file, note, docs, inDocs, dots, query;

    Window()
    {
        // The content goes in through the window's own connection. The tree is refreshed after the
        // rows exist and before select(), which looks up its node in that tree by key.
        LibraryContent c(main.Connection(lib));
        file =
            stored(c, QStringLiteral("0"), QStringLiteral("Report"), QStringLiteral("pdf"), "%PDF");
        note = c.note(QStringLiteral("0"), QStringLiteral("Todo"), QStringLiteral("buy milk"));
        docs = c.collection(QStringLiteral("0"), QStringLiteral("Docs"));
        inDocs = stored(c, docs, QStringLiteral("inner"), QStringLiteral("txt"), "inside");
        dots = c.collection(QStringLiteral("0"), QStringLiteral("..."));
        query = c.query(QStringLiteral("0"), QStringLiteral("Recent"), QStringLiteral("ID > 0"));
        main.FreshTv(QString::number(lib) + u';');
        select(QStringLiteral("0"));
    }
    // Makes the row first, because the stored copy's path is built from the ID the row was given.
    // QVERIFY cannot be used here, since it returns without a value and this method returns a
    // QString; qFatal ends the run instead.
    QString stored(LibraryContent &c, const QString &parent, const QString &name,
                   const QString &ext, const QByteArray &bytes)
    {
        const QString id = c.file(parent, name, ext, bytes.size());
        QFile f(myDB::StoredCopyPath(main.Path(lib), id, ext));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a stored copy");
        return id;
    }
    // Sets the tree's selection and then passes the node to selectNode(), because the item tests
    // need the root's entries in the list view. The collection tests set the tree selection alone,
    // which is enough for their command.
    void select(const QString &id)
    {
        const TreeNode node = main.tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, id));
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
    }
    // A list key is the tree's node key followed by " 0". Items are only added to the selection
    // here; nothing is deselected first.
    void selectItems(const QStringList &ids)
    {
        for (const QString &id : ids)
            main.lvListView->ListItems(MainWindowFixture::nodeKey(lib, id) + QStringLiteral(" 0"))
                .setSelected(true);
    }
    // Looks the action up by object name. An unknown name gives null, and the callers use the
    // result without a check, so renaming an action means changing the tests too.
    QAction *action(const char *name) const
    {
        return main.findChild<QAction *>(QString::fromLatin1(name));
    }
    QString dest() const { return out.path() + u'/'; }
};

} // namespace

// Each test builds a fresh Window, queues the answers to the expected prompts and then triggers
// the action. The order matters: trigger() runs the command before it returns, so an answer queued
// later would come too late. allAnswered() then shows that no queued answer was left over, and the
// recorded prompts and the folder listing show what the command did.
class TestExportCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesAreInTheirMenus()
    {
        Window win;
        QCOMPARE(win.action("popmnu_file_export")->text(), QStringLiteral("Export ..."));
        QVERIFY(win.main.popmnu_file->actions().contains(win.action("popmnu_file_export")));
        QCOMPARE(win.action("mnupop_tv_export")->text(), QStringLiteral("Export Collection ..."));
        QVERIFY(win.main.mnupop_tv->actions().contains(win.action("mnupop_tv_export")));
        QCOMPARE(win.action("mnuTools_exp_note")->text(), QStringLiteral("Exorpt Note"));
        QVERIFY(win.main.mnuTools->actions().contains(win.action("mnuTools_exp_note")));
        // An entry in a menu is out of reach if the menu itself is not in the menu bar or is
        // invisible, so both are checked as well.
        QVERIFY(win.w.frame().menuBar()->actions().contains(win.main.mnuTools->menuAction()));
        QVERIFY(win.main.mnuTools->menuAction()->isVisible());
        auto *button = win.main.findChild<QPushButton *>(QStringLiteral("expnCmd"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Export Note"));
        // isHidden() is true for a widget hidden itself, while !isVisible() would also hold for a
        // button whose window is merely not on screen.
        QVERIFY(button->isHidden());
    }

    void selectedItemsAreExported()
    {
        Window win;
        // Four entries are selected, yet the total of 4 is not a count of them: the query adds
        // nothing, while Docs adds two, its folder and the file inside.
        win.selectItems({win.file, win.note, win.docs, win.query});
        win.w.prompts().queueFolder(win.out.path()); // no trailing "/": one is added
        win.w.prompts().queueMessage(MsgResult::OK);
        win.action("popmnu_file_export")->trigger();
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().records().at(0).title, QStringLiteral("Select one directory"));
        // The file, the note, Docs and its file; the query writes nothing.
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{"4 items have been exported"});
        QCOMPARE(win.w.prompts().records().last().icon, MsgIcon::None);
        // Here the folder of Docs carries its ID in front, like the files, whereas the collection
        // command below names the folder plain "Docs".
        QStringList expected{win.docs + "_Docs/", win.docs + "_Docs/" + win.inDocs + "_inner.txt",
                             win.file + "_Report.pdf", win.note + "_Todo.txt"};
        // IDs sort as text in the listing, where "10_" comes before "9_", so the expected names
        // are sorted the same way instead of relying on the order of creation.
        expected.sort();
        QCOMPARE(listing(win.out.path()), expected);
        QCOMPARE(readAll(win.dest() + win.note + "_Todo.txt"), QByteArray("buy milk\r\n"));
        QCOMPARE(win.main.statusText(), QStringLiteral("Done"));
    }

    // With no usable selection the message comes before any folder question, so those rows queue
    // no folder. A selected query counts as no selection, because nothing is exported for it.
    void nothingToExport_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("nothing selected")
            << "none" << QStringList{"No files or collections are selected!"};
        QTest::newRow("only a saved query")
            << "query" << QStringList{"No files or collections are selected!"};
        QTest::newRow("folder browser cancelled") << "cancel" << QStringList();
    }
    void nothingToExport()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, messages);
        Window win;
        if (situation == u"query")
            win.selectItems({win.query});
        // Cancelling needs a real selection, or the command would stop at its message before
        // asking for a folder. The empty path stands for the cancelled browser, after which no
        // message may follow.
        if (situation == u"cancel") {
            win.selectItems({win.file});
            win.w.prompts().queueFolder(QString());
        } else {
            win.w.prompts().queueMessage(MsgResult::OK);
        }
        win.action("popmnu_file_export")->trigger();
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(), messages);
        QCOMPARE(listing(win.out.path()), QStringList());
    }

    // The folder itself is counted: Docs with one file gives 2, the empty collection gives 1.
    // "<id>" is a placeholder, since the row is made before the window and its IDs exist; the test
    // puts the real ID in its place.
    void collectionIsExported_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("with a file") << "docs"
                                     << "Docs"
                                     << "2 items are exported";
        QTest::newRow("empty, named by dots") << "dots"
                                              << "<id>"
                                              << "1 items are exported";
    }
    void collectionIsExported()
    {
        QFETCH(QString, which);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        Window win;
        const QString id = which == u"docs" ? win.docs : win.dots;
        if (folder == u"<id>")
            folder = id;
        win.main.tvTreeView->setSelectedItem(
            win.main.tvTreeView->Nodes(MainWindowFixture::nodeKey(win.lib, id)));
        win.w.prompts().queueFolder(win.dest());
        win.w.prompts().queueMessage(MsgResult::OK);
        win.action("mnupop_tv_export")->trigger();
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{message});
        QCOMPARE(win.w.prompts().records().last().title, QStringLiteral("Message"));
        const QStringList expected = which == u"docs"
                                         ? QStringList{"Docs/", "Docs/" + win.inDocs + "_inner.txt"}
                                         : QStringList{folder + "/"};
        QCOMPARE(listing(win.out.path()), expected);
        QCOMPARE(win.main.statusText(), QStringLiteral("Done"));
    }

    // No answer is queued, and the empty record list proves that the command neither asked for a
    // folder nor showed a message for this node.
    void collectionExportOfAnotherNodeDoesNothing()
    {
        Window win;
        const TreeView &tree = *win.main.tvTreeView;
        TreeNode recycle = tree.Nodes(MainWindowFixture::nodeKey(win.lib, "2"));
        win.main.tvTreeView->setSelectedItem(recycle);
        win.action("mnupop_tv_export")->trigger(); // no prompt at all
        QVERIFY(win.w.prompts().records().isEmpty());
    }

    void failureIsReported()
    {
        Window win;
        win.selectItems({win.file, win.note});
        // A folder where the pdf goes: the overwrite question, then the rename fails.
        QVERIFY(QDir().mkpath(win.dest() + win.file + "_Report.pdf/kept"));
        // Three answers, in the order of the prompts: Yes to overwriting, OK to the error and OK
        // to the total. The total is 0 because the failure also stops the note, although nothing
        // stood in its way. The listing then shows that the folder in the pdf's place kept its
        // content.
        win.w.prompts().queueFolder(win.dest());
        win.w.prompts().queueMessage(MsgResult::Yes);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.action("popmnu_file_export")->trigger();
        QVERIFY(win.w.prompts().allAnswered());
        const QStringList texts = win.w.prompts().messageTexts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), "Overwrite " + win.dest() + win.file + "_Report.pdf");
        // Only the start is compared, because the rest of the message gives the reason for the
        // failure.
        QVERIFY(texts.at(1).startsWith("Can't export " + win.dest() + win.file + "_Report.pdf"));
        QCOMPARE(texts.at(2), QStringLiteral("0 items have been exported"));
        QCOMPARE(listing(win.out.path()),
                 (QStringList{win.file + "_Report.pdf/", win.file + "_Report.pdf/kept/"}));
    }

    void itemWithoutRowEndsTheCommand()
    {
        Window win;
        win.selectItems({win.file, win.note});
        // The note's row goes after the list was filled: the re-run result set lacks it.
        win.main.Connection(win.lib).execute(QStringLiteral("DELETE FROM file WHERE ID = ") +
                                             win.note);
        win.w.prompts().queueFolder(win.dest());
        win.w.prompts().queueMessage(MsgResult::OK);
        win.action("popmnu_file_export")->trigger();
        QVERIFY(win.w.prompts().allAnswered());
        // The single message replaces the total, and the file handled before the missing row is
        // still completed and stays in the folder.
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{"err"}); // no total
        QCOMPARE(listing(win.out.path()), QStringList{win.file + "_Report.pdf"});
    }

    void summaryIsSaved_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void summaryIsSaved()
    {
        QFETCH(bool, chosen);
        Window win;
        // The text is put straight into the summary pane, so the test depends on no item's
        // summary. It ends without a line break and has two non-ASCII letters: the saved file
        // gains "\r\n" and holds 15 bytes of UTF-8 for 13 characters.
        win.main.RTB->setPlainText(QStringLiteral("Name: Grüße"));
        const QString path = win.dest() + "summary.txt";
        win.w.prompts().queueSaveFile(chosen ? path : QString());
        if (chosen)
            win.w.prompts().queueMessage(MsgResult::OK);
        win.action("mnuTools_exp_note")->trigger();
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().records().at(0).title, QStringLiteral("Save as"));
        QCOMPARE(win.w.prompts().records().at(0).defaultText, QString());
        // After cancelling, the save question must be the one prompt recorded: no success message,
        // and no file created in advance.
        if (!chosen) {
            QCOMPARE(win.w.prompts().records().size(), 1);
            QCOMPARE(listing(win.out.path()), QStringList());
            return;
        }
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{"export summary finished!"});
        QCOMPARE(win.w.prompts().records().last().icon, MsgIcon::Information);
        QCOMPARE(readAll(path), QStringLiteral("Name: Grüße\r\n").toUtf8());
        QCOMPARE(listing(win.out.path()), QStringList{"summary.txt"});
    }
};

ZELVIK_TEST(TestExportCommands)
#include "tst_exportcommands.moc"
