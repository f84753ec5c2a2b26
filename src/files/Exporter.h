#pragma once
// Exporter: writes library content back to ordinary folders (the work of the export commands,
// without a window). Nothing in the library changes.
//
//   type   written                                                    counts
//   "FIL"  a copy of its stored copy, named by its export name       1 when written
//   "NOT"  export name + ".txt": its comments (blanks trimmed) and   1 when written
//          CR LF, as UTF-8
//   "GRO"  a folder named by its export name holding the export of   1 + its children's,
//          every live child (delFlag false), to any depth             0 when declined
//   other  nothing                                                    0
//
// The export name of an item is ID + "_" + CleanName(name), + "." + ext when ext (blanks trimmed)
// is not empty (exportName()). Questions and messages go through Prompts:
//   - a missing stored copy: source + "doestn't exist!" (the item counts 0, the export goes on);
//   - an existing file target: "Overwrite " + target (Yes, No, Cancel; No and Cancel skip it);
//   - an existing collection folder F: F + " exists,do you want to overwrite it?" (Yes, No); Yes
//     deletes F with everything in it first, No skips the collection;
//   - a note whose row is gone: "Err, can't find ID=" + ID.
// A note's file is replaced without asking.
//
// Durability: every file is written as an anonymous file (O_TMPFILE) in its destination folder,
// or, where the file system has none, under a hidden name (".zelvik-export-<pid>-<n>.part"),
// flushed and only then given its final name, so a failure or a crash never leaves a partial
// file under a final name and an existing file is replaced only by a complete one. A file gets
// its name by a link that refuses an existing name (or a no-replace rename), so a file that
// appeared since the check is never replaced unasked (the export fails with EEXIST); only a
// file the user agreed to replace and a note's file go through a hidden name and a rename over
// the old one. Files are flushed and named in batches (batchFiles, and always before any
// question is asked and before a folder is deleted; a name written twice asks the second time);
// batches go to one flushing thread, each of whose rounds flushes every batch handed since its
// last one together (one syncfs per file system, nothing else), while the next files are
// written; the exporting thread names a batch once it is flushed. The files of the batches in
// flight stay open: at most 768 descriptors (and one batch).
//
// Failures: a file or folder that cannot be written, created or replaced, or a database error,
// ends the whole export (failure() says where and why): parts not yet renamed are removed, what
// was renamed into place stays. A collection that is on the current recursion path (a link
// cycle) is not entered again. The library's own temporary directory is refused as a destination
// (a collection folder replaced there could be a stored copy), and nothing that is or holds an
// open library is replaced (setOpenLibraries).
//
// Paths are texts ending with "/" for folders; file names in the file system's encoding
// (QFile::encodeName). Threading: called from one thread; every observer call, question, fault
// hit and rename happens on it. Not re-entrant.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zelvik::db {
class Connection;
class FaultInjector;
} // namespace zelvik::db

namespace zelvik::files {

// What the export tells its window while it runs; every call is synchronous, on the exporting
// thread. The default does nothing.
class ExportObserver
{
public:
    virtual ~ExportObserver() = default;
    // The second panel of the status bar is to show `text`: "Exporting " + folder,
    // "Writting " + target, "Skip " + target.
    virtual void statusText(const QString &text) { Q_UNUSED(text); }
};

// Why an export ended early: the file or folder it was writing and the system's reason.
struct ExportFailure
{
    QString path;
    QString description;
    int systemError = 0; // errno where it came from a system call, else 0
    // "Can't export " + path + ": " + description
    QString message() const;
};

// One item to export: its ID, type code, `ext` column (as stored) and its name in the destination.
struct ExportEntry
{
    QString id;
    QString type;
    QString ext;
    QString exportName;
};

// ID + "_" + CleanName(name trimmed of blanks) + ("." + ext trimmed, when not empty); of an
// extension too long for a 255-byte file name only its leading characters that fit.
QString exportName(const QString &id, const QString &name, const QString &ext);
// The folder name of an exported collection without the ID prefix: CleanName(name trimmed of
// blanks); when that is empty or only dots (it would name the destination or its parent), `id`.
QString collectionFolderName(const QString &id, const QString &name);
// The text with the blanks (spaces) at both ends removed.
QString trimSpaces(const QString &text);

// Writes `bytes` to `path` through a new file in the same folder, flushed before it takes the
// name `path`, replacing what is there (Copy, Flush and Rename hits of `faults`). Returns the
// failure, if any; nothing is left under a temporary name then, and an existing file at `path` is
// untouched.
std::optional<ExportFailure> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                                 db::FaultInjector *faults = nullptr);

class Exporter
{
public:
    // `connection`: the library's open connection; `databasePath`: the path under which it is
    // open (stored copies are read from databasePath + "_tmp"). `observer` may be null.
    Exporter(db::Connection &connection, const QString &databasePath,
             ExportObserver *observer = nullptr);
    ~Exporter(); // removes the parts of a batch not finished
    Exporter(const Exporter &) = delete;
    Exporter &operator=(const Exporter &) = delete;

    // The database paths of the libraries open besides this one. A collection folder or a file
    // to be replaced that is, or holds, an open library's database or temporary directory (this
    // library's included) ends the export with a failure instead of being asked about.
    void setOpenLibraries(const QStringList &databasePaths);
    // Files handed to be flushed together (at least 1); 64 unless set.
    void setBatchFiles(int files);
    // The test seam (not owned, null for none). Its hits: Copy for each file written, once its
    // part file is open and before its bytes are written; per batch, Flush for each file when
    // the batch is handed to be flushed, and Rename for each when it is given its name, once
    // flushed, in the order the files were written (a batch's Renames may follow the next batch's
    // Copies).
    void setFaultInjector(db::FaultInjector *faults);

    // Exports `entry` into folder `destination` (ending with "/"). Returns the item's count as
    // the table above gives it; the files it wrote may still wait for their batch (finish()). Does
    // nothing and returns 0 once the export has failed. Never throws.
    qint64 exportItem(const ExportEntry &entry, const QString &destination);
    // Flushes and renames the files still waiting. Call once the last item is exported.
    void finish();

    // Items in place so far: files and notes renamed to their names, folders made.
    qint64 exported() const;
    const std::optional<ExportFailure> &failure() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zelvik::files
