#include "shell/services/Settings.h"

#include "shell/services/Val.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>

namespace zelvik {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "zelvik.settings")

const QString kGroup = QStringLiteral("Settings");
const QString kName = QStringLiteral("zelvik");

void logStatus(const QSettings &settings, const char *when)
{
    if (settings.status() != QSettings::NoError)
        qCWarning(lcSettings) << "settings file" << settings.fileName() << when << "status"
                              << settings.status();
}

} // namespace

// NativeFormat is QSettings' INI syntax on this platform, in a file ending ".conf".
Settings::Settings()
    : m_settings(
          std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kName, kName))
{
    logStatus(*m_settings, "read");
    m_settings->beginGroup(kGroup);
}

Settings::Settings(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    logStatus(*m_settings, "read");
    m_settings->beginGroup(kGroup);
}

Settings::~Settings() = default;
Settings::Settings(Settings &&other) noexcept = default;
Settings &Settings::operator=(Settings &&other) noexcept = default;

QString Settings::storedKey(const QString &key) const
{
    Q_ASSERT(m_settings);
    if (key.isEmpty())
        return {};
    const QStringList keys = m_settings->childKeys();
    for (const QString &k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return {};
}

QString Settings::getSetting(const QString &key, const QString &defaultValue) const
{
    const QString stored = storedKey(key);
    if (stored.isEmpty())
        return defaultValue;
    const QVariant value = m_settings->value(stored);
    // An unquoted text with commas, typed into the file by hand, reads as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    // Anything that is not text (a damaged "@Variant(...)") counts as not stored.
    if (!value.canConvert<QString>())
        return defaultValue;
    return value.toString();
}

double Settings::getNumber(const QString &key, double defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    return Val(getSetting(key));
}

bool Settings::contains(const QString &key) const
{
    const QString stored = storedKey(key);
    return !stored.isEmpty() && m_settings->value(stored).canConvert<QString>();
}

bool Settings::saveSetting(const QString &key, const QString &value)
{
    Q_ASSERT(m_settings);
    Q_ASSERT_X(!key.isEmpty() && !key.contains(u'/') && !key.contains(u'\\'),
               "Settings::saveSetting", "keys are plain names");
    if (key.isEmpty())
        return false;
    const QStringList keys = m_settings->childKeys();
    QString target;
    for (const QString &k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (target.isEmpty())
            target = k;
        else
            m_settings->remove(k); // a second spelling, typed in by hand
    }
    if (target.isEmpty())
        target = key;
    m_settings->setValue(target, value);
    m_settings->sync();
    // The status keeps the first error met; a format error is about reading and does not stop
    // the file from being written.
    if (m_settings->status() == QSettings::AccessError) {
        qCWarning(lcSettings) << "cannot write" << key << "to" << m_settings->fileName();
        return false;
    }
    return true;
}

bool Settings::saveNumber(const QString &key, double value)
{
    return saveSetting(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void Settings::sync()
{
    m_settings->sync();
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}

} // namespace zelvik
