/*
 * Reports the device's network connection, read afresh from NetworkState::current() on each call,
 * in the several spellings callers expect (names, two-digit codes, radio technology), and keeps a
 * device identifier in the keychain. No state is shared between the queries, so each answer
 * reflects only the moment it is asked.
 */
#include "NetWorkTest.h"

#include "base/Log.h"
#include "network/NetworkState.h"
#include "storage/Keychain.h"

#include <QUuid>

namespace {

using Medium = NetworkState::Medium;
using Generation = NetworkState::Generation;

// Wi-Fi and wired count as local; cellular and every other medium do not.
bool isLocal(const NetworkState::Status& s)
{
    return s.medium == Medium::Wifi || s.medium == Medium::Ethernet;
}

} // namespace

// A connected cellular link of unknown generation, and any connected medium other than cellular,
// all report "WIFI".
QString NetWorkTest::GetNetWorkType()
{
    const NetworkState::Status s = NetworkState::current();
    if (!s.isConnected())
        return QStringLiteral("not");
    if (s.medium == Medium::Cellular) {
        switch (s.generation) {
        case Generation::G4: return QStringLiteral("4G");
        case Generation::G3: return QStringLiteral("3G");
        case Generation::G2: return QStringLiteral("2G");
        case Generation::Unknown: break;
        }
    }
    return QStringLiteral("WIFI");
}

// Codes: "05" disconnected, "01" local, "02" to "04" by cellular generation; a connected link
// matching none of these returns the fallback text.
QString NetWorkTest::NetWorkIsWhichTypeBackNumberStatue()
{
    const NetworkState::Status s = NetworkState::current();
    if (!s.isConnected())
        return QStringLiteral("05");
    if (isLocal(s))
        return QStringLiteral("01");
    if (s.medium == Medium::Cellular) {
        switch (s.generation) {
        case Generation::G2: return QStringLiteral("02");
        case Generation::G3: return QStringLiteral("03");
        case Generation::G4: return QStringLiteral("04");
        case Generation::Unknown: break;
        }
    }
    return QStringLiteral("飞行模式");
}

// Checks only medium and generation, not isConnected; any state no branch matches keeps the
// fallback text.
QString NetWorkTest::NetWorkIsWhichTypeBack2G3G4GWIFI()
{
    const NetworkState::Status s = NetworkState::current();
    QString answer = QStringLiteral("飞行模式");
    if (isLocal(s))
        answer = QStringLiteral("WIFI");
    else if (s.medium == Medium::Cellular && s.generation == Generation::G2)
        answer = QStringLiteral("2G");
    else if (s.medium == Medium::Cellular && s.generation == Generation::G3)
        answer = QStringLiteral("3G");
    else if (s.medium == Medium::Cellular && s.generation == Generation::G4)
        answer = QStringLiteral("4G");
    yLog() << "---:" + answer;
    return answer;
}

// Absent for every non-cellular medium and for an unknown cellular generation.
std::optional<QString> NetWorkTest::NetWorkIsWhichType()
{
    const NetworkState::Status s = NetworkState::current();
    if (s.medium != Medium::Cellular)
        return std::nullopt;
    switch (s.generation) {
    case Generation::G4: return QStringLiteral("LTE");
    case Generation::G3: return QStringLiteral("WCDMA");
    case Generation::G2: return QStringLiteral("Edge");
    case Generation::Unknown: break;
    }
    return std::nullopt;
}

bool NetWorkTest::NetWorkIsOK()
{
    const NetworkState::Status s = NetworkState::current();
    if (!s.isConnected()) {
        yLog() << "notReachable";
        return false;
    }
    // Any connected medium other than cellular is logged as "WIFI".
    yLog() << (s.medium == Medium::Cellular ? "3G" : "WIFI");
    return true;
}

QString NetWorkTest::GetDeviceUUID()
{
    const QString service = QString::fromLatin1(KeychainService);
    const QString account = QString::fromLatin1(KeychainAccount);
    // A stored but empty value counts as none and is replaced.
    if (const auto stored = Keychain::value(service, account); stored && !stored->isEmpty())
        return QString::fromUtf8(*stored);
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A refused write still returns the new identifier, so the next call creates a different one.
    if (!Keychain::setValue(service, account, identifier.toUtf8()))
        yWarn() << "device identifier not kept: the keychain refused the write";
    return identifier;
}
