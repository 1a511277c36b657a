#include "base/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
const QString configOptionName = QStringLiteral("config");
const QString desktopEntryOptionName = QStringLiteral("desktop-entry");
const QString verboseOptionName = QStringLiteral("verbose");

// Options the application object takes away for the window system and the widgets (Qt's own,
// with one or two dashes). Before it exists they are the only unknown options let through.
bool isWindowSystemOption(const QString& name)
{
    static const QStringList names{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"), QStringLiteral("session"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("testability"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("widgetcount"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("icon"), QStringLiteral("name"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
    };
    return names.contains(name);
}

void declareOptions(QCommandLineParser& parser)
{
    // "-reverse" is one (unknown) option, as the window system's options are written, and never
    // the short options r, e, v, ... in a row.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Starts %1. Addresses given as arguments are handed to it as "
                                                   "addresses other programs open it with.")
            .arg(QCoreApplication::applicationName()));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        configOptionName,
        QCoreApplication::translate("CommandLine",
                                    "Reads the settings from FILE instead of $YARRO_CONFIG or "
                                    "~/.config/yarro/yarro.conf. The file must exist."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        desktopEntryOptionName,
        QCoreApplication::translate("CommandLine",
                                    "Prints a desktop entry that registers the program for the call-back "
                                    "addresses of the settings, and stops.")));
    parser.addOption(QCommandLineOption(
        verboseOptionName,
        QCoreApplication::translate("CommandLine",
                                    "Writes the program's debug lines to standard error too (as the logging "
                                    "rule yarro.debug=true does).")));
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QCoreApplication::translate("CommandLine", "Call-back addresses to open."),
                                 QStringLiteral("[address...]"));
}
}

CommandLine CommandLine::parse(const QStringList& arguments, bool windowSystemOptionsAllowed)
{
    CommandLine result;
    QCommandLineParser parser;
    declareOptions(parser);
    const bool parsed = parser.parse(arguments);
    // Help and version answer whatever else the line holds.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        result.m_action = Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.m_action = Action::Version;
        return result;
    }
    if (!parsed) {
        QStringList unknown = parser.unknownOptionNames();
        if (windowSystemOptionsAllowed)
            unknown.removeIf(isWindowSystemOption);
        if (!windowSystemOptionsAllowed || parser.unknownOptionNames().isEmpty() || !unknown.isEmpty()) {
            result.m_action = Action::Error;
            // The parser's own text would also name the window-system options let through.
            result.m_error = windowSystemOptionsAllowed && unknown.size() == 1
                ? QCoreApplication::translate("CommandLine", "Unknown option '%1'.").arg(unknown.first())
                : windowSystemOptionsAllowed && unknown.size() > 1
                ? QCoreApplication::translate("CommandLine", "Unknown options: %1.").arg(unknown.join(", "))
                : parser.errorText();
            return result;
        }
    }
    if (parser.isSet(configOptionName)) {
        result.m_configPath = parser.value(configOptionName);
        if (result.m_configPath.isEmpty()) {
            result.m_action = Action::Error;
            result.m_error = QCoreApplication::translate("CommandLine", "--config needs a file name.");
            return result;
        }
    }
    result.m_verbose = parser.isSet(verboseOptionName);
    if (parser.isSet(desktopEntryOptionName))
        result.m_action = Action::DesktopEntry;

    // The values of window-system options cannot be told from addresses: only the final reading
    // checks the addresses.
    if (windowSystemOptionsAllowed)
        return result;
    for (const QString& argument : parser.positionalArguments()) {
        // The scheme decides whose an address is; call-back addresses need not be valid beyond it
        // ("wx...://platformId=wechat" has no valid host).
        const QUrl url(argument);
        if (url.scheme().isEmpty()) {
            result.m_action = Action::Error;
            result.m_error = QCoreApplication::translate("CommandLine", "'%1' is not an address.").arg(argument);
            return result;
        }
        result.m_urls.append(url);
    }
    return result;
}

QString CommandLine::helpText()
{
    QCommandLineParser parser;
    declareOptions(parser);
    return parser.helpText();
}

QString CommandLine::versionText()
{
    return QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n';
}
