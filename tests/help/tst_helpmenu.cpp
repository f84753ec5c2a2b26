// The Help menu on the real main window: its entries, the help document built beside the program
// and opened through the desktop (or a clear message when it is missing), the update history
// window and the about window.
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "help/frmHistory.h"
#include "shell/controls/Twips.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelvik;
using test::MainWindowFixture;

class TestHelpMenu : public QObject
{
    Q_OBJECT
private:
    // Looks the action up by its object name, not its caption. The result is null when no action
    // has that name and the callers use it unchecked, so a renamed action must be renamed here
    // too.
    static QAction *entry(MainWindowFixture &w, const char *name)
    {
        return w.main().findChild<QAction *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void menuHoldsContentsHistorySeparatorAbout()
    {
        MainWindowFixture w;
        QStringList shown;
        for (const QAction *action : w.main().mnuHelp->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // One comparison covers the captions, their order and the separator's place. The space
        // after "About" is part of the caption.
        QCOMPARE(shown, (QStringList{"&Contents", "History", "-", "&About "}));
        QCOMPARE(entry(w, "mnuHelpContents")->text(), QStringLiteral("&Contents"));
        QCOMPARE(entry(w, "mnuHelpHistory")->text(), QStringLiteral("History"));
        QCOMPARE(entry(w, "mnuHelpAbout")->text(), QStringLiteral("&About "));
    }

    // The build puts help.html beside the program (the fake desktop's program folder is the
    // build's program folder); it names the version and describes the menus.
    void contentsOpensTheBuiltDocument()
    {
        MainWindowFixture w;
        const QString path = frmMain::helpDocumentPath();
        QCOMPARE(path, w.desktop().programFolder() + QStringLiteral("/help.html"));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("Version %1.%2.%3")
                                  .arg(ZELVIK_VERSION_MAJOR)
                                  .arg(ZELVIK_VERSION_MINOR)
                                  .arg(ZELVIK_VERSION_PATCH)));
        // No "@" may stand anywhere in the page, so a placeholder of the form @NAME@ left unfilled
        // by the build would fail here.
        QVERIFY(!text.contains(u'@'));
        for (const char *caption : {"Custom Listview   ...", "Custom Summary ...", "Search"})
            QVERIFY2(text.contains(QString::fromLatin1(caption)), caption);

        entry(w, "mnuHelpContents")->trigger();
        // The list must hold exactly this one path: the document is opened once, and without a
        // message.
        QCOMPARE(w.desktop().openedPaths(), QStringList{path});
        QVERIFY(w.prompts().records().isEmpty());
    }

    void contentsReportsAMissingDocumentOrARefusingDesktop_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << true << "is missing.";
        QTest::newRow("no application") << false << "No application is set up to open";
    }
    void contentsReportsAMissingDocumentOrARefusingDesktop()
    {
        QFETCH(bool, missing);
        QFETCH(QString, message);
        MainWindowFixture w;
        QTemporaryDir elsewhere;
        // The "bin" folder is never made, so no help document can be found there. In the other row
        // the document exists but the desktop refuses to open it.
        if (missing)
            w.desktop().setProgramFolder(elsewhere.path() + QStringLiteral("/bin"));
        else
            w.desktop().setOpenResult(false);
        // The answer must be waiting before the trigger, because the message comes up while the
        // action runs.
        w.prompts().queueMessage(MsgResult::OK);
        entry(w, "mnuHelpContents")->trigger();
        const QStringList texts = w.prompts().messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(message), qPrintable(texts.first()));
        // A missing document must not reach the desktop at all, while a refused one was handed
        // over and is on record. The list is thus empty in exactly the "missing" row.
        QCOMPARE(w.desktop().openedPaths().isEmpty(), missing);
    }

    void historyWindowShowsTheReadOnlyHistoryOnce()
    {
        MainWindowFixture w;
        entry(w, "mnuHelpHistory")->trigger();
        auto *history = w.main().findChild<frmHistory *>();
        QVERIFY(history);
        QTRY_VERIFY(history->isVisible());
        QCOMPARE(history->windowTitle(), QStringLiteral("Update History"));
        QVERIFY(!history->isModal());
        const QString text = history->Text1->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("v.612 design draft and start coding\n")));
        QVERIFY(text.endsWith(QStringLiteral("310 fast selgp \n")));
        // The text ends with a line break, so 23 breaks mean 23 lines.
        QCOMPARE(text.count(u'\n'), 23);
        QVERIFY(history->Text1->isReadOnly());
        QCOMPARE(history->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Typing into the box shows that it really refuses input, beyond the read-only flag
        // checked above.
        QTest::keyClicks(history->Text1, QStringLiteral("typed"));
        QCOMPARE(history->Text1->toPlainText(), text);
        // The box keeps its margins to the window's edges as the window is resized.
        history->resize(600, 400);
        // The box stays 100 twips narrower and 500 twips lower than the window. At 96 dots per
        // inch a pixel is 15 twips, which makes roughly 7 and 33 pixels. The width is waited for,
        // since the new size may reach the box only once events are handled; the height can then
        // be read directly.
        QTRY_COMPARE(history->Text1->width(), 600 - twipsToPixelsX(100, history));
        QCOMPARE(history->Text1->height(), 400 - twipsToPixelsY(500, history));

        // A second use of the entry must bring back the window already there and not add another.
        // Unloading the main window must then remove it, which may again take a turn of the event
        // loop.
        entry(w, "mnuHelpHistory")->trigger();
        QCOMPARE(w.main().findChildren<frmHistory *>().size(), 1);
        w.unload();
        QTRY_VERIFY(w.main().findChildren<frmHistory *>().isEmpty());
    }

    void aboutShowsTheSplashWithTheVersion()
    {
        MainWindowFixture w;
        entry(w, "mnuHelpAbout")->trigger();
        auto *about = w.main().findChild<frmSplash *>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        QCOMPARE(about->lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                                .arg(ZELVIK_VERSION_MAJOR)
                                                .arg(ZELVIK_VERSION_MINOR)
                                                .arg(ZELVIK_VERSION_PATCH));
        // A click anywhere on the window closes and destroys it, so the pointer must not be used
        // after this line.
        QTest::mouseClick(about, Qt::LeftButton);
        QTRY_VERIFY(w.main().findChildren<frmSplash *>().isEmpty());
    }
};

ZELVIK_TEST(TestHelpMenu)
#include "tst_helpmenu.moc"
