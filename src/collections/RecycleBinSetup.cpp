// frmMain's recycle bin part: deleting into the recycle bin, restoring and purging (RecycleBin).
#include "collections/RecycleBin.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupRecycleBin()
{
    m_recycleBin = new RecycleBin(*m_register, *tvTreeView, *lvListView,
                                  {popmnu_file, mnupop_tv, popmnu_ser, popmnu_recy, popmnu_recyin},
                                  this, this);
    connect(m_recycleBin, &RecycleBin::libraryChanged, this, &frmMain::RefreshList);
    connect(m_recycleBin, &RecycleBin::nodeSelected, this, &frmMain::selectNode);
}

void frmMain::MoveToRecy(qint16 LibIdx, const QString &ID, const QString &ParentID,
                         const QString &myType)
{
    m_recycleBin->MoveToRecy(LibIdx, ID, ParentID, myType);
}

} // namespace zelvik
