#pragma once

#include <QLoggingCategory>
#include <QString>

class QJsonValue;

// The program's log lines, to standard error. Nothing secret goes here.
//
// Debug lines (yLog) are off unless asked for: --verbose (Log::setVerbose), or the usual logging
// rules (QT_LOGGING_RULES, qtlogging.ini) with "yarro.debug=true". Lines written every second
// while something plays (yTick) are in a category of their own, "yarro.tick", which stays off
// even then and is turned on only by its own rule ("yarro.tick.debug=true"). Warnings (yWarn)
// are always shown and are kept for what the user can do something about: a back end that does
// not answer, a setting or an installation that cannot work, a folder that cannot be written.
//
// What the libraries write through Qt's logging (Qt itself, the image decoders, the browser
// engine) is chatter to the user: with the program's handler installed it goes to standard error
// only while the program's debug lines are on, each message cut like any outside text. So does
// what a picture's decoder writes to standard error by itself (LibraryOutput).
Q_DECLARE_LOGGING_CATEGORY(lcYarro)
Q_DECLARE_LOGGING_CATEGORY(lcYarroTick)

#define yLog() qCDebug(lcYarro).noquote()
#define yTick() qCDebug(lcYarroTick).noquote()
#define yWarn() qCWarning(lcYarro).noquote()

class Log
{
public:
    // Turns the debug lines of "yarro" on or off. Rules from the environment (QT_LOGGING_RULES)
    // still decide over this.
    static void setVerbose(bool on);

    // Installs the program's handler of log messages, and takes what the C libraries write to
    // standard error where LibraryOutput says; called first thing in main.
    static void installMessageHandler();
    // The line the handler writes for a message (without its line break), or an empty text when
    // it writes nothing: the program's own messages (categories "yarro" and "yarro.*") as Qt
    // formats them, a fatal one whatever its category, anything else only while the debug lines of
    // "yarro" are on and then cut (excerpt).
    static QString handledLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // The longest text a log line carries of a reply or of any other outside text, in characters.
    static constexpr qsizetype excerptLength = 160;

    // Text as it goes into a log line: on one line (line breaks and other control characters
    // become spaces) and, when longer than excerptLength, its start followed by "… (N characters)".
    static QString excerpt(const QString& text);
    // A reply (an object or an array) as compact JSON, cut the same way; "(none)" for anything else.
    static QString excerpt(const QJsonValue& reply);
};
