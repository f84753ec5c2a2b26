// The column chooser and the summary field chooser on the real main window: opened from their
// menu entries, driven through their widgets, the lists they leave read back from the settings
// the unload saves, and column settings that name fields the field list lacks.
#include "MainWindowFixture.h"
#include "SummaryFixture.h"
#include "TestMain.h"
#include "metadata/frmCustomSummary.h"
#include "metadata/frmSelField.h"
#include "shell/controls/ListView.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <functional>

using namespace zelvik;
using test::MainWindowFixture;
using test::SummaryFixture;

namespace {

// Clicks entry `index` (from 1) of `list` as the user would.
void clickEntry(ListView &list, int index)
{
    // The header of the list is itself a QAbstractItemView, so it has to be skipped. If several
    // other views are visible, the last one found is used.
    QAbstractItemView *view = nullptr;
    for (QAbstractItemView *candidate : list.findChildren<QAbstractItemView *>()) {
        if (candidate->isVisible() && !qobject_cast<QHeaderView *>(candidate))
            view = candidate;
    }
    // A failed check here returns from this helper only; the calling test marks a failure but runs
    // on.
    QVERIFY(view);
    const QModelIndex entry = view->model()->index(index - 1, 0);
    // Scrolling comes before the rectangle is taken, because an entry outside the viewport would
    // put the click where no entry is. Entry 17 of a long list depends on this.
    view->scrollTo(entry);
    const QRect rect = view->visualRect(entry);
    QVERIFY(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// "text" for an unchecked entry, "+text" for a checked one; with widths, ":width" appended.
QStringList entries(const ListView &list, bool withWidths)
{
    // The width of a field is kept in the entry's Tag, so a shown field of width 4000 comes out as
    // "+name:4000".
    QStringList out;
    for (int i = 1; i <= list.Count(); ++i) {
        const ListItem item = list.ListItems(i);
        QString text = (item.Checked() ? QStringLiteral("+") : QString()) + item.Text();
        if (withWidths)
            text += QLatin1Char(':') + item.Tag();
        out << text;
    }
    return out;
}

// Returns the position counted from 1, so 0 can stand for "not found".
int indexOf(const ListView &list, const QString &text)
{
    for (int i = 1; i <= list.Count(); ++i) {
        if (list.ListItems(i).Text() == text)
            return i;
    }
    return 0;
}

// Reads the headers the list really shows, as opposed to strLvTitles, which holds one more, empty
// element at its end.
QStringList columnTexts(const ListView &list)
{
    QStringList out;
    for (int i = 1; i <= list.ColumnHeadersCount(); ++i)
        out << list.ColumnHeaders(i).Text();
    return out;
}

using ColumnActor = std::function<void(frmSelField &)>;

// Opens the column chooser through `entry`, lets `act` drive it; the dialog's result is what
// its OK / Cancel button left.
void chooseColumns(MainWindowFixture &w, const ColumnActor &act,
                   const char *entry = "mnuViewChooseDetail")
{
    // The handler has to be queued before the trigger, since the dialog opens and is answered
    // inside that call. When chooseColumns returns, the lists of the main window are already
    // updated and can be compared.
    w.prompts().queueDialog(
        [act](QDialog &dialog) {
            // The static cast relies on the dialog being the class named in the queueDialog call.
            auto &d = static_cast<frmSelField &>(dialog);
            act(d);
            return d.result();
        },
        QStringLiteral("zelvik::frmSelField"));
    w.main().findChild<QAction *>(QString::fromLatin1(entry))->trigger();
}

// The order matters: the test reads the three strings back by position and saves them as
// strLvTitles, strLvTitleWidths and strLvTitlePos.
QStringList columnSettings(const QString &titles, const QString &widths, const QString &positions)
{
    return {titles, widths, positions};
}

} // namespace

// The columns live in three parallel lists of the main window: titles, widths and positions. Each
// ends with an empty element, the end mark, which becomes the trailing ";" in the settings. The
// tests therefore expect one element more than there are columns.
class TestColumnChooser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesAreInTheViewMenuAndTheListBackgroundMenu()
    {
        MainWindowFixture w;
        const QAction *view = w.main().findChild<QAction *>(QStringLiteral("mnuViewChooseDetail"));
        const QAction *pop = w.main().findChild<QAction *>(QStringLiteral("popmnu_lvns_custom"));
        QVERIFY(view && pop);
        // The two entries differ in the blanks before the dots, so the texts are compared
        // separately.
        QCOMPARE(view->text(), QStringLiteral("Custom Listview   ..."));
        QCOMPARE(pop->text(), QStringLiteral("Custom Listview ..."));
        QVERIFY(w.main().mnuView->actions().contains(view));
        QVERIFY(w.main().popmnu_lvns->actions().contains(pop));
    }

    void loadsTheColumnsThenTheOtherFields_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("View menu") << "mnuViewChooseDetail";
        QTest::newRow("list background") << "popmnu_lvns_custom";
    }
    void loadsTheColumnsThenTheOtherFields()
    {
        QFETCH(QString, entry);
        MainWindowFixture w;
        QStringList shown;
        bool buttons = false;
        QString width;
        QString title;
        // The handler copies what it sees into locals and cancels; the comparisons follow once the
        // dialog is gone.
        chooseColumns(
            w,
            [&](frmSelField &d) {
                title = d.windowTitle();
                shown = entries(*d.ListView1, true);
                // The first entry is selected on opening. It is a shown column, so it can be
                // hidden but not shown, and the width box holds its 4000.
                buttons = d.cmdHide->isEnabled() && !d.cmdShow->isEnabled();
                width = d.Text1->text();
                d.cmdCancel->click();
            },
            entry.toLatin1().constData());
        QCOMPARE(title, QStringLiteral("Choose Detail ..."));
        // The four current columns come first, checked and with their own widths. The other 13
        // fields follow unchecked with a width of 1000, which makes 17 entries.
        QCOMPARE(shown, (QStringList{"+name:4000", "+status:1000", "+ext:1000", "+FileSize:2000",
                                     "path:1000", "CreateDate:1000", "ImportDate:1000",
                                     "linknum:1000", "type:1000", "author:1000", "subject:1000",
                                     "keywords:1000", "comments:1000", "Abstract:1000", "Note:1000",
                                     "publisher:1000", "FileModifyDate:1000"}));
        QVERIFY(buttons);
        QCOMPARE(width, QStringLiteral("4000"));
        // Cancel leaves the lists as they were.
        QCOMPARE(w.main().strLvTitles, (QStringList{"name", "status", "ext", "FileSize", ""}));
        QCOMPARE(columnTexts(*w.main().lvListView),
                 (QStringList{"name", "status", "ext", "FileSize"}));
    }

    void checkedMovedAndWidenedFieldBecomesTheFirstColumn()
    {
        MainWindowFixture w;
        chooseColumns(w, [](frmSelField &d) {
            ListView &list = *d.ListView1;
            const int author = indexOf(list, QStringLiteral("author"));
            clickEntry(list, author);
            // Exactly one of the two buttons is enabled, depending on whether the selected entry
            // is checked.
            QVERIFY(d.cmdShow->isEnabled() && !d.cmdHide->isEnabled());
            d.cmdShow->click();
            QVERIFY(!d.cmdShow->isEnabled() && d.cmdHide->isEnabled());
            // The field "author" starts as entry 10, so nine clicks bring it to entry 1. The
            // selection has to travel with the entry, or the later clicks would move other fields.
            for (int i = 1; i < author; ++i)
                d.cmdUp->click();
            QCOMPARE(list.SelectedItem().Index(), 1);
            QCOMPARE(list.SelectedItem().Text(), QStringLiteral("author"));
            d.Text1->clear();
            // Typed key by key so that the box's input check takes part. No other entry is clicked
            // before OK, so the width has to be taken over without a change of selection.
            QTest::keyClicks(d.Text1, QStringLiteral("3000"));
            d.cmdOK->click();
        });
        frmMain &m = w.main();
        QCOMPARE(m.strLvTitles, (QStringList{"author", "name", "status", "ext", "FileSize", ""}));
        QCOMPARE(m.strLvTitleWidths, (QStringList{"3000", "4000", "1000", "1000", "2000", ""}));
        // Positions are numbered anew from 1 in the new order and do not keep the old numbers.
        QCOMPARE(m.strLvTitlePos, (QStringList{"1", "2", "3", "4", "5", ""}));
        QCOMPARE(columnTexts(*m.lvListView),
                 (QStringList{"author", "name", "status", "ext", "FileSize"}));
        QCOMPARE(m.lvListView->ColumnHeaders(1).Width(), 3000);
        // The settings are compared after the unload, because that is when the lists are written.
        // Joining the five names and the empty last element with ";" gives the closing ";".
        w.unload();
        QCOMPARE(w.settings().getSetting("strLvTitles"),
                 QStringLiteral("author;name;status;ext;FileSize;"));
        QCOMPARE(w.settings().getSetting("strLvTitleWidths"),
                 QStringLiteral("3000;4000;1000;1000;2000;"));
        QCOMPARE(w.settings().getSetting("strLvTitlePos"), QStringLiteral("1;2;3;4;5;"));
    }

    void widthBoxFollowsTheClickedEntry()
    {
        MainWindowFixture w;
        chooseColumns(w, [](frmSelField &d) {
            ListView &list = *d.ListView1;
            clickEntry(list, 2);
            QCOMPARE(d.Text1->text(), QStringLiteral("1000"));
            // The new width belongs to entry 2 and must survive the visit to entry 4, which is
            // checked by coming back to it below.
            d.Text1->setText(QStringLiteral("1500"));
            clickEntry(list, 4);
            QCOMPARE(d.Text1->text(), QStringLiteral("2000"));
            // Letters are refused; an emptied box keeps the entry's width.
            d.Text1->clear();
            // The box stays empty because neither letter is accepted. Entry 4 is then left with an
            // empty box, and its 2000 is still there in the widths compared at the end.
            QTest::keyClicks(d.Text1, QStringLiteral("ab"));
            QCOMPARE(d.Text1->text(), QString());
            clickEntry(list, 2);
            QCOMPARE(d.Text1->text(), QStringLiteral("1500"));
            d.cmdDown->click(); // status moves below ext and keeps its width
            QCOMPARE(d.Text1->text(), QStringLiteral("1500"));
            d.cmdOK->click();
        });
        // Moving status from 2 to 3 takes its 1500 along, so ext now stands second with its own
        // 1000.
        QCOMPARE(w.main().strLvTitles, (QStringList{"name", "ext", "status", "FileSize", ""}));
        QCOMPARE(w.main().strLvTitleWidths, (QStringList{"4000", "1000", "1500", "2000", ""}));
    }

    void movesPastTheEndsChangeNothing()
    {
        MainWindowFixture w;
        QStringList before, after;
        chooseColumns(w, [&](frmSelField &d) {
            before = entries(*d.ListView1, true);
            // Entry 1 is selected on opening, so this click has nowhere to move it.
            d.cmdUp->click();
            clickEntry(*d.ListView1, d.ListView1->Count());
            d.cmdDown->click();
            after = entries(*d.ListView1, true);
            // The selection stays on the last entry, so a refused move does not lose it either.
            QCOMPARE(d.ListView1->SelectedItem().Index(), d.ListView1->Count());
            d.cmdOK->click();
        });
        QCOMPARE(after, before);
        QCOMPARE(w.main().strLvTitles, (QStringList{"name", "status", "ext", "FileSize", ""}));
    }

    void hidingEveryColumnLeavesTheListWithoutColumns()
    {
        MainWindowFixture w;
        chooseColumns(w, [](frmSelField &d) {
            // Hiding clears the check but leaves the entry in its place. If hidden entries moved
            // down, clicking 1 to 4 in turn would miss some of the columns.
            for (int i = 1; i <= 4; ++i) {
                clickEntry(*d.ListView1, i);
                d.cmdHide->click();
            }
            d.cmdOK->click();
        });
        // With no columns left, only the end mark remains: one empty string, not an empty list.
        QCOMPARE(w.main().strLvTitles, QStringList{QString()});
        QCOMPARE(w.main().lvListView->ColumnHeadersCount(), 0);
        w.unload();
        // The default "unset" tells a saved empty string from a setting that was not saved at all.
        QCOMPARE(w.settings().getSetting("strLvTitles", QStringLiteral("unset")), QString());
    }

    // Hand-edited settings: a field the field list lacks, fewer widths than names, no end mark.
    void unknownFieldsAndShortListsAreShownAsTheyAre_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("widths");
        // Only the first of the three names has a width, so the other two get 1000. The unknown
        // name is kept as a column and is written back by OK.
        QTest::newRow("unknown field, short widths")
            << columnSettings("name;bogus;FileSize;", "4000;", "1;2;3;")
            << QStringList{"+name:4000", "+bogus:1000", "+FileSize:1000"}
            << QStringList{"name", "bogus", "FileSize", ""}
            << QStringList{"4000", "1000", "1000", ""};
        // The last piece is taken for the end mark whatever it holds, so "name;status" yields the
        // single column name, and status is offered unchecked.
        QTest::newRow("no end mark")
            << columnSettings("name;status", "4000;1000", "1;2") << QStringList{"+name:4000"}
            << QStringList{"name", ""} << QStringList{"4000", ""};
        // An empty setting splits into one empty string, which is the end mark alone, so nothing
        // is checked.
        QTest::newRow("empty") << columnSettings("", "", "") << QStringList{} << QStringList{""}
                               << QStringList{""};
    }
    void unknownFieldsAndShortListsAreShownAsTheyAre()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, widths);
        // The window is loaded later because load reads the settings; they have to be saved before
        // it.
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("strLvTitles", settings.at(0));
        w.settings().saveSetting("strLvTitleWidths", settings.at(1));
        w.settings().saveSetting("strLvTitlePos", settings.at(2));
        w.load();
        QStringList shown;
        chooseColumns(w, [&](frmSelField &d) {
            shown = entries(*d.ListView1, true);
            d.cmdOK->click();
        });
        QCOMPARE(shown.first(checked.size()), checked);
        // Every field of the field list is still offered once.
        QCOMPARE(shown.size(), checked.size() + 17 - int(titles.size() - 1) +
                                   int(titles.contains(QStringLiteral("bogus"))));
        QCOMPARE(w.main().strLvTitles, titles);
        QCOMPARE(w.main().strLvTitleWidths, widths);
        QCOMPARE(w.main().lvListView->ColumnHeadersCount(), int(titles.size() - 1));
    }
};

// The chosen fields are one list, ShowField, which also ends with an empty element. Besides the 17
// fields of the field list, this chooser offers "Location" as an extra entry.
class TestSummaryChooser : public QObject
{
    Q_OBJECT
private:
    using Actor = std::function<void(frmCustomSummary &)>;
    // Takes the window and the prompts separately, so that it serves tests built on
    // MainWindowFixture as well as those built on SummaryFixture. As with the columns, the dialog
    // is answered inside the trigger.
    static void choose(frmMain &main, test::ScriptedPrompts &prompts, const Actor &act,
                       const char *entry = "mnuViewCustomSummry")
    {
        prompts.queueDialog(
            [act](QDialog &dialog) {
                auto &d = static_cast<frmCustomSummary &>(dialog);
                act(d);
                return d.result();
            },
            QStringLiteral("zelvik::frmCustomSummary"));
        main.findChild<QAction *>(QString::fromLatin1(entry))->trigger();
    }

private Q_SLOTS:
    void entriesAreInTheViewMenuAndTheSummaryPaneMenu()
    {
        MainWindowFixture w;
        // The object name is spelt this way in the program; the lookup gives null for any other
        // spelling.
        const QAction *view = w.main().findChild<QAction *>(QStringLiteral("mnuViewCustomSummry"));
        const QAction *pop = w.main().findChild<QAction *>(QStringLiteral("popmnu_txt_custom"));
        QVERIFY(view && pop);
        QCOMPARE(view->text(), QStringLiteral("Custom Summary ..."));
        QCOMPARE(pop->text(), QStringLiteral("Custom Summary"));
        QVERIFY(w.main().mnuView->actions().contains(view));
        QVERIFY(w.main().popmnu_txt->actions().contains(pop));
    }

    void checkedLocationShowsInThePaneAtOnce_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("View menu") << "mnuViewCustomSummry";
        QTest::newRow("summary pane") << "popmnu_txt_custom";
    }
    void checkedLocationShowsInThePaneAtOnce()
    {
        QFETCH(QString, entry);
        SummaryFixture f;
        f.main.lvListView->setSelectedItem(f.main.lvListView->ListItems(f.itemKey(f.a)));
        // Puts the file into the pane before the dialog opens, so there is a summary that can
        // change when OK is clicked.
        f.main.ShowTxt(f.main.lvListView->SelectedItem());
        QVERIFY(!f.main.RTB->toPlainText().contains(QStringLiteral("Location")));
        QStringList shown;
        QString title;
        bool fixed = false;
        choose(
            f.main, f.w.prompts(),
            [&](frmCustomSummary &d) {
                title = d.windowTitle();
                // Equal minimum and maximum sizes mean that the dialog cannot be resized.
                fixed = d.minimumSize() == d.maximumSize() &&
                        !(d.windowFlags() &
                          (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                shown = entries(*d.ListView1, false);
                // "Location" is the last of the 18 entries, so the count serves as its index.
                d.ListView1->ListItems(d.ListView1->Count()).setChecked(true);
                d.cmdOK->click();
            },
            entry.toLatin1().constData());
        QCOMPARE(title, QStringLiteral("Custom Summary"));
        QVERIFY(fixed);
        QCOMPARE(shown, (QStringList{"+name", "+status", "+comments", "ext", "path", "CreateDate",
                                     "ImportDate", "linknum", "type", "author", "subject",
                                     "keywords", "Abstract", "Note", "publisher", "FileModifyDate",
                                     "FileSize", "Location"}));
        QCOMPARE(f.main.ShowField, (QStringList{"name", "status", "comments", "Location", ""}));
        // The test does not call ShowTxt again, so the new line must come from the chooser's OK
        // itself.
        QVERIFY(f.main.RTB->toPlainText().contains(QStringLiteral("Location")));
        f.w.unload();
        QCOMPARE(f.w.settings().getSetting("ShowField"),
                 QStringLiteral("name;status;comments;Location;"));
    }

    void movesKeepCheckStatesAndCancelKeepsTheList()
    {
        MainWindowFixture w;
        QStringList moved;
        choose(w.main(), w.prompts(), [&](frmCustomSummary &d) {
            d.cmdUp->click(); // the first entry: nothing happens
            // Entry 4 is ext, the first unchecked one. Two moves put it at 2, between the checked
            // name and status, and it stays unchecked there.
            clickEntry(*d.ListView1, 4);
            d.cmdUp->click();
            d.cmdUp->click();
            QCOMPARE(d.ListView1->SelectedItem().Index(), 2);
            clickEntry(*d.ListView1, d.ListView1->Count());
            d.cmdDown->click(); // the last entry: nothing happens
            moved = entries(*d.ListView1, false).first(5);
            d.cmdCancel->click();
        });
        QCOMPARE(moved, (QStringList{"+name", "ext", "+status", "+comments", "path"}));
        QCOMPARE(w.main().ShowField, (QStringList{"name", "status", "comments", ""}));

        // The second dialog starts from the list the cancel left alone, so moving name down by one
        // gives status, name, comments.
        choose(w.main(), w.prompts(), [&](frmCustomSummary &d) {
            clickEntry(*d.ListView1, 1);
            d.cmdDown->click();
            d.cmdOK->click();
        });
        QCOMPARE(w.main().ShowField, (QStringList{"status", "name", "comments", ""}));
    }

    void locationAlreadyShownIsNotOfferedTwice()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        // Neither name is one of the 17 fields, so both stand in addition to them and the total is
        // 19. A second "Location" would make it 20.
        w.settings().saveSetting("ShowField", "Location;bogus;");
        w.load();
        QStringList shown;
        choose(w.main(), w.prompts(), [&](frmCustomSummary &d) {
            shown = entries(*d.ListView1, false);
            d.cmdOK->click();
        });
        QCOMPARE(shown.first(2), (QStringList{"+Location", "+bogus"}));
        // Both spellings are counted, since a duplicate would turn up unchecked while the first is
        // checked.
        QCOMPARE(shown.count(QStringLiteral("Location")) + shown.count(QStringLiteral("+Location")),
                 1);
        QCOMPARE(shown.size(), 2 + 17);
        QCOMPARE(w.main().ShowField, (QStringList{"Location", "bogus", ""}));
    }
};

// The test classes use Q_OBJECT in a source file, so the moc output has to be included below,
// after both class definitions.
ZELVIK_TEST(TestColumnChooser)
ZELVIK_TEST(TestSummaryChooser)
#include "tst_choosers.moc"
