#pragma once

#include "FakePeer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// A live-TV portal on the loopback for tests, over a FakePeer: the guest login of its user
// context ("/UPORTAL/guestLogin"), and the play and programme requests of its programme context
// ("/EPGPORTAL/tvPlay", "/EPGPORTAL/currentEventList"), answered by the "id" of the request
// body. It also plays the streaming server: master playlists under "/live/" and the test
// media under "/media".
class FakeLivePortal
{
public:
    FakeLivePortal();

    FakePeer& peer() { return m_peer; }
    const FakePeer& peer() const { return m_peer; }
    // Points the program's settings at this portal.
    void install() const;

    static QString guestLoginPath() { return QStringLiteral("/UPORTAL/guestLogin"); }
    static QString tvPlayPath() { return QStringLiteral("/EPGPORTAL/tvPlay"); }
    static QString currentEventListPath() { return QStringLiteral("/EPGPORTAL/currentEventList"); }
    static QString channelListPath() { return QStringLiteral("/EPGPORTAL/channelList"); }

    // The guest login answers {"token": token}.
    void giveToken(const QString& token);
    // A channel of the portal: tvPlay with this id (compared as text) answers the name and the
    // play link.
    void addChannel(const QString& id, const QString& name, const QString& playLink);
    // Its programme guide: one row per start time and title.
    void setProgramme(const QString& id, const QList<QPair<QString, QString>>& startsAndTitles);
    // Serves text at "/live/<name>" and answers its address.
    QString servePlaylist(const QString& name, const QString& text);
    // Serves the test streams under "/media" (and their variant streams under "/variants").
    void serveMedia();
    QString mediaUrl(const QString& path) const;
    QString variantsUrl() const;

    // The request bodies of one kind, in the order they came.
    QList<QJsonObject> bodiesTo(const QString& path) const;

private:
    FakePeer m_peer;
    QHash<QString, QJsonObject> m_channels;   // id -> serviceinfo
    QHash<QString, QJsonArray> m_programmes;  // id -> epginfo
};
