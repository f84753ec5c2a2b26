/*
 * Carries out the program's requests to the desktop through Qt: opening a path, showing a file's
 * properties, finding icons and folders, and keeping one tray icon. Relative paths are made
 * absolute before they leave the process, since the receiver may have another working directory. A
 * failure to open a path or show properties comes back as false with a line in the log; a missing
 * tray gives false alone. File-type icons are looked up once per extension and then kept in
 * m_icons.
 */
#include "shell/services/QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QUrl>

namespace zelvik {

namespace {

Q_LOGGING_CATEGORY(lcDesktop, "zelvik.desktop")

// Starting a file manager that is not running yet may take a moment; a longer wait would only
// freeze the window when nothing answers.
constexpr int kPropertiesTimeoutMs = 5000;

} // namespace

// An empty lookup is replaced here, so fileTypeIcon can call m_lookup without testing it.
QtDesktop::QtDesktop(IconLookup lookup)
    : m_lookup(lookup ? std::move(lookup) : IconLookup(&QtDesktop::themeFileIcon))
{
}

// Defined here because the header only declares QSystemTrayIcon, and unique_ptr needs the full
// type to delete it.
QtDesktop::~QtDesktop() = default;

bool QtDesktop::openPath(const QString &path)
{
    const bool ok =
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!ok)
        qCInfo(lcDesktop) << "the desktop did not open" << path;
    return ok;
}

QDBusMessage QtDesktop::propertiesRequest(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    // The file manager takes URIs, so blanks, "#" and non-ASCII letters must be percent-encoded.
    const QString uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    return call;
}

bool QtDesktop::showProperties(const QString &path)
{
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcDesktop) << "no D-Bus session for the properties of" << path;
        return false;
    }
    // This blocks the calling thread until the reply, an error or the timeout; a failure arrives
    // as a message of another type than ReplyMessage.
    const QDBusMessage reply =
        bus.call(propertiesRequest(path), QDBus::Block, kPropertiesTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcDesktop) << "properties of" << path << "not shown:" << reply.errorMessage();
        return false;
    }
    return true;
}

QIcon QtDesktop::themeFileIcon(const QString &extension)
{
    // MatchExtension goes by the name alone, so the made-up file "x.pdf" need not exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                           QMimeDatabase::MatchExtension);
    for (const QString &name :
         {type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

QIcon QtDesktop::fileTypeIcon(const QString &extension)
{
    // "PDF" and "pdf" share one entry; the lookup gets the spelling asked for first.
    const QString key = extension.toLower();
    auto it = m_icons.constFind(key);
    if (it == m_icons.constEnd()) {
        QIcon icon = m_lookup(extension);
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        it = m_icons.insert(key, icon);
    }
    return *it;
}

QString QtDesktop::tempFolder() const
{
    QString folder = QDir::tempPath();
    // Callers can append a file name directly: "/tmp" becomes "/tmp/".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString QtDesktop::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

bool QtDesktop::isSystemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtDesktop::showTrayIcon(const TrayIcon &tray)
{
    // The old icon goes first, so a false return leaves none showing.
    m_tray.reset();
    if (!isSystemTrayAvailable())
        return false;
    m_tray = std::make_unique<QSystemTrayIcon>(tray.icon);
    m_tray->setToolTip(tray.toolTip);
    // The tray pops the context menu up on a right click itself.
    m_tray->setContextMenu(tray.menu);
    // The callback is copied because tray is only borrowed for this call; the connection ends with
    // the icon.
    QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, m_tray.get(),
                     [clicked = tray.clicked](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && clicked)
                             clicked();
                     });
    m_tray->show();
    return true;
}

void QtDesktop::removeTrayIcon()
{
    m_tray.reset();
}

} // namespace zelvik
