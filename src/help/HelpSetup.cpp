// frmMain's Help menu: the help document, the update history window and the about window.
#include "help/frmHistory.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <memory>

namespace zelvik {

namespace {
const QString HelpDocument = QStringLiteral("help.html");
} // namespace

QString frmMain::helpDocumentPath()
{
    return APIStuff::instance().dataFilePath(HelpDocument);
}

void frmMain::setupHelp()
{
    QAction *contents = mnuHelp->addAction(QStringLiteral("&Contents"));
    contents->setObjectName(QStringLiteral("mnuHelpContents"));
    connect(contents, &QAction::triggered, this, [] {
        const QString path = helpDocumentPath();
        // A missing document would otherwise show nothing at all, or the desktop's puzzling
        // report about a file the user never named.
        if (!QFileInfo(path).isFile()) {
            Prompts::msgBox(QStringLiteral("The help document '") + path +
                                QStringLiteral("' is missing."),
                            MsgButtons::OK, QStringLiteral("Help"), MsgIcon::Warning);
            return;
        }
        APIStuff::instance().openPathOrWarn(path);
    });

    // One history window and one about window at a time; a second use brings it forward.
    auto history = std::make_shared<QPointer<frmHistory>>();
    QAction *historyEntry = mnuHelp->addAction(QStringLiteral("History"));
    historyEntry->setObjectName(QStringLiteral("mnuHelpHistory"));
    connect(historyEntry, &QAction::triggered, this, [this, history] {
        if (!*history) {
            *history = new frmHistory(this);
            (*history)->setAttribute(Qt::WA_DeleteOnClose);
            connect(this, &frmMain::unloading, *history, &QWidget::close);
        }
        (*history)->show();
        (*history)->raise();
        (*history)->activateWindow();
    });

    mnuHelp->addSeparator();
    auto about = std::make_shared<QPointer<frmSplash>>();
    QAction *aboutEntry = mnuHelp->addAction(QStringLiteral("&About "));
    aboutEntry->setObjectName(QStringLiteral("mnuHelpAbout"));
    connect(aboutEntry, &QAction::triggered, this, [this, about] {
        if (!*about) {
            *about = new frmSplash(this);
            (*about)->setAttribute(Qt::WA_DeleteOnClose);
            connect(this, &frmMain::unloading, *about, &QWidget::close);
        }
        (*about)->showAndPaint();
        (*about)->raise();
    });
}

} // namespace zelvik
