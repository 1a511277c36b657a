/*
 * Makes the HLS test streams with ffmpeg, one run per entry of streams(), inside a work folder.
 * That folder is renamed into place only once every stream and the recipe stamp are written.
 * generated() decides once per process: it uses the fixture step's folder when its stamp matches
 * kRecipe, and otherwise fills a temporary folder of its own. available, folder and the playlist
 * paths all read from it. The remaining functions make single files on demand, or build master
 * playlists as text without touching the disk.
 */
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

// Written last into a folder of finished streams; a change of the recipe below changes it.
const char* const kRecipe =
    "test-media 5: vod 3s, long 60s, live 10s window 4, silent 3s, channel 120s grey in 2s segments, leap 3s from 3600s, "
    "160x90@25; variants 1-5 4s window 4";
const char* const kStampName = "recipe.txt";

struct Stream
{
    QString name;
    double seconds;
    bool audio;
    // Muxer options added after the common HLS ones.
    QStringList hls;
    QSize size{160, 90};
    int segmentSeconds = 1;
    // Passed as -vf when not empty.
    QString videoFilter{};
};

QStringList liveWindow()
{
    // Keeps the last 4 segments in the playlist and writes no end tag. Ten one-second segments,
    // seg0 to seg9, leave seg6 to seg9 listed.
    return {"-hls_list_size", "4", "-hls_flags", "omit_endlist"};
}

QList<Stream> streams()
{
    QList<Stream> list = {
        {"vod", 3, true, {"-hls_playlist_type", "vod"}},
        {"long", 60, true, {"-hls_playlist_type", "vod"}},
        {"live", 10, true, liveWindow()},
        {"silent", 3, false, {"-hls_playlist_type", "vod"}},
        {"channel", double(TestMedia::channelSegments * TestMedia::channelSegmentSeconds), true,
         {"-hls_playlist_type", "vod"}, {160, 90}, TestMedia::channelSegmentSeconds, "hue=s=0"},
        {"leap", 3, true, {"-hls_playlist_type", "vod", "-output_ts_offset", "3600"}},
    };
    for (int n = 1; n <= TestMedia::maximumVariants; ++n)
        list.append({QFileInfo(TestMedia::variantPath(n)).path(), 4, true, liveWindow(), TestMedia::variantSize(n)});
    return list;
}

QString runFfmpeg(const QString& ffmpeg, const QStringList& arguments)
{
    QProcess process;
    process.start(ffmpeg, arguments);
    // Two minutes at most per stream; a stuck ffmpeg is killed and waited for.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("ffmpeg did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

QStringList hlsArguments(const QString& folder, const Stream& stream)
{
    // The picture comes from ffmpeg's testsrc2 generator at the stream's size. The tone, when
    // wanted, is a 440 Hz sine given as a second input.
    QStringList args = {"-hide_banner", "-loglevel", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
                        QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(stream.size.width()).arg(stream.size.height())};
    if (stream.audio)
        args += {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    if (!stream.videoFilter.isEmpty())
        args += {"-vf", stream.videoFilter};
    // One keyframe every 25 frames, which is once a second at 25 fps, and no extra keyframes at
    // scene cuts. Segment boundaries can then fall on whole seconds, for -hls_time of 1 or 2.
    args += {"-t", QString::number(stream.seconds), "-c:v", "libx264", "-preset", "ultrafast",
             "-g", "25", "-keyint_min", "25", "-sc_threshold", "0", "-pix_fmt", "yuv420p"};
    if (stream.audio)
        args += {"-c:a", "aac", "-b:a", "32k"};
    else
        args << "-an";
    args += {"-f", "hls", "-hls_time", QString::number(stream.segmentSeconds)};
    args += stream.hls;
    // Segments seg0.ts, seg1.ts, … and the playlist index.m3u8, all in the stream's folder.
    args += {"-hls_segment_filename", folder + "/seg%d.ts", folder + "/index.m3u8"};
    return args;
}

bool isComplete(const QString& folder)
{
    QFile stamp(QDir(folder).filePath(kStampName));
    // A missing or unreadable stamp counts as incomplete.
    return stamp.open(QIODevice::ReadOnly) && stamp.readAll() == kRecipe;
}

struct Generated
{
    QString folder;
    std::unique_ptr<QTemporaryDir> dir;  // when this program made its own
    QString error;
};

const Generated& generated()
{
    // A function-local static, built on the first call and kept for the whole process. Every later
    // call returns the same result, a failure included, so generation is never retried in that
    // process.
    static const Generated media = [] {
        Generated result;
        // Made by the test run's fixture step.
        if (isComplete(YARRO_TEST_MEDIA_DIR)) {
            result.folder = YARRO_TEST_MEDIA_DIR;
            return result;
        }
        // result.dir keeps the temporary folder, and so the streams, alive until the process ends.
        result.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/media-XXXXXX");
        if (!result.dir->isValid()) {
            result.error = QStringLiteral("no temporary folder");
            return result;
        }
        result.folder = result.dir->path();
        // On failure folder is still set, but available() checks the error first.
        result.error = TestMedia::generate(result.folder);
        return result;
    }();
    return media;
}

}  // namespace

QString TestMedia::generate(const QString& folder)
{
    // Already made by this recipe: nothing to do, and ffmpeg is not needed.
    if (isComplete(folder))
        return {};
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        return QStringLiteral("ffmpeg is not installed");
    // Made beside the folder and moved into place whole, so a folder is complete or absent.
    const QString target = QFileInfo(folder).absoluteFilePath();
    QDir().mkpath(QFileInfo(target).path());
    // The work folder is a sibling, "<target>.making-XXXXXX", so the rename below stays inside one
    // parent folder. On any early return the QTemporaryDir removes the half-made streams.
    QTemporaryDir work(target + ".making-XXXXXX");
    if (!work.isValid())
        return QStringLiteral("no folder to make the streams in");
    for (const Stream& stream : streams()) {
        const QString streamFolder = work.path() + '/' + stream.name;
        QDir().mkpath(streamFolder);
        if (QString error = runFfmpeg(ffmpeg, hlsArguments(streamFolder, stream)); !error.isEmpty())
            return error;
    }
    QFile stamp(work.path() + '/' + kStampName);
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(kRecipe) < 0)
        return QStringLiteral("the recipe stamp could not be written");
    stamp.close();
    // An older or stale folder at target is cleared first, so the rename finds nothing in its way.
    QDir(target).removeRecursively();
    if (!QDir().rename(work.path(), target))
        return QStringLiteral("the streams could not be moved to ") + target;
    // The streams now live at target, so the temporary object must not remove anything when it
    // goes.
    work.setAutoRemove(false);
    return {};
}

QString TestMedia::makeUncompressed(const QString& file, QSize size, int frames, const QString& color)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        return QStringLiteral("ffmpeg is not installed");
    // An empty colour gives the test picture; "white" gives "color=c=white:size=…".
    const QString picture = color.isEmpty() ? QStringLiteral("testsrc2=") : QStringLiteral("color=c=%1:").arg(color);
    // rawvideo in uyvy422 is 2 bytes a pixel, so one 1920x1080 frame is 4,147,200 bytes.
    return runFfmpeg(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
                              picture + QStringLiteral("size=%1x%2:rate=25").arg(size.width()).arg(size.height()),
                              "-frames:v", QString::number(frames), "-c:v", "rawvideo", "-pix_fmt", "uyvy422",
                              file});
}

QString TestMedia::makeClip(const QString& file, int frames)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        return QStringLiteral("ffmpeg is not installed");
    return runFfmpeg(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
                              "testsrc2=size=160x90:rate=25", "-frames:v", QString::number(frames), "-c:v", "libx264",
                              "-preset", "ultrafast", "-pix_fmt", "yuv420p", file});
}

bool TestMedia::available()
{
    // The first call of generated() may run ffmpeg for every stream.
    return generated().error.isEmpty() && !generated().folder.isEmpty();
}

QString TestMedia::errorText()
{
    return generated().error;
}

QString TestMedia::folder()
{
    return available() ? generated().folder : QString();
}

QString TestMedia::vodPlaylist()
{
    return folder() + '/' + vodPath();
}

QString TestMedia::livePlaylist()
{
    return folder() + '/' + livePath();
}

QString TestMedia::silentPlaylist()
{
    return folder() + '/' + silentPath();
}

bool TestMedia::variantsAvailable()
{
    return available();
}

QString TestMedia::variantsFolder()
{
    return folder();
}

QString TestMedia::variantPath(int n)
{
    return QStringLiteral("variant%1/index.m3u8").arg(n);
}

QSize TestMedia::variantSize(int n)
{
    // Each step adds 32x18, keeping 16:9: n = 1 gives 192x108, n = 5 gives 320x180.
    return QSize(192 + 32 * (n - 1), 108 + 18 * (n - 1));
}

QByteArray TestMedia::floodPlaylist(int count, const QByteArray& address)
{
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i)
        text += "#EXT-X-STREAM-INF:BANDWIDTH=" + QByteArray::number(100000 + i) + ",RESOLUTION=320x180\n" + address + '\n';
    return text;
}

QString TestMedia::masterPlaylist(int count, const QString& baseUrl)
{
    QString text = QStringLiteral("#EXTM3U\n");
    for (int n = 1; n <= count; ++n) {
        const QSize size = variantSize(n);
        // For n from 1 to 5, the bandwidth 1000000 × n always has seven digits and each side of
        // the size three. Every attribute line therefore has the same length.
        text += QStringLiteral("#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=%1,RESOLUTION=%2x%3\n")
                    .arg(1000000 * n)
                    .arg(size.width())
                    .arg(size.height());
        text += baseUrl + '/' + variantPath(n) + '\n';
    }
    return text;
}
