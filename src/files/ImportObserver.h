#pragma once
// ImportObserver: what the import tells its window while it runs, and how the window stops it.
// Every call comes on the importing thread (the user-interface thread), synchronously, from
// inside Importer::importFiles(). The default implementations do nothing and never cancel.

#include <QString>

namespace zelvik::files {

class ImportObserver
{
public:
    virtual ~ImportObserver() = default;

    // Before each path, at every nesting level (the place where the window lets pending events
    // run). Returning false cancels the import before this path; nothing done is undone.
    virtual bool proceed() { return true; }
    // While the import waits for the disk to take a batch (its flush), every 25 ms after the
    // first: the window lets pending events run as in proceed(), so that Cancel stays
    // responsive. Returning false cancels the import before its next path; the batch is still
    // committed.
    virtual bool stillWaiting() { return true; }
    // A file is about to be copied ("Importing " + path).
    virtual void fileStarting(const QString &path) { Q_UNUSED(path); }
    // A file or folder of the current level is done: `done` of `total` paths of this level;
    // `importCnt` counts files and folders of the whole run.
    virtual void progress(qint64 done, qint64 total, qint64 importCnt)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
        Q_UNUSED(importCnt);
    }
    // A file was imported (called after progress()); `importCnt` as above.
    virtual void fileImported(qint64 importCnt) { Q_UNUSED(importCnt); }
    // A collection made for a folder is stored for good (its batch committed): item `id` named
    // `name` under item `parentId`. Calls come in the order the folders were met, so a parent's
    // call precedes its children's.
    virtual void collectionAdded(const QString &parentId, const QString &id, const QString &name)
    {
        Q_UNUSED(parentId);
        Q_UNUSED(id);
        Q_UNUSED(name);
    }
    // `path` is neither a file nor a folder (path + "doesn't exist"); the import goes on after
    // the call returns. Everything imported before it is committed by then.
    virtual void pathMissing(const QString &path) { Q_UNUSED(path); }
};

} // namespace zelvik::files
