#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// The stand-in's streams, made with the ffmpeg command-line tool into a cache folder the first
// time they are missing, then reused: two on-demand renditions of a test picture, three live
// variants each of two live pictures (a loop of one-second segments that the live playlists
// slide over), and an equirectangular 360-degree picture. Small sizes keep the making to
// seconds.
class MediaLibrary : public QObject
{
    Q_OBJECT
public:
    struct Stream
    {
        QString name;        // folder below the media folder, e.g. "vod/high" or "live/a3"
        QSize size;
        QString source;      // the lavfi picture
        int seconds = 0;
        int segmentSeconds = 1;
        bool live = false;   // made as a loop for the live playlists
    };

    explicit MediaLibrary(const QString& cacheFolder, QObject* parent = nullptr);

    // The folder the streams are made in (served under "/media").
    QString folder() const { return m_folder; }
    static const QList<Stream>& streams();
    // The live variant names of picture "a" or "b": "live/a1", "live/a2", "live/a3".
    static QStringList liveVariants(const QString& picture);

    // Makes what is missing, one ffmpeg at a time, then calls done (with an empty text, or why
    // not). Calls done at once when everything is there.
    void prepare(std::function<void(const QString& error)> done);
    bool isReady() const { return m_ready; }

    // A sliding live playlist over the loop of a live stream: four one-second segments, the
    // media sequence counting the seconds since the stand-in started (secondsSinceStart), a
    // discontinuity where the loop starts again. Segment addresses are mediaBase + "/" + name +
    // "/seg<k>.ts". Empty when the stream is not a live one or not made yet.
    QString livePlaylist(const QString& streamName, qint64 secondsSinceStart, const QString& mediaBase) const;

private:
    void makeNext(QList<Stream> pending, std::function<void(const QString&)> done);
    QStringList ffmpegArguments(const Stream& stream) const;
    QString streamFolder(const Stream& stream) const;
    bool isMade(const Stream& stream) const;
    int segmentCount(const QString& streamName) const;

    QString m_folder;
    bool m_ready = false;
};
