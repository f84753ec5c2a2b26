// frmMain's layout part: the pane arrangements, the bars' switches, the summary font and the
// frame's title (ViewOptions).
#include "shell/MainFrame.h"
#include "shell/ViewOptions.h"
#include "shell/frmMain.h"

namespace zelvik {

void frmMain::setupLayout()
{
    ViewOptions::Context context{
        *m_paneLayout, tbToolBar, sbMain, RTB, mnuView, popmnu_txt, [this] { return m_frame; },
    };
    auto *options = new ViewOptions(context, this);
    connect(options, &ViewOptions::fontChosen, this, [this](const QString &text) { iFont = text; });
}

} // namespace zelvik
