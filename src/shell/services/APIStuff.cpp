/*
 * Holds the shared parts of the desktop layer: the pointer to the installed implementation, the
 * warning for a refused open, and the search for data files. These build on the virtual openPath
 * and programFolder, so they follow whichever implementation is installed.
 */
#include "shell/services/APIStuff.h"

#include "shell/services/Prompts.h"

#include <QDir>
#include <QFileInfo>

namespace zelvik {

namespace {
APIStuff *g_desktop = nullptr;
}

APIStuff::~APIStuff() = default;

bool APIStuff::openPathOrWarn(const QString &path)
{
    if (openPath(path))
        return true;
    // Without this the refusal would only reach the log, and the user would see nothing happen.
    Prompts::msgBox(noApplicationText(path), MsgButtons::OK, QStringLiteral("Warning"),
                    MsgIcon::Warning);
    return false;
}

QString APIStuff::noApplicationText(const QString &path)
{
    return QStringLiteral("No application is set up to open '") + path + QStringLiteral("'.");
}

QString APIStuff::dataFilePath(const QString &name) const
{
    const QString folder = programFolder();
    const QString beside = QDir::cleanPath(folder + u'/' + name);
    if (QFileInfo::exists(beside))
        return beside;
    // cleanPath resolves the "..": with the program in /opt/zelvik/bin this gives
    // /opt/zelvik/share/zelvik/ plus the name.
    const QString installed = QDir::cleanPath(folder + QStringLiteral("/../share/zelvik/") + name);
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

QString APIStuff::templatePath() const
{
    return dataFilePath(QStringLiteral("zelvik.mdb"));
}

APIStuff &APIStuff::instance()
{
    Q_ASSERT_X(g_desktop, "APIStuff::instance", "no desktop implementation installed");
    return *g_desktop;
}

APIStuff *APIStuff::setInstance(APIStuff *desktop)
{
    // Handing back the old pointer lets a caller put it back later; nothing is deleted here.
    APIStuff *previous = g_desktop;
    g_desktop = desktop;
    return previous;
}

} // namespace zelvik
