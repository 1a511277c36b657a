#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// One request as a stand-in back end reads it.
struct StandinRequest
{
    QByteArray method;
    QString path;  // percent-decoded, without the query
    QUrlQuery query;
    QByteArray body;
    QByteArray contentType;
};

// One answer of a stand-in back end.
struct StandinReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;

    static StandinReply json(const class QJsonObject& object);
    static StandinReply text(QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static StandinReply notFound();
};

// A loopback HTTP server of the stand-in: answers each path from a handler, serves the files
// below a folder under a URL prefix, and answers 404 to everything else. Listens on 127.0.0.1
// only, on the port asked for or, when that one is taken, on a free one.
class StandinServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<StandinReply(const StandinRequest&)>;

    // Listens on port (0: any free port); when port is taken, on a free port. 0 when neither works
    // (error() says why).
    quint16 listenOn(quint16 port);
    quint16 port() const { return m_port; }
    // Why the last listenOn failed, or why the port asked for could not be used.
    QString error() const { return m_error; }
    // When the port asked for was taken and a free one is used instead, the one line that says so
    // for the server called name; empty otherwise.
    QString fallbackNote(const QString& name) const;
    // "http://127.0.0.1:PORT" (no port for 80).
    QString origin() const;

    void on(const QString& path, Handler handler);
    // Requests under prefix whose exact path has no handler go to handler.
    void onPrefix(const QString& prefix, Handler handler);
    // GET of urlPrefix + "/relative/path" serves folder/relative/path (never outside folder).
    void serveFiles(const QString& urlPrefix, const QString& folder);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    StandinReply replyFor(const StandinRequest& request) const;
    static StandinReply fileReply(const QString& folder, const QString& relativePath);

    quint16 m_port = 0;
    quint16 m_refusedPort = 0;
    QString m_error;
    QHash<QString, Handler> m_routes;
    QList<QPair<QString, Handler>> m_prefixes;
    QList<QPair<QString, QString>> m_fileRoots;
};
