// frmMain's summary part: the summary window and the note editor (SummaryCommands).
#include "files/FileCommands.h"
#include "metadata/SummaryCommands.h"
#include "shell/MainFrame.h"
#include "shell/frmMain.h"

namespace zelvik {

// Builds the summary commands object over the main window's register, tree, list, menus and
// toolbar, then wires it up: libraryChanged refreshes the list, a note request from the file
// commands opens the note, and unloading runs closeForExit. m_fileCommands must exist before this
// runs, or its connection is not made.
void frmMain::setupSummary()
{
    SummaryCommands::Context context{
        *m_register,
        *tvTreeView,
        *lvListView,
        [this] { return m_frame ? m_frame->mdiArea() : nullptr; },
        this,
        popmnu_file,
        mnuEdit,
        mnupop_tv,
        tbToolBar,
        [this] { return iFont; },
        [this] { storeEditedNote(); },
    };
    m_summaryCommands = new SummaryCommands(context, this);
    connect(m_summaryCommands, &SummaryCommands::libraryChanged, this, &frmMain::RefreshList);
    connect(m_fileCommands, &FileCommands::noteOpenRequested, m_summaryCommands,
            &SummaryCommands::openNote);
    connect(this, &frmMain::unloading, m_summaryCommands, &SummaryCommands::closeForExit);
}

} // namespace zelvik
