#pragma once

#include "FakePeer.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

// The regional live source on the loopback for tests, over a FakePeer: its channel page
// ("/Plazo/ToFerova_LiveSource.jsp?channelId=N", JSON) and its programme page
// ("/Plazo/ToFerova_LiveProgram.jsp?channelId=N&dateTime=yyyy-MM-dd", 8 characters of its own,
// then a JSON list), answered by the channel number of the query.
class FakeRegionalSource
{
public:
    FakeRegionalSource();

    FakePeer& peer() { return m_peer; }
    const FakePeer& peer() const { return m_peer; }
    // Points the program's settings at this source.
    void install() const;

    static QString sourcePath() { return QStringLiteral("/Plazo/ToFerova_LiveSource.jsp"); }
    static QString programPath() { return QStringLiteral("/Plazo/ToFerova_LiveProgram.jsp"); }

    // The channel page of id answers the name and the stream address.
    void addChannel(int id, const QString& name, const QString& address);
    // The programme page of id answers one row per start time ("yyyy-MM-dd HH:mm:ss") and title.
    void setProgramme(int id, const QList<QPair<QString, QString>>& startsAndTitles);

private:
    FakePeer m_peer;
    QHash<int, QJsonObject> m_channels;
    QHash<int, QJsonArray> m_programmes;
};
