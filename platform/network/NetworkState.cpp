/*
 * Answers NetworkState's queries from the "NetworkType" setting, the platform's network
 * information, or a scan of the interfaces. current takes the forced status from fromName and
 * falls back to detect. detect trusts the backend's reachability and medium. When there is no
 * backend, when reachability is Unknown, or when no medium is named, it ranks the interfaces
 * instead. information loads the backend once per process.
 */
#include "network/NetworkState.h"

#include "base/Settings.h"

#include <QNetworkAddressEntry>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace {

// The best connected interface: Wi-Fi before wired before anything else.
NetworkState::Medium mediumFromInterfaces()
{
    NetworkState::Medium best = NetworkState::Medium::None;
    // Ranks: Wifi 3, Ethernet 2, Other 1, None 0. Because the comparison below is strict, the
    // first interface of equal rank wins, and a Wi-Fi interface beats a wired one in either order.
    auto rank = [](NetworkState::Medium m) {
        switch (m) {
        case NetworkState::Medium::Wifi: return 3;
        case NetworkState::Medium::Ethernet: return 2;
        case NetworkState::Medium::None: return 0;
        default: return 1;
        }
    };
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        // Interfaces that are down, not running or loopback are skipped.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        bool hasAddress = false;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // An interface counts only with an address that is not loopback, link-local or null;
            // one holding only a 169.254 or fe80 address is skipped.
            if (!ip.isLoopback() && !ip.isLinkLocal() && !ip.isNull())
                hasAddress = true;
        }
        if (!hasAddress)
            continue;
        // Types other than Wi-Fi and Ethernet become Other, so the scan never yields Cellular.
        NetworkState::Medium m = NetworkState::Medium::Other;
        switch (iface.type()) {
        case QNetworkInterface::Wifi: m = NetworkState::Medium::Wifi; break;
        case QNetworkInterface::Ethernet: m = NetworkState::Medium::Ethernet; break;
        default: break;
        }
        if (rank(m) > rank(best))
            best = m;
    }
    return best;
}

} // namespace

std::optional<NetworkState::Status> NetworkState::fromName(const QString& name)
{
    // Trimmed and lowercased, so " 4G " names Cellular with G4.
    const QString n = name.trimmed().toLower();
    if (n == u"none")
        return Status{Medium::None, Generation::Unknown};
    if (n == u"wifi")
        return Status{Medium::Wifi, Generation::Unknown};
    if (n == u"ethernet")
        return Status{Medium::Ethernet, Generation::Unknown};
    if (n == u"cellular")
        return Status{Medium::Cellular, Generation::Unknown};
    if (n == u"2g")
        return Status{Medium::Cellular, Generation::G2};
    if (n == u"3g")
        return Status{Medium::Cellular, Generation::G3};
    if (n == u"4g")
        return Status{Medium::Cellular, Generation::G4};
    return std::nullopt;
}

NetworkState::Status NetworkState::current()
{
    if (const auto forced = fromName(Settings::instance().value(QStringLiteral("NetworkType"))))
        return *forced;
    return detect();
}

NetworkState::Status NetworkState::detect()
{
    if (QNetworkInformation* info = information()) {
        const auto reachability = info->reachability();
        if (reachability == QNetworkInformation::Reachability::Disconnected)
            return {};
        // Unknown reachability falls through to the plain interface scan below.
        if (reachability != QNetworkInformation::Reachability::Unknown) {
            switch (info->transportMedium()) {
            case QNetworkInformation::TransportMedium::WiFi: return {Medium::Wifi, Generation::Unknown};
            case QNetworkInformation::TransportMedium::Ethernet: return {Medium::Ethernet, Generation::Unknown};
            case QNetworkInformation::TransportMedium::Cellular: return {Medium::Cellular, Generation::Unknown};
            default: {
                // Connected, medium not reported: the interfaces tell.
                const Medium m = mediumFromInterfaces();
                // The backend says connected, so finding no interface still yields Other; this
                // keeps isConnected true.
                return {m == Medium::None ? Medium::Other : m, Generation::Unknown};
            }
            }
        }
    }
    return {mediumFromInterfaces(), Generation::Unknown};
}

QNetworkInformation* NetworkState::information()
{
    // Loaded once; a missing backend leaves the interface scan as the only source.
    static bool tried = false;
    if (!tried) {
        // Set before loading, so a failed load is not retried; later calls only ask instance(),
        // which stays null.
        tried = true;
        QNetworkInformation::loadDefaultBackend();
    }
    return QNetworkInformation::instance();
}
