#pragma once
// The make-up of the tree's and the list's context menus, kept in one table (MenuLayout.cpp) that
// lists every entry of each menu in order by object name, with its separators.
//
// A subsystem creates its own actions (object name = the entry's name) and puts them into the
// menu with placeMenuEntry(menu, action), from its setup function or later; plain addAction works
// too, since frmMain arranges every menu once all setups have run and the menus are arranged
// again each time they are shown. An entry whose command is not built yet is simply absent.
//
// arrangeMenu(menu) puts the menu's entries into the table's order and lays the table's
// separators between them so that no two separators are adjacent and none starts or ends the
// menu; of several separator slots that fall together the first is kept. Entries the table does
// not list keep their relative order after the listed ones. Separators added by subsystems are
// taken out (the table owns them); a table separator is an action named as in the table (e.g.
// `mnupop_tv_bar4`), found among the menu's children or created once, so its name stays valid.
// A menu the table does not know is left as it is.
//
// Threading: user-interface thread only.

#include <QStringList>

class QAction;
class QMenu;

namespace zelvik {

// The table's slots of the menu named `menuName`, in order; a separator slot starts with "-"
// followed by the separator's object name. Empty for a menu the table does not know.
QStringList menuLayoutSlots(const QString &menuName);
void arrangeMenu(QMenu *menu);
// Adds `action` to `menu` (when it is not there yet) and arranges the menu.
void placeMenuEntry(QMenu *menu, QAction *action);

} // namespace zelvik
