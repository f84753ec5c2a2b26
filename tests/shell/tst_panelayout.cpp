// The main window's layout and view options driven through the real window offscreen: the
// clamps of the divider positions (in twips), dragging, the arrangement buttons, showing and
// hiding the tree and the bars, the summary font and the frame's title.
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "shell/controls/Twips.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

using namespace zelvik;
using zelvik::test::MainWindowFixture;

namespace {
// Looks the action up by object name among the toolbar's children, so the key must match the name
// exactly. An unknown key gives null, which is why arrangementButtons verifies all three keys
// before it uses them.
QAction *toolButton(const MainWindowFixture &w, const char *key)
{
    return w.main().tbToolBar->findChild<QAction *>(QString::fromLatin1(key));
}

// Searches the whole main window by object name, so menu entries and popup entries are reached
// alike. The warning puts the missing name into the log, because a null result alone would not
// tell which entry a failing test wanted.
QAction *entry(const MainWindowFixture &w, const char *name)
{
    QAction *action = w.main().findChild<QAction *>(QString::fromLatin1(name));
    if (!action)
        qWarning("no action %s", name);
    return action;
}

// findChild descends through all levels, so a pane is found whichever splitter holds it at the
// moment.
QWidget *pane(const MainWindowFixture &w, const char *name)
{
    return w.main().findChild<QWidget *>(QString::fromLatin1(name));
}

// The host's geometry the layout works with, in twips: width, and the panes' top and height.
struct Frame
{
    // Kept as doubles because they are compared with X1() and X2(), which carry fractions of a
    // twip.
    double width, top, height;
};
// The top is the outer splitter's origin mapped into the main window, so a bar shown above the
// panes counts into it. The result is a snapshot: take it again after a resize or after a bar is
// shown or hidden.
Frame frameOf(frmMain &m)
{
    QSplitter *outer = m.paneLayout().outerSplitter();
    return {double(pixelsToTwipsX(m.width(), &m)),
            double(pixelsToTwipsY(outer->mapTo(&m, QPoint(0, 0)).y(), &m)),
            double(pixelsToTwipsY(outer->height(), &m))};
}

// Presses a splitter handle, moves it by `offset` pixels and releases it.
void drag(QSplitterHandle *handle, QPoint offset)
{
    // Both points are in the handle's own coordinates. The events go out through sendEvent, which
    // delivers them before it returns, so a caller can read the new position straight after the
    // drag.
    const QPoint start = handle->rect().center();
    const QPoint end = start + offset;
    // The global position matters as much as the local one: QSplitterHandle remembers the press
    // offset inside the handle and works out each move from the global point.
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // A move has no button of its own, hence NoButton, but the held buttons must include the left
    // one, or the handle ignores the event.
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}
} // namespace

// Each test builds its own MainWindowFixture, so no setting leaks from one to the next. Where
// stored values matter the fixture is created Deferred, the settings are saved, and then load()
// reads them; values written back are checked after unload().
class TestPaneLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Stored positions are clamped by the first layout, and the clamped values are written back.
    // The expected X2 is given relative to a reference: the panes' top (VHH low), their bottom
    // (VHH high), the window's right edge (VVV high) or nothing (an absolute value).
    void storedPositionsAreClamped_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<QString>("x1From");
        QTest::addColumn<double>("expectedX1");
        QTest::addColumn<QString>("x2From");
        QTest::addColumn<double>("expectedX2");
        // Neighbouring dividers and the window's edges stay 500 twips apart: X1 rises from 0 to
        // 500, and X2 then to 500 + 500 = 1000.
        QTest::newRow("VVV zeros") << 1 << 0.0 << 0.0 << "" << 500.0 << "" << 1000.0;
        // In "VHH" X2 is a vertical position measured from the window's top, so its lower limit is
        // the panes' top plus 500 and does not depend on X1.
        QTest::newRow("VHH zeros") << 0 << 0.0 << 0.0 << "" << 500.0 << "top" << 500.0;
        // The gaps are kept from the right edge as well. With a width of 12000 twips, X2 comes
        // down to 11500 and X1 to 11000.
        QTest::newRow("VVV beyond the right edge")
            << 1 << 99999.0 << 99999.0 << "right" << -1000.0 << "right" << -500.0;
        // X1 wins when the two conflict: it stays at 3000, and X2 is pushed from 1000 to 3000 +
        // 500.
        QTest::newRow("VVV second divider left of the first")
            << 1 << 3000.0 << 1000.0 << "" << 3000.0 << "" << 3500.0;
        QTest::newRow("VHH below the bottom")
            << 0 << 4000.0 << 99999.0 << "" << 4000.0 << "bottom" << -500.0;
        QTest::newRow("VHH negative") << 0 << -700.0 << -700.0 << "" << 500.0 << "top" << 500.0;
        // Fractions must survive loading and saving unrounded. The row needs a window at least
        // 6500.25 twips wide, or the right-hand clamp would move X2.
        QTest::newRow("inside the clamps")
            << 1 << 2500.5 << 6000.25 << "" << 2500.5 << "" << 6000.25;
    }
    void storedPositionsAreClamped()
    {
        QFETCH(int, arrangement);
        QFETCH(double, x1);
        QFETCH(double, x2);
        QFETCH(QString, x1From);
        QFETCH(double, expectedX1);
        QFETCH(QString, x2From);
        QFETCH(double, expectedX2);
        // Deferred keeps the window from loading until the settings below are in place; saved
        // after the load, they would miss the first layout, which is what is tested here.
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("ViewStyle", QString::number(arrangement));
        w.settings().saveNumber("X1", x1);
        w.settings().saveNumber("X2", x2);
        w.load();
        frmMain &m = w.main();
        const Frame f = frameOf(m);
        // An empty name falls through to 0, which makes the expected number in that row an
        // absolute position.
        const auto reference = [&f](const QString &from) {
            return from == u"top"      ? f.top
                   : from == u"bottom" ? f.top + f.height
                   : from == u"right"  ? f.width
                                       : 0.0;
        };
        QCOMPARE(m.paneLayout().X1(), reference(x1From) + expectedX1);
        QCOMPARE(m.paneLayout().X2(), reference(x2From) + expectedX2);
        // The tree pane shows the clamped width.
        QCOMPARE(pane(w, "picLeft")->width(),
                 twipsToPixelsX(int(std::lround(m.paneLayout().X1())), &m));
        w.unload();
        // The default of -1 can't be mistaken for a stored position, since the clamps keep X1 at
        // 500 or more; a key that was never written therefore fails the comparison.
        QCOMPARE(w.settings().getNumber("X1", -1), m.paneLayout().X1());
        QCOMPARE(w.settings().getNumber("X2", -1), m.paneLayout().X2());
    }

    // A window far smaller than the clamps need: nothing breaks, the positions stay inside it.
    void tinyWindowKeepsPositionsInside()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("ViewStyle", "1");
        w.load();
        w.frame().resize(60, 40);
        // The resize is asked of the outer frame, and the main window inside follows through
        // events, so its width is polled. The 400 pixels are just an upper bound that shows the
        // shrinking has arrived.
        QTRY_VERIFY(w.main().width() < 400);
        frmMain &m = w.main();
        const Frame f = frameOf(m);
        const PaneLayout &layout = m.paneLayout();
        // The two limits are checked apart because they may cross in so small a window: at a width
        // of 900 twips X2 is at most 400 while X1 is still at least 500.
        QVERIFY(layout.X1() >= 500);
        // The last clamps of "VVV" hold whatever the size: X2 at most W - 500, X1 at least 500.
        QVERIFY(layout.X2() <= f.width - 500);
        // Switching the arrangement and hiding and showing the tree recompute the sizes while
        // there is no room for them. No exact result is expected, only that the splitter reports
        // no negative size.
        toolButton(w, "VHH")->trigger();
        toolButton(w, "HS")->trigger();
        toolButton(w, "HS")->trigger();
        for (int size : layout.outerSplitter()->sizes())
            QVERIFY(size >= 0);
    }

    // Dragging the second divider of "VHH" far below the bottom stops it 500 twips above it.
    void secondDividerStopsAboveTheBottom()
    {
        MainWindowFixture w;
        frmMain &m = w.main();
        // A plain fixture starts in "VHH", where the second divider belongs to the inner splitter.
        // The handle fetched next depends on that.
        QCOMPARE(m.paneLayout().arrangement(), 0);
        // Handle 0 of a QSplitter is hidden and can't be dragged; handle 1 is the divider between
        // the first two widgets.
        QSplitterHandle *handle = m.paneLayout().innerSplitter()->handle(1);
        drag(handle, QPoint(0, 5000));
        const Frame f = frameOf(m);
        QCOMPARE(m.paneLayout().X2(), f.top + f.height - 500);
        // X2 stands for the top edge of the handle, not its middle, so the widget's position is
        // compared with no correction for the handle's width.
        QCOMPARE(handle->mapTo(&m, QPoint(0, 0)).y(),
                 twipsToPixelsY(int(std::lround(f.top + f.height - 500)), &m));
        // Dragging the first divider keeps the second where it is.
        drag(m.paneLayout().outerSplitter()->handle(1), QPoint(40, 0));
        QCOMPARE(m.paneLayout().X2(), f.top + f.height - 500);
    }

    // Both arrangement buttons reset the dividers instead of keeping the earlier positions. At a
    // width of 9000 twips "VVV" gives 3000 and 6000; "VHH" gives 3000 and half the window's
    // height.
    void arrangementButtons()
    {
        MainWindowFixture w;
        frmMain &m = w.main();
        QVERIFY(toolButton(w, "VHH") && toolButton(w, "VVV") && toolButton(w, "HS"));
        const double width = pixelsToTwipsX(m.width(), &m);
        // This is the height of the whole window with its bars, unlike the panes' height in
        // frameOf, because X2 in "VHH" is counted from the window's top.
        const double height = pixelsToTwipsY(m.height(), &m);
        toolButton(w, "VVV")->trigger();
        QCOMPARE(m.paneLayout().arrangement(), 1);
        // In "VVV" the three panes lie side by side in the outer splitter, so its handle 2 is the
        // second divider here; in "VHH" that role falls to the inner splitter.
        QCOMPARE(m.paneLayout().outerSplitter()->count(), 3);
        QCOMPARE(m.paneLayout().X1(), width / 3);
        QCOMPARE(m.paneLayout().X2(), width * 2 / 3);
        QCOMPARE(m.paneLayout().outerSplitter()->handle(2)->mapTo(&m, QPoint(0, 0)).x(),
                 twipsToPixelsX(int(std::lround(width * 2 / 3)), &m));
        toolButton(w, "VHH")->trigger();
        QCOMPARE(m.paneLayout().arrangement(), 0);
        QCOMPARE(m.paneLayout().X1(), width / 3);
        QCOMPARE(m.paneLayout().X2(), height / 2);
        // The summary pane begins right below the divider, so taking the handle's width off the
        // pane's top gives the top of the handle, which is where X2 lies.
        QCOMPARE(pane(w, "picRight")->mapTo(&m, QPoint(0, 0)).y() -
                     m.paneLayout().innerSplitter()->handleWidth(),
                 twipsToPixelsY(int(std::lround(height / 2)), &m));
        w.unload();
        QCOMPARE(w.settings().getSetting("ViewStyle"), QStringLiteral("0"));
        QCOMPARE(w.settings().getNumber("X2", 0), height / 2);
    }

    // "HS" twice restores the tree's width, also when the arrangement changed in between.
    void hideAndShowTree_data()
    {
        // An empty value means that no button is pressed between hiding and showing.
        QTest::addColumn<QString>("between");
        QTest::newRow("plain") << "";
        QTest::newRow("arrangement changed") << "VVV";
    }
    void hideAndShowTree()
    {
        QFETCH(QString, between);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("X1", "3000");
        w.load();
        frmMain &m = w.main();
        QWidget *tree = pane(w, "picLeft");
        // The real width in pixels is the reference, not the stored 3000 twips, because the
        // conversion to pixels may round.
        const int before = tree->width();
        // The first press narrows the tree to the minimum of 500 twips instead of hiding the
        // widget, and keeps the old width in rememberedTreeWidth for the second press.
        toolButton(w, "HS")->trigger();
        QCOMPARE(m.paneLayout().X1(), 500.0);
        QCOMPARE(tree->width(), twipsToPixelsX(500, &m));
        QCOMPARE(m.paneLayout().rememberedTreeWidth(), qint16(pixelsToTwipsX(before, &m)));
        // "VVV" sets X1 to a third of the width, so the second press must restore the remembered
        // width and not the position it finds.
        if (!between.isEmpty())
            toolButton(w, between.toLatin1().constData())->trigger();
        // Read after the possible switch, which moves X2 itself; from here on, showing the tree
        // must leave it alone.
        const double secondDivider = m.paneLayout().X2();
        toolButton(w, "HS")->trigger();
        // Zero marks that no width is remembered, so the next press would hide the tree again.
        QCOMPARE(m.paneLayout().rememberedTreeWidth(), qint16(0));
        QCOMPARE(tree->width(), before);
        QCOMPARE(m.paneLayout().X1(), double(pixelsToTwipsX(before, &m)));
        QCOMPARE(m.paneLayout().X2(), secondDivider);
    }

    // Hiding the toolbar: in "VVV" every pane moves up by its height and grows by as much; in
    // "VHH" the list pane grows upward and the second divider and summary pane stay.
    void toolbarSwitch_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::newRow("VVV") << 1;
        QTest::newRow("VHH") << 0;
    }
    void toolbarSwitch()
    {
        QFETCH(int, arrangement);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("ViewStyle", QString::number(arrangement));
        w.settings().saveSetting("X1", "3000");
        // The same setting is a horizontal position in "VVV" and a vertical one in "VHH", so each
        // arrangement gets a value that fits its direction.
        w.settings().saveSetting("X2", arrangement == 1 ? "8000" : "4000");
        w.load();
        frmMain &m = w.main();
        QAction *toolbar = entry(w, "mnuViewToolbar");
        QVERIFY(toolbar && toolbar->isChecked());
        QVERIFY(entry(w, "mnuViewStatusBar")->isChecked());
        QWidget *list = pane(w, "picCenter");
        QWidget *summary = pane(w, "picRight");
        const int barHeight = m.tbToolBar->height();
        // Positions are mapped to the main window because in "VHH" the list and summary panes sit
        // in the inner splitter, whose own origin moves when the toolbar goes.
        const QRect listBefore(list->mapTo(&m, QPoint(0, 0)), list->size());
        const QRect summaryBefore(summary->mapTo(&m, QPoint(0, 0)), summary->size());
        toolbar->trigger();
        QVERIFY(!toolbar->isChecked());
        QVERIFY(m.tbToolBar->isHidden());
        // The layout reacts to the hidden toolbar through events. Waiting until the panes reach
        // the top edge is needed before the new rectangles are read, or they would still show the
        // old geometry.
        QTRY_COMPARE(m.paneLayout().outerSplitter()->mapTo(&m, QPoint(0, 0)).y(), 0);
        const QRect listAfter(list->mapTo(&m, QPoint(0, 0)), list->size());
        const QRect summaryAfter(summary->mapTo(&m, QPoint(0, 0)), summary->size());
        QCOMPARE(listAfter.top(), listBefore.top() - barHeight);
        // The same bottom with a higher top means the pane grew by the toolbar's height: with a
        // bar of 30 pixels the top goes from 30 to 0 and the height gains 30.
        QCOMPARE(listAfter.bottom(), listBefore.bottom());
        if (arrangement == 1) {
            QCOMPARE(summaryAfter.top(), summaryBefore.top() - barHeight);
            QCOMPARE(summaryAfter.height(), summaryBefore.height() + barHeight);
        } else {
            QCOMPARE(summaryAfter, summaryBefore);
            // X2 is measured from the window's top and not from the panes' top, so it keeps its
            // value although the panes now start higher.
            QCOMPARE(m.paneLayout().X2(), 4000.0);
        }
        toolbar->trigger();
        QVERIFY(toolbar->isChecked());
        QVERIFY(!m.tbToolBar->isHidden());

        QAction *statusBar = entry(w, "mnuViewStatusBar");
        statusBar->trigger();
        // isHidden tells whether the widget itself was hidden, so the check does not depend on its
        // parents being shown.
        QVERIFY(m.sbMain->isHidden());
        statusBar->trigger();
        QVERIFY(!m.sbMain->isHidden());
    }

    // "&Set Font" and the summary pane's "Set Font": the dialog preset with RTB's font; a choice
    // (a font that does not exist too) goes to RTB and iFont, written at the unload; Cancel
    // changes nothing.
    void setFont_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("expected");
        // The expected text is name, size and bold flag, each closed by a semicolon. The size has
        // no needless zeros: 9.75 stays as it is, while 12.0 in the next row becomes "12".
        QTest::newRow("view menu") << "mnuViewSetFont"
                                   << "DejaVu Sans" << 9.75 << true << "DejaVu Sans;9.75;True;";
        QTest::newRow("summary menu")
            << "popmnu_txt_font"
            << "DejaVu Serif" << 12.0 << false << "DejaVu Serif;12;False;";
        QTest::newRow("no such font")
            << "mnuViewSetFont"
            << "No Such Font Qz" << 11.0 << false << "No Such Font Qz;11;False;";
        QTest::newRow("cancelled") << "mnuViewSetFont"
                                   << "" << 0.0 << false << "";
    }
    void setFont()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(QString, expected);
        MainWindowFixture w;
        frmMain &m = w.main();
        const QFont before = m.RTB->font();
        // An empty family in the row stands for Cancel, which the prompt reports as no value at
        // all.
        if (family.isEmpty())
            w.prompts().queueFont(std::nullopt);
        else
            w.prompts().queueFont(FontChoice{family, size, bold});
        QAction *action = entry(w, entryName.toLatin1().constData());
        QVERIFY(action);
        action->trigger();
        QCOMPARE(w.prompts().records().size(), 1);
        const test::PromptRecord &shown = w.prompts().records().constFirst();
        QCOMPARE(shown.kind, QStringLiteral("font"));
        QCOMPARE(shown.font.name, before.family());
        QCOMPARE(shown.font.size, before.pointSizeF());
        QCOMPARE(shown.font.bold, before.bold());
        QCOMPARE(m.iFont, expected);
        if (family.isEmpty()) {
            QCOMPARE(m.RTB->font(), before);
        } else {
            // QFont::family returns the family that was asked for, not the one Qt draws with, so
            // this also holds for the row whose font is not installed.
            QCOMPARE(m.RTB->font().family(), family);
            QCOMPARE(m.RTB->font().pointSizeF(), size);
            QCOMPARE(m.RTB->font().bold(), bold);
        }
        w.unload();
        QCOMPARE(w.settings().getSetting("Font"), expected);
    }

    // A stored font that does not exist: the summary pane keeps its name and size (Qt draws
    // with a substitute) and "&Set Font" offers it as it is.
    void storedFontThatDoesNotExist()
    {
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("Font", "No Such Font Qz;11.25;True;");
        w.load();
        frmMain &m = w.main();
        QCOMPARE(m.RTB->font().family(), QStringLiteral("No Such Font Qz"));
        QCOMPARE(m.RTB->font().pointSizeF(), 11.25);
        // Cancelling the dialog leaves iFont untouched, so the last check compares it with the
        // stored text itself.
        w.prompts().queueFont(std::nullopt);
        entry(w, "mnuViewSetFont")->trigger();
        QCOMPARE(w.prompts().records().constLast().font.name, QStringLiteral("No Such Font Qz"));
        QCOMPARE(m.iFont, QStringLiteral("No Such Font Qz;11.25;True;"));
    }

    void beauty_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("typed") << "My shelf";
        QTest::newRow("cancelled empties the caption") << "";
    }
    // The prompt returns an empty string on Cancel, the same as for an emptied field, so
    // cancelling clears the title, the frame's Tag and the stored setting instead of keeping "Old
    // title".
    void beauty()
    {
        QFETCH(QString, answer);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        w.settings().saveSetting("beauty", "Old title");
        w.load();
        w.prompts().queueInput(answer);
        entry(w, "mnuViewBeauty")->trigger();
        const test::PromptRecord &shown = w.prompts().records().constLast();
        QCOMPARE(shown.kind, QStringLiteral("input"));
        QCOMPARE(shown.title, QStringLiteral("Beauty"));
        QCOMPARE(shown.text, QStringLiteral("Input Beauty:"));
        QCOMPARE(shown.defaultText, QStringLiteral("Old title"));
        QCOMPARE(w.frame().windowTitle(), answer);
        QCOMPARE(w.frame().Tag(), answer);
        w.unload();
        QCOMPARE(w.settings().getSetting("beauty"), answer);
    }

    // Checks the relative order only, so other entries may stand between the listed ones. A
    // missing caption has index -1, which is never greater than the last position, and fails as
    // well.
    void viewMenuOrder()
    {
        MainWindowFixture w;
        QStringList captions;
        for (QAction *action : w.main().mnuView->actions()) {
            if (!action->isSeparator())
                captions << action->text();
        }
        const QStringList mine = {"&Toolbar",       "Status &Bar", "&Set Font",
                                  "Arrange &Icons", "&Refresh",    "Beauty"};
        qsizetype last = -1;
        for (const QString &caption : mine) {
            const qsizetype at = captions.indexOf(caption);
            QVERIFY2(at > last, qPrintable(caption));
            last = at;
        }
        // An action without a tooltip of its own reports its text instead, so a blank one has to
        // be set on purpose; trimming lets a tip made of spaces count as blank.
        QCOMPARE(toolButton(w, "VHH")->toolTip().trimmed(), QString());
    }
};

ZELVIK_TEST(TestPaneLayout)
#include "tst_panelayout.moc"
