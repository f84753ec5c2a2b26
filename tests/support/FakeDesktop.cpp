/*
 * Answers the program's desktop calls from members that a test sets, and notes each path or
 * extension asked for before answering. Construction swaps the object in as the APIStuff instance
 * and destruction puts the previous one back, so nested fakes must end in reverse order.
 */
#include "FakeDesktop.h"

#include <QColor>
#include <QPixmap>
#include <QTest>

namespace zelvik::test {

FakeDesktop::FakeDesktop()
    : m_previous(APIStuff::setInstance(this)), m_tempFolder(m_temp.path() + u'/'),
      m_programFolder(QStringLiteral(ZELVIK_BINARY_DIR "/src"))
{
    Q_ASSERT(m_temp.isValid());
}

FakeDesktop::~FakeDesktop()
{
    APIStuff::setInstance(m_previous);
}

void FakeDesktop::setIcon(const QString &extension, const QIcon &icon)
{
    m_icons.insert(extension.toLower(), icon);
}

qsizetype FakeDesktop::iconFetches(const QString &extension) const
{
    qsizetype n = 0;
    for (const QString &e : m_iconRequests) {
        if (e.compare(extension, Qt::CaseInsensitive) == 0)
            ++n;
    }
    return n;
}

bool FakeDesktop::showTrayIcon(const TrayIcon &tray)
{
    // Dropped first, so a refused call also leaves no earlier icon behind.
    m_tray.reset();
    if (!m_trayAvailable)
        return false;
    m_tray = tray;
    return true;
}

void FakeDesktop::clickTrayIcon()
{
    // qFail() only records the failure, hence the return before the callback is used.
    if (!m_tray || !m_tray->clicked) {
        QTest::qFail("no tray icon is shown", __FILE__, __LINE__);
        return;
    }
    m_tray->clicked();
}

// Scripted results, set icons and the tray icon stay.
void FakeDesktop::clearRecords()
{
    m_opened.clear();
    m_properties.clear();
    m_iconRequests.clear();
}

bool FakeDesktop::openPath(const QString &path)
{
    m_opened << path;
    return m_openResult;
}

bool FakeDesktop::showProperties(const QString &path)
{
    m_properties << path;
    return m_propertiesResult;
}

QIcon FakeDesktop::fileTypeIcon(const QString &extension)
{
    m_iconRequests << extension;
    const auto it = m_icons.constFind(extension.toLower());
    if (it != m_icons.constEnd())
        return *it;
    // A new icon each time, coloured by the extension.
    QIcon icon;
    // The remainder keeps the hue within 0 to 359; "PDF" and "pdf" get the same colour.
    const QColor colour = QColor::fromHsv(int(qHash(extension.toLower()) % 360), 200, 200);
    for (int size : {SmallIconSize, LargeIconSize}) {
        QPixmap pixmap(size, size);
        pixmap.fill(colour);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zelvik::test
