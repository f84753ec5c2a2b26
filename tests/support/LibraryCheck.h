#pragma once
// A consistency check of a library for tests that change items and links: returns one line per
// problem found, so that QCOMPARE(libraryProblems(...), QStringList()) shows what is wrong. It is
// the program's own library check (store/LibraryChecker.h: link counts, links to missing items,
// items without links, missing or wrongly sized stored copies, integrity_check), plus, unless
// `allowOrphans` (what a crash may leave), every file of the temporary directory that nothing
// names: orphans, import markers and files the check does not understand.
// Changes nothing (the check's transaction is rolled back).

#include <QString>
#include <QStringList>

namespace zelvik::db {
class Connection;
}

namespace zelvik::test {

QStringList libraryProblems(db::Connection &connection, const QString &databasePath,
                            bool allowOrphans = false);

// The files of the temporary directory that nothing names (the orphans a crash may leave, the
// markers of imports and files not understood), by file name.
QStringList orphanCopies(db::Connection &connection, const QString &databasePath);

} // namespace zelvik::test
