#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The program's settings file (INI). Every host address, size and built-in key that the code
// does not fix itself is read here; callers give the default that applies when the file has no
// value. The path comes from --config FILE, else YARRO_CONFIG, else the user's config folder.
class Settings
{
public:
    static Settings& instance();

    // Reads the file at path (a missing file means every value takes its default).
    void load(const QString& path);
    // Finds the settings path from the command line and the environment, then loads it.
    void loadFromCommandLine(const QStringList& arguments);
    static QString defaultPath();

    QString path() const { return m_path; }
    QString value(const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& key) const;
    // Overrides one value in memory (tests, command-line switches); not written to the file.
    void set(const QString& key, const QString& value);
    void clear();

private:
    QString m_path;
    QHash<QString, QString> m_values;
};
