/*
 * Recovers the real bytes of a path that went through text, and decides whether a folder overlaps
 * the library's stored copies. The recovery walks the path component by component and searches a
 * directory only where the encoded name finds nothing. The overlap test starts from those bytes,
 * resolves symbolic links on both sides and compares whole path components.
 */
#include "files/ImportPaths.h"

#include "store/Naming.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace zelvik::files {

namespace {

constexpr QChar Replacement(0xfffd);

// lstat() does not follow links, so a dangling symbolic link still counts as an entry.
bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The one entry of `folder` whose decoded name is `name`, or an empty array (none or several).
QByteArray entryDecodingTo(const QByteArray &folder, const QString &name)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return {};
    QByteArray found;
    int matches = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (QFile::decodeName(bytes) == name) {
            found = bytes;
            ++matches;
        }
    }
    ::closedir(dir);
    // Two names that differ only in a bad byte decode to the same text; picking one could import
    // the wrong folder.
    return matches == 1 ? found : QByteArray();
}

// The canonical form of `path` (symbolic links resolved), or empty when it does not exist.
QByteArray canonical(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

// Whether `inner` is `outer` or lies below it (both canonical).
bool within(const QByteArray &inner, const QByteArray &outer)
{
    if (inner == outer)
        return true;
    // The slash keeps /a/lib_tmp2 from counting as inside /a/lib_tmp; the root already ends with
    // one.
    const QByteArray prefix = outer.endsWith('/') ? outer : outer + '/';
    return inner.startsWith(prefix);
}

} // namespace

QByteArray nativePath(const QString &path)
{
    const QByteArray plain = QFile::encodeName(path);
    if (!path.contains(Replacement) || exists(plain))
        return plain;
    const QList<QStringView> parts = QStringView(path).split(u'/');
    QByteArray resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        if (i > 0)
            resolved += '/';
        QByteArray bytes = QFile::encodeName(part.toString());
        // A name that really contains U+FFFD exists as encoded and is kept as it is.
        if (part.contains(Replacement) && !exists(resolved + bytes)) {
            // For an entry directly under the root this leaves an empty folder, which
            // entryDecodingTo() opens as "/".
            const QByteArray folder = resolved.endsWith('/') ? resolved.chopped(1) : resolved;
            bytes = entryDecodingTo(folder, part.toString());
            if (bytes.isEmpty())
                return plain;
        }
        resolved += bytes;
    }
    return resolved;
}

QString importFolderRefusal(const QString &folder, const QString &databasePath)
{
    const QByteArray chosen = canonical(nativePath(folder));
    if (chosen.isEmpty())
        return {};
    const QString tmp = myDB::TempDir(databasePath);
    QByteArray stored = canonical(QFile::encodeName(tmp));
    if (stored.isEmpty()) // no temporary directory (yet): where it belongs
        stored = QFile::encodeName(QDir::cleanPath(QDir(tmp).absolutePath()));
    const QString start = QStringLiteral("Can't import ") + folder + QStringLiteral(": it ");
    const QString place = QStringLiteral("the folder of this library's stored copies");
    // Equality comes first because within() is also true for equal paths. For a library
    // /music/lib.db, choosing /music reaches the last test: it holds /music/lib.db_tmp.
    if (chosen == stored)
        return start + QStringLiteral("is ") + place + u'.';
    if (within(chosen, stored))
        return start + QStringLiteral("is inside ") + place + QStringLiteral(", ") + tmp + u'.';
    if (within(stored, chosen))
        return start + QStringLiteral("holds ") + place + QStringLiteral(", ") + tmp + u'.';
    return {};
}

} // namespace zelvik::files
