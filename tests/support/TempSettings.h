#pragma once
// Settings in a temporary folder for one test: while a TempSettings lives, the per-user store
// that Settings() opens (QSettings, NativeFormat and IniFormat, user scope) lies in a fresh
// temporary folder, so the code under test constructs its Settings as the program does.
// The destructor points the store back where it was and removes the folder.
//
//   TempSettings temp;
//   temp.write("[Settings]\nViewMode=3\n");   // a file as a user might have left it
//   frmMain window; ...                       // reads and writes temp.fileName()
//   QCOMPARE(zelvik::Settings().getSetting("ViewMode"), "3");
//
// One at a time (they redirect a process-wide path). User-interface thread only.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zelvik::test {

class TempSettings
{
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;

    // The temporary folder that stands for the user's configuration folder.
    QString folder() const { return m_dir.path(); }
    // The file Settings() reads and writes: folder() + "/zelvik/zelvik.conf".
    QString fileName() const;
    // Replaces the settings file with `content` as given (creating its folder); returns success.
    bool write(const QByteArray &content) const;
    // The settings file's bytes (empty when there is none).
    QByteArray read() const;

private:
    QTemporaryDir m_dir;
    QString m_previousNative;
    QString m_previousIni;
};

} // namespace zelvik::test
