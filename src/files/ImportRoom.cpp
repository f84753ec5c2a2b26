/*
 * Estimates, before an item is written, whether the disk can take both its copy and the database
 * pages of the open batch. The constructor fixes what stays the same for the run: paths, page size
 * and whether copies and database share a file system. Each check() then reads the free space
 * afresh and adds the batch's unwritten growth to fixed reserves. The size sampled outside a
 * transaction is the baseline for that growth, so calls between batches keep it current.
 */
#include "files/ImportRoom.h"

#include "store/Naming.h"
#include "store/engine/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

Q_LOGGING_CATEGORY(lcImportRoom, "zelvik.files.importroom")

namespace zelvik::files {

namespace {

constexpr qint64 PagesPerItem = 16;
constexpr qint64 JournalPageOverhead = 8;
constexpr qint64 JournalHeader = 64 * 1024; // SQLite's largest sector size

struct Room
{
    bool known = false;
    qint64 available = 0;
    qint64 block = 4096;
};

Room roomOf(const QByteArray &folder)
{
    struct statvfs vfs;
    if (::statvfs(folder.constData(), &vfs) != 0)
        return {};
    const qint64 fragment = vfs.f_frsize ? qint64(vfs.f_frsize) : qint64(vfs.f_bsize);
    // The block size is at least 512, so roundUp() cannot divide by zero.
    Room room{true, qint64(vfs.f_bavail) * fragment, qMax<qint64>(fragment, 512)};
    // A file system out of inodes is full too: each item makes a file, the journal another.
    if (vfs.f_files != 0 && vfs.f_favail < 2)
        room.available = 0;
    return room;
}

// With 4096-byte blocks, 5000 bytes become 8192 and 0 stays 0.
qint64 roundUp(qint64 bytes, qint64 block)
{
    return (bytes + block - 1) / block * block;
}

} // namespace

ImportRoom::ImportRoom(db::Connection &connection, const QString &databasePath)
    : m_connection(connection)
{
    const QFileInfo database(databasePath);
    m_databaseFile = QFile::encodeName(database.absoluteFilePath());
    m_databaseFolder = QFile::encodeName(database.absolutePath());
    m_copiesFolder = QFile::encodeName(myDB::TempDir(database.absoluteFilePath()));
    struct stat copies;
    struct stat folder;
    // If either folder cannot be examined, one shared file system is assumed, and both needs are
    // charged to the database's.
    m_sameFileSystem = ::stat(m_copiesFolder.constData(), &copies) != 0 ||
                       ::stat(m_databaseFolder.constData(), &folder) != 0 ||
                       copies.st_dev == folder.st_dev;

    sqlite3 *db = connection.handle();
    sqlite3_stmt *pageSize = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_size", -1, &pageSize, nullptr) == SQLITE_OK &&
        sqlite3_step(pageSize) == SQLITE_ROW)
        m_pageSize = qMax<qint64>(512, sqlite3_column_int64(pageSize, 0));
    sqlite3_finalize(pageSize);
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_count", -1, &m_pageCount, nullptr) != SQLITE_OK)
        m_pageCount = nullptr;
}

ImportRoom::~ImportRoom()
{
    sqlite3_finalize(m_pageCount);
}

// With 4096-byte pages this is 16 * 4104 = 65664 bytes.
qint64 ImportRoom::rowReserve() const
{
    return PagesPerItem * (m_pageSize + JournalPageOverhead);
}

qint64 ImportRoom::pendingGrowth()
{
    // Outside a transaction nothing waits in the cache; the file's size is taken then, once per
    // batch (the batch writes to the file only at its commit, or when the cache spills, which
    // makes the estimate larger, never smaller).
    const bool inBatch = m_connection.inTransaction();
    if (!inBatch || m_fileSize < 0) {
        struct stat st;
        m_fileSize = ::stat(m_databaseFile.constData(), &st) == 0 ? qint64(st.st_size) : -1;
    }
    // Without a baseline or a page count the growth is taken as 0, and only the fixed reserves
    // remain.
    if (!inBatch || !m_pageCount || m_fileSize < 0)
        return 0;
    qint64 pages = 0;
    if (sqlite3_step(m_pageCount) == SQLITE_ROW)
        pages = sqlite3_column_int64(m_pageCount, 0);
    // Lets the next call step the statement from the start, and does not leave it active on the
    // connection.
    sqlite3_reset(m_pageCount);
    // For example, 1100 pages of 4096 bytes against a file of 1000 such pages give 409600 bytes.
    return qMax<qint64>(0, pages * m_pageSize - m_fileSize);
}

ImportRoom::Verdict ImportRoom::check(qint64 copyBytes)
{
    const Room database = roomOf(m_databaseFolder);
    const qint64 rows =
        database.known ? pendingGrowth() + rowReserve() + JournalHeader + 2 * database.block : 0;
    Verdict verdict;
    if (m_sameFileSystem) {
        if (!database.known)
            return verdict;
        // A 10000-byte copy with 4096-byte pages and blocks and no pending growth needs 139392
        // bytes for rows and 20480 for the copy, 159872 together.
        verdict.needed = rows + roundUp(copyBytes, database.block) + 2 * database.block;
        verdict.available = database.available;
        verdict.where = QFile::decodeName(m_copiesFolder);
    } else {
        const Room copies = roomOf(m_copiesFolder);
        const qint64 copy = roundUp(copyBytes, copies.block) + 2 * copies.block;
        // The copies' file system is reported only when it is known to be too full; otherwise the
        // database's decides.
        if (copies.known && copies.available < copy) {
            verdict.needed = copy;
            verdict.available = copies.available;
            verdict.where = QFile::decodeName(m_copiesFolder);
        } else if (database.known) {
            verdict.needed = rows;
            verdict.available = database.available;
            verdict.where = QFile::decodeName(m_databaseFolder);
        } else {
            return verdict;
        }
    }
    verdict.fits = verdict.available >= verdict.needed;
    if (!verdict.fits)
        qCDebug(lcImportRoom) << "no room:" << verdict.needed << "bytes needed in" << verdict.where
                              << verdict.available << "free";
    return verdict;
}

} // namespace zelvik::files
