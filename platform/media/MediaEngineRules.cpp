#include "media/MediaEngineRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// What a stream may open beyond its own address: a remote stream only more plain http (it reads
// through the program's proxy, which reads the servers over http or https), a bundled one only
// more files (its segments and keys).
const char* const kRemoteProtocols = "http,tcp,crypto";
const char* const kFileProtocols = "file,crypto";
// What the engine reads a stream as: the kinds of media the service sends, HLS playlists and the
// formats their segments come in (MPEG transport streams; fragmented MP4, whose reader also
// reads a plain MP4 file; packed audio, ADTS AAC, MP3, AC-3 and E-AC-3; WebVTT subtitles).
// Nothing else that lists streams or further addresses (DASH, concat lists, session
// descriptions, ...) is read, at the item's level or as a segment of a playlist, whose reader
// opens segments under the item's list. libavformat refuses any other format as it opens it.
const char* const kFormats = "hls,mpegts,mov,aac,mp3,ac3,eac3,webvtt";

// libavformat's options for a stream that may open the protocols given.
QString lavfOptions(const char* protocols)
{
    return QString::fromLatin1("protocol_whitelist=[%1],format_whitelist=[%2]").arg(protocols, kFormats);
}

}  // namespace

// Nothing from outside the program's own settings, no scripts, no youtube-dl, no playlists
// followed, no window or input of its own.
MediaEngineFactory::Options MediaEngineRules::startOptions(const QString& audioOutput)
{
    return {
        {"config", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        // The player pauses an item that ended itself; a live stream whose reading ended is
        // opened again and goes on at the rate the caller set.
        {"keep-open-pause", "no"},
        {"pause", "yes"},
        {"vo", "libmpv"},
        {"ao", audioOutput.toUtf8()},
        {"hwdec", "no"},
        {"osd-level", "0"},
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-builtin-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"load-unsafe-playlists", "no"},
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"autoload-files", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"audio-display", "no"},
        // What one item may hold in memory. A phone stream of up to 6 Mbit/s plays more than 40
        // seconds from 32 MiB read ahead, enough to ride out a short loss of the network, and a
        // jump back of 30 seconds at 4 Mbit/s plays from the 16 MiB kept behind; libmpv's own
        // bounds (150 and 50 MiB) keep minutes more of a stream than anyone plays on a phone.
        {"demuxer-max-bytes", "32MiB"},
        {"demuxer-max-back-bytes", "16MiB"},
        // Each item sets its own list when loaded; this strictest one is only a fallback.
        {"demuxer-lavf-o", lavfOptions(kRemoteProtocols).toLatin1()},
    };
}

QString MediaEngineRules::addressFor(const QUrl& url, const QString& allowedFileRoot)
{
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") {
        if (url.host().isEmpty())
            return {};
        return QString::fromUtf8(url.adjusted(QUrl::RemoveFragment).toEncoded());
    }
    if (scheme != "file" && !scheme.isEmpty())
        return {};
    if (allowedFileRoot.isEmpty() || (scheme == "file" && !url.host().isEmpty()))
        return {};
    const QString path = scheme == "file" ? url.toLocalFile() : url.path();
    if (!QDir::isAbsolutePath(path))
        return {};
    // Symbolic links and ".." are resolved before the check, so neither leads out of the root.
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString root = QFileInfo(allowedFileRoot).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    const QString prefix = root.endsWith('/') ? root : root + '/';
    if (!canonical.startsWith(prefix))
        return {};
    return canonical;
}

QVariantMap MediaEngineRules::loadCommand(const QString& address, double startSeconds, const QString& httpProxy)
{
    const bool remote = !address.startsWith('/');
    // Every item is read as a media stream: libmpv's own playlist reader never sees a reply, so
    // a reply that lists further addresses (or local files) plays nothing. Options go by name,
    // which stays valid when libmpv adds positional arguments.
    QVariantMap options = {
        {"demuxer", "lavf"},
        {"demuxer-lavf-o", lavfOptions(remote ? kRemoteProtocols : kFileProtocols)},
    };
    if (startSeconds > 0)
        options.insert("start", QString::number(startSeconds, 'f', 6));
    if (remote && !httpProxy.isEmpty())
        options.insert("http-proxy", httpProxy);
    return {
        {"name", "loadfile"},
        {"url", address},
        {"flags", "replace"},
        {"options", options},
    };
}
