/*
 * Locates the cache folder and empties it with std::filesystem, reading each item through
 * symlink_status so that a link counts as itself. clearCache runs clearNow on a global thread-pool
 * worker, then posts the optional completion to the application object's thread, and drops it if
 * the given context was destroyed meanwhile. clearNow counts the items, removes each top-level
 * entry and logs the size left, which folderSizeAtPath computes by summing fileSizeAtPath over a
 * recursive walk. Errors come back through error_code arguments, so a failure ends a walk early or
 * counts as zero instead of throwing.
 */
#include "CacheFolder.h"

#include "base/Log.h"
#include "storage/Storage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

QString CacheFolder::path()
{
    return Storage::cachesPath();
}

void CacheFolder::clearCache(const QString& folder, QObject* context, std::function<void()> done)
{
    const QPointer<QObject> guard(context);
    // hasContext tells "no context given" apart from "context destroyed"; a null guard alone could
    // mean either, and only the second should suppress done.
    const bool hasContext = context != nullptr;
    QThreadPool::globalInstance()->start([folder, guard, hasContext, done = std::move(done)] {
        clearNow(folder);
        if (!done)
            return;
        // Queued to the application object so that done runs on its thread, not on the pool
        // worker.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, hasContext, done] {
            if (hasContext && !guard)
                return;
            done();
        }, Qt::QueuedConnection);
    });
}

qsizetype CacheFolder::clearNow(const QString& folder)
{
    const fs::path root = fs::path(folder.toStdString());
    std::error_code ec;
    // symlink_status makes a link to a directory fail this test, so a folder given as a link is
    // left alone and 0 is returned.
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        return 0;
    qsizetype items = 0;
    // Counts every entry below the folder at any depth; a walk error stops the count early.
    // Example: a folder with one subfolder holding two files counts 3.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ++items;
    yLog() << QStringLiteral("----缓存文件数：%1").arg(items);
    // Every entry goes with what it holds; a link goes alone. Failures leave the item in place.
    std::vector<fs::path> entries;
    // Top-level entries are collected first and removed afterwards, so no removal happens while
    // the directory is being iterated.
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        std::error_code removeError;
        // Each entry has its own error code, so one failed removal does not stop the rest.
        fs::remove_all(entry, removeError);
    }
    yLog() << QStringLiteral("----清理后缓存：%1M").arg(double(folderSizeAtPath(folder)));
    return items;
}

float CacheFolder::folderSizeAtPath(const QString& path)
{
    const fs::path root = fs::path(path.toStdString());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root, ec)))
        return 0;
    qint64 bytes = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        bytes += fileSizeAtPath(QString::fromStdString(it->path().string()));
    // Bytes become megabytes by dividing by 1024 × 1024: 3,145,728 bytes give 3.0.
    return float(double(bytes) / (1024.0 * 1024.0));
}

qint64 CacheFolder::fileSizeAtPath(const QString& path)
{
    const fs::path item = fs::path(path.toStdString());
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(item, ec);
    if (ec || !fs::is_regular_file(status))
        return 0;
    const auto size = fs::file_size(item, ec);
    return ec ? 0 : qint64(size);
}
