// frmMain's part for content held in the database: Update All and UpdateBlock.
#include "files/BlockUpdate.h"
#include "files/UpdateCommands.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"

namespace zelvik {

void frmMain::setupUpdate()
{
    m_updateCommands = new UpdateCommands(
        *m_register, *lvListView, mnuEdit, [this] { return rs.get(); }, this);
}

void frmMain::UpdateBlock(qint16 LibIdx, const QString &BlockID, const QString &FileName)
{
    files::UpdateBlock(m_register->Connection(LibIdx), BlockID, FileName);
}

} // namespace zelvik
