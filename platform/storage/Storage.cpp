/*
 * Works out the data folder and its fixed subpaths, creates folders from the top down so that each
 * new level is owner-only, and replaces files through QSaveFile. The root comes from a test
 * override, then the YARRO_HOME environment variable, then the platform's generic data location.
 * prepareRoot and writeFileAtomically both create folders through ensureFolder. readFile first
 * waits on the shared BackgroundFileWriter for the same path, so that it sees the writes already
 * queued for that path.
 */
#include "storage/Storage.h"

#include "storage/BackgroundFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
// A function-local static, so the override exists on first use whatever the order of static
// initialisation; empty means no override.
QString& overriddenRoot()
{
    static QString root;
    return root;
}
}

QString Storage::root()
{
    // The override wins over YARRO_HOME, so tests can redirect even where the variable is set.
    if (!overriddenRoot().isEmpty())
        return overriddenRoot();
    const QByteArray fromEnv = qgetenv("YARRO_HOME");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/yarro";
}

void Storage::setRoot(const QString& path)
{
    overriddenRoot() = path;
}

QString Storage::documentsPath() { return root() + "/Documents"; }
QString Storage::cachesPath() { return root() + "/Library/Caches"; }
QString Storage::preferencesPath() { return root() + "/Library/Preferences"; }
QString Storage::keychainPath() { return root() + "/Library/Keychain/keychain.plist"; }

bool Storage::prepareRoot(QString* error)
{
    const QString path = root();
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("The data folder %1 cannot be used: %2.").arg(path, reason);
        return false;
    };
    const QFileInfo info(path);
    // An existing file at the root is reported as such; ensureFolder would only fail on it with a
    // vaguer reason.
    if (info.exists() && !info.isDir())
        return fail(QStringLiteral("it is not a folder"));
    if (!ensureFolder(path))
        return fail(QStringLiteral("it cannot be created"));

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Folders left over from earlier runs are tightened too, since ensureFolder only sets
    // permissions on the folders it creates; folders not present are skipped below.
    const QString kept[] = {path, path + "/Documents", path + "/Library", cachesPath(), preferencesPath(),
                            QFileInfo(keychainPath()).path()};
    for (const QString& folder : kept) {
        if (QFileInfo(folder).isDir())
            QFile::setPermissions(folder, ownerOnly);
    }

    // A real file is created, and removed again when probe goes out of scope, which shows whether
    // writing works in a way that permission bits alone may not.
    QTemporaryFile probe(path + "/.write-check-XXXXXX");
    if (!probe.open())
        return fail(QStringLiteral("no file can be written in it (%1)").arg(probe.errorString()));
    return true;
}

bool Storage::ensureFolder(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    // Create each missing level so that every folder we make is owner-only.
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    // Recursion ends where the parent equals the path, as at "/"; a bare relative name has "." as
    // its parent, which exists.
    if (parent != path && !ensureFolder(parent))
        return false;
    // mkdir can fail because the folder appeared meanwhile; that still counts as success, with
    // whatever permissions it was made with.
    if (!QDir().mkdir(path))
        return QDir(path).exists();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool Storage::writeFileAtomically(const QString& path, const QByteArray& data)
{
    if (!ensureFolder(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // flush() catches a write the disk could not take (full disk) before the old file is replaced.
    if (file.write(data) != data.size() || !file.flush()) {
        // Abandons the temporary file so that commit is never reached and path keeps its old
        // contents.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> Storage::readFile(const QString& path, qint64 maxBytes)
{
    // Without this wait, a read just after a background write could return the old contents.
    BackgroundFileWriter::shared().waitFor(path);
    QFile file(path);
    // The size is checked before reading, so an oversized file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    QByteArray data = file.readAll();
    if (data.size() > maxBytes)
        return std::nullopt; // it grew meanwhile
    return data;
}
