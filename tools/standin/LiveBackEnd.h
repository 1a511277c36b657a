#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class MediaLibrary;
class StandinCatalogue;
class StandinServer;
struct StandinReply;

// The stand-in of live television: the channel lists of the video back end ("/channelList" by
// category), the live-TV portal (guest token, play links, programme guides, its own channel
// list under "/UPORTAL" and "/EPGPORTAL"), the regional live source's channel and programme
// pages, and the live streams themselves: a master playlist of three variants per channel and
// sliding playlists over the media library's live loops.
class LiveBackEnd : public QObject
{
    Q_OBJECT
public:
    LiveBackEnd(StandinServer& api, StandinServer& portal, StandinServer& web, const StandinCatalogue& catalogue,
                const MediaLibrary& media, QObject* parent = nullptr);

    struct Channel
    {
        QString id;
        QString name;
        bool south = false;  // served by the regional live source
        QString category;    // "2" national, "3" satellite, "4" local
    };
    static const QList<Channel>& channels();

private:
    StandinReply channelList(const QString& typeCode) const;
    StandinReply portalChannelList() const;
    StandinReply tvPlay(const QByteArray& body) const;
    StandinReply currentEventList(const QByteArray& body) const;
    StandinReply southSource(const QString& channelId) const;
    StandinReply southProgram(const QString& channelId) const;
    StandinReply masterPlaylist(const QString& fileName) const;
    StandinReply variantPlaylist(const QString& path) const;
    static const Channel* find(const QString& id);
    QString playLink(const Channel& channel) const;

    StandinServer& m_web;
    const StandinCatalogue& m_catalogue;
    const MediaLibrary& m_media;
    QElapsedTimer m_clock;
};
