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
// folder, where the template zelvik.mdb lies.

#include "shell/services/APIStuff.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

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

private:
    APIStuff *m_previous = nullptr;
    QTemporaryDir m_temp;
    QString m_tempFolder;
    QString m_programFolder;
    bool m_openResult = true;
    bool m_propertiesResult = true;
    QHash<QString, QIcon> m_icons;
    QStringList m_opened;
    QStringList m_properties;
    QStringList m_iconRequests;
};

} // namespace zelvik::test
