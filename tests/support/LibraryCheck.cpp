/*
 * Turns the report of store::checkLibrary() into lines a test can compare. Each call runs the
 * check anew, and a DbError becomes a line of its own, so a check that could not run never looks
 * like an empty result.
 */
#include "LibraryCheck.h"

#include "store/LibraryChecker.h"
#include "store/engine/DbError.h"

namespace zelvik::test {

QStringList libraryProblems(db::Connection &connection, const QString &databasePath,
                            bool allowOrphans)
{
    try {
        const store::LibraryCheckReport report = store::checkLibrary(connection, databasePath);
        QStringList problems = report.problems();
        if (allowOrphans) {
            // Matches the wording of the report's lines: changing these prefixes there means
            // changing them here.
            problems.removeIf([](const QString &line) {
                return line.startsWith(QLatin1String("orphan file ")) ||
                       line.startsWith(QLatin1String("unknown file "));
            });
        } else {
            for (const QString &name : report.importMarkers)
                problems << QStringLiteral("import marker ") + name;
        }
        return problems;
    } catch (const db::DbError &e) {
        return {QStringLiteral("check failed: ") + e.message()};
    }
}

QStringList orphanCopies(db::Connection &connection, const QString &databasePath)
{
    try {
        const store::LibraryCheckReport report = store::checkLibrary(connection, databasePath);
        QStringList names = report.orphans + report.unknownFiles + report.importMarkers;
        // Three lists are joined, so sorting gives the test one order to expect.
        names.sort();
        return names;
    } catch (const db::DbError &e) {
        return {QStringLiteral("check failed: ") + e.message()};
    }
}

} // namespace zelvik::test
