#include "media/proxy/AddressScope.h"

#include <gtest/gtest.h>

#include <QHostAddress>

namespace {

struct ScopeCase
{
    const char* address;
    AddressScope::Kind scope;
};

// Makes gtest name a failing case by its address string rather than by the struct's raw bytes.
void PrintTo(const ScopeCase& c, std::ostream* out)
{
    *out << c.address;
}

class AddressScopeTest : public ::testing::TestWithParam<ScopeCase>
{
};

TEST_P(AddressScopeTest, TellsHowNearAnAddressLies)
{
    const QHostAddress address(QString::fromLatin1(GetParam().address));
    // A case string that fails to parse gives a null address, which would make the scope check
    // meaningless, so the test stops there instead.
    ASSERT_FALSE(address.isNull());
    EXPECT_EQ(AddressScope::of(address), GetParam().scope);
}

using Scope = AddressScope::Kind;
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressScopeTest,
    ::testing::Values(ScopeCase{"127.0.0.1", Scope::Loopback}, ScopeCase{"127.200.3.4", Scope::Loopback},
                      ScopeCase{"::1", Scope::Loopback}, ScopeCase{"::ffff:127.0.0.1", Scope::Loopback},
                      ScopeCase{"0.1.2.3", Scope::Loopback}, ScopeCase{"::ffff:0.0.0.0", Scope::Loopback},
                      ScopeCase{"10.1.2.3", Scope::Private}, ScopeCase{"172.16.0.1", Scope::Private},
                      ScopeCase{"172.31.255.255", Scope::Private}, ScopeCase{"192.168.1.1", Scope::Private},
                      ScopeCase{"169.254.169.254", Scope::Private}, ScopeCase{"100.64.0.1", Scope::Private},
                      ScopeCase{"0.0.0.0", Scope::Loopback}, ScopeCase{"224.0.0.1", Scope::Private},
                      ScopeCase{"255.255.255.255", Scope::Private}, ScopeCase{"::ffff:192.168.0.1", Scope::Private},
                      ScopeCase{"fd00::2", Scope::Private}, ScopeCase{"fe80::1", Scope::Private},
                      ScopeCase{"::", Scope::Loopback}, ScopeCase{"172.32.0.1", Scope::Public},
                      ScopeCase{"8.8.8.8", Scope::Public}, ScopeCase{"100.128.0.1", Scope::Public},
                      ScopeCase{"2001:4860::8888", Scope::Public}, ScopeCase{"::ffff:8.8.8.8", Scope::Public}),
    [](const auto& info) {
        std::string name = info.param.address;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A reader never steps nearer to the program; from the loopback address it goes anywhere.
TEST(AddressScopeStepTest, NeverNearerThanWhereTheReadingCameFrom)
{
    EXPECT_TRUE(AddressScope::stepAllowed(Scope::Loopback, Scope::Loopback));
    EXPECT_TRUE(AddressScope::stepAllowed(Scope::Loopback, Scope::Private));
    EXPECT_TRUE(AddressScope::stepAllowed(Scope::Loopback, Scope::Public));
    EXPECT_TRUE(AddressScope::stepAllowed(Scope::Private, Scope::Private));
    EXPECT_TRUE(AddressScope::stepAllowed(Scope::Private, Scope::Public));
    EXPECT_FALSE(AddressScope::stepAllowed(Scope::Private, Scope::Loopback));
    EXPECT_TRUE(AddressScope::stepAllowed(Scope::Public, Scope::Public));
    EXPECT_FALSE(AddressScope::stepAllowed(Scope::Public, Scope::Private));
    EXPECT_FALSE(AddressScope::stepAllowed(Scope::Public, Scope::Loopback));
}

}  // namespace
