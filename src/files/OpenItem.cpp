/*
 * Sends an item of the list to the action its tag calls for: openStoredFile() finds the file's row
 * in the list's result set and hands the path of its copy to the desktop, and enterNode() selects
 * a tree node. openItem() reads the tag and key once and passes only the key on. Database errors
 * while opening a file end in a message box, and control errors while entering a node go to the
 * log.
 */
#include "files/OpenItem.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/ListItem.h"
#include "shell/controls/TreeView.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpen, "zelvik.files.open")

namespace zelvik::files {

void openItem(const OpenContext &context, const ListItem &item, OpenWay way)
{
    if (item.isNull())
        return;
    QString tag;
    QString key;
    // Both are read before anything is opened, so the rest works on these strings even if the item
    // disappears meanwhile.
    try {
        tag = item.Tag();
        key = item.Key();
    } catch (const ControlError &) {
        return; // the item went away meanwhile
    }
    if (tag == QLatin1String("FIL")) {
        openStoredFile(context, key);
    } else if (tag == QLatin1String("NOT")) {
        if (context.openNote)
            context.openNote(key);
    } else if (way == OpenWay::OpenCommand || tag == QLatin1String("GRO") ||
               tag == QLatin1String("SER") || tag == QLatin1String("REC")) {
        // "FIL" and "NOT" are tested first, so the open command does not treat them as nodes.
        enterNode(context, key);
    }
}

void openStoredFile(const OpenContext &context, const QString &itemKey)
{
    try {
        const myDB::KeyParts parts = myDB::SplitKey(itemKey);
        db::Recordset *rs = context.rs;
        if (!rs || !rs->isOpen() || rs->recordCount() == 0) {
            Prompts::msgBox(QStringLiteral("ERR"));
            return;
        }
        rs->moveFirst();
        // The search moves the list's own result set, and its position is not put back afterwards.
        // Reaching the end means that the ID is absent.
        rs->find(QStringLiteral("ID =") + parts.itemId);
        if (rs->isEOF()) {
            // The list shows an item its result set no longer holds: as for an empty set.
            Prompts::msgBox(QStringLiteral("ERR"));
            return;
        }
        const QString ext = rs->value(QStringLiteral("ext")).toString(); // null: ""
        if (ext.trimmed() == QLatin1String("note"))
            return;
        // The column's value as stored: the import named the copy from the same value.
        const QString path =
            myDB::StoredCopyPath(context.libraries.Path(parts.libIdx),
                                 rs->value(QStringLiteral("ID")).toString().trimmed(), ext);
        if (!QFileInfo::exists(path))
            Prompts::msgBox(QStringLiteral("Lost file with name '") + path + QLatin1Char('\''),
                            MsgButtons::OK, QStringLiteral("Warning"), MsgIcon::Critical);
        APIStuff::instance().openPathOrWarn(path);
    } catch (const db::DbError &e) {
        Prompts::msgBox(e.message());
    }
}

void enterNode(const OpenContext &context, const QString &itemKey)
{
    const QString nodeKey = myDB::NodeKeyOf(itemKey);
    if (nodeKey.isEmpty())
        return;
    TreeNode node = context.tree.find(nodeKey);
    if (node.isNull())
        return;
    try {
        // The selectNode callback runs inside the try too, so a ControlError from it is logged
        // like one from the tree and not shown to the user.
        context.tree.setSelectedItem(node);
        if (context.selectNode)
            context.selectNode(node);
        node.EnsureVisible();
    } catch (const ControlError &e) {
        qCWarning(lcOpen) << "cannot enter" << nodeKey << e.what();
    }
}

} // namespace zelvik::files
