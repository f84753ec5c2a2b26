/*
 * Replaces the database file of a registered library, by compaction or from its backup, while the
 * library keeps its index. Both operations follow one order: checks, beforeClosing,
 * closeConnection, the work on the file, reconnect. A DbError from the file work is stored in the
 * Outcome instead of passed on, so control still reaches reconnect after a failed compaction or
 * restore. A failed check returns before the connection is touched.
 */
#include "store/LibraryMaintenance.h"

#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Compact.h"
#include "store/engine/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <sqlite3.h>

namespace zelvik::compactdb {

namespace {

Q_LOGGING_CATEGORY(lcMaintenance, "zelvik.maintenance")

db::DbError maintenanceError(const QString &description, int code)
{
    return db::DbError(QString::fromLatin1(db::ErrorSource::Compact), description, code);
}

db::DbError missingDatabase(const QString &path)
{
    return maintenanceError(
        QStringLiteral("The database file '%1' does not exist any more.").arg(path),
        SQLITE_CANTOPEN);
}

// The checks before the connection is closed; a failure leaves it as it is.
std::optional<db::DbError> checkOpenLibrary(const LibraryRegister &libraries, qint16 libIdx)
{
    if (!libraries.isOpen(libIdx))
        return maintenanceError(QStringLiteral("The library is not open."), SQLITE_MISUSE);
    const QString path = libraries.Path(libIdx);
    if (!QFileInfo(path).isFile())
        return missingDatabase(path);
    return std::nullopt;
}

// Opens the library again; when it cannot be, closes it for good so that it is not left
// registered without a connection.
void reconnect(LibraryRegister &libraries, qint16 libIdx, Outcome &outcome)
{
    // Set before the attempt, so it is true even when the opening fails; reopenFailure tells the
    // two cases apart.
    outcome.reconnected = true;
    try {
        libraries.reopenConnection(libIdx);
    } catch (const db::DbError &e) {
        // Logged before close(), which empties the path that Path() returns.
        qCWarning(lcMaintenance) << "cannot open" << libraries.Path(libIdx)
                                 << "again:" << e.message();
        outcome.reopenFailure = e;
        libraries.close(libIdx);
    }
}

} // namespace

QString backupPath(const QString &databasePath)
{
    // For "/a/lib.mdb" this gives "/a/lib.mdb_tmp/backup.mdb".
    return myDB::TempDir(databasePath) + QStringLiteral("/backup.mdb");
}

QString scratchPath(const QString &tempFolder)
{
    // No separator is added: "/tmp/" gives "/tmp/temp.mdb".
    return tempFolder + QStringLiteral("temp.mdb");
}

QString sizeText(qint64 bytes)
{
    // Integer division drops the remainder: 2047 bytes read "1 KB" and 1023 bytes "0 KB".
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

// The parameters hide the functions backupPath() and scratchPath() in here, so the caller must
// pass finished paths.
void CompactDatabase(const QString &databasePath, const QString &backupPath,
                     const QString &scratchPath, db::FaultInjector *faults)
{
    if (!QFileInfo(databasePath).isFile())
        throw missingDatabase(databasePath);
    // remove() is tried only on a file that exists, so a missing scratch file does not count as a
    // failure.
    if (QFileInfo::exists(scratchPath) && !QFile::remove(scratchPath))
        throw maintenanceError(
            QStringLiteral("The old scratch file '%1' cannot be deleted.").arg(scratchPath),
            SQLITE_CANTOPEN);
    // The new file is built beside the database. If this throws, the swap below is not reached.
    db::compactDatabase(databasePath, scratchPath, faults);
    db::replaceWithCompacted(databasePath, scratchPath, backupPath, faults);
}

Outcome compactLibrary(LibraryRegister &libraries, qint16 libIdx, const QString &scratchPath,
                       const std::function<void()> &beforeClosing, db::FaultInjector *faults)
{
    Outcome outcome;
    outcome.failure = checkOpenLibrary(libraries, libIdx);
    if (outcome.failure)
        return outcome;
    const QString path = libraries.Path(libIdx);
    if (beforeClosing)
        beforeClosing();
    libraries.closeConnection(libIdx);
    try {
        CompactDatabase(path, backupPath(path), scratchPath, faults);
    } catch (const db::DbError &e) {
        // No return here: the connection is closed by now and has to be opened again first.
        outcome.failure = e;
    }
    reconnect(libraries, libIdx, outcome);
    return outcome;
}

Outcome restoreLibrary(LibraryRegister &libraries, qint16 libIdx,
                       const std::function<void()> &beforeClosing, db::FaultInjector *faults)
{
    Outcome outcome;
    outcome.failure = checkOpenLibrary(libraries, libIdx);
    if (outcome.failure)
        return outcome;
    const QString path = libraries.Path(libIdx);
    const QString backup = backupPath(path);
    try {
        // Checked while the library is still open, so that a bad backup changes nothing at all.
        if (!QFileInfo(backup).isFile())
            throw maintenanceError(QStringLiteral("The file '%1' does not exist.").arg(backup),
                                   SQLITE_CANTOPEN);
        db::checkLibraryFile(backup, faults);
    } catch (const db::DbError &e) {
        outcome.failure = e;
        // Returning before closeConnection() leaves reconnected false, which tells the caller that
        // the connection was not touched.
        return outcome;
    }
    if (beforeClosing)
        beforeClosing();
    libraries.closeConnection(libIdx);
    try {
        db::restoreBackup(path, backup, faults);
    } catch (const db::DbError &e) {
        // As in compactLibrary, the failure is kept and the library is still opened again, on
        // whichever file is in place.
        outcome.failure = e;
    }
    reconnect(libraries, libIdx, outcome);
    return outcome;
}

} // namespace zelvik::compactdb
