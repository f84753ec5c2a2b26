#include "shell/Startup.h"

#include "shell/GivenPaths.h"
#include "shell/MainFrame.h"
#include "shell/Mnemonics.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/services/QtDesktop.h"
#include "shell/services/QtPrompts.h"
#include "shell/services/Settings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <QTimer>
#include <memory>

namespace zelvik {

Q_LOGGING_CATEGORY(lcStartup, "zelvik.startup")

namespace {
// Says where the data files were found: an installation that cannot make a library or show its
// help says so at start, not only when the command is used (the package check reads this too).
void logDataFile(const QString &what, const QString &path)
{
    if (QFileInfo(path).isFile())
        qCInfo(lcStartup).noquote() << what << "found:" << path;
    else
        qCWarning(lcStartup).noquote() << what << "missing:" << path;
}
} // namespace

int runZelvik(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvik"));
    QApplication::setOrganizationName(QStringLiteral("zelvik"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(ZELVIK_VERSION_MAJOR)
                                            .arg(ZELVIK_VERSION_MINOR)
                                            .arg(ZELVIK_VERSION_PATCH));
    // One program per user: a second start hands its paths to the running one and ends, so two
    // processes never write one library.
    const QStringList givenPaths = commandLinePaths(app.arguments(), QDir::currentPath());
    SingleInstance instance(SingleInstance::defaultSocketPath());
    switch (instance.start(givenPaths)) {
    case SingleInstance::HandedOver:
        return 0;
    case SingleInstance::NoAnswer:
        qCCritical(lcStartup) << "Zelvik is running already but does not answer; not starting a "
                                 "second one.";
        return 1;
    case SingleInstance::Primary:
        break;
    }
    installMnemonicAssigner(&app);
    // The desktop matches the windows to the installed menu entry and shows its icon; where the
    // icon is not installed (the build tree) the frame keeps its own.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvik.Zelvik"));
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("zelvik")); !icon.isNull())
        QApplication::setWindowIcon(icon);
    QtPrompts prompts;
    Prompts *previousPrompts = Prompts::setInstance(&prompts);
    QtDesktop desktop;
    APIStuff *previousDesktop = APIStuff::setInstance(&desktop);
    logDataFile(QStringLiteral("template library"), desktop.templatePath());
    logDataFile(QStringLiteral("help document"), frmMain::helpDocumentPath());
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
        openGivenPaths(frame.main(), givenPaths);
        QObject::connect(&instance, &SingleInstance::activated, &frame,
                         [&frame](const QStringList &paths) {
                             bringToFront(frame);
                             openGivenPaths(frame.main(), paths);
                         });
        // Once unloaded (every library closed) a new start may run on its own instead of handing
        // its paths to a program that is ending.
        QObject::connect(&frame, &MainFrame::unloaded, &instance, &SingleInstance::stopListening);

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
