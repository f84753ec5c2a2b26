#include "shell/Startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace zelvik {

int runZelvik(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvik"));
    QApplication::setOrganizationName(QStringLiteral("zelvik"));
    QMainWindow frame;
    frame.show();
    // Used by the smoke test: leave through the normal shutdown once the event loop runs.
    if (qEnvironmentVariableIsSet("ZELVIK_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}

} // namespace zelvik
