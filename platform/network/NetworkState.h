#pragma once

#include <QString>

#include <optional>

class QNetworkInformation;

// What network the device is on: the medium of its connection and, for a cellular one, the radio
// generation when it is known. Read from the platform's network information (QNetworkInformation)
// when a backend is available, else from the state of the network interfaces. The setting
// "NetworkType" forces the answer: "none", "wifi", "ethernet", "cellular", "2g", "3g" or "4g"
// (any case); empty or any other value means detect. Answers at once; never waits on the network.
class NetworkState
{
public:
    enum class Medium { None, Wifi, Ethernet, Cellular, Other };
    enum class Generation { Unknown, G2, G3, G4 };

    struct Status
    {
        Medium medium = Medium::None;
        Generation generation = Generation::Unknown;  // cellular only

        bool isConnected() const { return medium != Medium::None; }
        bool operator==(const Status&) const = default;
    };

    // The forced status when the setting names one, else the detected one.
    static Status current();
    // What the platform reports, ignoring the setting.
    static Status detect();
    // The status a setting value names; absent for the empty text and unknown names.
    static std::optional<Status> fromName(const QString& name);
    // The platform's network information, its backend loaded on the first call; null where there
    // is no backend.
    static QNetworkInformation* information();
};
