#include "media/proxy/MasterPlaylistCheck.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>

namespace {

using Verdict = MasterPlaylistCheck::Verdict;

// A master playlist header and count entries of the tag, each followed by its address line,
// every line ended by lineEnd.
QByteArray playlist(int count, const QByteArray& tag = "#EXT-X-STREAM-INF:", const QByteArray& lineEnd = "\n")
{
    QByteArray text = "#EXTM3U" + lineEnd;
    for (int i = 0; i < count; ++i)
        text += tag + "BANDWIDTH=" + QByteArray::number(100000 + i) + lineEnd + "v" + QByteArray::number(i) +
                "/index.m3u8" + lineEnd;
    return text;
}

struct Outcome
{
    Verdict verdict = Verdict::Reading;
    // Bytes given before the verdict came (all of them when it came only at the end).
    qsizetype read = 0;
};

// Feeds the reply in pieces of the given size, stopping at the first verdict, as the player
// reads it; then ends it.
Outcome check(const QByteArray& reply, qsizetype piece)
{
    MasterPlaylistCheck checker;
    Outcome outcome;
    for (qsizetype at = 0; at < reply.size(); at += piece) {
        const QByteArrayView part = QByteArrayView(reply).sliced(at, std::min(piece, reply.size() - at));
        outcome.read += part.size();
        outcome.verdict = checker.feed(part);
        if (outcome.verdict != Verdict::Reading)
            return outcome;
    }
    outcome.verdict = checker.end();
    return outcome;
}

struct Case
{
    const char* name;
    QByteArray reply;
    Verdict verdict;
    // The verdict comes before the reply's end.
    bool early;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class MasterPlaylistCheckReplyTest : public ::testing::TestWithParam<Case>
{
};

// Every case gives the same verdict whether the reply comes whole, in pieces of 7 bytes (tags
// cut across pieces) or byte by byte; read in pieces, an early verdict leaves the rest unread.
TEST_P(MasterPlaylistCheckReplyTest, CountsTheStreamsAPlaylistLists)
{
    const Case& c = GetParam();
    for (const qsizetype piece : {c.reply.size() + 1, qsizetype(7), qsizetype(1)}) {
        SCOPED_TRACE(piece);
        const Outcome outcome = check(c.reply, piece);
        EXPECT_EQ(outcome.verdict, c.verdict);
        if (c.early && piece < c.reply.size()) {
            EXPECT_LT(outcome.read, c.reply.size());
        }
    }
}

const QByteArray kTsStart = QByteArray("\x47\x40\x00\x10\x00\x00\xb0\x0d", 8) + QByteArray(180, '\xff');

INSTANTIATE_TEST_SUITE_P(
    Replies, MasterPlaylistCheckReplyTest,
    ::testing::Values(
        Case{"ALadderAsLongAsAllowed", playlist(MasterPlaylistCheck::mostStreams), Verdict::NotRefused, false},
        Case{"OneVariantTooMany", playlist(MasterPlaylistCheck::mostStreams + 1), Verdict::Refused, true},
        Case{"RenditionsCountToo",
             playlist(40, "#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\",") + playlist(25).sliced(8), Verdict::Refused,
             true},
        Case{"CarriageReturnsAndLineFeeds", playlist(MasterPlaylistCheck::mostStreams + 1, "#EXT-X-STREAM-INF:", "\r\n"),
             Verdict::Refused, true},
        Case{"CarriageReturnsAlone", playlist(MasterPlaylistCheck::mostStreams + 1, "#EXT-X-STREAM-INF:", "\r"),
             Verdict::Refused, true},
        Case{"ZeroBytesEndLines", playlist(MasterPlaylistCheck::mostStreams + 1, "#EXT-X-STREAM-INF:", QByteArray(1, '\0')),
             Verdict::Refused, true},
        Case{"AByteOrderMarkAndBlankLinesFirst", "\xEF\xBB\xBF\n\n" + playlist(MasterPlaylistCheck::mostStreams + 1),
             Verdict::Refused, true},
        // A media playlist's segments and its media sequence are no streams.
        Case{"AMediaPlaylistOfManySegments",
             "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:4\n" +
                 QByteArray("#EXTINF:1.0,\nseg.ts\n").repeated(5000) + "#EXT-X-ENDLIST\n",
             Verdict::NotRefused, false},
        // Variants after its segments count as the engine reads them.
        Case{"AMediaPlaylistThatListsVariantsToo",
             "#EXTM3U\n#EXTINF:1.0,\nseg.ts\n" + playlist(MasterPlaylistCheck::mostStreams + 1).sliced(8),
             Verdict::Refused, true},
        // Only a line's beginning tells what it is.
        Case{"TagsInsideALongLine",
             "#EXTM3U\n" + (QByteArray(100000, 'x') + "#EXT-X-STREAM-INF:\n").repeated(MasterPlaylistCheck::mostStreams + 1),
             Verdict::NotRefused, false},
        // Not a playlist: decided by the first line, the rest is not read.
        Case{"AVideoSegment", kTsStart.repeated(1000), Verdict::NotRefused, true},
        Case{"AnHtmlPage", "<html>\n" + playlist(MasterPlaylistCheck::mostStreams + 1), Verdict::NotRefused, true},
        Case{"Nothing", QByteArray(), Verdict::NotRefused, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A flood is refused with its first entry too many, long before its end, and stays refused.
TEST(MasterPlaylistCheckTest, RefusesAFloodAfterItsFirstEntries)
{
    const QByteArray flood = playlist(200000);
    const Outcome outcome = check(flood, 1024);
    EXPECT_EQ(outcome.verdict, Verdict::Refused);
    EXPECT_LE(outcome.read, playlist(MasterPlaylistCheck::mostStreams + 1).size() + 1024);

    MasterPlaylistCheck checker;
    EXPECT_EQ(checker.feed(flood), Verdict::Refused);
    EXPECT_EQ(checker.streams(), MasterPlaylistCheck::mostStreams + 1);
    EXPECT_EQ(checker.feed("#EXTM3U\n"), Verdict::Refused);
    EXPECT_EQ(checker.end(), Verdict::Refused);
}

// The limit is the caller's: what the item's playlists have left.
TEST(MasterPlaylistCheckTest, RefusesPastTheStreamsAllowed)
{
    for (const int allowed : {0, 1, 5}) {
        SCOPED_TRACE(allowed);
        EXPECT_EQ(MasterPlaylistCheck(allowed).feed(playlist(allowed) + "x\n"), Verdict::Reading);
        EXPECT_EQ(MasterPlaylistCheck(allowed).feed(playlist(allowed + 1)), Verdict::Refused);
    }
    EXPECT_EQ(MasterPlaylistCheck(-3).feed(playlist(1)), Verdict::Refused);
    MasterPlaylistCheck none(0);
    none.feed("#EXTM3U\n#EXTINF:1,\nseg.ts\n");
    EXPECT_EQ(none.end(), Verdict::NotRefused);
}

struct KindCase
{
    const char* name;
    QByteArray start;
    MasterPlaylistCheck::Kind kind;
    bool whole = false;  // start is the whole reply
};

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

class MasterPlaylistCheckKindTest : public ::testing::TestWithParam<KindCase>
{
};

// A reply is told a playlist from its first bytes as the check tells it: every case the check
// reads as a playlist (it counts its streams) is one, and the rest are not.
TEST_P(MasterPlaylistCheckKindTest, TellsAPlaylistFromItsFirstBytes)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(MasterPlaylistCheck::kindOf(c.start, c.whole), c.kind);
    if (c.kind == MasterPlaylistCheck::Kind::Undecided)
        return;
    // What the check makes of the same start followed by a flood of variants.
    MasterPlaylistCheck checker;
    const bool counted = checker.feed(c.start + "\n" + playlist(MasterPlaylistCheck::mostStreams + 1).sliced(8)) ==
                         Verdict::Refused;
    EXPECT_EQ(counted, c.kind == MasterPlaylistCheck::Kind::Playlist);
}

using Kind = MasterPlaylistCheck::Kind;
INSTANTIATE_TEST_SUITE_P(
    Starts, MasterPlaylistCheckKindTest,
    ::testing::Values(KindCase{"Header", "#EXTM3U", Kind::Playlist},
                      KindCase{"HeaderAndMore", "#EXTM3U\n#EXT-X-VERSION:3\n", Kind::Playlist},
                      KindCase{"BlankLinesAndAByteOrderMarkFirst", QByteArray("\r\n \t\n\0\xEF\xBB\xBF#EXTM3U", 16),
                               Kind::Playlist},
                      KindCase{"BlankBeforeTheMark", "  \xEF\xBB\xBF#EXTM3U\n", Kind::Playlist},
                      KindCase{"PartOfTheHeader", "#EXT", Kind::Undecided},
                      KindCase{"PartOfTheMark", "\n\xEF\xBB", Kind::Undecided},
                      KindCase{"OnlyBlank", "\n\n   ", Kind::Undecided},
                      KindCase{"Nothing", "", Kind::Undecided},
                      // A playlist whose header is not where the engine looks for it is no HLS
                      // playlist to the engine: it is not given one.
                      KindCase{"BlankAfterTheMark", "\xEF\xBB\xBF #EXTM3U\n", Kind::Manifest},
                      KindCase{"AnotherTag", "#EXTINF:1,\n", Kind::Manifest},
                      KindCase{"LowerCase", "#extm3u\n", Kind::Manifest},
                      KindCase{"ATransportStream", kTsStart, Kind::Other},
                      // Text is read on for marks of a manifest, up to its first 4 KiB.
                      KindCase{"PartOfAPage", "<!DOCTYPE html>", Kind::Undecided},
                      KindCase{"AnHtmlPage", "<!DOCTYPE html><html><body>a</body></html>", Kind::Other, true},
                      KindCase{"WebVtt", "\xEF\xBB\xBFWEBVTT\n\n00:00.000 --> 00:01.000\nx\n", Kind::Other, true},
                      KindCase{"MarksPastTheFirst4KiB", QByteArray(5000, 'a') + "<SmoothStreamingMedia", Kind::Other},
                      KindCase{"MarksPastAZeroByte", QByteArray("text\0#EXTINF:1,\n", 17), Kind::Other},
                      KindCase{"Mp4Boxes", QByteArray("\0\0\0\x18" "ftypiso5\0\0\0\0", 16), Kind::Other},
                      KindCase{"AdtsAudio", QByteArray("\xFF\xF1\x50\x80\x02\x1F\xFC\x21\0\x49", 10), Kind::Other},
                      KindCase{"Mp3WithATag", QByteArray("ID3\x04\0\0\0\0\0\x23TSSE", 14), Kind::Other},
                      KindCase{"Ac3Audio", QByteArray("\x0Bw\x8B\x1E\x24\x40\0\x11", 8), Kind::Other},
                      // What lists streams in another form than an HLS playlist.
                      KindCase{"DashManifest", "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">",
                               Kind::Manifest},
                      KindCase{"DashWithoutADeclaration", "\xEF\xBB\xBF\n  <MPD type=\"static\">", Kind::Manifest},
                      KindCase{"SmoothStreaming", "<SmoothStreamingMedia MajorVersion=\"2\">", Kind::Manifest},
                      KindCase{"HdsManifest", "<manifest xmlns=\"http://ns.adobe.com/f4m/1.0\">", Kind::Manifest},
                      KindCase{"ConcatList", "ffconcat version 1.0\nfile a.ts\n", Kind::Manifest},
                      KindCase{"SessionDescription", "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\n", Kind::Manifest},
                      KindCase{"PlsList", "[playlist]\nFile1=http://a/b.ts\n", Kind::Manifest},
                      KindCase{"AListOfAddresses", "http://example.com/a.ts\nhttp://example.com/b.ts\n", Kind::Manifest},
                      // Marks where the engine's readers of these formats find them.
                      KindCase{"ADashManifestAfterAComment",
                               "<!-- made by a packager -->\n<MPD profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">",
                               Kind::Manifest},
                      KindCase{"ASessionDescriptionWithoutItsVersion", "o=- 0 0 IN IP4 1.2.3.4\r\nc=IN IP4 1.2.3.4\r\n",
                               Kind::Manifest},
                      KindCase{"PlaylistTagsAfterAComment", "# a list\n#EXTINF:1,\na.ts\n", Kind::Manifest},
                      KindCase{"PartOfADeclaration", "  <?xm", Kind::Undecided},
                      KindCase{"PartOfAConcatList", "ffcon", Kind::Undecided}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypedCase
{
    const char* name;
    QByteArray start;
    QByteArray contentType;
    MasterPlaylistCheck::Kind kind;
    bool whole = true;
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class MasterPlaylistCheckTypedKindTest : public ::testing::TestWithParam<TypedCase>
{
};

// A content type that names a manifest makes the reply one, and so does one that names a
// playlist whose text is none; the text of a playlist makes one whatever the type says.
TEST_P(MasterPlaylistCheckTypedKindTest, TellsAManifestByItsContentTypeToo)
{
    EXPECT_EQ(MasterPlaylistCheck::kindOf(GetParam().start, GetParam().contentType, GetParam().whole), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MasterPlaylistCheckTypedKindTest,
    ::testing::Values(TypedCase{"DashType", kTsStart, "application/dash+xml", Kind::Manifest},
                      TypedCase{"SmoothStreamingTypeWithParameters", kTsStart, "Application/vnd.ms-sstr+xml; charset=utf-8",
                                Kind::Manifest},
                      TypedCase{"SessionDescriptionType", "o=x\n", "application/sdp", Kind::Manifest},
                      TypedCase{"APlaylistWithoutItsHeader", "v1/index.m3u8\n", "application/vnd.apple.mpegurl",
                                Kind::Manifest},
                      TypedCase{"APlaylistOfAnyType", "#EXTM3U\n", "text/plain", Kind::Playlist},
                      TypedCase{"ASegment", kTsStart, "video/mp2t", Kind::Other},
                      TypedCase{"ASegmentOfNoType", kTsStart, "", Kind::Other},
                      TypedCase{"TooLittleYet", "#EX", "application/dash+xml", Kind::Undecided, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Encrypted segments and keys are random bytes: none is taken for a playlist or a manifest.
TEST(MasterPlaylistCheckTest, RandomBytesAreNeverAPlaylistOrAManifest)
{
    QRandomGenerator random(47);
    for (int i = 0; i < 20000; ++i) {
        QByteArray start(4096, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(start.data()), start.size() / 4);
        ASSERT_EQ(MasterPlaylistCheck::kindOf(start), Kind::Other) << start.first(64).toHex().constData();
    }
}

}  // namespace
