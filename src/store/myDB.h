#pragma once
// The record helpers of the library store: NewItem, RenameItem, SplitKey, CleanName, IconKey.
// SplitKey and the other builders and splitters of keys and stored-copy paths are in Naming.h.
//
// These take the library's Connection directly. The library register (LibraryRegister.h) adds
// overloads taking a library index, which look the connection up and call these.
//
// IDs are 64-bit integers passed as decimal text; there is no 32767 limit.
// Threading: user-interface thread only.

#include "store/Naming.h"

#include <QString>

namespace zelvik::db {
class Connection;
}

namespace zelvik::myDB {

// Adds an item of type `type` named `name` under item `parentId`, links it (a FileRelation row,
// delFlag false) and counts the link ("UPDATE file SET linknum=linknum+1 WHERE ID=" + new ID),
// all in one transaction (a savepoint when a transaction is already open), so no item row is
// ever left without its link. Sets subject and path to the empty text, status 0; `criteria` is
// stored in comments only for type "SER". Returns the new ID as text; returns the empty text and
// writes nothing when `name` is empty. `parentId` must be a decimal ID. Throws DbError (the
// caller reports it); nothing is written then.
QString NewItem(db::Connection &connection, const QString &parentId, const QString &name,
                const QString &type, const QString &criteria);

// Runs "UPDATE file SET name = '" + name with every "'" doubled + "' WHERE ID = " + id. On any
// failure (a database error, an ID that is not a number) shows "Bad name:" + the doubled name in
// a message box with an OK button (Prompts) and changes nothing; it never throws. Returns the
// failure's message (source + "->" + description, e.g. the library locked by another program),
// empty when the name was stored, so that a caller can say why.
QString RenameItem(db::Connection &connection, const QString &id, const QString &newName);

// Removes \ / : * ? < > | and then line feeds, carriage returns and double quotes, and keeps the
// first 50 characters (one fewer when the 50th would split a surrogate pair).
void CleanName(QString &name);

// Image key of a type code: FIL "book", NOT "note", GRO "vclosed", SER "search", REC "recycle";
// the empty text for any other code (compared exactly).
QString IconKey(const QString &type);

} // namespace zelvik::myDB
