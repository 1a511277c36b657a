#pragma once

#include <QObject>
#include <QString>

// Watches whether a named host can be reached, and over which kind of link. The status is
// 0 (not reachable), 1 (reachable over Wi-Fi or a wired network) or 2 (reachable over a cellular
// network). Once the notifier runs, each new report posts changedNotification through the
// default NotificationCenter with the monitor as its sender.
//
// The status comes from a name lookup of the host and the device's network (NetworkState): a name
// that does not resolve, or no network for a host that is not on this machine, is "not
// reachable"; a cellular network gives 2, any other 1. The system's network information (when
// it offers one) tells when to look again. The setting forcedStatusSetting ("0", "1" or "2")
// fixes the status instead (demos, tests), and setStatus() reports a status by hand.
class HostReachability : public QObject
{
    Q_OBJECT
public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    static const QString changedNotification;
    static const QString forcedStatusSetting;
    // The status the setting fixes, or -1 when it fixes none (missing, or not 0, 1 or 2).
    static int forcedStatus();

    static HostReachability* reachabilityWithHostName(const QString& hostName, QObject* parent = nullptr);
    explicit HostReachability(const QString& hostName, QObject* parent = nullptr);
    ~HostReachability() override;

    QString hostName() const { return m_hostName; }

    // Starts reporting: the first status is posted once it is known (on a later turn of the
    // event loop), later ones whenever the network changes. True when running.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_notifying; }

    // The last known status; NotReachable until the first report.
    int currentReachabilityStatus() const { return m_status; }

    // Reports status as if the network had just changed: it becomes the current status and, while
    // the notifier runs, the notification is posted, even when the status stays the same (the
    // system may report several times without a change of status). Values outside 0 to 2 count
    // as 0.
    void setStatus(int status);

private:
    void evaluate();

    QString m_hostName;
    int m_status = NotReachable;
    bool m_notifying = false;
    bool m_known = false;
    quint64 m_lookupSerial = 0;  // only the newest lookup's answer counts
    QMetaObject::Connection m_reachabilityConnection;
    QMetaObject::Connection m_mediumConnection;
};
