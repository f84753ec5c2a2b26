#pragma once
// DuplicateScan: runs collections::findDuplicates on a worker thread of its own, so that reading
// and hashing stored copies never holds the user-interface thread.
//
//   auto *scan = new DuplicateScan(this);
//   connect(scan, &DuplicateScan::progressChanged, ...);   // queued to this object's thread
//   connect(scan, &DuplicateScan::finished, ...);          // scan->result() is ready
//   scan->start(library.candidates);
//
// Contract:
// - start() hands the candidates to a new thread and returns at once; one search at a time
//   (start() while one runs does nothing and returns false).
// - progressChanged(stage, done, total) arrives on the object's thread, at most about 200 times
//   per stage (a step of at least 1/200 of the total, and the stage's end), so a fast search does
//   not flood the event loop.
// - finished() arrives on the object's thread once per start(), after the thread has ended;
//   result() then holds the outcome (cancelled, groups, skipped copies).
// - cancel() asks the search to stop before its next file or chunk (at most one chunk's read,
//   DuplicateChunkBytes); finished() still follows, with `cancelled` set.
// - The destructor cancels a running search and waits for its thread, so nothing runs after it.
// - setStepHook(): for tests, a function the worker calls before each file and chunk (on the
//   worker thread), so a test can hold the search at a known point.
// Threading: the object and its slots on one thread (the user-interface thread); the worker
// touches only the candidates' files and its own state.

#include "collections/DuplicateFinder.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace zelvik::collections {

class DuplicateScan : public QObject
{
    Q_OBJECT
public:
    explicit DuplicateScan(QObject *parent = nullptr);
    ~DuplicateScan() override;

    bool start(std::vector<DuplicateCandidate> candidates);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }
    const DuplicateScanResult &result() const { return m_result; }

    void setStepHook(std::function<void()> hook) { m_stepHook = std::move(hook); }

Q_SIGNALS:
    void progressChanged(zelvik::collections::DuplicateStage stage, qint64 done, qint64 total);
    void finished();

private:
    struct Shared;
    void onThreadDone();

    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    DuplicateScanResult m_result;
    std::function<void()> m_stepHook;
};

} // namespace zelvik::collections
