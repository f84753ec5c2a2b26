#include "files/Exporter.h"
#include "files/ExportFiles.h"

#include "shell/services/Prompts.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvik::files {

Q_LOGGING_CATEGORY(lcExporter, "zelvik.files.export")

using namespace exportfiles;

namespace {

// IDs go into SQL texts as plain decimal numbers only.
void requireId(const QString &id)
{
    bool ok = false;
    id.toLongLong(&ok);
    if (!ok || id.isEmpty() || !id.at(0).isDigit())
        throw Failed{{id, QStringLiteral("not an item ID"), 0}};
}

bool onlyDots(const QString &name)
{
    for (const QChar c : name) {
        if (c != u'.')
            return false;
    }
    return true;
}

} // namespace

QString ExportFailure::message() const
{
    return QStringLiteral("Can't export ") + path + QStringLiteral(": ") + description;
}

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString exportName(const QString &id, const QString &name, const QString &ext)
{
    QString cleaned = trimSpaces(name);
    myDB::CleanName(cleaned);
    const QString extension = trimSpaces(ext);
    const QString result = id + u'_' + cleaned;
    if (extension.isEmpty())
        return result;
    // The name part is short (CleanName keeps 50 characters) but an extension may be as long as a
    // file name: keep its leading characters, whole, as far as the file system's 255 bytes allow,
    // as the stored copy's name does, so that such an item can be exported at all.
    QStringView kept(extension);
    while (!kept.isEmpty() && QFile::encodeName(result + u'.' + kept.toString()).size() > 255)
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1);
    return kept.isEmpty() ? result : result + u'.' + kept.toString();
}

QString collectionFolderName(const QString &id, const QString &name)
{
    QString cleaned = trimSpaces(name);
    myDB::CleanName(cleaned);
    // "", "." and ".." would name the destination itself or its parent; other names of dots
    // only are legal but were never meant to be hidden folders.
    return cleaned.isEmpty() || onlyDots(cleaned) ? id : cleaned;
}

std::optional<ExportFailure> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                                 db::FaultInjector *faults)
{
    std::vector<Part> parts;
    try {
        parts.push_back(createPart(QFile::encodeName(path), true));
        int error = db::fileFault(faults, db::FaultPoint::Copy);
        if (!error && !writeAll(parts.back().fd, bytes.constData(), bytes.size()))
            error = errno;
        if (error) {
            dropPart(parts.back());
            fail(path, error);
        }
        qint64 placed = 0;
        placeAll(parts, faults, placed);
    } catch (const Failed &failed) {
        return failed.failure;
    }
    return std::nullopt;
}

struct Exporter::Private
{
    Private(db::Connection &c, const QString &database, ExportObserver *o)
        : connection(c), databasePath(database), observer(o)
    {
    }

    db::Connection &connection;
    QString databasePath;
    ExportObserver *observer;
    db::FaultInjector *faults = nullptr;
    int batchFiles = 64;
    std::vector<Part> batch;
    QSet<QByteArray> pending;  // final names of the files written and not yet placed
    std::vector<QString> path; // the collections being exported, outermost first
    qint64 exported = 0;
    std::optional<ExportFailure> failure;

    // Batches handed to the flushing thread, oldest first. Every round of that thread flushes
    // all the batches handed since its last round together (one syncfs per file system), so the
    // number of flushes follows what the disk takes, not the number of batches, while the
    // exporting thread copies on. Their files stay open until placed (an anonymous file has no
    // other handle), which bounds the batches in flight: InFlightFiles descriptors at most.
    struct Syncing
    {
        std::vector<Part> parts;
        std::vector<int> fds;    // of parts, for the flushing thread
        std::vector<int> errors; // the injected errors; then each file's result
        bool taken = false;      // by a round of the flushing thread
        bool done = false;       // errors hold the results
    };
    static constexpr size_t InFlightFiles = 768;
    std::deque<std::shared_ptr<Syncing>> syncing;
    std::mutex syncMutex;
    std::condition_variable syncWork; // a batch was handed, or the thread is to stop
    std::condition_variable syncDone; // a round has finished
    std::thread flusher;
    bool stopFlusher = false;

    ~Private()
    {
        if (!flusher.joinable())
            return;
        {
            const std::lock_guard lock(syncMutex);
            stopFlusher = true;
        }
        syncWork.notify_all();
        flusher.join();
    }

    // The flushing thread: flushes whatever was handed, round after round. It touches nothing
    // but the descriptors and results of the batches it takes.
    void flushRounds()
    {
        std::unique_lock lock(syncMutex);
        for (;;) {
            syncWork.wait(lock, [this] {
                return stopFlusher || std::any_of(syncing.begin(), syncing.end(),
                                                  [](const auto &b) { return !b->taken; });
            });
            std::vector<std::shared_ptr<Syncing>> round;
            for (const std::shared_ptr<Syncing> &b : syncing) {
                if (!b->taken) {
                    b->taken = true;
                    round.push_back(b);
                }
            }
            if (round.empty() && stopFlusher)
                return;
            lock.unlock();
            flushRound(round);
            lock.lock();
            for (const std::shared_ptr<Syncing> &b : round)
                b->done = true;
            syncDone.notify_all();
        }
    }
    // One syncfs per file system of the round makes all its files durable at the cost of one
    // journal commit, where an fdatasync per new file costs one each on ext4. Where syncfs is
    // refused, each file is flushed on its own.
    static void flushRound(const std::vector<std::shared_ptr<Syncing>> &round)
    {
        std::vector<std::pair<dev_t, int>> synced; // file system -> syncfs's result
        for (const std::shared_ptr<Syncing> &b : round) {
            for (size_t i = 0; i < b->fds.size(); ++i) {
                int &error = b->errors[i];
                if (error)
                    continue;
                struct stat st;
                if (::fstat(b->fds[i], &st) != 0) {
                    error = errno;
                    continue;
                }
                auto done = std::find_if(synced.begin(), synced.end(), [&](const auto &entry) {
                    return entry.first == st.st_dev;
                });
                if (done == synced.end()) {
                    synced.emplace_back(st.st_dev, ::syncfs(b->fds[i]) == 0 ? 0 : errno);
                    done = synced.end() - 1;
                }
                if (done->second == 0)
                    continue;
                if (done->second == ENOSYS || done->second == EINVAL || done->second == EBADF)
                    error = ::fdatasync(b->fds[i]) == 0 ? 0 : errno;
                else
                    error = done->second;
            }
        }
    }

    void status(const QString &text)
    {
        if (observer)
            observer->statusText(text);
    }
    size_t filesInFlight() const
    {
        size_t files = 0;
        for (const std::shared_ptr<Syncing> &b : syncing)
            files += b->parts.size();
        return files;
    }
    // Hands the batch being written to the flushing thread. The Flush hits are taken here, on
    // the exporting thread, in file order.
    void startSync()
    {
        if (batch.empty())
            return;
        auto next = std::make_shared<Syncing>();
        for (const Part &part : batch) {
            next->fds.push_back(part.fd);
            next->errors.push_back(db::fileFault(faults, db::FaultPoint::Flush));
        }
        next->parts = std::move(batch);
        batch.clear();
        {
            const std::lock_guard lock(syncMutex);
            syncing.push_back(std::move(next));
        }
        if (!flusher.joinable())
            flusher = std::thread([this] { flushRounds(); });
        syncWork.notify_one();
    }
    // Waits until the oldest batch in flight is flushed.
    void waitOldest()
    {
        std::unique_lock lock(syncMutex);
        const std::shared_ptr<Syncing> oldest = syncing.front();
        syncDone.wait(lock, [&] { return oldest->done; });
    }
    // Waits for the oldest batch in flight and renames its files into place, in order. Throws
    // Failed at the first file that could not be flushed or renamed; none of that batch's files
    // not yet renamed remain (dropAll() removes the other batches' parts).
    void finishOldest()
    {
        waitOldest();
        const std::shared_ptr<Syncing> oldest = syncing.front();
        const std::vector<int> &errors = oldest->errors;
        std::vector<Part> &parts = oldest->parts;
        try {
            for (size_t i = 0; i < parts.size(); ++i) {
                if (errors[i])
                    fail(text(parts[i].finalPath), errors[i]);
            }
            for (Part &part : parts) {
                int error = db::fileFault(faults, db::FaultPoint::Rename);
                if (!error)
                    error = placePart(part);
                if (error)
                    fail(text(part.finalPath), error);
                pending.remove(part.finalPath);
                ::close(part.fd);
                part.fd = -1;
                ++exported;
            }
        } catch (const Failed &) {
            for (Part &part : parts)
                dropPart(part);
            popOldest();
            throw;
        }
        popOldest();
    }
    void popOldest()
    {
        const std::lock_guard lock(syncMutex);
        syncing.pop_front();
    }
    // Every file written so far goes into place (before a question, a deletion, the end).
    void flushBatch()
    {
        startSync();
        while (!syncing.empty())
            finishOldest();
    }
    void addToBatch(Part part)
    {
        pending.insert(part.finalPath);
        batch.push_back(std::move(part));
        if (qsizetype(batch.size()) >= batchFiles) {
            while (!syncing.empty() && filesInFlight() + batch.size() > InFlightFiles)
                finishOldest();
            startSync();
        }
    }
    // Removes every part not in place (after a failure, or when the exporter goes early).
    void dropAll()
    {
        while (!syncing.empty()) {
            waitOldest(); // the flushing thread may be using its descriptors
            for (Part &part : syncing.front()->parts)
                dropPart(part);
            popOldest();
        }
        for (Part &part : batch)
            dropPart(part);
        batch.clear();
        pending.clear();
    }

    qint64 exportItem(const ExportEntry &entry, const QString &destination);
    qint64 exportCollection(const ExportEntry &entry, const QString &destination);
    bool exportFile(const ExportEntry &entry, const QString &destination);
    bool exportNote(const ExportEntry &entry, const QString &destination);
    void removeEntry(const QString &path);
    void refuseTempDir(const QString &destination) const;
    void refuseLibraries(const QString &path) const;
    QStringList libraries; // database paths that nothing may replace (this one and others open)
};

Exporter::Exporter(db::Connection &connection, const QString &databasePath,
                   ExportObserver *observer)
    : d(std::make_unique<Private>(connection, databasePath, observer))
{
}

Exporter::~Exporter()
{
    d->dropAll();
}

void Exporter::setBatchFiles(int files)
{
    d->batchFiles = std::max(files, 1);
}

void Exporter::setOpenLibraries(const QStringList &databasePaths)
{
    d->libraries = databasePaths;
}

void Exporter::setFaultInjector(db::FaultInjector *faults)
{
    d->faults = faults;
}

qint64 Exporter::exported() const
{
    return d->exported;
}

const std::optional<ExportFailure> &Exporter::failure() const
{
    return d->failure;
}

qint64 Exporter::exportItem(const ExportEntry &entry, const QString &destination)
{
    if (d->failure)
        return 0;
    try {
        if (d->path.empty())
            d->refuseTempDir(destination);
        return d->exportItem(entry, destination);
    } catch (const Failed &failed) {
        d->failure = failed.failure;
    } catch (const db::DbError &e) {
        d->failure = ExportFailure{destination + entry.exportName, e.message(), 0};
    }
    d->dropAll();
    d->path.clear();
    qCInfo(lcExporter) << "export ended:" << d->failure->message();
    return 0;
}

void Exporter::finish()
{
    if (d->failure)
        return;
    try {
        d->flushBatch();
    } catch (const Failed &failed) {
        d->failure = failed.failure;
        d->dropAll();
        qCInfo(lcExporter) << "export ended:" << d->failure->message();
    }
}

void Exporter::Private::refuseTempDir(const QString &destination) const
{
    const QString temp = QFileInfo(myDB::TempDir(databasePath)).canonicalFilePath();
    const QString target = QFileInfo(destination).canonicalFilePath();
    if (!temp.isEmpty() && !target.isEmpty() && (target == temp || target.startsWith(temp + u'/')))
        throw Failed{{destination,
                      QStringLiteral("the library's temporary directory holds its "
                                     "stored copies and takes no export"),
                      0}};
}

void Exporter::Private::refuseLibraries(const QString &path) const
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return;
    QStringList all = libraries;
    all << databasePath;
    for (const QString &library : all) {
        for (const QString &held : {library, myDB::TempDir(library)}) {
            const QString canonical = QFileInfo(held).canonicalFilePath();
            if (!canonical.isEmpty() &&
                (canonical == target || canonical.startsWith(target + u'/')))
                throw Failed{{path,
                              QStringLiteral("it holds the open library ") + library +
                                  QStringLiteral(", which is not replaced"),
                              0}};
        }
    }
}

qint64 Exporter::Private::exportItem(const ExportEntry &entry, const QString &destination)
{
    if (entry.type == u"GRO")
        return exportCollection(entry, destination);
    if (entry.type == u"FIL")
        return exportFile(entry, destination) ? 1 : 0;
    if (entry.type == u"NOT")
        return exportNote(entry, destination) ? 1 : 0;
    return 0;
}

void Exporter::Private::removeEntry(const QString &path)
{
    // Does not follow symbolic links: a link named like the folder goes, not what it points at.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    if (error)
        fail(path, error.value());
}

qint64 Exporter::Private::exportCollection(const ExportEntry &entry, const QString &destination)
{
    for (const QString &open : path) {
        if (open == entry.id) {
            qCInfo(lcExporter) << "collection" << entry.id << "contains itself; not entered again";
            return 0;
        }
    }
    requireId(entry.id);
    const QString folder = destination + entry.exportName;
    const QByteArray native = QFile::encodeName(folder);
    if (entryExists(native)) {
        refuseLibraries(folder);
        flushBatch(); // nothing of ours may wait inside what is about to go
        if (Prompts::msgBox(folder + QStringLiteral(" exists,do you want to overwrite it?"),
                            MsgButtons::YesNo) != MsgResult::Yes)
            return 0;
        removeEntry(folder);
    }
    status(QStringLiteral("Exporting ") + folder);
    if (::mkdir(native.constData(), 0777) != 0)
        fail(folder, errno);
    ++exported;

    struct Child
    {
        QString id, name, type, ext;
    };
    std::vector<Child> children;
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = "
                               "FileRelation.ChildID ") +
                    QStringLiteral("  WHERE delFlag = false and ParentID = ") + entry.id,
                connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        for (; !rs.isEOF(); rs.moveNext()) {
            children.push_back({trimSpaces(rs.value(QStringLiteral("ID")).toString()),
                                trimSpaces(rs.value(QStringLiteral("Name")).toString()),
                                trimSpaces(rs.value(QStringLiteral("Type")).toString()),
                                trimSpaces(rs.value(QStringLiteral("ext")).toString())});
        }
    }
    path.push_back(entry.id);
    qint64 count = 1;
    const QString inside = folder + u'/';
    for (const Child &child : children)
        count += exportItem(
            {child.id, child.type, child.ext, files::exportName(child.id, child.name, child.ext)},
            inside);
    path.pop_back();
    return count;
}

bool Exporter::Private::exportFile(const ExportEntry &entry, const QString &destination)
{
    const QString source = myDB::StoredCopyPath(databasePath, entry.id, entry.ext);
    const QString target = destination + entry.exportName;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0 && errno != ENOENT && errno != ENOTDIR)
        fail(source, errno);
    if (in < 0) {
        flushBatch();
        Prompts::msgBox(source + QStringLiteral("doestn't exist!"));
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};

    status(QStringLiteral("Writting ") + target);
    const QByteArray native = QFile::encodeName(target);
    if (pending.contains(native))
        flushBatch(); // the same name written twice: the second one asks like any existing file
    bool replacing = false;
    if (entryExists(native)) {
        refuseLibraries(target);
        flushBatch();
        const MsgResult answer =
            Prompts::msgBox(QStringLiteral("Overwrite ") + target, MsgButtons::YesNoCancel);
        if (answer == MsgResult::No) {
            status(QStringLiteral("Skip ") + target);
            return false;
        }
        if (answer != MsgResult::Yes)
            return false;
        replacing = true;
    }
    Part part = createPart(native, replacing);
    int error = db::fileFault(faults, db::FaultPoint::Copy);
    if (!error)
        error = copyInto(in, part.fd);
    if (error) {
        dropPart(part);
        fail(target, error);
    }
    addToBatch(std::move(part));
    return true;
}

bool Exporter::Private::exportNote(const ExportEntry &entry, const QString &destination)
{
    requireId(entry.id);
    QString comments;
    {
        db::Recordset rs;
        rs.open(QStringLiteral("select * from file where ID = ") + entry.id, connection,
                db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        if (rs.isEOF()) {
            rs.close();
            flushBatch();
            Prompts::msgBox(QStringLiteral("Err, can't find ID=") + entry.id);
            return false;
        }
        comments = trimSpaces(rs.value(QStringLiteral("Comments")).toString());
    }
    const QString target = destination + entry.exportName + QStringLiteral(".txt");
    const QByteArray bytes = comments.toUtf8() + "\r\n";
    Part part = createPart(QFile::encodeName(target), true); // a note replaces without asking
    int error = db::fileFault(faults, db::FaultPoint::Copy);
    if (!error && !writeAll(part.fd, bytes.constData(), bytes.size()))
        error = errno;
    if (error) {
        dropPart(part);
        fail(target, error);
    }
    addToBatch(std::move(part));
    return true;
}

} // namespace zelvik::files
