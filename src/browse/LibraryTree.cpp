#include "browse/LibraryTree.h"

#include "shell/MenuEntries.h"
#include "shell/MenuLayout.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "shell/services/Val.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcTree, "zelvik.tree")

namespace zelvik {

namespace {
const QString kBranchSql =
    QStringLiteral(
        "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ") +
    QStringLiteral("WHERE type = 'REC'  or type ='GRO' or type = 'SER'");

void reportBuildError(const QString &key, const QString &description)
{
    Prompts::msgBox(QStringLiteral("AddRootNode error: when add node ") + key + u' ' + description);
}

QString idText(const QVariant &value)
{
    return value.toString().trimmed();
}
} // namespace

LibraryTree::LibraryTree(frmMain &main) : QObject(&main), m_main(main)
{
    TreeView *tree = m_main.tvTreeView;
    tree->setAfterLabelEdit([this](TreeNode node, const QString &newString, bool &cancel) {
        afterLabelEdit(node, newString, cancel);
    });
    connect(tree, &TreeView::MouseUp, this, [this](int button, int, int x, int y) {
        if (button == MouseButtonCode::Right)
            contextMenuAt(x, y);
    });
}

void LibraryTree::setUp()
{
    TreeView &tree = *m_main.tvTreeView;
    tree.setSorted(true);
    tree.setLabelEdit(LabelEditMode::Automatic);
    tree.setLineStyle(1);
    tree.setIndentation(50);
}

// The columns of one row of the branch query.
struct LibraryTree::Columns
{
    int id, name, type, comments, parentId, delFlag;
    bool valid() const
    {
        return id >= 0 && name >= 0 && type >= 0 && comments >= 0 && parentId >= 0 && delFlag >= 0;
    }
};

bool LibraryTree::AddRootNode(qint16 libIdx, std::optional<db::DbError> *failure)
{
    db::Recordset rows;
    Columns col{};
    if (!openBranchRows(libIdx, rows, col, failure))
        return false;
    {
        // Both passes in one batch of tree updates.
        TreeView::UpdateGuard batch(*m_main.tvTreeView);
        addTopLevelNodes(libIdx, rows, col);
        placeBelowParents(libIdx, rows, col);
    }
    closeBranch(libIdx, rows);
    selectSavedNode(libIdx);
    return true;
}

bool LibraryTree::openBranchRows(qint16 libIdx, db::Recordset &rows, Columns &col,
                                 std::optional<db::DbError> *failure)
{
    db::Connection *connection = m_main.libraries().connectionOrNull(libIdx);
    if (!connection)
        return false;

    // 1.-2. One result set, read once into memory (static cursor) and walked twice. A library
    // whose query fails or yields nothing gets no branch and no message here; the caller decides
    // (AddLibrary refuses such a library).
    try {
        rows.open(kBranchSql, *connection, db::CursorType::Static, db::LockType::ReadOnly);
        if (!rows.isOpen() || rows.isEOF())
            return false;
        col = {rows.fieldIndex(QStringLiteral("ID")),
               rows.fieldIndex(QStringLiteral("name")),
               rows.fieldIndex(QStringLiteral("type")),
               rows.fieldIndex(QStringLiteral("comments")),
               rows.fieldIndex(QStringLiteral("ParentID")),
               rows.fieldIndex(QStringLiteral("delFlag"))};
        if (!col.valid())
            return false;
    } catch (const db::DbError &error) {
        qCInfo(lcTree) << "no branch for library" << libIdx << error.message();
        if (failure)
            *failure = error;
        return false;
    }
    return true;
}

void LibraryTree::addTopLevelNodes(qint16 libIdx, db::Recordset &rows, const Columns &col)
{
    TreeView &tree = *m_main.tvTreeView;
    // 3. Every row becomes a top-level node.
    try {
        for (rows.moveFirst(); !rows.isEOF(); rows.moveNext()) {
            QString key;
            try {
                const QString id = idText(rows.value(col.id));
                const QString type = rows.value(col.type).toString().trimmed();
                const QString tag =
                    type == u"SER" ? type + u';' + rows.value(col.comments).toString().trimmed()
                                   : type;
                const QString image = id == u"0" ? QStringLiteral("lib") : myDB::IconKey(type);
                const QString text = rows.value(col.name).toString().trimmed();
                TreeNode node =
                    tree.Add({}, TreeRelation::Last, myDB::NodeKey(libIdx, id), text, image);
                key = node.Key();
                node.setTag(tag);
            } catch (const ControlError &error) {
                // A key already in the tree (two links of one collection) cannot be given.
                reportBuildError(key, error.description());
            } catch (const db::DbError &error) {
                reportBuildError(key, error.description());
            }
        }
    } catch (const db::DbError &error) {
        reportBuildError({}, error.description());
    }
}

void LibraryTree::placeBelowParents(qint16 libIdx, db::Recordset &rows, const Columns &col)
{
    TreeView &tree = *m_main.tvTreeView;
    // 4. Every node below its parent. Failures are reported until the first node has been
    // placed below its ParentID; from then on a node that cannot be placed is repaired.
    bool repairing = false;
    try {
        for (rows.moveFirst(); !rows.isEOF(); rows.moveNext()) {
            QString key;
            QString parentId;
            bool parentNull = true;
            bool deleted = false;
            try {
                key = myDB::NodeKey(libIdx, idText(rows.value(col.id)));
                deleted = rows.value(col.delFlag).toBool();
                const QVariant parent = rows.value(col.parentId);
                parentNull = parent.isNull();
                parentId = idText(parent);
                TreeNode node = tree.Nodes(key);
                if (deleted) {
                    TreeNode bin = tree.Nodes(myDB::NodeKey(libIdx, myDB::RecycleBinId));
                    node.setParent(bin);
                    bin.setExpanded(false);
                } else if (!parentNull) {
                    TreeNode parentNode = tree.Nodes(myDB::NodeKey(libIdx, parentId));
                    node.setParent(parentNode);
                    parentNode.setExpanded(false);
                    repairing = true;
                }
            } catch (const ControlError &error) {
                if (!repairing)
                    reportBuildError(key, error.description());
                else
                    repairLink(libIdx, key, parentNull ? QString() : parentId);
            } catch (const db::DbError &error) {
                if (!repairing)
                    reportBuildError(key, error.description());
            }
        }
    } catch (const db::DbError &error) {
        reportBuildError({}, error.description());
    }
}

void LibraryTree::closeBranch(qint16 libIdx, db::Recordset &rows)
{
    TreeView &tree = *m_main.tvTreeView;
    // 5.
    rows.close();
    const TreeNode root = tree.find(myDB::NodeKey(libIdx, myDB::RootId));
    if (!root.isNull())
        root.setExpanded(false);
}

void LibraryTree::selectSavedNode(qint16 libIdx)
{
    TreeView &tree = *m_main.tvTreeView;
    // 6. The node selected at the last exit, when this is its library (exact text).
    if (m_main.libraries().Path(libIdx) == m_main.SaveLibFile) {
        try {
            // The saved key's library index is of the last run: only its item ID counts.
            const QString itemId = myDB::SplitKey(m_main.SaveNodeKey).itemId;
            TreeNode saved = tree.Nodes(myDB::NodeKey(libIdx, itemId));
            saved.EnsureVisible();
            tree.setSelectedItem(saved);
        } catch (...) {
            // A saved node that no longer exists selects nothing.
        }
    }
}

void LibraryTree::repairLink(qint16 libIdx, const QString &key, const QString &parentId)
{
    TreeView &tree = *m_main.tvTreeView;
    TreeNode node = tree.find(key);
    if (node.isNull())
        return; // a row whose node could not be made: nothing to place
    TreeNode lost = tree.find(myDB::NodeKey(libIdx, myDB::LostItemsId));
    if (!lost.isNull()) {
        try {
            node.setParent(lost);
            lost.setExpanded(false);
        } catch (const ControlError &) {
            lost = TreeNode(); // the node is ID 3 itself or above it
        }
    }
    if (lost.isNull()) {
        // Without a usable collection for lost items the node stays inside its library's branch,
        // below the root, and its link is left as it is (pointing it at a missing ID 3 would
        // lose it a second time).
        const TreeNode root = tree.find(myDB::NodeKey(libIdx, myDB::RootId));
        if (!root.isNull()) {
            try {
                node.setParent(root);
            } catch (const ControlError &) {
            }
        }
        return;
    }
    // The link of this row (same ChildID and ParentID) now points at the collection for lost
    // items; the item's other links stay.
    QString childId;
    try {
        childId = myDB::SplitKey(key).itemId;
    } catch (const db::DbError &) {
        return;
    }
    bool numeric = false;
    childId.toLongLong(&numeric);
    const bool parentNumeric = parentId.isEmpty() || (parentId.toLongLong(&numeric), numeric);
    if (childId.isEmpty() || !parentNumeric)
        return;
    const QString parentCondition = parentId.isEmpty() ? QStringLiteral("ParentID Is Null")
                                                       : QStringLiteral("ParentID = ") + parentId;
    try {
        m_main.libraries().Connection(libIdx).execute(
            QStringLiteral("UPDATE FileRelation SET ParentID = 3 WHERE ChildID = ") + childId +
            QStringLiteral(" AND ") + parentCondition);
    } catch (const db::DbError &error) {
        qCInfo(lcTree) << "cannot repair the link of" << key << error.message();
    }
}

void LibraryTree::FreshTv(const QString &LibIdxs)
{
    TreeView &tree = *m_main.tvTreeView;
    const TreeNode selected = tree.SelectedItem();
    const QString remembered = selected.isNull() ? QString() : selected.Key();
    for (const QString &element : LibIdxs.split(u';')) {
        if (element.isEmpty())
            continue; // the stored form ends with an empty element
        const qint64 value = ValInt(element);
        if (value < std::numeric_limits<qint16>::min() ||
            value > std::numeric_limits<qint16>::max())
            continue;
        const qint16 libIdx = qint16(value);
        const TreeNode root = tree.find(myDB::NodeKey(libIdx, myDB::RootId));
        if (!root.isNull())
            tree.Remove(root);
        AddRootNode(libIdx);
    }
    if (!remembered.isEmpty()) {
        TreeNode node = tree.find(remembered);
        if (!node.isNull()) {
            tree.setSelectedItem(node);
            node.EnsureVisible();
        }
    }
}

void LibraryTree::afterLabelEdit(TreeNode, const QString &newString, bool &cancel)
{
    const TreeNode selected = m_main.tvTreeView->SelectedItem();
    if (selected.isNull())
        return;
    if (newString.isEmpty()) {
        Prompts::msgBox(QStringLiteral("Name can't be empty!"));
        cancel = true;
        return;
    }
    myDB::KeyParts parts;
    try {
        parts = myDB::SplitKey(selected.Key());
    } catch (const db::DbError &error) {
        Prompts::msgBox(error.message());
        cancel = true;
        return;
    }
    // The root's item names the library: renaming it renames the library.
    myDB::RenameItem(m_main.libraries(), parts.libIdx, parts.itemId, newString);
    m_main.FreshLV(selected);
}

void LibraryTree::startRename()
{
    m_main.tvTreeView->StartLabelEdit();
}

QMenu *LibraryTree::contextMenuAt(int x, int y, bool show)
{
    TreeView &tree = *m_main.tvTreeView;
    const TreeNode node = tree.HitTest(x, y);
    QMenu *menu = nullptr;
    if (node.isNull()) {
        menu = m_main.mnupop_tv_ns;
    } else {
        // Selecting does not list the node: the list keeps its content.
        tree.setSelectedItem(node);
        const QString kind = node.Tag().left(3);
        if (kind == u"GRO") {
            QString itemId; // a key without an item ID counts as the root's
            try {
                itemId = myDB::SplitKey(node.Key()).itemId;
            } catch (const db::DbError &) {
            }
            if (Val(itemId) == 0) {
                menu = m_main.mnupop_lib;
            } else {
                menu = m_main.mnupop_tv; // its hidden separator is hidden below
            }
        } else if (kind == u"REC") {
            menu = m_main.popmnu_recy;
        } else if (kind == u"SER") {
            menu = m_main.popmnu_ser;
        }
    }
    if (!menu)
        return nullptr;
    arrangeMenu(menu); // entries added since the window was built take their place
    if (menu == m_main.mnupop_tv) {
        if (QAction *bar = menu->findChild<QAction *>(QStringLiteral("mnupop_tv_bar4")))
            bar->setVisible(false);
    }
    if (!hasVisibleEntry(menu))
        return nullptr;
    if (show)
        menu->popup(QCursor::pos());
    return menu;
}

} // namespace zelvik
