// frmMain's collections part: new collections and notes (CollectionCommands).
#include "collections/CollectionCommands.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupCollections()
{
    m_collectionCommands = new CollectionCommands(*m_register, *tvTreeView, *lvListView,
                                                  {mnupop_tv, mnupop_lib, popmnu_lvns}, this);
    connect(m_collectionCommands, &CollectionCommands::libraryChanged, this, &frmMain::RefreshList);
    connect(m_collectionCommands, &CollectionCommands::nodeSelected, this, &frmMain::selectNode);
}

} // namespace zelvik
