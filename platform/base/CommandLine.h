#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The program's command line: --help, --version, --config FILE, --desktop-entry, --verbose, and the
// addresses other programs open it with (any argument that is not an option). The program's name
// and version are the application's (QCoreApplication::applicationName/applicationVersion).
class CommandLine
{
public:
    enum class Action {
        Run,          // start the program
        Help,         // print helpText() and stop
        Version,      // print versionText() and stop
        DesktopEntry, // print the desktop entry and stop
        Error,        // print error() and stop with exit code 2
    };

    // Reads arguments (the first is the program). With windowSystemOptionsAllowed (before the
    // application object has taken its own options away), Qt's window-system options are passed
    // over, and arguments are not checked as addresses (the values of those options cannot be
    // told from them); every other unknown option is an error.
    static CommandLine parse(const QStringList& arguments, bool windowSystemOptionsAllowed = false);

    Action action() const { return m_action; }
    // The settings file given with --config, or empty.
    QString configPath() const { return m_configPath; }
    // --verbose: the program's debug lines go to standard error too.
    bool verbose() const { return m_verbose; }
    // The arguments that are not options, each an address with a scheme, in order.
    QList<QUrl> urls() const { return m_urls; }
    // What went wrong, for Action::Error.
    QString error() const { return m_error; }

    static QString helpText();
    static QString versionText();

    // Exit status of a command line that cannot be used (a bad option, a settings file that is
    // missing, a setting that cannot work).
    static constexpr int usageExitCode = 2;

private:
    Action m_action = Action::Run;
    QString m_configPath;
    bool m_verbose = false;
    QList<QUrl> m_urls;
    QString m_error;
};
