/*
 * Loads the heavy parts of the program as Qt plugins when first asked for, with one attempt per
 * name for the life of the process. instance() keeps a table of names under one mutex, walks
 * searchPath() in order and keeps the first root object that loads, or records the failure.
 * isLoaded() reads the same table without loading anything.
 */
#include "base/ModuleLoader.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QPluginLoader>

namespace {
// One entry per name asked for. If tried is set and root is null, the load failed and is not
// retried, so that name warns only once.
struct Loaded
{
    QObject* root = nullptr;
    bool tried = false;
};

QHash<QString, Loaded>& modules()
{
    static QHash<QString, Loaded> table;
    return table;
}

// Modules may be loaded from worker threads (mapping a large one takes a while).
QMutex& modulesLock()
{
    static QMutex lock;
    return lock;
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
    // The lock is held through the whole search and load, so a second thread asking for any module
    // waits here instead of loading it twice.
    QMutexLocker guard(&modulesLock());
    Loaded& entry = modules()[name];
    if (entry.tried)
        return entry.root;
    entry.tried = true;

    // The message stays "not found" unless some folder holds the file, and then the last loader
    // error replaces it.
    QString lastError = QStringLiteral("not found in %1").arg(searchPath().join(", "));
    for (const QString& folder : searchPath()) {
        const QString file = moduleFile(folder, name);
        if (!QFileInfo(file).isFile())
            continue;
        QPluginLoader loader(file);
        if (QObject* root = loader.instance()) {
            // The root object belongs to the main thread, whichever thread loaded it.
            if (auto* app = QCoreApplication::instance(); app && root->thread() != app->thread())
                root->moveToThread(app->thread());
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
    QMutexLocker guard(&modulesLock());
    const auto it = modules().constFind(name);
    // A name never asked for, or one whose load failed, reads as not loaded. constFind adds no
    // entry to the table.
    return it != modules().constEnd() && it->root;
}
