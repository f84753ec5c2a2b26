#pragma once
// LibraryRegister: the register of open libraries that frmMain owns for the whole run.
//
// - Each library opened gets the next library index, LIB_CNT() before the opening; indexes are
//   16-bit, from 0, never reused and never shifted within a run. A closed library keeps its slot
//   with the empty path and no connection.
// - Path(i) is the database path exactly as it was passed to add().
// - The open-library list holds the path of every open library in opening order. Its stored form
//   (the setting "LibLoaded") is each path followed by ";" (openLibraryList()), with a ";" or
//   "\" inside a path written as "\;" or "\\" (joinLibraryList()). Entries are
//   compared by the file they name (sameFile()), never by a search for a piece of text: paths
//   differ in letter case on Linux and one path may be part of another.
//
// Part of zelvik_core (no widgets). Threading: user-interface thread only.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zelvik {

namespace db {
class Connection;
}

class LibraryRegister
{
public:
    LibraryRegister();
    ~LibraryRegister(); // closes every open connection
    LibraryRegister(const LibraryRegister &) = delete;
    LibraryRegister &operator=(const LibraryRegister &) = delete;

    // The number of indexes handed out in this run; the next library opened gets this index.
    qint16 LIB_CNT() const { return m_count; }

    // The connection of open library `libIdx`. Throws db::DbError (source "Connection") when
    // the index names no open library.
    db::Connection &Connection(qint16 libIdx) const;
    // The same, or nullptr (never throws).
    db::Connection *connectionOrNull(qint16 libIdx) const;
    // The registered path of `libIdx`; the empty text for a closed library or an index never
    // handed out.
    QString Path(qint16 libIdx) const;
    bool isOpen(qint16 libIdx) const { return connectionOrNull(libIdx) != nullptr; }
    // The indexes of the open libraries, ascending.
    QList<qint16> openIndexes() const;

    // Opens the database at `path` and registers it: grows the lists to LIB_CNT + 1 entries,
    // opens the connection with the connection text connectionText(path) (or, where that text
    // cannot carry the path whole, on the path itself), stores the path, raises LIB_CNT and
    // appends the path to the open-library list. Returns the new index.
    // Throws db::DbError when the database cannot be opened; the register is then unchanged.
    // Does not test whether the library is open already (see isAlreadyOpen()).
    qint16 add(const QString &path);

    // Undoes the add() that handed out `libIdx` (a library that opened but could not be shown):
    // closes and drops its connection, removes its entry from the open-library list and takes
    // the index back, so LIB_CNT and the lists are as before that add() and the next library
    // opened gets `libIdx` again. Only for the last index handed out; for any other index this
    // is close(). Never throws.
    void withdraw(qint16 libIdx);

    // Closes library `libIdx`: closes and drops its connection, removes its entry from the
    // open-library list (its own entry) and empties its path. LIB_CNT is
    // unchanged. Also for a library whose connection closeConnection() closed. Nothing when the
    // index names no registered library. Never throws.
    void close(qint16 libIdx);

    // Maintenance that replaces a library's database file (compaction, restore) closes its
    // connection and opens it again on the same path under the same index. Between the two the
    // library stays registered (its path, its open-library entry and LIB_CNT are kept) and keeps
    // its Connection object, closed: isOpen() is false, Connection() throws and
    // connectionOrNull() gives nullptr. The object is the same before and after, so a reference
    // to it that a component holds stays valid.
    // closeConnection: closes the connection of open library `libIdx` (every Recordset on it is
    // closed); nothing for an index without an open one. Never throws.
    void closeConnection(qint16 libIdx);
    // reopenConnection: opens that connection again on Path(libIdx) as add() opened it. Throws
    // db::DbError when it cannot be opened; the library then stays without an open connection
    // (close() it). Nothing when it is open; DbError for a closed library's index.
    void reopenConnection(qint16 libIdx);

    // Closes every open library's connection and empties its path (the unload of frmMain). The
    // open-library list stays as it is, so that it can be saved afterwards. Never throws.
    void closeAll();

    // Listeners on the connections (background work that keeps its own connection to a library's
    // file, such as the content index): called with `opened` true after add() or
    // reopenConnection() opened library `libIdx`, and with false before close(), withdraw(),
    // closeConnection() or closeAll() closes it, while the file is still open, so that such work
    // can stop before the file is replaced or its library goes. Not called by the destructor.
    // A listener never throws.
    using ConnectionListener = std::function<void(qint16 libIdx, bool opened)>;
    void addConnectionListener(ConnectionListener listener);

    // The open-library list, in opening order, and its stored form: joinLibraryList(openPaths()).
    QStringList openPaths() const;
    QString openLibraryList() const;
    // The stored form of a list of paths: each path followed by ";", where a ";" inside a path is
    // written "\;" and a backslash "\\". A path with neither is written as it is, so the
    // list of plain paths reads "a;b;". Empty paths are left out (they name no library).
    static QString joinLibraryList(const QStringList &paths);
    // The paths of a stored list, in order: the inverse of joinLibraryList. Empty elements are
    // skipped (the list ends with one); a backslash before any other character, or at the end,
    // stands for itself, so a text written before the escape existed reads as it did.
    static QStringList splitLibraryList(const QString &text);
    // Whether the open-library list has an entry naming the same file as `path`.
    bool isAlreadyOpen(const QString &path) const;

    // "Provider=Microsoft.Jet.OLEDB.3.51;" + "Persist Security Info=False;" + "Data Source=" +
    // path + "; Mode=Read|Write".
    static QString connectionText(const QString &path);
    // Whether two paths name the same file: their canonical paths (symbolic links resolved)
    // compare equal, letter case included; a path whose file does not exist is compared by its
    // cleaned absolute path.
    static bool sameFile(const QString &a, const QString &b);
    static QString fileIdentity(const QString &path);

private:
    struct Entry
    {
        QString path;
        std::unique_ptr<db::Connection> connection;
    };
    bool valid(qint16 libIdx) const { return libIdx >= 0 && libIdx < m_count; }

    std::vector<Entry> m_entries; // m_count entries, by index
    qint16 m_count = 0;
    // The open-library list: one entry per open library, in opening order.
    struct OpenEntry
    {
        QString path;
        qint16 index;
    };
    std::vector<OpenEntry> m_openList;
    std::vector<ConnectionListener> m_listeners;
    void tell(qint16 libIdx, bool opened) const;
};

namespace myDB {
// The record helpers on a registered library (see myDB.h): they look up the connection of
// `libIdx`. NewItem throws db::DbError for an index that names no open library; RenameItem shows
// its "Bad name:" message then, as for any other failure.
QString NewItem(const LibraryRegister &libraries, qint16 libIdx, const QString &parentId,
                const QString &name, const QString &type, const QString &criteria);
void RenameItem(const LibraryRegister &libraries, qint16 libIdx, const QString &id,
                const QString &newName);
} // namespace myDB

} // namespace zelvik
