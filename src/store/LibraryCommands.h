#pragma once
// LibraryCommands: the library commands of frmMain: AddLibrary, "New  Library ...",
// "Open Library ...", closing a library ("Close" of a library root's menu) and
// "Open Temporary Directory". A QObject parented to frmMain; it works on frmMain's register, tree
// and list. Every question and message goes through Prompts, the temporary directory is opened
// through APIStuff. No command throws: each reports its failures itself.
// Threading: user-interface thread only.

#include <QObject>
#include <QString>
#include <QStringList>

namespace zelvik {

class frmMain;

class LibraryCommands : public QObject
{
    Q_OBJECT
public:
    explicit LibraryCommands(frmMain &main);

    // Opens the library at `path` (already open -> "You have already added '" + path; missing ->
    // "Sorry, can't add library '" ... with the error icon; a folder, or a database that cannot
    // be opened -> its error message naming the file and the reason), registers it, makes its
    // temporary directory path + "_tmp" when missing, renames its root to `rootName` when that
    // is not empty and builds its tree branch. Refused with a message naming the reason, and
    // not registered: a temporary directory that is not a folder (a file, a link to nothing),
    // and a library whose branch cannot be built (its content cannot be read, or it has no root
    // to show: the "damaged or truncated" message of the opening). A missing temporary
    // directory of a library with file items is made and the user warned that their stored
    // copies are missing; the library opens. Returns whether the library was registered; when
    // not, LIB_CNT and the open-library list are unchanged and no node was added.
    bool AddLibrary(const QString &path, const QString &rootName);

    // "New  Library ..." / "New  Libray ...": frmLib ("new"), the overwrite question, a byte copy
    // of the template, AddLibrary with the entered name; "Error occur when create library" on
    // failure.
    void newLibrary();
    // "Open Library ...": frmLib ("open"); path + "not exists" for a missing file, else
    // AddLibrary with the entered name.
    void openLibrary();
    // "Close" of a library root's menu: the library of the tree's selected node, after the
    // question "Do you want to close " + name + "?"; then, on request, deletes its database file
    // and temporary directory. Nothing when no node is selected.
    void closeLibrary();
    // "Open Temporary Directory": opens the selected node's library's path + "_tmp/" with the
    // desktop (APIStuff::openPathOrWarn: a warning when the desktop cannot open it). Nothing
    // when no node is selected.
    void openTemporaryDirectory();

    // Deletes the database file `path` and the folder path + "_tmp" with its contents. Read-only
    // files (no write permission for their owner) are left (not forced). Returns the paths that
    // could not be removed (empty on success; a missing file or folder counts as removed).
    static QStringList removeLibraryFiles(const QString &path);

private:
    frmMain &m_main;
};

} // namespace zelvik
