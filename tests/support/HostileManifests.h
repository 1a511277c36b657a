#pragma once

#include <QByteArray>
#include <QList>

#include <ostream>

struct Reply;

// Replies that list streams or further addresses in another form than an HLS playlist, each of
// which a media engine would set up whole if it read it: a DASH manifest of 450 representations
// (as XML, after a comment, under another content type), Smooth Streaming and HDS manifests, a
// concat list, a session description, a playlist without its header, a plain list of addresses,
// a PLS list. What they list lies at "media/vod/seg0.ts" (and seg1.ts), relative to where they
// are served, so that a test serving the test media at "/media" from the same folder sees whether
// any of it was asked for.
struct HostileManifest
{
    const char* name;
    QByteArray body;
    QByteArray contentType;

    Reply reply() const;

    static QList<HostileManifest> all();
};

void PrintTo(const HostileManifest& manifest, std::ostream* out);
