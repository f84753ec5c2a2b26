/*
 * Deletes files that an interrupted import left in a library's temporary directory. Under a
 * transaction it lists the directory, gathers part files and files named like stored copies, and
 * gives up if a marker shows an import still running. Numbered files that the table's IDs or block
 * IDs may account for are then spared, and the rest is unlinked. The order matters: the
 * transaction comes before the listing, and the listing before the queries.
 */
#include "files/ImportLeftovers.h"

#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcImportLeftovers, "zelvik.files.importleftovers")

namespace zelvik::files {

namespace {

constexpr char ImportPrefix[] = ".zelvik-import-";

bool isPart(const QByteArray &name)
{
    return name.startsWith(ImportPrefix) && name.endsWith(".part");
}

bool isMarker(const QByteArray &name)
{
    // The marker, and the same while it is being made ("-new").
    return name.startsWith(ImportPrefix) &&
           (name.endsWith(".marker") || name.endsWith(".marker-new"));
}

// The ID a stored-copy name starts with (decimal digits, then "." or the end), or -1.
qint64 storedCopyId(const QByteArray &name)
{
    // Examples: "120.pdf" and "120" give 120; "007.txt", "12a.pdf" and ".pdf" give -1. At most 18
    // digits are accepted, which always fit a qint64, so the conversion below cannot overflow.
    qsizetype digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    // IDs are written without leading zeros.
    if (digits == 0 || digits > 18 || (digits > 1 && name[0] == '0') ||
        (digits < name.size() && name[digits] != '.'))
        return -1;
    return name.left(digits).toLongLong();
}

// Whether an import holds the marker at `path`: its process still runs.
bool markerHeld(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false; // gone meanwhile: that import ended
    // A shared lock is refused while another open file holds an exclusive one, and LOCK_NB turns
    // that refusal into an immediate answer instead of a wait. If the lock is granted, closing the
    // descriptor gives it up again.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

struct Entry
{
    QByteArray name;
    qint64 id = -1; // for a stored-copy name
};

// max(ID) over an empty table yields a null, which becomes -1. Every numbered file then counts as
// above the highest ID.
qint64 highestId(db::Connection &connection)
{
    db::Recordset rs;
    rs.open(QStringLiteral("select max(ID) as highest from file"), connection,
            db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    const QVariant top = rs.isEOF() ? QVariant() : rs.value(0);
    return top.isNull() ? -1 : top.toLongLong();
}

// The names that the rows give working copies of blocks (BlockID[.ext]) above `above`.
QSet<QByteArray> workingCopyNames(db::Connection &connection, qint64 above)
{
    QSet<QByteArray> names;
    db::Recordset rs;
    rs.open(QStringLiteral("select BlockID, ext from file where BlockID > ") +
                QString::number(above),
            connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    for (; !rs.isEOF(); rs.moveNext())
        names.insert(QFile::encodeName(
            myDB::StoredCopyName(rs.value(0).toString(), rs.value(1).toString())));
    return names;
}

} // namespace

// Returns the names of the files actually deleted. An empty list can also mean that no search took
// place or that it failed, as errors are logged and not thrown.
QStringList removeImportLeftovers(db::Connection &connection, const QString &databasePath)
{
    QStringList removed;
    if (!connection.isOpen() || connection.isReadOnly() || connection.inTransaction())
        return removed;
    const QByteArray dir = QFile::encodeName(myDB::TempDir(databasePath));
    try {
        // The lock first, the listing next: a writer that places a copy later is not in it.
        const int busyTimeout = connection.busyTimeout();
        // Shortens the wait for the lock to at most openCheckWait(), and never lengthens it. The
        // connection's own timeout is put back on both paths, whether or not the transaction
        // starts.
        connection.setBusyTimeout(std::min(busyTimeout, db::Connection::openCheckWait()));
        std::optional<db::Transaction> hold;
        try {
            hold.emplace(connection);
        } catch (const db::DbError &e) {
            connection.setBusyTimeout(busyTimeout);
            qCInfo(lcImportLeftovers)
                << "not looking for leftovers of imports now:" << e.description();
            return removed;
        }
        connection.setBusyTimeout(busyTimeout);

        std::vector<Entry> candidates;
        bool importRunning = false;
        if (DIR *listing = ::opendir(dir.constData())) {
            while (const dirent *entry = ::readdir(listing)) {
                // Some file systems report no type, so unknown entries are let through here and
                // lstat settles the matter before anything is deleted.
                if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                    continue;
                const QByteArray name(entry->d_name);
                if (isMarker(name)) {
                    importRunning = importRunning || markerHeld(dir + '/' + name);
                } else if (isPart(name)) {
                    candidates.push_back({name, -1});
                } else if (const qint64 id = storedCopyId(name); id >= 0) {
                    candidates.push_back({name, id});
                }
            }
            ::closedir(listing);
        }
        // One held marker stops the whole cleanup, because a file's name does not tell whether it
        // belongs to the running import or to a dead one.
        if (importRunning) {
            qCInfo(lcImportLeftovers)
                << "an import into" << databasePath << "is running: its files are left alone";
            return removed;
        }
        const qint64 top = highestId(connection);
        // With a highest ID of 120, "120.pdf" is dropped from the candidates and "121.pdf" stays.
        // Part files carry -1 and therefore stay as well.
        std::erase_if(candidates, [top](const Entry &e) { return e.id >= 0 && e.id <= top; });
        if (candidates.empty())
            return removed;
        // A block ID can exceed the highest ID: with a top of 120, a row whose BlockID is 130
        // still protects its "130.pdf". Lower block IDs need no query, since those names were
        // dropped above.
        const QSet<QByteArray> working = workingCopyNames(connection, top);
        for (const Entry &entry : candidates) {
            if (working.contains(entry.name))
                continue;
            const QByteArray path = dir + '/' + entry.name;
            struct stat st;
            if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            // A file that cannot be deleted is logged and left out of the result, and the loop
            // goes on with the next.
            if (::unlink(path.constData()) != 0) {
                qCWarning(lcImportLeftovers)
                    << "cannot remove" << QFile::decodeName(path) << qt_error_string(errno);
                continue;
            }
            removed << QFile::decodeName(entry.name);
        }
        if (!removed.isEmpty())
            qCInfo(lcImportLeftovers) << "removed what an interrupted import left in"
                                      << QFile::decodeName(dir) << removed;
    } catch (const std::exception &e) {
        qCWarning(lcImportLeftovers)
            << "cannot look for leftovers of imports in" << QFile::decodeName(dir) << e.what();
    }
    return removed;
}

} // namespace zelvik::files
