#pragma once

#include <QtGlobal>

// The longest an HTTP request of the program may take, from its sending to the last byte of its
// reply, however slowly the reply trickles in: the same for every request (service replies and
// pictures alike), so that no peer can hold one open for ever.
class RequestDeadline
{
public:
    // The setting "RequestDeadlineSeconds" in milliseconds; defaultSeconds when it is unset or
    // not a positive whole number. A larger figure is held to what the clock's timers can count.
    static qint64 milliseconds();
    // Five minutes: many times what the services' replies take, even over a slow mobile link.
    static constexpr qint64 defaultSeconds = 300;
};
