/*
 * Keeps menus in a fixed order although their entries are added at different times. A table maps a
 * menu's object name to its ordered entry names; placing an entry adds it and then rearranges the
 * whole menu from that table. Separators are produced only between entries that are present, so a
 * partly filled menu has none at its edges or doubled. Matching goes by object name, so an action
 * needs its name before it is placed.
 */
#include "shell/MenuLayout.h"

#include <QAction>
#include <QHash>
#include <QMenu>

namespace zelvik {

namespace {

// Every context menu of the tree and of the list, and the View menu, entry by entry; "-name" is a
// separator.
const QHash<QString, QStringList> &layoutTable()
{
    // Built once, on the first call. A name with no matching action in the menu is skipped, and an
    // entry missing from its list ends up at the bottom.
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("mnupop_tv_ns"),
         {QStringLiteral("mnupop_lib_new"), QStringLiteral("mnupop_lib_open")}},
        {QStringLiteral("mnupop_lib"),
         {QStringLiteral("mnupop_lib_newgp"), QStringLiteral("-mnupop_lib_bar0"),
          QStringLiteral("mnupop_lib_ren"), QStringLiteral("mnupop_lib_rm"),
          QStringLiteral("-mnupop_lib_bar1"), QStringLiteral("mnupop_lib_optmp"),
          QStringLiteral("-mnupop_lib_bar3"), QStringLiteral("popmnu_lib_pro"),
          QStringLiteral("popmnu_lib_check"), QStringLiteral("popmnu_lib_dupes")}},
        {QStringLiteral("mnupop_tv"),
         {QStringLiteral("mnupop_tv_addgp"), QStringLiteral("mnupop_tv_newquery"),
          QStringLiteral("-mnupop_tv_bar1"), QStringLiteral("mnupop_tv_rm"),
          QStringLiteral("mnupop_tv_ren"), QStringLiteral("-mnupop_tv_bar2"),
          QStringLiteral("popmnu_tv_copyto"), QStringLiteral("popmnu_tv_moveto"),
          QStringLiteral("-mnupop_tv_bar3"), QStringLiteral("mnupop_tv_export"),
          QStringLiteral("-mnupop_tv_bar4"), QStringLiteral("mnupop_tv_summary")}},
        {QStringLiteral("popmnu_recy"),
         {QStringLiteral("popmnu_recy_empty"), QStringLiteral("popmnu_recy_res")}},
        {QStringLiteral("popmnu_ser"),
         {QStringLiteral("popmnu_ser_edit"), QStringLiteral("popmnu_ser_ren"),
          QStringLiteral("popmnu_ser_del")}},
        {QStringLiteral("popmnu_lvns"),
         {QStringLiteral("popmnu_lvns_newnote"), QStringLiteral("popmnu_lvns_newgp"),
          QStringLiteral("popmnu_lvns_newser"), QStringLiteral("popmnu_lvns_custom"),
          QStringLiteral("mnupop_files_import")}},
        {QStringLiteral("popmnu_file"),
         {QStringLiteral("popmnu_file_sum"), QStringLiteral("popmnu_file_open"),
          QStringLiteral("popmnu_file_export"), QStringLiteral("popmnu_file_ren"),
          QStringLiteral("popmnu_file_del"), QStringLiteral("popmnu_file_addtocol"),
          QStringLiteral("popmnu_file_cptocol"), QStringLiteral("popmnu_file_movetocol")}},
        {QStringLiteral("popmnu_recyin"),
         {QStringLiteral("popmnu_recyin_rm"), QStringLiteral("popmnu_recyin_res")}},
        // The View menu of the menu bar, whose entries come from several subsystems.
        {QStringLiteral("mnuView"),
         {QStringLiteral("mnuViewShowImporter"), QStringLiteral("-mnuView_bar0"),
          QStringLiteral("mnuViewToolbar"), QStringLiteral("mnuViewStatusBar"),
          QStringLiteral("-mnuView_bar1"), QStringLiteral("mnuViewLargeIcons"),
          QStringLiteral("mnuViewSmallIcons"), QStringLiteral("mnuViewList"),
          QStringLiteral("mnuViewDetails"), QStringLiteral("-mnuView_bar2"),
          QStringLiteral("mnuViewSetFont"), QStringLiteral("mnuViewChooseDetail"),
          QStringLiteral("mnuViewCustomSummry"), QStringLiteral("-mnuView_bar3"),
          QStringLiteral("mnuArrangeIcons"), QStringLiteral("mnuRefresh"),
          QStringLiteral("mnuViewBeauty")}},
    };
    return table;
}

// The menu's separator named `name`: an existing child (so earlier lookups by name stay valid)
// or a new one owned by the menu.
QAction *separatorNamed(QMenu *menu, const QString &name)
{
    // Also finds separators taken out of the menu earlier, since removing an action does not
    // delete it. Reuse keeps the pointers equal from one arrangement to the next, which the
    // comparison in arrangeMenu relies on.
    const auto children = menu->findChildren<QAction *>(name, Qt::FindDirectChildrenOnly);
    for (QAction *child : children) {
        if (child->isSeparator())
            return child;
    }
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    separator->setObjectName(name);
    return separator;
}

} // namespace

QStringList menuLayoutSlots(const QString &menuName)
{
    // An unknown name gives an empty list, which arrangeMenu takes as a sign to leave the menu
    // alone.
    return layoutTable().value(menuName);
}

void arrangeMenu(QMenu *menu)
{
    if (!menu)
        return;
    const QStringList layout = menuLayoutSlots(menu->objectName());
    if (layout.isEmpty())
        return;
    const QList<QAction *> current = menu->actions();
    QList<QAction *> entries;
    for (QAction *action : current) {
        // Existing separators are dropped here and come back only where the table places them.
        if (!action->isSeparator())
            entries.append(action);
    }

    QList<QAction *> ordered;
    QString pendingSeparator;
    for (const QString &slot : layout) {
        if (slot.startsWith(QLatin1Char('-'))) {
            // A separator waits until an entry follows it. None is kept before the first entry,
            // and of several in a row the first wins. If "mnupop_tv" holds only mnupop_tv_addgp
            // and mnupop_tv_export, bar1 waits, bar2 and bar3 are ignored, and the result is
            // addgp, bar1, export.
            if (!ordered.isEmpty() && pendingSeparator.isEmpty())
                pendingSeparator = slot.mid(1);
            continue;
        }
        for (QAction *action : std::as_const(entries)) {
            // The search does not stop at the first match, so actions sharing a name are all
            // placed, in their present order.
            if (action->objectName() != slot || ordered.contains(action))
                continue;
            if (!pendingSeparator.isEmpty()) {
                ordered.append(separatorNamed(menu, pendingSeparator));
                pendingSeparator.clear();
            }
            ordered.append(action);
        }
    }
    for (QAction *action : std::as_const(entries)) {
        // Entries the table does not name keep their relative order at the end, without a
        // separator before them.
        if (!ordered.contains(action))
            ordered.append(action);
    }
    // An unchanged order returns early, which spares a burst of removed and added events;
    // MainFrame's filter checks the menu again on each one.
    if (ordered == current)
        return;
    for (QAction *action : current)
        menu->removeAction(action);
    menu->addActions(ordered);
}

void placeMenuEntry(QMenu *menu, QAction *action)
{
    if (!menu || !action)
        return;
    // In an empty View menu, mnuViewShowImporter stands alone; once mnuViewToolbar is placed, the
    // arranging puts mnuView_bar0 between them. The order of the calls therefore does not matter
    // for entries the table names.
    if (!menu->actions().contains(action))
        menu->addAction(action);
    arrangeMenu(menu);
}

} // namespace zelvik
