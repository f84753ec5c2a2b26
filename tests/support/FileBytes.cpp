/*
 * Reads and writes whole files through a local QFile, which closes itself on return.
 */
#include "FileBytes.h"

#include <QFile>

namespace zelvik::test {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace zelvik::test
