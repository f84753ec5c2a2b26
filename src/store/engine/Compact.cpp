#include "store/engine/Compact.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/EngineLog.h"
#include "store/engine/FaultInjector.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace zelvik::db {

namespace {

constexpr std::array<const char *, 3> kTables = {"file", "FileRelation", "block"};

DbError compactError(const QString &description, int code)
{
    return DbError(QString::fromLatin1(ErrorSource::Compact), description, code);
}

[[noreturn]] void failFile(const QString &what, const QString &path, int error)
{
    throw compactError(
        QStringLiteral("Cannot %1 '%2': %3.").arg(what, path, qt_error_string(error)),
        error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR);
}

struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::array<qint64, 3> rowCounts(Connection &connection, FaultInjector *faults)
{
    std::array<qint64, 3> counts{};
    for (size_t i = 0; i < kTables.size(); ++i) {
        const QByteArray sql = QByteArray("SELECT count(*) FROM \"") + kTables[i] + '"';
        statementFault(faults, FaultPoint::Statement);
        StatementPtr stmt = connection.prepare(sql);
        counts[i] = connection.step(stmt.get()) ? sqlite3_column_int64(stmt.get(), 0) : 0;
        connection.recycle(sql, std::move(stmt));
    }
    return counts;
}

QString quickCheck(Connection &connection, FaultInjector *faults)
{
    const QByteArray sql("PRAGMA quick_check");
    statementFault(faults, FaultPoint::Statement);
    StatementPtr stmt = connection.prepare(sql);
    QString result;
    if (connection.step(stmt.get()))
        result =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    connection.recycle(sql, std::move(stmt));
    return result;
}

void flushFd(int fd, const QString &path, FaultInjector *faults)
{
    int error = fileFault(faults, FaultPoint::Flush);
    if (!error && ::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a folder that cannot be synced
        error = errno;
    if (error)
        failFile(QStringLiteral("flush"), path, error);
}

void flushFile(const QString &path, FaultInjector *faults)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failFile(QStringLiteral("open"), path, errno);
    const FdCloser closer{fd};
    flushFd(fd, path, faults);
}

// Makes the names in `path`'s folder durable (the renames of the swap live there).
void flushFolderOf(const QString &path, FaultInjector *faults)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failFile(QStringLiteral("open"), folder, errno);
    const FdCloser closer{fd};
    flushFd(fd, folder, faults);
}

void renameFile(const QString &from, const QString &to, FaultInjector *faults)
{
    int error = fileFault(faults, FaultPoint::Rename);
    if (!error &&
        ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        error = errno;
    if (error)
        failFile(QStringLiteral("rename '%1' to").arg(from), to, error);
}

// Errors with which a hard link says "not here, copy instead": another file system, one without
// hard links, or too many links.
bool linkNeedsCopy(int error)
{
    return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// A byte copy of `from` at `to` (which a crash may have left behind: it is replaced), flushed.
void copyFile(const QString &from, const QString &to, FaultInjector *faults)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        failFile(QStringLiteral("read"), from, errno);
    const FdCloser inCloser{in};
    const QByteArray target = QFile::encodeName(to);
    ::unlink(target.constData());
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        failFile(QStringLiteral("create"), to, errno);
    const FdCloser outCloser{out};
    int error = fileFault(faults, FaultPoint::Copy);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (!error) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        for (ssize_t done = 0; done < n && !error;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w >= 0)
                done += w;
            else if (errno != EINTR)
                error = errno;
        }
    }
    if (error)
        failFile(QStringLiteral("copy '%1' to").arg(from), to, error);
    flushFd(out, to, faults);
}

// Removes a file the swap made or used up; a failure only leaves a harmless file behind.
void removeQuietly(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        qCWarning(lcEngine) << "cannot remove" << path << qt_error_string(errno);
}

} // namespace

namespace {

// The quick_check of a library open on `connection` at `path`.
void requireIntact(Connection &connection, const QString &path, FaultInjector *faults)
{
    const QString result = quickCheck(connection, faults);
    if (result != u"ok")
        throw compactError(QStringLiteral("The library '%1' is damaged: %2").arg(path, result),
                           SQLITE_CORRUPT);
}

} // namespace

void checkLibraryFile(const QString &path, FaultInjector *faults)
{
    try {
        Connection connection;
        connection.openPath(path, OpenMode::ReadOnly);
        requireIntact(connection, path, faults);
    } catch (const DbError &e) {
        if (e.source() == QLatin1StringView(ErrorSource::Compact))
            throw;
        throw compactError(e.description(), e.code());
    }
}

void compactDatabase(const QString &sourcePath, const QString &targetPath, FaultInjector *faults)
{
    if (Connection::isFileOpen(sourcePath))
        throw compactError(QStringLiteral("The library '%1' is still open; it must be closed "
                                          "before it is compacted.")
                               .arg(sourcePath),
                           SQLITE_BUSY);
    if (QFileInfo::exists(targetPath))
        throw compactError(QStringLiteral("The file '%1' exists already.").arg(targetPath),
                           SQLITE_CANTOPEN);
    std::array<qint64, 3> before{};
    try {
        {
            // Read/write, so that a journal left by a crash is rolled back before copying.
            Connection source;
            source.openPath(sourcePath, OpenMode::ReadWrite);
            before = rowCounts(source, faults);
            const QByteArray sql("VACUUM INTO ?1");
            StatementPtr stmt = source.prepare(sql, true);
            const QByteArray target = QFile::encodeName(QFileInfo(targetPath).absoluteFilePath());
            sqlite3_bind_text(stmt.get(), 1, target.constData(), int(target.size()),
                              SQLITE_TRANSIENT);
            statementFault(faults, FaultPoint::Statement);
            while (source.step(stmt.get())) {
            }
            source.recycle(sql, std::move(stmt));
        }
        flushFile(targetPath, faults);
        // One connection for the whole check: opening one checks the schema already.
        Connection check;
        check.openPath(targetPath, OpenMode::ReadOnly);
        requireIntact(check, targetPath, faults);
        const std::array<qint64, 3> after = rowCounts(check, faults);
        check.close();
        if (after != before)
            throw compactError(QStringLiteral("The compacted copy '%1' does not hold the rows of "
                                              "'%2'.")
                                   .arg(targetPath, sourcePath),
                               SQLITE_CORRUPT);
    } catch (const DbError &e) {
        QFile::remove(targetPath);
        qCWarning(lcEngine) << "compaction of" << sourcePath << "failed:" << e.message();
        if (e.source() == QLatin1StringView(ErrorSource::Compact))
            throw;
        throw compactError(e.description(), e.code());
    }
    qCDebug(lcEngine) << "compacted" << sourcePath << "into" << targetPath;
}

void replaceWithCompacted(const QString &databasePath, const QString &compactedPath,
                          const QString &backupPath, FaultInjector *faults)
{
    if (Connection::isFileOpen(databasePath))
        throw compactError(QStringLiteral("The library '%1' is still open; it must be closed "
                                          "before it is replaced.")
                               .arg(databasePath),
                           SQLITE_BUSY);
    for (const QString &path : {databasePath, compactedPath}) {
        if (!QFileInfo(path).isFile())
            throw compactError(QStringLiteral("The file '%1' does not exist.").arg(path),
                               SQLITE_CANTOPEN);
    }
    // A journal that is not empty belongs to a write of another program still under way (ours
    // are all closed, and compaction rolled back any a crash had left): played back into the new
    // file it would damage it.
    if (QFileInfo(databasePath + QStringLiteral("-journal")).size() > 0)
        throw compactError(QStringLiteral("The library '%1' is being written by another program.")
                               .arg(databasePath),
                           SQLITE_BUSY);

    const QString backupPart =
        backupPath.isEmpty() ? QString() : backupPath + QStringLiteral(".part");
    const QString besidePart = databasePath + QStringLiteral(".compact.part");
    bool swapped = false;
    try {
        if (!backupPart.isEmpty()) {
            // A link keeps the old database's bytes without copying them; the swap's rename then
            // only takes the database's name from them.
            removeQuietly(backupPart);
            int error = fileFault(faults, FaultPoint::Copy);
            if (!error && ::link(QFile::encodeName(databasePath).constData(),
                                 QFile::encodeName(backupPart).constData()) != 0)
                error = errno;
            if (error && linkNeedsCopy(error))
                copyFile(databasePath, backupPart, faults);
            else if (error)
                failFile(QStringLiteral("keep '%1' as").arg(databasePath), backupPart, error);
        }
        int error = fileFault(faults, FaultPoint::Rename);
        if (!error && ::rename(QFile::encodeName(compactedPath).constData(),
                               QFile::encodeName(databasePath).constData()) != 0)
            error = errno;
        if (error == EXDEV) {
            copyFile(compactedPath, besidePart, faults);
            renameFile(besidePart, databasePath, faults);
            removeQuietly(compactedPath);
        } else if (error) {
            failFile(QStringLiteral("rename '%1' to").arg(compactedPath), databasePath, error);
        }
        swapped = true;
        flushFolderOf(databasePath, faults);
        if (!backupPart.isEmpty()) {
            renameFile(backupPart, backupPath, faults);
            flushFolderOf(backupPath, faults);
        }
    } catch (const DbError &e) {
        if (!backupPart.isEmpty())
            removeQuietly(backupPart);
        removeQuietly(besidePart);
        if (!swapped)
            removeQuietly(compactedPath);
        qCWarning(lcEngine) << "replacing" << databasePath << "by its compacted copy failed"
                            << (swapped ? "after the swap:" : "before the swap:") << e.message();
        throw;
    }
    qCDebug(lcEngine) << "replaced" << databasePath << "by its compacted copy";
}

void restoreBackup(const QString &databasePath, const QString &backupPath, FaultInjector *faults)
{
    if (Connection::isFileOpen(databasePath))
        throw compactError(QStringLiteral("The library '%1' is still open; it must be closed "
                                          "before it is restored.")
                               .arg(databasePath),
                           SQLITE_BUSY);
    if (!QFileInfo(backupPath).isFile())
        throw compactError(QStringLiteral("The file '%1' does not exist.").arg(backupPath),
                           SQLITE_CANTOPEN);
    checkLibraryFile(backupPath, faults);

    const QString journal = databasePath + QStringLiteral("-journal");
    if (QFileInfo(journal).size() > 0 && QFileInfo(databasePath).isFile()) {
        // A crash's journal is rolled back by the first read; a program still writing keeps it.
        try {
            Connection rollback;
            rollback.openPath(databasePath, OpenMode::ReadWrite);
            rollback.tableNames();
        } catch (const DbError &e) {
            if (e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED)
                throw compactError(
                    QStringLiteral("The library '%1' is being written by another program.")
                        .arg(databasePath),
                    SQLITE_BUSY);
            // A damaged database (the reason for many a restore) may not open: its journal goes
            // with it.
        }
    }
    if (QFileInfo::exists(journal)) {
        int error = fileFault(faults, FaultPoint::Remove);
        if (!error && ::unlink(QFile::encodeName(journal).constData()) != 0 && errno != ENOENT)
            error = errno;
        if (error)
            failFile(QStringLiteral("remove the journal"), journal, error);
    }

    const QString part = databasePath + QStringLiteral(".restore.part");
    try {
        copyFile(backupPath, part, faults);
        renameFile(part, databasePath, faults);
    } catch (const DbError &e) {
        removeQuietly(part);
        qCWarning(lcEngine) << "restoring" << databasePath
                            << "failed before the swap:" << e.message();
        throw;
    }
    flushFolderOf(databasePath, faults);
    qCDebug(lcEngine) << "restored" << databasePath << "from" << backupPath;
}

} // namespace zelvik::db
