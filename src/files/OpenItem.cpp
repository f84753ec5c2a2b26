#include "files/OpenItem.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/ListItem.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpen, "zelvik.files.open")

namespace zelvik::files {

void openItem(frmMain &main, const ListItem &item, OpenWay way)
{
    if (item.isNull())
        return;
    QString tag;
    QString key;
    try {
        tag = item.Tag();
        key = item.Key();
    } catch (const ControlError &) {
        return; // the item went away meanwhile
    }
    if (tag == QLatin1String("FIL")) {
        openStoredFile(main, key);
    } else if (tag == QLatin1String("NOT")) {
        // Notes open in the note editor; until the program has one, opening a note does nothing.
    } else if (way == OpenWay::OpenCommand || tag == QLatin1String("GRO") ||
               tag == QLatin1String("SER") || tag == QLatin1String("REC")) {
        enterNode(main, key);
    }
}

void openStoredFile(frmMain &main, const QString &itemKey)
{
    try {
        const myDB::KeyParts parts = myDB::SplitKey(itemKey);
        db::Recordset *rs = main.rs.get();
        if (!rs || !rs->isOpen() || rs->recordCount() == 0) {
            Prompts::msgBox(QStringLiteral("ERR"));
            return;
        }
        rs->moveFirst();
        rs->find(QStringLiteral("ID =") + parts.itemId);
        if (rs->isEOF()) {
            // The list shows an item its result set no longer holds: as for an empty set.
            Prompts::msgBox(QStringLiteral("ERR"));
            return;
        }
        QString path = main.Path(parts.libIdx) + QStringLiteral("_tmp/") +
                       rs->value(QStringLiteral("ID")).toString().trimmed();
        const QString ext = rs->value(QStringLiteral("ext")).toString().trimmed(); // null: ""
        if (ext == QLatin1String("note"))
            return;
        if (!ext.isEmpty())
            path += QLatin1Char('.') + ext;
        if (!QFileInfo::exists(path))
            Prompts::msgBox(QStringLiteral("Lost file with name '") + path + QLatin1Char('\''),
                            MsgButtons::OK, QStringLiteral("Warning"), MsgIcon::Critical);
        APIStuff::instance().openPathOrWarn(path);
    } catch (const db::DbError &e) {
        Prompts::msgBox(e.message());
    }
}

void enterNode(frmMain &main, const QString &itemKey)
{
    const QStringList words = itemKey.split(QLatin1Char(' '));
    if (words.size() < 2)
        return;
    const QString nodeKey = words.at(0) + QLatin1Char(' ') + words.at(1);
    TreeNode node = main.tvTreeView->find(nodeKey);
    if (node.isNull())
        return;
    try {
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
        node.EnsureVisible();
    } catch (const ControlError &e) {
        qCWarning(lcOpen) << "cannot enter" << nodeKey << e.what();
    }
}

} // namespace zelvik::files
