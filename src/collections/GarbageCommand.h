#pragma once
// GarbageCommand: "Collect Garbage " of the Tools menu (and the hidden button "Find Garbage") on
// the current library, the library of the node listed last. The work is collectGarbage()
// (GarbageCollector.h); this component asks, reports and has the tree rebuilt.
//
// Without a current library it shows "Sorry, please select one of Lib." (title "Warning", error
// icon) and reads nothing. Otherwise it hands the lost links to the collection with ID 3, selects
// in the tree (without listing it) the parent node of the last link found in order, and shows
// "Finished!". When links were handed over it requests treeChanged and libraryChanged for the
// library, so that the tree and the list show them under the collection with ID 3 at once. A
// database failure is shown as the engine's message; what was handed over before it is kept and
// shown after the same refresh.
//
// Threading: user-interface thread only.

#include <QObject>
#include <functional>

namespace zelvik {

namespace db {
class FaultInjector;
}

class LibraryRegister;
class TreeView;

class GarbageCommand : public QObject
{
    Q_OBJECT
public:
    // `currentLibrary` gives CurLibIdx (negative when no node was listed yet).
    GarbageCommand(LibraryRegister &libraries, TreeView &tree,
                   std::function<qint16()> currentLibrary, QObject *parent = nullptr);
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }

public Q_SLOTS:
    void collect();

Q_SIGNALS:
    void treeChanged(qint16 libIdx);
    void libraryChanged(qint16 libIdx);

private:
    LibraryRegister &m_libraries;
    TreeView &m_tree;
    std::function<qint16()> m_currentLibrary;
    db::FaultInjector *m_faults = nullptr;
};

} // namespace zelvik
