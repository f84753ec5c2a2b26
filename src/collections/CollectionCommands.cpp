#include "collections/CollectionCommands.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcCollections, "zelvik.collections.new")

namespace zelvik {

namespace {

const QString GroupTag = QStringLiteral("GRO");

QAction *addAtTop(QMenu *menu, const QString &name, const QString &text, QAction *before)
{
    auto *action = new QAction(text, menu);
    action->setObjectName(name);
    menu->insertAction(before, action);
    return action;
}

QAction *firstAction(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    return actions.isEmpty() ? nullptr : actions.first();
}

// The selected node when it is a collection or a library root, else none.
TreeNode selectedCollection(frmMain &main)
{
    const TreeNode node = main.tvTreeView->SelectedItem();
    if (node.isNull() || node.Tag() != GroupTag)
        return {};
    return node;
}

} // namespace

CollectionCommands::CollectionCommands(frmMain &main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("CollectionCommands"));
    Q_ASSERT(main.mnupop_tv && main.mnupop_lib && main.popmnu_lvns);

    // The collection menu opens with "New Collection" (and "New Query"), then a separator.
    QAction *treeFirst = firstAction(main.mnupop_tv);
    QAction *treeNew = addAtTop(main.mnupop_tv, QStringLiteral("mnupop_tv_addgp"),
                                QStringLiteral("New Collection"), treeFirst);
    main.mnupop_tv->insertSeparator(treeFirst)->setObjectName(QStringLiteral("mnupop_tv_bar1"));
    connect(treeNew, &QAction::triggered, this, &CollectionCommands::newCollectionFromTree);

    // The library menu opens with "New Collection" and a separator.
    QAction *libraryFirst = firstAction(main.mnupop_lib);
    QAction *libraryNew = addAtTop(main.mnupop_lib, QStringLiteral("mnupop_lib_newgp"),
                                   QStringLiteral("New Collection"), libraryFirst);
    main.mnupop_lib->insertSeparator(libraryFirst)
        ->setObjectName(QStringLiteral("mnupop_lib_bar0"));
    connect(libraryNew, &QAction::triggered, this, &CollectionCommands::newCollectionFromTree);

    QAction *listFirst = firstAction(main.popmnu_lvns);
    QAction *note = addAtTop(main.popmnu_lvns, QStringLiteral("popmnu_lvns_newnote"),
                             QStringLiteral("New Note"), listFirst);
    QAction *listNew = addAtTop(main.popmnu_lvns, QStringLiteral("popmnu_lvns_newgp"),
                                QStringLiteral("New Collection"), listFirst);
    connect(note, &QAction::triggered, this, &CollectionCommands::newNote);
    connect(listNew, &QAction::triggered, this, &CollectionCommands::newCollectionFromList);
}

QString CollectionCommands::storeItem(const TreeNode &node, const QString &name,
                                      const QString &type)
{
    try {
        const myDB::KeyParts parts = myDB::SplitKey(node.Key());
        return myDB::NewItem(m_main.Connection(parts.libIdx), parts.itemId, name, type, {});
    } catch (const db::DbError &e) {
        Prompts::msgBox(e.message());
        return {};
    }
}

TreeNode CollectionCommands::addNode(const TreeNode &parent, const QString &id)
{
    const QString lib = QString::number(myDB::SplitKey(parent.Key()).libIdx);
    TreeNode node =
        m_main.tvTreeView->Add(parent.Key(), TreeRelation::Child, lib + QStringLiteral("ID ") + id,
                               QStringLiteral("New Collection"), myDB::IconKey(GroupTag));
    node.setTag(GroupTag);
    return node;
}

void CollectionCommands::editInList(const TreeNode &node, const QString &itemKey)
{
    if (m_main.rs && m_main.rs->isOpen())
        m_main.rs->requery();
    m_main.FreshLV(node);
    ListView *list = m_main.lvListView;
    ListItem item = list->find(itemKey);
    if (item.isNull())
        return; // the list shows another node's items
    list->setSelectedItem(item);
    item.EnsureVisible();
    list->StartLabelEdit();
}

void CollectionCommands::newCollectionFromTree()
{
    try {
        const TreeNode parent = selectedCollection(m_main);
        if (parent.isNull())
            return;
        const QString id = storeItem(parent, QStringLiteral("New Collection"), GroupTag);
        if (id.isEmpty())
            return;
        TreeNode node = addNode(parent, id);
        m_main.tvTreeView->setSelectedItem(node);
        m_main.selectNode(node);
        node.EnsureVisible();
        m_main.tvTreeView->StartLabelEdit();
    } catch (const std::exception &e) { // ControlError, DbError
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void CollectionCommands::newCollectionFromList()
{
    try {
        const TreeNode parent = selectedCollection(m_main);
        if (parent.isNull())
            return;
        const QString id = storeItem(parent, QStringLiteral("New Collection"), GroupTag);
        if (id.isEmpty())
            return;
        addNode(parent, id);
        const myDB::KeyParts parts = myDB::SplitKey(parent.Key());
        editInList(parent, QString::number(parts.libIdx) + QStringLiteral("ID ") + id +
                               QLatin1Char(' ') + parts.itemId);
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void CollectionCommands::newNote()
{
    try {
        const TreeNode parent = selectedCollection(m_main);
        if (parent.isNull()) {
            Prompts::msgBox(QStringLiteral("You can only add note under one collection"));
            return;
        }
        const QString id = storeItem(parent, QStringLiteral("New Note"), QStringLiteral("NOT"));
        if (id.isEmpty())
            return;
        const myDB::KeyParts parts = myDB::SplitKey(parent.Key());
        editInList(parent, QString::number(parts.libIdx) + QStringLiteral("ID ") + id +
                               QLatin1Char(' ') + parts.itemId);
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

} // namespace zelvik
