/*
 * Checks CommandLine::parse against a table of argument lists. Each row gives the arguments typed
 * after the program name and whether the window system's options may still be present. It also
 * gives the action, settings path, address schemes, error text and verbose flag expected from the
 * result. The program name is prepended before parsing, so the table holds only what a user types.
 */
#include "base/CommandLine.h"

#include <gtest/gtest.h>

namespace {
using Action = CommandLine::Action;

// One row of the table: after the arguments and the flag come the expected results, and verbose
// defaults to false so only rows that turn it on need a seventh value.
struct LineCase
{
    QStringList arguments;
    bool windowSystemOptionsAllowed;
    Action action;
    QString configPath;
    QStringList schemes; // of the addresses, in order
    QString error;
    bool verbose = false;
};
} // namespace

TEST(CommandLineTest, ActionsSettingsFileAndAddresses)
{
    // A help request wins even beside an unknown option, and --config takes its value either as
    // the next argument or after '='. A single-dash long option such as -verbose is accepted. With
    // the flag false, '-platform' is just an unknown option; with it true, '-platform offscreen',
    // '-reverse' and '--style=...' are passed over. Several unknown options give one combined
    // message.
    const LineCase cases[] = {
        {{}, false, Action::Run, {}, {}, {}},
        {{"--help"}, false, Action::Help, {}, {}, {}},
        {{"-h", "--bogus"}, false, Action::Help, {}, {}, {}},
        {{"--help-all"}, false, Action::Help, {}, {}, {}},
        {{"--version"}, false, Action::Version, {}, {}, {}},
        {{"-v"}, false, Action::Version, {}, {}, {}},
        {{"--config", "/a.conf"}, false, Action::Run, "/a.conf", {}, {}},
        {{"--config=/b.conf"}, false, Action::Run, "/b.conf", {}, {}},
        {{"--config", "/a.conf", "--desktop-entry"}, false, Action::DesktopEntry, "/a.conf", {}, {}},
        {{"--verbose"}, false, Action::Run, {}, {}, {}, true},
        {{"--verbose", "--desktop-entry"}, false, Action::DesktopEntry, {}, {}, {}, true},
        {{"-verbose", "tencent1://x"}, false, Action::Run, {}, {"tencent1"}, {}, true},
        {{"--verbose=yes"}, false, Action::Error, {}, {}, "Unexpected value after '--verbose'."},
        {{"wx5e1a7b9c04d2f36e://platformId=wechat", "tencent1://x"}, false, Action::Run, {},
         {"wx5e1a7b9c04d2f36e", "tencent1"}, {}},
        {{"--config"}, false, Action::Error, {}, {}, "Missing value after '--config'."},
        {{"--config="}, false, Action::Error, {}, {}, "--config needs a file name."},
        {{"--bogus"}, false, Action::Error, {}, {}, "Unknown option 'bogus'."},
        {{"-platform", "offscreen"}, false, Action::Error, {}, {}, "Unknown option 'platform'."},
        {{"plainword"}, false, Action::Error, {}, {}, "'plainword' is not an address."},
        {{"/tmp/x"}, false, Action::Error, {}, {}, "'/tmp/x' is not an address."},
        // Before the application object has taken the window system's options away.
        {{"-platform", "offscreen", "--config", "/a.conf"}, true, Action::Run, "/a.conf", {}, {}},
        {{"-reverse", "--style=fusion"}, true, Action::Run, {}, {}, {}},
        {{"-platform", "offscreen", "--verbose"}, true, Action::Run, {}, {}, {}, true},
        {{"-reverse", "--bogus"}, true, Action::Error, {}, {}, "Unknown option 'bogus'."},
        {{"-platform", "offscreen", "-x", "--y"}, true, Action::Error, {}, {}, "Unknown options: x, y."},
        {{"--bogus"}, true, Action::Error, {}, {}, "Unknown option 'bogus'."},
        {{"--config"}, true, Action::Error, {}, {}, "Missing value after '--config'."},
    };
    for (const LineCase& c : cases) {
        // The trace names the arguments and marks rows parsed with window-system options allowed,
        // so a failure shows which row it came from.
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.windowSystemOptionsAllowed ? " (first reading)" : ""));
        // With no arguments the result is Run with no error, so the leading "yarro" is never taken
        // for an address.
        const CommandLine line = CommandLine::parse(QStringList{"yarro"} + c.arguments, c.windowSystemOptionsAllowed);
        EXPECT_EQ(line.action(), c.action);
        EXPECT_EQ(line.configPath(), c.configPath);
        QStringList schemes;
        for (const QUrl& url : line.urls())
            schemes << url.scheme();
        EXPECT_EQ(schemes, c.schemes);
        EXPECT_EQ(line.error(), c.error);
        EXPECT_EQ(line.verbose(), c.verbose);
    }
}
