#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// How near to the program a server's address lies: on this machine (loopback), on a network of
// its own (private: the local network, link-local, carrier-grade NAT, and the ranges that are
// not reached over the internet), or anywhere else (public).
//
// What a server sends may name or redirect to any address. A reader that has come from an
// address never takes a step nearer to the program: from a public server it reads no private or
// loopback address, from a private one no loopback address, so a remote server cannot make the
// program send requests to the services of the user's own machine or network. A reader that
// starts on the loopback address (a local back end) may go anywhere.
class AddressScope
{
public:
    enum Kind { Loopback, Private, Public };  // nearest first

    AddressScope() = delete;

    static Kind of(const QHostAddress& address);
    // The nearest scope of a name's addresses (a name that resolves to 127.0.0.1 and to a public
    // address is a loopback one); Loopback for none.
    static Kind nearestOf(const QList<QHostAddress>& addresses);
    // Whether a reader at from may read an address at to.
    static bool stepAllowed(Kind from, Kind to) { return to >= from; }

    // The scope of host, a name or an address: done(scope) runs on context's thread, or
    // done(nullopt) when the name is not found; for an address, at once. A name is looked up
    // through Qt's host cache, which the network manager then connects with (an answer stays
    // there a minute), so that the address checked is the address connected.
    static void lookUp(const QString& host, QObject* context, std::function<void(std::optional<Kind>)> done);
};
