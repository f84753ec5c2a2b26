// The frame's tray icon (through the recording desktop, which can report a tray) and the
// frame's behaviour without one; the importer window: its place, its menu entries, dragging it,
// and files dropped on it as real text/uri-list drops, imported into the picked collection.
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "SourceTree.h"
#include "TestMain.h"
#include "collections/frmSelGp.h"
#include "files/frmImportFiles.h"
#include "shell/MainFrame.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"
#include "shell/frmImport.h"
#include "shell/frmMain.h"
#include "store/Naming.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace zelvik;
using test::MainWindowFixture;
using test::SourceTree;

namespace {

// Gives a menu's entries as one list in their order, with "-" for a separator, so that a single
// comparison covers texts, order and grouping.
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *entry(QObject *owner, const char *name)
{
    // The search goes through the owner's whole object tree by object name. A missing action is
    // recorded as a failure under the name that was looked for.
    auto *action = owner->findChild<QAction *>(QString::fromLatin1(name));
    if (!action)
        QTest::qFail(name, __FILE__, __LINE__);
    return action;
}

// A main window whose desktop does or does not offer a tray. The fixture is created deferred so
// that the tray's availability is settled before load() runs.
struct TrayWindow
{
    explicit TrayWindow(bool tray) : w({}, MainWindowFixture::Deferred)
    {
        w.desktop().setTrayAvailable(tray);
        w.load();
    }
    MainWindowFixture w;
    // Bound from w, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    MainFrame &frame = w.frame();
};

// A drop of `data` (taken over) on `importer` as the desktop delivers it: drag enter, then the
// drop.
struct DropResult
{
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};
// The drop is sent even if the enter event was refused, so the two answers can be checked
// independently of each other.
DropResult drop(QWidget *importer, QMimeData *data)
{
    // The events hold just a plain pointer to the data, so it must outlive both sendEvent calls;
    // it is freed on return.
    const std::unique_ptr<QMimeData> owned(data);
    DropResult result;
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(importer, &enter);
    result.enterAccepted = enter.isAccepted();
    QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                       Qt::NoModifier);
    // A move is proposed on purpose: a copy in the result then shows that the importer changed the
    // action itself.
    dropped.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(importer, &dropped);
    result.dropAccepted = dropped.isAccepted();
    result.action = dropped.dropAction();
    return result;
}

// Builds the data for one drop, with local paths first and the extra addresses after them. The
// caller owns the result, and drop() takes it over.
QMimeData *uriList(const QStringList &paths, const QList<QUrl> &extra = {})
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls + extra);
    return data;
}

// A window with one library, its root selected and the importer open, plus the prepared answers to
// the two dialogs that a drop leads to. Answers are queued before the drop, because the dialogs
// open later, while the test is waiting.
struct ImportWindow
{
    ImportWindow()
    {
        const TreeNode root = main.tvTreeView->Nodes(rootKey());
        main.tvTreeView->setSelectedItem(root);
        // The root is made the current node before anything is dropped; the folder tree test later
        // expects the new items in the list.
        main.selectNode(root);
        frame.toggleImporter();
    }
    // The order of these members is needed: the library is added to w first, and the constructor's
    // body then uses lib, main and frame.
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();
    MainFrame &frame = w.frame();

    // The root's key is made of the library's index and "0", the same 0 that the queries use as
    // ParentID for items directly in the root.
    QString rootKey() const { return MainWindowFixture::nodeKey(lib, QStringLiteral("0")); }
    frmImport *importer() const { return frame.importer(); }
    db::Connection &db() { return main.Connection(lib); }
    int count(const QString &sql) { return test::scalar(db(), sql).toInt(); }

    // The picker's answer: the node `key`, or Cancel when empty.
    void queuePicker(const QString &key)
    {
        // The answer runs after this function has returned, so it keeps its own copy of the key.
        w.prompts().queueDialog(
            [key](QDialog &dialog) {
                // The cast is unchecked and rests on the class name queued with this answer.
                auto &picker = static_cast<frmSelGp &>(dialog);
                if (key.isEmpty()) {
                    picker.cmdCancel->click();
                    return picker.result();
                }
                picker.tv->setSelectedItem(picker.tv->find(key));
                picker.cmdOK->click();
                return picker.result();
            },
            QStringLiteral("zelvik::frmSelGp"));
    }
    void queueImportDialog()
    {
        // Lets the import run to its end before closing the dialog. The spy notes signals from its
        // creation on, so it is set up first; without importFinished within 60 seconds the answer
        // is -1.
        w.prompts().queueDialog(
            [](QDialog &d) {
                auto &dialog = static_cast<frmImportFiles &>(d);
                QSignalSpy finished(&dialog, &frmImportFiles::importFinished);
                if (!finished.wait(60000))
                    return -1;
                // The dialog may already have closed by itself after the import, in which case
                // there is nothing to click.
                if (dialog.isVisible())
                    dialog.cmdOK->click();
                return dialog.result();
            },
            QStringLiteral("zelvik::frmImportFiles"));
    }
    // The tick has handed the drop over (or dropped it).
    bool handedOver() const
    {
        // A drop waiting for its tick shows in pending() and the timer. isBusy() is asked as well,
        // so that a hand-off still at work is not taken for a finished one.
        return importer()->pending().isEmpty() && !importer()->Timer1->isActive() &&
               !importer()->isBusy();
    }
};

// This is a macro and not a function because the QTRY check leaves the function it stands in when
// it fails, and that has to be the test itself. Waiting also runs the event loop, which lets the
// importer's timer fire.
#define WAIT_HANDED_OVER(win) QTRY_VERIFY_WITH_TIMEOUT((win).handedOver(), 60000)

} // namespace

// Covers the frame with and without a tray. Showing and minimising are checked at once, while
// hiding after a minimise is polled for, since it may come in a later turn of the event loop.
class TestTrayIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iconCarriesTipAndMenu()
    {
        TrayWindow win(true);
        QVERIFY(win.frame.hasTrayIcon());
        const auto &tray = win.w.desktop().trayIcon();
        QVERIFY(tray.has_value());
        QCOMPARE(tray->toolTip, QStringLiteral("Zelvik manage your files"));
        QVERIFY(!tray->icon.isNull());
        QCOMPARE(tray->menu, win.frame.popmnu_im);
        // One comparison fixes the texts, their order and the separator that sets "Exit" apart.
        QCOMPARE(captions(win.frame.popmnu_im),
                 (QStringList{"Show/Hide Importer", "Show/Hide Zelvik", "-", "Exit"}));
    }

    // Minimising hides the frame; a left click on the icon brings it back in the state it had.
    void minimiseHidesAndClickRestores_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void minimiseHidesAndClickRestores()
    {
        QFETCH(bool, maximised);
        TrayWindow win(true);
        if (maximised)
            win.frame.showMaximized();
        // LastState remembers how the frame stood before it was minimised: 2 for maximised, 0 for
        // normal. Minimising must not overwrite it. In the maximised row it is 2 here, still 2
        // after the frame has gone, and the click then brings the frame back maximised.
        QCOMPARE(win.frame.LastState, qint16(maximised ? 2 : 0));
        win.frame.showMinimized();
        QTRY_VERIFY(!win.frame.isVisible());
        QCOMPARE(win.frame.LastState, qint16(maximised ? 2 : 0));
        win.w.desktop().clickTrayIcon();
        QVERIFY(win.frame.isVisible());
        QVERIFY(!win.frame.isMinimized());
        QCOMPARE(win.frame.isMaximized(), maximised);
        // A second click minimises, and so hides, it again.
        win.w.desktop().clickTrayIcon();
        QVERIFY(win.frame.isMinimized());
        QTRY_VERIFY(!win.frame.isVisible());
    }

    // "Show/Hide Zelvik" hides without minimising: the next click only minimises (still hidden),
    // the one after restores.
    void hiddenFrameTakesTwoClicks()
    {
        TrayWindow win(true);
        entry(win.frame.popmnu_im, "popmnu_im_frame")->trigger();
        QVERIFY(!win.frame.isVisible());
        // Hidden but not minimised is the state that makes two clicks necessary. The click goes by
        // the minimised state and not by visibility: the first one minimises the hidden frame, and
        // the second finds it minimised and restores it.
        QVERIFY(!win.frame.isMinimized());
        win.w.desktop().clickTrayIcon();
        QVERIFY(!win.frame.isVisible());
        QVERIFY(win.frame.isMinimized());
        win.w.desktop().clickTrayIcon();
        QVERIFY(win.frame.isVisible());
        QVERIFY(!win.frame.isMinimized());
        // And "Show/Hide Zelvik" on a minimised (hidden) frame shows it normal.
        win.frame.showMinimized();
        QTRY_VERIFY(!win.frame.isVisible());
        // Here the frame is both hidden and minimised, and the one menu entry has to undo both.
        entry(win.frame.popmnu_im, "popmnu_im_frame")->trigger();
        QVERIFY(win.frame.isVisible());
        QVERIFY(!win.frame.isMinimized());
    }

    void exitUnloadsAndRemovesTheIcon()
    {
        TrayWindow win(true);
        win.frame.toggleImporter();
        // A QPointer turns null when its object is deleted, which is how the end of this test sees
        // the importer go.
        QPointer<frmImport> importer = win.frame.importer();
        QVERIFY(importer);
        QSignalSpy unloaded(&win.frame, &MainFrame::unloaded);
        entry(win.frame.popmnu_im, "popmnu_im_exit")->trigger();
        // Exactly one signal is expected, so unloading must not run twice on the way out.
        QCOMPARE(unloaded.count(), 1);
        QVERIFY(win.w.main().isUnloaded());
        QVERIFY(!win.w.desktop().trayIcon().has_value());
        // Polled, because the importer may be deleted in a later turn of the event loop.
        QTRY_VERIFY(!importer);
    }

    // Without a tray the frame stays reachable: minimising leaves it on the task bar, and a frame
    // hidden through the importer's menu comes back when the importer closes.
    void withoutTrayNothingHides()
    {
        TrayWindow win(false);
        QVERIFY(!win.frame.hasTrayIcon());
        QVERIFY(!win.w.desktop().trayIcon().has_value());
        win.frame.showMinimized();
        QVERIFY(win.frame.isMinimized());
        // Qt counts a minimised window as visible, so this tells a frame left on the task bar from
        // a hidden one.
        QVERIFY(win.frame.isVisible());
        // The second half starts from a normal frame, so that the menu entry below hides it
        // instead of restoring it.
        win.frame.showNormal();

        win.frame.toggleImporter();
        QPointer<frmImport> importer = win.frame.importer();
        entry(win.frame.popmnu_im, "popmnu_im_frame")->trigger();
        QVERIFY(!win.frame.isVisible());
        // With no tray icon, the open importer is what still offers this menu. Closing it while
        // the frame is hidden would leave no way back, so the frame has to reappear.
        entry(win.frame.popmnu_im, "popmnu_im_importer")->trigger();
        QTRY_VERIFY(!importer);
        QVERIFY(win.frame.isVisible());
    }

    void frameNeverNarrowerThan3000Twips()
    {
        TrayWindow win(false);
        win.frame.resize(10, 400);
        // At 96 dpi a pixel is 15 twips, so 3000 twips are 200 pixels, and the 15 taken off here
        // allow for one pixel of rounding. The requested width of 10 must have been raised to that
        // minimum.
        QVERIFY(pixelsToTwipsX(win.frame.width(), &win.frame) >= 3000 - 15);
        QCOMPARE(win.frame.width(), twipsToPixelsX(3000, &win.frame));
    }
};

// Most drop tests take the same path: queue the answers, send the drop, look at the pending paths,
// wait until they are handed over, then check the library's database. The drop itself just
// collects paths; the picker and the import follow from the timer.
class TestImportWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every "Show/Hide Importer" opens the importer at the screen's top right, frameless and on
    // top, and closes an open one.
    void entriesToggleTheImporter_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::newRow("tray menu") << "popmnu_im"
                                   << "popmnu_im_importer";
        QTest::newRow("File menu") << "mnuFile"
                                   << "mnuFileShowImporter";
        QTest::newRow("View menu") << "mnuView"
                                   << "mnuViewShowImporter";
    }
    void entriesToggleTheImporter()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        MainWindowFixture w;
        auto *menu = w.frame().findChild<QMenu *>(where);
        QVERIFY(menu);
        QAction *action = nullptr;
        // Searching the menu's own actions, and not the whole window, shows that the entry sits in
        // this very menu.
        for (QAction *a : menu->actions()) {
            if (a->objectName() == name)
                action = a;
        }
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Show/Hide Importer"));
        action->trigger();
        QPointer<frmImport> importer = w.frame().importer();
        QVERIFY(importer && importer->isVisible());
        const QRect screen = importer->screen()->geometry();
        // The importer is 40 pixels square and starts 50 from the right, which leaves a gap of 10.
        // On a screen 800 wide it covers x from 750 to 789.
        QCOMPARE(importer->geometry(), QRect(screen.width() - 50, 0, 40, 40));
        QCOMPARE(importer->Image1->geometry(), QRect(0, 0, 40, 40));
        const Qt::WindowFlags flags = importer->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // The window type is a combination of several bits, some shared with other types, so it is
        // masked out and compared as a whole rather than tested like the single flags above.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        action->trigger();
        // Closing must delete the importer and not merely hide it.
        QTRY_VERIFY(!importer);
    }

    void viewEntryHasCtrlH()
    {
        MainWindowFixture w;
        QAction *view = entry(&w.frame(), "mnuViewShowImporter");
        QCOMPARE(view->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        // The entry has to come first in the View menu, with a separator right after it.
        QCOMPARE(w.main().mnuView->actions().first(), view);
        QVERIFY(w.main().mnuView->actions().value(1)->isSeparator());
        // In the File menu before the separator above "&Close".
        const QList<QAction *> file = w.main().mnuFile->actions();
        // The position is looked up by object name, and the two entries after it are then checked
        // relative to it, so entries added further up do not disturb the test.
        const qsizetype at = file.indexOf(entry(&w.frame(), "mnuFileShowImporter"));
        QVERIFY(file.value(at + 1)->isSeparator());
        QCOMPARE(file.value(at + 2)->objectName(), QStringLiteral("mnuFileClose"));
    }

    // Two files and a folder: the files and the folder's whole tree go into the picked
    // collection; the drop is taken as a copy.
    void dropImportsFilesAndFolderTree()
    {
        ImportWindow win;
        SourceTree src;
        const QString a = src.file(QStringLiteral("a.pdf"), "aa");
        const QString b = src.file(QStringLiteral("b|c.txt"), "bb"); // "|" in a name
        src.file(QStringLiteral("Docs/one.txt"), "1");
        src.file(QStringLiteral("Docs/Sub/two.txt"), "2");
        src.folder(QStringLiteral("Docs/Empty"));
        // Queued in the order in which the dialogs appear: first the picker, then the import.
        win.queuePicker(win.rootKey());
        win.queueImportDialog();
        const DropResult r =
            drop(win.importer(), uriList({a, b, src.path(QStringLiteral("Docs"))}));
        QVERIFY(r.enterAccepted);
        QVERIFY(r.dropAccepted);
        // The event proposed a move. Answering with a copy tells the source that its files are to
        // stay where they are.
        QCOMPARE(r.action, Qt::CopyAction);
        QVERIFY(win.importer()->Timer1->isActive());
        // The folder counts as one path here; its contents are not looked up until the import.
        QCOMPARE(win.importer()->pending().size(), 3);
        WAIT_HANDED_OVER(win);
        // Shows that both dialogs really opened, since an unused answer would be left over.
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.w.prompts().messageTexts(), QStringList());
        // ParentID 0 limits this to files directly in the root, so the two files inside Docs must
        // not appear.
        QCOMPARE(test::rows(win.db(), QStringLiteral("select f.name & '.' & f.ext from file f, "
                                                     "FileRelation r where r.ChildID = f.ID and "
                                                     "r.ParentID = 0 and f.type = 'FIL' order by "
                                                     "f.name")),
                 (QStringList{"a.pdf", "b|c.txt"}));
        // The four are a.pdf, b|c.txt, one.txt and two.txt.
        QCOMPARE(win.count(QStringLiteral("select count(*) from file where type = 'FIL'")), 4);
        // A dropped folder becomes a collection, stored as type GRO; its ID is needed to count its
        // children.
        const QString docs = test::idOf(win.db(), QStringLiteral("Docs"), QStringLiteral("GRO"));
        QVERIFY(!docs.isEmpty());
        QCOMPARE(
            win.count(QStringLiteral("select count(*) from FileRelation where ParentID = ") + docs),
            3); // one.txt, Sub, Empty
        QVERIFY(!win.main.tvTreeView->find(MainWindowFixture::nodeKey(win.lib, docs)).isNull());
        QCOMPARE(test::libraryProblems(win.db(), win.main.Path(win.lib)), QStringList());
        // The list shows the root's new items.
        QVERIFY(win.main.lvListView->Count() >= 3);
    }

    // Drops without a local file do nothing: no picker, no timer.
    void dropsWithoutFilesAreIgnored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("picture") << "picture";
        QTest::newRow("web address") << "web";
        QTest::newRow("empty url list") << "none";
    }
    void dropsWithoutFilesAreIgnored()
    {
        QFETCH(QString, kind);
        ImportWindow win;
        auto *data = new QMimeData;
        // The text looks like a path on purpose: plain text must not be taken for a file.
        if (kind == QLatin1String("text"))
            data->setText(QStringLiteral("/etc/passwd"));
        else if (kind == QLatin1String("picture"))
            data->setImageData(QImage(4, 4, QImage::Format_RGB32));
        else if (kind == QLatin1String("web"))
            data->setUrls({QUrl(QStringLiteral("https://example.org/a.pdf")),
                           QUrl(QStringLiteral("ftp://example.org/b.pdf"))});
        else
            data->setUrls({});
        const DropResult r = drop(win.importer(), data);
        QVERIFY(!r.dropAccepted);
        QVERIFY(win.importer()->pending().isEmpty());
        QVERIFY(!win.importer()->Timer1->isActive());
        // No answers were queued, and no dialog or message may have asked for one.
        QCOMPARE(win.w.prompts().records().size(), 0);
    }

    // A web address among local files is left out; the files are imported.
    void mixedDropImportsOnlyLocalFiles()
    {
        ImportWindow win;
        SourceTree src;
        const QString a = src.file(QStringLiteral("a.txt"));
        win.queuePicker(win.rootKey());
        win.queueImportDialog();
        drop(win.importer(), uriList({a}, {QUrl(QStringLiteral("https://example.org/x.pdf"))}));
        // The web address is already gone before the tick, so it is filtered out at the drop and
        // not by the import.
        QCOMPARE(win.importer()->pending(), QStringList{a});
        WAIT_HANDED_OVER(win);
        QCOMPARE(win.count(QStringLiteral("select count(*) from file where type = 'FIL'")), 1);
    }

    void cancelledPickerForgetsTheDrop()
    {
        ImportWindow win;
        SourceTree src;
        // An empty key makes the picker answer with Cancel. No answer is queued for the import
        // dialog, because it must not open.
        win.queuePicker({});
        drop(win.importer(), uriList({src.file(QStringLiteral("a.txt"))}));
        WAIT_HANDED_OVER(win);
        QVERIFY(win.w.prompts().allAnswered());
        QCOMPARE(win.count(QStringLiteral("select count(*) from file where type = 'FIL'")), 0);
        QVERIFY(win.importer()->pending().isEmpty());
    }

    // While the picker of one drop is open, a second drop is refused: it cannot start a second
    // hand-off under the first, nor join the paths already handed over.
    void dropWhilePickerIsOpenIsRefused()
    {
        ImportWindow win;
        SourceTree src;
        const QString first = src.file(QStringLiteral("first.txt"));
        const QString second = src.file(QStringLiteral("second.txt"));
        DropResult during;
        // The captures by reference hold because the picker opens during the wait below, while
        // this function and its locals still exist.
        win.w.prompts().queueDialog(
            [&](QDialog &dialog) {
                // Sent from inside the picker's answer, so the first hand-off is still in progress
                // at this moment.
                during = drop(win.importer(), uriList({second}));
                auto &picker = static_cast<frmSelGp &>(dialog);
                picker.tv->setSelectedItem(picker.tv->find(win.rootKey()));
                picker.cmdOK->click();
                return picker.result();
            },
            QStringLiteral("zelvik::frmSelGp"));
        win.queueImportDialog();
        drop(win.importer(), uriList({first}));
        WAIT_HANDED_OVER(win);
        // This check gives the next one its weight: dropAccepted starts as false, so it proves a
        // refusal only if the picker's answer has really run.
        QVERIFY(win.w.prompts().allAnswered());
        QVERIFY(!during.dropAccepted);
        QCOMPARE(test::rows(win.db(), QStringLiteral("select name from file where type = 'FIL'")),
                 QStringList{"first"});
    }

    // Paths gone before the tick: each is reported as missing, the rest imported.
    void vanishedPathsAreReported()
    {
        ImportWindow win;
        SourceTree src;
        const QString kept = src.file(QStringLiteral("kept.txt"));
        const QString gone = src.file(QStringLiteral("gone.txt"));
        const QString goneFolder = src.folder(QStringLiteral("GoneFolder"));
        win.queuePicker(win.rootKey());
        win.w.prompts().queueDialog(
            [&](QDialog &d) {
                auto &dialog = static_cast<frmImportFiles &>(d);
                QSignalSpy finished(&dialog, &frmImportFiles::importFinished);
                if (!finished.wait(60000))
                    return -1;
                dialog.cmdOK->click();
                return dialog.result();
            },
            QStringLiteral("zelvik::frmImportFiles"));
        // One message for each of the two missing paths.
        win.w.prompts().queueMessage(MsgResult::OK);
        win.w.prompts().queueMessage(MsgResult::OK);
        drop(win.importer(), uriList({gone, kept, goneFolder}));
        // The paths vanish after the drop was accepted but before the event loop runs again, so
        // the timer cannot have fired yet.
        QVERIFY(QFile::remove(gone));
        QVERIFY(QDir(goneFolder).removeRecursively());
        WAIT_HANDED_OVER(win);
        QVERIFY(win.w.prompts().allAnswered());
        // The messages follow the order of the drop; kept.txt, which lies between the two, causes
        // none. The path and the text are joined without a blank.
        QCOMPARE(win.w.prompts().messageTexts(),
                 (QStringList{gone + "doesn't exist", goneFolder + "doesn't exist"}));
        QCOMPARE(test::rows(win.db(), QStringLiteral("select name from file where type = 'FIL'")),
                 QStringList{"kept"});
    }

    // Hundreds of paths in one drop, and a second drop before the tick adds to the first.
    void hundredsOfPathsInOneDrop()
    {
        ImportWindow win;
        SourceTree src;
        QStringList paths;
        for (int i = 0; i < 300; ++i)
            paths << src.file(QStringLiteral("f%1.txt").arg(i), QByteArray::number(i));
        // One picker answer and one import have to serve both drops.
        win.queuePicker(win.rootKey());
        win.queueImportDialog();
        // The list is split into 250 and 50 paths. No event loop runs between the two calls, so
        // the second drop finds the first still pending.
        drop(win.importer(), uriList(paths.mid(0, 250)));
        drop(win.importer(), uriList(paths.mid(250)));
        // The second drop is appended to the first, and the order of all 300 paths is kept.
        QCOMPARE(win.importer()->pending(), paths);
        WAIT_HANDED_OVER(win);
        QCOMPARE(win.count(QStringLiteral("select count(*) from file where type = 'FIL'")), 300);
        QCOMPARE(test::libraryProblems(win.db(), win.main.Path(win.lib)), QStringList());
    }

    // The library's own temporary directory, or a folder holding it, is refused; what else was
    // dropped is imported.
    void temporaryDirectoryIsRefused()
    {
        ImportWindow win;
        SourceTree src;
        const QString a = src.file(QStringLiteral("a.txt"));
        const QString tmp = myDB::TempDir(win.main.Path(win.lib));
        win.queuePicker(win.rootKey());
        // Two refusals are expected: the temporary directory itself, and the library folder that
        // contains it.
        win.w.prompts().queueMessage(MsgResult::OK);
        win.w.prompts().queueMessage(MsgResult::OK);
        win.queueImportDialog();
        drop(win.importer(), uriList({tmp, a, win.w.libraryFolder()}));
        WAIT_HANDED_OVER(win);
        QVERIFY(win.w.prompts().allAnswered());
        const QStringList messages = win.w.prompts().messageTexts();
        QCOMPARE(messages.size(), 2);
        // The first message belongs to the temporary directory, which comes first in the drop.
        QVERIFY(messages.at(0).startsWith(QStringLiteral("Can't import ") + tmp));
        // Dropped folders normally become collections, so a refused one must not leave a new GRO
        // entry behind.
        QCOMPARE(win.count(QStringLiteral("select count(*) from file where type = 'GRO' and "
                                          "ID > 3")),
                 0);
        QCOMPARE(win.count(QStringLiteral("select count(*) from file where type = 'FIL'")), 1);
    }

    // Dragging past any screen edge leaves the importer just inside it.
    void draggingStaysOnScreen_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::newRow("left") << QPoint(-5000, 0);
        QTest::newRow("right") << QPoint(5000, 0);
        QTest::newRow("top") << QPoint(-100, -5000);
        QTest::newRow("bottom") << QPoint(-100, 5000);
        // From its start 50 pixels off the right edge, this drag ends 150 off it and 30 down, so
        // nothing has to be corrected.
        QTest::newRow("inside") << QPoint(-100, 30);
    }
    void draggingStaysOnScreen()
    {
        QFETCH(QPoint, by);
        MainWindowFixture w;
        w.frame().toggleImporter();
        frmImport *importer = w.frame().importer();
        const QRect screen = importer->screen()->geometry();
        const QPoint start = importer->pos();
        const QPoint press(10, 10);
        QTest::mousePress(importer, Qt::LeftButton, {}, press);
        // A move is not caused by a button, so that argument is NoButton, and the held left button
        // goes into the one after it. Pointer and press point differ by exactly "by", which is
        // therefore how far the importer is asked to move.
        QMouseEvent move(QEvent::MouseMove, QPointF(press + by), importer->mapToGlobal(press + by),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(importer, &move);
        QTest::mouseRelease(importer, Qt::LeftButton, {}, press + by);
        // The expectation comes from the importer's own clamping function, so the checks below
        // compare the edges with plain numbers as well. In the row "left", for example, x would be
        // far below 0 and has to end at 0.
        const QPoint expected = frmImport::keptOnScreen(start + by, importer->size(), screen);
        QCOMPARE(importer->pos(), expected);
        QVERIFY(screen.contains(importer->geometry()));
        if (by.x() < -1000)
            QCOMPARE(importer->x(), 0);
        // The importer is 40 wide, so its largest x is the screen's width less 40; the bottom edge
        // follows the same sum. These values count from a screen whose top left is 0,0.
        if (by.x() > 1000)
            QCOMPARE(importer->x(), screen.width() - 40);
        if (by.y() < -1000)
            QCOMPARE(importer->y(), 0);
        if (by.y() > 1000)
            QCOMPARE(importer->y(), screen.height() - 40);
        // Without the button held, moving does nothing.
        const QPoint rest = importer->pos();
        // Both button arguments are NoButton, so this is plain hovering after the drag has been
        // released.
        QMouseEvent idle(QEvent::MouseMove, QPointF(1, 1), importer->mapToGlobal(QPoint(1, 1)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(importer, &idle);
        QCOMPARE(importer->pos(), rest);
    }

    // A right click pops the tray menu up; a double-click minimises the frame and restores it.
    void mouseOnTheImporter()
    {
        // A tray is needed here, since without one a minimised frame stays visible and the check
        // for hiding would fail.
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.desktop().setTrayAvailable(true);
        w.load();
        w.frame().toggleImporter();
        frmImport *importer = w.frame().importer();
        QTest::mouseClick(importer, Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(w.frame().popmnu_im->isVisible());
        // The popup is closed first, so that it is not still open when the double-clicks come.
        w.frame().popmnu_im->hide();
        QTest::mouseDClick(importer, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.frame().isMinimized());
        QTRY_VERIFY(!w.frame().isVisible());
        // The importer remains usable while the frame is hidden, and the same gesture now restores
        // it.
        QTest::mouseDClick(importer, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.frame().isMinimized());
        QVERIFY(w.frame().isVisible());
    }
};

// Both classes declare Q_OBJECT inside a source file, so the generated tst_tray.moc has to be
// included after them.
ZELVIK_TEST(TestTrayIcon)
ZELVIK_TEST(TestImportWindow)
#include "tst_tray.moc"
