#include "shell/Startup.h"

#include "shell/MainFrame.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/services/QtDesktop.h"
#include "shell/services/QtPrompts.h"
#include "shell/services/Settings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <memory>

namespace zelvik {

int runZelvik(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvik"));
    QApplication::setOrganizationName(QStringLiteral("zelvik"));
    QtPrompts prompts;
    Prompts *previousPrompts = Prompts::setInstance(&prompts);
    QtDesktop desktop;
    APIStuff *previousDesktop = APIStuff::setInstance(&desktop);
    int exitCode = 0;
    {
        Settings settings;
        // 1. The field list is set up by frmMain's constructor; the frame puts the tray icon up
        // when it is first shown.
        // 2. The splash, painted before the libraries open.
        frmSplash splash;
        splash.showAndPaint();
        // 3. The main window, loaded inside its frame.
        MainFrame frame;
        frame.main().Form_Load(&frame, settings);
        // 4. The frame. 5. The splash goes.
        frame.show();
        splash.close();

        // The program ends with the frame's unload, not with its last visible window: the frame
        // may be hidden behind the tray icon while only the importer shows, or nothing at all.
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(&frame, &MainFrame::unloaded, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        // Ending the session without closing the window still saves the settings.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &frame,
                         [&frame] { frame.main().Form_Unload(); });
        // Used by the smoke test and the start-up benchmark: leave through the normal unload
        // once the start-up's queued work is done, the first time the event loop is about to
        // wait for new events (work the start-up left to later turns of the loop is then done
        // too, and so counts as start-up).
        if (qEnvironmentVariableIsSet("ZELVIK_QUIT_AFTER_START")) {
            auto idle = std::make_shared<QMetaObject::Connection>();
            *idle =
                QObject::connect(QAbstractEventDispatcher::instance(),
                                 &QAbstractEventDispatcher::aboutToBlock, &frame, [&frame, idle] {
                                     QObject::disconnect(*idle);
                                     QTimer::singleShot(0, &frame, [&frame] {
                                         frame.close();
                                         QCoreApplication::quit();
                                     });
                                 });
        }
        exitCode = app.exec();
        frame.main().Form_Unload();
    }
    APIStuff::setInstance(previousDesktop);
    Prompts::setInstance(previousPrompts);
    return exitCode;
}

} // namespace zelvik
