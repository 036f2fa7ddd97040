/*
 * Checks how reachability flags follow from a list of interfaces and how changes reach callbacks.
 * The flag computation gets made-up interfaces, so its results do not depend on the machine. The
 * other tests go through NetworkReachability objects and mostly replace the real state with
 * scripted flags. Scripts are shared state looked up by target text, so each test that sets one
 * clears it before it ends.
 */
#include "platform/net/NetworkReachability.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <gtest/gtest.h>

#include <thread>

using namespace platform::net;

namespace {

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

// An address of 0 stands for an interface without IPv4. Address and netmask are numbers with the
// first octet highest, so 0xC0A80114 is 192.168.1.20.
NetworkInterface interface(const char* name, unsigned flags, uint32_t address, uint32_t netmask) {
    NetworkInterface entry;
    entry.name = name;
    entry.flags = flags;
    entry.hasIPv4 = address != 0;
    entry.address = address;
    entry.netmask = netmask;
    return entry;
}

const NetworkInterface kLoopback = interface("lo", kUp | IFF_LOOPBACK, 0x7F000001, 0xFF000000);
const NetworkInterface kLan = interface("eth0", kUp | IFF_BROADCAST, 0xC0A80114, 0xFFFFFF00); // 192.168.1.20/24
// Same name and address as kLan but neither up nor running, so only the flags can make the
// difference.
const NetworkInterface kLanDown = interface("eth0", IFF_BROADCAST, 0xC0A80114, 0xFFFFFF00);
const NetworkInterface kLinkLocal = interface("eth1", kUp | IFF_BROADCAST, 0xA9FE0102, 0xFFFF0000); // 169.254.1.2
const NetworkInterface kTunnel = interface("ppp0", kUp | IFF_POINTOPOINT, 0x0A000001, 0xFFFFFFFF);
const NetworkInterface kNoAddress = interface("eth2", kUp | IFF_BROADCAST, 0, 0);

// Takes dotted IPv4 text. inet_pton stores network byte order, unlike the plain numbers in
// NetworkInterface.
sockaddr_in address(const char* text) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    inet_pton(AF_INET, text, &result.sin_addr);
    return result;
}

struct FlagCase {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    const char* target;
    uint32_t expected;
};

TEST(ComputeReachabilityFlags, FromTheInterfaceState) {
    constexpr uint32_t reachable = kReachabilityFlagReachable;
    constexpr uint32_t direct = kReachabilityFlagReachable | kReachabilityFlagIsDirect;
    constexpr uint32_t wideArea =
        kReachabilityFlagReachable | kReachabilityFlagTransientConnection | kReachabilityFlagIsWWAN;
    const FlagCase cases[] = {
        {"loopback only, any route", {kLoopback}, "0.0.0.0", 0},
        {"loopback only, local link", {kLoopback}, "169.254.0.0", 0},
        {"LAN, any route", {kLoopback, kLan}, "0.0.0.0", reachable},
        {"LAN, local link", {kLoopback, kLan}, "169.254.0.0", direct},
        {"LAN down", {kLoopback, kLanDown}, "0.0.0.0", 0},
        {"LAN without an address", {kNoAddress}, "0.0.0.0", 0},
        {"link-local only, any route", {kLinkLocal}, "0.0.0.0", direct},
        {"link-local only, local link", {kLinkLocal}, "169.254.0.0", direct},
        {"tunnel only, any route", {kTunnel}, "0.0.0.0", wideArea},
        {"tunnel only, local link", {kTunnel}, "169.254.0.0", 0},
        {"LAN and tunnel", {kTunnel, kLan}, "0.0.0.0", reachable},
        {"address in the LAN subnet", {kLan}, "192.168.1.77", direct},
        {"address beyond the LAN", {kLan}, "8.8.8.8", reachable},
        {"loopback address", {}, "127.0.0.1", direct},
    };
    for (const FlagCase& flagCase : cases) {
        const sockaddr_in target = address(flagCase.target);
        EXPECT_EQ(ComputeReachabilityFlags(flagCase.interfaces, "", &target), flagCase.expected) << flagCase.name;
    }
    // A host name with no address is judged like the any-route target: reachable over the LAN,
    // nothing without interfaces.
    EXPECT_EQ(ComputeReachabilityFlags({kLan}, "lobby.example", nullptr), reachable);
    EXPECT_EQ(ComputeReachabilityFlags({}, "lobby.example", nullptr), 0u);
}

TEST(NetworkReachability, CreationRefusesOtherFamiliesAndEmptyNames) {
    sockaddr_in other{};
    // Only the family is wrong here; the address itself is zero, which is accepted further down
    // with AF_INET.
    other.sin_family = AF_INET6;
    EXPECT_EQ(NetworkReachability::CreateWithAddress(other), nullptr);
    EXPECT_EQ(NetworkReachability::CreateWithName(nullptr), nullptr);
    EXPECT_EQ(NetworkReachability::CreateWithName(""), nullptr);
    const auto named = NetworkReachability::CreateWithName("lobby.example");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->target(), "lobby.example");
    const auto zero = NetworkReachability::CreateWithAddress(address("0.0.0.0"));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->target(), "0.0.0.0");
}

TEST(NetworkReachability, ScriptedFlagsReplaceTheInterfaceState) {
    const auto zero = NetworkReachability::CreateWithAddress(address("0.0.0.0"));
    uint32_t flags = 0;
    // Only the success is checked, since the flags themselves depend on the machine running the
    // test.
    EXPECT_TRUE(zero->getFlags(flags)); // the real interfaces answer something

    // The key is the target's text. The script takes effect on an object that already exists, and
    // its flags come back unaltered.
    ScriptReachabilityFlags("0.0.0.0", 0x20002);
    ASSERT_TRUE(zero->getFlags(flags));
    EXPECT_EQ(flags, 0x20002u);
    // Makes the reading itself fail, which differs from reading flags of 0.
    ScriptUnreadableReachabilityFlags("0.0.0.0");
    EXPECT_FALSE(zero->getFlags(flags));
    ClearReachabilityScript();
    EXPECT_TRUE(zero->getFlags(flags));
}

struct Changes {
    int count = 0;
    uint32_t lastFlags = 0;
};

// info is the pointer given to setCallback, so the Changes object must outlive the registration.
void countChange(NetworkReachability& /*target*/, uint32_t flags, void* info) {
    auto* changes = static_cast<Changes*>(info);
    ++changes->count;
    changes->lastFlags = flags;
}

TEST(NetworkReachability, ChangesReachScheduledCallbacksOnly) {
    ScriptReachabilityFlags("lobby.example", 0x2);
    // Declared outside the block so that it is still there to be checked after the reachability
    // object is gone.
    Changes changes;
    {
        const auto reachability = NetworkReachability::CreateWithName("lobby.example");
        reachability->setCallback(&countChange, &changes);
        // A callback is set but no run loop is scheduled, so nothing may arrive yet.
        SimulateReachabilityChange();
        EXPECT_EQ(changes.count, 0);

        EXPECT_FALSE(reachability->scheduleWithRunLoop(nullptr));
        EXPECT_TRUE(reachability->scheduleWithRunLoop(CurrentRunLoop()));
        SimulateReachabilityChange();
        // No run loop is turned in between: the callback has run by the time the simulated change
        // returns.
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(changes.lastFlags, 0x2u);

        EXPECT_TRUE(reachability->unscheduleFromRunLoop(CurrentRunLoop()));
        // A second removal finds nothing scheduled and reports false.
        EXPECT_FALSE(reachability->unscheduleFromRunLoop(CurrentRunLoop()));
        SimulateReachabilityChange();
        EXPECT_EQ(changes.count, 1);
        // Left scheduled on purpose, so that the end of the block destroys an object that is still
        // registered.
        reachability->scheduleWithRunLoop(CurrentRunLoop());
    }
    // A destroyed object is no longer told.
    SimulateReachabilityChange();
    EXPECT_EQ(changes.count, 1);
    ClearReachabilityScript();
}

TEST(CurrentRunLoop, DiffersBetweenThreads) {
    const RunLoopRef mine = CurrentRunLoop();
    EXPECT_EQ(CurrentRunLoop(), mine);
    RunLoopRef other = nullptr;
    // join makes the other thread's write visible before the comparison. That thread has ended by
    // then, so its reference is only compared.
    std::thread([&other] { other = CurrentRunLoop(); }).join();
    EXPECT_NE(other, mine);
}

} // namespace
