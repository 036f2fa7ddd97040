/*
 * Reads the interfaces of the running system and checks the loopback entry, which is known in
 * advance on Linux.
 */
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

} // namespace
