/*
 * Counts the steps reported for each kind and answers with the error planned for exactly that
 * count, which statementFault() turns into an exception.
 */
#include "store/engine/FaultInjector.h"

#include "store/engine/DbError.h"

#include <sqlite3.h>

namespace zelvik::db {

QString faultPointName(FaultPoint point)
{
    switch (point) {
    case FaultPoint::Copy:
        return QStringLiteral("Copy");
    case FaultPoint::Statement:
        return QStringLiteral("Statement");
    case FaultPoint::Commit:
        return QStringLiteral("Commit");
    case FaultPoint::Flush:
        return QStringLiteral("Flush");
    case FaultPoint::Rename:
        return QStringLiteral("Rename");
    case FaultPoint::Remove:
        return QStringLiteral("Remove");
    }
    return QString();
}

void FaultInjector::failAt(FaultPoint point, qint64 hit, int error)
{
    // Zero is refused because hit() returns it for a step that may go on.
    Q_ASSERT(hit >= 1 && error != 0);
    m_failures[{point, hit}] = error;
}

void FaultInjector::reset()
{
    m_hits.fill(0);
    m_failures.clear();
    m_injected = 0;
}

int FaultInjector::hit(FaultPoint point)
{
    const qint64 n = ++m_hits[size_t(point)];
    if (m_action)
        m_action(point, n);
    // A planned failure fires at most once: counts only grow until reset(), which also clears the
    // plan.
    const auto it = m_failures.find({point, n});
    if (it == m_failures.end())
        return 0;
    ++m_injected;
    return it->second;
}

DbError statementError(int code)
{
    // The text is looked up by the full code, while code() keeps the low byte: 2067
    // (SQLITE_CONSTRAINT_UNIQUE) gives 19.
    return DbError(QString::fromLatin1(ErrorSource::Engine),
                   QString::fromUtf8(sqlite3_errstr(code)), code & 0xff);
}

void statementFault(FaultInjector *faults, FaultPoint point)
{
    if (const int code = faults ? faults->hit(point) : 0)
        throw statementError(code);
}

} // namespace zelvik::db
