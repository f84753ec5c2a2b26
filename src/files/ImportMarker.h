#pragma once
// ImportMarker: the library's memory of an import that is running, so that an import cut short by
// a crash is named at the next open instead of its uncommitted items vanishing silently.
//
// While an import runs, the library's temporary directory holds a small hidden file
// ".zelvik-import-<pid>.marker" (a stored copy is named ID[.ext], so a name beginning with a dot
// is never taken for one). It records when the import began, how many items the progress window
// has counted, how many of them are committed, and the path of the last committed one. The
// import rewrites it in place (pwrite at fixed offsets: one small write per counted item, one
// per commit) and removes it when it ends by itself: after its last path, by Cancel, or by a
// failure it reports. So a marker found later belongs to an import whose process died.
//
// No write of the marker is flushed: after a process crash (a signal, an abort) every byte the
// process wrote is still in the kernel's page cache, which later readers see whether or not it
// has reached the disk; only a crash of the whole system could lose those writes, and then the
// report is incomplete (no marker, or counts of an earlier moment), while the library itself
// stays consistent, since its rows and copies never depend on the marker.
//
// The importer holds an exclusive flock() on its marker (released by the kernel when the process
// dies), so another program opening the library while the import runs leaves the marker alone.
// The marker is written under a temporary name and renamed once locked, so an unlocked marker
// is never one that is just being made.
//
// Writing the marker is best effort: when the file cannot be made or written (the temporary
// directory is missing, the disk is full), the import goes on without it and the failure is
// logged. Threading: one thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace zelvik::files {

class ImportMarker
{
public:
    // Makes the marker in `temporaryDirectory` (database path + "_tmp"): nothing counted, nothing
    // kept, begun now.
    explicit ImportMarker(const QString &temporaryDirectory);
    // Removes the marker (the import ended by itself).
    ~ImportMarker();
    ImportMarker(const ImportMarker &) = delete;
    ImportMarker &operator=(const ImportMarker &) = delete;

    // The progress window has counted `counted` items in all.
    void counted(qint64 counted);
    // The first `kept` items are committed; `lastKept` is the path of the last of them.
    void kept(qint64 kept, const QString &lastKept);

    bool isActive() const { return m_fd >= 0; }

private:
    void write(qint64 offset, const QByteArray &bytes);

    QByteArray m_path;
    int m_fd = -1;
};

// Reports every marker of an interrupted import in the temporary directory of the library at
// `databasePath` with a message box (Prompts, warning icon) and removes it:
//   "The last import into " + databasePath + " was interrupted; " + N + " items after " + last +
//   " were not kept."
// where N = the items counted but not committed and `last` the path of the last item kept, or
// "its start (" + date and time + ")" when none was; when nothing counted was lost:
//   "The last import into " + databasePath + " was interrupted; every item it had counted was
//   kept, the last was " + last + "."
// and, when it had counted nothing: "The last import into " + databasePath + " was interrupted
// before it had counted anything."; a marker that cannot be read gives "... was interrupted; what
// it had not committed was not kept."
// A marker whose import still runs (in another process) is left alone. Returns the number of
// messages shown. Never throws.
int reportInterruptedImports(const QString &databasePath);

} // namespace zelvik::files
