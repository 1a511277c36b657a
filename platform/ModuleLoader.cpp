/*
 * Loads named plugin modules once per process and keeps their root objects in a process-wide table
 * keyed by name. instance tries the folders from searchPath in order and takes the first existing
 * file whose loader yields a root object. A failed name is remembered as well, so later requests
 * return null without searching again. isLoaded only reads the table and never triggers a load.
 */
#include "ModuleLoader.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace {
struct Loaded
{
    // Stays null when no folder gave a root object.
    QObject* root = nullptr;
    // Set on the first request, so the outcome (object or null) is returned unchanged from then
    // on.
    bool tried = false;
};

QHash<QString, Loaded>& modules()
{
    static QHash<QString, Loaded> table;
    return table;
}

QString moduleFile(const QString& folder, const QString& name)
{
    return QDir(folder).filePath("libyarro_" + name + ".so");
}
}

QStringList ModuleLoader::searchPath()
{
    QStringList folders;
    const QString fromEnv = qEnvironmentVariable("YARRO_MODULES");
    if (!fromEnv.isEmpty())
        folders << fromEnv;
    const QString programDir = QCoreApplication::applicationDirPath();
    folders << QDir::cleanPath(programDir + "/../lib/yarro") << programDir + "/modules";
    return folders;
}

QObject* ModuleLoader::instance(const QString& name)
{
    Loaded& entry = modules()[name];
    if (entry.tried)
        return entry.root;
    entry.tried = true;

    // Kept when no folder has the file; a loader error from an existing file replaces it, so the
    // warning reports the last file that failed.
    QString lastError = QStringLiteral("not found in %1").arg(searchPath().join(", "));
    for (const QString& folder : searchPath()) {
        const QString file = moduleFile(folder, name);
        if (!QFileInfo(file).isFile())
            continue;
        QPluginLoader loader(file);
        if (QObject* root = loader.instance()) {
            entry.root = root;
            return root;
        }
        lastError = loader.errorString();
    }
    yWarn() << "module" << name << "cannot be loaded:" << lastError;
    return nullptr;
}

bool ModuleLoader::isLoaded(const QString& name)
{
    const auto it = modules().constFind(name);
    return it != modules().constEnd() && it->root;
}
