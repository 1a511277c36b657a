/*
 * Builds the catalogue of non-HLS replies that HostileManifest::all() returns for parameterised
 * tests. Each entry pairs a name, a body and the content type it is served under. reply() turns an
 * entry into a FakePeer text reply, and PrintTo names the entry in test output. DASH bodies come
 * from dashManifest; the other entries are literal texts that point at media/vod/seg0.ts and
 * seg1.ts.
 */
#include "HostileManifests.h"

#include "FakePeer.h"

namespace {

// A DASH manifest of count representations, each a small TS segment.
QByteArray dashManifest(int count, const QByteArray& before = "<?xml version=\"1.0\"?>\n")
{
    // The opening declares a static, three-second MPD with one MPEG-TS adaptation set. The before
    // text goes ahead of it, so the XML declaration can be swapped for a comment.
    QByteArray text = before + "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
                               "mediaPresentationDuration=\"PT3S\" minBufferTime=\"PT1S\" "
                               "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
                               "<Period><AdaptationSet mimeType=\"video/mp2t\">\n";
    // Each representation differs in id, bandwidth and query on the same segment. For example, i =
    // 2 gives id "2", bandwidth 100002 and BaseURL media/vod/seg0.ts?r=2.
    for (int i = 0; i < count; ++i)
        text += "<Representation id=\"" + QByteArray::number(i) + "\" bandwidth=\"" + QByteArray::number(100000 + i) +
                "\"><BaseURL>media/vod/seg0.ts?r=" + QByteArray::number(i) + "</BaseURL></Representation>\n";
    return text + "</AdaptationSet></Period></MPD>\n";
}

}  // namespace

Reply HostileManifest::reply() const
{
    return Reply::text(body, contentType);
}

QList<HostileManifest> HostileManifest::all()
{
    // DashAsAnyType lists 3 representations under application/octet-stream; the other two DASH
    // entries list 450 each.
    return {
        {"Dash", dashManifest(450), "application/dash+xml"},
        {"DashAfterAComment", dashManifest(450, "<!-- packaged -->\n"), "text/xml"},
        {"DashAsAnyType", dashManifest(3), "application/octet-stream"},
        {"SmoothStreaming",
         "<?xml version=\"1.0\"?><SmoothStreamingMedia MajorVersion=\"2\" MinorVersion=\"0\" Duration=\"30000000\">"
         "<StreamIndex Type=\"video\" Chunks=\"1\" Url=\"QualityLevels({bitrate})/Fragments(video={start time})\">"
         "<QualityLevel Index=\"0\" Bitrate=\"100000\" FourCC=\"H264\"/></StreamIndex></SmoothStreamingMedia>",
         "application/vnd.ms-sstr+xml"},
        {"HdsManifest",
         "<manifest xmlns=\"http://ns.adobe.com/f4m/1.0\"><id>x</id><media url=\"media/vod/seg0.ts\" bitrate=\"100\"/>"
         "</manifest>",
         "application/f4m+xml"},
        {"ConcatList", "ffconcat version 1.0\nfile media/vod/seg0.ts\nfile media/vod/seg1.ts\n", "text/plain"},
        {"SessionDescription",
         "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\nc=IN IP4 127.0.0.1\r\nm=video 5004 RTP/AVP 96\r\n", "application/sdp"},
        {"APlaylistWithoutItsHeader", "#EXT-X-STREAM-INF:BANDWIDTH=1\nmedia/vod/index.m3u8\n",
         "application/vnd.apple.mpegurl"},
        {"AListOfAddresses", "media/vod/seg0.ts\nmedia/vod/seg1.ts\n", "application/x-mpegurl"},
        {"PlsList", "[playlist]\nFile1=media/vod/seg0.ts\nNumberOfEntries=1\n", "audio/x-scpls"},
    };
}

// GoogleTest calls PrintTo to show a parameter; printing only the name keeps the large bodies out
// of the output.
void PrintTo(const HostileManifest& manifest, std::ostream* out)
{
    *out << manifest.name;
}
