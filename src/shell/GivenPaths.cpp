/*
 * Turns start-up arguments into absolute paths, hands those not yet open to the main form, and
 * raises the frame. The parsing step touches no window, so it can run before any exists.
 */
#include "shell/GivenPaths.h"

#include "shell/MainFrame.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"

#include <QDir>
#include <QFileInfo>

namespace zelvik {

QStringList commandLinePaths(const QStringList &arguments, const QString &workingFolder)
{
    QStringList paths;
    const QDir base(workingFolder);
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // With folder /home/a, the arguments "prog", "-x", "b.mdb", "--", "-c.mdb" give
        // /home/a/b.mdb and /home/a/-c.mdb; a second "--" would count as a path.
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        // An empty argument would otherwise resolve to the working folder itself.
        if (argument.isEmpty() || (options && argument.startsWith(u'-')))
            continue;
        paths << QDir::cleanPath(base.absoluteFilePath(argument));
    }
    return paths;
}

void openGivenPaths(frmMain &main, const QStringList &paths)
{
    for (const QString &path : paths) {
        // A file manager asked to open a library that is open already only wants the window.
        if (main.libraries().isAlreadyOpen(path))
            continue;
        main.AddLibrary(path, QFileInfo(path).completeBaseName());
    }
}

void bringToFront(MainFrame &frame)
{
    if (frame.isMinimized() || frame.isHidden()) {
        frame.setWindowState(frame.LastState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
        frame.show();
    }
    frame.raise();
    frame.activateWindow();
}

} // namespace zelvik
