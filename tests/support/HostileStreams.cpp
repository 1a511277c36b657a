/*
 * Scripts FakePeer routes for servers that feed a media engine huge or endless playlists. all()
 * gives named set-up functions, each of which registers its routes and returns the path to play.
 * serveBehindALongPath builds a media playlist reached through a redirect into a very long folder.
 * Playlists come from TestMedia::floodPlaylist and are served with TestMedia's playlist content
 * type.
 */
#include "HostileStreams.h"

#include "FakePeer.h"
#include "TestMedia.h"

#include <ostream>

namespace {

constexpr int kFlood = 200000;
const QByteArray kVariant = "variant/index.m3u8";

Reply playlist(const QByteArray& text)
{
    return Reply::text(text, TestMedia::playlistType);
}

}  // namespace

QList<HostileStream> HostileStream::all()
{
    return {
        {"AMasterBehindAMaster",
         [](FakePeer& peer) {
             peer.on("/one.m3u8", playlist(TestMedia::floodPlaylist(1, "flood.m3u8")));
             peer.on("/flood.m3u8", playlist(TestMedia::floodPlaylist(kFlood, kVariant)));
             return QStringLiteral("/one.m3u8");
         }},
        {"TwoFacedServer",
         [](FakePeer& peer) {
             const QByteArray small = TestMedia::floodPlaylist(2, kVariant);
             const QByteArray flood = TestMedia::floodPlaylist(kFlood, kVariant);
             peer.on("/two-faced.m3u8", [small, flood](const RecordedRequest& request) {
                 // The body is chosen per request: a User-Agent containing "libmpv" gets the
                 // 200,000-entry flood, and any other agent gets the two-entry list.
                 return playlist(request.header("User-Agent").contains("libmpv") ? flood : small);
             });
             return QStringLiteral("/two-faced.m3u8");
         }},
        {"AChainOfMasters",
         [](FakePeer& peer) {
             peer.on("/level0.m3u8", playlist(TestMedia::floodPlaylist(1, "level1.m3u8")));
             peer.on("/level1.m3u8", playlist(TestMedia::floodPlaylist(1, "level2.m3u8")));
             peer.on("/level2.m3u8", playlist(TestMedia::floodPlaylist(kFlood, kVariant)));
             return QStringLiteral("/level0.m3u8");
         }},
        {"APlaylistThatListsItself",
         [](FakePeer& peer) {
             // Its single relative entry resolves against /self.m3u8 back to /self.m3u8 itself.
             peer.on("/self.m3u8", playlist(TestMedia::floodPlaylist(1, "self.m3u8")));
             return QStringLiteral("/self.m3u8");
         }},
    };
}

QString HostileStream::longPath()
{
    // Gives 3,801 characters, the slash and 3,800 'p's; serveBehindALongPath appends "/list.m3u8"
    // for 3,811.
    return "/" + QString(3800, 'p');
}

QByteArray HostileStream::serveBehindALongPath(FakePeer& peer, const QString& from, int entries,
                                              const std::function<QByteArray(int)>& address)
{
    const QString path = longPath() + "/list.m3u8";
    // The 302's Location moves the client into the long folder, so the relative entries resolve
    // under it.
    peer.on(from, Reply::empty(302).withHeader("Location", path.toLatin1()));
    QByteArray list = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    // Each entry is one second long: entries = 3 gives three "#EXTINF:1" lines, followed by
    // address(0), address(1) and address(2). No end tag is added.
    for (int i = 0; i < entries; ++i)
        list += "#EXTINF:1\n" + address(i) + "\n";
    peer.on(path, playlist(list));
    return list;
}

void PrintTo(const HostileStream& stream, std::ostream* out)
{
    *out << stream.name;
}
