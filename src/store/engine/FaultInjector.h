#pragma once
// FaultInjector: makes a chosen step of long file and database work fail as the system or the
// engine would, so that a test can run the same work under a failure at each of its steps and
// check that none leaves anything half-written.
//
// Work that can be tested this way takes a `FaultInjector *` (not owned; null outside tests, where
// every call below costs one test of a pointer) and passes each of its steps of the kinds named by
// FaultPoint through it:
// - a file operation (copying, flushing, renaming, removing a file):
//       if (const int error = fileFault(faults, FaultPoint::Flush)) -> fail with `error`
//   A non-zero result is an errno (ENOSPC, EIO ...). The operation is then not performed and the
//   code takes the very path it takes when the operation fails with that errno (same message,
//   same clean-up), so the test exercises the real failure handling.
// - a database step (a statement, a commit):
//       statementFault(faults, FaultPoint::Statement);   // just before running it
//   throws the DbError the engine throws for a statement that fails with the chosen SQLite result
//   code (source "Database engine", SQLite's text for the code, code() the primary code), before
//   the step runs; the caller's normal error handling (rollback, clean-up) takes over.
// Each such call is one hit of its point. Hits are counted per point from 1, in the order the work
// reaches them, over the injector's life (or since reset()). A taker's header lists its hits in
// order, so that a table test can name its rows; a test first runs the work clean to learn how
// many hits each point has, then fails each hit in turn.
//
// Takers: files::Importer (Copy, Statement, Flush, Commit), db::compactDatabase (Statement, Flush),
// db::checkLibraryFile (Statement), db::replaceWithCompacted (Copy, Flush, Rename),
// db::restoreBackup (Statement, Remove, Copy, Flush, Rename) and collections::Purger (Statement,
// Commit, then Remove for each stored copy of the committed batch: a failed removal leaves an
// orphan that no row names, never a row without its copy); the copy between libraries
// (collections::ItemCopier: Copy for each stored copy written, Statement for each row and link,
// Flush and Commit for each batch) and the export (files::Exporter: Copy for each file written,
// Flush before it is renamed into place, Rename for that) take it the same way, as do garbage
// collection, the library check's repairs, the several-item summary edit, the moves of
// PlacementCommands (Statement), the update of a block (files::updateCandidate: Statement,
// Commit) and keeping one item of a group of duplicates (collections::keepDuplicate: Statement per
// link written, Commit).
//
//   db::FaultInjector faults;
//   importer.setFaultInjector(&faults);
//   importer.importFiles("0", paths);                 // clean: counts the hits
//   const qint64 copies = faults.hits(db::FaultPoint::Copy);
//   faults.reset();
//   faults.failAt(db::FaultPoint::Copy, 2, ENOSPC);   // the second copy finds the disk full
//
// Threading: one thread at a time (the thread doing the work).

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <utility>

namespace zelvik::db {

class DbError;

// The kinds of steps a fault can be injected at.
enum class FaultPoint {
    Copy,      // writing a file's bytes (a stored copy, a backup, an exported file)
    Statement, // a database statement
    Commit,    // a transaction's commit
    Flush,     // making a file or a directory entry durable (fsync, fdatasync)
    Rename,    // renaming a file into place
    Remove,    // deleting a file
};
inline constexpr int FaultPointCount = 6;

// "Copy", "Statement" ... (for test row names and messages).
QString faultPointName(FaultPoint point);

class FaultInjector
{
public:
    // Runs at every hit, after it is counted and before the injector decides whether the hit
    // fails (so it may call failAt() for the current hit). It may also act on the program (a
    // window's buttons), or end the process to stand for a crash at that step.
    using Action = std::function<void(FaultPoint point, qint64 hit)>;

    FaultInjector() = default;
    FaultInjector(const FaultInjector &) = delete;
    FaultInjector &operator=(const FaultInjector &) = delete;

    // The `hit`-th hit (from 1) of `point` fails with `error`: an errno for file points (Copy,
    // Flush, Rename, Remove), an SQLite result code for Statement and Commit. Several hits may be
    // set to fail; setting the same hit again replaces its error.
    void failAt(FaultPoint point, qint64 hit, int error);
    void setAction(Action action) { m_action = std::move(action); }

    // Hits of `point` so far.
    qint64 hits(FaultPoint point) const { return m_hits[size_t(point)]; }
    // Hits that were made to fail so far (a test checks its fault was reached).
    qint64 injected() const { return m_injected; }
    // Forgets the hits, the failures set and the count of injected ones (the action stays).
    void reset();

    // For the code under test (use fileFault()/statementFault()): counts a hit of `point`, runs
    // the action and returns the error the hit is to fail with, or 0.
    int hit(FaultPoint point);

private:
    std::array<qint64, FaultPointCount> m_hits{};
    std::map<std::pair<FaultPoint, qint64>, int> m_failures;
    qint64 m_injected = 0;
    Action m_action;
};

// A hit of file point `point`: 0 to go on, or the errno the operation is to fail with. 0 without
// an injector.
inline int fileFault(FaultInjector *faults, FaultPoint point)
{
    return faults ? faults->hit(point) : 0;
}

// A hit of database point `point`: throws statementError() of the chosen code when the hit is to
// fail. Nothing without an injector.
void statementFault(FaultInjector *faults, FaultPoint point);

// The DbError the engine throws for a statement that failed with SQLite result code `code`.
DbError statementError(int code);

} // namespace zelvik::db
