#pragma once

#include <QtGlobal>

#include <functional>

class QNetworkReply;

// A bound on the body a reply may bring, checked where it enters: a body announced as longer, and
// one that grows longer as it comes (a body without an announced length: sent in chunks, or ended
// by closing the connection; a compressed one counted as it inflates). Each piece of the body is
// counted as it arrives, before the reply is told finished, so that one past the bound never
// reaches whoever reads the reply whole: the toolkit's progress reports, which it sends at most
// every 100 ms, can miss a body that comes whole within that time.
class ReplySizeLimit
{
public:
    // Calls past once, at the first sign of a body longer than limit bytes; past ends the reply
    // (abort), so nothing more of it comes.
    static void watch(QNetworkReply* reply, qint64 limit, std::function<void()> past);
};
