// The summary pane: the lines it shows, a note's text edited in place and stored, the missing
// row, cb1 with the item's collections, and cmdGo.
#include "BrowseWindow.h"
#include "TestMain.h"
#include "browse/SummaryPane.h"
#include "store/engine/Recordset.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QTextEdit>
#include <QToolButton>

using namespace zelvik;
using namespace zelvik::test;

namespace {

// Drives the summary pane through ShowTxt and checks its text, its edits in the database and the
// cb1 and cmdGo pair. The pane's text is read back through fromPaneText, so expectations can use
// the \r\n of stored text. An edited note is written when the pane moves to another item, when the
// window unloads or when the library closes, so tests type first and then cause one of these. cb1
// gets its full list of collections on a click, and cmdGo follows the chosen entry to that
// collection's node and item.
QString paneText(const frmMain &m)
{
    return SummaryPane::fromPaneText(m.RTB->toPlainText());
}

// Entries in display order, so a comparison also checks which collection comes first.
QStringList entries(const QComboBox *box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

} // namespace

class TestSummaryPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldLines_data()
    {
        QTest::addColumn<QByteArray>("showField");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected"); // %1 the stored copy's folder, %2 the item ID
        // An empty ShowField means the window gets no settings at all, so this row covers the
        // default fields. COMMENTS keeps its line although the file has none.
        QTest::newRow("name, status, comments") << QByteArray() << "FIL"
                                                << "pdf"
                                                << "NAME: report\r\nSTATUS: 21\r\nCOMMENTS: \r\n";
        QTest::newRow("location with ext") << QByteArray("Location;") << "FIL"
                                           << "pdf"
                                           << "Location: %1/%2.pdf\r\n";
        // Without an extension the dot goes too, so the path ends in the bare item ID.
        QTest::newRow("location without ext") << QByteArray("Location;") << "FIL"
                                              << ""
                                              << "Location: %1/%2\r\n";
        // A collection has no stored copy, so the label stands with nothing after it.
        QTest::newRow("location of a collection") << QByteArray("Location;") << "GRO"
                                                  << ""
                                                  << "Location: \r\n";
        // Lines follow the order of the fields in the setting, with labels in upper case whatever
        // the setting's spelling. Location in the rows above is the exception and keeps its own.
        // 2047 is shown unrounded.
        QTest::newRow("size in bytes, kind") << QByteArray("FileSize;type;") << "FIL"
                                             << "pdf"
                                             << "FILESIZE: 2047\r\nTYPE: FIL\r\n";
    }
    void fieldLines()
    {
        QFETCH(QByteArray, showField);
        QFETCH(QString, type);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        BrowseWindow w(showField.isEmpty() ? QByteArray()
                                           : "[Settings]\nShowField=\"" + showField + "\"\n");
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        QString id;
        if (type == u"FIL")
            id = c.file(p, QStringLiteral("report"), ext, 2047, 21);
        else
            id = c.collection(p, QStringLiteral("report"));
        w.open();
        w.select(p);
        w.main().ShowTxt(w.item(id, p));
        // For item 7, %1/%2.pdf becomes the library path with _tmp added, then /7.pdf. Rows
        // without markers pass through unchanged.
        expected.replace(QStringLiteral("%1"), w.path() + QStringLiteral("_tmp"))
            .replace(QStringLiteral("%2"), id);
        QCOMPARE(paneText(w.main()), expected);
        // The pane accepts typing for files and collections too. What keeps their data untouched
        // is that nothing typed there is stored, see typingOverAFileStoresNothing.
        QVERIFY(!w.main().RTB->isReadOnly());
        QCOMPARE(w.main().statusText(), BrowseWindow::itemKey(id, p));
    }

    void datesInShortFormWithTheTimeUnlessMidnight()
    {
        BrowseWindow w("[Settings]\nShowField=\"ImportDate;\"\n");
        LibraryContent &c = w.content();
        const QDateTime at(QDate(2024, 1, 3), QTime(10, 15));
        const QString timed =
            c.file(QStringLiteral("0"), QStringLiteral("t"), QStringLiteral("pdf"), 1, 0, at);
        // A QDateTime built from a valid date and an invalid time is set to midnight, the case
        // where the pane leaves the time out.
        const QString midnight = c.file(QStringLiteral("0"), QStringLiteral("m"),
                                        QStringLiteral("pdf"), 1, 0, QDateTime(at.date(), {}));
        w.open();
        w.select(QStringLiteral("0"));
        // The expected text is built from the system locale, as the short date and time formats
        // differ from machine to machine.
        const QLocale locale = QLocale::system();
        const QString day = locale.toString(at.date(), QLocale::ShortFormat);
        w.main().ShowTxt(w.item(timed, QStringLiteral("0")));
        QCOMPARE(paneText(w.main()), QStringLiteral("IMPORTDATE: ") + day + u' ' +
                                         locale.toString(at.time(), QLocale::ShortFormat) +
                                         QStringLiteral("\r\n"));
        w.main().ShowTxt(w.item(midnight, QStringLiteral("0")));
        QCOMPARE(paneText(w.main()), QStringLiteral("IMPORTDATE: ") + day + QStringLiteral("\r\n"));
    }

    void noteEditedInThePaneIsStored()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        // The apostrophe has to survive the write as well as the read: put unescaped into an SQL
        // string it would end the literal early.
        const QString note = c.note(p, QStringLiteral("n"), QStringLiteral("it's\r\nmine"));
        const QString other = c.file(p, QStringLiteral("other"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        frmMain &m = w.main();
        m.ShowTxt(w.item(note, p));
        // The pane adds a line break after the note's text, so the stored "mine" is shown as
        // "mine\r\n".
        QCOMPARE(paneText(m), QStringLiteral("it's\r\nmine\r\n"));

        m.RTB->moveCursor(QTextCursor::Start);
        QTest::keyClicks(m.RTB, QStringLiteral("X"));
        QVERIFY(m.summaryPane()->edited());
        // Showing another item is what writes the edit. Until then it exists in the pane alone.
        m.ShowTxt(w.item(other, p));
        // The X typed at the start is stored together with the line break the pane had added, so
        // the stored text is now one break longer than the original.
        const QString stored = QStringLiteral("Xit's\r\nmine\r\n");
        QCOMPARE(
            c.scalar(QStringLiteral("select comments from file where ID = ") + note).toString(),
            stored);
        // Shown again it gets one more line break.
        m.ShowTxt(w.item(note, p));
        QCOMPARE(paneText(m), stored + QStringLiteral("\r\n"));
    }

    void typingOverAFileStoresNothing()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString a = c.file(p, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString b = c.file(p, QStringLiteral("b"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        frmMain &m = w.main();
        m.ShowTxt(w.item(a, p));
        QTest::keyClicks(m.RTB, QStringLiteral("typed"));
        // Cleared after the typing and just before the switch, so the log holds what showing b
        // runs. An UPDATE found there could come from nothing else.
        m.Connection(0).clearSqlLog();
        m.ShowTxt(w.item(b, p));
        QVERIFY(m.Connection(0).executedSql().filter(QStringLiteral("UPDATE")).isEmpty());
        // The column is still NULL, not an empty string, so not even a blank text was written.
        QVERIFY(c.scalar(QStringLiteral("select comments from file where ID = ") + a).isNull());
    }

    void editedNoteStoredAtUnload()
    {
        BrowseWindow w;
        const QString note =
            w.content().note(QStringLiteral("0"), QStringLiteral("n"), QStringLiteral("old"));
        w.open();
        w.select(QStringLiteral("0"));
        w.main().ShowTxt(w.item(note, QStringLiteral("0")));
        w.main().RTB->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.main().RTB, QStringLiteral("new"));
        const QString path = w.path();
        // No other item is shown first, so unloading itself has to write the pending edit.
        w.fixture().unload();

        LibraryContent after(path);
        // "old" is shown with a line break after it, which puts the end of the text on a new line.
        // Typing "new" there gives "old\r\nnew".
        QCOMPARE(
            after.scalar(QStringLiteral("select comments from file where ID = ") + note).toString(),
            QStringLiteral("old\r\nnew"));
    }

    void editedNoteStoredWhenItsLibraryCloses()
    {
        BrowseWindow w;
        const QString note =
            w.content().note(QStringLiteral("0"), QStringLiteral("n"), QStringLiteral("old"));
        w.open();
        w.select(QStringLiteral("0"));
        frmMain &m = w.main();
        m.ShowTxt(w.item(note, QStringLiteral("0")));
        m.RTB->moveCursor(QTextCursor::End);
        QTest::keyClicks(m.RTB, QStringLiteral("new"));

        // The answers are used in the order queued: first the question whether to close, then the
        // one about the files. The No matters, since the library is opened again below to read the
        // note.
        w.prompts().queueMessage(MsgResult::OK); // close the library
        w.prompts().queueMessage(MsgResult::No); // but keep its files
        auto *close = m.findChild<QAction *>(QStringLiteral("mnupop_lib_rm"));
        QVERIFY(close);
        close->trigger();
        QVERIFY(w.prompts().allAnswered());
        // The edit must be gone from the pane once its library is closed, or a later switch would
        // try to store it where there is no library.
        QVERIFY(!m.summaryPane()->edited());
        // A separate connection opened after the close, so it reads what reached the database file
        // and not something held by the window.
        LibraryContent after(w.path());
        QCOMPARE(
            after.scalar(QStringLiteral("select comments from file where ID = ") + note).toString(),
            QStringLiteral("old\r\nnew"));
    }

    void missingRowShowsNothingOfIt()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString note = c.note(p, QStringLiteral("n"), QStringLiteral("keep me"));
        const QString other = c.file(p, QStringLiteral("other"), QStringLiteral("pdf"));
        w.open();
        w.select(p);
        // Deleting the link now, after the node was selected, leaves the list out of date on
        // purpose. Had it been done before the selection, there would be no list item to show.
        frmMain &m = w.main();
        // The note leaves the collection while the list still shows it.
        c.deleteLink(p, note);

        w.prompts().queueMessage(MsgResult::OK);
        m.ShowTxt(w.item(note, p));
        QCOMPARE(w.prompts().messageTexts(),
                 QStringList{QStringLiteral("Err, can't find ID=") + note});
        QCOMPARE(m.RTB->toPlainText(), QString());
        // Read-only is the guard here: the key press below changes nothing, so there is no edit to
        // store when the pane moves on.
        QVERIFY(m.RTB->isReadOnly());
        QCOMPARE(m.cb1->count(), 0);
        // Nothing typed now can overwrite the note.
        QTest::keyClicks(m.RTB, QStringLiteral("x"));
        // Moving to another item is the moment an edit would be stored. The note's row still
        // exists, since just its link was deleted, so a wrong write would show up in its comments.
        m.ShowTxt(w.item(other, p));
        QCOMPARE(
            c.scalar(QStringLiteral("select comments from file where ID = ") + note).toString(),
            QStringLiteral("keep me"));
    }

    void collectionsOfTheItem()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString sub = c.collection(p, QStringLiteral("Sub"));
        const QString q = c.collection(QStringLiteral("0"), QStringLiteral("Queue"));
        const QString single = c.file(p, QStringLiteral("single"), QStringLiteral("pdf"));
        const QString three = c.file(p, QStringLiteral("three"), QStringLiteral("pdf"));
        c.link(sub, three);
        c.link(q, three);
        const QString binned = c.file(p, QStringLiteral("binned"), QStringLiteral("pdf"));
        c.link(q, binned);
        c.deleteLink(q, binned);
        w.open();
        w.select(p);
        frmMain &m = w.main();
        // The paths in cb1 begin with the root node's text, which is read from the tree instead of
        // being spelled out.
        const QString root = w.node(QStringLiteral("0")).Text();

        // Selects the item in the list as well as showing it, so the list's selection and the pane
        // agree on the current item.
        const auto show = [&](const QString &id) {
            w.list().setSelectedItem(w.item(id, p));
            m.ShowTxt(w.item(id, p));
        };
        // A real click, because that is what fills in the other collections. The popup is closed
        // at once so that it does not catch the input that follows.
        const auto open = [&] {
            QTest::mouseClick(m.cb1, Qt::LeftButton);
            m.cb1->hidePopup();
        };

        show(single);
        // With a single link there is nowhere else to go, so cb1 is disabled and holds the current
        // place without a click.
        QVERIFY(!m.cb1->isEnabled());
        QCOMPARE(entries(m.cb1),
                 QStringList{BrowseWindow::itemKey(single, p) + QStringLiteral("   ") + root +
                             QStringLiteral("\\Papers")});

        show(three);
        QVERIFY(m.cb1->isEnabled());
        open();
        // The collection being viewed comes first, then the others. A nested one is given by its
        // full path, here through Papers to Sub.
        QCOMPARE(entries(m.cb1),
                 (QStringList{BrowseWindow::itemKey(three, p) + QStringLiteral("   ") + root +
                                  QStringLiteral("\\Papers"),
                              BrowseWindow::itemKey(three, sub) + QStringLiteral("   ") + root +
                                  QStringLiteral("\\Papers\\Sub"),
                              BrowseWindow::itemKey(three, q) + QStringLiteral("   ") + root +
                                  QStringLiteral("\\Queue")}));
        // A second click must refill the list, not append to it: three entries stay three instead
        // of growing to five or six.
        open();
        QCOMPARE(m.cb1->count(), 3);

        // A second link in the recycle bin: linknum 2 enables cb1, but deleted links are not
        // offered.
        show(binned);
        QVERIFY(m.cb1->isEnabled());
        open();
        QCOMPARE(m.cb1->count(), 1);
    }

    void goSelectsTheItemInTheChosenCollection()
    {
        BrowseWindow w;
        LibraryContent &c = w.content();
        const QString p = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString q = c.collection(QStringLiteral("0"), QStringLiteral("Queue"));
        const QString f = c.file(p, QStringLiteral("f"), QStringLiteral("pdf"));
        c.file(q, QStringLiteral("g"), QStringLiteral("pdf"));
        c.link(q, f);
        w.open();
        w.select(p);
        frmMain &m = w.main();
        w.list().setSelectedItem(w.item(f, p));
        m.ShowTxt(w.item(f, p));
        QTest::mouseClick(m.cb1, Qt::LeftButton);
        m.cb1->hidePopup();
        QCOMPARE(m.cb1->count(), 2);

        // Index 0 is the collection already shown, so 1 is the other one, Queue.
        m.cb1->setCurrentIndex(1);
        m.cmdGo->click();
        QCOMPARE(w.tree().SelectedItem().Key(), MainWindowFixture::nodeKey(0, q));
        QCOMPARE(w.list().SelectedItem().Key(), BrowseWindow::itemKey(f, q));
        QCOMPARE(m.summaryPane()->shownItemKey(), BrowseWindow::itemKey(f, q));
        // Queue holds f and g, so its whole content is listed, not just the item that was gone to.
        QCOMPARE(w.texts().size(), 2);

        // The filter hides the item in the other collection: that node is listed, nothing else
        // happens.
        m.filter->setEditText(QStringLiteral("name = 'g'"));
        // cb1 is filled anew for the new place: Queue now leads and Papers has moved to index 1,
        // which the key check confirms before going back.
        QTest::mouseClick(m.cb1, Qt::LeftButton);
        m.cb1->hidePopup();
        QCOMPARE(m.cb1->count(), 2);
        // Three spaces part the key from the path. The key itself has single spaces, so the first
        // section is the complete key.
        QCOMPARE(m.cb1->itemText(1).section(QStringLiteral("   "), 0, 0),
                 BrowseWindow::itemKey(f, p));
        m.cb1->setCurrentIndex(1);
        m.cmdGo->click();
        QCOMPARE(w.tree().SelectedItem().Key(), MainWindowFixture::nodeKey(0, p));
        // The filter was typed but not applied. Selecting Papers runs it, and f, the one item
        // there, is not named g, so the list is empty and there is no item to select.
        QCOMPARE(w.list().Count(), 0);
        QVERIFY(w.prompts().records().isEmpty());
    }

    void paneMenuShowsOnlyWithEntries()
    {
        BrowseWindow w;
        const QString f =
            w.content().file(QStringLiteral("0"), QStringLiteral("f"), QStringLiteral("pdf"));
        w.open();
        w.select(QStringLiteral("0"));
        frmMain &m = w.main();
        m.ShowTxt(w.item(f, QStringLiteral("0")));
        // Without a visible entry ("Set Font" hidden) the menu does not show.
        const QList<QAction *> entries = m.popmnu_txt->actions();
        for (QAction *existing : entries)
            existing->setVisible(false);
        QWidget *viewport = m.RTB->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!m.popmnu_txt->isVisible());

        QAction *entry = m.popmnu_txt->addAction(QStringLiteral("entry"));
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, 5));
        // Waits for the menu, as it may become visible a little after the click. The check for the
        // hidden case above looks once.
        QTRY_VERIFY(m.popmnu_txt->isVisible());
        m.popmnu_txt->hide();
        // Taken out of the menu before it is deleted, so the menu is left with the entries it had.
        m.popmnu_txt->removeAction(entry);
        delete entry;
    }
};

ZELVIK_TEST(TestSummaryPane)
#include "tst_summarypane.moc"
