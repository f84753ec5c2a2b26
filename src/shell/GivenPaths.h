#pragma once
// The paths given on the program's command line: library database files ("papers.mdb"), as a
// file manager passes them when a library is opened with the program.
//
// - commandLinePaths(arguments): the arguments after the program's name (Qt's own options are
//   already taken out by QApplication) as absolute paths, resolved against `workingFolder`, so
//   that a running program handed them by another start finds the same files. "--" ends options;
//   other arguments starting with "-" are not paths and are left out.
// - openGivenPaths(main, paths): each path not open already is opened as "Open Library ..."
//   opens it (frmMain::AddLibrary, the root named after the file), with the same messages for a
//   path that is missing or no library; one that is open already is left as it is.
// - bringToFront(frame): shows the frame as the tray icon's restore does (normal or maximised as
//   it was left), raised and focused.
// Threading: user-interface thread only.

#include <QString>
#include <QStringList>

namespace zelvik {

class MainFrame;
class frmMain;

QStringList commandLinePaths(const QStringList &arguments, const QString &workingFolder);
void openGivenPaths(frmMain &main, const QStringList &paths);
void bringToFront(MainFrame &frame);

} // namespace zelvik
