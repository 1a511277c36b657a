// Feeds arbitrary bytes as the settings file's text and reads every setting the program takes
// from it: a settings file, however damaged, must never crash the program. The text is read from
// memory the way the program reads its file.
#include "AppConfig.h"
#include "NetWorkRequest.h"
#include "base/Settings.h"
#include "network/HostReachability.h"
#include "network/NetworkState.h"
#include "network/RemoteImageLoader.h"
#include "window/Screen.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Settings& settings = Settings::instance();
    settings.loadText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

    // As the program starts: the check puts right what it can, and what it lets pass is usable.
    (void)AppConfig::check();
    require(Screen::supportedSizes().contains(Screen::landscapeSize()));
    require(Screen::systemVersionNumber() > 0);
    require(NetWorkRequest::replyBodyLimit() > 0);
    require(NetWorkRequest::requestDeadlineMs() > 0);
    require(RemoteImageLoader::diskCacheLimit() > 0);
    require(HostReachability::forcedStatus() <= 2);
    const QString networkType = settings.value(QStringLiteral("NetworkType")).trimmed();
    require(networkType.isEmpty() || NetworkState::fromName(networkType).has_value());

    (void)AppConfig::desKey();
    (void)AppConfig::desIV();
    (void)Screen::bounds();
    // Nothing is kept from one input to the next.
    settings.clear();
    return 0;
}
