#include "media/proxy/PlaylistRewriter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

namespace {

// Marks every address with what it was resolved to.
QByteArray rewritten(const QByteArray& playlist, const char* base = "http://cdn.example.com/live/ch1/index.m3u8")
{
    return PlaylistRewriter::rewrite(
               playlist, QUrl(base), [](const QUrl& address) { return "R[" + address.toEncoded() + "]"; },
               1 << 20)
        .value_or("(stopped)");
}

struct RewriteCase
{
    const char* name;
    QByteArray playlist;
    QByteArray rewritten;
};

void PrintTo(const RewriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlaylistRewriterTest : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(PlaylistRewriterTest, ReplacesEveryAddressTheEngineWouldRead)
{
    EXPECT_EQ(rewritten(GetParam().playlist), GetParam().rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Playlists, PlaylistRewriterTest,
    ::testing::Values(
        RewriteCase{"MediaPlaylist",
             "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n#EXTINF:2.0,\nseg1.ts?t=1&s=a%20b\n"
             "#EXT-X-ENDLIST\n",
             "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nR[http://cdn.example.com/live/ch1/seg0.ts]\n"
             "#EXTINF:2.0,\nR[http://cdn.example.com/live/ch1/seg1.ts?t=1&s=a%20b]\n#EXT-X-ENDLIST\n"},
        RewriteCase{"AddressesFromTheRootAndOfOtherHosts",
             "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n/other/index.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\n"
             "https://b.example.org:8443/x.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=3\n../up.m3u8\n",
             "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nR[http://cdn.example.com/other/index.m3u8]\n"
             "#EXT-X-STREAM-INF:BANDWIDTH=2\nR[https://b.example.org:8443/x.m3u8]\n#EXT-X-STREAM-INF:BANDWIDTH=3\n"
             "R[http://cdn.example.com/live/up.m3u8]\n"},
        // Other schemes are resolved too: what they become is the relay's choice.
        RewriteCase{"OtherSchemes", "#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n#EXTINF:1,\ndata:text/plain,x\n",
             "#EXTM3U\n#EXTINF:1,\nR[file:///etc/passwd]\n#EXTINF:1,\nR[data:text/plain,x]\n"},
        // The URI of every tag, quoted or not, with the other attributes left as they were.
        RewriteCase{"UrisOfTags",
             "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\",IV=0x0102\n#EXT-X-MAP:URI=init.mp4,BYTERANGE=\"10@0\"\n"
             "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"English, loud\",URI=\"audio/en.m3u8\"\n"
             "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=9, URI=\"iframes.m3u8\"\n",
             "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"R[http://cdn.example.com/live/ch1/key.bin]\",IV=0x0102\n"
             "#EXT-X-MAP:URI=\"R[http://cdn.example.com/live/ch1/init.mp4]\",BYTERANGE=\"10@0\"\n"
             "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"English, loud\",URI=\"R[http://cdn.example.com/live/ch1/audio/en.m3u8]\"\n"
             "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=9, URI=\"R[http://cdn.example.com/live/ch1/iframes.m3u8]\"\n"},
        // A quoted value runs to the next quote that no backslash escapes, as the engine reads it.
        RewriteCase{"EscapedQuoteInAUri", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\\\"ey\",IV=1\n",
             "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"R[http://cdn.example.com/live/ch1/k%22ey]\",IV=1\n"},
        // Only an attribute named exactly URI is an address (a name runs from after a comma or
        // blank to its "=").
        RewriteCase{"OtherNamesEndingInUri", "#EXTM3U\n#EXT-X-FOO:XURI=\"a\",uri=\"b\",A URI=c\n#EXTINF:1,title URI=x\nseg.ts\n",
             "#EXTM3U\n#EXT-X-FOO:XURI=\"a\",uri=\"b\",A URI=c\n#EXTINF:1,title URI=x\n"
             "R[http://cdn.example.com/live/ch1/seg.ts]\n"},
        // Lines end at a line feed, a carriage return (with or without a line feed) or a zero byte,
        // and lose their trailing blank space.
        RewriteCase{"LineEnds", QByteArray("#EXTM3U\r\n#EXTINF:1,\rseg0.ts  \t\n#EXTINF:1,\0seg1.ts\r\n\r\n", 53),
             "#EXTM3U\n#EXTINF:1,\nR[http://cdn.example.com/live/ch1/seg0.ts]\n#EXTINF:1,\n"
             "R[http://cdn.example.com/live/ch1/seg1.ts]\n\n"},
        RewriteCase{"Nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Addresses resolve against where the playlist was finally read from (after redirects).
TEST(PlaylistRewriterBaseTest, AddressesResolveAgainstThePlaylistsOwnAddress)
{
    EXPECT_EQ(rewritten("seg.ts\n", "https://moved.example.com/a/b/list.m3u8?sig=1"),
              "R[https://moved.example.com/a/b/seg.ts]\n");
}

// The rewriting stops where the relay says, and where it would come to more than allowed:
// however many addresses follow, no more is made.
TEST(PlaylistRewriterBoundTest, StopsWhereTheRelayStopsItOrAtItsSize)
{
    const QByteArray playlist = "#EXTM3U\n" + QByteArray("#EXTINF:1,\nx.ts\n").repeated(100000);
    int relayed = 0;
    const auto relay = [&](const QUrl&) -> std::optional<QByteArray> {
        if (++relayed > 10)
            return std::nullopt;
        return QByteArray("a");
    };
    EXPECT_FALSE(PlaylistRewriter::rewrite(playlist, QUrl("http://a/b.m3u8"), relay, 1 << 30));
    EXPECT_EQ(relayed, 11);

    relayed = 0;
    const auto longer = [&](const QUrl&) -> std::optional<QByteArray> {
        ++relayed;
        return QByteArray(100, 'a');
    };
    EXPECT_FALSE(PlaylistRewriter::rewrite(playlist, QUrl("http://a/b.m3u8"), longer, 10000));
    EXPECT_LE(relayed, 100);
    const std::optional<QByteArray> whole = PlaylistRewriter::rewrite(playlist, QUrl("http://a/b.m3u8"), longer, 20000000);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 8 + 100000 * (11 + 101));
}

}  // namespace
