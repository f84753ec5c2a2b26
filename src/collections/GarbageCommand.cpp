/*
 * Runs garbage collection on one library and turns its outcome into a message, a tree selection
 * and refresh signals. The count of links handed over, not the absence of an error, decides
 * whether the signals go out, since a run that fails midway may have committed some links.
 */
#include "collections/GarbageCommand.h"

#include "collections/GarbageCollector.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/DbError.h"

namespace zelvik {

// The register and the tree are held by reference and must outlive this object. The function is
// called unchecked on each collect(), so it must not be empty.
GarbageCommand::GarbageCommand(LibraryRegister &libraries, TreeView &tree,
                               std::function<qint16()> currentLibrary, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree),
      m_currentLibrary(std::move(currentLibrary))
{
    setObjectName(QStringLiteral("GarbageCommand"));
}

void GarbageCommand::collect()
{
    const qint16 libIdx = m_currentLibrary();
    if (libIdx < 0) {
        Prompts::msgBox(QStringLiteral("Sorry, please select one of Lib."), MsgButtons::OK,
                        QStringLiteral("Warning"), MsgIcon::Critical);
        return;
    }
    // Declared outside the try so that the handler can still read what was committed.
    GarbageResult result;
    try {
        collectGarbage(m_libraries.Connection(libIdx), result, m_faults);
    } catch (const db::DbError &error) {
        if (result.handedOver > 0) {
            Q_EMIT treeChanged(libIdx);
            Q_EMIT libraryChanged(libIdx);
        }
        Prompts::msgBox(error.message());
        return;
    }
    // The scan leaves the parent of the last link in order selected; selecting does not list it.
    if (!result.lastParentInTree.isEmpty()) {
        // The root arrives as "0", which is not empty, so it is looked up too. A parent without a
        // node in the tree leaves the selection as it was.
        const TreeNode node = m_tree.find(myDB::NodeKey(libIdx, result.lastParentInTree));
        if (!node.isNull())
            m_tree.setSelectedItem(node);
    }
    if (result.handedOver > 0) {
        Q_EMIT treeChanged(libIdx);
        Q_EMIT libraryChanged(libIdx);
    }
    Prompts::msgBox(QStringLiteral("Finished!"));
}

} // namespace zelvik
