/*
 * Runs a loopback HTTP server on QAbstractHttpServer: listenOn opens the socket, handleRequest
 * turns each Qt request into a StandinRequest, and replyFor picks the answer in a fixed order: an
 * exact route, then the file roots, then the prefix handlers, then 404. Routes, prefixes and file
 * roots are registered through on, onPrefix and serveFiles; roots and prefixes are tried in the
 * order they were added, and the first match wins.
 */
#include "StandinServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Only the lower-cased suffix counts, so "LIST.M3U8" is a playlist too; any other suffix gets
// octet-stream.
QByteArray fileContentType(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"m3u8")
        return "application/vnd.apple.mpegurl";
    if (suffix == u"ts")
        return "video/mp2t";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"html")
        return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// Every method other than GET, POST and HEAD reads as "OTHER".
QByteArray requestMethod(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    default: return "OTHER";
    }
}

} // namespace

StandinReply StandinReply::json(const QJsonObject& object)
{
    return text(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json;charset=UTF-8");
}

StandinReply StandinReply::text(QByteArray body, QByteArray contentType)
{
    StandinReply reply;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

StandinReply StandinReply::notFound()
{
    StandinReply reply = text("404 Not Found");
    reply.status = 404;
    return reply;
}

quint16 StandinServer::listenOn(quint16 port)
{
    // The sockets are opened here rather than by the HTTP server, which reports every port it
    // cannot have as a failure, the one a free port stands in for as well.
    const auto open = [this](quint16 wanted) -> QTcpServer* {
        auto* server = new QTcpServer(this);
        if (server->listen(QHostAddress::LocalHost, wanted))
            return server;
        m_error = server->errorString();
        delete server;
        return nullptr;
    };
    // Reset first, so a failed call leaves port 0 and an empty fallbackNote rather than values
    // from an earlier call.
    m_port = 0;
    m_refusedPort = 0;
    m_error.clear();
    QTcpServer* server = open(port);
    // Port 0 already means any free port, so only a specific port is retried; m_error keeps the
    // first failure's text unless the retry fails too and overwrites it.
    if (!server && port != 0) {
        m_refusedPort = port;
        server = open(0);
    }
    if (!server)
        return 0;
    bind(server);
    m_port = server->serverPort();
    return m_port;
}

QString StandinServer::fallbackNote(const QString& name) const
{
    // Empty both when nothing listens and when the requested port was taken as asked.
    if (m_port == 0 || m_refusedPort == 0)
        return {};
    return QStringLiteral("port %1 cannot be used (%2): the %3 listens on port %4 instead")
        .arg(m_refusedPort)
        .arg(m_error, name)
        .arg(m_port);
}

QString StandinServer::origin() const
{
    if (m_port == 80)
        return QStringLiteral("http://127.0.0.1");
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void StandinServer::on(const QString& path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void StandinServer::onPrefix(const QString& prefix, Handler handler)
{
    m_prefixes.append({prefix, std::move(handler)});
}

void StandinServer::serveFiles(const QString& urlPrefix, const QString& folder)
{
    m_fileRoots.append({urlPrefix, folder});
}

bool StandinServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    StandinRequest read;
    read.method = requestMethod(request.method());
    read.path = request.url().path(QUrl::FullyDecoded);
    read.query = request.query();
    read.body = request.body();
    read.contentType = request.value("Content-Type");
    const StandinReply reply = replyFor(read);
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    // A HEAD request gets the status and content type of the matching reply with an empty body.
    responder.write(read.method == "HEAD" ? QByteArray() : reply.body, reply.contentType, status);
    // Returning true marks every request as handled, which is why missingHandler does nothing.
    return true;
}

void StandinServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // handleRequest answers every request.
}

StandinReply StandinServer::replyFor(const StandinRequest& request) const
{
    if (const auto route = m_routes.constFind(request.path); route != m_routes.constEnd())
        return (*route)(request);
    // The slash is part of the test: root "/media" takes "/media/a.ts" with relative path "a.ts",
    // but not "/media" alone or "/mediax/a.ts".
    for (const auto& [prefix, folder] : m_fileRoots) {
        if (request.path.startsWith(prefix + u'/'))
            return fileReply(folder, request.path.mid(prefix.size() + 1));
    }
    // Prefix handlers come after file roots, so a root under the same prefix takes the request
    // first.
    for (const auto& [prefix, handler] : m_prefixes) {
        if (request.path.startsWith(prefix))
            return handler(request);
    }
    return StandinReply::notFound();
}

StandinReply StandinServer::fileReply(const QString& folder, const QString& relativePath)
{
    // The path arrives fully decoded: a ".." part, or a link out of the folder, finds nothing.
    if (relativePath.split(u'/').contains(QStringLiteral("..")))
        return StandinReply::notFound();
    // canonicalPath is empty when the folder does not exist, which the next test turns into a 404.
    const QString base = QDir(folder).canonicalPath();
    const QFileInfo info(QDir(folder).filePath(relativePath));
    // Canonical paths resolve symbolic links, and the added slash keeps a sibling such as
    // "/data/media2" from passing as inside "/data/media".
    if (base.isEmpty() || !info.isFile() || !info.canonicalFilePath().startsWith(base + u'/'))
        return StandinReply::notFound();
    QFile file(info.canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return StandinReply::notFound();
    return StandinReply::text(file.readAll(), fileContentType(info.fileName()));
}
