/*
 * Builds the settings store and the window, loads them and tears them down in a fixed order.
 * load() and unload() check isLoaded(), so the destructor can call unload() even after the test
 * did. Failures are reported with qFail(), which does not stop the code that follows.
 */
#include "MainWindowFixture.h"

#include "shell/MainFrame.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace zelvik::test {

MainWindowFixture::MainWindowFixture(const QByteArray &settingsFile, LoadMode mode)
{
    // Written before Settings is constructed, so that the file is already in place.
    if (!settingsFile.isEmpty() && !m_tempSettings.write(settingsFile))
        QTest::qFail("MainWindowFixture: cannot write the settings file", __FILE__, __LINE__);
    m_settings = std::make_unique<Settings>();
    m_frame = std::make_unique<MainFrame>();
    if (mode == Load)
        load();
}

MainWindowFixture::~MainWindowFixture()
{
    // Form_Unload needs both objects, and the frame goes before the settings its window was given.
    unload();
    m_frame.reset();
    m_settings.reset();
}

frmMain &MainWindowFixture::main() const
{
    return m_frame->main();
}

void MainWindowFixture::load()
{
    if (main().isLoaded())
        return;
    main().Form_Load(m_frame.get(), *m_settings);
    m_frame->show();
    if (!QTest::qWaitForWindowExposed(m_frame.get()))
        QTest::qFail("MainWindowFixture: the frame window was not shown", __FILE__, __LINE__);
}

void MainWindowFixture::unload()
{
    if (m_frame && main().isLoaded())
        main().Form_Unload();
}

QString MainWindowFixture::makeLibrary(const QString &fileName)
{
    const QString path = m_libraries.path() + u'/' + fileName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy() refuses to overwrite an existing file.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(ZELVIK_TEMPLATE_PATH), path)) {
        QTest::qFail(
            qPrintable(QStringLiteral("MainWindowFixture: cannot copy the template to ") + path),
            __FILE__, __LINE__);
        return {};
    }
    // The copy takes over the template's permissions, which may be read-only.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
    return path;
}

qint16 MainWindowFixture::addLibrary(const QString &fileName, const QString &rootName)
{
    const QString path = makeLibrary(fileName);
    if (path.isEmpty())
        return -1;
    // Read before the call, as the count is taken for the new library's index: 0 for the first.
    const qint16 next = main().LIB_CNT();
    return main().AddLibrary(path, rootName) ? next : qint16(-1);
}

QString MainWindowFixture::nodeKey(qint16 libIdx, const QString &itemId)
{
    // Library 1 and item "100" give "1ID 100".
    return QString::number(libIdx) + QStringLiteral("ID ") + itemId;
}

} // namespace zelvik::test
