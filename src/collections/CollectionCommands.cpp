/*
 * Adds the "New Collection" and "New Note" actions to three menus and carries them out. Each
 * command takes the tree's selected node as parent, stores the item through myDB::NewItem and goes
 * on only with the ID that returns, so nothing appears on screen for an item that was not stored.
 * From the tree, the new node is selected, listed through nodeSelected and put in label edit. From
 * the list, libraryChanged has the list refilled, and the new row is then found by its key and put
 * in label edit.
 */
#include "collections/CollectionCommands.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/myDB.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcCollections, "zelvik.collections.new")

namespace zelvik {

namespace {

const QString GroupTag = QStringLiteral("GRO");

// Inserts just before `before`, so repeated calls with the same anchor keep their call order. With
// a null `before` (an empty menu) QMenu appends the action instead.
QAction *addAtTop(QMenu *menu, const QString &name, const QString &text, QAction *before)
{
    auto *action = new QAction(text, menu);
    action->setObjectName(name);
    menu->insertAction(before, action);
    return action;
}

// Read before anything is inserted: the action found here is the anchor for the new entries and
// for the separator after them.
QAction *firstAction(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    return actions.isEmpty() ? nullptr : actions.first();
}

} // namespace

CollectionCommands::CollectionCommands(LibraryRegister &libraries, TreeView &tree, ListView &list,
                                       const Menus &menus, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree), m_list(list)
{
    setObjectName(QStringLiteral("CollectionCommands"));
    // The pointers are used unchecked below, and a release build drops this assertion, so the
    // caller must pass all three menus.
    Q_ASSERT(menus.collection && menus.library && menus.listBackground);

    // The collection menu opens with "New Collection" (and "New Query"), then a separator.
    QAction *treeFirst = firstAction(menus.collection);
    QAction *treeNew = addAtTop(menus.collection, QStringLiteral("mnupop_tv_addgp"),
                                QStringLiteral("New Collection"), treeFirst);
    menus.collection->insertSeparator(treeFirst)->setObjectName(QStringLiteral("mnupop_tv_bar1"));
    connect(treeNew, &QAction::triggered, this, &CollectionCommands::newCollectionFromTree);

    // The library menu opens with "New Collection" and a separator.
    QAction *libraryFirst = firstAction(menus.library);
    QAction *libraryNew = addAtTop(menus.library, QStringLiteral("mnupop_lib_newgp"),
                                   QStringLiteral("New Collection"), libraryFirst);
    menus.library->insertSeparator(libraryFirst)->setObjectName(QStringLiteral("mnupop_lib_bar0"));
    connect(libraryNew, &QAction::triggered, this, &CollectionCommands::newCollectionFromTree);

    // Both entries go before the same anchor, which gives "New Note", "New Collection", then the
    // former first entry.
    QAction *listFirst = firstAction(menus.listBackground);
    QAction *note = addAtTop(menus.listBackground, QStringLiteral("popmnu_lvns_newnote"),
                             QStringLiteral("New Note"), listFirst);
    QAction *listNew = addAtTop(menus.listBackground, QStringLiteral("popmnu_lvns_newgp"),
                                QStringLiteral("New Collection"), listFirst);
    connect(note, &QAction::triggered, this, &CollectionCommands::newNote);
    connect(listNew, &QAction::triggered, this, &CollectionCommands::newCollectionFromList);
}

// The tag is compared whole, without trimming; a null node means that nothing fitting is selected,
// and each command tests for it first.
TreeNode CollectionCommands::selectedCollection() const
{
    const TreeNode node = m_tree.SelectedItem();
    if (node.isNull() || node.Tag() != GroupTag)
        return {};
    return node;
}

// The node's key supplies both the library, whose connection is used, and the parent's item ID. A
// DbError is shown here and turned into an empty ID, so callers just return and the user sees one
// message; other exceptions pass on to the command's own handler.
QString CollectionCommands::storeItem(const TreeNode &node, const QString &name,
                                      const QString &type)
{
    try {
        const myDB::KeyParts parts = myDB::SplitKey(node.Key());
        return myDB::NewItem(m_libraries.Connection(parts.libIdx), parts.itemId, name, type, {});
    } catch (const db::DbError &e) {
        Prompts::msgBox(e.message());
        return {};
    }
}

TreeNode CollectionCommands::addNode(const TreeNode &parent, const QString &id)
{
    const qint16 libIdx = myDB::SplitKey(parent.Key()).libIdx;
    TreeNode node = m_tree.Add(parent.Key(), TreeRelation::Child, myDB::NodeKey(libIdx, id),
                               QStringLiteral("New Collection"), myDB::IconKey(GroupTag));
    // selectedCollection() tests this tag, so without it the new node would not be accepted as a
    // parent for further items.
    node.setTag(GroupTag);
    return node;
}

void CollectionCommands::editInList(qint16 libIdx, const QString &itemKey)
{
    // The refresh has to finish inside this emit, because the next line looks for the new row; a
    // queued connection would find the old list and end without an edit.
    Q_EMIT libraryChanged(libIdx);
    ListItem item = m_list.find(itemKey);
    if (item.isNull())
        return; // the list shows another node's items
    m_list.setSelectedItem(item);
    item.EnsureVisible();
    m_list.StartLabelEdit();
}

void CollectionCommands::newCollectionFromTree()
{
    try {
        const TreeNode parent = selectedCollection();
        if (parent.isNull())
            return;
        // Storing comes first because the node's key is built from the ID it returns.
        const QString id = storeItem(parent, QStringLiteral("New Collection"), GroupTag);
        if (id.isEmpty())
            return;
        TreeNode node = addNode(parent, id);
        // StartLabelEdit() is given no node, so the new node must be selected, listed and in view
        // before it is called.
        m_tree.setSelectedItem(node);
        Q_EMIT nodeSelected(node);
        node.EnsureVisible();
        m_tree.StartLabelEdit();
    } catch (const std::exception &e) { // ControlError, DbError
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void CollectionCommands::newCollectionFromList()
{
    try {
        const TreeNode parent = selectedCollection();
        if (parent.isNull())
            return;
        const QString id = storeItem(parent, QStringLiteral("New Collection"), GroupTag);
        if (id.isEmpty())
            return;
        // The tree's selection stays on the parent, so the list still shows the collection that
        // holds the new row when it is refilled.
        addNode(parent, id);
        const myDB::KeyParts parts = myDB::SplitKey(parent.Key());
        // A list key names the item together with the collection it is listed under: library, new
        // ID, parent ID.
        editInList(parts.libIdx, myDB::ItemKey(parts.libIdx, id, parts.itemId));
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void CollectionCommands::newNote()
{
    try {
        const TreeNode parent = selectedCollection();
        // This command tells the user when no collection is selected, where the two collection
        // commands return silently.
        if (parent.isNull()) {
            Prompts::msgBox(QStringLiteral("You can only add note under one collection"));
            return;
        }
        const QString id = storeItem(parent, QStringLiteral("New Note"), QStringLiteral("NOT"));
        if (id.isEmpty())
            return;
        const myDB::KeyParts parts = myDB::SplitKey(parent.Key());
        editInList(parts.libIdx, myDB::ItemKey(parts.libIdx, id, parts.itemId));
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

} // namespace zelvik
