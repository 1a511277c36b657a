#pragma once

#include <QNetworkReply>
#include <QString>

// Why a request got no reply: the transport's error code (QNetworkReply::NetworkError) and its
// text. A reply that arrived, whatever its HTTP status, carries no error.
struct NetWorkError
{
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;
};
