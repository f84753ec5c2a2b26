#pragma once
// The per-user settings store: named text values in the group "Settings" of the program's
// settings file (QSettings' INI syntax, organisation and application "zelvik", by default
// ~/.config/zelvik/zelvik.conf).
//
// Key names compare without regard to case: a value written as "SaveListItemKey" reads back as
// "SavelistItemKey", and writing it under either spelling replaces the one stored value. A key
// that was never written (or whose stored value cannot be read as text) yields the caller's
// default. Values are text; numbers are read with Val (an empty or non-numeric text reads as 0).
// An unreadable or malformed file yields defaults (for what could not be read) and never throws.
//
// Part of zelvik_core. Threading: user-interface thread only. Several Settings objects on one
// file see each other's writes at once (QSettings shares one cache per file in a process).

#include <QString>
#include <memory>

class QSettings;

namespace zelvik {

class Settings
{
public:
    // The per-user file. It honours QSettings::setPath(QSettings::NativeFormat,
    // QSettings::UserScope, folder), which tests use to redirect it (folder/zelvik/zelvik.conf).
    Settings();
    // An explicit file in the same syntax.
    explicit Settings(const QString &iniPath);
    ~Settings();
    // A moved-from Settings may only be destroyed or assigned to.
    Settings(Settings &&other) noexcept;
    Settings &operator=(Settings &&other) noexcept;

    // The stored text of `key`, or `defaultValue` when there is none.
    QString getSetting(const QString &key, const QString &defaultValue = {}) const;
    // The leading number of the stored text (Val), or `defaultValue` when there is none.
    double getNumber(const QString &key, double defaultValue) const;
    // Whether a value is stored under `key` (any spelling).
    bool contains(const QString &key) const;

    // Stores `value` under the spelling already stored for `key` (other spellings of it are
    // removed), or under `key` when there is none, and writes the file. Returns false when the
    // file could not be written; never throws.
    bool saveSetting(const QString &key, const QString &value);
    // saveSetting with the number in ordinary decimal text ("5000", "4987.5").
    bool saveNumber(const QString &key, double value);

    // Writes pending changes and re-reads changes made by other processes.
    void sync();
    // The path of the settings file.
    QString fileName() const;

private:
    // The stored spelling of `key` (the first match in the store's key order), or empty.
    QString storedKey(const QString &key) const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace zelvik
