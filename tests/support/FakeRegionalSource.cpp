/*
 * Scripts a FakePeer with two handler routes that answer from in-memory tables keyed by the
 * query's channelId; addChannel and setProgramme fill the tables, and install points the settings
 * at the peer.
 */
#include "FakeRegionalSource.h"

#include "base/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

int channelOf(const RecordedRequest& request)
{
    // A missing or non-numeric channelId reads as 0.
    return request.query.queryItemValue(QStringLiteral("channelId")).toInt();
}

} // namespace

FakeRegionalSource::FakeRegionalSource()
{
    m_peer.on(sourcePath(), [this](const RecordedRequest& request) {
        // An unknown channel answers an empty JSON object.
        return Reply::json(m_channels.value(channelOf(request)));
    });
    m_peer.on(programPath(), [this](const RecordedRequest& request) {
        // An unknown channel gives an empty list.
        const QByteArray list = QJsonDocument(m_programmes.value(channelOf(request))).toJson(QJsonDocument::Compact);
        return Reply::text("callback" + list);
    });
}

void FakeRegionalSource::install() const
{
    Settings::instance().set("LiveSourceUrl", m_peer.url());
}

void FakeRegionalSource::addChannel(int id, const QString& name, const QString& address)
{
    m_channels.insert(id, QJsonObject{{"channelName", name}, {"H_resUrl", address}});
}

void FakeRegionalSource::setProgramme(int id, const QList<QPair<QString, QString>>& startsAndTitles)
{
    // Each row's endTime repeats its start.
    QJsonArray rows;
    for (const auto& [start, title] : startsAndTitles)
        rows.append(QJsonObject{{"channelId", QString::number(id)}, {"description", title},
                                {"startTime", start}, {"endTime", start}});
    m_programmes.insert(id, rows);
}
