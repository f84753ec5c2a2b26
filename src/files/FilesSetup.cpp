// frmMain's files part: the import and open commands (FileCommands).
#include "files/FileCommands.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupFiles()
{
    m_fileCommands = new FileCommands(*this);
}

} // namespace zelvik
