#pragma once
// Context menus and menu bar menus are shown only when they hold an entry to choose: each
// subsystem adds its entries as its commands exist, so a menu may still be empty.

#include <QAction>
#include <QMenu>

namespace zelvik {

// True when `menu` (may be null) has a visible action that is not a separator.
inline bool hasVisibleEntry(const QMenu *menu)
{
    if (!menu)
        return false;
    const auto actions = menu->actions();
    for (const QAction *action : actions) {
        if (action->isVisible() && !action->isSeparator())
            return true;
    }
    return false;
}

} // namespace zelvik
