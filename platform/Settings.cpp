#include "Settings.h"

#include <QSettings>
#include <QStandardPaths>

Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

QString Settings::defaultPath()
{
    const QByteArray fromEnv = qgetenv("YARRO_CONFIG");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/yarro/yarro.conf";
}

void Settings::loadFromCommandLine(const QStringList& arguments)
{
    QString path = defaultPath();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--config" && i + 1 < arguments.size())
            path = arguments[i + 1];
        else if (arguments[i].startsWith("--config="))
            path = arguments[i].mid(int(sizeof("--config=")) - 1);
    }
    load(path);
}

void Settings::load(const QString& path)
{
    m_path = path;
    m_values.clear();
    QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        const QVariant v = file.value(key);
        // A value with a comma comes back as a list; keep the text as written.
        m_values.insert(key, v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString());
    }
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
    return m_values.contains(key);
}

void Settings::set(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void Settings::clear()
{
    m_values.clear();
}
