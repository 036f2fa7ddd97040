/*
 * Checks how the text of the LAN settings is parsed line by line into a LanConfig. A bad line is
 * reported through the logger while the setting keeps its default, so a capturing sink has to be
 * in place before a parse whose warnings are counted.
 */
#include "IO/Network/WLan/LanConfig.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace {

// The warnings the engine's logger received that name the text.
size_t WarningsNaming(const vantor::testing::CapturingLogSink& sink, const std::string& text) {
    return static_cast<size_t>(std::count_if(sink.messages.begin(), sink.messages.end(), [&](const auto& message) {
        return message.level == vantor::ELL_WARNING && message.text.find(text) != std::string::npos;
    }));
}

TEST(LanConfigTest, ReadsPortAndDiscoveryAndNamesBadLines) {
    vantor::testing::ScopedCapturingLogSink log;
    const LanConfig bad = ParseLanConfig("port=abc\n");
    EXPECT_EQ(bad.port, "7891");
    EXPECT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(WarningsNaming(*log, "port=abc"), 1u);
    EXPECT_FALSE(bad.IsLoopbackOnly());

    // Cleared so that the counts below concern the second parse alone.
    log->messages.clear();
    const LanConfig good = ParseLanConfig(" port = 40000 \ndiscovery=127.255.255.255:40000,127.0.0.1:40001\nnoise\n");
    EXPECT_EQ(good.port, "40000");
    ASSERT_EQ(good.discovery.size(), 2u);
    EXPECT_EQ(ntohs(good.discovery[1].sin_port), 40001);
    EXPECT_TRUE(good.IsLoopbackOnly());
    EXPECT_EQ(WarningsNaming(*log, "noise"), 1u);
    EXPECT_EQ(log->messages.size(), 1u);

    const LanConfig mixed = ParseLanConfig("discovery=127.0.0.1:1,10.0.0.255:7891\n");
    EXPECT_FALSE(mixed.IsLoopbackOnly());
}

// "host" chooses the session a host serves: local unless it says online; any other value is a named bad line.
TEST(LanConfigTest, HostKeyChoosesAnOnlineSession) {
    struct Case {
        const char* text;
        bool online;
        size_t warnings;
    };
    // The last host line wins, so online followed by local is not online. An unknown value gives
    // one warning and leaves the default, local.
    const Case cases[] = {{"port=40000\n", false, 0},
                          {"host=online\n", true, 0},
                          {"host=online\nhost=local\n", false, 0},
                          {"host=dedicated\n", false, 1}};
    for (const Case& c : cases) {
        vantor::testing::ScopedCapturingLogSink log;
        EXPECT_EQ(ParseLanConfig(c.text).hostsOnline, c.online) << c.text;
        EXPECT_EQ(WarningsNaming(*log, "host="), c.warnings) << c.text;
    }
}

} // namespace
