/*
 * Keeps a small locked file while an import runs, and turns the ones dead processes left behind
 * into messages. The constructor fills and locks the file under a working name, then renames it
 * into place. Progress calls then overwrite fields at fixed offsets through the one open
 * descriptor, and the destructor unlinks the file before it drops the lock. The reporting function
 * tries the lock to tell dead from running, then parses, unlinks and shows the text. Writer and
 * reader share the offset constants, so a layout change affects both.
 */
#include "files/ImportMarker.h"

#include "shell/services/Prompts.h"
#include "store/Naming.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcImportMarker, "zelvik.files.importmarker")

namespace zelvik::files {

namespace {

// The file, as text (every number 20 digits wide so each field stays where it is):
//   "zelvik import 1\n"
//   "started yyyy-MM-ddTHH:mm:ss\n"
//   "counted NNNNNNNNNNNNNNNNNNNN\n"
//   "kept    NNNNNNNNNNNNNNNNNNNN\n"
//   "after   NNNNNNNNNNNNNNNNNNNN\n"   the length in bytes of the path that follows (0: none)
//   path bytes, then "\n"
// A later, shorter path leaves old bytes behind it; the length says where the path ends.
constexpr char Magic[] = "zelvik import 1\n";
constexpr qint64 NumberWidth = 20;
constexpr qint64 FieldWidth = 8 + NumberWidth + 1; // "counted " + digits + "\n"
// The - 1 drops the terminating zero, which is not in the file. The offsets come to 16 for
// started, 44 for counted, 73 for kept, 102 for after and 131 for the path.
constexpr qint64 StartedOffset = sizeof(Magic) - 1;
constexpr qint64 StartedWidth = 8 + 19 + 1;
constexpr qint64 CountedOffset = StartedOffset + StartedWidth;
constexpr qint64 KeptOffset = CountedOffset + FieldWidth;
constexpr qint64 AfterOffset = KeptOffset + FieldWidth;
constexpr qint64 PathOffset = AfterOffset + FieldWidth;

constexpr char Prefix[] = ".zelvik-import-";
constexpr char Suffix[] = ".marker";

// The name is padded to 8 bytes and the number to 20 digits, so 42 gives 29 bytes and a rewrite
// covers exactly the old field. A negative value would get its sign behind the zeros, which
// readNumber() refuses.
QByteArray field(const char *name, qint64 value)
{
    return QByteArray(name).leftJustified(8, ' ') +
           QByteArray::number(value).rightJustified(NumberWidth, '0') + '\n';
}

struct Contents
{
    QString started;
    qint64 counted = 0;
    qint64 kept = 0;
    QString lastKept;
};

// Fails on data too short for the whole field, on text that is no number, on a negative value and
// on one too big for qint64, which 20 digits can hold.
bool readNumber(const QByteArray &data, qint64 offset, qint64 *value)
{
    if (data.size() < offset + FieldWidth)
        return false;
    bool ok = false;
    *value = data.mid(offset + 8, NumberWidth).toLongLong(&ok);
    return ok && *value >= 0;
}

// After a false result the contents may be half filled and must not be used.
bool parse(const QByteArray &data, Contents *contents)
{
    if (!data.startsWith(Magic) || data.size() < PathOffset)
        return false;
    contents->started = QString::fromLatin1(data.mid(StartedOffset + 8, 19)).replace(u'T', u' ');
    qint64 length = 0;
    // The length is in bytes: a 12-byte path needs at least 131 + 12 = 143 bytes of data. A path
    // cut short makes the marker unreadable; bytes behind the path are ignored.
    if (!readNumber(data, CountedOffset, &contents->counted) ||
        !readNumber(data, KeptOffset, &contents->kept) || !readNumber(data, AfterOffset, &length) ||
        data.size() < PathOffset + length)
        return false;
    contents->lastKept = QFile::decodeName(data.mid(PathOffset, length));
    return true;
}

// A null c means the marker could not be parsed. With 12 counted and 10 kept, the text names 2
// lost items after the last kept path.
QString messageFor(const QString &databasePath, const Contents *c)
{
    const QString head =
        QStringLiteral("The last import into ") + databasePath + QStringLiteral(" was interrupted");
    if (!c)
        return head + QStringLiteral("; what it had not committed was not kept.");
    const QString last = c->kept > 0 && !c->lastKept.isEmpty()
                             ? c->lastKept
                             : QStringLiteral("its start (") + c->started + u')';
    // A kept count above the counted one gives 0 here, not a negative loss.
    const qint64 lost = qMax<qint64>(0, c->counted - c->kept);
    if (lost == 0 && c->kept == 0)
        return head + QStringLiteral(" before it had counted anything.");
    if (lost == 0)
        return head + QStringLiteral("; every item it had counted was kept, the last was ") + last +
               u'.';
    return head + QStringLiteral("; ") + QString::number(lost) + QStringLiteral(" items after ") +
           last + QStringLiteral(" were not kept.");
}

} // namespace

ImportMarker::ImportMarker(const QString &temporaryDirectory)
{
    const QByteArray dir = QFile::encodeName(temporaryDirectory);
    const QByteArray name = Prefix + QByteArray::number(qint64(::getpid())) + Suffix;
    m_path = dir + '/' + name;
    // This name does not end in Suffix, so the pattern in reportInterruptedImports() passes over a
    // file that is not locked yet.
    const QByteArray making = m_path + "-new";
    const int fd = ::open(making.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        qCWarning(lcImportMarker) << "cannot make" << QFile::decodeName(making)
                                  << qt_error_string(errno);
        return;
    }
    const QByteArray started =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    const QByteArray contents = Magic + QByteArray("started ") + started + '\n' +
                                field("counted", 0) + field("kept", 0) + field("after", 0) + '\n';
    Q_ASSERT(contents.size() == PathOffset + 1);
    // The lock belongs to the open file, not to its name, so it survives the rename. The rename
    // also replaces a marker already lying under the final name.
    if (::flock(fd, LOCK_EX) != 0 ||
        ::pwrite(fd, contents.constData(), size_t(contents.size()), 0) != contents.size() ||
        ::rename(making.constData(), m_path.constData()) != 0) {
        qCWarning(lcImportMarker) << "cannot write" << QFile::decodeName(m_path)
                                  << qt_error_string(errno);
        ::unlink(making.constData());
        ::close(fd);
        return;
    }
    // Set only on success: while it is -1, updates and the destructor do nothing.
    m_fd = fd;
}

ImportMarker::~ImportMarker()
{
    if (m_fd < 0)
        return;
    // Closing first would leave a visible unlocked marker, which reportInterruptedImports() takes
    // for that of a dead import.
    if (::unlink(m_path.constData()) != 0)
        qCWarning(lcImportMarker) << "cannot remove" << QFile::decodeName(m_path)
                                  << qt_error_string(errno);
    ::close(m_fd); // releases the lock after the name is gone
}

void ImportMarker::write(qint64 offset, const QByteArray &bytes)
{
    if (m_fd < 0)
        return;
    if (::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) != bytes.size())
        qCWarning(lcImportMarker) << "cannot update" << QFile::decodeName(m_path)
                                  << qt_error_string(errno);
}

void ImportMarker::counted(qint64 counted)
{
    write(CountedOffset, field("counted", counted));
}

void ImportMarker::kept(qint64 kept, const QString &lastKept)
{
    // Encoded before it is measured, because the length field counts bytes, not characters.
    const QByteArray path = QFile::encodeName(lastKept);
    // One write: the count, the length and the path change together.
    write(KeptOffset, field("kept", kept) + field("after", path.size()) + path + '\n');
}

int reportInterruptedImports(const QString &databasePath)
{
    const QString dir = myDB::TempDir(databasePath);
    const QStringList markers =
        QDir(dir).entryList({QLatin1String(Prefix) + u'*' + QLatin1String(Suffix)},
                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int shown = 0;
    for (const QString &name : markers) {
        const QByteArray path = QFile::encodeName(dir + u'/' + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Does not wait: a refused lock is taken as a running import. A granted one is held until
        // the close below, so another program looking meanwhile skips this marker.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            qCInfo(lcImportMarker) << "an import is running:" << QFile::decodeName(path);
            ::close(fd);
            continue;
        }
        QByteArray data;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            data.append(buffer, n);
        }
        Contents contents;
        const bool parsed = parse(data, &contents);
        if (!parsed)
            qCWarning(lcImportMarker) << "unreadable marker" << QFile::decodeName(path);
        // Removed before the message: a second open while it shows must not report it again.
        if (::unlink(path.constData()) != 0)
            qCWarning(lcImportMarker)
                << "cannot remove" << QFile::decodeName(path) << qt_error_string(errno);
        ::close(fd);
        try {
            Prompts::msgBox(messageFor(databasePath, parsed ? &contents : nullptr), MsgButtons::OK,
                            {}, MsgIcon::Warning);
        } catch (const std::exception &e) {
            qCWarning(lcImportMarker) << "cannot show the message:" << e.what();
        }
        ++shown;
    }
    return shown;
}

} // namespace zelvik::files
