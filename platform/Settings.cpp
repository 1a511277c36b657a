/*
 * Holds the settings as text keyed by name in one shared instance: load fills it from an INI file,
 * set and remove change it in memory only, and value falls back to the caller's default for absent
 * or empty keys.
 */
#include "Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

QString Settings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/yarro/yarro.conf";
}

Settings::Source Settings::source(const QString& givenPath)
{
    // The second field is true when the path was named outright, by the caller or by YARRO_CONFIG,
    // and false for the default location.
    if (!givenPath.isEmpty())
        return {givenPath, true};
    const QString fromEnv = qEnvironmentVariable("YARRO_CONFIG");
    if (!fromEnv.isEmpty())
        return {fromEnv, true};
    return {defaultPath(), false};
}

Settings::LoadResult Settings::load(const QString& path)
{
    // Path and values are reset before any check, so a missing or unreadable file leaves no
    // earlier values behind.
    m_path = path;
    m_values.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    if (!info.isFile() || !info.isReadable())
        return LoadResult::Unreadable;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError)
        return LoadResult::Unreadable;
    for (const QString& key : file.allKeys()) {
        const QVariant v = file.value(key);
        // A value with a comma comes back as a list; keep the text as written.
        m_values.insert(key, v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString());
    }
    return LoadResult::Loaded;
}

QString Settings::value(const QString& key, const QString& defaultValue) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->isEmpty())
        return defaultValue;
    return *it;
}

bool Settings::contains(const QString& key) const
{
    // Unlike value(), this is true for a key stored with an empty text.
    return m_values.contains(key);
}

void Settings::set(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void Settings::remove(const QString& key)
{
    m_values.remove(key);
}

void Settings::clear()
{
    m_values.clear();
}
