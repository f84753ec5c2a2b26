// The context menus' make-up: entries in the table's order whatever order they were added in,
// separators between groups only, named as the table names them; and the window's menus as built.
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "shell/MenuLayout.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace zelvik;

namespace {

// Entries and separators by object name, in order.
QStringList namesOf(const QMenu &menu)
{
    QStringList names;
    // A separator without an object name gives an empty string, so comparing these lists also
    // checks that separators carry their expected names.
    for (const QAction *action : menu.actions())
        names << action->objectName();
    return names;
}

// True when no separator is first, last or directly behind another. An empty menu passes, and
// hidden separators count like visible ones.
bool wellSeparated(const QMenu &menu)
{
    const QList<QAction *> actions = menu.actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (!actions.at(i)->isSeparator())
            continue;
        // The test for i == 0 comes first and keeps at(i - 1) in range. In A, -, -, B the
        // separator at 1 passes and the one at 2 fails, because its predecessor is a separator.
        if (i == 0 || i == actions.size() - 1 || actions.at(i - 1)->isSeparator())
            return false;
    }
    return true;
}

} // namespace

// The first test feeds small menus through placeMenuEntry and arrangeMenu and compares the outcome
// with a written list. The second takes the menus of a real main window and holds them against the
// slots that menuLayoutSlots returns.
class TestMenuLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arrangesByTable_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("added"); // "-" adds a separator of the adder's own
        QTest::addColumn<QStringList>("expected");
        // Eight entries added in reverse come out as five groups with four separators between
        // them.
        QTest::newRow("collection menu complete, added backwards")
            << "mnupop_tv"
            << QStringList{"mnupop_tv_summary",  "mnupop_tv_export", "popmnu_tv_moveto",
                           "popmnu_tv_copyto",   "mnupop_tv_ren",    "mnupop_tv_rm",
                           "mnupop_tv_newquery", "mnupop_tv_addgp"}
            << QStringList{"mnupop_tv_addgp",  "mnupop_tv_newquery", "mnupop_tv_bar1",
                           "mnupop_tv_rm",     "mnupop_tv_ren",      "mnupop_tv_bar2",
                           "popmnu_tv_copyto", "popmnu_tv_moveto",   "mnupop_tv_bar3",
                           "mnupop_tv_export", "mnupop_tv_bar4",     "mnupop_tv_summary"};
        // Three groups remain. Of the separators between the rename entry and the summary, bar2
        // stays and bar3 and bar4 drop out with the groups beside them.
        QTest::newRow("missing groups leave one separator, the first")
            << "mnupop_tv" << QStringList{"mnupop_tv_summary", "mnupop_tv_ren", "mnupop_tv_addgp"}
            << QStringList{"mnupop_tv_addgp", "mnupop_tv_bar1", "mnupop_tv_ren", "mnupop_tv_bar2",
                           "mnupop_tv_summary"};
        // Both entries belong to one group, so all four separators the adder put in must go.
        QTest::newRow("no separator at the start or the end")
            << "mnupop_tv"
            << QStringList{"-", "popmnu_tv_moveto", "-", "-", "popmnu_tv_copyto", "-"}
            << QStringList{"popmnu_tv_copyto", "popmnu_tv_moveto"};
        // The adder's unnamed separator gives way to the table's named ones: bar0, bar1 and bar3
        // divide the four groups.
        QTest::newRow("library menu")
            << "mnupop_lib" << QStringList{"mnupop_lib_ren",   "mnupop_lib_rm",  "-",
                                           "mnupop_lib_optmp", "popmnu_lib_pro", "mnupop_lib_newgp"}
            << QStringList{"mnupop_lib_newgp", "mnupop_lib_bar0", "mnupop_lib_ren",
                           "mnupop_lib_rm",    "mnupop_lib_bar1", "mnupop_lib_optmp",
                           "mnupop_lib_bar3",  "popmnu_lib_pro"};
        // "other" is added before the new note entry and still ends up last, since the table has
        // no place for it.
        QTest::newRow("unlisted entries keep their order at the end")
            << "popmnu_lvns"
            << QStringList{"mnupop_files_importfolder", "mnupop_files_import", "popmnu_lvns_custom",
                           "other", "popmnu_lvns_newnote"}
            << QStringList{"popmnu_lvns_newnote", "popmnu_lvns_custom", "mnupop_files_import",
                           "mnupop_files_importfolder", "other"};
        QTest::newRow("item menu") << "popmnu_file"
                                   << QStringList{"popmnu_file_movetocol", "popmnu_file_del",
                                                  "popmnu_file_open", "popmnu_file_sum"}
                                   << QStringList{"popmnu_file_sum", "popmnu_file_open",
                                                  "popmnu_file_del", "popmnu_file_movetocol"};
        QTest::newRow("a menu the table does not know is left alone")
            << "popmnu_txt" << QStringList{"b", "a"} << QStringList{"b", "a"};
    }
    void arrangesByTable()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);
        QMenu m;
        // The layout functions receive only the menu pointer, so the object name has to be set
        // before the first entry is placed.
        m.setObjectName(menu);
        for (const QString &name : added) {
            if (name == u"-") {
                m.addSeparator();
                continue;
            }
            // The menu is the action's parent and deletes it when it goes out of scope.
            auto *action = new QAction(name, &m);
            action->setObjectName(name);
            placeMenuEntry(&m, action);
        }
        // Separators added by hand bypass placeMenuEntry. One added after the last entry, as in
        // the row with "-" at the end, is still in place here and needs this final pass.
        arrangeMenu(&m);
        QCOMPARE(namesOf(m), expected);
        // A menu without a table keeps whatever separators it was given, so the rule is not
        // applied to it.
        if (!menuLayoutSlots(menu).isEmpty())
            QVERIFY(wellSeparated(m));
        // A separator keeps its identity: looking it up by name finds the one in the menu.
        for (QAction *action : m.actions()) {
            // Arranging runs repeatedly on the same menu. If it created a new separator each time,
            // several children would share one name.
            if (action->isSeparator())
                QCOMPARE(m.findChildren<QAction *>(action->objectName()).size(), 1);
        }
    }

    // The window as built: every tree and list menu follows its table, whatever entries the
    // subsystems built so far, and the collection menu's hidden separator stays hidden.
    void windowMenusFollowTheTable()
    {
        test::MainWindowFixture w;
        frmMain &main = w.main();
        for (QMenu *menu :
             {main.mnupop_tv_ns, main.mnupop_lib, main.mnupop_tv, main.popmnu_recy, main.popmnu_ser,
              main.popmnu_lvns, main.popmnu_file, main.popmnu_recyin}) {
            QVERIFY(wellSeparated(*menu));
            const QStringList table = menuLayoutSlots(menu->objectName());
            // Starting at -1 lets slot 0 pass, and the strict comparison below rejects both a step
            // back and a slot used twice.
            qsizetype last = -1;
            for (const QAction *action : menu->actions()) {
                // The table marks separators with a leading dash, so mnupop_tv_bar1 is looked up
                // as "-mnupop_tv_bar1", while entries are looked up by their plain name.
                const qsizetype at = table.indexOf(
                    action->isSeparator() ? u'-' + action->objectName() : action->objectName());
                if (at < 0)
                    continue; // an entry the table does not list comes after the listed ones
                QVERIFY2(at > last, qPrintable(menu->objectName() + u' ' + action->objectName()));
                last = at;
            }
        }
        QCOMPARE(namesOf(*main.mnupop_tv_ns), (QStringList{"mnupop_lib_new", "mnupop_lib_open"}));
        QCOMPARE(
            namesOf(*main.mnupop_lib),
            (QStringList{"mnupop_lib_newgp", "mnupop_lib_bar0", "mnupop_lib_ren", "mnupop_lib_rm",
                         "mnupop_lib_bar1", "mnupop_lib_optmp", "mnupop_lib_bar3", "popmnu_lib_pro",
                         "popmnu_lib_check", "popmnu_lib_dupes"}));
        // Only the start and the end of the collection menu are fixed here. The loop above has
        // already checked the order of what lies between.
        const QStringList tv = namesOf(*main.mnupop_tv);
        QCOMPARE(tv.mid(0, 2), (QStringList{"mnupop_tv_addgp", "mnupop_tv_newquery"}));
        QCOMPARE(tv.last(), QStringLiteral("mnupop_tv_summary"));
    }
};

ZELVIK_TEST(TestMenuLayout)
#include "tst_menulayout.moc"
