/*
 * Checks how SockUtility turns host names into addresses through a cache filled by look-up
 * threads. GetHostByName answers null until a look-up has ended, so the tests ask again until an
 * entry comes, or call WaitForLookup, and move the clock with AdvanceMs. GatedResolver replaces
 * the real resolver, and its count shows whether a name needed a look-up or was answered from the
 * cache. Its static state is shared with the look-up threads and guarded by its lock.
 */
#include "OnlineTestSupport.h"

#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>

namespace {

using online_tests::OnlineTest;

// A resolver the test holds back: each look-up waits for the gate, is counted, and gives 10.0.0.N for
// "hostN", nothing for other names.
struct GatedResolver {
    static std::mutex lock;
    static std::condition_variable opened;
    static bool open;
    static int calls;

    static bool Resolve(const char* name, in_addr& address) {
        std::unique_lock<std::mutex> hold(lock);
        // Counted before the wait, so Calls() includes a look-up still held at the gate.
        ++calls;
        // Waiting gives up the lock, which lets Open() and Calls() take it meanwhile. The
        // condition also lets a look-up straight through when the gate is already open.
        opened.wait(hold, [] { return open; });
        if (std::strncmp(name, "host", 4) != 0) {
            return false;
        }
        address.s_addr = htonl(0x0A000000u + static_cast<uint32_t>(std::atoi(name + 4)));
        return true;
    }
    static void Reset(bool startOpen) {
        std::lock_guard<std::mutex> hold(lock);
        // No notification here: a look-up already waiting is woken by Open(), not by Reset(true).
        open = startOpen;
        calls = 0;
    }
    static void Open() {
        {
            std::lock_guard<std::mutex> hold(lock);
            open = true;
        }
        opened.notify_all();
    }
    static int Calls() {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
};
std::mutex GatedResolver::lock;
std::condition_variable GatedResolver::opened;
bool GatedResolver::open = true;
int GatedResolver::calls = 0;

class HostCacheTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        GatedResolver::Reset(true);
        SockUtility::SetResolver(&GatedResolver::Resolve);
    }
    void TearDown() override {
        // A look-up still held at the gate could not end, so it is let go before the base class
        // tears down.
        GatedResolver::Open();
        OnlineTest::TearDown();
    }
    // Asks once a frame until the entry comes (the look-up thread ends on its own time).
    static std::shared_ptr<const HostEntry> AskUntilCached(const char* name) {
        std::shared_ptr<const HostEntry> entry;
        EXPECT_TRUE(vesk::testing::eventually([&] { return (entry = SockUtility::GetHostByName(name)) != nullptr; }));
        return entry;
    }
};

TEST_F(HostCacheTest, SameNameEveryFrameLooksUpOnceThenAnswersFromTheCache) {
    GatedResolver::Reset(false);
    // The first frame starts the look-up; the other 19 find it still held at the gate and must not
    // start a second one, though 2000 ms go by.
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(SockUtility::GetHostByName("host7"), nullptr) << "frame " << frame;
        AdvanceMs(100);
    }
    GatedResolver::Open();
    const std::shared_ptr<const HostEntry> entry = AskUntilCached("host7");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "host7");
    EXPECT_EQ(entry->addressType, 0);
    EXPECT_EQ(entry->addressLength, 4);
    EXPECT_EQ(ntohl(entry->address.s_addr), 0x0A000007u);
    for (int frame = 0; frame < 5; ++frame) {
        // Pointers are compared, so the cache has to hand out the same object and not an equal
        // copy.
        EXPECT_EQ(SockUtility::GetHostByName("host7"), entry);
    }
    EXPECT_EQ(GatedResolver::Calls(), 1);
}

TEST_F(HostCacheTest, AFailedNameIsTriedAgainAtMostOnceEveryTwoSeconds) {
    EXPECT_EQ(SockUtility::GetHostByName("unknown.test"), nullptr);
    WaitForLookup();
    EXPECT_EQ(GatedResolver::Calls(), 1);
    // 19 steps of 100 ms reach 1900 ms. Waiting after each request makes sure a look-up that did
    // start is counted before the check.
    for (int step = 0; step < 19; ++step) {
        AdvanceMs(100);
        EXPECT_EQ(SockUtility::GetHostByName("unknown.test"), nullptr);
        WaitForLookup();
    }
    EXPECT_EQ(GatedResolver::Calls(), 1) << "1900 ms after the first try";
    AdvanceMs(100);
    EXPECT_EQ(SockUtility::GetHostByName("unknown.test"), nullptr);
    WaitForLookup();
    EXPECT_EQ(GatedResolver::Calls(), 2) << "2000 ms after the first try";
}

TEST_F(HostCacheTest, AnEleventhNameEvictsTheLeastRecentlyUsed) {
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "host" + std::to_string(i);
        ASSERT_NE(AskUntilCached(name.c_str()), nullptr) << name;
        // Leaves the spacing between look-ups, so that the next name can start its own at once.
        AdvanceMs(SockUtility::kLookupSpacingMs);
    }
    EXPECT_EQ(SockUtility::CachedHostCount(), 10);
    // host1 is used again, so host2 is now the oldest.
    ASSERT_NE(SockUtility::GetHostByName("host1"), nullptr);
    const std::shared_ptr<const HostEntry> eleventh = AskUntilCached("host11");
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(ntohl(eleventh->address.s_addr), 0x0A00000Bu);
    EXPECT_EQ(SockUtility::CachedHostCount(), 10);
    const int callsBefore = GatedResolver::Calls();
    EXPECT_NE(SockUtility::GetHostByName("host1"), nullptr);
    EXPECT_NE(SockUtility::GetHostByName("host3"), nullptr);
    EXPECT_EQ(GatedResolver::Calls(), callsBefore) << "cached names need no look-up";
    AdvanceMs(SockUtility::kLookupSpacingMs);
    // This request misses and starts a look-up itself, which is why the count then rises by one.
    EXPECT_EQ(SockUtility::GetHostByName("host2"), nullptr) << "the oldest was evicted";
    WaitForLookup();
    EXPECT_EQ(GatedResolver::Calls(), callsBefore + 1);
}

TEST_F(HostCacheTest, AnEvictedEntryStaysValidForItsHolder) {
    const std::shared_ptr<const HostEntry> held = AskUntilCached("host1");
    // Ten more names make eleven, one over the cache's room, so host1 drops out. The shared
    // pointer keeps its entry alive.
    for (int i = 2; i <= 11; ++i) {
        AdvanceMs(SockUtility::kLookupSpacingMs);
        const std::string name = "host" + std::to_string(i);
        ASSERT_NE(AskUntilCached(name.c_str()), nullptr);
    }
    EXPECT_EQ(held->name, "host1");
    EXPECT_EQ(ntohl(held->address.s_addr), 0x0A000001u);
}

TEST_F(HostCacheTest, NoLookUpStartsWhileTheNetworkIsUnreachable) {
    platform::net::ScriptReachabilityFlags("0.0.0.0", 0);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(SockUtility::GetHostByName("host1"), nullptr);
        // Even a dotted address, which needs no look-up, gives nothing while the network is
        // unreachable.
        EXPECT_EQ(SockUtility::GetHostByName("127.0.0.1"), nullptr);
        AdvanceMs(SockUtility::kLookupSpacingMs);
    }
    EXPECT_FALSE(SockUtility::IsLookupRunning());
    EXPECT_EQ(GatedResolver::Calls(), 0);
    // The game's own check replaces the platform's.
    SockUtility::SetReachabilityCheck([] { return true; });
    EXPECT_EQ(AskUntilCached("host1")->name, "host1");
}

TEST_F(HostCacheTest, DottedAddressesAndBadNamesNeedNoLookUp) {
    const std::shared_ptr<const HostEntry> dotted = SockUtility::GetHostByName("127.0.0.1");
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(ntohl(dotted->address.s_addr), 0x7F000001u);
    EXPECT_EQ(SockUtility::GetHostByName(""), nullptr);
    EXPECT_EQ(SockUtility::GetHostByName(nullptr), nullptr);
    EXPECT_EQ(SockUtility::GetHostByName(std::string(1025, 'a').c_str()), nullptr);
    EXPECT_EQ(GatedResolver::Calls(), 0);
    EXPECT_EQ(SockUtility::CachedHostCount(), 0);
}

// Frames ask for names while look-up threads end (the race the cache's lock guards; run under TSan).
TEST_F(HostCacheTest, FramesAskWhileLookUpsEnd) {
    for (int round = 1; round <= 30; ++round) {
        const std::string name = "host" + std::to_string(round);
        std::shared_ptr<const HostEntry> entry;
        ASSERT_TRUE(vesk::testing::eventually([&] {
            entry = SockUtility::GetHostByName(name.c_str());
            // host1 is asked for beside the new name, and the count is read too, so the cache is
            // in use while a thread may be storing its result.
            SockUtility::GetHostByName("host1");
            SockUtility::CachedHostCount();
            return entry != nullptr;
        }));
        EXPECT_EQ(entry->name, name);
        AdvanceMs(SockUtility::kLookupSpacingMs);
    }
}

} // namespace
