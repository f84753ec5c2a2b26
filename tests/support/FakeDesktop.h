#pragma once
// The recording desktop for tests: installed as APIStuff::instance() for its lifetime, it
// records every call and answers with scripted results, so no test starts a real application.
//
//   FakeDesktop desktop;                       // installs itself; the destructor restores
//   desktop.setPropertiesResult(false);        // the next properties sheets "fail"
//   dialog.cmdProperty->click();
//   QCOMPARE(desktop.propertiesPaths(), QStringList{libraryPath});
//
// Defaults: openPath and showProperties succeed; fileTypeIcon gives a new icon per call (so a
// test can count fetches; the caller is the one that must cache); tempFolder is a fresh
// temporary folder of this object (with the trailing "/"); programFolder is the build's src
// folder, where the template zelvik.mdb lies; no tray is available (setTrayAvailable(true) makes
// showTrayIcon record the icon, which clickTrayIcon() then "clicks").

#include "shell/services/APIStuff.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace zelvik::test {

class FakeDesktop : public zelvik::APIStuff
{
public:
    FakeDesktop();
    ~FakeDesktop() override;
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    // Scripted results.
    void setOpenResult(bool ok) { m_openResult = ok; }
    void setPropertiesResult(bool ok) { m_propertiesResult = ok; }
    // The icon fileTypeIcon gives for `extension` (compared without regard to case) from now on.
    void setIcon(const QString &extension, const QIcon &icon);
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // Whether the desktop reports a tray (false unless set, as offscreen).
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    // The tray icon shown now, if any.
    const std::optional<TrayIcon> &trayIcon() const { return m_tray; }
    // A left click on the tray icon (fails the test when none is shown).
    void clickTrayIcon();

    // Records, in call order.
    const QStringList &openedPaths() const { return m_opened; }
    const QStringList &propertiesPaths() const { return m_properties; }
    const QStringList &iconRequests() const { return m_iconRequests; }
    // How often fileTypeIcon was asked for `extension` (compared without regard to case).
    qsizetype iconFetches(const QString &extension) const;
    void clearRecords();

    bool openPath(const QString &path) override;
    bool showProperties(const QString &path) override;
    QIcon fileTypeIcon(const QString &extension) override;
    QString tempFolder() const override { return m_tempFolder; }
    QString programFolder() const override { return m_programFolder; }
    bool isSystemTrayAvailable() const override { return m_trayAvailable; }
    bool showTrayIcon(const TrayIcon &tray) override;
    void removeTrayIcon() override { m_tray.reset(); }

private:
    APIStuff *m_previous = nullptr;
    QTemporaryDir m_temp;
    QString m_tempFolder;
    QString m_programFolder;
    bool m_openResult = true;
    bool m_propertiesResult = true;
    bool m_trayAvailable = false;
    std::optional<TrayIcon> m_tray;
    QHash<QString, QIcon> m_icons;
    QStringList m_opened;
    QStringList m_properties;
    QStringList m_iconRequests;
};

} // namespace zelvik::test
