// The local stand-in of the Yarro client's four back ends: the video back end, the live-TV portal,
// the regional live source and the streaming server, on loopback, for trying the program and for
// the end-to-end test. See README.md of the project and `yarro-standin --help`.
#include "AppConfig.h"
#include "LiveBackEnd.h"
#include "MediaLibrary.h"
#include "StandinCatalogue.h"
#include "StandinPages.h"
#include "StandinServer.h"
#include "VideoBackEnd.h"
#include "base/Log.h"
#include "base/Settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fprintf(stderr, "yarro-standin: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// The settings that point the program at this stand-in.
bool writeProgramSettings(const QString& path, const StandinServer& api, const StandinServer& portal,
                          const StandinServer& web)
{
    const QString w = web.origin();
    const QList<std::pair<QString, QString>> values = {
        {"ApiBaseUrl", api.origin() + QLatin1String(VideoBackEnd::contextPath)},
        {"ApiRootUrl", api.origin() + QLatin1String(VideoBackEnd::rootPath)},
        {"LivePortalUserUrl", portal.origin() + "/UPORTAL"},
        {"LivePortalEpgUrl", portal.origin() + "/EPGPORTAL"},
        {"LiveSourceUrl", w},
        {"ReachabilityHost", "127.0.0.1"},
        {"StoreLookupUrl", w + "/lookup?id=5839274016"},
        {"SharePortalUrl", w + "/Index.action"},
        {"ShareLinkUrl", w + "/shtml/index.jsp"},
        {"ShareCallbackUrl", w + "/sina2/callback"},
        {"PortalBaseUrl", w},
        {"RegionalPortalUrl", w + "/"},
    };
    QString text = QStringLiteral("; Written by yarro-standin: the program's peers on this machine.\n");
    for (const auto& [key, value] : values)
        text += key + u'=' + value + u'\n';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// Whether --verbose is among the arguments; looked for before the application is made, since Qt
// writes while it makes it.
bool verboseAsked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--verbose") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Standard error carries the stand-in's own lines; what the libraries write through Qt's
    // logging (such as the runtime folder Qt looks for at start) only with --verbose, as in the
    // program.
    Log::installMessageHandler();
    Log::setVerbose(verboseAsked(argc, argv));
    // Pictures are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("yarro-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves the Yarro client's video back end, live-TV portal, regional live source and streams on "
        "127.0.0.1 (ports 8090, 8080 and 80, or free ones when those are taken)."));
    parser.addHelpOption();
    const QCommandLineOption config("config", "The program's settings file (for the shared key).", "file");
    const QCommandLineOption cache("cache", "Folder of the generated streams.", "folder",
                                   QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                       + "/yarro-standin");
    const QCommandLineOption writeConfig("write-config", "Writes a settings file pointing the program here.", "file");
    const QCommandLineOption anyPort("any-port", "Listens on free ports instead of the default ones.");
    const QCommandLineOption verbose("verbose", "Writes the libraries' messages to standard error as well.");
    parser.addOptions({config, cache, writeConfig, anyPort, verbose});
    parser.process(app);

    Settings::instance().load(parser.isSet(config) ? parser.value(config) : Settings::defaultPath());

    const bool anywhere = parser.isSet(anyPort);
    StandinServer api;
    StandinServer portal;
    StandinServer web;
    // A port that is taken is no failure: a free one stands in (said once, and named in the
    // settings written below and in the line after).
    const struct
    {
        StandinServer* server;
        quint16 port;
        QString name;
    } servers[] = {
        {&api, 8090, QStringLiteral("video back end")},
        {&portal, 8080, QStringLiteral("live-TV portal")},
        {&web, 80, QStringLiteral("live source and streams")},
    };
    for (const auto& [server, port, name] : servers) {
        if (!server->listenOn(anywhere ? 0 : port)) {
            say(QStringLiteral("cannot listen on 127.0.0.1: %1").arg(server->error()));
            return 1;
        }
        if (const QString note = server->fallbackNote(name); !note.isEmpty())
            say(note);
    }

    const QString cacheFolder = parser.value(cache);
    if (!QDir().mkpath(cacheFolder)) {
        say(QStringLiteral("cannot make %1").arg(cacheFolder));
        return 1;
    }
    MediaLibrary media(cacheFolder);
    web.serveFiles(QStringLiteral("/media"), media.folder());
    const StandinCatalogue catalogue(web.origin());
    VideoBackEnd video(api, web, catalogue);
    LiveBackEnd live(api, portal, web, catalogue, media);
    StandinPages pages(web, catalogue, AppConfig::appVersion());

    if (parser.isSet(writeConfig) && !writeProgramSettings(parser.value(writeConfig), api, portal, web)) {
        say(QStringLiteral("cannot write %1").arg(parser.value(writeConfig)));
        return 1;
    }
    say(QStringLiteral("video back end %1, live-TV portal %2, live source and streams %3")
            .arg(api.origin(), portal.origin(), web.origin()));
    say(QStringLiteral("ready"));
    media.prepare([&media](const QString& error) {
        if (error.isEmpty())
            say(QStringLiteral("streams ready in %1").arg(media.folder()));
        else
            say(QStringLiteral("streams missing: %1").arg(error));
    });
    return QGuiApplication::exec();
}
