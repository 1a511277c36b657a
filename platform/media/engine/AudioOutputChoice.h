#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// Which of libmpv's audio outputs a new engine tries. An output that cannot reach anything is
// left out, so that its library neither tries it nor writes to standard error why it failed:
// "pipewire" is tried only while a socket of a PipeWire server is there (the library writes
// several lines on every try without one). The others stay as they are; an empty list becomes
// "null" (no sound).
class AudioOutputChoice
{
public:
    AudioOutputChoice() = delete;

    // drivers: libmpv's "ao", a comma-separated list in order of preference. environment: where
    // the PipeWire socket is looked for (PIPEWIRE_REMOTE, PIPEWIRE_RUNTIME_DIR, XDG_RUNTIME_DIR,
    // USERPROFILE).
    static QByteArray usable(const QByteArray& drivers,
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // Where a PipeWire client of that environment may find its server's socket.
    static QStringList pipeWireSockets(const QProcessEnvironment& environment);
};
