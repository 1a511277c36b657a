#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The program's cache folder and its cleaning. Cleaning removes everything inside the folder
// (the folder itself stays); links are removed, never followed, so nothing outside is touched.
class CacheFolder
{
public:
    // The program's own cache folder.
    static QString path();

    // Empties folder on a worker thread; done (optional) runs on the main thread afterwards,
    // unless context has been destroyed by then.
    static void clearCache(const QString& folder, QObject* context = nullptr, std::function<void()> done = {});
    // The same, now, on the calling thread; returns how many items were inside.
    static qsizetype clearNow(const QString& folder);

    // The size of the files below path (links not followed), in megabytes; 0 when path does not
    // exist.
    static float folderSizeAtPath(const QString& path);
    // The size of the file at path in bytes; 0 when there is none (a link counts as itself).
    static qint64 fileSizeAtPath(const QString& path);
};
