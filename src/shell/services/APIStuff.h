#pragma once
// The desktop layer: every call the program makes into the desktop (opening files and folders
// with their applications, a file's properties sheet, file-type icons) and the platform's
// folders go through the process-wide APIStuff object. The program installs QtDesktop; tests
// install the recording FakeDesktop of tests/support, so no test starts a real application.
//
// Threading: user-interface thread only.

#include <QIcon>
#include <QString>
#include <functional>

class QMenu;

namespace zelvik {

class APIStuff
{
public:
    // Pixel sizes at which the small (imgsmall) and large (imglarg) image lists draw icons.
    static constexpr int SmallIconSize = 16;
    static constexpr int LargeIconSize = 32;

    virtual ~APIStuff();

    // Opens the file or folder at `path` with the desktop's application for it (a folder in the
    // file browser). Returns whether the desktop accepted the request (false when nothing on the
    // desktop can open it).
    virtual bool openPath(const QString &path) = 0;

    // openPath(path); when the desktop refuses, tells the user so through Prompts:
    // noApplicationText(path), title "Warning", warning icon, OK button. Returns openPath's
    // result. The commands that open a file or folder for the user call this one.
    bool openPathOrWarn(const QString &path);
    // "No application is set up to open '" + path + "'."
    static QString noApplicationText(const QString &path);

    // Shows the desktop's properties sheet of the file at `path`. Returns whether the desktop
    // showed it (false when no file manager answers).
    virtual bool showProperties(const QString &path) = 0;

    // The desktop's icon for files named "*." + `extension` (given without the dot; compared
    // without regard to case), or a generic file icon. Never null. One QIcon serves both image
    // lists, drawn at SmallIconSize and LargeIconSize.
    virtual QIcon fileTypeIcon(const QString &extension) = 0;

    // The system's temporary folder, ending with "/", so that a file name can be appended
    // directly: tempFolder() + "temp.mdb".
    virtual QString tempFolder() const = 0;

    // The folder of the program's executable, without a trailing "/".
    virtual QString programFolder() const = 0;

    // The path of the data file `name` shipped with the program: programFolder() + "/" + name
    // when it exists there, else the installed copy in programFolder() + "/../share/zelvik/"
    // when that exists, else programFolder() + "/" + name (so that a failure names the place
    // where the file belongs).
    QString dataFilePath(const QString &name) const;
    // The template database: dataFilePath("zelvik.mdb").
    QString templatePath() const;

    // The notification-area (tray) icon; one per program. Where the desktop has no tray,
    // isSystemTrayAvailable() is false and showTrayIcon() shows nothing and returns false: the
    // caller must then leave every window reachable without it.
    struct TrayIcon
    {
        QIcon icon;
        QString toolTip;
        // Popped up by a right click; not owned, must outlive the icon.
        QMenu *menu = nullptr;
        // A left click.
        std::function<void()> clicked;
    };
    virtual bool isSystemTrayAvailable() const { return false; }
    // Shows `tray` (replacing an icon shown before); returns whether it is shown.
    virtual bool showTrayIcon(const TrayIcon &tray)
    {
        Q_UNUSED(tray);
        return false;
    }
    // Removes the icon; nothing when none is shown.
    virtual void removeTrayIcon() {}

    // The installed implementation. Asserts that one is installed.
    static APIStuff &instance();
    // Installs `desktop` (not owned) and returns the previous one; nullptr uninstalls.
    static APIStuff *setInstance(APIStuff *desktop);
};

} // namespace zelvik
