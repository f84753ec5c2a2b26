#pragma once
// The real main window for a test: MainFrame + frmMain built offscreen with settings in a
// temporary folder (TempSettings), scripted prompts (ScriptedPrompts) and the recording desktop
// (FakeDesktop) installed, loaded as the program loads them (Form_Load, then the frame shown),
// and unloaded (Form_Unload) when the fixture ends.
//
//   MainWindowFixture w;                              // loaded, no library
//   const qint16 lib = w.addLibrary("papers.mdb");    // fresh copy of the template, opened
//   TreeNode root = w.main().tvTreeView->Nodes(w.nodeKey(lib, "0"));
//   w.main().selectNode(root);
//
//   MainWindowFixture w("[Settings]\nViewMode=3\n", MainWindowFixture::Deferred);
//   w.prompts().queueMessage(MsgResult::OK);          // prompts the load will show
//   w.load();
//   w.unload();                                       // settings written; check w.settings()
//
// Library files made by makeLibrary()/addLibrary() lie in libraryFolder(), a temporary folder of
// the fixture, and are removed with it. One fixture at a time (TempSettings redirects a
// process-wide path). User-interface thread only.

#include "FakeDesktop.h"
#include "ScriptedPrompts.h"
#include "TempSettings.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zelvik {
class MainFrame;
class frmMain;
class Settings;
} // namespace zelvik

namespace zelvik::test {

class MainWindowFixture
{
public:
    enum LoadMode { Load, Deferred };

    // Writes `settingsFile` (when not empty) as the settings file, builds the window and, with
    // Load, loads it at once (load()).
    explicit MainWindowFixture(const QByteArray &settingsFile = {}, LoadMode mode = Load);
    // Unloads the window if it was loaded and not unloaded yet, then destroys it.
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // Form_Load with the fixture's settings, then shows the frame (as the start-up does) and
    // waits until it is exposed. Once only.
    void load();
    // Form_Unload (writes the settings, closes every library). Once only; the window stays.
    void unload();

    MainFrame &frame() const { return *m_frame; }
    frmMain &main() const;
    ScriptedPrompts &prompts() { return m_prompts; }
    FakeDesktop &desktop() { return m_desktop; }
    TempSettings &settingsFolder() { return m_tempSettings; }
    // The settings store the window reads and writes.
    Settings &settings() const { return *m_settings; }

    // A folder for library files, removed with the fixture.
    QString libraryFolder() const { return m_libraries.path(); }
    // A byte copy of the built template at libraryFolder() + "/" + `fileName` (sub-folders are
    // made); returns its path. Fails the test (and returns "") when the copy fails.
    QString makeLibrary(const QString &fileName = QStringLiteral("library.mdb"));
    // makeLibrary(fileName) and frmMain::AddLibrary(path, rootName). Returns the index the
    // library got, or -1 when it was not registered.
    qint16 addLibrary(const QString &fileName = QStringLiteral("library.mdb"),
                      const QString &rootName = {});
    // Library index + "ID " + item ID.
    static QString nodeKey(qint16 libIdx, const QString &itemId);

private:
    TempSettings m_tempSettings;
    ScriptedPrompts m_prompts;
    FakeDesktop m_desktop;
    QTemporaryDir m_libraries;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<MainFrame> m_frame;
};

} // namespace zelvik::test
