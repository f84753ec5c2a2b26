/*
 * Two command objects put their actions into the menus they are given and turn what the user types
 * into a request for a listing. The search command keeps its dialog between uses and passes on the
 * node key the dialog leaves behind. The saved-query commands work on the tree's selected node. A
 * query's criteria live in two places, the comments of its database row and the node's tag after
 * "SER;", so both are written when they change. Showing a result is left to whoever receives the
 * signals.
 */
#include "metadata/SearchCommands.h"

#include "browse/ItemQuery.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcSavedQueries, "zelvik.metadata.queries")

namespace zelvik {

namespace {

const QString QueryType = QStringLiteral("SER");

QAction *makeAction(QMenu *menu, const char *name, const QString &text)
{
    // The menu becomes the action's owner, but that alone does not put the action among its
    // entries; the caller still has to add or insert it.
    auto *action = new QAction(text, menu);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Inserts `action` right after the entry named `after`, or at the top when there is none.
void insertAfter(QMenu *menu, QAction *action, const QString &after)
{
    const QList<QAction *> actions = menu->actions();
    qsizetype at = -1;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->objectName() == after)
            at = i;
    }
    // QList::value() gives null past the end, and insertAction() with null appends. In a menu of
    // three entries with the named one last, value(3) is null and the new entry goes to the end;
    // without a match, value(0) puts it at the top.
    QAction *before = at < 0 ? actions.value(0) : actions.value(at + 1);
    menu->insertAction(before, action);
}

} // namespace

// ------------------------------------------------------------------------------ SearchCommand

SearchCommand::SearchCommand(frmSearch::Context context, QMenu *editMenu, QWidget *dialogParent,
                             QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_dialogParent(dialogParent)
{
    setObjectName(QStringLiteral("SearchCommand"));
    Q_ASSERT(editMenu);
    QAction *search = makeAction(editMenu, "mnuEditSearch", QStringLiteral("Search"));
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    editMenu->addAction(search);
    connect(search, &QAction::triggered, this, &SearchCommand::Search);
}

void SearchCommand::Search()
{
    // A dialog closed from its title bar (also by the window's unload) starts again from its
    // defaults.
    if (m_dialog && m_dialog->isDiscarded())
        delete m_dialog.data();
    // m_dialog is a QPointer, so the deletion above has already set it to null and this test then
    // makes a fresh dialog.
    if (!m_dialog)
        m_dialog = new frmSearch(m_context, m_dialogParent);
    frmSearch &dialog = *m_dialog;
    // The dialog may be the one from the last search, still holding that search's key. Without
    // this, closing it with no new result would list the old one again.
    dialog.selKey.clear();
    dialog.RefreshLib();
    Prompts::instance().showModal(dialog);
    // Copied out first, because the dialog that holds the key may be deleted before the signal is
    // sent.
    const QString key = dialog.selKey;
    if (dialog.isDiscarded())
        delete m_dialog.data();
    if (!key.isEmpty())
        Q_EMIT resultListed(key);
}

// ------------------------------------------------------------------------------- SavedQueries

SavedQueries::SavedQueries(LibraryRegister &libraries, TreeView &tree,
                           std::function<std::unique_ptr<db::Recordset> &()> resultSet,
                           const Menus &menus, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree), m_resultSet(std::move(resultSet))
{
    setObjectName(QStringLiteral("SavedQueries"));
    Q_ASSERT(menus.collection && menus.listBackground && menus.query);
    QAction *fromTree =
        makeAction(menus.collection, "mnupop_tv_newquery", QStringLiteral("New Query"));
    insertAfter(menus.collection, fromTree, QStringLiteral("mnupop_tv_addgp"));
    QAction *fromList =
        makeAction(menus.listBackground, "popmnu_lvns_newser", QStringLiteral("New Query"));
    insertAfter(menus.listBackground, fromList, QStringLiteral("popmnu_lvns_newgp"));
    QAction *edit = makeAction(menus.query, "popmnu_ser_edit", QStringLiteral("Edit"));
    menus.query->insertAction(menus.query->actions().value(0), edit);
    connect(fromTree, &QAction::triggered, this, &SavedQueries::newQuery);
    connect(fromList, &QAction::triggered, this, &SavedQueries::newQuery);
    connect(edit, &QAction::triggered, this, &SavedQueries::editCriteria);
}

void SavedQueries::newQuery()
{
    const TreeNode parent = m_tree.SelectedItem();
    // The whole tag must match here, because the new item is stored under this node and only a
    // collection is accepted as its parent.
    if (parent.isNull() || parent.Tag() != u"GRO")
        return;
    const QString criteria =
        trimBlanks(Prompts::instance().input(QStringLiteral("Input Query"), {}, {}));
    if (criteria.isEmpty())
        return;
    try {
        const myDB::KeyParts parts = myDB::SplitKey(parent.Key());
        std::unique_ptr<db::Recordset> &rs = m_resultSet();
        // The result set may not exist yet or may be closed. A failed re-run is only logged, so it
        // does not keep the new query from being stored.
        if (rs && rs->isOpen()) {
            try {
                rs->requery();
            } catch (const db::DbError &error) {
                qCInfo(lcSavedQueries) << "list not re-run:" << error.what();
            }
        }
        // The criteria are passed twice, as the item's name and as its comments. Renaming the node
        // later therefore need not touch the criteria.
        const QString id = myDB::NewItem(m_libraries.Connection(parts.libIdx), parts.itemId,
                                         criteria, QueryType, criteria);
        // Without an ID there is no key to build a node from, so the tree stays as it is.
        if (id.isEmpty())
            return;
        TreeNode node =
            m_tree.Add(parent.Key(), TreeRelation::Child, myDB::NodeKey(parts.libIdx, id), criteria,
                       myDB::IconKey(QueryType));
        // For the criteria "year" the tag becomes "SER;year". editCriteria() recognises the node
        // by the prefix and takes the criteria from after the semicolon.
        node.setTag(QStringLiteral("SER;") + criteria);
        // Selected without listing; the user names the query at once.
        m_tree.setSelectedItem(node);
        node.EnsureVisible();
        m_tree.StartLabelEdit();
    } catch (const db::DbError &error) {
        // This handler has to precede the one for std::exception, which would also catch a DbError
        // and show its what() text in place of message().
        Prompts::msgBox(error.message());
    } catch (const std::exception &error) { // ControlError
        Prompts::msgBox(QString::fromUtf8(error.what()));
    }
}

void SavedQueries::editCriteria()
{
    const TreeNode node = m_tree.SelectedItem();
    if (node.isNull() || !node.Tag().startsWith(QueryType))
        return;
    // Declared outside the try block because the handler shows the typed text and writes it to the
    // tag.
    QString answer;
    try {
        const QString current = node.Tag().section(u';', 1, 1);
        const myDB::KeyParts parts = myDB::SplitKey(node.Key());
        answer = Prompts::instance().input(QStringLiteral("Input Criteria:"),
                                           QStringLiteral("Modify Query"), current);
        if (answer.isEmpty())
            return;
        bool numeric = false;
        // The ID is joined into the SQL text below, so it must first parse as a whole number of at
        // most 64 bits. An ID such as "12a" throws and ends in the handler below.
        parts.itemId.toLongLong(&numeric);
        if (!numeric)
            throw db::DbError(QStringLiteral("SavedQueries"),
                              QStringLiteral("not an item ID: ") + parts.itemId);
        db::Recordset row;
        // The row is changed through the recordset, hence a keyset cursor with optimistic locking,
        // which allows update().
        row.open(QStringLiteral("select * from file where ID=") + parts.itemId,
                 m_libraries.Connection(parts.libIdx), db::CursorType::Keyset,
                 db::LockType::Optimistic);
        // An item that has no row any more is treated like any other failure: it throws, so the
        // user sees the message.
        if (row.isEOF())
            throw db::DbError(QStringLiteral("SavedQueries"),
                              QStringLiteral("no item ") + parts.itemId);
        row.setValue(QStringLiteral("comments"), answer);
        row.update();
        row.close();
        // Set only after update() has returned, so on this path the tag matches the stored
        // comments.
        node.setTag(QStringLiteral("SER;") + answer);
    } catch (const std::exception &error) { // DbError, ControlError
        qCInfo(lcSavedQueries) << "criteria not stored:" << error.what();
        Prompts::msgBox(QStringLiteral("Criteria error:") + answer);
        try {
            // The tag takes the typed text even though storing failed, so that the next edit
            // starts from it and the user can correct it.
            node.setTag(QStringLiteral("SER;") + answer);
        } catch (const std::exception &) {
            // The node is gone: nothing to mark.
        }
        return;
    }
    // Reached only when the row and the tag were both written. It stands outside the try block, so
    // a problem while listing is not reported as criteria that could not be stored.
    Q_EMIT nodeSelected(node);
}

} // namespace zelvik
