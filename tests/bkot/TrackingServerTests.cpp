// The tracker against the tracking server stand-in on loopback: the requests it posts, the
// acknowledgements it waits for, refusals, silence, cut and hostile replies, and its files across a save
// that is stopped part-way.
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "bkot/TrackingIdentity.h"
#include "bkot/TrackingManager.h"
#include "bkot/TrackingSender.h"
#include "bkot/TrackingSettings.h"
#include "platform/net/NetworkReachability.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TrackingServerStandIn.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {
// Its own namespace: the suite's files compile together in a unity build.
namespace server_tests {

using bkot::TrackingManager;
using vesk::testing::TrackingServerStandIn;

// While set, renaming a file ends the process: a save stopped after its temporary file is written.
bool g_stopAtRename = false;
constexpr int kStoppedAtRename = 3;

// A process killed in the middle of a save, seen from its files: while a folder is set, the file changes
// (renames and removals) are counted, and just before the one numbered by g_killBeforeChange the folder is
// copied aside; the copy is what a restart after a kill at that point finds.
std::atomic<int> g_fileChanges{0};
std::atomic<int> g_killBeforeChange{-1};
std::filesystem::path g_killedFolder;
std::filesystem::path g_killedCopy;

void CountFileChange() {
    if (g_fileChanges.fetch_add(1) == g_killBeforeChange.load()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_killedCopy, ignored);
        std::filesystem::copy(g_killedFolder, g_killedCopy, std::filesystem::copy_options::recursive, ignored);
    }
}

constexpr const char* kDefinitions = R"(<events>
  <event id="100" batchable="false"><p>credits</p><p>play</p></event>
  <event id="200" batchable="true" batch_size="12"><p>item</p></event>
  <event id="300" batchable="false"><p>a</p></event>
</events>)";
constexpr std::array<uint8_t, 8> kKey = {'s', 't', 'a', 'n', 'd', 'i', 'n', 0};

class TrackingServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TrackingManager::SetDocumentFolder(sandbox.Documents().string());
        TrackingManager::SetStorageCheck(nullptr);
        platform::net::ScriptReachabilityFlags("0.0.0.0", platform::net::kReachabilityFlagReachable);
        ServerConfigStore& store = ServerConfigStore::Instance();
        store.ClearBundleSettings();
        store.SetBundleSetting(bkot::STrackingSettings::kLiveHostSetting, server.host());
        store.SetBundleSetting(bkot::STrackingSettings::kDesKeySetting, "standin");
        server.SetLastPackageId(41);
    }
    void TearDown() override {
        ServerConfigStore::Instance().ClearBundleSettings();
        TrackingManager::SetDocumentFolder("");
        platform::net::ClearReachabilityScript();
    }

    // A tracker of the live server, whose version fills a package per event when long.
    static std::unique_ptr<TrackingManager> MakeTracker(const std::string& version = "1.0.0") {
        return std::make_unique<TrackingManager>(version.c_str(), 18154, 1, kDefinitions, std::strlen(kDefinitions));
    }
    // A send cycle, then frames that take no time (the request bound is not what is tested) until the tracker
    // is idle again.
    static bool RunCycle(TrackingManager& tracker) {
        tracker.Update(TrackingManager::kFirstSendDelayMs + 1);
        return vesk::testing::eventually([&] {
            tracker.Update(0);
            return tracker.GetState() == TrackingManager::State::Idle;
        });
    }
    std::map<std::string, std::string> QueueFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.Documents())) {
            files[entry.path().filename().string()] =
                sandbox.Read(std::filesystem::relative(entry.path(), sandbox.Root()).string());
        }
        return files;
    }

    tests::TempSandbox sandbox;
    TrackingServerStandIn server{kKey};
};

TEST_F(TrackingServerTest, PackagesLeaveOnlyOnceTheServerSaysItHoldsThem) {
    auto tracker = MakeTracker();
    tracker->AddEvent(100, 0, {1, 2});
    tracker->AddEvent(100, 0, {3, 4});
    tracker->Update(16);
    ASSERT_EQ(tracker->GetNormalMessages().size(), 1u);
    EXPECT_EQ(tracker->GetNormalMessages()[0].packageId, -1) << "no numbering before the identity reply";

    ASSERT_TRUE(RunCycle(*tracker));
    const std::vector<TrackingServerStandIn::Request> requests = server.Requests();
    std::string paths;
    for (const TrackingServerStandIn::Request& request : requests) {
        paths += request.path + " " + request.packageId + "; ";
    }
    ASSERT_EQ(requests.size(), 3u) << "identity, package, identity: " << paths;
    EXPECT_TRUE(tracker->GetNormalMessages().empty());
    EXPECT_EQ(server.LastPackageId(), 42) << "numbered after the server's 41";

    const std::string base = "http://" + server.host();
    EXPECT_EQ(requests[0].requestLine, "POST " + base + "/get_last_sent_package_id.php HTTP/1.1");
    EXPECT_EQ(requests[1].requestLine, "POST " + base + "/ HTTP/1.1") << "the root, never an empty path";
    const std::string mac = bkot::GetMacAddress();
    for (const TrackingServerStandIn::Request& request : requests) {
        EXPECT_EQ(request.contentType, "application/json");
        EXPECT_TRUE(request.validJson) << request.body;
        EXPECT_EQ(request.deviceId, bkot::GetDeviceId(mac)) << "deciphered with the server's key";
        EXPECT_EQ(request.mac, mac + std::string(7, ' '));
        EXPECT_EQ(request.encodedDeviceId, tracker->GetEncodedDeviceId());
    }
    EXPECT_EQ(requests[0].body, "{\"bkdid\":\"" + tracker->GetEncodedDeviceId() + "\",\"prxid\":\"18154\",\"mac\":\"" +
                                    tracker->GetEncodedMac() + "\",\"proto_ver\":\"2\"}");
    EXPECT_EQ(requests[1].body.rfind("{\"pkg_id\":\"42\",\"prxid\":\"18154\",\"bkdid\":\"" +
                                         tracker->GetEncodedDeviceId() + "\",\"ts\":\"",
                                     0),
              0u)
        << requests[1].body;
    EXPECT_NE(requests[1].body.find("\",\"mac\":\"" + tracker->GetEncodedMac() + "\",\"proto_ver\":\"2\",\"events\":["),
              std::string::npos);
    EXPECT_EQ(requests[1].eventCount, 2);

    // Events after the acknowledgement are numbered on from it.
    tracker->AddEvent(100, 0, {5, 6});
    tracker->Update(16);
    ASSERT_EQ(tracker->GetNormalMessages().size(), 1u);
    EXPECT_EQ(tracker->GetNormalMessages()[0].packageId, 43);
}

TEST_F(TrackingServerTest, AnUrgentEventGoesFirstWithPackageIdZeroAndNoIdentityRequest) {
    auto tracker = MakeTracker();
    tracker->AddEvent(300, 1, {9});
    tracker->Update(16); // drained: the cycle starts at once
    EXPECT_EQ(tracker->GetState(), TrackingManager::State::SendPackage);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        tracker->Update(0);
        return tracker->GetState() == TrackingManager::State::Idle;
    }));
    const std::vector<TrackingServerStandIn::Request> requests = server.Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/");
    EXPECT_EQ(requests[0].packageId, "0");
    EXPECT_TRUE(tracker->GetPriorityMessages().empty());
}

TEST_F(TrackingServerTest, ARefusedPackageIsDroppedAndTheNextOneSent) {
    const std::string longVersion(3000, 'v'); // one event per package
    auto tracker = MakeTracker(longVersion);
    tracker->AddEvent(100, 0, {1, 0});
    tracker->AddEvent(100, 0, {2, 0});
    tracker->Update(16);
    ASSERT_EQ(tracker->GetNormalMessages().size(), 2u);
    server.Script(TrackingServerStandIn::Answer::Normal);
    server.Script(TrackingServerStandIn::Answer::Refuse);
    ASSERT_TRUE(RunCycle(*tracker));
    const std::vector<TrackingServerStandIn::Request> kept = server.KeptPackages();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].packageId, "43");
    EXPECT_NE(kept[0].body.find("\"credits\" : 2"), std::string::npos);
    EXPECT_TRUE(tracker->GetNormalMessages().empty());
}

TEST_F(TrackingServerTest, ASilentServerFailsTheRequestAfterThirtySeconds) {
    auto tracker = MakeTracker();
    tracker->AddEvent(100, 0, {1, 2});
    server.Script(TrackingServerStandIn::Answer::Silent);
    tracker->Update(TrackingManager::kFirstSendDelayMs + 1);
    tracker->Update(16); // the identity request is posted
    ASSERT_EQ(tracker->GetState(), TrackingManager::State::WaitLastId);
    // Frames of no time let the request reach the server.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        tracker->Update(0);
        return server.Requests().size() == 1;
    }));
    tracker->Update(bkot::TrackingSender::kTimeoutMs - 1);
    EXPECT_EQ(tracker->GetState(), TrackingManager::State::WaitLastId);
    tracker->Update(1);
    EXPECT_EQ(tracker->GetState(), TrackingManager::State::QueryLastId) << "a failure, retried";
    EXPECT_EQ(tracker->GetNormalMessages().size(), 1u);
}

// Replies that must not count as an acknowledgement, and hostile ones: each leaves the package queued or
// kept by the server, never lost.
TEST_F(TrackingServerTest, BadAndHostileRepliesLoseNoPackage) {
    const auto raw = [](const std::string& statusLine, const std::string& body) {
        return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* name;
        TrackingServerStandIn::Answer answer;
        std::string bytes;
    };
    const Case cases[] = {
        {"status 500 with 200 in the body", TrackingServerStandIn::Answer::Raw,
         raw("HTTP/1.1 500 Internal Server Error", "200|99")},
        {"a cut reply", TrackingServerStandIn::Answer::Cut, ""},
        {"forty digits", TrackingServerStandIn::Answer::Raw, raw("HTTP/1.1 200 OK", "200|" + std::string(40, '9'))},
        {"a negative id", TrackingServerStandIn::Answer::Raw, raw("HTTP/1.1 200 OK", "200|-5")},
        {"a 1 MB body", TrackingServerStandIn::Answer::Raw, raw("HTTP/1.1 200 OK", "200|" + std::string(1 << 20, '7'))},
        {"a body without a length", TrackingServerStandIn::Answer::Raw, "HTTP/1.1 200 OK\r\n\r\n200|99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
        const std::size_t keptBefore = server.KeptPackages().size();
        auto tracker = MakeTracker();
        tracker->AddEvent(100, 0, {7, 7});
        server.Script(c.answer, c.bytes);
        ASSERT_TRUE(RunCycle(*tracker));
        const bool kept = server.KeptPackages().size() > keptBefore;
        const bool queued = tracker->GetNormalMessages().size() == 1;
        EXPECT_TRUE(kept || queued) << "kept by the server or still queued";
        tracker.reset();
        auto next = MakeTracker();
        EXPECT_EQ(next->GetNormalMessages().size(), queued ? 1u : 0u) << "saved as it was";
    }
}

TEST_F(TrackingServerTest, ASaveStoppedAfterItsTemporaryFileLeavesTheLastSaveWhole) {
    {
        auto tracker = MakeTracker();
        tracker->AddEvent(100, 0, {1, 2});
        tracker->AddEvent(200, 0, {5});
        tracker->Update(16);
        tracker->SaveQueues();
    }
    const std::map<std::string, std::string> before = QueueFiles();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EXIT(
        {
            auto tracker = MakeTracker();
            tracker->AddEvent(100, 0, {3, 4});
            tracker->Update(16);
            g_stopAtRename = true;
            tracker->SaveQueues();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(kStoppedAtRename), "");
    std::map<std::string, std::string> after = QueueFiles();
    for (const auto& [name, bytes] : after) {
        EXPECT_TRUE(before.count(name) != 0 || name.ends_with(".tmp")) << name << ": only temporary files are added";
    }
    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(after[name], bytes) << name;
    }
    // The first run's package: its event and the batch flushed into it when it was read back.
    auto tracker = MakeTracker();
    ASSERT_EQ(tracker->GetNormalMessages().size(), 1u);
    EXPECT_EQ(tracker->GetNormalMessages()[0].eventCount, 2);
    EXPECT_EQ(tracker->GetNormalMessages()[0].text.find("\"credits\" : 3"), std::string::npos);
}

TEST_F(TrackingServerTest, AKillAtAnyStepOfTheSaveAfterItsCommitSendsNoPackageTwice) {
    // The first run queues a normal, an urgent and a batched event and saves three times, so that the
    // second run reads "tracking_data2.dat" and its save replaces it with "tracking_data1.dat". The second
    // run sends the three events, the server holds them, and its save is killed before its n-th file change
    // (the first is the commit). A restart from the files of that moment sends nothing again.
    for (int change = 1; change <= 5; ++change) {
        SCOPED_TRACE("killed before file change " + std::to_string(change + 1));
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
        {
            auto tracker = MakeTracker();
            tracker->AddEvent(100, 0, {change, 1});
            tracker->AddEvent(300, 1, {change});
            tracker->AddEvent(200, 0, {change});
            tracker->Update(16);
            tracker->SaveQueues();
            tracker->SaveQueues();
        }
        ASSERT_TRUE(std::filesystem::exists(sandbox.Documents() / "tracking_data2.dat"));
        const auto eventsKept = [this] {
            int events = 0;
            for (const TrackingServerStandIn::Request& package : server.KeptPackages()) {
                events += package.eventCount;
            }
            return events;
        };
        const int keptBefore = eventsKept();
        g_killedFolder = sandbox.Documents();
        g_killedCopy = sandbox.Root() / "killed";
        {
            auto tracker = MakeTracker();
            g_fileChanges = 0;
            g_killBeforeChange = change;
            ASSERT_TRUE(RunCycle(*tracker));
            tracker->WaitForQueues();
            g_killBeforeChange = -1;
        }
        ASSERT_EQ(eventsKept(), keptBefore + 3) << "the second run sent the three events";
        ASSERT_TRUE(std::filesystem::exists(g_killedCopy)) << "the kill fell inside the save";
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::rename(g_killedCopy, sandbox.Documents());

        auto restarted = MakeTracker();
        ASSERT_TRUE(RunCycle(*restarted));
        EXPECT_EQ(eventsKept(), keptBefore + 3) << "no event is sent twice";
        EXPECT_TRUE(restarted->GetNormalMessages().empty());
        EXPECT_TRUE(restarted->GetPriorityMessages().empty());
        EXPECT_TRUE(restarted->GetBatches().empty());
    }
}

TEST_F(TrackingServerTest, ABatchOfTwelveIsSentAsOneValidEventWithItsCount) {
    auto tracker = MakeTracker();
    for (int i = 0; i < 12; ++i) {
        tracker->AddEvent(200, 0, {5});
    }
    tracker->Update(16);
    ASSERT_TRUE(RunCycle(*tracker));
    const std::vector<TrackingServerStandIn::Request> kept = server.KeptPackages();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].validJson) << kept[0].body;
    EXPECT_EQ(kept[0].eventCount, 1);
    EXPECT_NE(kept[0].body.find("\"count\" : 12,"), std::string::npos) << kept[0].body;
}

} // namespace server_tests
} // namespace

extern "C" {
int __real_rename(const char* from, const char* to);
int __wrap_rename(const char* from, const char* to) {
    if (server_tests::g_stopAtRename) {
        _exit(server_tests::kStoppedAtRename);
    }
    server_tests::CountFileChange();
    return __real_rename(from, to);
}
int __real_remove(const char* path);
int __wrap_remove(const char* path) {
    server_tests::CountFileChange();
    return __real_remove(path);
}
}
