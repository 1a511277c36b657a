#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

#include <functional>
#include <optional>

// Rewrites every address of an HLS playlist, so that what the engine reads next is what the
// caller chose (see MediaProxy, which gives each address as one of its own).
//
// The playlist is read as the engine's reader reads it: lines end at a line feed, a carriage
// return or a zero byte, and lose their trailing blank space; a line that does not begin with
// "#" is an address, and so is the value of every attribute named URI of a tag line, quoted or
// not ("#EXT-X-KEY:METHOD=AES-128,URI=\"key\"", "#EXT-X-MAP:URI=init.mp4",
// "#EXT-X-MEDIA:...,URI=\"audio.m3u8\""). Everything else passes unchanged.
class PlaylistRewriter
{
public:
    PlaylistRewriter() = delete;

    // What an address becomes: it gets the address resolved against the playlist's own (which
    // may be anything a server wrote: not http, not valid) and gives the text that stands
    // instead, a plain address without quotes, commas or blank space; nothing to stop the
    // rewriting there.
    using Relay = std::function<std::optional<QByteArray>(const QUrl& address)>;

    // The playlist with each address replaced by what relay gives for it, resolved against
    // base; its lines end in a line feed. Nothing when relay stopped it, or when it would come to
    // more than mostBytes (it stops there).
    static std::optional<QByteArray> rewrite(QByteArrayView playlist, const QUrl& base, const Relay& relay,
                                             qint64 mostBytes);
};
