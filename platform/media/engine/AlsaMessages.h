#pragma once

// What the ALSA sound library writes about its errors (no sound card, a device it cannot open, a
// configuration it cannot read) goes to the program's log under the category "alsa" instead of
// straight to standard error: it shows only while the program's debug lines are on, each message
// on one line and cut like any other outside text.
class AlsaMessages
{
public:
    AlsaMessages() = delete;

    // Takes the library's messages for the whole process; the first call counts, later ones do
    // nothing. Call before the library is used (before an engine starts).
    static void routeToLog();
};
