#pragma once
// The real desktop layer on a freedesktop.org desktop (see APIStuff for the contracts):
// QDesktopServices opens paths, the file manager's D-Bus interface
// (org.freedesktop.FileManager1.ShowItemProperties) shows properties sheets, file-type icons
// come from the icon theme by the MIME type of the extension, the tray icon is a QSystemTrayIcon.

#include "shell/services/APIStuff.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace zelvik {

class QtDesktop : public APIStuff
{
public:
    // Finds the icon for one extension; called once per extension (case-insensitively).
    using IconLookup = std::function<QIcon(const QString &extension)>;

    // `lookup` defaults to themeFileIcon.
    explicit QtDesktop(IconLookup lookup = {});
    ~QtDesktop() override;

    bool openPath(const QString &path) override;
    bool showProperties(const QString &path) override;
    QIcon fileTypeIcon(const QString &extension) override;
    QString tempFolder() const override;
    QString programFolder() const override;
    bool isSystemTrayAvailable() const override;
    bool showTrayIcon(const TrayIcon &tray) override;
    void removeTrayIcon() override;

    // The bus that showProperties calls; the session bus unless set. A disconnected bus makes
    // showProperties return false at once.
    void setBus(const QDBusConnection &bus) { m_bus = bus; }

    // The theme icon of the MIME type of "x." + extension: its icon name, else its generic icon
    // name, else "text-x-generic", else the style's file icon. Never null.
    static QIcon themeFileIcon(const QString &extension);
    // The ShowItemProperties call for `path` (made absolute): one file URI and an empty
    // start-up id.
    static QDBusMessage propertiesRequest(const QString &path);

private:
    IconLookup m_lookup;
    QHash<QString, QIcon> m_icons; // by lower-case extension
    std::optional<QDBusConnection> m_bus;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace zelvik
