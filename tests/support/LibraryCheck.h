#pragma once
// A consistency check of a library for tests that change items and links: returns one line per
// problem found, so that QCOMPARE(libraryProblems(...), QStringList()) shows what is wrong.
//   - an item whose linknum differs from the number of its FileRelation rows;
//   - a link whose child, or whose (non-null) parent, has no row in `file`;
//   - a "FIL" item without its stored copy (myDB::StoredCopyPath), or whose
//     copy's size differs from its FileSize;
//   - unless `allowOrphans` (what a crash may leave): a ".part" file (an unfinished copy) in the
//     temporary directory, or any other file there that no "FIL" item names.
// Reads the database through the connection's SQLite handle; changes nothing.

#include <QString>
#include <QStringList>

namespace zelvik::db {
class Connection;
}

namespace zelvik::test {

QStringList libraryProblems(db::Connection &connection, const QString &databasePath,
                            bool allowOrphans = false);

// The stored copies of the temporary directory that no "FIL" item names (the orphans a crash
// may leave), by file name.
QStringList orphanCopies(db::Connection &connection, const QString &databasePath);

} // namespace zelvik::test
