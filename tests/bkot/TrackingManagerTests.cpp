// The tracking client: event texts from their definitions, packages of events, batches, the queue files
// and the send cycle, with the network and the server's replies scripted.
#include "bkot/TrackingManager.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/slim/XmlNode.h"
#include "bkot/TrackingEventText.h"
#include "bkot/TrackingReply.h"
#include "bkot/TrackingSender.h"
#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/net/NetworkReachability.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using bkot::TrackingManager;

// Event 100 has two values and event 300 one, and both are sent singly; event 200 is collected in
// batches of three. TRUE is in capitals here and in small letters in a later test, so it must be
// read without regard to case.
constexpr const char* kDefinitions = R"(<?xml version="1.0"?>
<events>
  <event id="100" batchable="false"><p>credits</p><p>play</p></event>
  <event id="200" batchable="TRUE" batch_size="3"><p>item</p></event>
  <event id="300" batchable="false"><p>a</p></event>
</events>)";

// A tracker without a server: every request fails at once.
class OfflineTracker : public TrackingManager {
public:
    // The version goes into the text of the events, so a test can pass a very long one to make
    // large packages.
    explicit OfflineTracker(const char* version = "1.0.0")
        : TrackingManager(version, 18154, -1, kDefinitions, std::strlen(kDefinitions)) {}
};

// A tracker whose server replies are scripted; every request is answered at once with the next reply
// (a failure when none is left), as a server whose status line says 200 would.
class ScriptedTracker : public TrackingManager {
public:
    ScriptedTracker() : TrackingManager("1.0.0", 18154, -1, kDefinitions, std::strlen(kDefinitions)) {}
    ~ScriptedTracker() override = default;

    std::vector<std::string> replies;
    std::vector<bool> requests; // true for an identity request
    std::vector<std::string> bodies;

protected:
    // The reply is delivered before this returns, so one Update covers a request and its answer,
    // and the tests can walk through the send cycle one step per call.
    void SendRequest(bool identityRequest) override {
        requests.push_back(identityRequest);
        // Built before the reply is handed over, because handling the reply can remove the package
        // that the body is made from.
        bodies.push_back(RequestBody(identityRequest));
        if (replies.empty()) {
            OnSenderReply(nullptr, false);
            return;
        }
        // Copied out because erase destroys the front element. It is removed before OnSenderReply
        // runs, so the list is already in order for the next request.
        const std::string reply = replies.front();
        replies.erase(replies.begin());
        // Whether a package counts as accepted is decided from the status and the text together,
        // with the tracker's own helper.
        OnSenderReply(reply.c_str(), bkot::IsAcknowledgedReply(200, reply.c_str()), 200);
    }
};

class TrackingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These settings are static and shared by the trackers. They have to be in place before a
        // tracker is constructed, since its constructor already reads the queue files.
        TrackingManager::SetDocumentFolder(sandbox.Documents().string());
        TrackingManager::SetStorageCheck(nullptr);
        // Scripts the network as reachable, so that send cycles can start whatever the state of
        // the real network.
        platform::net::ScriptReachabilityFlags("0.0.0.0", platform::net::kReachabilityFlagReachable);
    }
    void TearDown() override {
        // Resets the static folder while the sandbox member still exists, so that no later tracker
        // is pointed at this test's files.
        TrackingManager::SetDocumentFolder("");
        TrackingManager::SetStorageCheck(nullptr);
        platform::net::ClearReachabilityScript();
    }
    bool QueueFileExists(const char* name) const { return std::filesystem::exists(sandbox.Documents() / name); }

    tests::TempSandbox sandbox;
};

TEST(TrackingEventText, IsTheStyledJsonOfTheDefinitionsNamedValues) {
    slim::XmlNode document;
    // The XML comment between the two parameters must not use up a value: play still gets the
    // second one, 7.
    const std::string text = R"(<e id="7" batchable="no"><p>credits</p><!-- x --><p>play</p></e>)";
    ASSERT_EQ(document.loadFromMemory(text.data(), text.size()), 1);
    const slim::XmlNode& definition = *document.children().front();
    bkot::STrackingEventValues values;
    int index = 0;
    // Five values are set for two names; 9, 11 and 13 have no name and do not appear in the text.
    for (const int32_t value : {5, 7, 9, 11, 13}) {
        values.Set(index++, value);
    }
    const bkot::STrackingEventText event = bkot::BuildTrackingEventText(definition, 7, "1.0.0", values, 0);
    // The keys come out sorted by name at both levels. The token and time are placeholders at this
    // stage and are replaced when the event goes into a package.
    EXPECT_EQ(event.text, "{\n"
                          "\t\"data\" : \n"
                          "\t{\n"
                          "\t\t\"credits\" : 5,\n"
                          "\t\t\"play\" : 7,\n"
                          "\t\t\"ver\" : \"1.0.0\"\n"
                          "\t},\n"
                          "\t\"token\" : \"INSERT_TOKEN_HERE\",\n"
                          "\t\"ts\" : \"INSERT_TS_HERE\",\n"
                          "\t\"type\" : 7\n"
                          "}");
    EXPECT_EQ(event.kind, bkot::ETrackingEventKind::Normal);
    // The last argument marks an event as urgent: 1 turns a normal event into a priority one, but
    // it does not change the kind of a batchable one.
    EXPECT_EQ(bkot::BuildTrackingEventText(definition, 7, "1.0.0", values, 1).kind, bkot::ETrackingEventKind::Priority);

    const std::string batchable = R"(<e id="8" batchable="true" batch_size="2"><p>item</p></e>)";
    ASSERT_EQ(document.loadFromMemory(batchable.data(), batchable.size()), 1);
    const bkot::STrackingEventText batched =
        bkot::BuildTrackingEventText(*document.children().front(), 8, "1.0.0", values, 1);
    EXPECT_EQ(batched.kind, bkot::ETrackingEventKind::Batchable) << "an urgent batchable event is batched";
    // The count is 0 here, so equal events produce equal texts and can be recognised as one batch.
    // The real number is written in when the batch is closed.
    EXPECT_NE(batched.text.find("\t\t\"count\" : 0,\n\t\t\"item\" : 5,\n"), std::string::npos) << batched.text;
}

// The identity's key is the bundle's: without it (or with one that is not seven lower-case letters) the
// tracker has no server and says so, as the server could not read what it would send.
TEST_F(TrackingManagerTest, WithoutTheBundlesKeyTheTrackerHasNoServer) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    // SHOUTED has the right length and the wrong case, so it shows that both are checked; abcdefg
    // is the one key that passes.
    for (const char* key : {"", "SHOUTED", "abcdefg"}) {
        SCOPED_TRACE(key);
        store.ClearBundleSettings();
        // The host is set in each round, so the key alone decides whether the tracker has a
        // server.
        store.SetBundleSetting("TrackingLiveHost", "127.0.0.1:9");
        store.SetBundleSetting("TrackingDesKey", key);
        // The message about the key is debug output, so it has to be switched on for the capture;
        // the earlier setting is restored afterwards.
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        const bool keyed = std::strcmp(key, "abcdefg") == 0;
        {
            TrackingManager tracker("1.0.0", 18154, 1, kDefinitions, std::strlen(kDefinitions));
            EXPECT_EQ(tracker.GetSender()->HasServer(), keyed);
            EXPECT_EQ(tracker.GetEncodedDeviceId().empty(), !keyed);
        }
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        EXPECT_EQ(log.find("TrackingDesKey is missing or not seven lower-case letters") != std::string::npos, !keyed);
        EXPECT_EQ(log.find("SHOUTED"), std::string::npos) << "the value stays out of the log";
    }
    // The store is a single shared instance, so settings left here would reach trackers of later
    // tests.
    store.ClearBundleSettings();
    platform::app::NSBundle::setSandboxDirectory("");
}

TEST_F(TrackingManagerTest, WithoutDefinitionBytesTheBundlesFileIsRead) {
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    {
        TrackingManager none("1.0.0", 18154, -1, nullptr, 0);
        EXPECT_EQ(none.GetDefinitionCount(), 0u) << "no file: every event is dropped";
    }
    // Written after the first tracker has looked for it, so the two trackers differ only in
    // whether the file exists.
    sandbox.Write("Vesk3.app/eventParameters.xml", kDefinitions);
    {
        TrackingManager tracker("1.0.0", 18154, -1, nullptr, 0);
        EXPECT_EQ(tracker.GetDefinitionCount(), 3u);
        tracker.AddEvent(300, 0, {4});
        tracker.Update(16);
        EXPECT_EQ(tracker.GetNormalMessages().size(), 1u);
    }
    platform::app::NSBundle::setSandboxDirectory("");
}

TEST_F(TrackingManagerTest, EventsAreDrainedIntoPackagesAndOnlyDefinedOnesAreKept) {
    ScriptedTracker tracker;
    for (int i = 0; i < 100; ++i) {
        tracker.AddEvent(100, 0, {i, 2});
    }
    tracker.AddEvent(999, 0, {1}); // no definition: dropped
    tracker.AddEvent(100, 1, {3, 4});
    // AddEvent just queues, without looking at the definitions: 100 + 1 + 1 = 102, the undefined
    // event included. It is dropped in Update, when the queue is drained.
    EXPECT_EQ(tracker.GetQueuedEvents().size(), 102u);
    tracker.Update(16);
    EXPECT_TRUE(tracker.GetQueuedEvents().empty());
    int events = 0;
    for (const TrackingManager::Message& message : tracker.GetNormalMessages()) {
        // Both limits apply to a package, the length of its text and the number of its events;
        // reaching either one starts the next package.
        EXPECT_LT(message.text.size(), TrackingManager::kMessageTextLimit);
        EXPECT_LE(message.eventCount, TrackingManager::kMaxEventsPerMessage);
        EXPECT_EQ(message.packageId, -1) << "no numbering is known yet";
        EXPECT_EQ(message.text.find("INSERT_"), std::string::npos) << "the time and token are filled in";
        events += message.eventCount;
    }
    EXPECT_EQ(events, 100);
    ASSERT_GE(tracker.GetNormalMessages().size(), 2u);
    EXPECT_NE(tracker.GetNormalMessages()[0].text.find("},{\n"), std::string::npos) << "joined by commas";
    ASSERT_EQ(tracker.GetPriorityMessages().size(), 1u);
    // Priority packages carry the id 0 and take no number from the running count used for normal
    // ones.
    EXPECT_EQ(tracker.GetPriorityMessages()[0].packageId, 0);
    EXPECT_NE(tracker.GetPriorityMessages()[0].text.find("\"credits\" : 3"), std::string::npos);
}

TEST_F(TrackingManagerTest, TextValuesGoThroughTheQueueAsStrings) {
    ScriptedTracker tracker;
    tracker.AddEvent(100, 0, {"pack.small", 500});
    // The quotation marks inside the value have to be escaped, or they would end the JSON string
    // early.
    tracker.AddEvent(100, 0, {std::string("a \"b\""), 7});
    tracker.Update(16);
    ASSERT_EQ(tracker.GetNormalMessages().size(), 1u);
    const std::string& text = tracker.GetNormalMessages()[0].text;
    EXPECT_NE(text.find("\"credits\" : \"pack.small\",\n\t\t\"play\" : 500,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"credits\" : \"a \\\"b\\\"\","), std::string::npos) << text;
}

TEST_F(TrackingManagerTest, IdenticalBatchableEventsAreCountedAndAPendingBatchIsFlushedAtTheNextStart) {
    {
        ScriptedTracker tracker;
        // Three equal events reach the batch size of 3, so the batch closes and becomes a single
        // event with count 3. They are marked urgent, yet they land among the normal messages.
        for (int i = 0; i < 3; ++i) {
            tracker.AddEvent(200, 1, {7});
        }
        tracker.AddEvent(200, 0, {8}); // another value: a batch of its own
        tracker.AddEvent(200, 0, {8});
        tracker.Update(16);
        ASSERT_EQ(tracker.GetNormalMessages().size(), 1u);
        EXPECT_EQ(tracker.GetNormalMessages()[0].eventCount, 1);
        EXPECT_NE(tracker.GetNormalMessages()[0].text.find("\"count\" : 3,\n\t\t\"item\" : 7"), std::string::npos)
            << tracker.GetNormalMessages()[0].text;
        EXPECT_TRUE(tracker.GetPriorityMessages().empty());
        ASSERT_EQ(tracker.GetBatches().size(), 1u);
        // Two of three: the batch stays open, kept apart from the first one because its text
        // differs.
        EXPECT_EQ(tracker.GetBatches().begin()->second, 2);
    }                     // saved with the batch pending
    ScriptedTracker next; // joins the flushed batch to the package it read back
    EXPECT_TRUE(next.GetBatches().empty());
    ASSERT_EQ(next.GetNormalMessages().size(), 1u);
    // One event is the full batch that was read back, the other the flushed one; the two share a
    // package because the first had not been sent.
    EXPECT_EQ(next.GetNormalMessages()[0].eventCount, 2);
    // A batch flushed at the start goes out with the count it had reached, 2, although its size is
    // 3.
    EXPECT_NE(next.GetNormalMessages()[0].text.find("\"count\" : 2,\n\t\t\"item\" : 8"), std::string::npos)
        << next.GetNormalMessages()[0].text;
}

// Events that fill a package each, so that package counts are event counts.
const std::string& LongVersion() {
    static const std::string version(3000, 'v');
    return version;
}

TEST_F(TrackingManagerTest, MemoryStaysBoundedOverALongRunAndEveryPackageIsKeptOnDisk) {
    OfflineTracker tracker(LongVersion().c_str());
    std::size_t mostInMemory = 0;
    std::size_t mostQueued = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Five events in each of 400 frames make 2000, and with the long version each fills a
        // package of its own.
        for (int i = 0; i < 5; ++i) {
            tracker.AddEvent(100, 0, {frame, i});
        }
        tracker.Update(16);
        // Drained at every frame but those of a send cycle (three here, each failing without a server).
        mostQueued = std::max(mostQueued, tracker.GetQueuedEvents().size());
        mostInMemory = std::max(mostInMemory, tracker.GetNormalMessages().size());
        // Saves four times on the way, after frames 99, 199, 299 and 399, so the file is extended
        // repeatedly and not written in one go.
        if (frame % 100 == 99) {
            tracker.SaveQueues(); // the application goes to the background
        }
    }
    EXPECT_LE(mostQueued, 15u);
    // The events of a send cycle's three frames, 3 * 5 = 15, are drained together afterwards and
    // can come on top of the threshold before the next save.
    EXPECT_LE(mostInMemory, TrackingManager::kMessagesBeforeSave + 15);
    tracker.SaveQueues();
    // Saving writes out the packages in memory and then keeps just the first kMessagesLoaded of
    // the file.
    EXPECT_EQ(tracker.GetNormalMessages().size(), static_cast<std::size_t>(TrackingManager::kMessagesLoaded));
    // The data file holds all 2000 packages, the first of them first.
    const std::filesystem::path data =
        sandbox.Documents() / (QueueFileExists("tracking_data1.dat") ? "tracking_data1.dat" : "tracking_data2.dat");
    // The data file exists under one of two names. Read wants a path relative to the sandbox root,
    // hence the conversion.
    const std::string bytes = sandbox.Read(std::filesystem::relative(data, sandbox.Root()).string());
    std::size_t records = 0;
    for (std::size_t at = bytes.find("\"type\" : 100"); at != std::string::npos;
         at = bytes.find("\"type\" : 100", at + 1)) {
        // Each package holds one event here, so counting the event type in the raw bytes counts
        // the packages.
        ++records;
    }
    EXPECT_EQ(records, 2000u);
    // Frame 0 still stands first, so later saves have added packages behind the older ones.
    EXPECT_NE(tracker.GetNormalMessages()[0].text.find("\"credits\" : 0,"), std::string::npos);
}

TEST_F(TrackingManagerTest, AcknowledgedPackagesLeaveAndTheNextOnesAreReadFromTheFile) {
    {
        OfflineTracker tracker(LongVersion().c_str());
        for (int i = 0; i < 250; ++i) {
            tracker.AddEvent(100, 0, {i, 0});
        }
        tracker.Update(16); // more than 200 packages: written out, 100 read back
        EXPECT_EQ(tracker.GetNormalMessages().size(), 100u);
    }
    ScriptedTracker tracker;
    ASSERT_EQ(tracker.GetNormalMessages().size(), 100u);
    // The replies in order: the server's last id is 0, the package is accepted, the server's last
    // id is 100.
    tracker.replies = {"200|0", "200", "200|100"};
    // This step just starts the cycle and sends nothing; the three requests come from the three
    // updates that follow.
    tracker.Update(TrackingManager::kFirstSendDelayMs + 1); // the first send cycle starts
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::QueryLastId);
    tracker.Update(16); // identity: the server knows none, so the packages are numbered 1 to 100
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::SendPackage);
    EXPECT_EQ(tracker.GetNormalMessages()[0].packageId, 1);
    EXPECT_EQ(tracker.GetNormalMessages()[99].packageId, 100);
    tracker.Update(16); // the first package is sent
    // An accepted normal package is marked and stays in memory. It leaves when an identity reply
    // shows that the server's last id has reached it.
    EXPECT_TRUE(tracker.GetNormalMessages()[0].sent);
    // The id 100 covers packages 1 to 100, although just the first was sent in this script: the
    // number in the reply decides, not the sent mark.
    tracker.Update(16); // the server has all 100: they leave, and the next 100 come from the file
    EXPECT_EQ(tracker.requests, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::Idle);
    ASSERT_EQ(tracker.GetNormalMessages().size(), 100u);
    // The values 0 to 99 have left with their packages, so the value 100 now leads the queue.
    EXPECT_NE(tracker.GetNormalMessages()[0].text.find("\"credits\" : 100,"), std::string::npos);
    // The packages just read from the file have no numbers yet, so the counter stays at the last
    // id given out.
    EXPECT_EQ(tracker.GetPackageCounter(), 100);
}

TEST_F(TrackingManagerTest, WithoutAServerASendCycleEndsAfterItsThirdFailureAndSavesTheQueues) {
    OfflineTracker tracker; // no HTTP client: every request fails at once
    tracker.AddEvent(100, 0, {1, 2});
    // One large step does both: it drains the event into a package and starts the first cycle.
    tracker.Update(TrackingManager::kFirstSendDelayMs + 1);
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::QueryLastId);
    for (int failure = 0; failure < 2; ++failure) {
        tracker.AddEvent(100, 0, {3, 4}); // queued while the cycle runs, drained once it is over
        tracker.Update(16);
        EXPECT_EQ(tracker.GetState(), TrackingManager::State::QueryLastId) << failure;
    }
    // Two failures save nothing yet; the queues are written when the third one ends the cycle.
    EXPECT_FALSE(QueueFileExists("tracking_data2.dat"));
    tracker.Update(16);
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::Idle);
    tracker.WaitForQueues(); // the worker writes them
    EXPECT_TRUE(QueueFileExists("tracking_data2.dat")) << "the queues were saved";
    // Both events from the loop are still waiting, because the queue is not drained while a cycle
    // runs.
    EXPECT_EQ(tracker.GetQueuedEvents().size(), 2u);
    tracker.Update(16);
    EXPECT_TRUE(tracker.GetQueuedEvents().empty());
    // The next cycle waits for the send interval.
    tracker.Update(TrackingManager::kSendIntervalMs - 100);
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::Idle);
    // The step before left the timer at most 100 ms short of the interval, so another 200 ms
    // carries it past.
    tracker.Update(200);
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::QueryLastId);
}

TEST_F(TrackingManagerTest, AnUrgentEventIsSentAtOnceWithoutAnIdentityRequest) {
    ScriptedTracker tracker;
    tracker.replies = {"200"};
    tracker.AddEvent(300, 1, {5});
    tracker.Update(16); // drained: the send timer is forced below 0
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::SendPackage);
    tracker.Update(16);
    EXPECT_EQ(tracker.requests, (std::vector<bool>{false}));
    // The package id is the 0 of priority packages, and prxid is the number given to the
    // constructor. Calling rfind with position 0 tests whether the body starts with this text.
    EXPECT_EQ(tracker.bodies[0].rfind("{\"pkg_id\":\"0\",\"prxid\":\"18154\",", 0), 0u) << tracker.bodies[0];
    EXPECT_TRUE(tracker.GetPriorityMessages().empty()) << "acknowledged by its reply";
    // With the urgent package gone, the cycle goes on with the identity request that it had
    // skipped at first.
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::QueryLastId);
}

TEST_F(TrackingManagerTest, NothingIsWrittenWhileStorageIsNotAllowedAndNoCycleStartsOffline) {
    TrackingManager::SetStorageCheck([] { return false; });
    {
        ScriptedTracker tracker;
        tracker.AddEvent(100, 0, {1, 2});
        tracker.Update(16);
        // Neither this explicit save nor the one made when the tracker is destroyed may create a
        // file.
        tracker.SaveQueues();
    }
    EXPECT_TRUE(std::filesystem::is_empty(sandbox.Documents()));

    TrackingManager::SetStorageCheck(nullptr);
    // No flag is set, so the network counts as unreachable.
    platform::net::ScriptReachabilityFlags("0.0.0.0", 0);
    ScriptedTracker tracker;
    tracker.AddEvent(100, 0, {1, 2});
    tracker.Update(TrackingManager::kFirstSendDelayMs + 1);
    EXPECT_EQ(tracker.GetState(), TrackingManager::State::Idle);
    // The attempt is given up before a request is made, and the queue is still saved, as the file
    // below shows.
    EXPECT_TRUE(tracker.requests.empty());
    tracker.WaitForQueues();
    EXPECT_TRUE(QueueFileExists("tracking_data2.dat")) << "saved for a later cycle";
}

TEST_F(TrackingManagerTest, ASendAttemptLeavesTheNetworkCheckAndTheFilesToTheWorker) {
    platform::net::ScriptReachabilityFlags("0.0.0.0", 0);
    ScriptedTracker tracker;
    tracker.AddEvent(100, 0, {1, 2});
    tracker.Update(16);
    // Lets work left over from the first Update finish, so that it cannot run into the measured
    // step.
    tracker.WaitForQueues();
    // The attempt finds the network unreachable and saves the queues: the calling thread (the frame's)
    // takes nothing from the heap for either.
    const uint64_t before = tests::CountedAllocationsOnThisThread();
    tracker.Update(TrackingManager::kFirstSendDelayMs);
    const uint64_t during = tests::CountedAllocationsOnThisThread() - before;
    tracker.WaitForQueues();
    // Without the counting operator new the difference would be 0 in any case and prove nothing,
    // so the check is made just when the counter is in use.
    if (tests::SeesOperatorNew()) {
        EXPECT_EQ(during, 0u);
    }
    EXPECT_TRUE(QueueFileExists("tracking_data2.dat"));
    ASSERT_EQ(tracker.GetNormalMessages().size(), 1u);
    EXPECT_TRUE(tracker.GetNormalMessages().front().fromFile) << "read back from the file written";
}

TEST_F(TrackingManagerTest, DamagedQueueFilesAreReadUpToTheDamage) {
    // Builds one saved package: a 32-bit id, one byte for the sent mark, a 32-bit event count, a
    // 32-bit text length, then the text and a closing zero. The length is a parameter of its own,
    // so that it can contradict the text.
    const auto record = [](int32_t id, const std::string& text, int32_t length) {
        std::string bytes;
        for (const int32_t value : {id}) {
            bytes.append(reinterpret_cast<const char*>(&value), 4);
        }
        bytes.push_back('\0');
        const int32_t count = 1;
        bytes.append(reinterpret_cast<const char*>(&count), 4);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes + text + '\0';
    };
    // The file's header is two 32-bit fields; all bits set make both of them -1.
    std::string data(8, '\xff');
    data += record(-1, "{\"first\"}", 9);
    data += record(-1, "{\"second\"}", 0x7FFFFFF0); // a length far past the end
    // Intact, but it must not be read: after a wrong length there is no telling where the next
    // record begins, so reading stops at the damage.
    data += record(-1, "{\"third\"}", 9);
    sandbox.Write("Documents/tracking_data1.dat", data);
    // A negative length is damage as well, and with no record before it the priority queue stays
    // empty.
    sandbox.Write("Documents/prio_tracking_data.dat", record(0, "{\"p\"}", -5));
    // The batch file begins with a length too; these bytes, lowest first, make 0x7FFFFFF0, while
    // just three bytes follow.
    sandbox.Write("Documents/batched_tracked_events.dat", std::string("\xf0\xff\xff\x7f", 4) + "key");
    ScriptedTracker tracker;
    ASSERT_EQ(tracker.GetNormalMessages().size(), 1u);
    EXPECT_EQ(tracker.GetNormalMessages()[0].text, "{\"first\"}");
    EXPECT_TRUE(tracker.GetNormalMessages()[0].fromFile);
    EXPECT_TRUE(tracker.GetPriorityMessages().empty());
    EXPECT_TRUE(tracker.GetBatches().empty());
}

TEST_F(TrackingManagerTest, PackagesSavedAfterADamagedOrCutDataFileAreReadAtTheNextStart) {
    // Sent records: a new event never joins them, so it goes into a record of its own after them.
    const auto record = [](const std::string& text, int32_t length) {
        // The id is -1, and the byte that follows is 1 for sent, where the record in the test
        // before has 0.
        std::string bytes(4, '\xff');
        bytes.push_back('\1');
        const int32_t count = 1;
        bytes.append(reinterpret_cast<const char*>(&count), 4);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes + text + '\0';
    };
    const std::string header(8, '\xff');
    // A record has 4 + 1 + 4 + 4 = 13 bytes before its text. The second case keeps 9 of them, so
    // the file ends right where the length field should begin.
    const struct {
        const char* name;
        std::string data;
        // The texts that stand before the damage and have to survive both the load and the next
        // save.
        std::vector<std::string> kept;
    } cases[] = {
        {"shorter than its header", header.substr(0, 6), {}},
        {"a record cut in its header", header + record("{\"first\"}", 9) + record("{\"b\"}", 5).substr(0, 9),
         {"{\"first\"}"}},
        {"a record longer than the file", header + record("{\"first\"}", 9) + record("{\"second\"}", 0x7FFFFFF0),
         {"{\"first\"}"}},
        {"a negative length", header + record("{\"first\"}", 9) + record("{\"x\"}", -3) + record("{\"y\"}", 5),
         {"{\"first\"}"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Removes the files that the trackers of the case before have saved, so each case loads
        // just its own data.
        std::filesystem::remove_all(sandbox.Documents());
        sandbox.Write("Documents/tracking_data1.dat", entry.data);
        {
            // The inner scope ends this tracker, which saves its queues; what counts is whether
            // the next one can read them.
            OfflineTracker tracker;
            tracker.AddEvent(300, 0, {7});
            tracker.Update(16);
        }
        OfflineTracker next;
        std::string texts;
        for (const TrackingManager::Message& message : next.GetNormalMessages()) {
            texts += message.text + "\n";
        }
        for (const std::string& kept : entry.kept) {
            // The search is fixed at position 0, so the kept text must come first and not merely
            // occur.
            EXPECT_EQ(texts.rfind(kept, 0), 0u) << "what preceded the damage comes first: " << texts;
        }
        EXPECT_NE(texts.find("\"a\" : 7"), std::string::npos) << "the new package is read: " << texts;
        // At most one package more than the kept ones: the damaged remainder must not come back as
        // a package of its own.
        EXPECT_LE(next.GetNormalMessages().size(), entry.kept.size() + 1) << texts;
    }
}

// A queue file whose package counter stands at the 32-bit limit (found by fuzzing): the next package keeps the
// limit as its id instead of running past it.
TEST_F(TrackingManagerTest, APackageCounterAtItsLimitStaysThere) {
    std::string header(4, '\xff');
    // The second header field is the package counter; these bytes, lowest first, make 0x7FFFFFFF,
    // that is 2147483647.
    header += std::string("\xff\xff\xff\x7f", 4);
    sandbox.Write("Documents/tracking_data1.dat", header);
    OfflineTracker tracker;
    tracker.AddEvent(300, 0, {7});
    tracker.Update(16);
    ASSERT_EQ(tracker.GetNormalMessages().size(), 1u);
    // With a counter known from the file, a package gets its id as soon as it is made. Without one
    // it would stay at -1, as in the test that drains the events.
    EXPECT_EQ(tracker.GetNormalMessages()[0].packageId, std::numeric_limits<int32_t>::max());
}

} // namespace
