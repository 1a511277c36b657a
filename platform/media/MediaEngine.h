#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

// The playback engine under MediaPlayer: libmpv with threads of its own, built as the module
// "media" (see MediaEngineFactory) so that a program maps libmpv and its codecs only once
// something plays.
//
// Every function is called on the owner's thread and returns at once: requests are sent to the
// engine asynchronously and answered by events; frames are rendered on the engine's render
// thread into pictures the owner takes. Destroying the engine returns at once too: it shuts down
// on its own thread.
//
// The interface carries no program state, so the module needs nothing of the program: it sees
// only Qt and libmpv.
class MediaEngine
{
public:
    enum class EventType {
        StartFile,        // the engine began a playlist entry (entry)
        FileLoaded,       // the entry opened and its streams are known
        EndFile,          // the entry ended (entry, endReason, error)
        PlaybackRestart,  // playback (re)started after loading or a seek
        Reply,            // a request answered (tag, error; value: a command's result or a property)
        PropertyChange,   // an observed property changed (property, value)
        Shutdown,         // the engine stopped working
    };
    enum class EndReason { Eof, Stop, Quit, Error, Redirect };

    struct Event
    {
        EventType type = EventType::Shutdown;
        quint64 tag = 0;
        int error = 0;  // negative: the request or the entry failed
        QString errorText;
        qint64 entry = 0;
        EndReason endReason = EndReason::Eof;
        QByteArray property;
        // The value as libmpv gave it (bool, qlonglong, double, QString, QVariantList,
        // QVariantMap); invalid when the property is unavailable.
        QVariant value;
    };

    virtual ~MediaEngine() = default;

    // False when libmpv could not be started; such an engine ignores requests.
    virtual bool isRunning() const = 0;
    // The events that arrived since the last call, in the engine's order.
    virtual QList<Event> takeEvents() = 0;

    // Reports every change of the property as a PropertyChange event.
    virtual void observe(const QByteArray& property) = 0;
    // A command: a list of words, or a map of named arguments with its "name".
    virtual void command(const QVariant& arguments, quint64 tag) = 0;
    virtual void setProperty(const QByteArray& name, const QVariant& value, quint64 tag) = 0;
    virtual void getProperty(const QByteArray& name, quint64 tag) = 0;

    // The size frames are drawn at from now on (scaled, aspect kept, black bars around); an
    // empty size consumes frames without drawing them, so playback never waits for a picture
    // nobody shows. A new size redraws the current frame.
    virtual void setFrameSize(QSize size) = 0;
    // The newest picture drawn since the last call (Format_RGB32, the size asked for when it
    // was drawn), or a null image when there is none. number counts the video frames drawn; a
    // redraw of the same frame at a new size keeps it.
    virtual QImage takeFrame(quint64* number) = 0;
};
