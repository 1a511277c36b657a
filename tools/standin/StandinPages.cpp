/*
 * Answers the web server's requests that are not streams or files: pictures under "/art/", fixed
 * HTML pages at exact paths, and a "/lookup" reply that carries the version it was given. Pictures
 * are drawn by ArtworkPainter from the catalogue title a key stands for, then kept in m_pictures
 * by path, so a repeated request gets the same bytes without drawing again.
 */
#include "StandinPages.h"

#include "ArtworkPainter.h"
#include "StandinCatalogue.h"
#include "StandinServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Title and text are HTML-escaped before they go in, and %1 appears twice, so the title fills both
// the head's title and the h1 heading.
QByteArray page(const QString& title, const QString& text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<meta name=\"viewport\" content=\"width=device-width\"></head>"
                          "<body style=\"background:#27253a;color:#fff;font-family:sans-serif;text-align:center\">"
                          "<h1>%1</h1><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

} // namespace

StandinPages::StandinPages(StandinServer& web, const StandinCatalogue& catalogue, const QString& appVersion,
                           QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue)
{
    // As a prefix handler it only sees "/art/" paths that no exact route claims; an empty result
    // from picture becomes a 404.
    web.onPrefix("/art/", [this](const StandinRequest& request) {
        const QByteArray bytes = picture(request.path);
        return bytes.isEmpty() ? StandinReply::notFound() : StandinReply::text(bytes, "image/png");
    });
    const QList<std::pair<QString, QByteArray>> pages = {
        {"/pages/clip.html", page("网页短片", "这是一段以网页形式播放的热点短片。")},
        {"/pages/event.html", page("赛事预告", "本周精彩赛事，敬请锁定直播频道。")},
        {"/ProductTopic.action", page("特惠专区", "本地演示服务的特惠活动页面。")},
        {"/Index.action", page("Yarro", "本地演示服务的门户首页。")},
        {"/MyZone.action", page("我的专区", "本地演示服务的个人专区。")},
        {"/Login.action", page("登录", "本地演示服务的门户登录页。")},
        {"/shtml/index.jsp", page("Yarro", "手机电视，随时随地看直播、追好剧。")},
        {"/", page("Yarro", "本地演示服务。")},
    };
    for (const auto& [path, html] : pages)
        web.on(path, [html](const StandinRequest&) { return StandinReply::text(html, "text/html; charset=utf-8"); });
    web.on("/lookup", [appVersion](const StandinRequest&) {
        return StandinReply::json({{"resultCount", 1}, {"results", QJsonArray{QJsonObject{{"version", appVersion}}}}});
    });
}

QByteArray StandinPages::picture(const QString& path)
{
    // "/art/<kind>/<key>.png"
    if (const auto kept = m_pictures.constFind(path); kept != m_pictures.constEnd())
        return *kept;
    const QStringList parts = path.split(u'/');
    ArtworkPainter::Kind kind;
    // "/art/movie/s01.png" splits into "", "art", "movie" and "s01.png": exactly four parts, so a
    // deeper path or a key holding a slash is refused.
    if (parts.size() != 4 || !parts[3].endsWith(QLatin1String(".png")) || !ArtworkPainter::kindNamed(parts[2], &kind))
        return {};
    const QString key = parts[3].chopped(4);
    if (key.isEmpty() || key.size() > 40)
        return {};
    const QByteArray bytes = ArtworkPainter::png(kind, m_catalogue.pictureTitle(key));
    // Any key draws a picture; only so many are kept.
    if (m_pictures.size() >= 1000)
        m_pictures.clear();
    m_pictures.insert(path, bytes);
    return bytes;
}
