/*
 * Guards one reply with two checks that share a flag, so past runs at most once, whichever signal
 * first shows the body going over limit.
 */
#include "network/ReplySizeLimit.h"

#include <QNetworkReply>

#include <memory>

void ReplySizeLimit::watch(QNetworkReply* reply, qint64 limit, std::function<void()> past)
{
    auto told = std::make_shared<bool>(false);
    // announced is a progress report's total (-1 when unknown) or -1 from readyRead, so
    // bytesAvailable alone catches bodies with no announced length.
    auto check = [reply, limit, told, past = std::move(past)](qint64 announced) {
        if (*told || (announced <= limit && reply->bytesAvailable() <= limit))
            return;
        *told = true;
        past();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [check](qint64, qint64 total) { check(total); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [check] { check(-1); });
}
