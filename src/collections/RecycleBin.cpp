/*
 * Turns the bin's menu entries and the tree's Delete key into changes of the delFlag mark on
 * FileRelation rows, and keeps the tree's nodes in step. A command first takes list items or the
 * selected node apart by key into library index, item id and parent id; keys that do not give
 * numeric ids drop out. The link is then marked, unmarked or handed to collections::Purger through
 * that library's connection, and moveNodeUnder or a node removal mirrors it in the tree. Restoring
 * and purging share listEntries as their source. Signals at the end ask the window to refresh, so
 * the database work has to come before them.
 */
#include "collections/RecycleBin.h"

#include "collections/Purger.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressDialog>
#include <QSet>

#include <map>
#include <optional>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcRecycleBin, "zelvik.collections.recyclebin")

namespace zelvik {

namespace {

// The object name is what insertEntry searches for when it places an entry beside its siblings, so
// it must be set on each entry that others position themselves by.
QAction *addEntry(QMenu *menu, const char *name, const QString &text)
{
    auto *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The entry goes before the first of `before` that the menu holds (its place among the other
// subsystems' entries), else at the end.
QAction *insertEntry(QMenu *menu, std::initializer_list<const char *> before, const char *name,
                     const QString &text)
{
    QAction *action = addEntry(menu, name, text);
    // The order of `before` is a ranking: the whole menu is searched for the first name before the
    // second is tried. With {"mnupop_tv_ren", "mnupop_tv_bar2"} the bar only counts when the
    // rename entry is absent.
    for (const char *sibling : before) {
        for (QAction *other : menu->actions()) {
            if (other != action && other->objectName() == QLatin1String(sibling)) {
                // addEntry has already appended the action, so it is taken out of the end position
                // and put in front of the sibling. Returning at once matters, since the loop's
                // list was copied before the menu changed.
                menu->removeAction(action);
                menu->insertAction(other, action);
                return action;
            }
        }
    }
    return action;
}

// Ids travel as text and are pasted into SQL statements, so this check decides what may get that
// far. Text that is empty, not a number or too large for 64 bits leaves `ok` false.
bool isId(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// Shows a failure as source and description joined by "->", the same form that Reporter gives to
// the failures of a purge.
void report(const db::DbError &e)
{
    Prompts::msgBox(e.source() + QStringLiteral("->") + e.description());
}

// A list item taken apart by its key; none for a key that does not name a link.
struct Entry
{
    qint16 libIdx = 0;
    // Both ids stay text because they go straight into SQL and node keys; entryOf lets an Entry
    // exist only when both parse as numbers.
    QString itemId;
    QString parentId;
    // First three characters of the item's tag. "GRO" and "SER" mark the items that also have a
    // tree node to move.
    QString tag;
};

// SplitKey reports a malformed key by throwing DbError. Here that is an ordinary outcome, so it
// becomes an empty result and the callers skip the item without a message.
std::optional<Entry> entryOf(const ListItem &item)
{
    try {
        const myDB::KeyParts parts = myDB::SplitKey(item.Key());
        if (!isId(parts.itemId) || !isId(parts.parentId))
            return std::nullopt;
        return Entry{parts.libIdx, parts.itemId, parts.parentId, item.Tag().left(3)};
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

// Gathers what a purge has to say, to say it once the library's purge is over (no message box
// while a batch is open).
class Reporter : public collections::PurgeObserver
{
public:
    // `progress` is not owned and may be null; proceed() then answers true and progress() does
    // nothing.
    Reporter(QProgressDialog *progress) : m_progress(progress) {}
    bool proceed() override { return !m_progress || !m_progress->wasCanceled(); }
    void progress(qint64 done, qint64) override
    {
        // `done` counts within one library while the bar covers them all. With libraries of 3 and
        // 5 entries, the second has offset 3, so its second finished entry sets the bar to 5.
        // Setting the value of a modal QProgressDialog also processes events, which is how a click
        // on Cancel gets noticed.
        if (m_progress)
            m_progress->setValue(int(m_offset + done));
    }
    void removalFailed(const QString &path, int) override
    {
        m_messages.push_back({QStringLiteral("Can't delete ") + path, true});
    }
    void databaseFailed(const collections::PurgeEntry &, const QString &source,
                        const QString &description) override
    {
        m_messages.push_back({source + QStringLiteral("->") + description, false});
    }
    void showMessages()
    {
        // The exchange empties m_messages before the first box opens, so the same Reporter starts
        // the next library with no old messages and nothing is shown twice.
        for (const auto &[text, warning] : std::exchange(m_messages, {})) {
            if (warning)
                Prompts::msgBox(text, MsgButtons::OK, QStringLiteral("Warning"), MsgIcon::Critical);
            else
                Prompts::msgBox(text);
        }
    }
    void setOffset(qint64 offset) { m_offset = offset; }

private:
    QProgressDialog *m_progress;
    qint64 m_offset = 0;
    // Text with a flag: true for a file that could not be deleted, shown as a critical warning,
    // false for a database failure, shown as a plain message.
    std::vector<std::pair<QString, bool>> m_messages;
};

} // namespace

RecycleBin::RecycleBin(LibraryRegister &libraries, TreeView &tree, ListView &list,
                       const Menus &menus, QWidget *window, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree), m_list(list), m_window(window)
{
    setObjectName(QStringLiteral("RecycleBin"));
    // The menu pointers are used without further checks below, so the five of them must exist
    // before construction.
    Q_ASSERT(menus.item && menus.collection && menus.query && menus.recycleBin &&
             menus.recycledItem);
    connect(insertEntry(menus.item, {"popmnu_file_addtocol"}, "popmnu_file_del",
                        QStringLiteral("Delete")),
            &QAction::triggered, this, &RecycleBin::deleteSelectedItems);
    // The menu fixes the kind of node it may delete: the entry here passes "GRO" and the saved
    // query one "SER". deleteSelectedNode does nothing if the selected node is of the other kind.
    connect(insertEntry(menus.collection, {"mnupop_tv_ren", "mnupop_tv_bar2"}, "mnupop_tv_rm",
                        QStringLiteral("Delete")),
            &QAction::triggered, this, [this] { deleteSelectedNode(QStringLiteral("GRO")); });
    connect(addEntry(menus.query, "popmnu_ser_del", QStringLiteral("Delete")), &QAction::triggered,
            this, [this] { deleteSelectedNode(QStringLiteral("SER")); });
    connect(
        addEntry(menus.recycleBin, "popmnu_recy_empty", QStringLiteral("Empty the Recycle Bin")),
        &QAction::triggered, this, &RecycleBin::emptyRecycleBin);
    connect(addEntry(menus.recycleBin, "popmnu_recy_res", QStringLiteral("Restare all items")),
            &QAction::triggered, this, &RecycleBin::restoreAll);
    connect(addEntry(menus.recycledItem, "popmnu_recyin_rm", QStringLiteral("Delete the item")),
            &QAction::triggered, this, &RecycleBin::purgeSelected);
    connect(addEntry(menus.recycledItem, "popmnu_recyin_res", QStringLiteral("Restore the item")),
            &QAction::triggered, this, &RecycleBin::restoreSelected);
    // The tree's key goes through onTreeKey, which passes no kind, so the selected node's own tag
    // decides.
    connect(&m_tree, &TreeView::KeyDown, this, &RecycleBin::onTreeKey);
}

RecycleBin::~RecycleBin() = default;

// The ids are joined into the statement as they are, so a caller must have checked them with isId;
// entryOf does this for the list commands. The row is kept and only its flag changes, which is
// what lets restoreLink undo it. A result of 0 means that no such link exists.
qint64 RecycleBin::deleteLink(db::Connection &connection, const QString &parentId,
                              const QString &itemId)
{
    return connection.execute(QStringLiteral("Update FileRelation SET delFlag = true ") +
                              QStringLiteral("WHERE ParentID =") + parentId +
                              QStringLiteral(" and ChildID =") + itemId);
}

qint64 RecycleBin::restoreLink(db::Connection &connection, const QString &parentId,
                               const QString &itemId)
{
    return connection.execute(QStringLiteral("UPDATE FileRelation SET delFlag=false ") +
                              QStringLiteral(" WHERE ParentID=") + parentId +
                              QStringLiteral(" AND ChildID=") + itemId);
}

// Changes the tree only, not the database. A node or parent that the tree does not hold ends it
// quietly, so callers need not check whether the branch is present. Deleting passes the bin's id
// as new parent, restoring the link's own parent id.
void RecycleBin::moveNodeUnder(qint16 libIdx, const QString &id, const QString &newParentId)
{
    const TreeNode node = m_tree.find(myDB::NodeKey(libIdx, id));
    const TreeNode parent = m_tree.find(myDB::NodeKey(libIdx, newParentId));
    if (node.isNull() || parent.isNull())
        return;
    try {
        node.setParent(parent);
    } catch (const ControlError &e) {
        // A parent inside the node's own branch: the node stays where it is.
        qCWarning(lcRecycleBin) << "cannot move node" << node.Key() << e.what();
    }
}

void RecycleBin::deleteSelectedItems()
{
    // Entries are copied out of the list before the question is asked, so the count shown and the
    // links marked come from the same set.
    std::vector<Entry> entries;
    for (const ListItem &item : m_list.selectedItems()) {
        // Items tagged "REC" are left out of the deletion and out of the count in the question.
        if (item.Tag().left(3) == u"REC")
            continue;
        if (const std::optional<Entry> entry = entryOf(item))
            entries.push_back(*entry);
    }
    if (entries.empty())
        return;
    const MsgResult answer =
        Prompts::msgBox(QStringLiteral("Do you want to delete the ") +
                            QString::number(entries.size()) + QStringLiteral(" items?"),
                        MsgButtons::YesNoCancel, QStringLiteral("Delete"), MsgIcon::None, 2);
    if (answer != MsgResult::Yes)
        return;
    const QString bin = QString::number(myDB::RecycleBinId);
    for (const Entry &e : entries) {
        // Each link is its own statement with its own error report, so one failure does not hold
        // back the items after it. Connection() throws DbError for a library that is not open, and
        // that lands in the same handler.
        try {
            deleteLink(m_libraries.Connection(e.libIdx), e.parentId, e.itemId);
        } catch (const db::DbError &error) {
            report(error);
            continue;
        }
        // Reached only after the link was marked; `continue` in the handler keeps the node of a
        // failed item where it was.
        if (e.tag == u"GRO" || e.tag == u"SER")
            moveNodeUnder(e.libIdx, e.itemId, bin);
    }
    // back() is valid here because an empty selection returned earlier.
    if (const TreeNode binNode = m_tree.find(myDB::NodeKey(entries.back().libIdx, bin)))
        binNode.setExpanded(false);
    Q_EMIT libraryChanged(entries.back().libIdx);
}

void RecycleBin::onTreeKey(int keyCode, int)
{
    if (keyCode == KeyCode::Delete)
        deleteSelectedNode();
}

// Finds the link to delete from the tree alone: the node's key gives the child id and its parent
// node's key gives the parent id. The checks run from cheap to costly and each one ends the
// command silently.
void RecycleBin::deleteSelectedNode(const QString &myType)
{
    const TreeNode node = m_tree.SelectedItem();
    if (node.isNull() || node.Parent().isNull())
        return;
    const QString kind = node.Tag().left(3);
    if (kind != u"GRO" && kind != u"SER")
        return;
    // An empty myType accepts either kind; "GRO" on a "SER" node stops here.
    if (!myType.isEmpty() && myType != kind)
        return;
    myDB::KeyParts own;
    myDB::KeyParts parent;
    try {
        own = myDB::SplitKey(node.Key());
        parent = myDB::SplitKey(node.Parent().Key());
    } catch (const db::DbError &) {
        return;
    }
    // The root and the bin are fixed nodes of a library, so their ids are refused even when the
    // tag and the parent would allow the deletion.
    if (!isId(own.itemId) || !isId(parent.itemId) || own.itemId.toLongLong() == myDB::RootId ||
        own.itemId.toLongLong() == myDB::RecycleBinId)
        return;
    MoveToRecy(own.libIdx, own.itemId, parent.itemId, kind);
}

// Also called from outside with ids of any origin, hence the own check of both ids before they
// enter the SQL text, and connectionOrNull, which lets an unopened library end the call without an
// exception.
void RecycleBin::MoveToRecy(qint16 libIdx, const QString &id, const QString &parentId,
                            const QString &myType)
{
    if (!isId(id) || !isId(parentId))
        return;
    db::Connection *connection = m_libraries.connectionOrNull(libIdx);
    if (!connection)
        return;
    if (myType == u"SER" || myType == u"GRO") {
        const QString bin = QString::number(myDB::RecycleBinId);
        moveNodeUnder(libIdx, id, bin);
        if (const TreeNode binNode = m_tree.find(myDB::NodeKey(libIdx, bin)))
            binNode.setExpanded(false);
        // Selecting the former parent keeps the selection from following the node into the bin. It
        // must happen before the end of the method, where the selected node is the one sent out
        // for listing.
        if (const TreeNode former = m_tree.find(myDB::NodeKey(libIdx, parentId)))
            m_tree.setSelectedItem(former);
    }
    try {
        connection->execute(
            QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ChildID = ") + id +
            QStringLiteral(" and ParentID = ") + parentId);
    } catch (const db::DbError &e) {
        report(e);
    }
    // For other kinds of item the selection was not touched, so this lists the current node again
    // and the view catches up with the change.
    if (const TreeNode selected = m_tree.SelectedItem())
        Q_EMIT nodeSelected(selected);
}

void RecycleBin::emptyRecycleBin()
{
    purge(false);
}

void RecycleBin::purgeSelected()
{
    purge(true);
}

void RecycleBin::restoreAll()
{
    restore(false);
}

void RecycleBin::restoreSelected()
{
    restore(true);
}

namespace {

// Common source of purge and restore: the selected items or the whole list, in list order. Items
// whose key does not name a link are left out, so the result can be shorter than the list and may
// be empty.
std::vector<Entry> listEntries(ListView &list, bool selectedOnly)
{
    std::vector<Entry> entries;
    QList<ListItem> items;
    if (selectedOnly) {
        items = list.selectedItems();
    } else {
        // ListItems counts from 1, so the loop runs from 1 up to and including Count().
        for (int i = 1; i <= list.Count(); ++i)
            items << list.ListItems(i);
    }
    for (const ListItem &item : std::as_const(items)) {
        if (const std::optional<Entry> entry = entryOf(item))
            entries.push_back(*entry);
    }
    return entries;
}

} // namespace

// Works in two passes. The first checks the listed links against the database and groups them by
// library; the second runs one Purger per library, which gives each its own connection, path,
// messages and refresh. Links that are not marked as deleted in the database are dropped in the
// first pass, whatever the list shows.
void RecycleBin::purge(bool selectedOnly)
{
    // Per library, in list order, only the entries whose link is in the recycle bin.
    std::map<qint16, std::vector<collections::PurgeEntry>> byLibrary;
    // Cache of each library's marked links, so a list of 500 items from one library costs one
    // query and not 500.
    std::map<qint16, QSet<QString>> deletedLinks;
    for (const Entry &e : listEntries(m_list, selectedOnly)) {
        db::Connection *connection = m_libraries.connectionOrNull(e.libIdx);
        if (!connection)
            continue;
        auto known = deletedLinks.find(e.libIdx);
        if (known == deletedLinks.end()) {
            QSet<QString> links;
            try {
                // A link becomes "parent child" with a space between. Without it, parent 1 with
                // child 23 and parent 12 with child 3 would both read "123".
                db::Recordset rs;
                rs.open(QStringLiteral(
                            "select ParentID, ChildID from FileRelation where delFlag = true"),
                        *connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
                for (; !rs.isEOF(); rs.moveNext())
                    links.insert(rs.value(0).toString().trimmed() + u' ' +
                                 rs.value(1).toString().trimmed());
            } catch (const db::DbError &error) {
                report(error);
            }
            // The set is stored even after an error, with the links read up to then or none. The
            // library is therefore queried once and its error reported once, not again for each
            // item.
            known = deletedLinks.emplace(e.libIdx, std::move(links)).first;
        }
        if (known->second.contains(e.parentId + u' ' + e.itemId))
            byLibrary[e.libIdx].push_back({e.parentId, e.itemId});
    }
    // The total is needed before the first purge because the bar's range spans all the libraries.
    qint64 total = 0;
    for (const auto &[libIdx, entries] : byLibrary)
        total += qint64(entries.size());
    if (total == 0)
        return;

    QProgressDialog progress(QStringLiteral("Emptying the Recycle Bin ..."),
                             QStringLiteral("Cancel"), 0, int(total), m_window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    Reporter reporter(&progress);
    qint64 offset = 0;
    for (const auto &[libIdx, entries] : byLibrary) {
        // Cancel is looked at between libraries here and through Reporter::proceed within one.
        // Libraries already purged stay purged.
        if (progress.wasCanceled())
            break;
        reporter.setOffset(offset);
        collections::Purger purger(m_libraries.Connection(libIdx), m_libraries.Path(libIdx),
                                   &reporter);
        purger.setFaultInjector(m_faults);
        const collections::PurgeResult result = purger.purge(entries);
        // Only ids that the purger reports as removed lose their node, so entries that failed or
        // were not reached after Cancel stay in the tree.
        for (const QString &id : result.removedNodes) {
            if (const TreeNode node = m_tree.find(myDB::NodeKey(libIdx, id)))
                m_tree.Remove(node);
        }
        // Comes after purge() has returned and the tree is updated, as a message box runs its own
        // event loop.
        reporter.showMessages();
        // Advances by the number of entries given, not by the number removed, so the next library
        // starts at its right place on the bar even after failures.
        offset += qint64(entries.size());
        Q_EMIT libraryChanged(libIdx);
    }
    progress.reset();
}

// The database comes first and the node follows: a link whose update failed is reported and its
// node stays under the bin. When the parent has no node in the tree, moveNodeUnder leaves the node
// in place while the link is still restored.
void RecycleBin::restore(bool selectedOnly)
{
    // Collects library indexes so that restoring ten items of one library asks for one refresh,
    // after the last of them, instead of ten.
    QSet<qint16> changed;
    for (const Entry &e : listEntries(m_list, selectedOnly)) {
        db::Connection *connection = m_libraries.connectionOrNull(e.libIdx);
        if (!connection)
            continue;
        try {
            restoreLink(*connection, e.parentId, e.itemId);
        } catch (const db::DbError &error) {
            report(error);
            continue;
        }
        if (e.tag == u"GRO" || e.tag == u"SER")
            moveNodeUnder(e.libIdx, e.itemId, e.parentId);
        changed.insert(e.libIdx);
    }
    for (const qint16 libIdx : std::as_const(changed))
        Q_EMIT libraryChanged(libIdx);
}

} // namespace zelvik
