/*
 * Checks that NetWorkTest's network queries follow the state forced through the "NetworkType"
 * setting, and that its device identifier is made once and then kept in the keychain. A table maps
 * each forced value to the answers expected from the NetWorkTest and NetWorkRequest queries.
 * Values the reader does not know fall back to the detected device state. The identifier tests
 * store, blank and remove the keychain item directly, and block storage by placing the data root
 * under a plain file.
 */
#include "NetWorkTest.h"

#include "NetWorkRequest.h"
#include "YarroTest.h"
#include "network/NetworkState.h"
#include "storage/Keychain.h"
#include "storage/Storage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

class NetWorkTestNetworkTypeTest : public YarroTest
{
};

// One row per forced setting, giving the answer each query should return for it.
struct TypeCase
{
    // Written to the "NetworkType" setting; case and surrounding blanks are ignored.
    const char* forced;
    const char* type;
    const char* code;
    const char* typeOrAirplane;
    // Empty whenever no cellular generation is known: wifi, ethernet, bare cellular and none.
    std::optional<QString> technology;
    // Expected from both NetWorkTest::NetWorkIsOK and NetWorkRequest::isHaveNetWork; false only
    // for "none".
    bool ok;
    // True only for the wifi and ethernet rows, so a cellular connection is reachable but not
    // local.
    bool local;  // NetWorkRequest::NetWorkIsOK
};

TEST_F(NetWorkTestNetworkTypeTest, AnswersFromTheNetworkState)
{
    // "ethernet" is answered exactly like "wifi", so these queries have no separate wired type.
    const TypeCase cases[] = {
        {"wifi", "WIFI", "01", "WIFI", std::nullopt, true, true},
        {"ethernet", "WIFI", "01", "WIFI", std::nullopt, true, true},
        {"4g", "4G", "04", "4G", QStringLiteral("LTE"), true, false},
        {"3G", "3G", "03", "3G", QStringLiteral("WCDMA"), true, false},
        {"2g", "2G", "02", "2G", QStringLiteral("Edge"), true, false},
        // Cellular without a known generation: nothing narrows the type, and it has no code.
        {"cellular", "WIFI", "飞行模式", "飞行模式", std::nullopt, true, false},
        {"none", "not", "05", "飞行模式", std::nullopt, false, false},
    };
    for (const TypeCase& c : cases) {
        // Tags each failure with the forced value, since all rows share one test.
        SCOPED_TRACE(c.forced);
        setSetting("NetworkType", c.forced);
        EXPECT_EQ(NetWorkTest::GetNetWorkType(), QString::fromUtf8(c.type));
        EXPECT_EQ(NetWorkTest::NetWorkIsWhichTypeBackNumberStatue(), QString::fromUtf8(c.code));
        EXPECT_EQ(NetWorkTest::NetWorkIsWhichTypeBack2G3G4GWIFI(), QString::fromUtf8(c.typeOrAirplane));
        EXPECT_EQ(NetWorkTest::NetWorkIsWhichType(), c.technology);
        EXPECT_EQ(NetWorkTest::NetWorkIsOK(), c.ok);
        EXPECT_EQ(NetWorkRequest::isHaveNetWork(), c.ok);
        EXPECT_EQ(NetWorkRequest::NetWorkIsOK(), c.local);
    }
}

TEST_F(NetWorkTestNetworkTypeTest, AnEmptyOrUnknownSettingLeavesTheAnswerToTheDevice)
{
    // Read once before the loop, so the test relies on detection giving the same answer on every
    // call.
    const NetworkState::Status detected = NetworkState::detect();
    for (const char* value : {"", "  ", "auto", "5g", "wi-fi"}) {
        SCOPED_TRACE(value);
        setSetting("NetworkType", value);
        EXPECT_EQ(NetworkState::current(), detected);
        // Only connectedness is compared, because the exact type depends on the device running the
        // test.
        EXPECT_EQ(NetWorkTest::GetNetWorkType() == "not", !detected.isConnected());
        EXPECT_EQ(NetWorkRequest::isHaveNetWork(), detected.isConnected());
    }
    // Names are read without regard to case or blanks around them.
    setSetting("NetworkType", " WiFi ");
    // A forced medium carries no generation, so the generation stays Unknown.
    EXPECT_EQ(NetworkState::current(), (NetworkState::Status{NetworkState::Medium::Wifi, NetworkState::Generation::Unknown}));
    setSetting("NetworkType", "NONE");
    EXPECT_EQ(NetWorkTest::GetNetWorkType(), QStringLiteral("not"));
}

class NetWorkTestDeviceIdTest : public YarroTest
{
};

TEST_F(NetWorkTestDeviceIdTest, MadeOnceAndKeptInTheKeychain)
{
    const QString first = NetWorkTest::GetDeviceUUID();
    // Uppercase hex in groups of 8-4-4-4-12, 36 characters in all.
    static const QRegularExpression format("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(format.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(NetWorkTest::GetDeviceUUID(), first);
    // The keychain holds the identifier as UTF-8 bytes.
    EXPECT_EQ(Keychain::value("com.ferovaTest.Yarro", "YROapp"), first.toUtf8());

    // A stored identifier is answered as it stands; an empty one counts as none.
    ASSERT_TRUE(Keychain::setValue("com.ferovaTest.Yarro", "YROapp", "STORED-ID"));
    // A stored value is not checked against the format.
    EXPECT_EQ(NetWorkTest::GetDeviceUUID(), QStringLiteral("STORED-ID"));
    ASSERT_TRUE(Keychain::setValue("com.ferovaTest.Yarro", "YROapp", ""));
    // A blanked item is treated as missing, so a new identifier is made and stored, and the next
    // call returns it.
    const QString renewed = NetWorkTest::GetDeviceUUID();
    EXPECT_TRUE(format.match(renewed).hasMatch());
    EXPECT_EQ(NetWorkTest::GetDeviceUUID(), renewed);

    // Only removing the item changes it.
    ASSERT_TRUE(Keychain::remove("com.ferovaTest.Yarro", "YROapp"));
    const QString fresh = NetWorkTest::GetDeviceUUID();
    EXPECT_NE(fresh, renewed);
    EXPECT_EQ(NetWorkTest::GetDeviceUUID(), fresh);
}

TEST_F(NetWorkTestDeviceIdTest, AKeychainThatRefusesTheWriteStillGivesAnIdentifierAndIsTriedAgain)
{
    // A data root below a plain file cannot be created, not even by root.
    const QString blocker = dataRoot() + "-blocker";
    // An empty regular file at this path makes creating any directory beneath it fail.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Kept so the real root can be restored for the second half of the test.
    const QString home = Storage::root();
    Storage::setRoot(blocker + "/home");
    const QString a = NetWorkTest::GetDeviceUUID();
    const QString b = NetWorkTest::GetDeviceUUID();
    EXPECT_EQ(a.size(), 36);
    EXPECT_NE(a, b);  // nothing was kept, so each call makes its own

    // With the root restored the keychain write succeeds, so two calls in a row agree again.
    Storage::setRoot(home);
    const QString kept = NetWorkTest::GetDeviceUUID();
    EXPECT_EQ(NetWorkTest::GetDeviceUUID(), kept);
    QFile::remove(blocker);
}

} // namespace
