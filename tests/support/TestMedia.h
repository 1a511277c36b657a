#pragma once

#include <QSize>
#include <QString>

// Small HLS streams for player tests, made with the ffmpeg command-line tool. A test run makes
// them once, before the tests that need them (the CTest fixture step yarro_test_media, which runs
// generate() into the build folder); a test program started by hand without them makes its own
// in a temporary folder on first use. Each stream is a folder with
// index.m3u8 and its seg<N>.ts segments (160x90 test picture at 25 frames a second, with a tone
// unless said otherwise, 1-second segments):
//   vod/     3 seconds, complete (ends with #EXT-X-ENDLIST)
//   long/    60 seconds, complete: for tests that must still be playing after slow steps
//   live/    a sliding window: the last 4 of 10 segments, media sequence 6, no end tag
//   silent/  3 seconds without an audio track
//   channel/ 120 seconds in 2-second segments, complete, the test picture in shades of grey (so
//            the player's own colours stand out over it): the programme of a live server that
//            slides a window over it (LiveHlsServer)
//   leap/    3 seconds whose clock starts at 3600 s: vod/'s picture an hour on, as a live stream's
//            clock leaps at a discontinuity
class TestMedia
{
public:
    // False when ffmpeg is missing or failed; errorText() says why.
    static bool available();
    static QString errorText();

    // The folder holding the stream folders (for FakePeer::serveFiles or a player's file root).
    static QString folder();
    // Absolute paths of the playlists.
    static QString vodPlaylist();
    static QString livePlaylist();
    static QString silentPlaylist();
    // Paths of the playlists relative to folder() ("vod/index.m3u8", ...).
    static QString vodPath() { return QStringLiteral("vod/index.m3u8"); }
    static QString longPath() { return QStringLiteral("long/index.m3u8"); }
    static QString livePath() { return QStringLiteral("live/index.m3u8"); }
    static QString silentPath() { return QStringLiteral("silent/index.m3u8"); }
    static QString channelPath() { return QStringLiteral("channel/index.m3u8"); }
    static QString leapPath() { return QStringLiteral("leap/index.m3u8"); }
    // channel/ is seg0.ts to seg<channelSegments - 1>.ts, each of channelSegmentSeconds.
    static constexpr int channelSegments = 60;
    static constexpr int channelSegmentSeconds = 2;

    // Variant streams for HLS master playlists, made with the others: variant1/ to variant5/
    // below variantsFolder(), each a live window like live/ (4 one-second segments, no end tag)
    // with a picture of its own size (variantSize). False when ffmpeg failed.
    static bool variantsAvailable();
    static QString variantsFolder();
    static constexpr int maximumVariants = 5;
    // "variant<n>/index.m3u8", n from 1.
    static QString variantPath(int n);
    static QSize variantSize(int n);
    // A master playlist of count variants (1 to 5): variant n at baseUrl + "/" + variantPath(n),
    // in order of rising bandwidth, every attribute line as long as the others (so the variants
    // are taken in the order listed).
    static QString masterPlaylist(int count, const QString& baseUrl);
    // A master playlist of count variants that all name address (as written: relative or not),
    // for servers that flood the engine (200,000 variants are 9 MB).
    static QByteArray floodPlaylist(int count, const QByteArray& address);
    // The content type of HLS playlists.
    static constexpr const char* playlistType = "application/vnd.apple.mpegurl";

    // Makes the streams in folder, unless it already holds them as this recipe makes them;
    // empty on success, else why not.
    static QString generate(const QString& folder);

    // Makes file: frames uncompressed pictures of size at 25 frames a second, without sound, in
    // a QuickTime file (".mov", which the player reads as it reads MP4 files), in 4:2:2 (2 bytes
    // a pixel, so the file grows by that much a frame); empty on success, else why not. Quick to
    // make at any size, for tests of how much of a stream a player reads. The picture is
    // ffmpeg's test picture, or the colour given ("white").
    static QString makeUncompressed(const QString& file, QSize size, int frames, const QString& color = {});
    // Makes file: frames of the test picture at 160x90, 25 a second, in H.264 without sound, in
    // the container its extension names (".mkv", ".nut", ".flv", ".mov", ".ts", ...); empty on
    // success, else why not.
    static QString makeClip(const QString& file, int frames);
};
