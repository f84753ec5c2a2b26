// frmMain's collections part: new collections and notes (CollectionCommands).
#include "collections/CollectionCommands.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupCollections()
{
    m_collectionCommands = new CollectionCommands(*this);
}

} // namespace zelvik
