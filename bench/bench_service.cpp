// Cost of the service access path: one enciphered request envelope, and one list reply of 1,000
// records decoded and parsed.
#include "Json.h"
#include "NetWorkPaser.h"
#include "NetWorkRequest.h"
#include "RequestEnvelope.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
BENCHMARK(BM_ParseListReply);

} // namespace

BENCHMARK_MAIN();
