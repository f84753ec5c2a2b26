/*
 * Walks the given paths depth first and stores files and folders as database items, in batches of
 * one transaction each. importFiles() prepares the recordset, the room check and the marker, then
 * importLevel() takes one list of paths, passing files to importFile() and folders to
 * importFolder(), which calls importLevel() again for the contents. A batch's rows, copies, counts
 * and pending collections move together: commitBatch() makes them final, abandonBatch() takes them
 * back. Errors travel as exceptions up to importFiles(), which records them and then tries to keep
 * what the open batch holds.
 */
#include "files/Importer.h"

#include "files/FileError.h"
#include "files/ImportLeftovers.h"
#include "files/ImportMarker.h"
#include "files/ImportPaths.h"
#include "files/ImportRoom.h"
#include "files/StoredCopyWriter.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"
#include "store/myDB.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

#include <cerrno>
#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcImport, "zelvik.files.import")

namespace zelvik::files {

QString ImportFailure::message() const
{
    return QStringLiteral("importfile error: when ") + path + QStringLiteral(" Save block ") +
           source + QStringLiteral("->") + description;
}

QString diskFullMessage(qint64 imported)
{
    return QStringLiteral("The disk is full: ") + QString::number(imported) +
           QStringLiteral(" files were imported, the rest were not.");
}

namespace {

using NativePaths = std::vector<QByteArray>;

QString text(const QByteArray &nativePath)
{
    return QFile::decodeName(nativePath);
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// The last component of a path ("/" for the root itself).
QByteArray lastComponent(const QByteArray &path)
{
    const QByteArray trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray name = slash < 0 ? trimmed : trimmed.mid(slash + 1);
    return name.isEmpty() ? trimmed : name;
}

// The folder holding `path`, absolute, without a trailing separator except for the root.
QByteArray folderOf(const QByteArray &path)
{
    QByteArray absolute = path;
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    absolute = withoutTrailingSlashes(absolute);
    const qsizetype slash = absolute.lastIndexOf('/');
    // "/a.txt" has its last slash at 0 and gives "/". "/x//a.txt" is cut at 3 to "/x/", which is
    // why the result is trimmed once more.
    return slash <= 0 ? QByteArray("/") : withoutTrailingSlashes(absolute.left(slash));
}

QByteArray child(const QByteArray &folder, const char *name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

struct DirCloser
{
    DIR *dir;
    ~DirCloser() { ::closedir(dir); }
};

[[noreturn]] void failListing(const QByteArray &folder, int error)
{
    throw FileError(QString::fromLatin1(FileError::ImportSource),
                    QStringLiteral("Cannot list ") + text(folder) + QStringLiteral(": ") +
                        qt_error_string(error));
}

// A folder's files, then its subfolders, each in the order the file system lists them.
NativePaths folderContents(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        failListing(folder, errno);
    const DirCloser closer{dir};
    NativePaths files;
    NativePaths folders;
    for (;;) {
        // readdir() returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each pass because the stat() below may have left a value in it.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                failListing(folder, errno);
            break;
        }
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        QByteArray path = child(folder, name);
        bool isFile = entry->d_type == DT_REG;
        bool isFolder = entry->d_type == DT_DIR;
        if (!isFile && !isFolder) {
            // Symbolic links count as what they point at; dangling ones, FIFOs, sockets and
            // devices are neither files nor folders.
            struct stat st;
            if (::stat(path.constData(), &st) == 0) {
                isFile = S_ISREG(st.st_mode);
                isFolder = S_ISDIR(st.st_mode);
            }
        }
        if (isFile)
            files.push_back(std::move(path));
        else if (isFolder)
            folders.push_back(std::move(path));
    }
    files.reserve(files.size() + folders.size());
    for (QByteArray &f : folders)
        files.push_back(std::move(f));
    return files;
}

// Inode numbers are unique only within one device, so a folder is recognised by both. Paths would
// not do, since a symbolic link gives the same folder another path.
struct FolderIdentity
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity &) const = default;
};

} // namespace

struct Importer::Private
{
    Private(db::Connection &c, const QString &path, ImportObserver *o)
        : connection(c), databasePath(path), observer(o ? o : &silent), copies(myDB::TempDir(path))
    {
    }

    // A collection whose row is written but not yet committed. It is announced after the commit,
    // so the observer is not told of a collection that a rollback removes.
    struct PendingCollection
    {
        QString parentId;
        QString id;
        QString name;
    };

    // Returns false when the import stops (cancelled); failures throw.
    bool importLevel(const QString &parentId, const NativePaths &paths);
    // Returns false when the folder was not entered (already being imported).
    bool importFolder(const QString &parentId, const QByteArray &path, const struct stat &st,
                      bool &stopped);
    void importFile(const QString &parentId, const QByteArray &path);

    void statement() { db::statementFault(faults, db::FaultPoint::Statement); }
    // The batch opens with its first item, so the time limit does not run while nothing is waiting
    // to be committed.
    void ensureBatch()
    {
        if (batch)
            return;
        batch.emplace(connection);
        batchClock.start();
        batchFiles = 0;
    }
    void commitBatch();
    void abandonBatch() noexcept;
    // After a failure: commits what the batch holds, unless SQLite has undone it already.
    void keepWhatWasDone() noexcept;
    // Makes sure the next item (a stored copy of `copyBytes` bytes, 0 for a folder) and the
    // batch's commit fit on the disk, committing the batch early when that is what makes room.
    // Throws FileError (ENOSPC) when even an empty batch leaves too little.
    void makeRoom(qint64 copyBytes);
    // Folders do not raise batchFiles, so a run of folders alone is closed by the time limit. With
    // the default options the batch is committed after its 512th file, or after the first item
    // that ends 200 ms or more after it opened.
    void commitIfDue()
    {
        if (batch &&
            (batchFiles >= options.batchFiles || batchClock.elapsed() >= options.batchMilliseconds))
            commitBatch();
    }

    db::Connection &connection;
    QString databasePath;
    ImportObserver silent;
    ImportObserver *observer;
    ImportOptions options;
    db::FaultInjector *faults = nullptr;
    StoredCopyWriter copies;
    std::unique_ptr<db::Recordset> rs;
    std::optional<db::Transaction> batch;
    std::optional<ImportRoom> room;
    std::optional<ImportMarker> marker;
    QElapsedTimer batchClock;
    int batchFiles = 0;
    std::vector<PendingCollection> pendingCollections;
    std::vector<FolderIdentity> folderStack;
    QString currentPath;
    QString lastCounted; // the path of the last item counted
    qint64 importCnt = 0;
    qint64 committedCnt = 0;
    bool cancelRequested = false; // Cancel answered while a flush was waited for
    bool running = false;
};

// Does nothing without an open batch, so callers need not test for one. A failed flush or commit
// abandons the batch before the exception goes on, and a later call then finds nothing left to
// commit.
void Importer::Private::commitBatch()
{
    if (!batch)
        return;
    try {
        // The copies reach the disk before the rows that name them.
        const auto answer = [this] {
            // A cancel does not break off the flush: this batch still goes on to its commit, and
            // importLevel() sees the flag before its next path.
            if (!observer->stillWaiting())
                cancelRequested = true;
        };
        if (faults)
            copies.flush([this] { return db::fileFault(faults, db::FaultPoint::Flush); }, answer);
        else
            copies.flush({}, answer);
        db::statementFault(faults, db::FaultPoint::Commit);
        QElapsedTimer clock;
        clock.start();
        batch->commit();
        qCDebug(lcImport) << "commit of" << batchFiles << "files:" << clock.elapsed() << "ms";
    } catch (...) {
        abandonBatch();
        throw;
    }
    // From here the rows are permanent. copies.commitBatch() closes and forgets the batch's
    // copies, so a later abandonBatch() cannot unlink files that committed rows name.
    batch.reset();
    copies.commitBatch();
    // The count can be unchanged although rows were stored: a folder's row is written first but
    // counted after its contents, so a commit in between may hold nothing newly counted.
    if (committedCnt != importCnt && marker)
        marker->kept(importCnt, lastCounted);
    committedCnt = importCnt;
    // The list is emptied before the observer is called, so no collection is announced twice.
    // Parents come before their subfolders, because importFolder() adds its entry before it
    // recurses.
    const std::vector<PendingCollection> added = std::exchange(pendingCollections, {});
    for (const PendingCollection &c : added)
        observer->collectionAdded(c.parentId, c.id, c.name);
}

// Called once importFiles() has recorded a failure. If the failure came from the flush or commit
// in commitBatch(), the batch is already abandoned and nothing is left to do here; otherwise the
// items finished before the failure are committed.
void Importer::Private::keepWhatWasDone() noexcept
{
    if (batch && !connection.inTransaction()) {
        // SQLite rolled the whole transaction back itself: the batch's rows are gone, so are
        // its copies, and what it counted is not claimed.
        qCWarning(lcImport) << "the database undid the last batch;" << (importCnt - committedCnt)
                            << "items were not kept";
        abandonBatch();
        return;
    }
    try {
        commitBatch();
    } catch (const std::exception &e) {
        qCWarning(lcImport) << "the last batch could not be committed:" << e.what();
    }
}

void Importer::Private::makeRoom(qint64 copyBytes)
{
    ImportRoom::Verdict verdict = room->check(copyBytes);
    if (verdict.fits)
        return;
    if (batch) {
        commitBatch(); // frees the journal and writes out the batch's pages
        verdict = room->check(copyBytes);
        if (verdict.fits)
            return;
    }
    throw FileError(QString::fromLatin1(FileError::ImportSource),
                    qt_error_string(ENOSPC) + QStringLiteral(": ") +
                        QString::number(verdict.needed) + QStringLiteral(" bytes are needed in ") +
                        verdict.where + QStringLiteral(", ") + QString::number(verdict.available) +
                        QStringLiteral(" are free"),
                    ENOSPC);
}

// The rows are rolled back before their copies are unlinked, so no row is left naming a copy
// removed here. The count returns to the last commit: with 512 committed and 530 counted it
// becomes 512 again.
void Importer::Private::abandonBatch() noexcept
{
    if (batch)
        batch->rollback();
    batch.reset();
    copies.abandonBatch();
    pendingCollections.clear();
    importCnt = committedCnt;
}

// `done` and `total` cover this list alone, while importCnt runs through the whole tree. For one
// folder with two files, the files report 1 of 2 and 2 of 2 with counts 1 and 2, then the folder
// reports 1 of 1 with count 3.
bool Importer::Private::importLevel(const QString &parentId, const NativePaths &paths)
{
    const qint64 total = qint64(paths.size());
    qint64 done = 0;
    for (const QByteArray &path : paths) {
        if (cancelRequested || !observer->proceed())
            return false;
        currentPath = text(path);
        struct stat st;
        // stat() follows symbolic links, so a link to a folder is handled as that folder. `st` is
        // filled only on success, which is why the branches below test `exists` first.
        const bool exists = ::stat(path.constData(), &st) == 0;
        bool stopped = false;
        if (exists && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
            makeRoom(S_ISREG(st.st_mode) ? qint64(st.st_size) : 0);
        if (exists && S_ISDIR(st.st_mode)) {
            if (!importFolder(parentId, path, st, stopped))
                continue;
        } else if (exists && S_ISREG(st.st_mode)) {
            importFile(parentId, path);
        } else {
            commitBatch(); // nothing waits uncommitted while the user reads the message
            observer->pathMissing(currentPath);
            continue;
        }
        // Counting comes before commitIfDue(), so committedCnt includes the item whose rows that
        // commit stores.
        ++done;
        ++importCnt;
        lastCounted = currentPath;
        if (marker)
            marker->counted(importCnt);
        observer->progress(done, total, importCnt);
        if (!S_ISDIR(st.st_mode))
            observer->fileImported(importCnt);
        // A folder cut short by a cancel is still counted and reported, since its collection
        // exists; the stop is then passed up level by level.
        if (stopped)
            return false;
        commitIfDue();
    }
    return true;
}

// Creates the collection first, because its new ID is the parent of everything imported from the
// folder. A failure in the listing or further down is thrown past this method and leaves
// folderStack for importFiles() to clear.
bool Importer::Private::importFolder(const QString &parentId, const QByteArray &path,
                                     const struct stat &st, bool &stopped)
{
    // Only folders still being imported are compared: a link inside /a that leads back to /a is
    // refused, while two links side by side to the same other folder are both imported.
    const FolderIdentity identity{st.st_dev, st.st_ino};
    if (std::find(folderStack.begin(), folderStack.end(), identity) != folderStack.end()) {
        qCInfo(lcImport) << "not entering" << currentPath << "again: it is being imported";
        return false;
    }
    const QString name = text(lastComponent(path));
    const QString folderPath = currentPath;
    ensureBatch();
    statement();
    const QString newId = myDB::NewItem(connection, parentId, name, QStringLiteral("GRO"), {});
    Q_ASSERT(!newId.isEmpty());
    pendingCollections.push_back({parentId, newId, name});

    // The listing is read whole and closed before the recursion, so a deep tree does not hold one
    // open directory per level.
    const NativePaths contents = folderContents(path);
    folderStack.push_back(identity);
    stopped = !importLevel(newId, contents);
    folderStack.pop_back();
    // The contents left their own paths in currentPath; importLevel() reads it next for
    // lastCounted.
    currentPath = folderPath;
    return true;
}

// The copy is made before the savepoint opens; the row, the copy's name, the link and the link
// count follow inside it. Naming must wait for the row, because the name is built from the ID read
// back after update().
void Importer::Private::importFile(const QString &parentId, const QByteArray &path)
{
    observer->fileStarting(currentPath);
    ensureBatch();

    const QString fileName = text(lastComponent(path));
    // The last dot decides: "a.tar.gz" gives "a.tar" and "gz", ".profile" gives an empty name and
    // "profile", and "README" has a null ext.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = dot < 0 ? fileName : fileName.left(dot);
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1);

    std::function<int()> copySeam;
    if (faults)
        copySeam = [this] { return db::fileFault(faults, db::FaultPoint::Copy); };
    const StoredCopyWriter::SourceInfo source = copies.copyToPart(path, copySeam);

    db::Transaction item(connection); // a savepoint inside the batch
    try {
        rs->addNew();
        rs->setValue(QStringLiteral("Name"), baseName);
        rs->setValue(QStringLiteral("Path"), text(folderOf(path)));
        rs->setValue(QStringLiteral("ext"), ext);
        rs->setValue(QStringLiteral("Status"), 0);
        rs->setValue(QStringLiteral("linknum"), 0);
        rs->setValue(QStringLiteral("Type"), QStringLiteral("FIL"));
        rs->setValue(QStringLiteral("CreateDate"), source.created);
        rs->setValue(QStringLiteral("ImportDate"), QDate::currentDate());
        rs->setValue(QStringLiteral("FileModifyDate"), source.modified);
        rs->setValue(QStringLiteral("FileSize"), source.size);
        statement();
        rs->update();
        const QString id = rs->value(QStringLiteral("ID")).toString().trimmed();

        copies.place(myDB::StoredCopyName(id, ext));
        statement();
        // Prepared once for the whole import; the log still shows each statement's full text.
        connection.executeWithIds(
            QStringLiteral("INSERT INTO FileRelation (ParentID,ChildID)  VALUES (?1,?2)"),
            {parentId.toLongLong(), id.toLongLong()});
        statement();
        connection.executeWithId(QStringLiteral("UPDATE file SET linknum = linknum + 1 WHERE ID="),
                                 id.toLongLong());
        item.commit();
    } catch (...) {
        rs->cancelUpdate();
        // Covers both stages: the copy still without its final name and the copy already placed.
        copies.discard();
        throw; // `item` undoes the row and the link
    }
    // Only now does the copy join the batch. From here abandonBatch() removes it when the row is
    // rolled back; until here discard() did.
    copies.keep();
    ++batchFiles;
}

Importer::Importer(db::Connection &connection, const QString &databasePath,
                   ImportObserver *observer)
    : d(std::make_unique<Private>(connection, databasePath, observer))
{
}

Importer::~Importer() = default;

void Importer::setOptions(const ImportOptions &options)
{
    d->options = options;
}

void Importer::setFaultInjector(db::FaultInjector *faults)
{
    d->faults = faults;
}

qint64 Importer::importCount() const
{
    return d->importCnt;
}

ImportResult Importer::importFiles(const QString &parentId, const QStringList &paths)
{
    Q_ASSERT_X(!d->running, "Importer::importFiles", "not re-entrant");
    ImportResult result;
    if (paths.isEmpty())
        return result;
    d->running = true;
    d->currentPath.clear();
    d->lastCounted.clear();
    d->cancelRequested = false;
    // What an earlier import that was killed left behind goes before this one makes its own.
    removeImportLeftovers(d->connection, d->databasePath);
    d->marker.emplace(myDB::TempDir(d->databasePath));

    const auto fail = [&](const QString &source, const QString &description, bool diskFull) {
        // currentPath is the item being handled when the error was thrown, and is empty when the
        // failure came before the first path.
        result.failure = ImportFailure{d->currentPath, source, description, diskFull};
        qCWarning(lcImport) << result.failure->message();
    };
    try {
        bool isNumber = false;
        // Spaces around the number are accepted and 0 is allowed: " 12 " is passed on as "12",
        // while "-1" and "abc" are refused.
        const qint64 parent = parentId.trimmed().toLongLong(&isNumber);
        if (!isNumber || parent < 0)
            throw FileError(QString::fromLatin1(FileError::ImportSource),
                            QStringLiteral("'") + parentId +
                                QStringLiteral("' is not the ID of a collection"));
        d->rs = std::make_unique<db::Recordset>();
        d->rs->open(QStringLiteral("select * from file"), d->connection, db::CursorType::Keyset,
                    db::LockType::Optimistic);
        d->room.emplace(d->connection, d->databasePath); // the connection is open now
        NativePaths native;
        native.reserve(size_t(paths.size()));
        for (const QString &path : paths)
            native.push_back(nativePath(path)); // a non-UTF-8 name the dialog decoded
        result.cancelled = !d->importLevel(QString::number(parent), native);
        // A cancelled import passes here as well, so what was finished before the cancel is kept.
        d->commitBatch();
    } catch (const db::DbError &e) {
        fail(e.source(), e.description(), e.code() == SQLITE_FULL);
    } catch (const FileError &e) {
        fail(e.source(), e.description(), e.systemError() == ENOSPC || e.systemError() == EDQUOT);
    } catch (const std::exception &e) {
        fail(QString::fromLatin1(FileError::ImportSource), QString::fromUtf8(e.what()), false);
    }
    // Keep what was imported before the failure (the failed file's copy is removed and its
    // savepoint undone).
    if (result.failure)
        d->keepWhatWasDone();
    // The marker has to last until after keepWhatWasDone(), whose commit may still update it.
    d->rs.reset();
    d->room.reset();
    d->marker.reset(); // the import ended by itself: nothing to report at the next open
    // An exception skips the pop_back() in importFolder(); entries left here would make the next
    // import refuse those folders.
    d->folderStack.clear();
    d->running = false;
    return result;
}

} // namespace zelvik::files
