// frmMain's files part: the import and open commands (FileCommands).
#include "files/FileCommands.h"
#include "shell/frmMain.h"

namespace zelvik {

// Hands the window's register, tree, list and popup menus to the commands. The lambda reads rs at
// each call, so a result set replaced later is the one used.
void frmMain::setupFiles()
{
    m_fileCommands = new FileCommands(
        *m_register, *tvTreeView, *lvListView, {popmnu_lvns, popmnu_file},
        [this] { return rs.get(); }, this);
    connect(m_fileCommands, &FileCommands::statusTextChanged, this, &frmMain::setStatusText);
    connect(m_fileCommands, &FileCommands::libraryChanged, this, &frmMain::RefreshList);
    connect(m_fileCommands, &FileCommands::nodeSelected, this, &frmMain::selectNode);
}

} // namespace zelvik
