#pragma once
// Combiner: lists a combination of the tree's checked nodes. The "Settings" button `cmdSetting`
// below the tree shows the mode menu `popmnu_settings` (entries `popmnu_settings_oper1..3`):
//   "Normal"      no combination: closes `rs`, empties the list, drops every table of the current
//                 library whose name begins with "tb" (the snapshots), hides the check boxes
//   "Intersetion" check boxes shown; checking or unchecking a node makes its snapshot table
//                 "tb" + ID of its live links (once: an existing snapshot is kept) and lists the
//                 items with a link in the snapshots of all checked nodes
//   "Union"       check boxes shown; lists every link row (live or not) whose parent is a checked
//                 node, so an item under two checked nodes is listed twice
// The chosen entry carries the check mark; none at start.
//
// Library boundaries: an item ID means something only in its own library, so a combination
// takes the checked nodes of the library of the last checked node (in the tree's order of
// addition) and runs on that library's connection; checked nodes of other libraries take no part
// until that library's last node is the last checked one.
//
// The result set replaces `rs` (keyset, optimistic); `listed(node, changed)` then asks the window
// to list it as the items of `node`'s library for the node whose box changed (`changed`), or,
// with no node, to empty the list. Every failure of a combination leaves `rs` closed and the list
// empty, without a message (logged). Threading: user-interface thread only.

#include "shell/controls/TreeNode.h"

#include <QObject>
#include <functional>
#include <memory>

class QMenu;
class QAction;
class QPushButton;
class QWidget;

namespace zelvik {

namespace db {
class Recordset;
}

class LibraryRegister;
class TreeView;

class Combiner : public QObject
{
    Q_OBJECT
public:
    enum class Mode { None, Normal, Intersection, Union };
    struct Context
    {
        LibraryRegister &libraries;
        TreeView &tree;
        QPushButton *settingButton; // cmdSetting: shown and connected to the mode menu
        QWidget *menuOwner;         // the parent of popmnu_settings
        std::function<qint16()> currentLibrary;
        std::function<std::unique_ptr<db::Recordset> &()> resultSet;
    };
    Combiner(Context context, QObject *parent);

    QMenu *menu() const { return m_menu; }
    // The mode of the marked entry (None before the first choice).
    Mode mode() const;
    // Choose mode: entry 1 "Normal", 2 "Intersetion", 3 "Union".
    void chooseMode(int entry);
    // The tree's NodeCheck: the list shows the combination of the checked nodes.
    void combine(const TreeNode &changed);

Q_SIGNALS:
    // `node` (none: empty the list) is the node whose library the rows of `rs` belong to;
    // `changed` the node whose check box changed.
    void listed(const zelvik::TreeNode &node, const zelvik::TreeNode &changed);

private:
    struct Checked
    {
        qint16 libIdx;
        QString itemId;
        TreeNode node;
    };
    QList<Checked> checkedOfLastLibrary() const;
    void dropSnapshots();
    void openCombination(const QString &sql, const Checked &last, const TreeNode &changed);

    Context m_context;
    QMenu *m_menu = nullptr;
    QAction *m_entries[3] = {};
    bool m_intersection = false;
};

} // namespace zelvik
