#include "fulltext/FullTextIndexer.h"

#include "store/LibraryRegister.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

namespace zelvik::fulltext {

namespace {
std::atomic<bool> g_followOpenings{true};
}

void FullTextIndexer::setFollowOpenings(bool follow)
{
    g_followOpenings = follow;
}

bool FullTextIndexer::followsOpenings()
{
    return g_followOpenings;
}

FullTextIndexer::FullTextIndexer(LibraryRegister &libraries, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_follow(followsOpenings()),
      m_alive(std::make_shared<bool>(true))
{
    std::weak_ptr<bool> alive = m_alive;
    m_libraries.addConnectionListener([this, alive](qint16 libIdx, bool opened) {
        if (alive.lock())
            onConnection(libIdx, opened);
    });
}

FullTextIndexer::~FullTextIndexer()
{
    m_alive.reset();
    stopAll();
}

void FullTextIndexer::onConnection(qint16 libIdx, bool opened)
{
    if (!opened) {
        stopLibrary(libIdx);
        return;
    }
    if (!m_follow)
        return;
    // The opening is not complete until its branch is built (it may yet be withdrawn); the
    // indexer starts once the event loop runs again, if the library is still open then.
    const QString path = m_libraries.Path(libIdx);
    QTimer::singleShot(0, this, [this, libIdx, path] {
        if (m_libraries.isOpen(libIdx) && m_libraries.Path(libIdx) == path)
            startLibrary(libIdx);
    });
}

void FullTextIndexer::startLibrary(qint16 libIdx)
{
    if (isRunning(libIdx) || !m_libraries.isOpen(libIdx))
        return;
    QPointer<FullTextIndexer> self(this);
    auto indexer = std::make_shared<LibraryIndexer>(
        m_libraries.Path(libIdx),
        [self, libIdx](const IndexProgress &) {
            // On the worker thread: the signal goes out on the owner's.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, libIdx] {
                        if (self)
                            Q_EMIT self->progressChanged(libIdx);
                    },
                    Qt::QueuedConnection);
        },
        m_faults);
    indexer->setPollInterval(m_pollInterval);
    m_indexers.insert(libIdx, indexer);
    indexer->start();
}

void FullTextIndexer::stopLibrary(qint16 libIdx)
{
    const auto indexer = m_indexers.take(libIdx);
    if (!indexer)
        return;
    indexer->stop();
    Q_EMIT progressChanged(libIdx);
}

void FullTextIndexer::stopAll()
{
    const QList<qint16> running = m_indexers.keys();
    for (const qint16 libIdx : running)
        stopLibrary(libIdx);
}

void FullTextIndexer::nudgeAll()
{
    for (const auto &indexer : std::as_const(m_indexers))
        indexer->nudge();
}

void FullTextIndexer::nudgeLibrary(qint16 libIdx)
{
    if (const auto indexer = m_indexers.value(libIdx))
        indexer->nudge();
}

bool FullTextIndexer::isRunning(qint16 libIdx) const
{
    const auto indexer = m_indexers.value(libIdx);
    return indexer && indexer->running();
}

IndexProgress FullTextIndexer::progress(qint16 libIdx) const
{
    const auto indexer = m_indexers.value(libIdx);
    return indexer ? indexer->progress() : IndexProgress{};
}

QString FullTextIndexer::statusText() const
{
    qint64 done = 0;
    qint64 total = 0;
    for (const auto &indexer : std::as_const(m_indexers)) {
        const IndexProgress p = indexer->progress();
        if (p.idle)
            continue;
        done += p.done;
        total += p.total;
    }
    if (total <= done)
        return {};
    return QStringLiteral("Indexing contents: %1 of %2").arg(done).arg(total);
}

} // namespace zelvik::fulltext
