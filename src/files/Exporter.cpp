#include "files/Exporter.h"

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

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcExporter, "zelvik.files.export")

namespace zelvik::files {

namespace {

constexpr size_t KernelChunk = size_t(1) << 30;
constexpr qsizetype ReadChunk = 1 << 20;

QString text(const QByteArray &native)
{
    return QFile::decodeName(native);
}

// Thrown inside the exporter only; exportItem() turns it into failure().
struct Failed
{
    ExportFailure failure;
};

[[noreturn]] void fail(const QString &path, int error)
{
    throw Failed{{path, qt_error_string(error), error}};
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// lstat: a dangling symbolic link exists too (replacing it must not write through it).
bool entryExists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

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

// A file being written: its part, open, and the name it is to get.
struct Part
{
    int fd = -1;
    QByteArray partPath;
    QByteArray finalPath;
};

quint64 g_partCounter = 0;

// Creates a new part file in the folder of `finalPath` and returns it open. Throws Failed.
Part createPart(const QByteArray &finalPath)
{
    const qsizetype slash = finalPath.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : finalPath.left(slash);
    Part part;
    part.finalPath = finalPath;
    for (int attempt = 0; part.fd < 0; ++attempt) {
        part.partPath = folder + "/.zelvik-export-" + QByteArray::number(qint64(::getpid())) + '-' +
                        QByteArray::number(++g_partCounter) + ".part";
        part.fd = ::open(part.partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (part.fd < 0 && (errno != EEXIST || attempt > 100))
            fail(text(finalPath), errno);
    }
    return part;
}

void dropPart(Part &part)
{
    if (part.fd >= 0)
        ::close(part.fd);
    part.fd = -1;
    if (!part.partPath.isEmpty() && ::unlink(part.partPath.constData()) != 0 && errno != ENOENT)
        qCWarning(lcExporter) << "cannot remove" << text(part.partPath) << qt_error_string(errno);
    part.partPath.clear();
}

// Copies the open file `in` into the part. Returns 0 or the errno of the failure.
int copyInto(int in, int out)
{
    // The kernel copies without passing the bytes through us; where it cannot, plain reads and
    // writes take over at the current offsets (the read loop also catches files reporting 0).
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, KernelChunk, 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF || errno == EPERM || errno == ETXTBSY)
            break;
        return errno;
    }
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!writeAll(out, buffer.constData(), n))
            return errno;
    }
}

// Flush then rename each part, in order; counts each placed one. On a failure the remaining
// parts (the failing one included) are removed and Failed is thrown.
void placeAll(std::vector<Part> &parts, db::FaultInjector *faults, qint64 &placed)
{
    size_t i = 0;
    try {
        for (; i < parts.size(); ++i) {
            Part &part = parts[i];
            int error = db::fileFault(faults, db::FaultPoint::Flush);
            if (!error && ::fdatasync(part.fd) != 0)
                error = errno;
            if (error)
                fail(text(part.finalPath), error);
        }
        for (i = 0; i < parts.size(); ++i) {
            Part &part = parts[i];
            int error = db::fileFault(faults, db::FaultPoint::Rename);
            if (!error && ::rename(part.partPath.constData(), part.finalPath.constData()) != 0)
                error = errno;
            if (error)
                fail(text(part.finalPath), error);
            part.partPath.clear();
            ::close(part.fd);
            part.fd = -1;
            ++placed;
        }
    } catch (const Failed &) {
        for (Part &part : parts)
            dropPart(part);
        parts.clear();
        throw;
    }
    parts.clear();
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
        parts.push_back(createPart(QFile::encodeName(path)));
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
    int batchFiles = 256;
    std::vector<Part> batch;
    std::vector<QString> path; // the collections being exported, outermost first
    qint64 exported = 0;
    std::optional<ExportFailure> failure;

    // Batches handed to flushing threads, oldest first, each with its files' errors (0 when
    // flushed) to come. A few are in flight at once: the disk takes their writes and journal
    // commits together while the next batch is copied. Their files stay open (bounded by
    // InFlight * batchFiles descriptors).
    struct Syncing
    {
        std::vector<Part> parts;
        std::future<std::vector<int>> errors;
    };
    static constexpr size_t InFlight = 2;
    std::deque<Syncing> syncing;

    void status(const QString &text)
    {
        if (observer)
            observer->statusText(text);
    }
    // Hands the batch being written to a thread that flushes it (one syncfs per file system the
    // batch wrote to). The Flush hits are taken here, on the exporting thread, in file order.
    void startSync()
    {
        if (batch.empty())
            return;
        std::vector<int> fds;
        std::vector<int> injected;
        for (const Part &part : batch) {
            fds.push_back(part.fd);
            injected.push_back(db::fileFault(faults, db::FaultPoint::Flush));
        }
        Syncing next{std::move(batch), {}};
        batch.clear();
        next.errors = std::async(std::launch::async, [fds, injected] {
            // One syncfs per file system of the batch makes all its files durable at the cost
            // of one journal commit, where an fdatasync per new file costs one each on ext4.
            // Where syncfs is refused, each file is flushed on its own.
            std::vector<int> errors = injected;
            std::vector<std::pair<dev_t, int>> synced; // file system -> syncfs's result
            for (size_t i = 0; i < fds.size(); ++i) {
                if (errors[i])
                    continue;
                struct stat st;
                if (::fstat(fds[i], &st) != 0) {
                    errors[i] = errno;
                    continue;
                }
                auto done = std::find_if(synced.begin(), synced.end(), [&](const auto &entry) {
                    return entry.first == st.st_dev;
                });
                if (done == synced.end()) {
                    synced.emplace_back(st.st_dev, ::syncfs(fds[i]) == 0 ? 0 : errno);
                    done = synced.end() - 1;
                }
                if (done->second == 0)
                    continue;
                if (done->second == ENOSYS || done->second == EINVAL || done->second == EBADF)
                    errors[i] = ::fdatasync(fds[i]) == 0 ? 0 : errno;
                else
                    errors[i] = done->second;
            }
            return errors;
        });
        syncing.push_back(std::move(next));
    }
    // Waits for the oldest batch in flight and renames its files into place, in order. Throws
    // Failed at the first file that could not be flushed or renamed; none of that batch's files
    // not yet renamed remain (dropAll() removes the other batches' parts).
    void finishOldest()
    {
        Syncing &oldest = syncing.front();
        const std::vector<int> errors = oldest.errors.get();
        std::vector<Part> &parts = oldest.parts;
        try {
            for (size_t i = 0; i < parts.size(); ++i) {
                if (errors[i])
                    fail(text(parts[i].finalPath), errors[i]);
            }
            for (Part &part : parts) {
                int error = db::fileFault(faults, db::FaultPoint::Rename);
                if (!error && ::rename(part.partPath.constData(), part.finalPath.constData()) != 0)
                    error = errno;
                if (error)
                    fail(text(part.finalPath), error);
                part.partPath.clear();
                ::close(part.fd);
                part.fd = -1;
                ++exported;
            }
        } catch (const Failed &) {
            for (Part &part : parts)
                dropPart(part);
            syncing.pop_front();
            throw;
        }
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
        batch.push_back(std::move(part));
        if (qsizetype(batch.size()) >= batchFiles) {
            if (syncing.size() >= InFlight)
                finishOldest();
            startSync();
        }
    }
    // Removes every part not in place (after a failure, or when the exporter goes early).
    void dropAll()
    {
        for (Syncing &inFlight : syncing) {
            if (inFlight.errors.valid())
                inFlight.errors.wait();
            for (Part &part : inFlight.parts)
                dropPart(part);
        }
        syncing.clear();
        for (Part &part : batch)
            dropPart(part);
        batch.clear();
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
    }
    Part part = createPart(native);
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
    Part part = createPart(QFile::encodeName(target));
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
