/*
 * Reads this process's memory figures from Linux's /proc/self/status and resets the peak through
 * /proc/self/clear_refs; a figure that cannot be read comes back as 0.
 */
#include "BenchSupport.h"

#include <QFile>

namespace zelvik::bench {

static std::size_t statusField(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The colon keeps a name from matching a longer field.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

std::size_t peakRssBytes()
{
    return statusField("VmHWM");
}
std::size_t currentRssBytes()
{
    return statusField("VmRSS");
}

bool resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write("5") == 1;
}

} // namespace zelvik::bench
