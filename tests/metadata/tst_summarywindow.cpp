// The summary window driven through its widgets: how it opens (list, Edit menu, toolbar, tree),
// one-item and several-item filling and writing, the status buttons, a second opening, write
// failures and a library closed under the window. Rows are read back from the library.
#include "ControlTestSupport.h"
#include "SummaryFixture.h"
#include "TestMain.h"
#include "metadata/frmNewSummary.h"
#include "shell/MainFrame.h"
#include "store/engine/Connection.h"
#include "store/engine/JetSql.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <sqlite3.h>

using namespace zelvik;
using test::SummaryFixture;

namespace {

// Types `text` into box `index` as the user would (long texts are pasted).
void type(frmNewSummary &window, int index, const QString &text)
{
    // The text goes in at the cursor and joins what the box already holds, so tests that want to
    // replace a filled box clear it or set its text first.
    QWidget *box = window.Text[size_t(index)];
    // Above 200 characters the text goes in as one insertion; the rows with 10,000 characters
    // would otherwise send a key event for each one.
    if (text.size() > 200) {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->insert(text);
        else
            static_cast<QPlainTextEdit *>(box)->insertPlainText(text);
        return;
    }
    QTest::keyClicks(box, text);
}

// Returns the captions of the checked buttons joined by commas, reading status before quality, so
// status 21 gives "Waiting,good". With no button checked the result is an empty string.
QString checkedButtons(const frmNewSummary &window)
{
    QStringList checked;
    for (const auto *group : {&window.OptRdSt, &window.OptQuality}) {
        for (const QRadioButton *button : *group) {
            if (button->isChecked())
                checked << button->text();
        }
    }
    return checked.join(u',');
}

// Clicks the buttons named, in order ("Important", "Peruse").
void clickButtons(frmNewSummary &window, const QStringList &captions)
{
    // Captions must match exactly, including case. Both groups are searched for each caption, so a
    // test can name buttons without saying which group they belong to.
    for (const QString &caption : captions) {
        bool found = false;
        for (auto *group : {&window.OptRdSt, &window.OptQuality}) {
            for (QRadioButton *button : *group) {
                if (button->text() == caption) {
                    button->click();
                    found = true;
                }
            }
        }
        // A failed QVERIFY2 returns from this helper only. The calling test is marked as failed
        // but carries on with its next statement.
        QVERIFY2(found, qPrintable(caption));
    }
}

} // namespace

// Each test builds its own SummaryFixture, so no edit reaches another test. The usual path is to
// select items, trigger a menu action, work on the widgets of f.window(), click OK or Cancel, wait
// until f.window() is null and then read the rows back with f.field() or f.rows(). Data rows name
// items by letter where needed, because the IDs exist only once the fixture is built.
class TestSummaryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsAreInTheirMenus()
    {
        SummaryFixture f;
        QCOMPARE(test::menuNames(f.main.popmnu_file).contains(QStringLiteral("popmnu_file_sum")),
                 true);
        QCOMPARE(test::menuNames(f.main.mnupop_tv).last(), QStringLiteral("mnupop_tv_summary"));
        for (const char *name : {"popmnu_file_sum", "mnuEditSummary", "mnupop_tv_summary"})
            QCOMPARE(f.main.findChild<QAction *>(QString::fromLatin1(name))->text(),
                     QStringLiteral("Summary"));
        QCOMPARE(f.main.findChild<QAction *>(QStringLiteral("mnuEditSummary"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+P")));
        const QList<QAction *> tools = f.main.tbToolBar->actions();
        // The position of Properties is checked relative to Forward, so buttons added before that
        // pair do not disturb the test.
        qsizetype forward = -1;
        for (qsizetype i = 0; i < tools.size(); ++i) {
            if (tools.at(i)->objectName() == u"Forward")
                forward = i;
        }
        // Without this check a missing Forward would leave -1, and the lines below would examine
        // the first toolbar entry instead.
        QVERIFY(forward >= 0);
        QCOMPARE(tools.at(forward + 1)->objectName(), QStringLiteral("Properties"));
        QCOMPARE(tools.at(forward + 1)->toolTip(), QStringLiteral("show file Properties"));
    }

    void eachWayOpensTheWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("item menu") << "popmnu_file_sum";
        QTest::newRow("Edit menu") << "mnuEditSummary";
        QTest::newRow("toolbar") << "Properties";
    }
    void eachWayOpensTheWindow()
    {
        QFETCH(QString, entry);
        SummaryFixture f;
        f.selectItems({f.a});
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        f.trigger(entry.toLatin1().constData());
        frmNewSummary *window = f.window();
        QVERIFY(window);
        // Each list item's key is followed by a semicolon, even when there is only one. A key
        // taken from the tree has none, as collectionNodeEditsItsOwnRow shows.
        QCOMPARE(window->myKey, f.itemKey(f.a) + u';');
        QVERIFY(!window->isSeveral());
        QCOMPARE(window->windowTitle(), QStringLiteral("Summary"));
        // A maximised child of the frame, beside the main window.
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->mdiArea(), f.w.frame().mdiArea());
        QCOMPARE(window->boxText(0), QStringLiteral("alpha"));
        QCOMPARE(window->boxText(1), QStringLiteral("Ann"));
        // Box 5 carries the status number as text but stays hidden along with its label; the user
        // sees the radio buttons instead.
        QCOMPARE(window->boxText(5), QStringLiteral("21"));
        QVERIFY(window->Text[5]->isHidden());
        QVERIFY(window->Label[5]->isHidden());
        QCOMPARE(window->Label[7]->text(), QStringLiteral("Path:"));
        // With one item the path can only be read. With several items it becomes writable and the
        // name box is read-only, see severalItemsWriteOnlyFilledBoxes.
        QVERIFY(qobject_cast<QLineEdit *>(window->Text[7])->isReadOnly());
        window->cmdCancel->click();
        // The window may go only after further events are processed, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(!f.window());
    }

    void nothingSelectedOpensNothing()
    {
        SummaryFixture f;
        // A default ListItem stands for no item, which clears the selection. The command must then
        // do nothing, without even a message.
        f.main.lvListView->setSelectedItem(ListItem());
        f.trigger("mnuEditSummary");
        QVERIFY(!f.window());
        QVERIFY(f.w.prompts().records().isEmpty());
    }

    void buttonsShowTheStatus_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("checked");
        // The status is split into its decimal digits: in 21 the units digit 1 checks Waiting and
        // the tens digit 2 checks good. In 45 both digits, 5 and 4, are beyond the buttons.
        QTest::newRow("21: Waiting and good") << "a"
                                              << "Waiting,good";
        QTest::newRow("NULL: none") << "b"
                                    << "";
        QTest::newRow("45: digits above 3 show none") << "c"
                                                      << "";
    }
    void buttonsShowTheStatus()
    {
        QFETCH(QString, item);
        QFETCH(QString, checked);
        SummaryFixture f;
        const QString id = item == u"a" ? f.a : item == u"b" ? f.b : f.c;
        const QString before = f.wholeRow(id);
        f.selectItems({id});
        f.trigger("popmnu_file_sum");
        frmNewSummary *window = f.window();
        QVERIFY(window);
        // The captions are compared as the buttons show them, so "good" is in lower case here.
        QCOMPARE(checkedButtons(*window), checked);
        // OK without a change writes nothing.
        f.main.Connection(f.lib).setSqlLog(true);
        window->cmdOK->click();
        QTRY_VERIFY(!f.window());
        QCOMPARE(f.wholeRow(id), before);
        // The equal row above does not prove this alone, because an UPDATE with the same values
        // would leave it equal too. The log is switched on just before the click so that it covers
        // the writing.
        QVERIFY(f.main.Connection(f.lib).executedSql().filter(QStringLiteral("UPDATE")).isEmpty());
    }

    void clicksSetTheirDigit_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("stored");
        // Each click replaces one digit and leaves the other: Important turns 21 into 31, then
        // Peruse turns 31 into 33.
        QTest::newRow("21, Important then Peruse")
            << "a" << QStringList{"Important", "Peruse"} << "33";
        QTest::newRow("21, Important") << "a" << QStringList{"Important"} << "31";
        QTest::newRow("21, Overview") << "a" << QStringList{"Overview"} << "22";
        // The tens digit 4 matches no button, yet it must survive a click in the other group: 45
        // becomes 41.
        QTest::newRow("45, Waiting keeps the tens") << "c" << QStringList{"Waiting"} << "41";
        // A NULL status counts as 0 once a button is clicked, so a tens digit of 1 gives 10.
        QTest::newRow("NULL, Normal") << "b" << QStringList{"Normal"} << "10";
    }
    void clicksSetTheirDigit()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, clicks);
        QFETCH(QString, stored);
        SummaryFixture f;
        const QString id = item == u"a" ? f.a : item == u"b" ? f.b : f.c;
        const QString author = f.field(id, QStringLiteral("author"));
        f.selectItems({id});
        f.trigger("popmnu_file_sum");
        clickButtons(*f.window(), clicks);
        f.window()->cmdOK->click();
        QTRY_VERIFY(!f.window());
        QCOMPARE(f.field(id, QStringLiteral("status")), stored);
        QCOMPARE(f.field(id, QStringLiteral("author")), author); // NULL stays NULL
    }

    void oneItemWritesTrimmedTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // With one item the blanks around the text are removed before writing. With several items
        // they are kept, as the row " Smith " in severalItemsWriteOnlyFilledBoxes shows.
        QTest::newRow("blanks around") << " Smith "
                                       << "Smith";
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "O'Brien";
        QTest::newRow("percent and underscore") << "50%_x"
                                                << "50%_x";
        QTest::newRow("10,000 characters") << QString(10000, u'x') << QString(10000, u'x');
    }
    void oneItemWritesTrimmedTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        SummaryFixture f;
        f.selectItems({f.b});
        f.trigger("popmnu_file_sum");
        // Item b starts with an empty author and note, so the typed text becomes the whole content
        // of both boxes.
        type(*f.window(), 1, typed);
        type(*f.window(), 9, typed);
        f.window()->cmdOK->click();
        QTRY_VERIFY(!f.window());
        QCOMPARE(f.field(f.b, QStringLiteral("author")), stored);
        QCOMPARE(f.field(f.b, QStringLiteral("Note")), stored);
        // Untouched fields keep their values; a NULL one stays NULL, the status too.
        QCOMPARE(f.field(f.b, QStringLiteral("publisher")), QStringLiteral("NULL"));
        QCOMPARE(f.field(f.b, QStringLiteral("status")), QStringLiteral("NULL"));
        QCOMPARE(f.field(f.b, QStringLiteral("name")), QStringLiteral("beta"));
        // Found exactly by the value typed.
        QCOMPARE(f.rows(QStringLiteral("select ID from file where author = ") +
                        db::jetTextLiteral(stored)),
                 QStringList{f.b});
    }

    // A box left as it was filled writes back the stored value: line breaks as stored (CR LF or
    // a lone LF), NULL as NULL.
    void untouchedBoxesKeepTheirExactValues()
    {
        SummaryFixture f;
        // The values are set through the raw SQLite handle, so the line breaks do not pass through
        // any widget first. comments gets CR LF and Note a lone LF.
        const QByteArray set = "UPDATE file SET comments = 'x' || char(13, 10) || 'y', Note = 'p' "
                               "|| char(10) || 'q' WHERE ID = " +
                               f.a.toLatin1();
        QCOMPARE(sqlite3_exec(f.main.Connection(f.lib).handle(), set.constData(), nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        const QString before =
            f.rows(QStringLiteral("select comments, Note, Abstract from file where ID = ") + f.a)
                .value(0);
        // Makes sure the carriage return really was stored. Without it the comparison at the end
        // could pass although nothing was at stake, since a plain text box gives its line breaks
        // back as LF only.
        QVERIFY(before.contains(u'\r'));
        f.selectItems({f.a});
        f.trigger("popmnu_file_sum");
        // An edit in another box makes OK write the item; with no change at all nothing would be
        // written and the test would prove little.
        type(*f.window(), 2, QStringLiteral("subj"));
        f.window()->cmdOK->click();
        QTRY_VERIFY(!f.window());
        QCOMPARE(
            f.rows(QStringLiteral("select comments, Note, Abstract from file where ID = ") + f.a)
                .value(0),
            before);
        QCOMPARE(f.field(f.a, QStringLiteral("subject")), QStringLiteral("subj"));
    }

    void severalItemsWriteOnlyFilledBoxes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << "Smith";
        QTest::newRow("blanks kept") << " Smith ";
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("percent") << "50%";
        QTest::newRow("10,000 characters") << QString(10000, u'y');
    }
    void severalItemsWriteOnlyFilledBoxes()
    {
        QFETCH(QString, typed);
        SummaryFixture f;
        const QStringList ids{f.a, f.b, f.c};
        QStringList before;
        // The columns that must not change are read before the window opens. The author is left
        // out because it is the one being written.
        for (const QString &id : ids)
            before << f.rows(QStringLiteral("select name, subject, keywords, status, path from "
                                            "file where ID = ") +
                             id);
        f.selectItems(ids);
        f.trigger("mnuEditSummary");
        frmNewSummary *window = f.window();
        QVERIFY(window->isSeveral());
        QCOMPARE(window->myKey,
                 f.itemKey(f.a) + u';' + f.itemKey(f.b) + u';' + f.itemKey(f.c) + u';');
        QVERIFY(qobject_cast<QPlainTextEdit *>(window->Text[0])->isReadOnly());
        QVERIFY(!qobject_cast<QLineEdit *>(window->Text[7])->isReadOnly());
        // Item a alone would check Waiting and good, but with several items no button starts
        // checked, so a checked one is the user's own choice.
        QCOMPARE(checkedButtons(*window), QString());
        // All ten boxes start empty and do not show any item's values. This is what lets a filled
        // box mean "write this to every item" and an empty one "leave this alone".
        for (int i = 0; i < 10; ++i)
            QCOMPARE(window->boxText(i), QString());
        type(*window, 1, typed);
        window->cmdOK->click();
        QTRY_VERIFY(!f.window());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QCOMPARE(f.field(ids.at(i), QStringLiteral("author")), typed);
            QCOMPARE(f.rows(QStringLiteral("select name, subject, keywords, status, path from "
                                           "file where ID = ") +
                            ids.at(i))
                         .value(0),
                     before.at(i));
        }
        // The count shows that the three selected rows have the text and that no fourth row was
        // touched.
        QCOMPARE(f.rows(QStringLiteral("select count(*) from file where author = ") +
                        db::jetTextLiteral(typed)),
                 QStringList{QStringLiteral("3")});
    }

    void severalItemsStatus_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("stored");
        // The new status does not build on the old ones: a had 21, b NULL and c 45, yet all three
        // get 1. With a single item the tens digit would be kept, so 45 would become 41.
        QTest::newRow("Waiting alone") << "Waiting"
                                       << "1";
        QTest::newRow("Normal alone") << "Normal"
                                      << "10";
    }
    void severalItemsStatus()
    {
        QFETCH(QString, click);
        QFETCH(QString, stored);
        SummaryFixture f;
        f.selectItems({f.a, f.b, f.c});
        f.trigger("popmnu_file_sum");
        clickButtons(*f.window(), {click});
        f.window()->cmdOK->click();
        QTRY_VERIFY(!f.window());
        for (const QString &id : {f.a, f.b, f.c}) {
            QCOMPARE(f.field(id, QStringLiteral("status")), stored);
            // The name box was empty for several items, and that emptiness must not be written
            // over the stored names.
            QCOMPARE(f.field(id, QStringLiteral("name")) != QStringLiteral("NULL"), true);
        }
        QCOMPARE(f.field(f.a, QStringLiteral("author")), QStringLiteral("Ann"));
    }

    void collectionNodeEditsItsOwnRow()
    {
        SummaryFixture f;
        f.select(f.coll);
        f.trigger("mnupop_tv_summary");
        frmNewSummary *window = f.window();
        QVERIFY(window);
        // The key is the tree node's own, without the semicolon that follows the keys of list
        // items.
        QCOMPARE(window->myKey, f.nodeKey(f.coll));
        QCOMPARE(window->boxText(0), QStringLiteral("Coll"));
        // setPlainText replaces "Coll"; typing would add to it.
        static_cast<QPlainTextEdit *>(window->Text[0])->setPlainText(QStringLiteral("Papers"));
        type(*window, 2, QStringLiteral("topic"));
        window->cmdOK->click();
        QTRY_VERIFY(!f.window());
        // The rows helper joins the columns of a row with a vertical bar.
        QCOMPARE(f.rows(QStringLiteral("select name, subject from file where ID = ") + f.coll),
                 QStringList{QStringLiteral("Papers|topic")});
        // The tree must show the new name at once, as well as the database holding it.
        QCOMPARE(f.main.tvTreeView->Nodes(f.nodeKey(f.coll)).Text(), QStringLiteral("Papers"));
        // The list is refreshed for the same node.
        QCOMPARE(f.main.tvTreeView->SelectedItem().Key(), f.nodeKey(f.coll));
        // The child is looked up by its key under this collection, which shows that the refreshed
        // list still holds the collection's content.
        QVERIFY(f.main.lvListView->contains(f.itemKey(f.inner, f.coll)));
    }

    void enterIsOkEscapeIsCancel()
    {
        SummaryFixture f;
        f.selectItems({f.a});
        f.trigger("popmnu_file_sum");
        type(*f.window(), 3, QStringLiteral("kw"));
        // The key goes to the edit box that has the typed text, not to the window, so the box must
        // let Escape through to Cancel. The stored k1 then stays.
        QTest::keyClick(f.window()->Text[3], Qt::Key_Escape);
        QTRY_VERIFY(!f.window());
        QCOMPARE(f.field(f.a, QStringLiteral("keywords")), QStringLiteral("k1"));
        f.trigger("popmnu_file_sum");
        QLineEdit *keywords = qobject_cast<QLineEdit *>(f.window()->Text[3]);
        // The box is filled with k1 again, and typing alone would add to it.
        keywords->clear();
        QTest::keyClicks(keywords, QStringLiteral("kw"));
        QTest::keyClick(keywords, Qt::Key_Return);
        QTRY_VERIFY(!f.window());
        QCOMPARE(f.field(f.a, QStringLiteral("keywords")), QStringLiteral("kw"));
    }

    void secondOpeningNeverMixesItems_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("unchanged: filled anew") << false;
        QTest::newRow("edited: kept on its items") << true;
    }
    void secondOpeningNeverMixesItems()
    {
        QFETCH(bool, edited);
        SummaryFixture f;
        f.selectItems({f.a});
        f.trigger("popmnu_file_sum");
        frmNewSummary *first = f.window();
        // Only the typed text separates the two cases: it makes the window count as edited before
        // the selection moves on to b and c.
        if (edited)
            type(*first, 4, QStringLiteral("Pub"));
        f.selectItems({f.b, f.c});
        f.trigger("mnuEditSummary");
        // The second command must reuse the open window and bring it to the front, whether or not
        // it takes over the new selection.
        QCOMPARE(f.window(), first); // one window
        QCOMPARE(f.w.frame().mdiArea()->activeSubWindow(), first->parentWidget());
        if (edited) {
            // An edited window stays with item a, so "Pub" cannot end up in b and c, which are
            // selected by now.
            QCOMPARE(first->myKey, f.itemKey(f.a) + u';');
            QCOMPARE(first->boxText(4), QStringLiteral("Pub"));
            QCOMPARE(first->boxText(0), QStringLiteral("alpha"));
        } else {
            QVERIFY(first->isSeveral());
            QCOMPARE(first->boxText(0), QString());
            // The refilled window now stands for b and c, so this text must reach those two and
            // leave a alone.
            type(*first, 4, QStringLiteral("Pub"));
        }
        first->cmdOK->click();
        QTRY_VERIFY(!f.window());
        const QString a = f.field(f.a, QStringLiteral("publisher"));
        const QString b = f.field(f.b, QStringLiteral("publisher"));
        const QString c = f.field(f.c, QStringLiteral("publisher"));
        // If edited, only a gets "Pub" and the others stay NULL; if unchanged, it is the other way
        // round.
        QCOMPARE(a, edited ? QStringLiteral("Pub") : QStringLiteral("NULL"));
        QCOMPARE(b, edited ? QStringLiteral("NULL") : QStringLiteral("Pub"));
        QCOMPARE(c, b);
    }

    void aRefusedWriteKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("several");
        QTest::newRow("one item") << false;
        QTest::newRow("several items") << true;
    }
    void aRefusedWriteKeepsTheWindow()
    {
        QFETCH(bool, several);
        SummaryFixture f;
        // The database refuses one author value.
        char *error = nullptr;
        // RAISE(ABORT) makes the UPDATE fail with the given text, which the window is expected to
        // show. The WHEN clause limits this to the value 'bad', so the second attempt in the same
        // window can succeed.
        QCOMPARE(sqlite3_exec(f.main.Connection(f.lib).handle(),
                              "CREATE TRIGGER refuse BEFORE UPDATE OF author ON file "
                              "WHEN NEW.author = 'bad' BEGIN SELECT RAISE(ABORT, 'author "
                              "refused'); END",
                              nullptr, nullptr, &error),
                 SQLITE_OK);
        f.selectItems(several ? QStringList{f.a, f.b} : QStringList{f.a});
        f.trigger("popmnu_file_sum");
        frmNewSummary *window = f.window();
        QLineEdit *author = qobject_cast<QLineEdit *>(window->Text[1]);
        author->clear();
        QTest::keyClicks(author, QStringLiteral("bad"));
        // The answer must be queued before the click, because the message appears while the click
        // is being handled.
        f.w.prompts().queueMessage(MsgResult::OK);
        window->cmdOK->click();
        QCOMPARE(f.w.prompts().messageTexts().value(0), QStringLiteral("author refused"));
        QCOMPARE(f.window(), window);
        // The window must still count as changed after the failure, or the second OK would have
        // nothing to write.
        QVERIFY(window->changed());
        QCOMPARE(f.field(f.a, QStringLiteral("author")), QStringLiteral("Ann"));
        author->setText(QStringLiteral("good"));
        window->cmdOK->click();
        QTRY_VERIFY(!f.window());
        QCOMPARE(f.field(f.a, QStringLiteral("author")), QStringLiteral("good"));
        // Item b is checked only here, since it is part of the selection only in the row with
        // several items.
        if (several)
            QCOMPARE(f.field(f.b, QStringLiteral("author")), QStringLiteral("good"));
    }

    // The program's exit with the window open and edited: its row goes with the library, nothing
    // is written, the window goes with the frame.
    void openAtTheExitWritesNothing()
    {
        QString path;
        QString before;
        {
            SummaryFixture f;
            path = f.main.Path(f.lib);
            before = f.wholeRow(f.a);
            f.selectItems({f.a});
            f.trigger("popmnu_file_sum");
            type(*f.window(), 2, QStringLiteral("unsaved"));
            f.w.unload();
            // Leaving the program does not ask about the unsaved text.
            QVERIFY(f.w.prompts().records().isEmpty());
            // A new connection opens the file after the unload, so the row is read from what was
            // really stored and not through the closed library.
            db::Connection reopened;
            reopened.openPath(path);
            QCOMPARE(test::rows(reopened, QStringLiteral("select * from file where ID = ") + f.a)
                         .value(0),
                     before);
        }
    }

    void libraryClosedUnderTheWindow_data()
    {
        QTest::addColumn<bool>("several");
        QTest::newRow("one item") << false;
        QTest::newRow("several items") << true;
    }
    void libraryClosedUnderTheWindow()
    {
        QFETCH(bool, several);
        SummaryFixture f;
        // The path is taken while the library is open, because both the reopening and the expected
        // message need it after the index is gone.
        const QString path = f.main.Path(f.lib);
        f.selectItems(several ? QStringList{f.a, f.b} : QStringList{f.a});
        f.trigger("popmnu_file_sum");
        frmNewSummary *window = f.window();
        type(*window, 2, QStringLiteral("lost"));
        f.main.closeRs();
        f.main.libraries().close(f.lib);
        // The same file opened again under a new index is not the window's library either.
        const qint16 again = f.main.libraries().add(path);
        // The case depends on the index being a new one: the same file is open again, but the
        // window still refers to the old index and must refuse to write.
        QVERIFY(again != f.lib);
        f.w.prompts().queueMessage(MsgResult::OK);
        window->cmdOK->click();
        QCOMPARE(f.w.prompts().messageTexts(),
                 QStringList{QStringLiteral("The library '") + path +
                             QStringLiteral("' has been closed; nothing was written.")});
        // The window stays open with its text after the message, so it takes a Cancel to close it.
        QCOMPARE(f.window(), window);
        window->cmdCancel->click();
        QTRY_VERIFY(!f.window());
        // The count goes through the new index, where a write that wrongly reached the reopened
        // file would show up.
        QCOMPARE(test::rows(f.main.Connection(again),
                            QStringLiteral("select count(*) from file where subject = 'lost'")),
                 QStringList{QStringLiteral("0")});
    }
};

ZELVIK_TEST(TestSummaryWindow)
#include "tst_summarywindow.moc"
