#pragma once
// ImportPaths: the paths the import commands hand to the import, as the file system knows them.
//
// The dialogs give paths as text, and a name whose bytes are not UTF-8 reaches that text with a
// replacement character (U+FFFD) for each bad byte, which no longer names the file. nativePath()
// finds the bytes again, so that such a folder chosen in the folder chooser imports as itself.
// Names inside a folder being imported never take this way: the import lists them as bytes.
//
// Part of zelvik_core; pure functions of the file system, any thread.

#include <QByteArray>
#include <QString>

namespace zelvik::files {

// The native bytes of `path`: QFile::encodeName(path) when that names an entry (or when the
// path holds no U+FFFD); otherwise every component holding U+FFFD whose encoded form names
// nothing is replaced by the one entry of its folder whose decoded name equals it. When a
// component has no such entry, or several, the plain encoding is returned (it names nothing, so
// the import reports the path as missing).
QByteArray nativePath(const QString &path);

// Why folder `folder` must not be imported into the library open under `databasePath`: it is the
// library's temporary directory (myDB::TempDir), lies inside it, or holds it (importing it would
// import the library's own stored copies while the import adds to them). Symbolic links are
// followed on both sides. Returns the message to show, or the empty text when the folder may be
// imported (also when it does not exist: the import then reports it missing):
//   "Can't import " + folder + ": it is the folder of this library's stored copies."
//   "Can't import " + folder + ": it is inside the folder of this library's stored copies, " + tmp
//   + "." "Can't import " + folder + ": it holds the folder of this library's stored copies, " +
//   tmp + "."
QString importFolderRefusal(const QString &folder, const QString &databasePath);

} // namespace zelvik::files
