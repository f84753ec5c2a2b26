/*
 * Keeps the open libraries in two structures: slots found by library index, and a list of paths in
 * opening order. add() fills both, close() empties the slot and drops the list entry, and
 * closeAll() clears the slots alone. Between closeConnection() and reopenConnection() a library
 * stays in both, but connectionOrNull(), on which the other lookups rest, treats it as not open.
 * Listeners hear of an opening after it has happened and of a closing before it. The static
 * helpers turn the path list into one text and back, and compare paths by the file they name.
 */
#include "store/LibraryRegister.h"

#include "shell/services/Prompts.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/myDB.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace zelvik {

namespace {
// Shared by add() and reopenConnection(), so a library is opened the second time just as it was
// the first.
void openOn(db::Connection &connection, const QString &path)
{
    // The connection text is the library's stored way of naming its file; a path that the text
    // cannot carry whole (one containing "; Mode=" or the like) is opened on the path itself.
    const QString text = LibraryRegister::connectionText(path);
    if (db::Connection::dataSourceOf(text) == path)
        connection.open(text);
    else
        connection.openPath(path);
}
} // namespace

LibraryRegister::LibraryRegister() = default;

LibraryRegister::~LibraryRegister()
{
    // Emptied first, so that the tell() calls inside closeAll() reach nobody while the register is
    // being destroyed.
    m_listeners.clear();
    closeAll();
}

void LibraryRegister::addConnectionListener(ConnectionListener listener)
{
    m_listeners.push_back(std::move(listener));
}

// Listeners run in the order they were added. One must not add another listener from inside its
// call, since that could reallocate the vector being walked.
void LibraryRegister::tell(qint16 libIdx, bool opened) const
{
    for (const ConnectionListener &listener : m_listeners)
        listener(libIdx, opened);
}

db::Connection *LibraryRegister::connectionOrNull(qint16 libIdx) const
{
    if (!valid(libIdx))
        return nullptr;
    db::Connection *connection = m_entries[size_t(libIdx)].connection.get();
    // A library whose file is being replaced keeps its connection object, closed.
    return connection && connection->isOpen() ? connection : nullptr;
}

db::Connection &LibraryRegister::Connection(qint16 libIdx) const
{
    db::Connection *connection = connectionOrNull(libIdx);
    if (!connection) {
        throw db::DbError(QString::fromLatin1(db::ErrorSource::Connection),
                          QStringLiteral("Library %1 is not open").arg(libIdx));
    }
    return *connection;
}

QString LibraryRegister::Path(qint16 libIdx) const
{
    return valid(libIdx) ? m_entries[size_t(libIdx)].path : QString();
}

QStringList LibraryRegister::openPaths() const
{
    QStringList paths;
    for (const OpenEntry &open : m_openList)
        paths << open.path;
    return paths;
}

QList<qint16> LibraryRegister::openIndexes() const
{
    QList<qint16> indexes;
    // A library whose connection is closed for maintenance is left out here, while openPaths()
    // still names it.
    for (qint16 i = 0; i < m_count; ++i) {
        if (isOpen(i))
            indexes << i;
    }
    return indexes;
}

qint16 LibraryRegister::add(const QString &path)
{
    // The last index handed out is 32766, which leaves m_count at 32767, the largest value a
    // qint16 holds.
    if (m_count == std::numeric_limits<qint16>::max()) {
        throw db::DbError(QString::fromLatin1(db::ErrorSource::Connection),
                          QStringLiteral("No more libraries can be opened in this run"));
    }
    auto connection = std::make_unique<db::Connection>();
    // Opened while still a local object: if this throws, the connection is destroyed and no member
    // has changed.
    openOn(*connection, path);

    // Registration completes before the caller builds the branch; nothing in between reads
    // LIB_CNT, and a failed open above leaves the register untouched.
    const qint16 index = m_count;
    m_entries.push_back(Entry{path, std::move(connection)});
    ++m_count;
    m_openList.push_back(OpenEntry{path, index});
    Q_ASSERT(m_entries.size() == size_t(m_count));
    // Told last, so a listener can already look up the path and the connection by this index.
    tell(index, true);
    return index;
}

void LibraryRegister::closeConnection(qint16 libIdx)
{
    if (isOpen(libIdx)) {
        tell(libIdx, false);
        m_entries[size_t(libIdx)].connection->close();
    }
}

void LibraryRegister::reopenConnection(qint16 libIdx)
{
    if (isOpen(libIdx))
        return;
    // A closed library's index is still valid but its slot has no connection object, so both
    // conditions are needed.
    if (!valid(libIdx) || !m_entries[size_t(libIdx)].connection) {
        throw db::DbError(QString::fromLatin1(db::ErrorSource::Connection),
                          QStringLiteral("Library %1 is not open").arg(libIdx));
    }
    Entry &entry = m_entries[size_t(libIdx)];
    // A throw here skips tell(), so listeners do not hear of an opening that failed.
    openOn(*entry.connection, entry.path);
    tell(libIdx, true);
}

void LibraryRegister::close(qint16 libIdx)
{
    if (!valid(libIdx))
        return;
    Entry &entry = m_entries[size_t(libIdx)];
    // An emptied slot stops here, so closing a library twice has no further effect.
    if (!entry.connection)
        return;
    // After closeConnection() the listeners have already been told, and they are not told a second
    // time.
    if (entry.connection->isOpen())
        tell(libIdx, false);
    entry.connection->close();
    entry.connection.reset();
    // Each open library has exactly its own entry; the entry goes with it, whatever other
    // entries' texts look like.
    std::erase_if(m_openList, [libIdx](const OpenEntry &open) { return open.index == libIdx; });
    // The slot itself stays in m_entries; erasing it would shift the indexes of the libraries
    // after it.
    entry.path.clear();
}

void LibraryRegister::withdraw(qint16 libIdx)
{
    // With m_count 3, only index 2 can be taken back; removing a lower slot would shift the ones
    // above it. A last library that is no longer open keeps its slot too.
    if (!isOpen(libIdx) || libIdx != m_count - 1) {
        close(libIdx);
        return;
    }
    // Must come before the count is lowered, because close() ignores an index that is not below
    // m_count.
    close(libIdx);
    m_entries.pop_back();
    --m_count;
    Q_ASSERT(m_entries.size() == size_t(m_count));
}

void LibraryRegister::closeAll()
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.connection) {
            // The cast cannot overflow, since add() stops at 32767 entries.
            if (entry.connection->isOpen())
                tell(qint16(i), false);
            entry.connection->close();
            entry.connection.reset();
        }
        entry.path.clear();
    }
}

QString LibraryRegister::openLibraryList() const
{
    return joinLibraryList(openPaths());
}

QString LibraryRegister::joinLibraryList(const QStringList &paths)
{
    QString text;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        // The paths "a;b" and "c\" become "a\;b;c\\;".
        for (const QChar c : path) {
            // A backslash is legal in a file name, so it is escaped too: otherwise a path ending
            // in "\" could not be told from one whose separator was escaped.
            if (c == u';' || c == u'\\')
                text += u'\\';
            text += c;
        }
        text += u';';
    }
    return text;
}

QStringList LibraryRegister::splitLibraryList(const QString &text)
{
    QStringList paths;
    QString path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Looks one character ahead and takes an escaped ";" or "\" as plain text; ++i steps over
        // it so that it is not read again as a separator. "a\;b;c\\;" gives "a;b" and "c\", while
        // the backslash in "a\b" is kept.
        if (c == u'\\' && i + 1 < text.size() &&
            (text.at(i + 1) == u';' || text.at(i + 1) == u'\\')) {
            path += text.at(++i);
        } else if (c == u';') {
            // "a;;b;" gives "a" and "b", with no empty path between them.
            if (!path.isEmpty())
                paths << path;
            path.clear();
        } else {
            path += c;
        }
    }
    if (!path.isEmpty())
        paths << path; // a last path without its ";" still names a library
    return paths;
}

bool LibraryRegister::isAlreadyOpen(const QString &path) const
{
    // Resolved once for the new path and again for each entry, so links changed since an opening
    // are seen. A library closed for maintenance still matches, as its entry stays in the list.
    const QString identity = fileIdentity(path);
    for (const OpenEntry &open : m_openList) {
        if (fileIdentity(open.path) == identity)
            return true;
    }
    return false;
}

QString LibraryRegister::connectionText(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;") +
           QStringLiteral("Persist Security Info=False;") + QStringLiteral("Data Source=") + path +
           QStringLiteral("; Mode=Read|Write");
}

QString LibraryRegister::fileIdentity(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath() returns an empty text for a file that does not exist, and two missing
    // files would then compare equal. The cleaned absolute path keeps them apart: "/a/../b.mdb"
    // becomes "/b.mdb".
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool LibraryRegister::sameFile(const QString &a, const QString &b)
{
    return fileIdentity(a) == fileIdentity(b);
}

namespace myDB {

QString NewItem(const LibraryRegister &libraries, qint16 libIdx, const QString &parentId,
                const QString &name, const QString &type, const QString &criteria)
{
    // Connection() throws before the record helper is called, so nothing is written for an index
    // that is not open.
    return NewItem(libraries.Connection(libIdx), parentId, name, type, criteria);
}

void RenameItem(const LibraryRegister &libraries, qint16 libIdx, const QString &id,
                const QString &newName)
{
    // Looked up without throwing, because this function reports a missing library as a message
    // instead of an exception.
    db::Connection *connection = libraries.connectionOrNull(libIdx);
    if (connection) {
        RenameItem(*connection, id, newName);
        return;
    }
    // As RenameItem reports any failure: the name in its doubled form.
    QString doubled = newName;
    // Each quote is doubled, so the name "it's" is shown as "it''s".
    doubled.replace(u'\'', QStringLiteral("''"));
    Prompts::msgBox(QStringLiteral("Bad name:") + doubled);
}

} // namespace myDB

} // namespace zelvik
