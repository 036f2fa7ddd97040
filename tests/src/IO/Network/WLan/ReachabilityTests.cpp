/*
 * Checks how scripted network flag words become connection statuses, and how the shared
 * Reachability object caches its queries and listens for changes. A test scripts the flags of a
 * target, asks the shared object or one of the free functions, and compares the answer. Flags have
 * to be scripted before the call that should see them. The script and the shared object both
 * outlive a single test, so the fixture clears them before and after each one.
 */
#include "IO/Network/WLan/Reachability.h"

#include "platform/app/NSBundle.h"
#include "platform/net/NotificationCenter.h"
#include "tests/support/TempSandbox.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

using namespace platform::net;

namespace {

constexpr uint32_t kReachable = kReachabilityFlagReachable;

class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Drops the shared object as well as the script: a query cached by one test would otherwise
    // still be there for the next, and so would its scripted flags.
    static void reset() {
        Reachability::resetSharedReachability();
        ClearReachabilityScript();
    }

    static void script(uint32_t anyRoute, uint32_t localLink) {
        ScriptReachabilityFlags("0.0.0.0", anyRoute);
        ScriptReachabilityFlags("169.254.0.0", localLink);
    }
};

// One row: the flag word of each target and the status expected from it. The name is printed when
// a check fails.
struct FlagCase {
    const char* name;
    uint32_t anyRoute;
    uint32_t localLink;
    NetworkStatus internet;
    NetworkStatus localWiFi;
};

TEST_F(ReachabilityTest, StatusFromTheFlagWords) {
    // The rows pin down the order of the decisions. A direct any-route address doesn't count as
    // internet, while the local link counts only when it is direct. A required connection means
    // not reachable, unless the WWAN flag is set too. The transient flag alone selects carrier
    // data: with WWAN but without transient the answer is still the Wi-Fi status.
    const FlagCase cases[] = {
        {"nothing", 0, 0, NotReachable, NotReachable},
        {"home Wi-Fi with a gateway", kReachable, kReachable | kReachabilityFlagIsDirect, ReachableViaWiFiNetwork,
         ReachableViaWiFiNetwork},
        {"ad-hoc Wi-Fi", kReachable | kReachabilityFlagIsDirect, kReachable | kReachabilityFlagIsDirect, NotReachable,
         ReachableViaWiFiNetwork},
        {"carrier data", kReachable | kReachabilityFlagTransientConnection | kReachabilityFlagIsWWAN, 0,
         ReachableViaCarrierDataNetwork, NotReachable},
        {"connection required", kReachable | kReachabilityFlagConnectionRequired, 0, NotReachable, NotReachable},
        {"connection required on cellular", kReachable | kReachabilityFlagConnectionRequired | kReachabilityFlagIsWWAN,
         0, ReachableViaWiFiNetwork, NotReachable},
        {"transient without cellular", kReachable | kReachabilityFlagTransientConnection, 0,
         ReachableViaCarrierDataNetwork, NotReachable},
        {"local link not direct", kReachable, kReachable, ReachableViaWiFiNetwork, NotReachable},
    };
    // There is no reset between rows, so queries cached by an earlier row have to read the newly
    // scripted flags for the later rows to pass.
    for (const FlagCase& flagCase : cases) {
        script(flagCase.anyRoute, flagCase.localLink);
        Reachability* reachability = Reachability::sharedReachability();
        EXPECT_EQ(reachability->internetConnectionStatus(), flagCase.internet) << flagCase.name;
        EXPECT_EQ(reachability->localWiFiConnectionStatus(), flagCase.localWiFi) << flagCase.name;
        // This function is true for carrier data only. In the home Wi-Fi row the internet status
        // is ReachableViaWiFiNetwork, and the expected answer here is false.
        EXPECT_EQ(IsInternetReachable(), flagCase.internet == ReachableViaCarrierDataNetwork) << flagCase.name;
        EXPECT_EQ(IsWiFiConnected(), flagCase.localWiFi == ReachableViaWiFiNetwork) << flagCase.name;
    }
}

TEST_F(ReachabilityTest, LoopbackDiscoveryMakesTheLoopbackTheLocalNetwork) {
    // The sandbox directory is static state shared with other tests, so the old value is kept here
    // and put back after the loop.
    const std::string previous = platform::app::NSBundle::sandboxDirectory();
    tests::TempSandbox sandbox;
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    struct {
        const char* name;
        std::vector<std::string> discovery;
        bool wifi;
    } const cases[] = {
        {"every destination on loopback", {"127.255.255.255:7891", "127.0.0.1:7892"}, true},
        {"one destination elsewhere", {"127.255.255.255:7891", "192.168.1.255:7891"}, false},
    };
    for (const auto& lanCase : cases) {
        // Each case needs a new shared object, so nothing learnt from the previous lan.cfg is
        // carried over. The reset also clears the script, which is why the flags are scripted
        // after it.
        reset();
        // With both flag words 0 the flags alone give no Wi-Fi, so a true answer can only come
        // from the discovery list in lan.cfg. One destination outside the loopback is enough to
        // turn it false.
        script(0, 0);
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(7891, lanCase.discovery));
        EXPECT_EQ(IsWiFiConnected(), lanCase.wifi) << lanCase.name;
    }
    platform::app::NSBundle::setSandboxDirectory(previous);
}

TEST_F(ReachabilityTest, UnreadableFlagsMeanNotReachable) {
    ScriptUnreadableReachabilityFlags("0.0.0.0");
    ScriptUnreadableReachabilityFlags("169.254.0.0");
    // An arbitrary non-zero marker: a failed read must return false and leave the caller's
    // variable as it was.
    uint32_t flags = 0xABCD;
    EXPECT_FALSE(Reachability::sharedReachability()->isNetworkAvailableFlags(&flags));
    EXPECT_EQ(flags, 0xABCDu);
    EXPECT_FALSE(IsInternetReachable());
    EXPECT_FALSE(IsWiFiConnected());
}

TEST_F(ReachabilityTest, AvailabilityQueriesAreCachedAndReused) {
    script(kReachable, kReachable | kReachabilityFlagIsDirect);
    Reachability* reachability = Reachability::sharedReachability();
    uint32_t flags = 0;
    EXPECT_TRUE(reachability->isNetworkAvailableFlags(&flags));
    EXPECT_EQ(flags, kReachable);
    // Null is accepted for a caller that wants only the yes or no answer.
    EXPECT_TRUE(reachability->isAdHocWiFiNetworkAvailableFlags(nullptr));
    const auto& queries = reachability->reachabilityQueries();
    ASSERT_EQ(queries.size(), 2u);
    // The raw pointers are kept to compare identity later: equal addresses show that an entry was
    // reused and not replaced.
    const ReachabilityQuery* anyRoute = queries.at("0.0.0.0").get();
    const ReachabilityQuery* localLink = queries.at("169.254.0.0").get();
    EXPECT_EQ(anyRoute->hostNameOrAddress(), "0.0.0.0");

    // The answers are dropped on purpose. The calls ask for the same two targets again, which must
    // neither add an entry nor replace one.
    IsWiFiConnected();
    IsInternetReachable();
    reachability->isNetworkAvailableFlags(nullptr);
    EXPECT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries.at("0.0.0.0").get(), anyRoute);
    EXPECT_EQ(queries.at("169.254.0.0").get(), localLink);
}

TEST_F(ReachabilityTest, RemoteHostStatusUsesTheHostNameThenTheAddress) {
    Reachability* reachability = Reachability::sharedReachability();
    EXPECT_EQ(reachability->remoteHostStatus(), NotReachable); // neither is set

    ScriptReachabilityFlags("lobby.example", kReachable | kReachabilityFlagTransientConnection);
    ScriptReachabilityFlags("10.1.2.3", kReachable);
    // Only the address is set at this point, so its plain reachable flag decides and gives Wi-Fi.
    reachability->setAddress("10.1.2.3");
    EXPECT_EQ(reachability->remoteHostStatus(), ReachableViaWiFiNetwork);
    // With both set the host name wins: its transient flag changes the answer to carrier data
    // although the address is still there.
    reachability->setHostName("lobby.example");
    EXPECT_EQ(reachability->remoteHostStatus(), ReachableViaCarrierDataNetwork);

    // The same host is scripted again without a reset, so the status has to follow the current
    // flags and not an earlier answer.
    ScriptReachabilityFlags("lobby.example", kReachable | kReachabilityFlagConnectionRequired);
    EXPECT_EQ(reachability->remoteHostStatus(), NotReachable);
    ScriptUnreadableReachabilityFlags("lobby.example");
    EXPECT_EQ(reachability->remoteHostStatus(), NotReachable);

    // An empty host name hands the decision back to the address. That text doesn't parse, so the
    // status is NotReachable and no query is stored under it.
    reachability->setHostName("");
    reachability->setAddress("not an address");
    EXPECT_EQ(reachability->remoteHostStatus(), NotReachable);
    EXPECT_EQ(reachability->reachabilityQueries().count("not an address"), 0u);
}

TEST_F(ReachabilityTest, ReferencesAreCachedPerHostNameAndAddress) {
    Reachability* reachability = Reachability::sharedReachability();
    // A null or empty target gives a null reference, so callers have to check the result before
    // using it.
    EXPECT_EQ(reachability->reachabilityRefForHostName(nullptr), nullptr);
    EXPECT_EQ(reachability->reachabilityRefForHostName(""), nullptr);
    EXPECT_EQ(reachability->reachabilityRefForAddress(""), nullptr);
    NetworkReachability* host = reachability->reachabilityRefForHostName("lobby.example");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(reachability->reachabilityRefForHostName("lobby.example"), host);
    NetworkReachability* address = reachability->reachabilityRefForAddress("192.168.1.20");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->target(), "192.168.1.20");
    EXPECT_EQ(reachability->reachabilityRefForAddress("192.168.1.20"), address);
    // 300 is above the octet limit of 255, so the text is no IPv4 address and no reference is
    // made.
    EXPECT_EQ(reachability->reachabilityRefForAddress("300.1.2.3"), nullptr);
}

TEST_F(ReachabilityTest, HostCheckIsOneOff) {
    Reachability* reachability = Reachability::sharedReachability();
    ScriptReachabilityFlags("lobby.example", kReachable);
    EXPECT_TRUE(reachability->isHostReachable("lobby.example"));
    // The second check of the same host must see this change, which shows that the first result
    // was not kept. The query map stays empty to the end as well.
    ScriptUnreadableReachabilityFlags("lobby.example");
    EXPECT_FALSE(reachability->isHostReachable("lobby.example"));
    EXPECT_FALSE(reachability->isHostReachable(""));
    EXPECT_FALSE(reachability->isHostReachable(nullptr));
    EXPECT_TRUE(reachability->reachabilityQueries().empty());
}

struct AddressCase {
    const char* text;
    bool parses;
};

TEST_F(ReachabilityTest, AddressFromString) {
    // Only dotted IPv4 text parses: an octet of 256, a host name and the IPv6 loopback are all
    // refused.
    const AddressCase cases[] = {
        {"0.0.0.0", true},    {"169.254.0.0", true},    {"192.168.1.20", true}, {"", false},
        {"256.0.0.1", false}, {"lobby.example", false}, {"::1", false},
    };
    for (const AddressCase& addressCase : cases) {
        // Zeroed anew for each row, so a family written by an earlier row can't satisfy the check
        // below.
        sockaddr_in address{};
        EXPECT_EQ(Reachability::addressFromString(addressCase.text, &address), addressCase.parses) << addressCase.text;
        // The family is expected even when non-empty text fails to parse, so the return value and
        // not sin_family tells whether the address is usable.
        if (addressCase.text[0] != '\0') {
            EXPECT_EQ(address.sin_family, AF_INET) << addressCase.text;
        }
    }
    sockaddr_in address{};
    ASSERT_TRUE(Reachability::addressFromString("192.168.1.20", &address));
    // In host order the first octet is the highest byte: 192, 168, 1, 20 are C0, A8, 01, 14. The
    // ntohl call makes the check independent of the machine's byte order.
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), 0xC0A80114u);
    EXPECT_FALSE(Reachability::addressFromString(nullptr, &address));
}

TEST_F(ReachabilityTest, QueriesListenOnlyWhenNotificationsAreEnabled) {
    int notifications = 0;
    const int observer = NotificationCenter::defaultCenter().addObserver(kNetworkReachabilityChangedNotification,
                                                                         [&notifications] { ++notifications; });
    script(kReachable, kReachable | kReachabilityFlagIsDirect);
    Reachability* reachability = Reachability::sharedReachability();
    reachability->isNetworkAvailableFlags(nullptr);
    // A query made while notifications are off is on no run loop, so the simulated change below
    // reaches no observer.
    EXPECT_TRUE(reachability->reachabilityQueries().at("0.0.0.0")->runLoops().empty());
    SimulateReachabilityChange();
    EXPECT_EQ(notifications, 0);

    reachability->setNetworkStatusNotificationsEnabled(true);
    // The query already exists from before the switch and is now put on the run loop. Asking twice
    // must not schedule it twice, or one change could be announced more than once.
    reachability->isNetworkAvailableFlags(nullptr);
    reachability->isNetworkAvailableFlags(nullptr);
    const ReachabilityQuery& query = *reachability->reachabilityQueries().at("0.0.0.0");
    ASSERT_EQ(query.runLoops().size(), 1u);
    EXPECT_TRUE(query.isScheduledOnRunLoop(CurrentRunLoop()));
    SimulateReachabilityChange();
    EXPECT_EQ(notifications, 1);

    // Stopping takes the query off its run loop but keeps it in the map, so the reference taken
    // above can still be read.
    reachability->stopListeningForReachabilityChanges();
    EXPECT_TRUE(query.runLoops().empty());
    SimulateReachabilityChange();
    EXPECT_EQ(notifications, 1);
    NotificationCenter::defaultCenter().removeObserver(observer);
}

} // namespace
