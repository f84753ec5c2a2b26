// frmMain's keyboard and accessibility part: names that assistive technology reads for the four
// panes, and the toolbar's buttons in the Tab order (some of its commands, "VHH", "VVV", "HS",
// are on no menu and have no key). The menus' mnemonics are given when each menu shows
// (Mnemonics.h); the Tab order of the panes is their creation order, the reading order tree,
// filter, list, summary.
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace zelvik {

namespace {

// Puts each button of a toolbar into the Tab order, also those of actions added later (a tool
// bar makes a button for each action it is given); Space or Enter then presses it.
class ToolBarKeyboard : public QObject
{
public:
    explicit ToolBarKeyboard(QToolBar *bar) : QObject(bar)
    {
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            reachable(button);
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto *button =
                    qobject_cast<QToolButton *>(static_cast<QChildEvent *>(event)->child()))
                reachable(button);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void reachable(QToolButton *button)
    {
        // The bar's own extension button ("more") keeps its policy.
        if (button->defaultAction())
            button->setFocusPolicy(Qt::TabFocus);
    }
};

} // namespace

void frmMain::setupKeyboard()
{
    new ToolBarKeyboard(tbToolBar);

    // The focus lands on the inner views and the filter's line edit, so they carry the names too.
    const auto name = [](QWidget *widget, const QString &text, const QString &description) {
        if (!widget)
            return;
        widget->setAccessibleName(text);
        widget->setAccessibleDescription(description);
    };
    const QString tree = QStringLiteral("Library tree");
    const QString treeAbout = QStringLiteral("The open libraries with their collections, saved "
                                             "queries and recycle bins");
    name(tvTreeView, tree, treeAbout);
    name(tvTreeView->view(), tree, treeAbout);
    const QString list = QStringLiteral("Item list");
    const QString listAbout = QStringLiteral("The items of the selected node");
    name(lvListView, list, listAbout);
    name(lvListView->iconView(), list, listAbout);
    name(lvListView->detailsView(), list, listAbout);
    const QString box = QStringLiteral("Filter");
    const QString boxAbout =
        QStringLiteral("A condition that narrows the item list; Enter applies it");
    name(filter, box, boxAbout);
    name(filter->lineEdit(), box, boxAbout);
    name(RTB, QStringLiteral("Summary"), QStringLiteral("The fields of the selected item"));
    name(cb1, QStringLiteral("Other collections"),
         QStringLiteral("The other collections that hold the selected item"));
    name(cmdGo, QStringLiteral("Go"), QStringLiteral("Lists the chosen collection"));
}

} // namespace zelvik
