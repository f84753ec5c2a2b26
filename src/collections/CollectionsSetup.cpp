// frmMain's collections part: new collections and notes (CollectionCommands); the collection
// picker with add, copy and move (PlacementCommands).
#include "collections/CollectionCommands.h"
#include "collections/PlacementCommands.h"
#include "shell/frmMain.h"

namespace zelvik {

// Dereferences the register, the tree and the list, and hands over the menus, so all of these must
// exist before it is called. Both command objects get the window as parent.
void frmMain::setupCollections()
{
    m_collectionCommands = new CollectionCommands(*m_register, *tvTreeView, *lvListView,
                                                  {mnupop_tv, mnupop_lib, popmnu_lvns}, this);
    // CollectionCommands looks for its new row right after this signal, so the connection must
    // stay a direct one.
    connect(m_collectionCommands, &CollectionCommands::libraryChanged, this, &frmMain::RefreshList);
    connect(m_collectionCommands, &CollectionCommands::nodeSelected, this, &frmMain::selectNode);

    auto *placement = new PlacementCommands(*m_register, *tvTreeView, *lvListView,
                                            {popmnu_file, mnupop_tv}, this, this);
    connect(placement, &PlacementCommands::libraryChanged, this, &frmMain::RefreshList);
    // FreshTv is given a text, the library index followed by a semicolon: library 2 becomes "2;".
    connect(placement, &PlacementCommands::treeChanged, this,
            [this](qint16 libIdx) { FreshTv(QString::number(libIdx) + QLatin1Char(';')); });
    connect(placement, &PlacementCommands::statusTextChanged, this, &frmMain::setStatusText);
}

} // namespace zelvik
