// Cost of the service access path: one enciphered request envelope; one list reply of 1,000
// records decoded, and parsed into list records; and the same reply fetched through the service
// client from a loopback peer and parsed into list records in the completion, as a screen does,
// with the main thread's own CPU time per request (what the interface loses to it: the client's
// share and the parse) beside the wall time. Aim: "main_thread_ms" at most 16 ms (no work on the
// main thread longer than a frame).
#include "NetWorkPaser.h"
#include "NetWorkRequest.h"
#include "QtBenchmarkMain.h"
#include "RequestEnvelope.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <ctime>

namespace {

void BM_Envelope(benchmark::State& state)
{
    for (auto _ : state) {
        const QString params = RequestEnvelope::paramText(
            {{"contentId", "100234"}, {"mobile", "13800138000"}, {"userId", "u-20160603"}});
        const auto body = RequestEnvelope::body(params);
        // What the client puts on the wire.
        benchmark::DoNotOptimize(NetWorkRequest::escapeUrlText(*body).toUtf8());
    }
}
BENCHMARK(BM_Envelope);

QByteArray listReply(int count)
{
    QJsonArray datas;
    for (int i = 0; i < count; ++i) {
        datas.append(QJsonObject{
            {"cid", QString::number(100000 + i)},
            {"imgUrl", QStringLiteral("http://127.0.0.1:8090/images/poster_%1.jpg").arg(i)},
            {"contentName", QStringLiteral("电影 %1").arg(i)},
            {"playUrl", QStringLiteral("http://127.0.0.1:8090/hls/%1/index.m3u8").arg(i)},
            {"hplayUrl", QStringLiteral("http://127.0.0.1:8090/hls/%1/h.m3u8").arg(i)},
            {"sdPlayUrl", QStringLiteral("http://127.0.0.1:8090/hls/%1/sd.m3u8").arg(i)},
            {"superPlayUrl", QStringLiteral("http://127.0.0.1:8090/hls/%1/super.m3u8").arg(i)},
        });
    }
    return QJsonDocument(QJsonObject{{"status", 0}, {"datas", datas}}).toJson(QJsonDocument::Compact);
}

void BM_DecodeListReply(benchmark::State& state)
{
    const QByteArray bytes = listReply(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Json, bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeListReply)->Unit(benchmark::kMicrosecond);

void BM_ParseListReply(benchmark::State& state)
{
    const QByteArray bytes = listReply(1000);
    for (auto _ : state) {
        const QJsonValue reply = NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Json, bytes);
        const QList<MovieListModel> list = NetWorkPaser::paseMovieListByDic(reply);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseListReply)->Unit(benchmark::kMicrosecond);

// A loopback HTTP peer that answers every request on a connection with the same JSON body.
class ListPeer : public QTcpServer
{
public:
    explicit ListPeer(QByteArray body)
        : m_response("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                auto pending = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    *pending += socket->readAll();
                    // Requests without a body: each blank line ends one.
                    qsizetype end;
                    while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
                        pending->remove(0, end + 4);
                        socket->write(m_response);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/movie").arg(serverPort()); }

private:
    QByteArray m_response;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One GET of the list reply through the service client per iteration, the completion parsing the
// records as a screen's does (on the main thread, where completions run). "main_thread_ms" is
// the main thread's CPU per request, the parse included; "parse_ms" the parse's share of it.
void BM_ListReplyThroughClient(benchmark::State& state)
{
    ListPeer peer(listReply(1000));
    NetWorkRequest* client = NetWorkRequest::shareNetWorkRequest();
    QObject context;
    double mainCpu = 0;
    double parseCpu = 0;
    for (auto _ : state) {
        QEventLoop loop;
        qsizetype records = 0;
        const double before = threadCpuSeconds();
        client->GetNetWordByApiUrl(peer.url(), std::nullopt, &context, [&](const QJsonValue& result, const auto&) {
            const double parseStart = threadCpuSeconds();
            const QList<MovieListModel> list = NetWorkPaser::paseMovieListByDic(result);
            parseCpu += threadCpuSeconds() - parseStart;
            records = list.size();
            loop.quit();
        });
        loop.exec();
        mainCpu += threadCpuSeconds() - before;
        if (records != 1000)
            state.SkipWithError("the reply did not arrive whole");
    }
    state.counters["main_thread_ms"] = benchmark::Counter(mainCpu * 1000.0 / double(state.iterations()));
    state.counters["parse_ms"] = benchmark::Counter(parseCpu * 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_ListReplyThroughClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
const BenchAim mainThreadAim("BM_ListReplyThroughClient", "main_thread_ms", BenchAim::AtMost, 16);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
