#include "MediaLibrary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Bumped whenever a recipe changes, so an old cache is made anew.
constexpr char recipeVersion[] = "1";

// Builds a lavfi source description: picture("testsrc", {256, 144}, 12) gives
// "testsrc=size=256x144:rate=25:duration=12". The fixed rate of 25 is what ffmpegArguments assumes
// for its keyframe spacing.
QString picture(const char* name, QSize size, int seconds)
{
    return QStringLiteral("%1=size=%2x%3:rate=25:duration=%4")
        .arg(QLatin1String(name))
        .arg(size.width())
        .arg(size.height())
        .arg(seconds);
}

// Longitude and latitude lines on a moving colour field, laid out as an equirectangular frame.
QString equirectangular(QSize size, int seconds)
{
    // Grid lines are two pixels wide and repeat every width/12 and height/6 pixels, so 512x256
    // gives a line every 42 pixels each way. The rest of the luma swings with time T, and the
    // chroma varies across the frame.
    return QStringLiteral("color=c=black:size=%1x%2:rate=25:duration=%3,format=yuv420p,"
                          "geq=lum='if(lt(mod(X,%4),2)+lt(mod(Y,%5),2),235,90+60*sin(2*PI*X/W+T))':"
                          "cb='128+60*sin(2*PI*X/W)':cr='128+60*cos(PI*Y/H)'")
        .arg(size.width())
        .arg(size.height())
        .arg(seconds)
        .arg(size.width() / 12)
        .arg(size.height() / 6);
}

} // namespace

// The recipe version is part of the folder name, so a new version makes everything in a fresh
// folder instead of reusing the old files.
MediaLibrary::MediaLibrary(const QString& cacheFolder, QObject* parent)
    : QObject(parent)
    , m_folder(cacheFolder + QStringLiteral("/media-%1").arg(QLatin1String(recipeVersion)))
{
}

const QList<MediaLibrary::Stream>& MediaLibrary::streams()
{
    // Built once on first use. The nine streams are two on-demand ones of 12 s in 2 s segments
    // (six segments each), six live loops of 12 s in 1 s segments (twelve segments each) and one 8
    // s VR picture.
    static const QList<Stream> list = [] {
        QList<Stream> made;
        made.append({"vod/low", {320, 180}, picture("testsrc2", {320, 180}, 12), 12, 2, false});
        made.append({"vod/high", {640, 360}, picture("testsrc2", {640, 360}, 12), 12, 2, false});
        const QList<QSize> variants = {{256, 144}, {426, 240}, {640, 360}};
        for (int i = 0; i < variants.size(); ++i) {
            made.append({QStringLiteral("live/a%1").arg(i + 1), variants[i], picture("testsrc", variants[i], 12), 12, 1,
                         true});
            made.append({QStringLiteral("live/b%1").arg(i + 1), variants[i], picture("smptehdbars", variants[i], 12),
                         12, 1, true});
        }
        made.append({"vr/equirect", {512, 256}, equirectangular({512, 256}, 8), 8, 2, false});
        return made;
    }();
    return list;
}

QStringList MediaLibrary::liveVariants(const QString& picture)
{
    // The names match streams() for pictures "a" and "b"; any other letter gives names no stream
    // has.
    return {"live/" + picture + "1", "live/" + picture + "2", "live/" + picture + "3"};
}

QString MediaLibrary::streamFolder(const Stream& stream) const
{
    return m_folder + u'/' + stream.name;
}

bool MediaLibrary::isMade(const Stream& stream) const
{
    // The stamp is written only after ffmpeg exits with code 0, so a folder left by an interrupted
    // run counts as missing.
    return QFile::exists(streamFolder(stream) + QStringLiteral("/done"));
}

void MediaLibrary::prepare(std::function<void(const QString&)> done)
{
    QList<Stream> pending;
    for (const Stream& stream : streams()) {
        if (!isMade(stream))
            pending.append(stream);
    }
    // With nothing pending, makeNext sets m_ready and calls done with an empty text straight away.
    makeNext(pending, std::move(done));
}

QStringList MediaLibrary::ffmpegArguments(const Stream& stream) const
{
    const QString folder = streamFolder(stream);
    // One keyframe per segment at 25 frames a second, for example 25 for a 1 s live segment. With
    // scene-cut keyframes turned off, every segment starts on a keyframe and has the same length.
    const int gop = 25 * stream.segmentSeconds;
    // The second lavfi input is a sine tone, 660 Hz for live streams and 440 Hz otherwise, encoded
    // as AAC audio.
    QStringList args = {"-hide_banner", "-loglevel", "error", "-y", "-nostdin", "-f", "lavfi", "-i", stream.source,
                        "-f", "lavfi", "-i",
                        QStringLiteral("sine=frequency=%1:sample_rate=44100").arg(stream.live ? 660 : 440)};
    // A vod-type HLS playlist with no size limit keeps every segment listed, which segmentCount
    // relies on to measure the loop.
    args += {"-t", QString::number(stream.seconds), "-c:v", "libx264", "-preset", "ultrafast", "-g",
             QString::number(gop), "-keyint_min", QString::number(gop), "-sc_threshold", "0", "-pix_fmt", "yuv420p",
             "-c:a", "aac", "-b:a", "32k", "-f", "hls", "-hls_time", QString::number(stream.segmentSeconds),
             "-hls_list_size", "0", "-hls_playlist_type", "vod", "-hls_segment_filename", folder + "/seg%d.ts",
             folder + "/index.m3u8"};
    return args;
}

void MediaLibrary::makeNext(QList<Stream> pending, std::function<void(const QString&)> done)
{
    if (pending.isEmpty()) {
        m_ready = true;
        done(QString());
        return;
    }
    const Stream stream = pending.takeFirst();
    // Clears whatever a failed or interrupted run left before the stream is made again.
    QDir(streamFolder(stream)).removeRecursively();
    QDir().mkpath(streamFolder(stream));
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::finished, this,
            [this, process, stream, pending = std::move(pending), done = std::move(done)](int code,
                                                                                          QProcess::ExitStatus status) {
                process->deleteLater();
                // A failure ends the chain: done gets the reason, the remaining streams are not
                // made and m_ready stays false.
                if (status != QProcess::NormalExit || code != 0) {
                    done(QStringLiteral("ffmpeg failed on %1").arg(stream.name));
                    return;
                }
                QFile stamp(streamFolder(stream) + QStringLiteral("/done"));
                if (!stamp.open(QIODevice::WriteOnly)) {
                    done(QStringLiteral("cannot write into %1").arg(streamFolder(stream)));
                    return;
                }
                stamp.close();
                // The moved-along pending list carries the chain, so only one ffmpeg runs at a
                // time.
                makeNext(pending, done);
            });
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        // Only a start failure is handled here; QProcess then emits no finished signal, so done is
        // called from this handler alone.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            done(QStringLiteral("ffmpeg cannot be started"));
        }
    });
    process->start(QStringLiteral("ffmpeg"), ffmpegArguments(stream));
}

int MediaLibrary::segmentCount(const QString& streamName) const
{
    QFile playlist(m_folder + u'/' + streamName + QStringLiteral("/index.m3u8"));
    if (!playlist.open(QIODevice::ReadOnly))
        return 0;
    // Each #EXTINF line marks one segment. A missing playlist gives 0, which livePlaylist treats
    // as not made.
    return int(playlist.readAll().count("#EXTINF"));
}

QString MediaLibrary::livePlaylist(const QString& streamName, qint64 secondsSinceStart, const QString& mediaBase) const
{
    bool live = false;
    for (const Stream& stream : streams())
        live = live || (stream.name == streamName && stream.live);
    // Names that are not live, or any call before prepare has finished, give a loop of 0 and so an
    // empty playlist.
    const int loop = live && m_ready ? segmentCount(streamName) : 0;
    if (loop == 0)
        return QString();
    constexpr int window = 4;
    // The media sequence is the elapsed second, so it grows by one each second and the window
    // slides; a negative value is held at 0.
    const qint64 first = std::max<qint64>(0, secondsSinceStart);
    QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n");
    text += QStringLiteral("#EXT-X-MEDIA-SEQUENCE:%1\n").arg(first);
    // Every restart of the loop up to the window's first segment counts as one discontinuity.
    text += QStringLiteral("#EXT-X-DISCONTINUITY-SEQUENCE:%1\n").arg(first / loop);
    // With a 12-segment loop at second 23, the media sequence is 23 and the discontinuity sequence
    // is 1. The window lists seg11, seg0, seg1 and seg2, with a discontinuity tag before seg0.
    for (qint64 sequence = first; sequence < first + window; ++sequence) {
        const qint64 k = sequence % loop;
        if (k == 0 && sequence > first)
            text += QStringLiteral("#EXT-X-DISCONTINUITY\n");
        text += QStringLiteral("#EXTINF:1.000000,\n%1/%2/seg%3.ts\n").arg(mediaBase, streamName).arg(k);
    }
    return text;
}
