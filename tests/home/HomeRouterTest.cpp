/*
 * Checks with a table of cases that HomeRouter::webPageAddress gives an address only for an http
 * or https link, in either letter case, with something after the scheme, once surrounding spaces
 * and tabs are trimmed. Any other link, or no link, gives none.
 */
#include "HomeRouter.h"

#include <gtest/gtest.h>

namespace {

TEST(HomeRouterTest, AWebPageOpensOnlyAtAnHttpOrHttpsAddress)
{
    struct Case
    {
        std::optional<QString> link;
        std::optional<QString> address;
    } cases[] = {
        {" \thttp://portal.example/event.action?id=7\t ", "http://portal.example/event.action?id=7"},
        {"https://portal.example/", "https://portal.example/"},
        {"HTTP://portal.example/a", "HTTP://portal.example/a"},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://portal.example/a", std::nullopt},
        {"yarro://home", std::nullopt},
        {"http://", std::nullopt},
        {"portal.example/event", std::nullopt},
        {"\nhttp://portal.example/", std::nullopt}, // only spaces and tabs are trimmed
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace names the failing case, and an absent link shows as "(none)".
        SCOPED_TRACE(c.link.value_or("(none)").toStdString());
        EXPECT_EQ(HomeRouter::webPageAddress(c.link), c.address);
    }
}

} // namespace
