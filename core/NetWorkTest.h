#pragma once

#include <QString>

#include <optional>

// Small questions about the device's network and identity, answered from the platform's network
// state (platform/network/NetworkState: the setting "NetworkType" can force it) and the keychain.
// Ethernet counts as Wi-Fi; a cellular connection of unknown generation reads as Wi-Fi for the
// type text, as the connection then has no radio generation to report.
class NetWorkTest
{
public:
    // "WIFI", "4G", "3G", "2G" or "not" (no usable network).
    static QString GetNetWorkType();
    // "01" Wi-Fi, "02" 2G, "03" 3G, "04" 4G, "05" none, "飞行模式" for a connection whose kind has
    // no code.
    static QString NetWorkIsWhichTypeBackNumberStatue();
    // "2G", "3G", "4G", "WIFI", or "飞行模式" for anything else (no network included).
    static QString NetWorkIsWhichTypeBack2G3G4GWIFI();
    // Name of the cellular radio technology ("LTE", "WCDMA", "Edge"), absent when not on a
    // cellular connection of known generation.
    static std::optional<QString> NetWorkIsWhichType();
    // Whether the network is up; never waits.
    static bool NetWorkIsOK();
    // The device identifier: kept in the keychain item "YROapp" of "com.ferovaTest.Yarro" once
    // made (36 characters, upper-case hex in groups of 8-4-4-4-12), the same on every call and
    // launch until the item is removed. When the keychain refuses the write, this call's new
    // identifier is answered and the next call tries again.
    static QString GetDeviceUUID();

    static constexpr const char* KeychainService = "com.ferovaTest.Yarro";
    static constexpr const char* KeychainAccount = "YROapp";
};
