#include "collections/DuplicateScan.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace zelvik::collections {

// What the worker and the object share: the cancel flag and the outcome, handed over once the
// thread has ended.
struct DuplicateScan::Shared
{
    std::atomic<bool> cancel{false};
    DuplicateScanResult result;
};

namespace {

class WorkerObserver : public DuplicateObserver
{
public:
    WorkerObserver(std::atomic<bool> &cancel, std::function<void()> hook,
                   std::function<void(DuplicateStage, qint64, qint64)> report)
        : m_cancel(cancel), m_hook(std::move(hook)), m_report(std::move(report))
    {
    }
    bool proceed() override
    {
        if (m_hook)
            m_hook();
        return !m_cancel.load(std::memory_order_relaxed);
    }
    void progress(DuplicateStage stage, qint64 done, qint64 total) override
    {
        // About 200 reports per stage: each after a step of 1/200 of the total, and the last.
        if (stage != m_stage) {
            m_stage = stage;
            m_reported = -1;
        }
        const qint64 step = std::max<qint64>(1, total / 200);
        if (m_reported >= 0 && done < total && done - m_reported < step)
            return;
        m_reported = done;
        m_report(stage, done, total);
    }

private:
    std::atomic<bool> &m_cancel;
    std::function<void()> m_hook;
    std::function<void(DuplicateStage, qint64, qint64)> m_report;
    DuplicateStage m_stage = DuplicateStage::Sizes;
    qint64 m_reported = -1;
};

} // namespace

DuplicateScan::DuplicateScan(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DuplicateScan"));
}

DuplicateScan::~DuplicateScan()
{
    if (m_thread) {
        m_shared->cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool DuplicateScan::start(std::vector<DuplicateCandidate> candidates)
{
    if (m_thread)
        return false;
    m_result = {};
    m_shared = std::make_shared<Shared>();
    const std::shared_ptr<Shared> shared = m_shared;
    // Reports are posted to this object; the destructor waits for the thread, so none is posted
    // to an object that is gone (and Qt drops those still queued for a deleted receiver).
    auto report = [this](DuplicateStage stage, qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            this, [this, stage, done, total] { Q_EMIT progressChanged(stage, done, total); },
            Qt::QueuedConnection);
    };
    m_thread = QThread::create(
        [shared, candidates = std::move(candidates), hook = m_stepHook, report]() mutable {
            WorkerObserver observer(shared->cancel, std::move(hook), std::move(report));
            shared->result = findDuplicates(candidates, &observer);
        });
    m_thread->setObjectName(QStringLiteral("DuplicateScan worker"));
    connect(m_thread, &QThread::finished, this, &DuplicateScan::onThreadDone, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
    return true;
}

void DuplicateScan::cancel()
{
    if (m_shared)
        m_shared->cancel = true;
}

void DuplicateScan::onThreadDone()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_result = std::move(m_shared->result);
    Q_EMIT finished();
}

} // namespace zelvik::collections
