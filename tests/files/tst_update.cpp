// Update All: working copies of blocks written back into their rows through frmUpdate in the real
// main window; which files are candidates, the log, failures, Cancel, and the working copy kept
// apart from a stored copy of the same number and extension.
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "files/BlockUpdate.h"
#include "files/frmUpdate.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/JetSql.h"
#include "store/myDB.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

using namespace zelvik;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

// Working copies in these tests are stamped with this time or a fixed offset from it, so whether a
// file's time equals its row's FileModifyDate never depends on the clock.
const QDateTime Stored(QDate(2024, 3, 1), QTime(10, 0, 0));

// Creates missing folders on the way. Any failure ends the whole test program through qFatal, so
// no test goes on with a half-prepared folder.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // The flush has to come before setFileTime: bytes still buffered would be written at close and
    // move the modification time to the present.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() ||
        !f.setFileTime(modified, QFileDevice::FileModificationTime))
        qFatal("cannot write %s", qPrintable(path));
}

// The outcome of one run of the dialog.
struct Run
{
    bool shown = false;
    QString log;
    bool okEnabled = false;
    int result = -1;
};

// A library whose collection "Blocks" is listed; items are added by the tests.
struct Window
{
    // Members are initialised in declaration order and later ones use earlier ones: c needs main
    // and lib, coll needs c. Reordering them would read members that are not constructed yet.
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();
    LibraryContent c{main.Connection(lib)};
    QString coll = c.collection(QStringLiteral("0"), QStringLiteral("Blocks"));

    // A file item held in block `blockId` (its row holds "old"), FileModifyDate `stored`
    // (null when invalid); returns the item's ID.
    QString blockFile(const QString &name, const QString &ext, qint64 blockId,
                      const QDateTime &stored = Stored, bool blockRow = true)
    {
        const QString id = c.file(coll, name, ext);
        // Without this row the item's BlockID points at nothing, which is how a test makes the
        // write-back of one item fail.
        if (blockRow)
            c.execute(QStringLiteral("INSERT INTO block (BlockID, block) VALUES (%1, 'old')")
                          .arg(blockId));
        // An invalid `stored` becomes the bare word NULL, so the column is really null. The ID is
        // joined on after both placeholders are filled.
        c.execute(QStringLiteral("UPDATE file SET BlockID = %1, FileModifyDate = %2 WHERE ID = ")
                      .arg(blockId)
                      .arg(stored.isValid() ? db::jetDateLiteral(stored) : QStringLiteral("NULL")) +
                  id);
        return id;
    }
    // Ends in a slash, so tests append a name such as 7.pdf directly.
    QString tmp() const { return myDB::TempDir(main.Path(lib)) + u'/'; }
    // Call this after the items are added: Update All works on what the list view shows, not on a
    // fresh look at the collection. The tree is reloaded first, then the collection's node is both
    // marked in the tree and passed to selectNode, which fills the list.
    void list()
    {
        main.FreshTv(QString::number(lib) + u';');
        const TreeNode node = main.tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, coll));
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
    }
    // Reads the row through the library's connection, so a test sees what was stored and not what
    // the dialog's log claims.
    QByteArray block(qint64 blockId)
    {
        return test::scalar(
                   main.Connection(lib),
                   QStringLiteral("select block from block where BlockID = %1").arg(blockId))
            .toByteArray();
    }
    QDateTime modifyDate(const QString &id)
    {
        return test::scalar(main.Connection(lib),
                            QStringLiteral("select FileModifyDate from file where ID = ") + id)
            .toDateTime();
    }
    // Triggers Update All; the dialog's run is waited for and then closed with OK, unless
    // `cancelAt` names the candidate before which Cancel is pressed.
    // `messages` OK answers are queued for the message boxes the run shows.
    Run updateAll(int cancelAt = -1, int messages = 0)
    {
        Run run;
        // The handler must be queued before the action is triggered, because `run` is read as soon
        // as trigger() returns. It captures `run` and `cancelAt` by reference.
        w.prompts().queueDialog(
            [&](QDialog &dialog) {
                // The cast is unchecked; it relies on the class name given at the end of this
                // call, which ties the handler to frmUpdate.
                auto &update = static_cast<frmUpdate &>(dialog);
                run.shown = true;
                // Candidates count from 0, so cancelAt = 1 presses Cancel after the first was
                // handled and before the second is touched. The default -1 matches no candidate.
                QObject::connect(&update, &frmUpdate::candidateStarting, &update, [&](int i) {
                    if (i == cancelAt)
                        update.cmdCancel->click();
                });
                // The spy is set up before isDone() is asked. If the run has already ended,
                // waiting is skipped, since the signal would not come again and the wait would
                // last the full 10000 ms.
                QSignalSpy finished(&update, &frmUpdate::updateFinished);
                if (!update.isDone())
                    finished.wait(10000);
                // Text and button state are taken while the dialog still stands as the run left
                // it, before OK closes it.
                run.log = update.Text1->toPlainText();
                run.okEnabled = update.cmdOK->isEnabled();
                // After Cancel the dialog may already be hidden, so OK is clicked only when there
                // is still something to close.
                if (update.isVisible())
                    update.cmdOK->click();
                return update.result();
            },
            QStringLiteral("zelvik::frmUpdate"));
        // One answer for each message box expected. They too must be queued before trigger(), as
        // the boxes come up during the run.
        for (int i = 0; i < messages; ++i)
            w.prompts().queueMessage(MsgResult::OK);
        main.findChild<QAction *>(QStringLiteral("mnuEditUpdateAll"))->trigger();
        run.result = run.shown ? 0 : -1;
        return run;
    }
};

// The line of a candidate that was written back. A failed one has "failed: " and a reason in place
// of "ok", so tests check that one by its prefix.
QString logLine(const QString &path)
{
    return QStringLiteral("Updating ") + path + QStringLiteral(" ... ok");
}

} // namespace

// Each test builds its own library, so rows and working copies never carry over from one case to
// the next.
class TestUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entryIsInTheEditMenu()
    {
        Window win;
        // Looked up by object name, the same name updateAll() uses to trigger the action.
        QAction *action = win.main.findChild<QAction *>(QStringLiteral("mnuEditUpdateAll"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Update All"));
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
        QVERIFY(win.main.mnuEdit->actions().contains(action));
    }

    void emptyListShowsNoDialog()
    {
        Window win;
        win.list();
        QCOMPARE(win.main.lvListView->Count(), 0);
        win.main.findChild<QAction *>(QStringLiteral("mnuEditUpdateAll"))->trigger();
        // No answer was queued, and the empty record shows that neither a dialog nor a message box
        // came up. A list with items but no candidates differs: there the dialog opens and says
        // so.
        QVERIFY(win.w.prompts().records().isEmpty());
    }

    void nothingChanged_data()
    {
        // The strings only choose the branch that prepares the library; they are not written to
        // any file. "imported" has no test of its own and is handled by the final else.
        QTest::addColumn<QString>("content");
        QTest::newRow("only notes and collections") << "notes";
        QTest::newRow("working copy unchanged") << "unchanged";
        QTest::newRow("FileModifyDate null") << "null date";
        QTest::newRow("working copy missing") << "missing";
        QTest::newRow("imported file with an edited stored copy") << "imported";
    }
    void nothingChanged()
    {
        QFETCH(QString, content);
        Window win;
        if (content == u"notes") {
            win.c.note(win.coll, QStringLiteral("n"), QStringLiteral("t"));
            win.c.collection(win.coll, QStringLiteral("sub"));
        } else if (content == u"unchanged") {
            win.blockFile(QStringLiteral("a"), QStringLiteral("pdf"), 7);
            // The bytes differ from the row's "old" but the times are equal, so this shows that
            // the time alone decides and the contents are not compared.
            writeFile(win.tmp() + "7.pdf", "new", Stored);
        } else if (content == u"null date") {
            // The file is a day newer than Stored, yet with no date in the row there is nothing to
            // compare it with, and the item is passed over.
            win.blockFile(QStringLiteral("a"), QStringLiteral("pdf"), 7, QDateTime());
            writeFile(win.tmp() + "7.pdf", "new", Stored.addDays(1));
        } else if (content == u"missing") {
            win.blockFile(QStringLiteral("a"), QStringLiteral("pdf"), 7);
        } else {
            // This item is made without blockFile(), so the test gives it no block. Its edited
            // copy lies where stored copies belong, and a newer time there does not make it a
            // candidate.
            const QString id = win.c.file(win.coll, QStringLiteral("imp"), QStringLiteral("pdf"));
            win.c.execute(QStringLiteral("UPDATE file SET FileModifyDate = ") +
                          db::jetDateLiteral(Stored) + QStringLiteral(" WHERE ID = ") + id);
            writeFile(myDB::StoredCopyPath(win.main.Path(win.lib), id, QStringLiteral("pdf")),
                      "edited", Stored.addDays(1));
        }
        win.list();
        const Run run = win.updateAll();
        QVERIFY(run.shown);
        QCOMPARE(run.log, QStringLiteral("All files are uptodate"));
        QVERIFY(run.okEnabled);
        QCOMPARE(win.w.prompts().messageTexts(), QStringList());
    }

    void changedWorkingCopiesAreWrittenBack()
    {
        Window win;
        const QString newer = win.blockFile(QStringLiteral("newer"), QStringLiteral("pdf"), 7);
        // With an empty extension the working copy is named by the number alone, "8", with no dot.
        const QString older = win.blockFile(QStringLiteral("older"), QString(), 8);
        const QString same = win.blockFile(QStringLiteral("same"), QStringLiteral("txt"), 9);
        const QDateTime newerTime = Stored.addSecs(3600);
        const QDateTime olderTime = Stored.addDays(-30); // older counts as changed too
        writeFile(win.tmp() + "7.pdf", "new seven", newerTime);
        writeFile(win.tmp() + "8", "new eight", olderTime);
        writeFile(win.tmp() + "9.txt", "nine", Stored);
        win.list();
        const Run run = win.updateAll();
        // The log follows the list's order, leaves out the unchanged item altogether, and counts
        // only the files written: 2 of the 3 listed.
        QCOMPARE(run.log, logLine(win.tmp() + "7.pdf") + u'\n' + logLine(win.tmp() + "8") +
                              QStringLiteral("\nTotal 2 files are updated\n"));
        QVERIFY(run.okEnabled);
        QCOMPARE(win.block(7), QByteArray("new seven"));
        QCOMPARE(win.block(8), QByteArray("new eight"));
        // The file holds "nine", but its time equals the row's, so the block keeps its old bytes.
        QCOMPARE(win.block(9), QByteArray("old"));
        // The row takes over the file's own time, not the time of the update. That makes the two
        // equal again, for the older file as well, and is why the second run below has nothing to
        // do.
        QCOMPARE(win.modifyDate(newer), newerTime);
        QCOMPARE(win.modifyDate(older), olderTime);
        QCOMPARE(win.modifyDate(same), Stored);
        // The second run finds nothing more to do.
        QCOMPARE(win.updateAll().log, QStringLiteral("All files are uptodate"));
    }

    void failedCandidateKeepsItsDate()
    {
        Window win;
        // The last argument leaves out the block row, so writing item 7 back fails. It comes first
        // in the log, which shows that a failure does not stop the run before the next candidate.
        const QString lost =
            win.blockFile(QStringLiteral("a lost"), QStringLiteral("pdf"), 7, Stored, false);
        const QString fine = win.blockFile(QStringLiteral("b fine"), QStringLiteral("pdf"), 8);
        writeFile(win.tmp() + "7.pdf", "seven", Stored.addSecs(60));
        writeFile(win.tmp() + "8.pdf", "eight", Stored.addSecs(60));
        win.list();
        const Run run = win.updateAll();
        const QStringList lines = run.log.split(u'\n');
        // Two candidate lines, the total, and the empty piece that split() yields after the final
        // line break.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).startsWith("Updating " + win.tmp() + "7.pdf ... failed: "));
        QCOMPARE(lines.at(1), logLine(win.tmp() + "8.pdf"));
        QCOMPARE(lines.at(2), QStringLiteral("Total 1 files are updated"));
        // With its old date kept, the row still differs from the working copy's time, so the item
        // stays a candidate for a later run.
        QCOMPARE(win.modifyDate(lost), Stored);
        QCOMPARE(win.modifyDate(fine), Stored.addSecs(60));
        QCOMPARE(win.block(8), QByteArray("eight"));
    }

    void cancelStopsBeforeTheNextCandidate()
    {
        Window win;
        win.blockFile(QStringLiteral("a"), QStringLiteral("pdf"), 7);
        const QString second = win.blockFile(QStringLiteral("b"), QStringLiteral("pdf"), 8);
        writeFile(win.tmp() + "7.pdf", "seven", Stored.addSecs(60));
        writeFile(win.tmp() + "8.pdf", "eight", Stored.addSecs(60));
        win.list();
        const Run run = win.updateAll(1);
        // What was written before Cancel stays written and logged, and no total line follows.
        QCOMPARE(run.log, logLine(win.tmp() + "7.pdf") + u'\n');
        QCOMPARE(win.block(7), QByteArray("seven"));
        QCOMPARE(win.block(8), QByteArray("old"));
        QCOMPARE(win.modifyDate(second), Stored);
    }

    void listedItemWithoutRowSaysError()
    {
        Window win;
        const QString gone = win.blockFile(QStringLiteral("gone"), QStringLiteral("pdf"), 7);
        win.list();
        // Deleted after list(), so the list view still holds an item whose row is gone.
        win.c.execute(QStringLiteral("DELETE FROM file WHERE ID = ") + gone);
        // One OK is queued for the message about the missing row. The run then goes on to its
        // dialog, which finds no candidate.
        const Run run = win.updateAll(-1, 1);
        QCOMPARE(win.w.prompts().messageTexts(), QStringList{"Error!"});
        QCOMPARE(run.log, QStringLiteral("All files are uptodate"));
    }

    void workingCopyIsKeptApartFromStoredCopies_data()
    {
        // `other` is the extension given to item 7. Two values are special: an empty one turns
        // item 7 into something other than a file, and "self" makes item 7 itself the holder of
        // block 7.
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no item of that number") << ""
                                                << "7.pdf";
        // Item 100 holds block 7 as pdf while file item 7 is a pdf too, so both would be named
        // 7.pdf. Only this clash moves the working copy into the blocks folder.
        QTest::newRow("stored copy of the same name") << "pdf"
                                                      << "blocks/7.pdf";
        QTest::newRow("stored copy of another extension") << "doc"
                                                          << "7.pdf";
        QTest::newRow("the item's own stored copy") << "self"
                                                    << "7.pdf";
    }
    void workingCopyIsKeptApartFromStoredCopies()
    {
        QFETCH(QString, other);
        QFETCH(QString, expected);
        test::TestLibrary lib;
        LibraryContent c(lib.connection());
        c.writeRows({{7, QStringLiteral("seven"), QStringLiteral("FIL"), QStringLiteral("0")}});
        c.execute(QStringLiteral("UPDATE file SET ext = '") +
                  (other == u"self" ? QStringLiteral("pdf") : other) +
                  QStringLiteral("' WHERE ID = 7"));
        // Row 7 stays but is no longer of type FIL, so it has no stored copy that could claim the
        // name.
        if (other.isEmpty())
            c.execute(QStringLiteral("UPDATE file SET type = 'NOT' WHERE ID = 7"));
        const QString itemId = other == u"self" ? QStringLiteral("7") : QStringLiteral("100");
        // The extension is passed with blanks around it. The expected names have none, and " pdf "
        // still has to match the row's "pdf".
        QCOMPARE(files::workingCopyPath(lib.connection(), lib.path(), itemId, QStringLiteral("7"),
                                        QStringLiteral(" pdf ")),
                 lib.tmpDir() + u'/' + expected);
    }

    void storedCopyIsNeverTakenForAWorkingCopy()
    {
        Window win;
        // An imported file whose ID is also the number of another item's block, same extension:
        // its edited stored copy is not that block's working copy.
        const QString imported = win.c.file(win.coll, QStringLiteral("imp"), QStringLiteral("pdf"));
        // A day newer than Stored: if this file were taken for the block's working copy, it would
        // count as changed and overwrite the block.
        writeFile(myDB::StoredCopyPath(win.main.Path(win.lib), imported, QStringLiteral("pdf")),
                  "imported bytes", Stored.addDays(1));
        // The block's number is made equal to the imported item's ID, so by number and extension
        // both files would have the same name.
        const qint64 blockId = imported.toLongLong();
        const QString held = win.blockFile(QStringLiteral("held"), QStringLiteral("pdf"), blockId);
        win.list();
        QCOMPARE(win.updateAll().log, QStringLiteral("All files are uptodate"));
        QCOMPARE(win.block(blockId), QByteArray("old"));
        // Its working copy lies in the blocks folder, where it is found.
        writeFile(win.tmp() + "blocks/" + imported + ".pdf", "held bytes", Stored.addDays(2));
        // The list is not loaded again; the same listed item becomes a candidate as soon as its
        // file appears in the blocks folder.
        QCOMPARE(win.updateAll().log, logLine(win.tmp() + "blocks/" + imported + ".pdf") +
                                          QStringLiteral("\nTotal 1 files are updated\n"));
        QCOMPARE(win.block(blockId), QByteArray("held bytes"));
        QCOMPARE(win.modifyDate(held), Stored.addDays(2));
    }
};

ZELVIK_TEST(TestUpdate)
#include "tst_update.moc"
