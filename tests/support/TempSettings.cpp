#include "TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zelvik::test {

namespace {

// QSettings has no getter for its paths: the folder two levels above the file it would use for
// organisation "o" and application "a" is the path in force.
QString currentPath(QSettings::Format format)
{
    const QSettings probe(format, QSettings::UserScope, QStringLiteral("o"), QStringLiteral("a"));
    return QFileInfo(QFileInfo(probe.fileName()).absolutePath()).absolutePath();
}

} // namespace

TempSettings::TempSettings()
    : m_previousNative(currentPath(QSettings::NativeFormat)),
      m_previousIni(currentPath(QSettings::IniFormat))
{
    Q_ASSERT(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

TempSettings::~TempSettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_previousNative);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_previousIni);
}

QString TempSettings::fileName() const
{
    return m_dir.path() + QStringLiteral("/zelvik/zelvik.conf");
}

bool TempSettings::write(const QByteArray &content) const
{
    if (!QDir().mkpath(QFileInfo(fileName()).absolutePath()))
        return false;
    QFile file(fileName());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QByteArray TempSettings::read() const
{
    QFile file(fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace zelvik::test
