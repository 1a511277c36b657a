/*
 * Fakes a live-TV portal over a FakePeer. The constructor registers play and programme handlers
 * that look up the channel and programme tables by the body's id when each request comes, so
 * channels added later are still answered. install points the program's settings at the peer's
 * user and programme contexts. The remaining methods register fixed replies for guest login,
 * playlists and media folders; bodiesTo reads back what the program sent.
 */
#include "FakeLivePortal.h"

#include "TestMedia.h"
#include "base/Settings.h"

#include <QJsonDocument>

namespace {

// The body's "id", a text or a number, as text.
QString idOf(const RecordedRequest& request)
{
    const QJsonValue id = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("id"));
    // A number such as 7 becomes "7"; a body without an id, or not a JSON object, gives an empty
    // text.
    return id.isDouble() ? QString::number(id.toInteger()) : id.toString();
}

} // namespace

FakeLivePortal::FakeLivePortal()
{
    // The handlers capture this and read the tables at request time rather than copying them.
    m_peer.on(tvPlayPath(), [this](const RecordedRequest& request) {
        const auto channel = m_channels.find(idOf(request));
        // An unknown id still gets an answer, with an empty serviceinfo.
        if (channel == m_channels.end())
            return Reply::json(QJsonObject{{"serviceinfo", QJsonObject()}});
        return Reply::json(QJsonObject{{"serviceinfo", *channel}});
    });
    m_peer.on(currentEventListPath(), [this](const RecordedRequest& request) {
        // value() of an unknown id is an empty array, so the answer carries an empty epginfo list.
        const QJsonArray rows = m_programmes.value(idOf(request));
        const QJsonObject service{{"serviceinfo", QJsonArray{QJsonObject{{"epginfo", rows}}}}};
        return Reply::json(QJsonObject{{"servicelist", QJsonArray{service}}});
    });
}

void FakeLivePortal::install() const
{
    Settings::instance().set("LivePortalUserUrl", m_peer.url("/UPORTAL"));
    Settings::instance().set("LivePortalEpgUrl", m_peer.url("/EPGPORTAL"));
}

void FakeLivePortal::giveToken(const QString& token)
{
    m_peer.on(guestLoginPath(), Reply::json(QJsonObject{{"token", token}}));
}

void FakeLivePortal::addChannel(const QString& id, const QString& name, const QString& playLink)
{
    m_channels.insert(id, QJsonObject{{"name", name}, {"playLink", playLink}});
}

void FakeLivePortal::setProgramme(const QString& id, const QList<QPair<QString, QString>>& startsAndTitles)
{
    QJsonArray rows;
    for (const auto& [start, title] : startsAndTitles)
        rows.append(QJsonObject{{"id", id}, {"eventName", title}, {"startTime", start}, {"endTime", start}});
    m_programmes.insert(id, rows);
}

QString FakeLivePortal::servePlaylist(const QString& name, const QString& text)
{
    const QString path = "/live/" + name;
    m_peer.on(path, Reply::text(text.toUtf8(), "application/vnd.apple.mpegurl"));
    return m_peer.url(path);
}

void FakeLivePortal::serveMedia()
{
    // Routes are registered only for media that is present, so requests to a missing folder are
    // not served from it.
    if (TestMedia::available())
        m_peer.serveFiles("/media", TestMedia::folder());
    if (TestMedia::variantsAvailable())
        m_peer.serveFiles("/variants", TestMedia::variantsFolder());
}

QString FakeLivePortal::mediaUrl(const QString& path) const
{
    return m_peer.url("/media/" + path);
}

QString FakeLivePortal::variantsUrl() const
{
    return m_peer.url("/variants");
}

QList<QJsonObject> FakeLivePortal::bodiesTo(const QString& path) const
{
    QList<QJsonObject> bodies;
    // A body that is not a JSON object is kept as an empty object, so the count still matches the
    // requests.
    for (const RecordedRequest& request : m_peer.requestsTo(path))
        bodies.append(QJsonDocument::fromJson(request.body).object());
    return bodies;
}
