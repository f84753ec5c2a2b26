// Keyboard access: every menu entry of the program has a mnemonic of its own within its menu (the
// captions stay as they read), the panes carry accessible names, and Tab moves through the main
// window and the dialogs in reading order.
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "collections/frmSelGp.h"
#include "files/frmUpdate.h"
#include "help/frmHistory.h"
#include "metadata/frmCustomSummary.h"
#include "metadata/frmNewSummary.h"
#include "metadata/frmNote.h"
#include "metadata/frmSearch.h"
#include "metadata/frmSelField.h"
#include "shell/MainFrame.h"
#include "shell/Mnemonics.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/frmLib.h"
#include "store/frmLibCheck.h"
#include "store/frmLibPro.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

using namespace zelvik;
using test::MainWindowFixture;

namespace {

// Captions come back in menu order with their ampersands, so a comparison sees both the wording
// and which letter is marked.
QStringList texts(const QMenu &menu)
{
    QStringList result;
    for (const QAction *action : menu.actions())
        result << action->text();
    return result;
}

// Builds an unparented menu for the table tests; the returned pointer owns it and the menu owns
// its actions. An ampersand in a caption goes in as written, which is how a row sets up a fixed
// mnemonic.
std::unique_ptr<QMenu> menuOf(const QStringList &captions)
{
    auto menu = std::make_unique<QMenu>();
    for (const QString &caption : captions)
        menu->addAction(caption);
    return menu;
}

// What is wrong with the mnemonics of `menu` after it was shown: entries without one, two with
// the same, captions that read differently than `before`.
QStringList mnemonicFaults(const QMenu &menu, const QHash<QAction *, QString> &before)
{
    QStringList faults;
    // Letter to the caption of the entry that used it last, for naming the other party in a
    // collision.
    QHash<QChar, QString> owners;
    for (QAction *action : menu.actions()) {
        // Separators and entries without a caption have nothing to underline, so they are not
        // asked for a mnemonic.
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        const QString where =
            menu.objectName() + u'/' + action->objectName() + u' ' + action->text();
        // Both sides are compared without their markers, since gaining an ampersand is the
        // expected change and only the wording must stay. An action that is not in the hash reads
        // as an empty caption, so one inserted while the menu opened is compared with no text.
        if (withoutMnemonic(action->text()) != withoutMnemonic(before.value(action)))
            faults << where + QStringLiteral(": caption changed from ") + before.value(action);
        const QChar key = mnemonicOf(action->text());
        // The entry is left here, or the null character would be stored as a letter and a second
        // entry without a mnemonic would count as a collision too.
        if (key.isNull()) {
            faults << where + QStringLiteral(": no mnemonic");
            continue;
        }
        if (owners.contains(key))
            faults << where + QStringLiteral(": mnemonic also used by ") + owners.value(key);
        // This replaces an earlier owner. With three entries on F, the second is reported against
        // the first and the third against the second.
        owners.insert(key, action->text());
    }
    return faults;
}

// The widgets Tab reaches in `window`, in the order Tab reaches them.
QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring, so the walk starts behind the window and ends when it comes
    // round to the window again.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // What Tab would skip is left out: widgets of another window, hidden or disabled ones,
        // those without Tab focus and those that pass focus to a proxy. isVisibleTo asks whether
        // the widget would show if the window did, so the chain can also be read from a dialog
        // that was never opened.
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        // A combo box's own line edit is reached with its box.
        if (qobject_cast<QComboBox *>(w->parentWidget()) &&
            static_cast<QComboBox *>(w->parentWidget())->lineEdit() == w)
            continue;
        if (!chain.contains(w))
            chain << w;
    }
    return chain;
}

// Pairs of consecutive Tab stops where the second lies before the first in reading order: above
// it (its top above the first's), or on the same line and to the left.
QStringList readingOrderFaults(QWidget *window)
{
    QStringList faults;
    const QList<QWidget *> chain = tabChain(window);
    // Unnamed widgets are reported by class name, so a fault still says something about both ends.
    const auto name = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    // Neighbours are compared, starting with the second stop. An empty chain or a single stop
    // therefore gives no fault, and a caller that needs Tab stops has to check for them itself.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        // Both rectangles are in window coordinates; positions relative to different parents could
        // not be compared.
        const QRect a(chain[i - 1]->mapTo(window, QPoint(0, 0)), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(window, QPoint(0, 0)), chain[i]->size());
        // Same line means the vertical extents overlap, not that the tops agree. With a at top 10
        // and height 20, its bottom is 29: b at top 15 shares the line, b at top 29 or lower
        // starts a new one.
        const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
        // On a shared line only the left edges count, so a taller box whose top lies a few pixels
        // above its left neighbour is no fault. On different lines only the tops count, and a jump
        // back to the left edge is fine.
        const bool before = sameLine ? b.left() < a.left() : b.top() < a.top();
        if (before)
            faults << name(chain[i - 1]) + QStringLiteral(" -> ") + name(chain[i]);
    }
    return faults;
}

} // namespace

// Runs assignMnemonics on small made-up menus first, where the exact letter can be stated, then on
// the real menus, where only the rules are checked: a letter for each captioned entry, no letter
// twice, wording unchanged.
class TestMnemonics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assignsFreeLetters_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expected");
        // Both captions start with O. The first entry takes it, and the second goes on to its next
        // word start, the T, before any letter inside a word is tried.
        QTest::newRow("word starts first")
            << QStringList{QStringLiteral("Open Library ..."), QStringLiteral("Open Temporary")}
            << QStringList{QStringLiteral("&Open Library ..."), QStringLiteral("Open &Temporary")};
        // Restore has a single word start and Rename already holds R, so the search goes on inside
        // the word and stops at e.
        QTest::newRow("then any letter")
            << QStringList{QStringLiteral("Rename"), QStringLiteral("Restore")}
            << QStringList{QStringLiteral("&Rename"), QStringLiteral("R&estore")};
        // The fixed C stands below Close, yet Close must not get it. Fixed letters therefore have
        // to be gathered from the whole menu before the first free one is handed out.
        QTest::newRow("fixed ones are kept and avoided, whatever their place")
            << QStringList{QStringLiteral("Close"), QStringLiteral("&Copy")}
            << QStringList{QStringLiteral("C&lose"), QStringLiteral("&Copy")};
        QTest::newRow("case does not make a letter free")
            << QStringList{QStringLiteral("&about"), QStringLiteral("About")}
            << QStringList{QStringLiteral("&about"), QStringLiteral("A&bout")};
        // A doubled ampersand shows as a plain one and marks nothing, so the first entry still
        // needs a letter and takes m. That leaves i for Mine, whose M counts as the same letter.
        QTest::newRow("an escaped ampersand is text")
            << QStringList{QStringLiteral("&& more"), QStringLiteral("Mine")}
            << QStringList{QStringLiteral("&& &more"), QStringLiteral("M&ine")};
        QTest::newRow("fixed ones that collide stay as written")
            << QStringList{QStringLiteral("&Refresh"), QStringLiteral("&Rename")}
            << QStringList{QStringLiteral("&Refresh"), QStringLiteral("&Rename")};
        // The fixed entries hold G and O, the two letters that go consists of, so its caption
        // stays unmarked rather than doubling one.
        QTest::newRow("nothing left: no mnemonic")
            << QStringList{QStringLiteral("&Go"), QStringLiteral("&oh"), QStringLiteral("go")}
            << QStringList{QStringLiteral("&Go"), QStringLiteral("&oh"), QStringLiteral("go")};
        // V and H are gone when V.2 has its turn; the dot is passed over and the digit gets the
        // marker.
        QTest::newRow("digits count, punctuation does not")
            << QStringList{QStringLiteral("VHH"), QStringLiteral("HS"), QStringLiteral("V.2")}
            << QStringList{QStringLiteral("&VHH"), QStringLiteral("&HS"), QStringLiteral("V.&2")};
    }
    void assignsFreeLetters()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expected);
        auto menu = menuOf(captions);
        assignMnemonics(menu.get());
        QCOMPARE(texts(*menu), expected);
        // Again: nothing moves.
        assignMnemonics(menu.get());
        QCOMPARE(texts(*menu), expected);
    }

    void keysStayWhileTheMenuChanges()
    {
        auto menu = menuOf({QStringLiteral("New Note"), QStringLiteral("Next")});
        assignMnemonics(menu.get());
        // New Note takes N as the first entry; Next finds N used and moves to its second letter.
        QCOMPARE(texts(*menu), (QStringList{QStringLiteral("&New Note"), QStringLiteral("N&ext")}));
        // An entry shown for another node arrives in front: the others keep their keys.
        QAction *fixed = new QAction(QStringLiteral("&Open"), menu.get());
        // Put in front on purpose: choosing afresh from the top would be free to give the later
        // entries other letters, while keeping earlier choices leaves N and e where they are.
        menu->insertAction(menu->actions().constFirst(), fixed);
        // N belongs to New Note by now, so this entry gets the T of its second word.
        QAction *later = menu->addAction(QStringLiteral("Note text"));
        assignMnemonics(menu.get());
        QCOMPARE(texts(*menu),
                 (QStringList{QStringLiteral("&Open"), QStringLiteral("&New Note"),
                              QStringLiteral("N&ext"), QStringLiteral("Note &text")}));
        // A fixed caption taking a chosen letter wins it; the entry that had it moves on.
        fixed->setText(QStringLiteral("Ne&xt page"));
        assignMnemonics(menu.get());
        // The other entries hold N, e and t. The x written into the first caption is none of
        // these, so the three come out as before.
        QCOMPARE(texts(*menu),
                 (QStringList{QStringLiteral("Ne&xt page"), QStringLiteral("&New Note"),
                              QStringLiteral("N&ext"), QStringLiteral("Note &text")}));
        // A caption its owner changes gets a letter of its new text.
        later->setText(QStringLiteral("Hide"));
        assignMnemonics(menu.get());
        // The new text replaces the marked caption, and with it the old t. H is free in this menu
        // and starts the word, so it is chosen.
        QCOMPARE(later->text(), QStringLiteral("&Hide"));
    }

    // The whole program: each of its menus, shown as a user opens it, then checked entry by entry.
    void everyMenuOfTheProgram()
    {
        MainWindowFixture w;
        w.addLibrary(QStringLiteral("papers.mdb"));
        // Owned here and declared after the window, so the assigner is destroyed at the end of
        // this test, before the window whose menus it served.
        std::unique_ptr<QObject> assigner(installMnemonicAssigner(qApp));
        QList<QMenu *> menus = w.frame().findChildren<QMenu *>();
        // Two known menus must be among those found. Without this an empty or partial search would
        // leave nothing to check and the test would pass.
        QVERIFY(menus.contains(w.frame().popmnu_im));
        QVERIFY(menus.contains(w.main().mnuFile));
        QStringList faults;
        for (QMenu *menu : std::as_const(menus)) {
            // The captions are noted before the popup because opening the menu is what changes
            // them.
            QHash<QAction *, QString> before;
            for (QAction *action : menu->actions())
                before.insert(action, action->text());
            // popup returns at once, unlike exec, so the test can look at the open menu and then
            // hide it.
            menu->popup(QPoint(0, 0));
            QVERIFY(menu->isVisible());
            faults << mnemonicFaults(*menu, before);
            menu->hide();
        }
        // Faults of all menus are gathered first, so one run lists them together instead of
        // stopping at the first menu.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

// Checks the main window and the dialogs as someone without a mouse meets them. Order and
// reachability are read from the focus chain through tabChain; a real key press is sent only for
// the toolbar.
class TestKeyboardAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panesHaveAccessibleNames_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("name");
        QTest::newRow("tree") << QStringLiteral("tree") << QStringLiteral("Library tree");
        QTest::newRow("list, icons") << QStringLiteral("icons") << QStringLiteral("Item list");
        QTest::newRow("list, details") << QStringLiteral("details") << QStringLiteral("Item list");
        QTest::newRow("filter box") << QStringLiteral("filter") << QStringLiteral("Filter");
        // The line edit inside the filter box is a widget of its own and holds the focus while
        // typing, so it is checked apart from the box.
        QTest::newRow("filter's text") << QStringLiteral("filterEdit") << QStringLiteral("Filter");
        QTest::newRow("summary pane") << QStringLiteral("summary") << QStringLiteral("Summary");
    }
    void panesHaveAccessibleNames()
    {
        QFETCH(QString, pane);
        QFETCH(QString, name);
        MainWindowFixture w;
        frmMain &m = w.main();
        // Row tags are turned into widgets here because the widgets exist only once the fixture
        // has built its window. A tag that is not in the map gives null and fails the check below.
        const QHash<QString, QWidget *> panes = {
            {QStringLiteral("tree"), m.tvTreeView->view()},
            {QStringLiteral("icons"), m.lvListView->iconView()},
            {QStringLiteral("details"), m.lvListView->detailsView()},
            {QStringLiteral("filter"), m.filter},
            {QStringLiteral("filterEdit"), m.filter->lineEdit()},
            {QStringLiteral("summary"), m.RTB},
        };
        QWidget *widget = panes.value(pane);
        QVERIFY(widget);
        QCOMPARE(widget->accessibleName(), name);
        // The wording of the description is left open; it only has to be there.
        QVERIFY(!widget->accessibleDescription().isEmpty());
    }

    void mainWindowTabsThroughThePanesInOrder()
    {
        MainWindowFixture w;
        frmMain &m = w.main();
        const QList<QWidget *> chain = tabChain(&w.frame());
        const QList<QWidget *> panes = {
            m.tvTreeView->view(), m.filter, m.lvListView->view(), m.cb1, m.cmdGo, m.RTB};
        // The item drop-down and Go take part only while the summary shows an item.
        QVERIFY(!m.cb1->isEnabled() || chain.contains(m.cb1));
        // Starting at -1 lets the first pane sit at index 0. With panes found at 4, 7 and 9, last
        // goes -1, 4, 7, 9.
        qsizetype last = -1;
        for (QWidget *pane : panes) {
            const qsizetype at = chain.indexOf(pane);
            if (at < 0 && (pane == m.cb1 || pane == m.cmdGo))
                continue;
            // A pane that is not in the chain has index -1, which is never above last, so a
            // missing pane fails here as well as a misplaced one.
            QVERIFY2(at > last, qPrintable(pane->objectName() + QStringLiteral(" out of order")));
            last = at;
        }
    }

    // The toolbar's commands, some of them on no menu, are reached with Tab and pressed with
    // Space.
    void toolbarCommandsByKeyboard()
    {
        MainWindowFixture w;
        QToolBar *bar = w.main().tbToolBar;
        const QList<QWidget *> chain = tabChain(&w.frame());
        QStringList unreachable;
        QAction *arrange = nullptr;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            QWidget *button = bar->widgetForAction(action);
            // An action without a widget of its own counts as unreachable, just like a button that
            // Tab passes by.
            if (!button || !chain.contains(button))
                unreachable << action->objectName();
            if (action->objectName() == QLatin1String("VVV"))
                arrange = action;
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u' ')));
        // Found only among the visible actions, since the loop skips hidden ones before it
        // compares names. A hidden VVV would fail here.
        QVERIFY(arrange);
        QSignalSpy triggered(arrange, &QAction::triggered);
        QWidget *button = bar->widgetForAction(arrange);
        button->setFocus();
        // keyClick sends the press and the release, and the button fires on the release. The count
        // below must be exactly one for the pair.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(triggered.count(), 1);
    }

    void dialogsTabInReadingOrder_data()
    {
        QTest::addColumn<QString>("dialog");
        // The row name is also the key by which the test picks the dialog to build.
        for (const char *name :
             {"frmLib", "frmSearch", "frmSelField", "frmCustomSummary", "frmLibPro", "frmLibCheck",
              "frmSelGp", "frmHistory", "frmNewSummary", "frmNote", "frmUpdate"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dialogsTabInReadingOrder()
    {
        QFETCH(QString, dialog);
        MainWindowFixture w;
        frmMain &m = w.main();
        const qint16 lib = w.addLibrary(QStringLiteral("papers.mdb"));
        // Local copies of the four lists, so nothing a field dialog does to them reaches the main
        // window's own.
        QStringList titles = m.strLvTitles, widths = m.strLvTitleWidths,
                    positions = m.strLvTitlePos, fields = m.ShowField;
        // Declared after the fixture and so destroyed before it. A dialog with the main window as
        // parent is then deleted here and leaves its parent, rather than being deleted a second
        // time by it.
        std::unique_ptr<QWidget> window;
        if (dialog == QLatin1String("frmLib")) {
            window = std::make_unique<frmLib>(&m);
        } else if (dialog == QLatin1String("frmSearch")) {
            frmSearch::Context context{m.libraries(), *m.tvTreeView, [lib] { return lib; },
                                       [&m]() -> std::unique_ptr<db::Recordset> & { return m.rs; }};
            window = std::make_unique<frmSearch>(context, &m);
        } else if (dialog == QLatin1String("frmSelField")) {
            window = std::make_unique<frmSelField>(titles, widths, positions, m.fieldList, &m);
        } else if (dialog == QLatin1String("frmCustomSummary")) {
            window = std::make_unique<frmCustomSummary>(fields, m.fieldList, &m);
        } else if (dialog == QLatin1String("frmLibPro")) {
            // Kept under its own type until LibIdx is set, as the QWidget pointer gives no access
            // to that member.
            auto pro = std::make_unique<frmLibPro>(m.libraries(), &m);
            pro->LibIdx = lib;
            window = std::move(pro);
        } else if (dialog == QLatin1String("frmLibCheck")) {
            auto check = std::make_unique<frmLibCheck>(m.libraries(), &m);
            check->LibIdx = lib;
            window = std::move(check);
        } else if (dialog == QLatin1String("frmSelGp")) {
            window = std::make_unique<frmSelGp>(*m.tvTreeView, m.libraries(), &m);
        } else if (dialog == QLatin1String("frmNewSummary")) {
            // A child window of the frame when in use; on its own here.
            window = std::make_unique<frmNewSummary>(m.libraries(), nullptr, nullptr);
        } else if (dialog == QLatin1String("frmNote")) {
            window = std::make_unique<frmNote>(m.libraries(), QString(), nullptr, &m);
        } else if (dialog == QLatin1String("frmUpdate")) {
            window = std::make_unique<frmUpdate>(
                m.libraries().Connection(lib), m.libraries().Path(lib),
                [] { return static_cast<db::Recordset *>(nullptr); }, QStringList{}, &m);
        } else {
            // Names matched by no branch end up here, so a row added to the table needs a branch
            // of its own or it will test frmHistory again.
            window = std::make_unique<frmHistory>(&m);
        }
        // Laid out as shown, without showing (showing some of them starts their work).
        window->setAttribute(Qt::WA_DontShowOnScreen);
        // Polishing applies the style and fonts, which the size hint on the next line depends on.
        window->ensurePolished();
        window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()));
        // A layout normally places its children when the window is shown. Activating it does so
        // now; otherwise the positions compared below would not be those of the laid-out dialog.
        if (window->layout())
            window->layout()->activate();
        const QStringList faults = readingOrderFaults(window.get());
        // Without Tab stops there are no pairs to compare and faults would be empty, so that case
        // is ruled out separately.
        QVERIFY2(!tabChain(window.get()).isEmpty(), "nothing to reach with Tab");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    }
};

ZELVIK_TEST(TestMnemonics)
ZELVIK_TEST(TestKeyboardAccess)
#include "tst_keyboard.moc"
