/*
 * Tests the live playlists of MediaLibrary over a temporary cache in which every stream already
 * has its done stamp and an index of twelve one-second segments. One test first confirms that
 * prepare finds them made, then asks for playlists at several offsets in seconds. Each answer must
 * show a sliding four-segment window with a discontinuity wherever the loop wraps, matching
 * sequence tags, no end tag, and segment addresses under the given base.
 */
#include "MediaLibrary.h"

#include "TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A cache in which every stream counts as made; each live loop has `loop` one-second segments.
class MediaLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        library = std::make_unique<MediaLibrary>(m_dir.path());
        for (const MediaLibrary::Stream& stream : MediaLibrary::streams()) {
            const QString folder = library->folder() + '/' + stream.name;
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile stamp(folder + "/done");
            ASSERT_TRUE(stamp.open(QIODevice::WriteOnly));
            QFile index(folder + "/index.m3u8");
            ASSERT_TRUE(index.open(QIODevice::WriteOnly));
            // One one-second #EXTINF per entry, so seg<k>.ts is second k of the loop.
            for (int k = 0; k < loop; ++k)
                index.write(QStringLiteral("#EXTINF:1.000000,\nseg%1.ts\n").arg(k).toUtf8());
        }
    }

    // The segment names and discontinuity marks of a playlist, in order.
    static QStringList entries(const QString& playlist)
    {
        QStringList found;
        // Discontinuity lines become "|" and segment lines lose their address, leaving only the
        // file name to compare.
        for (const QString& line : playlist.split('\n')) {
            if (line == "#EXT-X-DISCONTINUITY")
                found << "|";
            else if (line.endsWith(".ts"))
                found << line.section('/', -1);
        }
        return found;
    }
    static QString tag(const QString& playlist, const QString& name)
    {
        // The text after "name:" on the first line that starts with it; empty when no line has the
        // tag.
        for (const QString& line : playlist.split('\n')) {
            if (line.startsWith(name + ':'))
                return line.mid(name.size() + 1);
        }
        return {};
    }

    static constexpr int loop = 12;
    QTemporaryDir m_dir;
    std::unique_ptr<MediaLibrary> library;
};

TEST_F(MediaLibraryTest, LivePlaylistsSlideOverTheLoopAndMarkWhereItStartsAgain)
{
    const QString base = QStringLiteral("http://127.0.0.1:9/media");
    // Nothing before the streams are known to be there.
    EXPECT_EQ(library->livePlaylist("live/a3", 0, base), QString());
    bool prepared = false;
    library->prepare([&](const QString& error) {
        EXPECT_EQ(error, QString());
        prepared = true;
    });
    // The callback ran before prepare returned, since every stream already had its stamp.
    ASSERT_TRUE(prepared) << "made streams are not made again";

    struct Case
    {
        qint64 seconds;
        QStringList entries;
        QString discontinuitySequence;
    };
    // Four seconds from the offset, wrapping at 12. At 10 the window is seg10 and seg11, a mark,
    // then seg0 and seg1. At 35, 35 mod 12 = 11 and 35 / 12 = 2 wraps passed, so it starts at
    // seg11 with sequence 2. At −3 it is treated as 0.
    const QList<Case> cases = {
        {0, {"seg0.ts", "seg1.ts", "seg2.ts", "seg3.ts"}, "0"},
        {5, {"seg5.ts", "seg6.ts", "seg7.ts", "seg8.ts"}, "0"},
        {10, {"seg10.ts", "seg11.ts", "|", "seg0.ts", "seg1.ts"}, "0"},
        {12, {"seg0.ts", "seg1.ts", "seg2.ts", "seg3.ts"}, "1"},
        {35, {"seg11.ts", "|", "seg0.ts", "seg1.ts", "seg2.ts"}, "2"},
        {-3, {"seg0.ts", "seg1.ts", "seg2.ts", "seg3.ts"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QString playlist = library->livePlaylist("live/a3", c.seconds, base);
        EXPECT_EQ(entries(playlist), c.entries);
        // The media sequence is the offset itself, clamped at zero.
        EXPECT_EQ(tag(playlist, "#EXT-X-MEDIA-SEQUENCE"), QString::number(std::max<qint64>(0, c.seconds)));
        EXPECT_EQ(tag(playlist, "#EXT-X-DISCONTINUITY-SEQUENCE"), c.discontinuitySequence);
        EXPECT_FALSE(playlist.contains("#EXT-X-ENDLIST"));
        EXPECT_TRUE(playlist.contains(base + "/live/a3/seg")) << playlist.toStdString();
    }
    // Only the live loops slide; an on-demand stream or an unknown name has no live playlist.
    EXPECT_EQ(library->livePlaylist("vod/high", 3, base), QString());
    // A name with ".." that would reach an on-demand stream is refused too.
    EXPECT_EQ(library->livePlaylist("live/../vod/high", 3, base), QString());
}
