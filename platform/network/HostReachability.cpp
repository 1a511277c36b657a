/*
 * Turns a lookup of the host's name and the device's network medium into a reachability status,
 * and posts it while the notifier runs. startNotifier connects the system's network-information
 * signals to evaluate (unless the setting forces a status) and schedules a first evaluate. Each
 * evaluate either applies the forced status or starts an asynchronous lookup. The lookup's answer
 * counts only while it is still the newest one and the notifier still runs. stopNotifier raises
 * the serial so that answers already in flight are dropped.
 */
#include "network/HostReachability.h"

#include "base/NotificationCenter.h"
#include "base/Settings.h"
#include "network/NetworkState.h"
#include "time/Timer.h"

#include <QHostInfo>
#include <QNetworkInformation>
#include <QPointer>

#include <algorithm>

const QString HostReachability::changedNotification = QStringLiteral("kNetworkReachabilityChangedNotification");
const QString HostReachability::forcedStatusSetting = QStringLiteral("ReachabilityStatus");

HostReachability* HostReachability::reachabilityWithHostName(const QString& hostName, QObject* parent)
{
    return new HostReachability(hostName, parent);
}

HostReachability::HostReachability(const QString& hostName, QObject* parent)
    : QObject(parent)
    , m_hostName(hostName)
{
}

HostReachability::~HostReachability()
{
    stopNotifier();
}

int HostReachability::forcedStatus()
{
    // Only the exact texts 0, 1 and 2 count once spaces are trimmed: " 2 " gives 2, while "02" or
    // "3" gives -1.
    const QString text = Settings::instance().value(forcedStatusSetting).trimmed();
    if (text == "0" || text == "1" || text == "2")
        return text.toInt();
    return -1;
}

bool HostReachability::startNotifier()
{
    if (m_notifying)
        return true;
    m_notifying = true;
    // With a forced status no signal is connected, so the forced value is applied only by the
    // first scheduled evaluate.
    if (forcedStatus() < 0) {
        if (QNetworkInformation* info = NetworkState::information()) {
            m_reachabilityConnection = connect(info, &QNetworkInformation::reachabilityChanged,
                                               this, &HostReachability::evaluate);
            m_mediumConnection = connect(info, &QNetworkInformation::transportMediumChanged,
                                         this, &HostReachability::evaluate);
        }
    }
    // The first report comes on a later turn, as the system's first answer does.
    after(0, this, [this] { evaluate(); });
    return true;
}

void HostReachability::stopNotifier()
{
    m_notifying = false;
    disconnect(m_reachabilityConnection);
    disconnect(m_mediumConnection);
    // Raising the serial makes any lookup still in flight fail its serial check, so its answer is
    // ignored.
    ++m_lookupSerial;
}

void HostReachability::setStatus(int status)
{
    // Any value other than 1 or 2 becomes NotReachable: 5 gives 0, and so does -1.
    m_status = (status == ReachableViaWiFi || status == ReachableViaWWAN) ? status : NotReachable;
    // m_known lets evaluate post its first result even when that result equals the initial
    // NotReachable.
    m_known = true;
    if (m_notifying)
        NotificationCenter::defaultCenter().post(changedNotification, this);
}

void HostReachability::evaluate()
{
    if (!m_notifying)
        return;
    const int forced = forcedStatus();
    if (forced >= 0) {
        setStatus(forced);
        return;
    }
    const quint64 serial = ++m_lookupSerial;
    // self becomes null if the monitor is deleted before the lookup answers.
    QPointer<HostReachability> self(this);
    QHostInfo::lookupHost(m_hostName, this, [self, serial](const QHostInfo& host) {
        if (!self || serial != self->m_lookupSerial || !self->m_notifying)
            return;
        int status = NotReachable;
        if (host.error() == QHostInfo::NoError && !host.addresses().isEmpty()) {
            const auto addresses = host.addresses();
            // Checked only on a non-empty list, so a host whose addresses are all loopback counts
            // as reachable over Wi-Fi, even with no network at all.
            const bool loopback = std::all_of(addresses.begin(), addresses.end(),
                                              [](const QHostAddress& a) { return a.isLoopback(); });
            // A loopback host needs no network; any other needs a connection.
            const NetworkState::Medium medium = NetworkState::current().medium;
            if (loopback)
                status = ReachableViaWiFi;
            else if (medium == NetworkState::Medium::Cellular)
                status = ReachableViaWWAN;
            else if (medium != NetworkState::Medium::None)
                status = ReachableViaWiFi;
        }
        // Lookups post only a change, or the first status; setStatus by hand posts every time.
        if (!self->m_known || status != self->m_status)
            self->setStatus(status);
    });
}
