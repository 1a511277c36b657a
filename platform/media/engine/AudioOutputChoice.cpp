/*
 * Trims libmpv's audio output list before an engine starts. usable walks the comma-separated list
 * in order and keeps each entry except pipewire, which stays only when some path from
 * pipeWireSockets exists on disk. pipeWireSockets crosses each remote name with each candidate
 * folder, with names in the outer loop and folders in the inner one.
 */
#include "media/engine/AudioOutputChoice.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Where a PipeWire server puts its socket when no runtime folder is set: the system-wide one.
const char* const kSystemRuntimeFolder = "/run/pipewire";
const char* const kDefaultRemote = "pipewire-0";

}  // namespace

QStringList AudioOutputChoice::pipeWireSockets(const QProcessEnvironment& environment)
{
    // The remote may name several sockets ("[pipewire-0-manager,pipewire-0]"); each is tried.
    QString remote = environment.value(QStringLiteral("PIPEWIRE_REMOTE"));
    remote.remove(u'[').remove(u']');
    QStringList names;
    for (const QString& name : remote.split(u',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    }
    if (names.isEmpty())
        names.append(QString::fromLatin1(kDefaultRemote));

    QStringList folders;
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"}) {
        const QString folder = environment.value(QString::fromLatin1(variable));
        if (!folder.isEmpty())
            folders.append(folder);
    }
    folders.append(QString::fromLatin1(kSystemRuntimeFolder));

    QStringList sockets;
    for (const QString& name : names) {
        // An absolute name is used as it is. For example, names /tmp/s and pipewire-0 with only
        // XDG_RUNTIME_DIR=/run/user/1000 set give /tmp/s, /run/user/1000/pipewire-0 and
        // /run/pipewire/pipewire-0.
        if (name.startsWith(u'/')) {
            sockets.append(name);
            continue;
        }
        for (const QString& folder : folders)
            sockets.append(folder + u'/' + name);
    }
    return sockets;
}

QByteArray AudioOutputChoice::usable(const QByteArray& drivers, const QProcessEnvironment& environment)
{
    QList<QByteArray> kept;
    for (const QByteArray& entry : drivers.split(',')) {
        const QByteArray driver = entry.trimmed();
        if (driver.isEmpty())
            continue;
        if (driver == "pipewire") {
            const QStringList sockets = pipeWireSockets(environment);
            // Only existence is checked; nothing connects to the socket here.
            if (std::none_of(sockets.cbegin(), sockets.cend(), [](const QString& path) { return QFileInfo::exists(path); }))
                continue;
        }
        kept.append(driver);
    }
    // Blank entries were skipped, so a list made only of commas also ends as null.
    return kept.isEmpty() ? QByteArrayLiteral("null") : kept.join(',');
}
