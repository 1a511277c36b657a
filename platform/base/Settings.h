#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

// The program's settings file (INI). Every host address, size and built-in key that the code
// does not fix itself is read here; callers give the default that applies when the file has no
// value. The file is the one given on the command line (--config FILE), else YARRO_CONFIG, else
// the user's config folder.
class Settings
{
public:
    static Settings& instance();

    enum class LoadResult {
        Loaded,     // the file was read
        Missing,    // there is no file: every value takes its default
        Unreadable, // the file exists but cannot be read (a folder, no access)
    };
    // Reads the file at path; on any result but Loaded no value is set.
    LoadResult load(const QString& path);
    // Takes the values of a settings file's text in place of every value held (path() stays).
    void loadText(QByteArrayView text);

    // The settings file to read: givenPath when not empty, else YARRO_CONFIG, else the default
    // below. chosen tells whether someone named the file (then it must exist).
    struct Source
    {
        QString path;
        bool chosen = false;
    };
    static Source source(const QString& givenPath);
    // ~/.config/yarro/yarro.conf (the user's config folder).
    static QString defaultPath();

    QString path() const { return m_path; }
    QString value(const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& key) const;
    // Every key held, in order.
    QStringList keys() const;
    // Overrides one value in memory (tests, start-up checks); not written to the file.
    void set(const QString& key, const QString& value);
    // Forgets one value in memory, so that its default applies.
    void remove(const QString& key);
    void clear();

private:
    QString m_path;
    QHash<QString, QString> m_values;
};
