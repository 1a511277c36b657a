#pragma once

#include "media/MediaEngineFactory.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

// What the media engine is given and what it may do: the options every libmpv starts with, the
// form an item's address is handed over in (or its refusal), and the command that loads an item.
//
// Only http and https addresses and regular files inside an allowed root are handed over (a
// remote one as an address of MediaProxy, through which the engine reads it). libmpv runs without
// config files, scripts, youtube-dl, on-screen controls, key bindings or unsafe playlists, and
// reads every item as a media stream (never as a list of further addresses), in one of the
// formats of the service's streams only (HLS and what its segments come in); a remote stream may
// only pull further data over plain http, through the proxy, a bundled one only from files.
class MediaEngineRules
{
public:
    MediaEngineRules() = delete;

    // The options every engine starts with; sound goes to the audio output drivers given
    // (libmpv's "ao": a comma-separated list in order of preference).
    static MediaEngineFactory::Options startOptions(const QString& audioOutput);

    // The http(s) URL in encoded form, or the canonical path of a regular file inside
    // allowedFileRoot; empty when the address is refused.
    static QString addressFor(const QUrl& url, const QString& allowedFileRoot);

    // libmpv's "loadfile" for an address, with named arguments: the item replaces whatever the
    // engine plays and starts at startSeconds when that is above 0. A remote item's reading goes
    // through httpProxy ("http://HOST:PORT"), which the engine's http requests name as their
    // proxy.
    static QVariantMap loadCommand(const QString& address, double startSeconds, const QString& httpProxy = {});
};
