/*
 * Adds the view commands to a toolbar, the View menu and the summary pane's menu, and carries them
 * out. The constructor does all the wiring: toolbar buttons are connected straight to PaneLayout,
 * while menu entries lead to the bar switches, setFont() or setBeauty(). The handlers share only
 * m_context, whose widget pointers are tested for null before use, so a window without one of
 * these parts simply lacks the commands or effects that need it.
 */
#include "shell/ViewOptions.h"

#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "shell/services/Prompts.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace zelvik {

namespace {
// The object name lets code find an entry without relying on its caption, as addMenuEntries() does
// for "mnuArrangeIcons". The owner deletes the action.
QAction *makeAction(QObject *owner, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

ViewOptions::ViewOptions(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    // Read from m_context, because the parameter has already been moved from.
    if (QToolBar *bar = m_context.toolBar) {
        bar->addSeparator();
        // These three carry no tool tip: an action's default tip is its text, so it is cleared
        // by giving a blank one.
        const auto add = [bar](const char *key) {
            QAction *action = bar->addAction(QString::fromLatin1(key));
            action->setObjectName(QString::fromLatin1(key));
            action->setToolTip(QStringLiteral(" "));
            return action;
        };
        PaneLayout &panes = m_context.panes;
        connect(add("VHH"), &QAction::triggered, &panes, &PaneLayout::arrangeVHH);
        connect(add("VVV"), &QAction::triggered, &panes, &PaneLayout::arrangeVVV);
        connect(add("HS"), &QAction::triggered, &panes, &PaneLayout::toggleTree);
    }
    addMenuEntries();
}

void ViewOptions::addMenuEntries()
{
    QMenu *view = m_context.viewMenu;
    if (!view)
        return;
    // The bars' switches and "&Set Font" come before the list's own entries ("Arrange &Icons",
    // "&Refresh"); "Beauty" ends the menu.
    QAction *before = nullptr;
    // If no such entry exists, before stays null and Qt's insertAction() and insertSeparator()
    // append instead, so the entries still appear in the same order at the end of the menu.
    for (QAction *action : view->actions()) {
        if (action->objectName() == u"mnuArrangeIcons") {
            before = action;
            break;
        }
    }
    const auto barSwitch = [this](const char *name, const QString &caption, QWidget *bar) {
        QAction *action = makeAction(this, name, caption);
        action->setCheckable(true);
        // Checked before toggled is connected, so building the menu neither shows a bar nor lays
        // out the panes.
        action->setChecked(true);
        connect(action, &QAction::toggled, this, [this, bar](bool checked) {
            if (bar)
                bar->setVisible(checked);
            // Runs after the visibility change, so the layout is done with the bar's new state.
            m_context.panes.apply();
        });
        return action;
    };
    QAction *toolbar = barSwitch("mnuViewToolbar", QStringLiteral("&Toolbar"), m_context.toolBar);
    QAction *statusBar =
        barSwitch("mnuViewStatusBar", QStringLiteral("Status &Bar"), m_context.statusBar);
    QAction *font = makeAction(this, "mnuViewSetFont", QStringLiteral("&Set Font"));
    connect(font, &QAction::triggered, this, &ViewOptions::setFont);
    // Each insertion lands directly above before, so the calls read in menu order: separator, the
    // two switches, separator, font, separator.
    view->insertSeparator(before);
    view->insertAction(before, toolbar);
    view->insertAction(before, statusBar);
    view->insertSeparator(before);
    view->insertAction(before, font);
    view->insertSeparator(before);
    QAction *beauty = makeAction(this, "mnuViewBeauty", QStringLiteral("Beauty"));
    connect(beauty, &QAction::triggered, this, &ViewOptions::setBeauty);
    view->addAction(beauty);

    if (QMenu *summary = m_context.summaryMenu) {
        QAction *txtFont = makeAction(this, "popmnu_txt_font", QStringLiteral("Set Font"));
        connect(txtFont, &QAction::triggered, this, &ViewOptions::setFont);
        summary->addAction(txtFont);
    }
}

// The C locale keeps the decimal point a dot whatever the user's language, and up to 15
// significant digits are written without trailing zeros: Arial, 9.75, bold gives
// "Arial;9.75;True;", and a size of 12.0 is written as "12".
QString ViewOptions::fontText(const QString &name, double size, bool bold)
{
    return name + u';' + QLocale::c().toString(size, 'g', 15) + u';' +
           (bold ? QStringLiteral("True") : QStringLiteral("False")) + u';';
}

void ViewOptions::setFont()
{
    QTextEdit *text = m_context.summaryText;
    if (!text)
        return;
    const QFont current = text->font();
    const FontChoice initial{current.family(), current.pointSizeF(), current.bold()};
    const std::optional<FontChoice> chosen = Prompts::instance().chooseFont(initial);
    if (!chosen)
        return;
    // Starting from the current font keeps attributes the choice does not cover, such as italic.
    // An empty name or a size that is not positive likewise leaves the current family or size in
    // place.
    QFont font = current;
    if (!chosen->name.isEmpty())
        font.setFamily(chosen->name);
    if (chosen->size > 0)
        font.setPointSizeF(chosen->size);
    font.setBold(chosen->bold);
    text->setFont(font);
    Q_EMIT fontChosen(fontText(chosen->name, chosen->size, chosen->bold));
}

void ViewOptions::setBeauty()
{
    // The frame is asked for at each call, since it may not exist when this object is built; both
    // an unset function and a null result end the command.
    MainFrame *frame = m_context.frame ? m_context.frame() : nullptr;
    if (!frame)
        return;
    const QString answer = Prompts::instance().input(QStringLiteral("Input Beauty:"),
                                                     QStringLiteral("Beauty"), frame->Tag());
    frame->setWindowTitle(answer);
    frame->setTag(answer);
}

} // namespace zelvik
