// The Yarro client's entry point. The command line, the settings and the data folder are checked
// first (help, version, the desktop entry and every refusal work without a display), then the
// application loop runs with AppDelegate as its delegate.
#include "AppConfig.h"
#include "AppDelegate.h"
#include "ProgramScreens.h"
#include "base/CommandLine.h"
#include "base/DesktopEntry.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "base/Settings.h"
#include "media/MediaPlayer.h"
#include "network/SocialShare.h"
#include "storage/Storage.h"
#include "web/WebView.h"

#include <QApplication>
#include <QUrl>

#include <cstdio>

namespace {
// Exit status when the data folder cannot be used.
constexpr int dataFolderExitCode = 1;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void printError(const QString& message)
{
    print(stderr, QStringLiteral("yarro: %1\n").arg(message));
}

QStringList rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Loads the settings file and checks its values: warnings for values replaced by their default,
// false (after the messages) when the program cannot run with them.
bool loadSettings(const QString& givenPath)
{
    const Settings::Source source = Settings::source(givenPath);
    switch (Settings::instance().load(source.path)) {
    case Settings::LoadResult::Loaded:
        break;
    case Settings::LoadResult::Missing:
        if (source.chosen) {
            printError(QStringLiteral("the settings file %1 does not exist.").arg(source.path));
            return false;
        }
        break;
    case Settings::LoadResult::Unreadable:
        printError(QStringLiteral("the settings file %1 cannot be read.").arg(source.path));
        return false;
    }
    bool usable = true;
    for (const AppConfig::Problem& problem : AppConfig::check()) {
        printError((problem.fatal ? QString() : QStringLiteral("warning: ")) + problem.message);
        usable = usable && !problem.fatal;
    }
    if (!usable)
        printError(QStringLiteral("settings file: %1").arg(source.path));
    return usable;
}

QString desktopEntry()
{
    AppDelegate::registerShareServices();
    DesktopEntry entry;
    entry.name = QCoreApplication::applicationName();
    entry.comment = QStringLiteral("Live TV, series, movies and clips");
    entry.program = QStringLiteral("yarro");
    entry.icon = QStringLiteral("yarro");
    entry.categories = QStringList{QStringLiteral("AudioVideo"), QStringLiteral("Video"), QStringLiteral("TV"),
                                   QStringLiteral("Player")};
    entry.schemes = SocialShare::shared().callbackSchemes();
    return entry.text();
}
} // namespace

int main(int argc, char** argv)
{
    // Standard error carries the program's own lines; the libraries' only with --verbose.
    Log::installMessageHandler();
    QCoreApplication::setApplicationName(QStringLiteral("Yarro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(YARRO_VERSION));

    // The window system's options (-platform, ...) are taken away by the application object,
    // which needs a display: this first reading passes over them and answers the rest.
    const CommandLine early = CommandLine::parse(rawArguments(argc, argv), true);
    switch (early.action()) {
    case CommandLine::Action::Help: {
        QCoreApplication app(argc, argv);
        print(stdout, CommandLine::helpText());
        return 0;
    }
    case CommandLine::Action::Version:
        print(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Action::Error:
        printError(early.error());
        return CommandLine::usageExitCode;
    case CommandLine::Action::Run:
    case CommandLine::Action::DesktopEntry:
        break;
    }
    Log::setVerbose(early.verbose());
    if (!loadSettings(early.configPath()))
        return CommandLine::usageExitCode;
    if (early.action() == CommandLine::Action::DesktopEntry) {
        print(stdout, desktopEntry());
        return 0;
    }
    QString folderError;
    if (!Storage::prepareRoot(&folderError)) {
        printError(folderError + QStringLiteral(" Set YARRO_HOME to a folder the program may write in."));
        return dataFolderExitCode;
    }

    WebView::prepareProcess();
    QApplication app(argc, argv);
    const CommandLine line = CommandLine::parse(QApplication::arguments());
    if (line.action() == CommandLine::Action::Error) {
        printError(line.error());
        return CommandLine::usageExitCode;
    }
    // Local media plays only from the program's own bundle.
    MediaPlayer::setDefaultAllowedFileRoot(Resources::directory());

    ProgramScreens::install();

    AppDelegate delegate;
    if (!delegate.application())
        return 1;
    for (const QUrl& url : line.urls())
        delegate.applicationOpenURL(url);
    return QApplication::exec();
}
