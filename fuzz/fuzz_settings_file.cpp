// Feeds arbitrary bytes as the settings file and reads every setting the program takes from it:
// a settings file, however damaged, must never crash the program.
#include "AppConfig.h"
#include "NetWorkRequest.h"
#include "NetworkState.h"
#include "Screen.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir* folder()
{
    static QTemporaryDir dir;
    return &dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file of its own for each input: Qt keeps what it read of a settings file by its name.
    static quint64 count = 0;
    const QString path = folder()->filePath(QStringLiteral("yarro-%1.conf").arg(++count));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Settings& settings = Settings::instance();
    settings.load(path);
    QFile::remove(path);

    (void)AppConfig::apiBaseUrl();
    (void)AppConfig::apiRootUrl();
    (void)AppConfig::desKey();
    (void)AppConfig::desIV();
    (void)AppConfig::appVersion();
    (void)AppConfig::reachabilityHost();
    (void)AppConfig::storeLookupUrl();
    (void)AppConfig::storePageUrl();
    (void)AppConfig::sharePortalUrl();
    (void)AppConfig::shareCallbackUrl();
    (void)AppConfig::shareAppKey();
    (void)Screen::landscapeSize();
    (void)Screen::bounds();
    (void)Screen::systemVersionNumber();
    (void)NetworkState::fromName(settings.value(QStringLiteral("NetworkType")));
    (void)NetWorkRequest::replyBodyLimit();
    return 0;
}
