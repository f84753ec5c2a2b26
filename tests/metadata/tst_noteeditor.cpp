// The note editor opened from the item list: loading, "save", "close" and its question, closing
// from the title bar and at the program's exit, one editor at a time, a library closed under it,
// and the summary pane showing the saved text.
#include "SummaryFixture.h"
#include "TestMain.h"
#include "browse/SummaryPane.h"
#include "metadata/frmNote.h"
#include "store/engine/Connection.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>

using namespace zelvik;
using test::SummaryFixture;

namespace {

// Works for notes listed under the root, because itemKey is called with its default parent. A note
// added after the fixture was built needs a RefreshList first.
void openNote(SummaryFixture &f, const QString &id)
{
    f.main.lvListView->setSelectedItem(f.main.lvListView->ListItems(f.itemKey(id)));
    f.trigger("popmnu_file_open");
}

// Toolbar actions are found by object name, "save" or "close"; any other key gives null.
QAction *button(frmNote &editor, const char *key)
{
    return editor.Toolbar1->findChild<QAction *>(QString::fromLatin1(key));
}

} // namespace

// A closed editor does not disappear at once, so the tests wait with QTRY_VERIFY until
// noteEditor() gives null. Questions are answered from the queue of the prompts, which must be
// filled before the action that asks.
class TestNoteEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingShowsTheNote()
    {
        SummaryFixture f;
        // Family, size and bold flag, parted by ";". It is set before the editor opens; the checks
        // below look for 14 points and bold.
        f.main.iFont = QStringLiteral("Courier;14;True;");
        openNote(f, f.note);
        frmNote *editor = f.editor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        // Title and text are both shown without their outer blanks, and the stored CRLF appears as
        // a single line feed.
        QCOMPARE(editor->windowTitle(), QStringLiteral("Note A"));
        QCOMPARE(editor->RTB->toPlainText(), QStringLiteral("first line\nsecond line"));
        QCOMPARE(editor->geometry(), QRect(100, 100, 500, 500));
        QVERIFY(editor->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(editor->RTB->font().pointSizeF(), 14.0);
        QVERIFY(editor->RTB->font().bold());
        QVERIFY(!editor->changed());
        const QList<QAction *> tools = editor->Toolbar1->actions();
        QCOMPARE(tools.size(), 4);
        QCOMPARE(tools.at(0)->objectName(), QStringLiteral("save"));
        QVERIFY(tools.at(1)->isSeparator() && tools.at(2)->isSeparator());
        QCOMPARE(tools.at(3)->objectName(), QStringLiteral("close"));
        // A second note only brings the open editor to the front.
        const QString other = test::LibraryContent(f.main.Connection(f.lib))
                                  .note(QStringLiteral("0"), QStringLiteral("Other"));
        // The new note was written straight to the database, so the list has no item for it until
        // it is refreshed.
        f.main.RefreshList();
        openNote(f, other);
        QCOMPARE(f.editor(), editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Note A"));
        button(*editor, "close")->trigger();
        QTRY_VERIFY(!f.editor());
    }

    void aNullTextOpensEmpty()
    {
        SummaryFixture f;
        // Changed in the database after the list was filled, so the empty text shows that the
        // editor reads the row when it opens.
        f.main.Connection(f.lib).execute(
            QStringLiteral("UPDATE file SET comments = NULL WHERE ID = ") + f.note);
        openNote(f, f.note);
        QCOMPARE(f.editor()->RTB->toPlainText(), QString());
        button(*f.editor(), "close")->trigger();
    }

    void saveWritesAndKeepsTheEditorOpen()
    {
        SummaryFixture f;
        // The pane shows the note, so the refresh after the save shows the new text there.
        const ListItem item = f.main.lvListView->ListItems(f.itemKey(f.note));
        f.main.lvListView->setSelectedItem(item);
        f.main.ShowTxt(item);
        openNote(f, f.note);
        frmNote *editor = f.editor();
        // The cursor is moved to the end first so that the keys are appended to "second line".
        editor->RTB->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->RTB, QStringLiteral("!"));
        QTest::keyClick(editor->RTB, Qt::Key_Return);
        QTest::keyClicks(editor->RTB, QStringLiteral("third"));
        QVERIFY(editor->changed());
        button(*editor, "save")->trigger();
        QVERIFY(!editor->changed());
        QVERIFY(editor->isVisible());
        // Line feeds go back to CRLF on saving. The outer blanks of the original text are gone,
        // because the editor had trimmed them when it loaded the note.
        const QString stored = QStringLiteral("first line\r\nsecond line!\r\nthird");
        QCOMPARE(f.field(f.note, QStringLiteral("comments")), stored);
        // The pane ends its text with a line feed that is not part of the stored note.
        QCOMPARE(f.main.RTB->toPlainText(), QStringLiteral("first line\nsecond line!\nthird\n"));
        // Twice without a change: the same text, the flag stays cleared, "close" does not ask.
        button(*editor, "save")->trigger();
        QCOMPARE(f.field(f.note, QStringLiteral("comments")), stored);
        button(*editor, "close")->trigger();
        QTRY_VERIFY(!f.editor());
        // An empty record list proves that closing after a save put no question.
        QVERIFY(f.w.prompts().records().isEmpty());
    }

    // A note edited in the summary pane and then opened in the editor (or the summary window)
    // starts from the pane's text, which is stored first.
    void paneEditsAreStoredFirst_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("note editor") << true;
        QTest::newRow("summary window") << false;
    }
    void paneEditsAreStoredFirst()
    {
        QFETCH(bool, editor);
        SummaryFixture f;
        const ListItem item = f.main.lvListView->ListItems(f.itemKey(f.note));
        f.main.lvListView->setSelectedItem(item);
        f.main.ShowTxt(item);
        f.main.RTB->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.main.RTB, QStringLiteral("pane"));
        // The expected text is taken from the pane before anything opens, since opening is what
        // stores it.
        const QString stored = SummaryPane::fromPaneText(f.main.RTB->toPlainText());
        QVERIFY(stored.endsWith(QStringLiteral("pane")));
        if (editor) {
            openNote(f, f.note);
            // The editor shows the trimmed text, while the row keeps the pane's text untrimmed, as
            // the last check of this test confirms.
            QCOMPARE(f.editor()->RTB->toPlainText(), SummaryPane::toPaneText(stored.trimmed()));
            button(*f.editor(), "close")->trigger();
        } else {
            f.trigger("popmnu_file_sum");
            QCOMPARE(f.window()->boxText(6), SummaryPane::toPaneText(stored.trimmed()));
            // Cancelling the window does not undo the pane's edit, which was stored before the
            // window opened.
            f.window()->cmdCancel->click();
        }
        QCOMPARE(f.field(f.note, QStringLiteral("comments")), stored);
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<bool>("fromTitleBar");
        QTest::addColumn<MsgResult>("answer");
        QTest::newRow("close, Cancel") << false << MsgResult::Cancel;
        QTest::newRow("close, Yes") << false << MsgResult::Yes;
        QTest::newRow("close, No") << false << MsgResult::No;
        QTest::newRow("title bar, Cancel") << true << MsgResult::Cancel;
        QTest::newRow("title bar, Yes") << true << MsgResult::Yes;
        QTest::newRow("title bar, No") << true << MsgResult::No;
    }
    void closingWithChangesAsks()
    {
        QFETCH(bool, fromTitleBar);
        QFETCH(MsgResult, answer);
        SummaryFixture f;
        const QString before = f.field(f.note, QStringLiteral("comments"));
        openNote(f, f.note);
        // The guarded pointer becomes null when the editor is deleted. A plain pointer could not
        // show whether it is gone.
        QPointer<frmNote> editor = f.editor();
        editor->RTB->setPlainText(QStringLiteral("typed"));
        f.w.prompts().queueMessage(answer);
        // The title bar and the button take different ways in, but must lead to the same question
        // and the same outcome.
        if (fromTitleBar)
            editor->close();
        else
            button(*editor, "close")->trigger();
        // Holds a copy of the first record, so the second question of the Cancel rows does not
        // disturb it.
        const test::PromptRecord &asked = f.w.prompts().records().value(0);
        QCOMPARE(asked.text, QStringLiteral("Save changes?"));
        QCOMPARE(asked.title, QStringLiteral("Save"));
        QCOMPARE(asked.buttons, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel) {
            QVERIFY(editor);
            QVERIFY(editor->isVisible());
            QVERIFY(editor->changed());
            QCOMPARE(editor->RTB->toPlainText(), QStringLiteral("typed"));
            QCOMPARE(f.field(f.note, QStringLiteral("comments")), before);
            editor->RTB->setPlainText(QStringLiteral("typed"));
            // Cancel leaves the editor open, so it is closed a second time with No. The Cancel
            // rows therefore end with the old text in the database.
            f.w.prompts().queueMessage(MsgResult::No);
            button(*editor, "close")->trigger();
        }
        QTRY_VERIFY(!editor);
        QCOMPARE(f.field(f.note, QStringLiteral("comments")),
                 answer == MsgResult::Yes ? QStringLiteral("typed") : before);
        // Fails if an answer is left over, which would mean that a question was not put.
        QVERIFY(f.w.prompts().allAnswered());
    }

    void theExitAsksWhileTheLibraryIsOpen_data()
    {
        QTest::addColumn<MsgResult>("answer");
        QTest::newRow("Yes") << MsgResult::Yes;
        QTest::newRow("No") << MsgResult::No;
    }
    void theExitAsksWhileTheLibraryIsOpen()
    {
        QFETCH(MsgResult, answer);
        SummaryFixture f;
        // Path and old text are read now, because the library is closed after the unload.
        const QString path = f.main.Path(f.lib);
        const QString before = f.field(f.note, QStringLiteral("comments"));
        openNote(f, f.note);
        f.editor()->RTB->setPlainText(QStringLiteral("at exit"));
        f.w.prompts().queueMessage(answer);
        f.w.unload();
        // At the exit there is no Cancel button: the question can decide about the text, but
        // cannot stop the exit.
        QCOMPARE(f.w.prompts().records().value(0).buttons, MsgButtons::YesNo);
        QTRY_VERIFY(!f.editor());
        // A connection of its own reads the file, which shows that Yes had reached the database
        // before the library was closed.
        db::Connection reopened;
        reopened.openPath(path);
        QCOMPARE(
            test::rows(reopened, QStringLiteral("select comments from file where ID = ") + f.note),
            QStringList{answer == MsgResult::Yes ? QStringLiteral("at exit") : before});
    }

    void libraryClosedUnderTheEditor()
    {
        SummaryFixture f;
        const QString path = f.main.Path(f.lib);
        openNote(f, f.note);
        frmNote *editor = f.editor();
        editor->RTB->setPlainText(QStringLiteral("kept"));
        f.main.closeRs();
        // The editor stays open with its text, while the library it would save to is closed.
        f.main.libraries().close(f.lib);
        f.w.prompts().queueMessage(MsgResult::OK);
        button(*editor, "save")->trigger();
        QCOMPARE(f.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("The library '") + path +
                             QStringLiteral("' has been closed; the note was not saved.")});
        // The failed save must not clear the changed flag; otherwise "close" would drop the text
        // without asking and the queued No would be left over.
        QVERIFY(editor->changed());
        QCOMPARE(editor->RTB->toPlainText(), QStringLiteral("kept"));
        f.w.prompts().queueMessage(MsgResult::No);
        button(*editor, "close")->trigger();
        QTRY_VERIFY(!f.editor());
        db::Connection reopened;
        reopened.openPath(path);
        // Looks for the text in any row, so a write to a wrong note would show up as well.
        QCOMPARE(test::rows(reopened,
                            QStringLiteral("select count(*) from file where comments = 'kept'")),
                 QStringList{QStringLiteral("0")});
    }
};

ZELVIK_TEST(TestNoteEditor)
#include "tst_noteeditor.moc"
