#include "media/proxy/AddressScope.h"

#include <algorithm>
#include <utility>

namespace {

// Ranges no server on the internet is reached at (besides loopback): private use, carrier-grade
// NAT, link-local, protocol assignments, documentation, benchmarking, multicast and reserved.
const std::pair<const char*, int> kPrivate4[] = {
    {"10.0.0.0", 8},     {"100.64.0.0", 10},   {"169.254.0.0", 16},
    {"172.16.0.0", 12},  {"192.0.0.0", 24},   {"192.0.2.0", 24},    {"192.168.0.0", 16},
    {"198.18.0.0", 15},  {"198.51.100.0", 24}, {"203.0.113.0", 24}, {"224.0.0.0", 3},
};
// Unique local, link-local, site-local, documentation, multicast.
const std::pair<const char*, int> kPrivate6[] = {
    {"fc00::", 7}, {"fe80::", 10}, {"fec0::", 10}, {"2001:db8::", 32}, {"ff00::", 8},
};

bool inAny(const QHostAddress& address, const auto& ranges)
{
    return std::any_of(std::begin(ranges), std::end(ranges), [&](const auto& range) {
        return address.isInSubnet(QHostAddress(QString::fromLatin1(range.first)), range.second);
    });
}

}  // namespace

AddressScope::Kind AddressScope::of(const QHostAddress& given)
{
    QHostAddress address = given;
    // An IPv4 address written as IPv6 (::ffff:127.0.0.1) is that IPv4 address.
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        address = QHostAddress(ipv4);
    if (address.isNull())
        return Loopback;
    if (address.isLoopback())
        return Loopback;
    // A connection to "this network" (0.0.0.0/8) or to the unspecified address (::) is made, on
    // Linux, to the machine itself.
    if (address.protocol() == QAbstractSocket::IPv4Protocol ? address.isInSubnet(QHostAddress(QHostAddress::AnyIPv4), 8)
                                                            : address == QHostAddress(QHostAddress::AnyIPv6))
        return Loopback;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return inAny(address, kPrivate4) ? Private : Public;
    return inAny(address, kPrivate6) ? Private : Public;
}
