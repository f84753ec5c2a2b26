// Between user actions the window holds no lock on a library: whatever the list, the summary
// pane, a filter, a sort or a rename left behind, another program can write the library as soon
// as control is back in the event loop. And a rename while another program holds the write lock
// waits the busy timeout and then fails with the engine's reason.
#include "BrowseWindow.h"
#include "OtherProgram.h"
#include "TestMain.h"
#include "browse/FilterBox.h"
#include "browse/ItemList.h"
#include "shell/controls/ListView.h"
#include "store/engine/Connection.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QTreeView>
#include <sqlite3.h>

using namespace zelvik;
using namespace zelvik::test;

namespace {

constexpr int FileCount = 1000;

// A collection of FileCount files (every third a pdf) and a saved query for the pdfs.
struct Library
{
    QString papers;
    QString query;
    QString middle; // a file halfway down the list
};

Library fill(BrowseWindow &w)
{
    LibraryContent &c = w.content();
    Library lib;
    lib.papers = c.collection(QStringLiteral("0"), QStringLiteral("Papers"));
    lib.query =
        c.query(QStringLiteral("0"), QStringLiteral("pdfs"), QStringLiteral("WHERE ext = 'pdf'"));
    c.execute(QStringLiteral("INSERT INTO file (name, type, ext, FileSize, status, linknum) WITH "
                             "RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n LIMIT ") +
              QString::number(FileCount) +
              QStringLiteral(") SELECT printf('f%04d', x), 'FIL', CASE x % 3 WHEN 0 THEN 'pdf' "
                             "ELSE 'txt' END, x, 0, 1 FROM n"));
    c.execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) SELECT ") +
              lib.papers + QStringLiteral(", ID, false FROM file WHERE type = 'FIL'"));
    // A library with file items has its temporary directory (opening one without it warns).
    QDir().mkpath(w.path() + QStringLiteral("_tmp"));
    lib.middle = c.scalar(QStringLiteral("select ID from file where name = 'f0501'")).toString();
    return lib;
}

// Opens the label editor on the selected item through the item menu's "Rename" and commits
// `text`.
void renameSelected(BrowseWindow &w, const QString &text)
{
    auto *rename = w.main().popmnu_file->findChild<QAction *>(QStringLiteral("popmnu_file_ren"),
                                                              Qt::FindDirectChildrenOnly);
    QVERIFY(rename);
    rename->trigger();
    QPointer<QLineEdit> editor = w.list().view()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor);
}

void showSummary(BrowseWindow &w, const ListItem &item)
{
    QVERIFY(!item.isNull());
    w.list().setSelectedItem(item);
    w.main().ShowTxt(item);
    QVERIFY(!w.main().RTB->toPlainText().isEmpty());
}

} // namespace

class TestIdleLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void otherProgramsWriteBetweenUserActions_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("list shown") << "list";
        QTest::newRow("summary shown") << "summary";
        QTest::newRow("after a filter") << "filter";
        QTest::newRow("after a sort") << "sort";
        QTest::newRow("after a rename") << "rename";
        QTest::newRow("saved query selected, summary shown") << "query";
    }
    void otherProgramsWriteBetweenUserActions()
    {
        QFETCH(QString, state);
        BrowseWindow w;
        const Library lib = fill(w);
        w.open();
        w.main().setViewMode(ListView::Report);
        w.select(lib.papers);
        QCOMPARE(w.list().Count(), FileCount);
        const ListItem middle = w.item(lib.middle, lib.papers);

        if (state == u"summary") {
            showSummary(w, middle);
        } else if (state == u"filter") {
            showSummary(w, middle);
            w.main().filter->setEditText(QStringLiteral("FileSize >= 500"));
            w.main().itemList()->filterBox()->apply();
            QCOMPARE(w.list().Count(), FileCount - 499);
            QCOMPARE(w.main().statusText(), BrowseWindow::itemKey(lib.middle, lib.papers));
        } else if (state == u"sort") {
            showSummary(w, middle);
            QHeaderView *header = w.list().detailsView()->header();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            QCOMPARE(w.list().ListItems(1).Text(), QStringLiteral("f1000")); // descending
        } else if (state == u"rename") {
            showSummary(w, middle);
            renameSelected(w, QStringLiteral("renamed"));
            QCOMPARE(w.content()
                         .scalar(QStringLiteral("select name from file where ID = ") + lib.middle)
                         .toString(),
                     QStringLiteral("renamed"));
        } else if (state == u"query") {
            w.select(lib.query);
            QCOMPARE(w.list().Count(), FileCount / 3);
            showSummary(w, w.list().ListItems(w.list().Count() / 2));
        }

        // Control goes back to the event loop, as after every command.
        QCoreApplication::processEvents();
        OtherProgram other(w.path());
        QCOMPARE(other.write(), SQLITE_OK);

        // The window goes on as before: the summary of another item, found in `rs`.
        const ListItem next = w.list().ListItems(w.list().Count() / 2 + 1);
        showSummary(w, next);
        QCOMPARE(w.main().statusText(), next.Key());
        QCoreApplication::processEvents();
        QCOMPARE(other.write(), SQLITE_OK);
    }

    // While another program holds the write lock, a rename waits the busy timeout and fails: the
    // message box says "Bad name:" as every failed rename does, the status bar says why, and the
    // library keeps the old name; the list item keeps the typed text, as after any failed rename.
    void renameWhileAnotherProgramWrites()
    {
        BrowseWindow w;
        const Library lib = fill(w);
        w.open();
        w.main().Connection(0).setBusyTimeout(50);
        w.select(lib.papers);
        showSummary(w, w.item(lib.middle, lib.papers));
        QCoreApplication::processEvents();

        OtherProgram other(w.path());
        QCOMPARE(other.holdWriteLock(), SQLITE_OK);
        w.prompts().queueMessage(MsgResult::OK);
        renameSelected(w, QStringLiteral("it's new"));
        QCOMPARE(w.prompts().messageTexts(), QStringList{QStringLiteral("Bad name:it''s new")});
        QVERIFY2(w.main().statusText().contains(QStringLiteral("is locked by another program")),
                 qPrintable(w.main().statusText()));
        other.release();
        QCOMPARE(w.content()
                     .scalar(QStringLiteral("select name from file where ID = ") + lib.middle)
                     .toString(),
                 QStringLiteral("f0501"));
        QCOMPARE(w.item(lib.middle, lib.papers).Text(), QStringLiteral("it's new"));

        QCoreApplication::processEvents();
        QCOMPARE(other.write(), SQLITE_OK);
        // The lock gone, a rename is stored.
        renameSelected(w, QStringLiteral("newer"));
        QCOMPARE(w.content()
                     .scalar(QStringLiteral("select name from file where ID = ") + lib.middle)
                     .toString(),
                 QStringLiteral("newer"));
    }
};

ZELVIK_TEST(TestIdleLibrary)
#include "tst_idlelibrary.moc"
