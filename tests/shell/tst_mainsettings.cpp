// frmMain's load and unload against a temporary settings file: every setting, its default, what
// is written when, and garbage values.
#include "LibraryContent.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "browse/NavigationHistory.h"
#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QComboBox>
#include <QDir>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>

using namespace zelvik;
using zelvik::test::MainWindowFixture;

namespace {
// A library file in the fixture's folder holding one collection below the root; returns its ID.
QString makeLibraryWithCollection(MainWindowFixture &w, const QString &fileName,
                                  const QString &collection = QStringLiteral("Papers"))
{
    // The LibraryContent is a temporary destroyed at the end of this statement, so it no longer
    // exists when the caller goes on to load the library.
    return test::LibraryContent(w.makeLibrary(fileName))
        .collection(QStringLiteral("0"), collection);
}

// A copy of the template at `folder` + "/" + `fileName`, for libraries that outlive one fixture
// (a second start of the program reads them again).
QString copyTemplate(const QTemporaryDir &folder, const QString &fileName)
{
    const QString path = folder.path() + u'/' + fileName;
    // QFile::copy refuses to overwrite an existing file, so a name used twice in one folder fails
    // as a missing template does. Both give an empty string, which callers must test before using
    // the path.
    if (!QFile::copy(QStringLiteral(ZELVIK_TEMPLATE_PATH), path))
        return {};
    // The copy takes over the template's permissions, and a read-only template would give a
    // library nobody can change. Owner read and write are added to whatever bits are already set.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
    return path;
}

// Finds the toolbar action by its object name. `mode` indexes the four names directly, so it must
// be 0 to 3. An action that is missing comes back as null, and the callers dereference the result
// without a check.
QAction *viewButton(const MainWindowFixture &w, int mode)
{
    static const char *keys[] = {"View Large Icons", "View Small Icons", "View List",
                                 "View Details"};
    return w.main().tbToolBar->findChild<QAction *>(QString::fromLatin1(keys[mode]));
}
} // namespace

// Each test builds its own fixture and so starts from its own settings. A plain fixture has
// already loaded the form when its constructor returns. A Deferred one waits for load(), which
// leaves room to store values first. What the program writes is checked after unload(). A slot
// ending in _data supplies the rows for the slot of the same name without the suffix.
class TestMainSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunUsesEveryDefault()
    {
        MainWindowFixture w;
        frmMain &m = w.main();
        QCOMPARE(w.frame().windowTitle(), QString());
        // The lists are kept with a terminator after each entry, not a separator between entries.
        // "name;status;ext;FileSize;" therefore splits into five strings, the last one empty, and
        // that empty entry belongs to the expected value.
        QCOMPARE(m.strLvTitles, (QStringList{"name", "status", "ext", "FileSize", ""}));
        QCOMPARE(m.strLvTitleWidths, (QStringList{"4000", "1000", "1000", "2000", ""}));
        QCOMPARE(m.strLvTitlePos, (QStringList{"1", "2", "3", "4", ""}));
        QCOMPARE(m.ShowField, (QStringList{"name", "status", "comments", ""}));
        QCOMPARE(m.lvListView->View(), 0);
        QVERIFY(viewButton(w, 0)->isChecked());
        QCOMPARE(m.tvTreeView->Count(), 0);
        // -1 stands for "no current library", as 0 is already a valid index.
        QCOMPARE(m.CurLibIdx, qint16(-1));
        QCOMPARE(m.LIB_CNT(), qint16(0));
        QVERIFY(!m.rs);
        QVERIFY(!m.cb1->isEnabled());
        QCOMPARE(m.iFont, QString());
        QCOMPARE(m.paneLayout().arrangement(), 0);
        QCOMPARE(m.paneLayout().X1(), 5000.0);
        QCOMPARE(m.paneLayout().X2(), 5000.0);
        // The tree and the list as the load sets them up.
        QVERIFY(m.tvTreeView->Sorted());
        QCOMPARE(m.tvTreeView->LabelEdit(), LabelEditMode::Automatic);
        QCOMPARE(m.tvTreeView->LineStyle(), 1);
        QCOMPARE(m.tvTreeView->Indentation(), 50);
        QVERIFY(m.lvListView->Sorted());
        QCOMPARE(m.lvListView->SortKey(), 0);
        QCOMPARE(m.lvListView->SortOrder(), 0);
        QVERIFY(m.lvListView->MultiSelect());
        QCOMPARE(m.lvListView->LabelEdit(), LabelEditMode::Manual);
        QVERIFY(m.lvListView->LabelWrap());

        w.unload();
        const Settings &s = w.settings();
        QCOMPARE(s.getSetting("ShowField"), QStringLiteral("name;status;comments;"));
        QCOMPARE(s.getSetting("ViewMode"), QStringLiteral("0"));
        // The fallback "unset" tells a key written with an empty value from a key that was not
        // written. With the default fallback both could look alike.
        QCOMPARE(s.getSetting("LibLoaded", "unset"), QString());
        QCOMPARE(s.getSetting("ViewStyle"), QStringLiteral("0"));
        QCOMPARE(s.getSetting("X1"), QStringLiteral("5000"));
        QCOMPARE(s.getSetting("X2"), QStringLiteral("5000"));
        QCOMPARE(s.getSetting("beauty", "unset"), QString());
        QCOMPARE(s.getSetting("Font", "unset"), QString());
        // Just the presence of the key is checked, since the width depends on the window and the
        // platform.
        QVERIFY(s.contains("MainWidth"));
        // No node was selected, so there is no key to save and the setting stays absent instead of
        // being written empty.
        QVERIFY(!s.contains("SaveNodeKey"));
    }

    void firstRunListShowsTheDefaultColumns()
    {
        MainWindowFixture w;
        ListView &list = *w.main().lvListView;
        // Five list entries give four columns: the empty string after the last ";" must not become
        // a header.
        QCOMPARE(list.ColumnHeadersCount(), 4);
        const QStringList titles{"name", "status", "ext", "FileSize"};
        const QList<int> widths{4000, 1000, 1000, 2000};
        // Column headers count from 1 and the expected lists from 0, hence the `i - 1` below.
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(list.ColumnHeaders(i).Text(), titles.at(i - 1));
            QCOMPARE(list.ColumnHeaders(i).Width(), widths.at(i - 1));
        }
        w.unload();
        QCOMPARE(w.settings().getSetting("strLvTitles"),
                 QStringLiteral("name;status;ext;FileSize;"));
        QCOMPARE(w.settings().getSetting("strLvTitleWidths"),
                 QStringLiteral("4000;1000;1000;2000;"));
        QCOMPARE(w.settings().getSetting("strLvTitlePos"), QStringLiteral("1;2;3;4;"));
    }

    void storedValuesAreReadAndWrittenBack()
    {
        // Deferred is needed here: with an immediate load the values below would be stored too
        // late to be read. `s` refers to the fixture's own settings, so the same object shows what
        // unload() wrote.
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        Settings &s = w.settings();
        s.saveSetting("beauty", "My papers");
        // Three fields, each ended by ";": family, point size and bold. The checks below expect
        // DejaVu Sans, 13.5 points and bold. The half point would expose a size read as a whole
        // number.
        s.saveSetting("Font", "DejaVu Sans;13.5;True;");
        s.saveSetting("ViewStyle", "1");
        s.saveSetting("X1", "3000");
        s.saveSetting("X2", "8000");
        s.saveSetting("ShowField", "name;author;");
        w.load();
        frmMain &m = w.main();
        QCOMPARE(w.frame().windowTitle(), QStringLiteral("My papers"));
        QCOMPARE(w.frame().Tag(), QStringLiteral("My papers"));
        QCOMPARE(m.RTB->font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(m.RTB->font().pointSizeF(), 13.5);
        QVERIFY(m.RTB->font().bold());
        QCOMPARE(m.paneLayout().arrangement(), 1);
        QCOMPARE(m.ShowField, (QStringList{"name", "author", ""}));
        // The tree pane is X1 wide; in arrangement 1 the list pane ends at X2.
        QSplitter *outer = m.paneLayout().outerSplitter();
        QCOMPARE(outer->count(), 3);
        QCOMPARE(outer->sizes().constFirst(), twipsToPixelsX(3000, &m));
        // QSplitter numbers a handle by the widget to its right, and handle 0 is hidden. With
        // three panes, handle 2 is therefore the divider between the second and the third. Its
        // position is mapped to the form because X2 is measured from there, not from the handle
        // itself.
        QCOMPARE(outer->handle(2)->mapTo(&m, QPoint(0, 0)).x(), twipsToPixelsX(8000, &m));

        // Changing just the Tag is enough to change what is saved under "beauty", so the unload
        // takes the title from the Tag and not from the value it loaded.
        w.frame().setTag("Other");
        w.unload();
        QCOMPARE(s.getSetting("beauty"), QStringLiteral("Other"));
        QCOMPARE(s.getSetting("Font"), QStringLiteral("DejaVu Sans;13.5;True;"));
        QCOMPARE(s.getSetting("ViewStyle"), QStringLiteral("1"));
        // X1 and X2 were turned into pixels to place the dividers, but without a drag they must
        // come back as exactly 3000 and 8000. Rounding from pixels may not creep into the saved
        // values.
        QCOMPARE(s.getSetting("X1"), QStringLiteral("3000"));
        QCOMPARE(s.getSetting("X2"), QStringLiteral("8000"));
        QCOMPARE(s.getSetting("ShowField"), QStringLiteral("name;author;"));
    }

    void draggedDividerIsWrittenBack()
    {
        MainWindowFixture w;
        frmMain &m = w.main();
        // Handle 1 is the divider between the tree pane and its neighbour.
        QSplitterHandle *handle = m.paneLayout().outerSplitter()->handle(1);
        const QPoint start = handle->rect().center();
        const int before = handle->mapTo(&m, QPoint(0, 0)).x();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start + QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(60, 0));
        // The width is read back from the splitter instead of being computed as 60 pixels more,
        // because minimum sizes can stop a divider early. The test needs just a real move to the
        // right and then a saved X1 that matches the width reached.
        const int treeWidth = m.paneLayout().outerSplitter()->sizes().constFirst();
        QVERIFY(treeWidth > before);
        w.unload();
        // After a drag the saved position is derived from pixels. The fallback 0 cannot hide a
        // missing key, since the tree is wider than zero here.
        QCOMPARE(w.settings().getNumber("X1", 0), double(pixelsToTwipsX(treeWidth, &m)));
    }

    void viewMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("view");
        QTest::newRow("details") << "3" << 3;
        QTest::newRow("small icons") << "1" << 1;
        // A number at the front counts and the text after it is ignored, so "2 list" gives 2.
        QTest::newRow("list with trailing text") << "2 list" << 2;
        QTest::newRow("non-numeric") << "abc" << 0;
        // 7 and -1 are read as numbers but lie outside the views 0 to 3, so both fall back to 0.
        QTest::newRow("unknown number") << "7" << 0;
        QTest::newRow("negative") << "-1" << 0;
        // 2.5 is not cut down to 2. It matches no view as it stands and falls back to 0 like any
        // other unknown number.
        QTest::newRow("fraction") << "2.5" << 0;
    }
    void viewMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, view);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("ViewMode", stored);
        w.load();
        QCOMPARE(w.main().lvListView->View(), view);
        // The buttons must be exclusive as well as correct: for view 2, "View List" is checked and
        // the other three are not.
        for (int mode = 0; mode < 4; ++mode)
            QCOMPARE(viewButton(w, mode)->isChecked(), mode == view);
        w.unload();
        // The view in effect is saved, not the text that was found. A stored "7" is thus replaced
        // by "0", and "2 list" by "2".
        QCOMPARE(w.settings().getSetting("ViewMode"), QString::number(view));
    }

    void garbagePositions_data()
    {
        QTest::addColumn<QString>("viewStyle");
        QTest::addColumn<QString>("x1");
        QTest::addColumn<QString>("x2");
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<double>("expectedX1");
        QTest::addColumn<double>("expectedX2");
        // Neither "wide" nor the empty string starts with a number, so both positions take the
        // default 5000, and "abc" gives arrangement 0.
        QTest::newRow("non-numeric") << "abc"
                                     << "wide"
                                     << "" << 0 << 5000.0 << 5000.0;
        // The three settings are judged separately: the unknown arrangement 9 becomes 0, while the
        // valid positions 4000 and 6000 stored beside it are kept.
        QTest::newRow("unknown arrangement") << "9"
                                             << "4000"
                                             << "6000" << 0 << 4000.0 << 6000.0;
        // Trailing text and a leading space do not spoil a number: "1;" gives 1, "2500twips" gives
        // 2500 and " 7000" gives 7000.
        QTest::newRow("leading numbers") << "1;"
                                         << "2500twips"
                                         << " 7000" << 1 << 2500.0 << 7000.0;
        // Zero is a position: the layout's clamps make the tree pane 500 twips wide and put the
        // second divider 500 twips right of the first.
        QTest::newRow("zero is a position") << "1"
                                            << "0"
                                            << "0" << 1 << 500.0 << 1000.0;
    }
    void garbagePositions()
    {
        QFETCH(QString, viewStyle);
        QFETCH(QString, x1);
        QFETCH(QString, x2);
        QFETCH(int, arrangement);
        QFETCH(double, expectedX1);
        QFETCH(double, expectedX2);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("ViewStyle", viewStyle);
        w.settings().saveSetting("X1", x1);
        w.settings().saveSetting("X2", x2);
        w.load();
        QCOMPARE(w.main().paneLayout().arrangement(), arrangement);
        QCOMPARE(w.main().paneLayout().X1(), expectedX1);
        QCOMPARE(w.main().paneLayout().X2(), expectedX2);
        // The panes stay usable whatever was stored.
        for (int size : w.main().paneLayout().outerSplitter()->sizes())
            QVERIFY(size > 0);
    }

    void libLoadedWithFirstLibraryMissingOpensTheSecondAsIndexZero()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        const QString missing = w.libraryFolder() + "/gone.mdb";
        const QString present = w.makeLibrary("here.mdb");
        w.settings().saveSetting("LibLoaded", missing + ";" + present + ";");
        // The answer must be queued before load(), because the message comes up during the load.
        // allAnswered() then shows that the message really appeared and used it.
        w.prompts().queueMessage(MsgResult::OK);
        w.load();
        QVERIFY(w.prompts().allAnswered());
        const auto &record = w.prompts().records().constFirst();
        QCOMPARE(record.text, "Sorry, can't add library '" + missing + "'\r\nit doesn't exist!" +
                                  "\r\nYou can add it later :-)");
        QCOMPARE(record.icon, MsgIcon::Critical);
        QCOMPARE(w.main().LIB_CNT(), qint16(1));
        QCOMPARE(w.main().Path(0), present);
        // Tree keys have the form index + "ID " + node ID. "0ID 0" is the root of the library at
        // index 0, so the missing entry has not used up an index.
        QVERIFY(w.main().tvTreeView->contains("0ID 0"));
        w.unload();
        // The missing library is no longer listed.
        QCOMPARE(w.settings().getSetting("LibLoaded"), present + ";");
    }

    void libLoadedWithANonLibraryFileReportsItAndGoesOn()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        // This file exists, so it passes the test for a missing library and fails later, when it
        // is opened as a database.
        const QString junk = w.libraryFolder() + "/notes.mdb";
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a database, just some text that is long enough to matter");
        // Closing flushes the text to disk, so the load finds the whole file and not an empty one.
        file.close();
        const QString present = w.makeLibrary("here.mdb");
        w.settings().saveSetting("LibLoaded", junk + ";" + present + ";");
        w.prompts().queueMessage(MsgResult::OK);
        w.load();
        QVERIFY(w.prompts().allAnswered());
        QVERIFY(w.prompts().messageTexts().constFirst().contains(junk));
        QCOMPARE(w.main().LIB_CNT(), qint16(1));
        QCOMPARE(w.main().Path(0), present);
        // A rejected file must leave no "_tmp" entry beside it.
        QVERIFY(!QFileInfo::exists(junk + "_tmp"));
    }

    void savedNodeIsReselected_data()
    {
        QTest::addColumn<bool>("sameCase");
        QTest::addColumn<bool>("nodeExists");
        QTest::addColumn<bool>("selected");
        // The last column is the expected result: the node is selected again just when the library
        // path matches exactly and the node still exists in it.
        QTest::newRow("exact path") << true << true << true;
        QTest::newRow("path in other letter case") << false << true << false;
        QTest::newRow("node gone") << true << false << false;
    }
    void savedNodeIsReselected()
    {
        QFETCH(bool, sameCase);
        QFETCH(bool, nodeExists);
        QFETCH(bool, selected);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        const QString id = makeLibraryWithCollection(w, "Lib.mdb");
        const QString path = w.libraryFolder() + "/Lib.mdb";
        // The other spelling names no file, as letter case matters here.
        w.settings().saveSetting("LibLoaded", path + ";");
        w.settings().saveSetting("SaveLibFile", sameCase ? path : w.libraryFolder() + "/lib.mdb");
        // The index of the last run does not matter: the second word names the item.
        w.settings().saveSetting("SaveNodeKey", "7ID " + (nodeExists ? id : QStringLiteral("999")));
        w.load();
        const TreeNode node = w.main().tvTreeView->SelectedItem();
        // When either condition fails nothing is selected at all; there is no fallback to the root
        // node.
        QCOMPARE(!node.isNull(), selected);
        if (selected) {
            // The restored key carries the library's present index. If the collection has ID 12,
            // the stored "7ID 12" comes back as "0ID 12", and the unload saves that new form.
            QCOMPARE(node.Key(), "0ID " + id);
            QCOMPARE(node.Parent().Key(), QStringLiteral("0ID 0"));
            // Selecting a node under a collapsed parent would leave it out of sight, so the root
            // has to be open.
            QVERIFY(node.Parent().Expanded());
        }
        w.unload();
        if (selected) {
            QCOMPARE(w.settings().getSetting("SaveNodeKey"), "0ID " + id);
            QCOMPARE(w.settings().getSetting("SaveLibFile"), path);
        }
    }

    void savedListItemIsReselected_data()
    {
        QTest::addColumn<bool>("itemListed");
        QTest::newRow("item still listed") << true;
        QTest::newRow("item gone") << false;
    }
    void savedListItemIsReselected()
    {
        QFETCH(bool, itemListed);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        const QString path = w.makeLibrary("Lib.mdb");
        QString papers;
        QString sub;
        {
            test::LibraryContent content(path);
            papers = content.collection("0", "Papers");
            sub = content.collection(papers, "Sub");
        }
        // A list key has three words: index + "ID", the item's own ID and the ID of the collection
        // it is listed under. With Papers as 11 and Sub as 12 it reads "0ID 12 11".
        const QString itemKey = "0ID " + (itemListed ? sub : QStringLiteral("999")) + " " + papers;
        w.settings().saveSetting("LibLoaded", path + ";");
        w.settings().saveSetting("SaveLibFile", path);
        w.settings().saveSetting("SaveNodeKey", "0ID " + papers);
        w.settings().saveSetting("SaveListItemKey", itemKey);
        w.load(); // a saved key naming no item is ignored without a message
        QVERIFY(w.prompts().records().isEmpty());
        frmMain &m = w.main();
        // The saved node is listed as a click on it would list it.
        QCOMPARE(m.tvTreeView->SelectedItem().Key(), "0ID " + papers);
        QCOMPARE(m.CurLibIdx, qint16(0));
        QVERIFY(m.rs && m.rs->isOpen());
        // One item is listed in both rows. The ID 999 changes just the saved key, so a key that
        // finds nothing must not disturb the list.
        QCOMPARE(m.lvListView->Count(), 1);
        const ListItem selected = m.lvListView->SelectedItem();
        QCOMPARE(selected.isNull(), !itemListed);
        if (itemListed)
            QCOMPARE(selected.Key(), itemKey);
        // Restoring the node counts as a visit: it becomes the first entry of the history.
        QCOMPARE(m.history().entry(0).nodeKey, "0ID " + papers);
        // Written back as found.
        w.unload();
        // In the "item gone" row no item is selected at exit, so nothing replaces the stored key
        // and it survives although it named no item.
        QCOMPARE(w.settings().getSetting("SaveListItemKey"), itemKey);
    }

    void exitKeepsWhatCannotBeObtained_data()
    {
        QTest::addColumn<bool>("selectNode");
        QTest::newRow("no node selected") << false;
        QTest::newRow("node but no list item selected") << true;
    }
    void exitKeepsWhatCannotBeObtained()
    {
        QFETCH(bool, selectNode);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        // These values point to a library that is not in LibLoaded, so the load selects nothing
        // from them and they are still in the settings at exit.
        w.settings().saveSetting("SaveLibFile", "/old/lib.mdb");
        w.settings().saveSetting("SaveNodeKey", "4ID 17");
        w.settings().saveSetting("SaveListItemKey", "4ID 170 17");
        w.load();
        const qint16 lib = w.addLibrary("a.mdb");
        QCOMPARE(lib, qint16(0));
        if (selectNode) {
            w.main().tvTreeView->setSelectedItem(w.main().tvTreeView->Nodes("0ID 0"));
            // Clearing the list selection makes sure that the second row has a node but no item,
            // whatever selecting the node did to the list.
            w.main().lvListView->setSelectedItem({});
        }
        w.unload();
        const Settings &s = w.settings();
        // The library file and the node key are replaced together once a node is selected. The
        // item key is handled on its own: it stays "4ID 170 17" even in the row where the node key
        // has changed to "0ID 0".
        QCOMPARE(s.getSetting("SaveLibFile"),
                 selectNode ? w.libraryFolder() + "/a.mdb" : QStringLiteral("/old/lib.mdb"));
        QCOMPARE(s.getSetting("SaveNodeKey"), selectNode ? "0ID 0" : QStringLiteral("4ID 17"));
        QCOMPARE(s.getSetting("SaveListItemKey"), QStringLiteral("4ID 170 17"));
    }

    void exitWhileMinimisedKeepsTheWindowState()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        Settings &s = w.settings();
        // Each stored value differs from what the form holds when it is unloaded, for instance
        // view 2 here and view 3 later. A value written by mistake would therefore show up in the
        // checks.
        s.saveSetting("ViewMode", "2");
        s.saveSetting("LibLoaded", "");
        s.saveSetting("ViewStyle", "0");
        s.saveSetting("X1", "4000");
        s.saveSetting("Font", "Serif;10;False;");
        s.saveSetting("beauty", "Before");
        w.load();
        w.addLibrary("a.mdb");
        w.main().tvTreeView->setSelectedItem(w.main().tvTreeView->Nodes("0ID 0"));
        w.main().setViewMode(3);
        w.main().paneLayout().setArrangement(1);
        w.main().iFont = "Mono;12;True;";
        w.frame().setTag("After");
        w.main().ShowField = QStringList{"name", ""};
        w.frame().setWindowState(Qt::WindowMinimized);
        // If the platform ignored the request to minimise, the unload would take the normal path
        // and the checks below would test the wrong case.
        QVERIFY(w.frame().isMinimized());
        w.unload();
        // Written: selection, columns, title, summary fields.
        QCOMPARE(s.getSetting("SaveNodeKey"), QStringLiteral("0ID 0"));
        QCOMPARE(s.getSetting("beauty"), QStringLiteral("After"));
        QCOMPARE(s.getSetting("ShowField"), QStringLiteral("name;"));
        QVERIFY(s.contains("strLvTitles"));
        // Not written: the rest.
        QCOMPARE(s.getSetting("ViewMode"), QStringLiteral("2"));
        // The stored list was empty and a.mdb is open at exit, so an empty value here proves that
        // the list was not written.
        QCOMPARE(s.getSetting("LibLoaded", "unset"), QString());
        QCOMPARE(s.getSetting("ViewStyle"), QStringLiteral("0"));
        QCOMPARE(s.getSetting("X1"), QStringLiteral("4000"));
        QCOMPARE(s.getSetting("Font"), QStringLiteral("Serif;10;False;"));
        QVERIFY(!s.contains("MainLeft"));
        // The libraries are closed all the same.
        QVERIFY(!w.main().libraries().isOpen(0));
    }

    void unloadWritesTheOpenLibraryListAndClosesEveryLibrary()
    {
        MainWindowFixture w;
        const qint16 a = w.addLibrary("a.mdb");
        // The file name contains the character that ends an entry in LibLoaded. Unescaped, it
        // would be read back as two paths, neither of them existing.
        const qint16 b = w.addLibrary("sub/b;c.mdb", "B");
        QCOMPARE(a, qint16(0));
        QCOMPARE(b, qint16(1));
        w.unload();
        // The ";" inside the second path is escaped; the plain path is written as it is.
        QCOMPARE(w.settings().getSetting("LibLoaded"),
                 w.libraryFolder() + "/a.mdb;" + w.libraryFolder() + "/sub/b\\;c.mdb;");
        QVERIFY(!w.main().libraries().isOpen(a));
        QVERIFY(!w.main().libraries().isOpen(b));
        // An index stays usable after its library is closed: Path() then answers with an empty
        // string.
        QCOMPARE(w.main().Path(a), QString());
    }

    // Libraries whose paths hold ";" or "\\" are open again at the next start, in their order.
    void openLibrariesComeBackAtTheNextStart()
    {
        // The folder is declared outside both fixtures because the second start has to find the
        // libraries the first one had open.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Each name tests one risk: no special character, the terminator inside the name, the
        // escape character itself (one backslash in the real name), and the terminator as the last
        // character. The last one needs an escaped ";" directly followed by the real one.
        const QStringList names{"plain.mdb", "semi;colon.mdb", "back\\slash.mdb", "ends;"};
        QStringList paths;
        for (const QString &name : names) {
            paths << copyTemplate(folder, name);
            QVERIFY(!paths.constLast().isEmpty());
        }
        QByteArray saved;
        {
            MainWindowFixture first;
            for (const QString &path : paths)
                QVERIFY(first.main().AddLibrary(path, {}));
            first.unload();
            // LibLoaded is written by the unload, so the settings must be read after it, and
            // before the block ends and takes the fixture with it.
            saved = first.settingsFolder().read();
        }
        // Given the saved bytes and no Deferred, this fixture has already loaded all four
        // libraries when the constructor returns. The absence of messages then shows that every
        // path was read back correctly.
        MainWindowFixture second(saved);
        QVERIFY(second.prompts().records().isEmpty());
        QCOMPARE(second.main().LIB_CNT(), qint16(paths.size()));
        for (qint16 i = 0; i < qint16(paths.size()); ++i) {
            QCOMPARE(second.main().Path(i), paths.at(i));
            QVERIFY(second.main().tvTreeView->contains(MainWindowFixture::nodeKey(i, "0")));
        }
    }

    // A list written before paths were escaped reads as it did and is written back unchanged.
    void plainLibLoadedReadsAsBefore()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        const QString a = w.makeLibrary("a.mdb");
        // The space in the folder name needs no escape, which the comparison with the stored text
        // at the end confirms.
        const QString b = w.makeLibrary("sub dir/b.mdb");
        const QString stored = a + ";" + b + ";";
        w.settings().saveSetting("LibLoaded", stored);
        w.load();
        QCOMPARE(w.main().LIB_CNT(), qint16(2));
        QCOMPARE(w.main().Path(0), a);
        QCOMPARE(w.main().Path(1), b);
        w.unload();
        QCOMPARE(w.settings().getSetting("LibLoaded"), stored);
    }

    // The saved item is selected again and summarised when its library opens under another index
    // than in the last run.
    void savedItemFollowsItsLibrarysNewIndex_data()
    {
        QTest::addColumn<QString>("change");
        // This is the index at which the second library opens in the second run. It was 1 in the
        // first run and becomes 0 when the first library is missing or comes after it.
        QTest::addColumn<qint16>("newIndex");
        QTest::newRow("same order") << "none" << qint16(1);
        QTest::newRow("first library missing") << "first missing" << qint16(0);
        QTest::newRow("order reversed") << "reversed" << qint16(0);
    }
    void savedItemFollowsItsLibrarysNewIndex()
    {
        QFETCH(QString, change);
        QFETCH(qint16, newIndex);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString first = copyTemplate(folder, "first.mdb");
        const QString second = copyTemplate(folder, "second.mdb");
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Both libraries are copies of one template, so their IDs can coincide. With a collection
        // here too, restoring into the wrong library could find something, and the checks on the
        // path and the summary would notice.
        test::LibraryContent(first).collection("0", "Elsewhere");
        QString papers;
        QString chapter;
        {
            test::LibraryContent content(second);
            papers = content.collection("0", "Papers");
            chapter = content.collection(papers, "Chapter Two");
        }
        QByteArray saved;
        {
            MainWindowFixture w;
            QVERIFY(w.main().AddLibrary(first, {}));
            QVERIFY(w.main().AddLibrary(second, {}));
            const TreeNode node = w.main().tvTreeView->Nodes("1ID " + papers);
            w.main().tvTreeView->setSelectedItem(node);
            // The chapter can be picked from the list just after its collection is listed. Hence
            // the node is selected in the tree and passed to selectNode() before the list item is
            // looked up.
            w.main().selectNode(node);
            w.main().lvListView->setSelectedItem(
                w.main().lvListView->ListItems("1ID " + chapter + " " + papers));
            w.unload();
            QCOMPARE(w.settings().getSetting("SaveNodeKey"), "1ID " + papers);
            QCOMPARE(w.settings().getSetting("SaveListItemKey"), "1ID " + chapter + " " + papers);
            saved = w.settingsFolder().read();
        }

        // Deferred leaves time to remove the file or reorder the list after the saved settings are
        // in place and before they are read.
        MainWindowFixture w(saved, MainWindowFixture::Deferred);
        if (change == u"first missing") {
            QVERIFY(QFile::remove(first));
            // The "_tmp" folder beside the library goes too, so no trace of the first library is
            // left. removeRecursively() also succeeds when the folder does not exist.
            QVERIFY(QDir(first + "_tmp").removeRecursively());
            w.prompts().queueMessage(MsgResult::OK); // "Sorry, can't add library ..."
        } else if (change == u"reversed") {
            // The list is joined by hand without escapes, which works as long as neither path
            // contains ";" or a backslash.
            w.settings().saveSetting("LibLoaded", second + ";" + first + ";");
        }
        w.load();
        QVERIFY(w.prompts().allAnswered());
        frmMain &m = w.main();
        QCOMPARE(m.Path(newIndex), second);
        // Just the index part of the keys may change. With Papers as 11 and the chapter as 12, the
        // saved "1ID 12 11" must be found as "0ID 12 11" when the library has moved to index 0.
        const QString prefix = QString::number(newIndex) + "ID ";
        QCOMPARE(m.tvTreeView->SelectedItem().Key(), prefix + papers);
        const QString itemKey = prefix + chapter + " " + papers;
        const ListItem selected = m.lvListView->SelectedItem();
        QVERIFY(!selected.isNull());
        QCOMPARE(selected.Key(), itemKey);
        // The summary text shows that the item was also processed as a selection and not merely
        // highlighted. On failure the whole text is printed.
        QVERIFY2(m.RTB->toPlainText().contains("NAME: Chapter Two"),
                 qPrintable(m.RTB->toPlainText()));
        w.unload();
        QCOMPARE(w.settings().getSetting("SaveListItemKey"), itemKey);
    }

    void keysCompareWithoutRegardToCase()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("savelistitemkey", "0ID 5 0");
        w.settings().saveSetting("VIEWMODE", "1");
        w.load();
        // No library is open, so this key cannot select anything, yet the load still keeps it in
        // the member.
        QCOMPARE(w.main().SaveListItemKey, QStringLiteral("0ID 5 0"));
        QCOMPARE(w.main().lvListView->View(), 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it;
// without that the meta-object code would be missing when linking.
ZELVIK_TEST(TestMainSettings)
#include "tst_mainsettings.moc"
