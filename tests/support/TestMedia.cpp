#include "TestMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Generated
{
    std::unique_ptr<QTemporaryDir> dir;
    QString error;
};

QString runFfmpeg(const QString& ffmpeg, const QStringList& arguments)
{
    QProcess process;
    process.start(ffmpeg, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("ffmpeg did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

QStringList hlsArguments(const QString& folder, double seconds, bool audio, const QStringList& hls)
{
    QStringList args = {"-hide_banner", "-loglevel", "error", "-y", "-nostdin",
                        "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25"};
    if (audio)
        args += {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    args += {"-t", QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast",
             "-g", "25", "-keyint_min", "25", "-sc_threshold", "0", "-pix_fmt", "yuv420p"};
    if (audio)
        args += {"-c:a", "aac", "-b:a", "32k"};
    else
        args << "-an";
    args += {"-f", "hls", "-hls_time", "1"};
    args += hls;
    args += {"-hls_segment_filename", folder + "/seg%d.ts", folder + "/index.m3u8"};
    return args;
}

QString ffmpegProgram(QString* error)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        *error = QStringLiteral("ffmpeg is not installed");
    return ffmpeg;
}

QStringList liveWindow()
{
    return {"-hls_list_size", "4", "-hls_flags", "omit_endlist"};
}

const Generated& generatedVariants()
{
    static const Generated media = [] {
        Generated result;
        const QString ffmpeg = ffmpegProgram(&result.error);
        if (ffmpeg.isEmpty())
            return result;
        result.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/variants-XXXXXX");
        if (!result.dir->isValid()) {
            result.error = QStringLiteral("no temporary folder");
            return result;
        }
        for (int n = 1; n <= TestMedia::maximumVariants; ++n) {
            const QString folder = result.dir->path() + '/' + QFileInfo(TestMedia::variantPath(n)).path();
            QDir().mkpath(folder);
            const QSize size = TestMedia::variantSize(n);
            QStringList args = hlsArguments(folder, 4, true, liveWindow());
            args.replaceInStrings(QStringLiteral("size=160x90"),
                                  QStringLiteral("size=%1x%2").arg(size.width()).arg(size.height()));
            result.error = runFfmpeg(ffmpeg, args);
            if (!result.error.isEmpty())
                break;
        }
        return result;
    }();
    return media;
}

const Generated& generated()
{
    static const Generated media = [] {
        Generated result;
        const QString ffmpeg = ffmpegProgram(&result.error);
        if (ffmpeg.isEmpty())
            return result;
        result.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/media-XXXXXX");
        if (!result.dir->isValid()) {
            result.error = QStringLiteral("no temporary folder");
            return result;
        }
        const QString root = result.dir->path();
        struct Stream
        {
            QString name;
            double seconds;
            bool audio;
            QStringList hls;
        };
        const QList<Stream> streams = {
            {"vod", 3, true, {"-hls_playlist_type", "vod"}},
            {"live", 10, true, liveWindow()},
            {"silent", 3, false, {"-hls_playlist_type", "vod"}},
        };
        for (const Stream& stream : streams) {
            const QString folder = root + '/' + stream.name;
            QDir().mkpath(folder);
            result.error = runFfmpeg(ffmpeg, hlsArguments(folder, stream.seconds, stream.audio, stream.hls));
            if (!result.error.isEmpty())
                break;
        }
        return result;
    }();
    return media;
}

}  // namespace

bool TestMedia::available()
{
    return generated().error.isEmpty() && generated().dir;
}

QString TestMedia::errorText()
{
    return generated().error;
}

QString TestMedia::folder()
{
    return available() ? generated().dir->path() : QString();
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
    return generatedVariants().error.isEmpty() && generatedVariants().dir;
}

QString TestMedia::variantsFolder()
{
    return variantsAvailable() ? generatedVariants().dir->path() : QString();
}

QString TestMedia::variantPath(int n)
{
    return QStringLiteral("variant%1/index.m3u8").arg(n);
}

QSize TestMedia::variantSize(int n)
{
    return QSize(192 + 32 * (n - 1), 108 + 18 * (n - 1));
}

QString TestMedia::masterPlaylist(int count, const QString& baseUrl)
{
    QString text = QStringLiteral("#EXTM3U\n");
    for (int n = 1; n <= count; ++n) {
        const QSize size = variantSize(n);
        text += QStringLiteral("#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=%1,RESOLUTION=%2x%3\n")
                    .arg(1000000 * n)
                    .arg(size.width())
                    .arg(size.height());
        text += baseUrl + '/' + variantPath(n) + '\n';
    }
    return text;
}
