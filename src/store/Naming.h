#pragma once
// How a library names its items outside the database: the keys of tree nodes and list items, the
// temporary directory and the stored copies in it. Every caller builds and takes apart keys and
// paths through these functions, so that the forms below are written down once.
//
//   node key      libIdx + "ID " + item ID              0ID 5, 1ID 0 (the root of library 1)
//   item key      node key + " " + parent ID            1ID 57 12 (a link: item 57 under 12)
//   temp dir      database path + "_tmp"                /lib/papers.mdb_tmp
//   stored copy   temp dir + "/" + ID [+ "." + ext]     /lib/papers.mdb_tmp/57.pdf
//                 (ext without its blanks, cut to fit a file name: StoredCopyName)
//
// The library index is written as a plain decimal number; IDs are decimal text as the database
// gives them (64-bit). Part of the record helpers (namespace myDB); myDB.h includes this header.
// Threading: any thread (no state).

#include <QString>
#include <QStringView>

namespace zelvik::myDB {

// The items every library has (from the template).
constexpr qint64 RootId = 0;       // the library root
constexpr qint64 RecycleBinId = 2; // the recycle bin
constexpr qint64 LostItemsId = 3;  // the collection for items whose parent is not in the tree

struct KeyParts
{
    qint16 libIdx = 0;
    QString itemId;
    QString parentId; // empty when the key has fewer than three words
};

// Takes a node key or an item key apart: the words are split at each blank; the library index is
// the leading number of the first word (Val, so "ID" ends it and "ID 5" gives 0); the item ID the
// second word; the parent ID the third or empty. Throws DbError (source "myDB") for a key of fewer
// than two words, and for a library index outside 16 bits. The one splitter of keys.
KeyParts SplitKey(const QString &key);

// libIdx + "ID " + itemId. Built in one allocation (the list builds one per listed row).
QString NodeKey(qint16 libIdx, QStringView itemId);
QString NodeKey(qint16 libIdx, qint64 itemId);

// NodeKey(libIdx, itemId) + " " + parentId. An empty parentId (the root's own link, whose ParentID
// is null) gives a key ending in the blank, as the list has always written it.
QString ItemKey(qint16 libIdx, QStringView itemId, QStringView parentId);

// The node key inside a node key or an item key: its first two words, split as SplitKey splits
// ("1ID 57 12" gives "1ID 57"; a node key gives itself). The empty text for a key of fewer than
// two words. Never throws.
QString NodeKeyOf(QStringView key);

// The library's temporary directory: databasePath + "_tmp" (no trailing "/").
QString TempDir(const QString &databasePath);

// The file name of item `id`'s stored copy: id, then "." + ext when ext is not empty. `ext` is
// the item's `ext` column as stored; the blanks at its ends are dropped, and an extension too long
// for a file name (ID + "." + ext over 255 bytes in the file system's encoding) is cut after the
// last whole character that fits, so that writer and readers, given the same column value, name
// the same file. An extension of blanks only, or cut to nothing, gives the ID alone.
QString StoredCopyName(QStringView id, QStringView ext);

// TempDir(databasePath) + "/" + StoredCopyName(id, ext): where the import puts the copy and where
// opening, the summary's "Location" and every other reader look for it.
QString StoredCopyPath(const QString &databasePath, QStringView id, QStringView ext);

} // namespace zelvik::myDB
