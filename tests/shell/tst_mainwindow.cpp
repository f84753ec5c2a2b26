// The frame, the splash and the main window's wiring: menus, toolbar, status bar, "&Close".
#include "ControlTestSupport.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "shell/MainFrame.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/services/Settings.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

using namespace zelvik;
using zelvik::test::MainWindowFixture;
using zelvik::test::menuTexts;

// Every test that needs the window builds its own MainWindowFixture on the stack, so a changed
// view mode, setting or menu ends with its slot and the tests can run in any order. A slot whose
// name ends in _data fills the table for the test of the same name, which then runs once for each
// row. The splash test needs no fixture.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameHoldsMainWindowMaximisedWithoutTitleBar()
    {
        MainWindowFixture w;
        QMdiArea *area = w.frame().mdiArea();
        QCOMPARE(area->subWindowList().size(), 1);
        QMdiSubWindow *child = area->subWindowList().constFirst();
        QCOMPARE(child->widget(), &w.main());
        QVERIFY(child->isMaximized());
        QVERIFY(child->windowFlags().testFlag(Qt::FramelessWindowHint));
        // A subwindow's default system menu offers Restore, Move and Close, which would let the
        // user take the main window out of its frame.
        QVERIFY(child->systemMenu() == nullptr);
        // The child cannot be closed on its own.
        QVERIFY(!child->close());
        QVERIFY(w.main().isVisible());
    }

    void menuBarShowsOnlyMenusWithEntries()
    {
        MainWindowFixture w;
        // The comparison is exact, down to the order, the ampersand and the two spaces after
        // "New".
        QCOMPARE(menuTexts(w.main().mnuFile), (QStringList{"New  Library ...", "Open Library ...",
                                                           "Show/Hide Importer", "-", "&Close"}));
        const QList<QAction *> bar = w.frame().menuBar()->actions();
        QVERIFY(bar.contains(w.main().mnuFile->menuAction()));
        QVERIFY(w.main().mnuFile->menuAction()->isVisible());
        // A menu without visible entries has no menu bar entry.
        QMenu *help = w.main().mnuHelp;
        // The list is a copy, so removing entries does not disturb the loop, and the same copy
        // puts them back at the end. removeAction only detaches an action and does not delete it.
        const QList<QAction *> entries = help->actions();
        for (QAction *entry : entries)
            help->removeAction(entry);
        QVERIFY(!help->menuAction()->isVisible());
        // A separator alone must not count as an entry, or the menu would open with nothing to
        // choose.
        help->addSeparator();
        QVERIFY(!help->menuAction()->isVisible());
        QAction *entry = help->addAction(QStringLiteral("x"));
        QVERIFY(help->menuAction()->isVisible());
        // Hiding the last entry has to work like removing it, so the menu must react to changes in
        // its actions and not only to additions and removals.
        entry->setVisible(false);
        QVERIFY(!help->menuAction()->isVisible());
        help->addActions(entries);
    }

    void treeMenusHoldTheLibraryEntries()
    {
        MainWindowFixture w;
        QCOMPARE(menuTexts(w.main().mnupop_tv_ns),
                 (QStringList{"New  Libray ...", "Open Library ..."}));
        const QStringList lib = menuTexts(w.main().mnupop_lib);
        // indexOf gives -1 for a missing caption, so "Close" and "Open Temporary Directory" must
        // be present for these two checks to hold. The rename entry is looked up by name below.
        QVERIFY(lib.indexOf("Rename") < lib.indexOf("Close"));
        QVERIFY(lib.indexOf("Close") < lib.indexOf("Open Temporary Directory"));
        QVERIFY(menuTexts(w.main().mnupop_tv).contains("Rename"));
        QVERIFY(menuTexts(w.main().popmnu_ser).contains("Rename"));
        for (const char *name :
             {"mnupop_lib_new", "mnupop_lib_open", "mnupop_lib_ren", "mnupop_lib_rm",
              "mnupop_lib_optmp", "mnupop_tv_ren", "popmnu_ser_ren", "mnuFileNewLib",
              "mnuFileOpenLib", "mnuFileClose"})
            QVERIFY2(w.main().findChild<QAction *>(QString::fromLatin1(name)), name);
    }

    // The toolbar's buttons and the View menu's four entries set the view mode alike, and each
    // shows the mode in force.
    void toolbarViewButtonsSetTheListView_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        // The number is the one setViewMode takes and ListView::View() returns, from 0 for large
        // icons to 3 for details.
        QTest::addColumn<int>("view");
        QTest::newRow("details") << "View Details"
                                 << "mnuViewDetails"
                                 << "&Details" << 3;
        QTest::newRow("list") << "View List"
                              << "mnuViewList"
                              << "&List" << 2;
        QTest::newRow("small") << "View Small Icons"
                               << "mnuViewSmallIcons"
                               << "S&mall Icons" << 1;
        QTest::newRow("large") << "View Large Icons"
                               << "mnuViewLargeIcons"
                               << "Lar&ge Icons" << 0;
    }
    void toolbarViewButtonsSetTheListView()
    {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        QFETCH(int, view);
        MainWindowFixture w;
        // The button text serves twice: as the action's object name here and as its tooltip below.
        // Renaming one without the other fails the row.
        QAction *action = w.main().tbToolBar->findChild<QAction *>(button);
        QAction *menuEntry = w.main().findChild<QAction *>(entry);
        QVERIFY(action && menuEntry);
        QVERIFY(w.main().mnuView->actions().contains(menuEntry));
        QCOMPARE(action->toolTip(), button);
        QCOMPARE(menuEntry->text(), caption);
        for (QAction *way : {action, menuEntry}) {
            // Each pass starts from a mode other than the wanted one: 3 for the large icons row, 0
            // for the others. Without this the menu entry's pass would begin in the mode the
            // button had just set, and would succeed even if the entry did nothing.
            w.main().setViewMode(view == 0 ? 3 : 0);
            way->trigger();
            QCOMPARE(w.main().lvListView->View(), view);
            // Both actions must be checked whichever of them was triggered.
            QVERIFY(action->isChecked() && menuEntry->isChecked());
        }
    }

    void toolbarShowsOnlyButtonsThatWork()
    {
        MainWindowFixture w;
        QStringList keys;
        // Separators and hidden actions are skipped, so a button may exist unseen without failing
        // the test. The visible ones must match in order too.
        for (const QAction *action : w.main().tbToolBar->actions()) {
            if (!action->isSeparator() && action->isVisible())
                keys << action->objectName();
        }
        QCOMPARE(keys, (QStringList{"Back", "Forward", "Properties", "View Large Icons",
                                    "View Small Icons", "View List", "View Details", "VHH", "VVV",
                                    "HS"}));
    }

    void statusBarHasFourPanels()
    {
        MainWindowFixture w;
        QCOMPARE(w.main().statusText(), QStringLiteral("Status"));
        w.main().setStatusText(QStringLiteral("Importing files ..."));
        QCOMPARE(w.main().statusText(), QStringLiteral("Importing files ..."));
        // The anchors and the single digit keep out labels whose names merely contain the panel
        // name.
        const QList<QLabel *> panels = w.main().sbMain->findChildren<QLabel *>(
            QRegularExpression(QStringLiteral("^sbMainPanel\\d$")));
        QCOMPARE(panels.size(), 4);
        // The clock panel shows today's date (or yesterday's, just after midnight).
        const QDate today = QDate::currentDate();
        const QString shown = w.main().sbMain->findChild<QLabel *>("sbMainPanel3")->text();
        QVERIFY(shown == QLocale::system().toString(today, QLocale::ShortFormat) ||
                shown == QLocale::system().toString(today.addDays(-1), QLocale::ShortFormat));
    }

    void closeCommandUnloadsOnceAndClosesTheFrame()
    {
        MainWindowFixture w;
        QVERIFY(w.frame().isVisible());
        // The checks follow without running the event loop, so the whole unload must be done
        // before trigger() returns.
        w.main().findChild<QAction *>("mnuFileClose")->trigger();
        QVERIFY(w.main().isUnloaded());
        QVERIFY(!w.frame().isVisible());
        // The test sets no view mode, so "0" is the mode the window started with, saved during the
        // unload.
        QCOMPARE(w.settings().getSetting("ViewMode"), QStringLiteral("0"));
        // Nothing is written a second time.
        w.settings().saveSetting("ViewMode", "2");
        // The stored "2" acts as a marker. Closing the frame again and calling Form_Unload
        // directly are two ways to repeat the unload, and a second save would put "0" back.
        w.frame().close();
        w.main().Form_Unload();
        QCOMPARE(w.settings().getSetting("ViewMode"), QStringLiteral("2"));
    }

    void closingTheFrameUnloads()
    {
        MainWindowFixture w;
        // Mode 3 differs from the starting mode, so the saved "3" can only come from the window's
        // state at closing.
        w.main().setViewMode(3);
        QVERIFY(w.frame().close());
        QVERIFY(w.main().isUnloaded());
        QCOMPARE(w.settings().getSetting("ViewMode"), QStringLiteral("3"));
    }

    void unloadDropsAnOpenLabelEdit_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::newRow("tree") << false;
        QTest::newRow("list") << true;
    }
    void unloadDropsAnOpenLabelEdit()
    {
        QFETCH(bool, inList);
        MainWindowFixture w;
        const qint16 lib = w.addLibrary("a.mdb", "A");
        // The path is taken while the library is open, because the file is read again after the
        // unload.
        const QString path = w.main().Path(lib);
        frmMain &m = w.main();
        // Selecting the root node makes it the target of the rename in the tree case and fills the
        // list with its children in the list case.
        m.selectNode(m.tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0")));
        // The QPointer becomes null when the editor is deleted, so the wait below can watch for
        // that without touching a dead object.
        QPointer<QLineEdit> editor;
        if (inList) {
            // The recycle bin, listed under the root.
            m.lvListView->setSelectedItem(m.lvListView->find("0ID 2 0"));
            m.popmnu_file->findChild<QAction *>("popmnu_file_ren")->trigger();
            editor = m.lvListView->view()->viewport()->findChild<QLineEdit *>();
        } else {
            // Item views create their editors as children of the viewport, so that is where the
            // line edit is looked for in both cases.
            m.findChild<QAction *>("mnupop_lib_ren")->trigger();
            editor = m.tvTreeView->view()->viewport()->findChild<QLineEdit *>();
        }
        QVERIFY(editor);
        // The text is only placed in the editor and not committed, so it could reach the library
        // only through the closing.
        editor->setText("Typed");
        // Closing the frame unloads and hides the window; an editor still open would then commit
        // its text against the closed library.
        QVERIFY(w.frame().close());
        // The editor may be deleted through a deferred delete, which needs the event loop.
        // QTRY_VERIFY keeps it running while it waits.
        QTRY_VERIFY(editor.isNull());
        QCOMPARE(w.prompts().messageTexts(), QStringList());
        // A new connection reads what is really in the file, independent of the window that has
        // just closed.
        db::Connection connection;
        connection.openPath(path);
        db::Recordset rs;
        // ID 0 is the root renamed in the tree, and ID 2 is the recycle bin, found in the list by
        // the key "0ID 2 0".
        rs.open("select name from file where ID = " + QString(inList ? "2" : "0"), connection);
        QVERIFY(rs.value("name").toString() != "Typed");
    }

    void unloadClosesOtherWindowsButNotTheFrame()
    {
        MainWindowFixture w;
        QWidget other;
        other.show();
        // Unloading is called directly and not reached by closing the frame, so the frame has to
        // remain while the unrelated top-level widget goes.
        w.unload();
        QVERIFY(!other.isVisible());
        QVERIFY(w.frame().isVisible());
    }

    void splashShowsProductPlatformAndVersion()
    {
        frmSplash splash;
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("Zelvik"));
        QVERIFY(splash.lblProductName->font().bold());
        QCOMPARE(splash.lblPlatform->text(), QStringLiteral("For Linux"));
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                                .arg(ZELVIK_VERSION_MAJOR)
                                                .arg(ZELVIK_VERSION_MINOR)
                                                .arg(ZELVIK_VERSION_PATCH));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        // The loop covers every label, not just the three named above, so a label added later must
        // also have text and this colour.
        for (const QLabel *label : splash.findChildren<QLabel *>()) {
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 230, 0));
        }
        splash.showAndPaint();
        QVERIFY(splash.isVisible());
        // The click goes to the splash widget itself, whatever label lies at that point, and must
        // be enough to dismiss it.
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!splash.isVisible());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below, or the
// link would lack its meta-object.
ZELVIK_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
