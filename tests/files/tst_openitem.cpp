// Opening items of the list: stored copies through the desktop (never the source), the warning
// for a lost copy, notes, and collections entered as a click would; the warning when the desktop
// cannot open a file or folder.
#include "LibraryCheck.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "SourceTree.h"
#include "TestMain.h"
#include "files/Importer.h"
#include "files/OpenItem.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

using namespace zelvik;
using test::libraryProblems;
using test::MainWindowFixture;
using test::SourceTree;

namespace {

// A library with a PDF and a file without extension under the root, a note, and a collection
// "Coll" holding one file; the root is selected and listed.
struct Library
{
    // Members are initialised in this order, so the window exists before the library is added to
    // it, and all four before the constructor body uses them.
    MainWindowFixture w;
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();
    SourceTree src;
    // IDs as text, filled in by the constructor and used both in SQL and to build keys and paths.
    QString pdf, plain, note, coll, inner;

    // Fills the library directly through the importer and myDB, not through the window, so the
    // tree and list have to be brought up to date at the end.
    Library()
    {
        db::Connection &c = main.Connection(lib);
        files::Importer importer(c, main.Path(lib));
        importer.importFiles(QStringLiteral("0"), {src.file(QStringLiteral("doc.pdf"), "%PDF"),
                                                   src.file(QStringLiteral("README"), "read")});
        note = myDB::NewItem(c, QStringLiteral("0"), QStringLiteral("Note A"),
                             QStringLiteral("NOT"), {});
        // The collection must exist before inner.txt is imported, since its ID is the target.
        coll = myDB::NewItem(c, QStringLiteral("0"), QStringLiteral("Coll"), QStringLiteral("GRO"),
                             {});
        importer.importFiles(coll, {src.file(QStringLiteral("inner.txt"))});
        // Items are found by name without extension: doc.pdf is "doc", and README keeps its whole
        // name.
        pdf = idOf(QStringLiteral("doc"));
        plain = idOf(QStringLiteral("README"));
        inner = idOf(QStringLiteral("inner"));
        // The argument is the library's number followed by a semicolon, "1;" for library 1. It
        // comes before the selection so that the new nodes are there to select.
        main.FreshTv(QString::number(lib) + QLatin1Char(';'));
        select(QStringLiteral("0"));
    }
    QString idOf(const QString &name) { return test::idOf(main.Connection(lib), name); }
    QString nodeKey(const QString &id) const { return MainWindowFixture::nodeKey(lib, id); }
    // Makes a node current and has the window list its items. Tests call it again after a further
    // import to get the new rows into the list.
    void select(const QString &id)
    {
        const TreeNode node = main.tvTreeView->Nodes(nodeKey(id));
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
    }
    // The key names the item and the collection it is listed in, so an item under "Coll" needs
    // that collection's ID as `parent`.
    ListItem item(const QString &id, const QString &parent = QStringLiteral("0"))
    {
        return main.lvListView->ListItems(nodeKey(id) + QLatin1Char(' ') + parent);
    }
    // Spells out the expected path by hand. ID 104 with "pdf" gives "<library path>_tmp/104.pdf";
    // without an extension there is no dot either, "<library path>_tmp/104".
    QString copyOf(const QString &id, const QString &ext = {}) const
    {
        return main.Path(lib) + QStringLiteral("_tmp/") + id +
               (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
    }
    // The menu entry works on the selected item, so the selection comes first. The action runs
    // within the call, and any prompt it raises needs its answer queued beforehand.
    void open(const ListItem &it)
    {
        main.lvListView->setSelectedItem(it);
        main.findChild<QAction *>(QStringLiteral("popmnu_file_open"))->trigger();
    }
    // A double-click with the mouse pointer at `at` (viewport coordinates).
    void doubleClick(QPoint at)
    {
        // An item view receives its mouse events on the viewport, so both the event and the
        // coordinates belong to that widget.
        QWidget *viewport = main.lvListView->view()->viewport();
        // The pointer is moved as well as the event sent, so code that asks QCursor and code that
        // reads the event see the same spot. setPos takes global coordinates, hence the mapping.
        QCursor::setPos(viewport->mapToGlobal(at));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }
    // visualRect is in viewport coordinates, as `doubleClick` expects.
    QPoint centreOf(const ListItem &it) const
    {
        return main.lvListView->view()->visualRect(main.lvListView->modelIndex(it)).center();
    }
};

} // namespace

// A test starts from a Library of its own, so changes such as a removed copy or a closed recordset
// do not reach the next one.
class TestOpenItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedCopyIsOpened_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("copy with extension") << "pdf";
        QTest::newRow("copy without extension") << "no extension";
        QTest::newRow("copy missing") << "missing";
        QTest::newRow("ext note") << "note";
    }
    // Opens one item and checks which path reached the desktop and which message, if any, was
    // shown.
    void storedCopyIsOpened()
    {
        QFETCH(QString, situation);
        Library l;
        // The rows other than "no extension" use the PDF and differ only in what is done to it
        // below.
        const QString id = situation == u"no extension" ? l.plain : l.pdf;
        const QString copy =
            l.copyOf(id, situation == u"no extension" ? QString() : QStringLiteral("pdf"));
        // Confirms that the import stored the copy, so that in the "missing" case its absence is
        // due to the removal that follows.
        QVERIFY(QFile::exists(copy));
        if (situation == u"missing")
            QVERIFY(QFile::remove(copy));
        if (situation == u"note") {
            l.main.Connection(l.lib).execute(QStringLiteral("UPDATE file SET ext = 'note' "
                                                            "WHERE ID = ") +
                                             id);
            // The window's recordset was read before the UPDATE. Without this it would still say
            // "pdf", and the item would be opened as a file.
            l.main.rs->requery();
        }
        if (situation == u"missing")
            l.w.prompts().queueMessage(MsgResult::OK);

        l.open(l.item(id));
        QVERIFY(l.w.prompts().allAnswered());
        // A note is not a desktop file: although a stored copy exists here, no path is handed on
        // and no warning appears.
        if (situation == u"note") {
            QVERIFY(l.w.desktop().openedPaths().isEmpty());
            QVERIFY(l.w.prompts().records().isEmpty());
            return;
        }
        // The stored copy, never the source; a lost copy is still handed on after the warning.
        QCOMPARE(l.w.desktop().openedPaths(), QStringList{copy});
        if (situation == u"missing") {
            const test::PromptRecord &warning = l.w.prompts().records().first();
            QCOMPARE(warning.text,
                     QStringLiteral("Lost file with name '") + copy + QLatin1Char('\''));
            QCOMPARE(warning.title, QStringLiteral("Warning"));
            QCOMPARE(warning.icon, MsgIcon::Critical);
            QCOMPARE(warning.buttons, MsgButtons::OK);
        } else {
            QVERIFY(l.w.prompts().records().isEmpty());
        }
    }

    // Extensions with blanks at their ends, and file names whose ID + "." + extension would be
    // too long for a file name: the copy is stored under the name that opening and the summary's
    // "Location" look for, the `ext` column keeps the extension as given, and the import goes on.
    void oddExtensionsAreFound_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("nameExt"); // of the stored copy, for three-digit IDs
        // The two characters "a." and 253 more make a 255-byte name, the longest a file name may
        // be on Linux. The stored copy starts with three digits and a dot, which leaves 251 bytes
        // for the extension.
        const QString ascii(253, u'x');
        // 126 times two bytes plus one is 253 bytes. Of the 251 available only 250 can be used,
        // 125 whole characters, because half a character must not remain.
        const QString twoBytes = QString(126, u'é') + u'x';
        // Four bytes each: 63 make 252, and with the ID and dot 256, one too many. With 62 the
        // name has 252 bytes. In a QString each is a surrogate pair, which the cut must not split.
        const QString emoji = QString::fromUtf8("😀");
        QTest::newRow("trailing blank") << "t.pdf "
                                        << "pdf "
                                        << "pdf";
        QTest::newRow("leading blank") << "u. pdf"
                                       << " pdf"
                                       << "pdf";
        // Once the blanks are removed nothing is left, so the copy has neither extension nor dot.
        QTest::newRow("blanks only") << "v.  "
                                     << "  "
                                     << "";
        QTest::newRow("255 bytes, ASCII") << "a." + ascii << ascii << QString(251, u'x');
        QTest::newRow("255 bytes, two-byte characters")
            << "b." + twoBytes << twoBytes << QString(125, u'é');
        QTest::newRow("254 bytes, four-byte characters")
            << "c." + emoji.repeated(63) << emoji.repeated(63) << emoji.repeated(62);
    }
    // Imports the odd file and an ordinary one after it, then follows the odd one through the
    // database, the disk, the summary and the desktop.
    void oddExtensionsAreFound()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, ext);
        QFETCH(QString, nameExt);
        Library l;
        files::Importer importer(l.main.Connection(l.lib), l.main.Path(l.lib));
        const auto result = importer.importFiles(
            QStringLiteral("0"), {l.src.file(fileName, "odd"), l.src.file("after.txt", "after")});
        QVERIFY(!result.failure);
        // The import bypassed the window, so the root is listed again to make the new items
        // available to `item`.
        l.select(QStringLiteral("0"));

        // The item's name is what precedes the last dot, "t" for "t.pdf ".
        const QString id = l.idOf(fileName.left(fileName.lastIndexOf(u'.')));
        // The expected extensions were worked out for three-digit IDs; a fourth digit would leave
        // one byte less.
        QCOMPARE(id.size(), 3);
        db::Recordset row;
        row.open(QStringLiteral("select ext from file where ID = ") + id, l.main.Connection(l.lib));
        QCOMPARE(row.value(0).toString(), ext);
        const QString copy = l.copyOf(id, nameExt);
        // The limit counts encoded bytes, not characters, so the name is encoded before it is
        // measured.
        QVERIFY(QFile::encodeName(QFileInfo(copy).fileName()).size() <= 255);
        QFile stored(copy);
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(copy));
        QCOMPARE(stored.readAll(), QByteArray("odd"));
        // The second file of the same import arrived as well, so the odd name did not stop it.
        QVERIFY(QFile::exists(l.copyOf(l.idOf(QStringLiteral("after")), QStringLiteral("txt"))));
        QCOMPARE(libraryProblems(l.main.Connection(l.lib), l.main.Path(l.lib)), QStringList());

        // Reduces the summary to the location, so its whole text can be compared with the expected
        // path.
        l.main.ShowField = {QStringLiteral("Location"), QString()};
        l.main.ShowTxt(l.item(id));
        QCOMPARE(l.main.RTB->toPlainText().trimmed(), QStringLiteral("Location: ") + copy);
        l.open(l.item(id));
        QCOMPARE(l.w.desktop().openedPaths(), QStringList{copy});
        QVERIFY(l.w.prompts().records().isEmpty());
    }

    void waysOfOpening_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Open entry") << "open";
        QTest::newRow("Enter key") << "enter";
        QTest::newRow("double-click, another item selected") << "double-click";
    }
    // The three ways must have the same result: one path, handed to the desktop once.
    void waysOfOpening()
    {
        QFETCH(QString, way);
        Library l;
        const ListItem pdf = l.item(l.pdf);
        if (way == u"open") {
            l.open(pdf);
        } else if (way == u"enter") {
            l.main.lvListView->setSelectedItem(pdf);
            QTest::keyClick(l.main.lvListView->view(), Qt::Key_Return);
        } else {
            // With README selected, the double-click has to act on the item under the pointer;
            // opening the selection would give the wrong path.
            l.main.lvListView->setSelectedItem(l.item(l.plain));
            l.doubleClick(l.centreOf(pdf));
        }
        QCOMPARE(l.w.desktop().openedPaths(), QStringList{l.copyOf(l.pdf, QStringLiteral("pdf"))});
    }

    void doubleClickOnEmptySpaceOpensNothing()
    {
        Library l;
        // An item is selected on purpose: a double-click that fell back on the selection would
        // open it and fail the test.
        l.main.lvListView->setSelectedItem(l.item(l.pdf));
        const QWidget *viewport = l.main.lvListView->view()->viewport();
        // Two pixels in from the lower right corner. The check that follows makes sure no item
        // lies there, as a fuller list or smaller window could put one under the pointer.
        const QPoint empty(viewport->width() - 2, viewport->height() - 2);
        QVERIFY(l.main.lvListView->view()->indexAt(empty) == QModelIndex());
        const TreeNode before = l.main.tvTreeView->SelectedItem();
        l.doubleClick(empty);
        QVERIFY(l.w.desktop().openedPaths().isEmpty());
        QVERIFY(l.w.prompts().records().isEmpty());
        QCOMPARE(l.main.tvTreeView->SelectedItem(), before);
    }

    void collectionsAreEntered_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double-click") << true;
        QTest::newRow("Open entry") << false;
    }
    // Entering a collection moves the tree's selection to its node and lists its contents, and the
    // desktop is not involved.
    void collectionsAreEntered()
    {
        QFETCH(bool, doubleClick);
        Library l;
        const ListItem coll = l.item(l.coll);
        if (doubleClick)
            l.doubleClick(l.centreOf(coll));
        else
            l.open(coll);
        QCOMPARE(l.main.tvTreeView->SelectedItem().Key(), l.nodeKey(l.coll));
        // The list now shows the collection's items, as a click on its node would.
        QVERIFY(l.main.lvListView->contains(l.nodeKey(l.inner) + QLatin1Char(' ') + l.coll));
        QVERIFY(l.w.desktop().openedPaths().isEmpty());
    }

    void nothingHappens_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("a collection whose node is gone") << "node gone";
    }
    void nothingHappens()
    {
        QFETCH(QString, situation);
        Library l;
        // Only the tree node goes; the collection's row stays in the list and can still be opened.
        if (situation == u"node gone")
            l.main.tvTreeView->Remove(l.nodeKey(l.coll));
        const TreeNode before = l.main.tvTreeView->SelectedItem();
        // Taken after the removal, so that the comparison covers the effect of opening alone.
        const int listed = l.main.lvListView->Count();
        l.open(l.item(l.coll));
        QCOMPARE(l.main.tvTreeView->SelectedItem(), before);
        QCOMPARE(l.main.lvListView->Count(), listed);
        QVERIFY(l.w.desktop().openedPaths().isEmpty());
        QVERIFY(l.w.prompts().records().isEmpty());
    }

    // Both commands that hand a path to the desktop say so when the desktop refuses it, and say
    // nothing when it accepts.
    void desktopRefusalIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("stored file, refused") << "file" << false;
        QTest::newRow("stored file, accepted") << "file" << true;
        QTest::newRow("temporary directory, refused") << "tmp" << false;
        QTest::newRow("temporary directory, accepted") << "tmp" << true;
    }
    // Runs either command against a desktop that answers as the row says. The path is recorded in
    // both cases, so a refusal shows only in the message.
    void desktopRefusalIsReported()
    {
        QFETCH(QString, command);
        QFETCH(bool, accepted);
        Library l;
        // Set before the command, which asks the desktop while it runs. A message is queued only
        // for a refusal, as an unused answer would fail allAnswered.
        l.w.desktop().setOpenResult(accepted);
        if (!accepted)
            l.w.prompts().queueMessage(MsgResult::OK);
        QString path;
        if (command == u"file") {
            path = l.copyOf(l.pdf, QStringLiteral("pdf"));
            l.open(l.item(l.pdf));
        } else {
            // The directory is passed with its trailing slash, which therefore also appears in the
            // message.
            path = l.main.Path(l.lib) + QStringLiteral("_tmp/");
            l.main.findChild<QAction *>(QStringLiteral("mnupop_lib_optmp"))->trigger();
        }
        QVERIFY(l.w.prompts().allAnswered());
        QCOMPARE(l.w.desktop().openedPaths(), QStringList{path});
        if (accepted) {
            QVERIFY(l.w.prompts().records().isEmpty());
            return;
        }
        QCOMPARE(l.w.prompts().records().size(), 1);
        const test::PromptRecord &warning = l.w.prompts().records().first();
        QCOMPARE(warning.text, QStringLiteral("No application is set up to open '") + path +
                                   QStringLiteral("'."));
        QCOMPARE(warning.title, QStringLiteral("Warning"));
        QCOMPARE(warning.icon, MsgIcon::Warning);
        QCOMPARE(warning.buttons, MsgButtons::OK);
    }

    // Opening a stored file after the window's rows have been closed gives the message "ERR" and
    // hands nothing to the desktop.
    void withoutRowsTheAnswerIsErr()
    {
        Library l;
        // The key is taken while the window is still in its normal state, before the rows are
        // closed.
        const QString key = l.item(l.pdf).Key();
        l.main.closeRs();
        l.w.prompts().queueMessage(MsgResult::OK);
        // Called directly with the window's own parts, so the outcome depends on this function and
        // not on what the menu entry does first.
        files::openStoredFile({l.main.libraries(), *l.main.tvTreeView, l.main.rs.get(), {}, {}}, key);
        QCOMPARE(l.w.prompts().messageTexts(), QStringList{QStringLiteral("ERR")});
        QVERIFY(l.w.desktop().openedPaths().isEmpty());
    }
};

ZELVIK_TEST(TestOpenItem)
#include "tst_openitem.moc"
