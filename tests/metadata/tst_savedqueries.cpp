// Saved queries through the real main window: "New Query" from the tree and from the list, the
// criteria editor, and the loop that brings the editor back until the criteria run.
#include "ControlTestSupport.h"
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "browse/NodeSelection.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QtTest>
#include <optional>

using namespace zelvik;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

// The statement the criteria are appended to. The warning quotes it, so it has to match the
// program's text exactly, including the blank at the end.
const QString Base =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");

// The condition is what the program tried to run, which can differ from what was typed; it is
// empty when the criteria had neither known form.
QString warning(const QString &condition)
{
    return QStringLiteral("Warning! bad query criteria:\n") + Base + condition +
           QStringLiteral("\nPlease input criteria like:\nWHERE name[type][ext][keywords].. \nX "
                          "day before");
}

// Used in two steps: content is first written to the library file by its path, then open() loads
// the library into the main window. Afterwards c() writes through the window's own connection.
// Anything that needs a tree node or rows() has to come after open().
struct Window
{
    MainWindowFixture w;
    QString path = w.makeLibrary(QStringLiteral("papers.mdb"));
    // Optional because the object is dropped and built again on another connection in open().
    std::optional<LibraryContent> content{std::in_place, path};

    // Making a query leaves its label open for editing. If a test ends there, Escape abandons the
    // edit while the window still exists, as members are destroyed after this body.
    ~Window()
    {
        if (QLineEdit *editor = test::openEditor(main().tvTreeView->view()))
            QTest::keyClick(editor, Qt::Key_Escape);
    }
    frmMain &main() const { return w.main(); }
    test::ScriptedPrompts &prompts() { return w.prompts(); }
    LibraryContent &c() { return *content; }
    TreeView &tree() const { return *main().tvTreeView; }
    ListView &list() const { return *main().lvListView; }
    void open()
    {
        // The object working on the path is given up before the main window adds the same library,
        // and is replaced by one on the window's connection.
        content.reset();
        QVERIFY(main().AddLibrary(path, {}));
        content.emplace(main().Connection(0));
        // Fixes today's date so that "X day before" criteria select the same files whenever the
        // tests run.
        main().nodeSelection()->setToday([] { return QDate(2024, 1, 10); });
    }
    // The window holds a single library, so its index is 0 throughout.
    QString key(const QString &id) const { return MainWindowFixture::nodeKey(0, id); }
    TreeNode node(const QString &id) const { return tree().Nodes(key(id)); }
    void click(const QString &id)
    {
        tree().setSelectedItem(node(id));
        main().selectNode(node(id));
    }
    // Selects the node as a right click does: the list keeps its content.
    void point(const QString &id) { tree().setSelectedItem(node(id)); }
    void trigger(const char *entry)
    {
        main().findChild<QAction *>(QString::fromLatin1(entry))->trigger();
    }
    QStringList rows(const QString &sql) { return test::rows(main().Connection(0), sql); }
    QString comments(const QString &id)
    {
        return rows(QStringLiteral("select comments from file where ID = ") + id).value(0);
    }
    // Sorted, so comparisons do not depend on the order in which the list shows its items.
    QStringList names() const
    {
        QStringList result;
        for (int i = 1; i <= list().Count(); ++i)
            result << list().ListItems(i).Text();
        result.sort();
        return result;
    }
    // The input boxes shown so far: prompt | title | default text.
    QStringList inputs()
    {
        QStringList result;
        // Messages are left out; they are checked through messageTexts(). A box with neither title
        // nor default reads "Input Query||".
        for (const test::PromptRecord &r : w.prompts().records()) {
            if (r.kind == u"input")
                result << r.text + u'|' + r.title + u'|' + r.defaultText;
        }
        return result;
    }
};

} // namespace

// The criteria of a query are kept twice: in the comments column of its row and, after "SER;", in
// the Tag of its tree node. Most tests compare both, since a change has to reach each of them.
class TestSavedQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menusHoldTheEntries()
    {
        Window win;
        const QStringList tv = test::menuNames(win.main().mnupop_tv);
        // Only the first three entries of this menu are compared, so entries further down are free
        // to change. The query menu below is compared as a whole.
        QCOMPARE(tv.mid(0, 3),
                 (QStringList{QStringLiteral("mnupop_tv_addgp"),
                              QStringLiteral("mnupop_tv_newquery"), QStringLiteral("-")}));
        QCOMPARE(test::menuNames(win.main().popmnu_ser),
                 (QStringList{QStringLiteral("popmnu_ser_edit"), QStringLiteral("popmnu_ser_ren"),
                              QStringLiteral("popmnu_ser_del")}));
        const QStringList lvns = test::menuNames(win.main().popmnu_lvns);
        QCOMPARE(lvns.mid(0, 3), (QStringList{QStringLiteral("popmnu_lvns_newnote"),
                                              QStringLiteral("popmnu_lvns_newgp"),
                                              QStringLiteral("popmnu_lvns_newser")}));
        for (const char *entry : {"mnupop_tv_newquery", "popmnu_lvns_newser"})
            QCOMPARE(win.main().findChild<QAction *>(QString::fromLatin1(entry))->text(),
                     QStringLiteral("New Query"));
        QCOMPARE(win.main().findChild<QAction *>(QStringLiteral("popmnu_ser_edit"))->text(),
                 QStringLiteral("Edit"));
    }

    void newQuery_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("onRoot");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("criteria");
        QTest::newRow("collection menu") << "mnupop_tv_newquery" << false << "WHERE ext = 'pdf'"
                                         << "WHERE ext = 'pdf'";
        // The outer blanks are typed on purpose: the expected criteria lack them, in the name as
        // well as in the comments.
        QTest::newRow("list background, on the root, trimmed")
            << "popmnu_lvns_newser" << true << "  7 day before  "
            << "7 day before";
        // The doubled quote must arrive in the database just as typed, so the text may not be
        // pasted into the SQL unescaped.
        QTest::newRow("quotes, percent, non-ASCII")
            << "mnupop_tv_newquery" << false << "where name like '%Müller''s 50%'"
            << "where name like '%Müller''s 50%'";
    }
    void newQuery()
    {
        QFETCH(QString, entry);
        QFETCH(bool, onRoot);
        QFETCH(QString, answer);
        QFETCH(QString, criteria);
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        win.open();
        const QString parent = onRoot ? QStringLiteral("0") : papers;
        win.click(parent);
        // Taken before the query is made, to show later that the list was not filled anew.
        const QStringList listed = win.names();

        win.prompts().queueInput(answer);
        win.trigger(entry.toLatin1().constData());
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.inputs(), QStringList{QStringLiteral("Input Query||")});
        // The row just added has the highest ID, which is how the test finds it.
        const QString id = win.rows(QStringLiteral("select max(ID) from file")).value(0);
        // Columns are joined with "|". The criteria appear twice because they serve as the first
        // name of the query, until the label is edited.
        QCOMPARE(win.rows(QStringLiteral("select name, type, comments, linknum from file where "
                                         "ID = ") +
                          id),
                 QStringList{criteria + u'|' + QStringLiteral("SER") + u'|' + criteria +
                             QStringLiteral("|1")});
        QCOMPARE(win.rows(QStringLiteral("select ParentID, delFlag from FileRelation where "
                                         "ChildID = ") +
                          id),
                 QStringList{parent + QStringLiteral("|false")});
        // The new node is selected under the node that was selected before, the root or the
        // collection.
        const TreeNode node = win.tree().SelectedItem();
        QCOMPARE(node.Key(), win.key(id));
        QCOMPARE(node.Parent().Key(), win.key(parent));
        QCOMPARE(node.Text(), criteria);
        QCOMPARE(node.Tag(), QStringLiteral("SER;") + criteria);
        QCOMPARE(node.Image(), QStringLiteral("search"));
        // Not listed: the list keeps what it showed.
        QCOMPARE(win.names(), listed);

        // The label is open for naming the query; the name is stored, the criteria stay.
        QLineEdit *editor = test::openEditor(win.tree().view());
        QVERIFY(editor);
        QCOMPARE(editor->text(), criteria);
        editor->setText(QStringLiteral("PDFs"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits for the name, as the edit need not be stored the moment the key is pressed.
        QTRY_COMPARE(win.rows(QStringLiteral("select name from file where ID = ") + id),
                     QStringList{QStringLiteral("PDFs")});
        QCOMPARE(win.comments(id), criteria);
    }

    // The rows with `asks` false leave their answer unused: on a saved query and on the recycle
    // bin no input box may appear at all.
    void newQueryMakesNothing_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asks");
        QTest::newRow("blanks") << "collection"
                                << "   " << true;
        QTest::newRow("cancelled") << "collection"
                                   << "" << true;
        QTest::newRow("on a saved query") << "query"
                                          << "" << false;
        QTest::newRow("on the recycle bin") << "bin"
                                            << "" << false;
    }
    void newQueryMakesNothing()
    {
        QFETCH(QString, selected);
        QFETCH(QString, answer);
        QFETCH(bool, asks);
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString query =
            win.c().query(papers, QStringLiteral("q"), QStringLiteral("WHERE 1=1"));
        win.open();
        // Points instead of clicking, so the selected node is neither listed nor run as a query.
        // The recycle bin has the ID "2".
        win.point(selected == u"collection" ? papers
                  : selected == u"query"    ? query
                                            : QStringLiteral("2"));
        const QStringList before = win.rows(QStringLiteral("select ID from file"));
        const int nodes = win.tree().Count();
        // An answer is queued only if a box is expected; a spare one would make allAnswered()
        // fail.
        if (asks)
            win.prompts().queueInput(answer);
        win.trigger("popmnu_lvns_newser");
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.prompts().records().size(), asks ? 1 : 0);
        QCOMPARE(win.rows(QStringLiteral("select ID from file")), before);
        // The node count is checked besides the rows, since a node could appear without a row
        // behind it.
        QCOMPARE(win.tree().Count(), nodes);
    }

    void editCancelChangesNothing()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString query =
            win.c().query(papers, QStringLiteral("q"), QStringLiteral("WHERE ext = 'pdf'"));
        win.open();
        // The click lists the collection, then pointing at the query leaves that list in place. If
        // the cancelled edit ran the query, the tree and list would be touched after the point
        // where `listed` was taken.
        win.click(papers);
        win.point(query);
        const QStringList listed = win.names();

        // An empty answer stands for a cancelled box.
        win.prompts().queueInput(QString());
        win.trigger("popmnu_ser_edit");
        QCOMPARE(win.inputs(),
                 QStringList{QStringLiteral("Input Criteria:|Modify Query|WHERE ext = 'pdf'")});
        QCOMPARE(win.comments(query), QStringLiteral("WHERE ext = 'pdf'"));
        QCOMPARE(win.node(query).Tag(), QStringLiteral("SER;WHERE ext = 'pdf'"));
        QCOMPARE(win.names(), listed);
    }

    void editStoresAndLists_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QStringList>("listed");
        // Today is fixed at 10 January 2024.
        QTest::newRow("30 days") << "30 day before" << QStringList{"new", "recent"};
        QTest::newRow("7 days") << "7 day before" << QStringList{"recent"};
        QTest::newRow("condition") << "where ext = 'pdf' and name <> 'old'" << QStringList{"new"};
    }
    void editStoresAndLists()
    {
        QFETCH(QString, criteria);
        QFETCH(QStringList, listed);
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        // Seen from 10 January 2024, 30 days reach back to 11 December and 7 days to 3 January.
        // The file of 1 December is outside both, the one of 20 December is inside the first, and
        // the one of 4 January is inside both.
        win.c().file(papers, QStringLiteral("old"), QStringLiteral("pdf"), 1000, 0,
                     QDateTime(QDate(2023, 12, 1), QTime(9, 0)));
        win.c().file(papers, QStringLiteral("new"), QStringLiteral("pdf"), 1000, 0,
                     QDateTime(QDate(2023, 12, 20), QTime(9, 0)));
        win.c().file(papers, QStringLiteral("recent"), QStringLiteral("doc"), 1000, 0,
                     QDateTime(QDate(2024, 1, 4), QTime(9, 0)));
        const QString query =
            win.c().query(papers, QStringLiteral("q"), QStringLiteral("WHERE ext = 'doc'"));
        win.open();
        // The query is only pointed at, so the names found at the end come from the edit, which
        // runs the new criteria by itself.
        win.point(query);

        win.prompts().queueInput(criteria);
        win.trigger("popmnu_ser_edit");
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.comments(query), criteria);
        QCOMPARE(win.node(query).Tag(), QStringLiteral("SER;") + criteria);
        QCOMPARE(win.names(), listed);
        QCOMPARE(win.main().CurLibIdx, qint16(0));
    }

    void badCriteriaBringTheEditorBack_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("condition");
        QTest::newRow("neither form") << "recent"
                                      << "";
        // The Tag is parted by ";", so criteria containing one are cut there when they are run:
        // from "where name like 'a;b'" only "where name like 'a" is left, which is no valid SQL.
        QTest::newRow("cut at ;") << "where name like 'a;b'"
                                  << "where name like 'a";
        QTest::newRow("misspelt column") << "WHERE nosuch = 'x'"
                                         << "WHERE nosuch = 'x'";
    }
    void badCriteriaBringTheEditorBack()
    {
        // `bad` is what is typed and stored; `condition` is what the warning is expected to quote
        // after the statement.
        QFETCH(QString, bad);
        QFETCH(QString, condition);
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a;b"), QStringLiteral("pdf"));
        win.c().file(papers, QStringLiteral("c"), QStringLiteral("doc"));
        const QString query =
            win.c().query(papers, QStringLiteral("q"), QStringLiteral("WHERE ext = 'doc'"));
        win.open();
        win.point(query);

        // Edited to bad criteria: stored as typed, the warning, the editor again with them; then
        // mended criteria run.
        win.prompts().queueInput(bad);
        // The queue follows the order of the prompts: the first box, the warning, then the box
        // again.
        win.prompts().queueMessage(MsgResult::OK);
        win.prompts().queueInput(QStringLiteral("WHERE ext = 'pdf'"));
        win.trigger("popmnu_ser_edit");
        QVERIFY(win.prompts().allAnswered());
        // The second box offers the criteria as read from the Tag, that is, up to the first ";".
        // For the other two rows this is the whole text.
        QCOMPARE(win.inputs(),
                 (QStringList{QStringLiteral("Input Criteria:|Modify Query|WHERE ext = 'doc'"),
                              QStringLiteral("Input Criteria:|Modify Query|") +
                                  bad.section(u';', 0, 0)}));
        QCOMPARE(win.prompts().messageTexts(), QStringList{warning(condition)});
        QCOMPARE(win.comments(query), QStringLiteral("WHERE ext = 'pdf'"));
        // The file whose extension is pdf is the one named "a;b", so the mended criteria list just
        // that one.
        QCOMPARE(win.names(), QStringList{QStringLiteral("a;b")});

        // Cancelled in the loop: the bad criteria stay stored, nothing is listed anew.
        win.prompts().clearRecords();
        win.prompts().queueInput(bad);
        win.prompts().queueMessage(MsgResult::OK);
        win.prompts().queueInput(QString());
        win.trigger("popmnu_ser_edit");
        QVERIFY(win.prompts().allAnswered());
        // Row and Tag both hold the full text, including what follows the ";", although only the
        // part before it was run.
        QCOMPARE(win.comments(query), bad);
        QCOMPARE(win.node(query).Tag(), QStringLiteral("SER;") + bad);
        QCOMPARE(win.names(), QStringList{QStringLiteral("a;b")});
        // After the failed run the recordset object is still there, but closed.
        QVERIFY(win.main().rs && !win.main().rs->isOpen());
    }

    void criteriaErrorStillMarksTheNode()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        const QString query =
            win.c().query(papers, QStringLiteral("q"), QStringLiteral("WHERE ext = 'doc'"));
        win.open();
        // Fills the list with the collection, so there is something that must stay in place.
        win.click(papers);
        // The query's row went away behind the tree's back.
        win.c().execute(QStringLiteral("DELETE FROM file WHERE ID = ") + query);
        win.point(query);
        const QStringList listed = win.names();

        win.prompts().queueInput(QStringLiteral("WHERE ext = 'pdf'"));
        // One message and no second box: a failure to store the criteria does not enter the loop
        // that bad criteria do.
        win.prompts().queueMessage(MsgResult::OK);
        win.trigger("popmnu_ser_edit");
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.prompts().messageTexts(),
                 QStringList{QStringLiteral("Criteria error:WHERE ext = 'pdf'")});
        // The Tag takes the new criteria although there was no row to store them in.
        QCOMPARE(win.node(query).Tag(), QStringLiteral("SER;WHERE ext = 'pdf'"));
        // No node selection: the list keeps what it showed.
        QCOMPARE(win.names(), listed);
    }
};

ZELVIK_TEST(TestSavedQueries)
#include "tst_savedqueries.moc"
