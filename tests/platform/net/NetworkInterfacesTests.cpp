#include "platform/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(NetworkInterfaces, ListsTheLoopbackInterface) {
    const std::vector<platform::net::NetworkInterface> interfaces = platform::net::ReadNetworkInterfaces();
    const auto loopback = std::find_if(interfaces.begin(), interfaces.end(),
                                       [](const platform::net::NetworkInterface& entry) { return entry.name == "lo"; });
    ASSERT_NE(loopback, interfaces.end());
    EXPECT_NE(loopback->flags & IFF_LOOPBACK, 0u);
    EXPECT_EQ(loopback->index, if_nametoindex("lo"));
    ASSERT_TRUE(loopback->hasIPv4);
    EXPECT_EQ(loopback->address, 0x7F000001u);
    EXPECT_EQ(loopback->netmask, 0xFF000000u);
}

TEST(NetworkInterfaces, PrimaryAliasStandsForTheChosenInterface) {
    platform::net::SetPrimaryInterfaceName("lo");
    EXPECT_EQ(platform::net::InterfaceNameToIndex(platform::net::kPrimaryInterfaceAlias), if_nametoindex("lo"));
    uint8_t address[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(platform::net::ReadLinkAddress(if_nametoindex("lo"), address));
    EXPECT_EQ(std::count(address, address + 6, 0), 6);

    platform::net::SetPrimaryInterfaceName("no_such_if0");
    EXPECT_EQ(platform::net::InterfaceNameToIndex(platform::net::kPrimaryInterfaceAlias), 0u);
    platform::net::SetPrimaryInterfaceName("");
    EXPECT_EQ(platform::net::InterfaceNameToIndex("lo"), if_nametoindex("lo"));
    EXPECT_EQ(platform::net::InterfaceNameToIndex(nullptr), 0u);
    EXPECT_FALSE(platform::net::ReadLinkAddress(0, address));
}

} // namespace
