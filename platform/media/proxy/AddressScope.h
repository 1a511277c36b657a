#pragma once

#include <QHostAddress>

// How near to the program a server's address lies: on this machine (loopback), on a network of
// its own (private: the local network, link-local, carrier-grade NAT, and the ranges that are
// not reached over the internet), or anywhere else (public).
//
// What a server sends may name or redirect to any address. A reader that has come from an
// address never takes a step nearer to the program: from a public server it reads no private or
// loopback address, from a private one no loopback address, so a remote server cannot make the
// program send requests to the services of the user's own machine or network. A reader that
// starts on the loopback address (a local back end) may go anywhere. What is checked is the
// address a connection is made to (see UpstreamReply), so a name counts as what it resolves to.
class AddressScope
{
public:
    enum Kind { Loopback, Private, Public };  // nearest first

    AddressScope() = delete;

    static Kind of(const QHostAddress& address);
    // Whether a reader at from may read an address at to.
    static bool stepAllowed(Kind from, Kind to) { return to >= from; }
};
