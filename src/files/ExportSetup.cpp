// frmMain's export part: export of items, collections and the summary text (ExportCommands).
#include "files/ExportCommands.h"
#include "shell/frmMain.h"

#include <QTextEdit>

namespace zelvik {

void frmMain::setupExport()
{
    m_exportCommands = new ExportCommands(
        *m_register, *tvTreeView, *lvListView, {popmnu_file, mnupop_tv, mnuTools},
        [this] { return rs.get(); }, [this] { return RTB->toPlainText(); }, this, this);
    connect(m_exportCommands, &ExportCommands::statusTextChanged, this, &frmMain::setStatusText);
}

} // namespace zelvik
