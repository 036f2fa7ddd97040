// The iCloud copy of a save over the sandbox's ubiquity container: saving, conflict versions, the
// decision on reading, the metadata query and the key-value store.
#include "Data/CDataStream.h"
#include "Save/BKDocument.h"
#include "Save/BKDocumentStore.h"
#include "Save/BKKeyValueStore.h"
#include "Save/CloudSaveServices.h"
#include "Save/SaveFileContainer.h"
#include "tests/src/Game/SandboxGameFixture.h"

#include "bkot/TrackingManager.h"
#include "platform/app/NSFileManager.h"
#include "platform/cloud/DocumentQueue.h"
#include "platform/cloud/NSFileVersion.h"
#include "platform/cloud/NSUbiquitousKeyValueStore.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace gametest {
namespace {

namespace app = platform::app;
namespace cloud = platform::cloud;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs the document store, its metadata query and the key-value store against a sandbox in which
// the iCloud container is a plain folder. A test places a local save and an iCloud copy as files,
// starts a store operation, waits for the shared document queue, then compares the files, the
// observer's calls, the log and the tracked events. The save delegate, the ubiquity state and the
// queue are shared beyond one test, so the fixture installs its delegate first and, at the end,
// drains the queue before it resets anything.
constexpr const char* kLocalName = "../Documents/data.dat";

// Records what the store tells it, with the store's result as the call saw it; may let the store go.
class RecordingObserver : public IBKDocumentStoreObserver {
public:
    void documentSaveCompleted(BKDocumentStore& store) override { Record("saved", store); }
    void documentReadCompleted(BKDocumentStore& store) override { Record("read", store); }

    // One entry per completion. The suffix holds what isSuccess() answered during the call, which
    // can differ from what it answers once the completion has returned.
    std::vector<std::string> calls;
    // Optional owning reference. When it is the last one outside the store's own operation,
    // dropping it inside the callback shows whether the store outlives its own completion.
    std::shared_ptr<BKDocumentStore> heldStore;

private:
    // The result is read before the reset, because the reset may drop the last outside reference
    // to the store passed in.
    void Record(const char* what, BKDocumentStore& store) {
        calls.push_back(std::string(what) + (store.isSuccess() ? " (success)" : " (no success yet)"));
        heldStore.reset(); // the owner lets the store go here, as the application's delegate does
    }
};

class RecordingDelegate : public ICloudSaveDelegate {
public:
    void showiCloudConflict(double iCloudDate, double localDate) override {
        questions.push_back({iCloudDate, localDate});
    }
    void ReleaseiCloudTimer() override { ++timerReleases; }

    // Pairs in argument order, iCloud date first and local date second. The reading test clears
    // the list before each row, while timerReleases keeps counting over all rows.
    std::vector<std::pair<double, double>> questions;
    int timerReleases = 0;
};

class BKDocumentStoreTest : public SandboxGameTest {
protected:
    void SetUp() override {
        SandboxGameTest::SetUp();
        SetICloudSaveDelegate(&delegate);
        // Many expectations here look for log text, so debug output is switched on before a test
        // runs.
        bkf::SetDebugOutputEnabled(true);
    }
    // The order matters: work still queued may reach the delegate or the sandbox files, so the
    // queue must be idle before the services are reset and the base fixture cleans up. The
    // delegate was registered by address and is a member of this fixture, so that registration
    // must not outlast it.
    void TearDown() override {
        EXPECT_TRUE(cloud::DocumentQueue::shared().waitUntilIdle(10000));
        ResetCloudSaveServices();
        app::NSFileManager::resetUbiquity();
        SandboxGameTest::TearDown();
    }

    // A copy of a save of that date: the date, then a save container.
    std::string SaveCopy(double date, int32_t content) {
        // The content number makes two copies of the same date differ in their bytes, as with
        // (200.0, 2) and (200.0, 4) in the reading test, so a file comparison tells which one was
        // kept. The container is built under a name of its own, which leaves data.dat untouched.
        CDataStream stream(16);
        stream.WriteInt(content);
        EXPECT_TRUE(WriteSaveFile("../Documents/sealed.tmp.dat", 161, stream));
        // The date takes the first 8 bytes as a raw double in the machine's byte order; the
        // container starts at byte 8. Tests that damage a copy pick an offset past those 8 bytes,
        // so the date still reads correctly.
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &date, 8);
        return bytes + ReadDocument("sealed.tmp.dat");
    }
    std::string CloudFolder() const { return (sandbox.Root() / "iCloud" / "BK.VESK3" / "BK" / "VESK3").string(); }
    std::string CloudCopy() const { return sandbox.Read("iCloud/BK.VESK3/BK/VESK3/data.dat"); }
    // Writes the file directly, without the store, so that a test's starting state does not depend
    // on the code it checks.
    void PutCloudCopy(const std::string& bytes) { sandbox.Write("iCloud/BK.VESK3/BK/VESK3/data.dat", bytes); }
    std::string LocalSave() const { return ReadDocument("data.dat"); }
    void PutLocalSave(const std::string& bytes) { sandbox.Write("Documents/data.dat", bytes); }

    // Runs the store operation and waits for its completion; answers the log.
    std::string RunAndWait(const std::function<void()>& operation) {
        // The wait lies inside the captured call, so lines logged by the completion on the queue
        // belong to the answer too. Waiting outside would let the log end before the result is
        // known.
        return LogOf([&] {
            operation();
            EXPECT_TRUE(cloud::DocumentQueue::shared().waitUntilIdle(10000));
        });
    }
    // The queue keeps its events over a whole test, so callers compare with the count from before
    // the operation. The first four values of each event are copied out.
    std::vector<std::vector<int32_t>> CopyEvents() const {
        std::vector<std::vector<int32_t>> events;
        for (const auto& event : tracker.GetQueuedEvents()) {
            if (event.type == BKDocument::kTrackCopy) {
                events.emplace_back(event.values, event.values + 4);
            }
        }
        return events;
    }

    RecordingDelegate delegate;
    // No test hands this to the store, yet the copy events are expected in its queue, so it has to
    // exist for as long as the store works.
    bkot::TrackingManager tracker;
};

TEST_F(BKDocumentStoreTest, ASaveCopiesTheLocalSaveAndItsVersionWinsTheConflicts) {
    const std::string local = SaveCopy(100.0, 1);
    PutLocalSave(local);
    const std::string url = CloudFolder() + "/data.dat";
    // Two conflict versions are registered before the save. The log must report 2 unresolved and 2
    // other versions, and both lists must be empty afterwards, so the counts are taken before the
    // versions are removed.
    ASSERT_TRUE(cloud::NSFileVersion::addConflictVersionOfItemAtURL(url, SaveCopy(50.0, 2)));
    ASSERT_TRUE(cloud::NSFileVersion::addConflictVersionOfItemAtURL(url, SaveCopy(60.0, 3)));

    auto observer = std::make_shared<RecordingObserver>();
    auto store = std::make_shared<BKDocumentStore>();
    observer->heldStore = store;
    // A weak reference does not keep the store alive, so expired() later proves that neither the
    // observer nor the finished save still holds it.
    std::weak_ptr<BKDocumentStore> watched = store;
    app::NSError error;
    const std::string log = RunAndWait([&] {
        ASSERT_TRUE(store->saveDocumentToICloudStorageWithObserver(observer, kLocalName, &error));
        store.reset(); // only the observer (and the save under way) hold it now
    });
    EXPECT_THAT(observer->calls, ElementsAre("saved (no success yet)"));
    EXPECT_TRUE(watched.expired()) << "let go by the observer, kept alive through the completion";
    EXPECT_EQ(CloudCopy(), local);
    EXPECT_THAT(cloud::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url), IsEmpty());
    EXPECT_THAT(cloud::NSFileVersion::otherVersionsOfItemAtURL(url), IsEmpty());
    EXPECT_THAT(log, HasSubstr("save ../Documents/data.dat to icloud"));
    EXPECT_THAT(log, HasSubstr("save doc url:" + url));
    EXPECT_THAT(log, HasSubstr("data len = " + std::to_string(local.size())));
    EXPECT_THAT(log, HasSubstr("success to save to URL:" + url));
    EXPECT_THAT(log, HasSubstr(" Unresolved Versions count = 2\n\nOther Versions count = 2 "));

    // Once the completion ran, the store holds the result.
    auto kept = std::make_shared<BKDocumentStore>();
    // A null observer is accepted, and the result is still set. This store is held by the test, so
    // it can be asked after the completion, which the first one could not.
    RunAndWait([&] { kept->saveDocumentToICloudStorageWithObserver(nullptr, kLocalName, &error); });
    EXPECT_TRUE(kept->isSuccess());
}

TEST_F(BKDocumentStoreTest, ADamagedOrMissingLocalSaveIsNeverCopied) {
    const std::string good = SaveCopy(200.0, 1);
    PutCloudCopy(good);
    // Dated 300 against the iCloud copy's 200, so the date gives no reason to refuse it; the
    // damage alone must.
    std::string damaged = SaveCopy(300.0, 2);
    // Byte 20 is byte 12 of the container, after the 8 date bytes. One flipped bit has to be
    // enough for the save to be refused.
    damaged[20] ^= 0x40;
    for (const bool missing : {false, true}) {
        if (missing) {
            std::filesystem::remove(sandbox.Documents() / "data.dat");
        } else {
            PutLocalSave(damaged);
        }
        auto observer = std::make_shared<RecordingObserver>();
        auto store = std::make_shared<BKDocumentStore>();
        app::NSError error;
        const std::string log =
            RunAndWait([&] { store->saveDocumentToICloudStorageWithObserver(observer, kLocalName, &error); });
        EXPECT_THAT(log, HasSubstr("save to icloud error!"));
        EXPECT_THAT(log, HasSubstr("failed to saveToURL:"));
        EXPECT_THAT(observer->calls, ElementsAre("saved (no success yet)")) << "the observer is still told";
        EXPECT_FALSE(store->isSuccess());
        // Checked in both passes: a refused save must leave the earlier iCloud copy byte for byte
        // as it was.
        EXPECT_EQ(CloudCopy(), good);
    }
}

TEST_F(BKDocumentStoreTest, ReadingDecidesWhetherTheCopyReplacesTheLocalSave) {
    const std::string older = SaveCopy(100.0, 1);
    const std::string same = SaveCopy(200.0, 2);
    const std::string newer = SaveCopy(300.0, 3);
    const std::string local = SaveCopy(200.0, 4);
    std::string damaged = SaveCopy(400.0, 5);
    // Byte 18 lies in the container, so the date still reads 400, newer than the local 200. The
    // copy must be turned down for its content even though the player chose it.
    damaged[18] ^= 0x01;
    // The local save is dated 200. Copies dated 300 or 200 replace it unasked; the one dated 100
    // raises the question and replaces it only with the player's choice. Without a local save even
    // the copy dated 100 is taken. In the tracked pair, the last value is 28564 in rows that
    // replace the save and 28563 where the older copy is not taken.
    const struct {
        const char* what;
        std::string cloudCopy;
        bool localPresent;
        bool chose;
        bool replaced;
        bool asked;
        std::vector<int32_t> tracked; // the last two values of the event, none when empty
    } cases[] = {
        {"a newer copy", newer, true, false, true, false, {28566, 28564}},
        {"a copy of the same date", same, true, false, true, false, {28566, 28564}},
        {"an older copy", older, true, false, false, true, {28565, 28563}},
        {"an older copy the player chose", older, true, true, true, false, {28565, 28564}},
        {"a damaged copy the player chose", damaged, true, true, false, false, {}},
        {"a copy and no local save", older, false, false, true, false, {28566, 28564}},
        {"an empty copy", "", true, false, false, false, {}},
    };
    for (const auto& c : cases) {
        delegate.questions.clear();
        if (c.localPresent) {
            PutLocalSave(local);
        } else {
            std::filesystem::remove(sandbox.Documents() / "data.dat");
        }
        PutCloudCopy(c.cloudCopy);
        SetPlayerChoseICloudSave(c.chose);
        const size_t eventsBefore = CopyEvents().size();
        auto observer = std::make_shared<RecordingObserver>();
        auto store = std::make_shared<BKDocumentStore>();
        app::NSError error;
        // True means the read was started, even for a damaged or empty copy. What becomes of the
        // copy is decided later, in the completion.
        RunAndWait(
            [&] { EXPECT_TRUE(store->readDocumentFromICloudStorageWithObserver(observer, kLocalName, &error)); });
        // Success here means the copy was read, not that it was taken: rows that keep the local
        // save report it too. Unlike a save, a read has its result set before the observer is
        // told.
        EXPECT_THAT(observer->calls, ElementsAre("read (success)")) << c.what;
        if (c.replaced) {
            EXPECT_EQ(LocalSave(), c.cloudCopy) << c.what;
        } else if (c.localPresent) {
            EXPECT_EQ(LocalSave(), local) << c.what;
        }
        EXPECT_EQ(delegate.questions.size(), c.asked ? 1u : 0u) << c.what;
        const auto events = CopyEvents();
        if (c.tracked.empty()) {
            EXPECT_EQ(events.size(), eventsBefore) << c.what;
        } else {
            ASSERT_EQ(events.size(), eventsBefore + 1) << c.what;
            EXPECT_THAT(events.back(), ElementsAre(0, 28562, c.tracked[0], c.tracked[1])) << c.what;
        }
        // No temporary file may stay beside the save, whether the copy was taken or turned down.
        EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "data.dat.tmp")) << c.what;
    }
    EXPECT_EQ(delegate.timerReleases, 1);

    // The question carries the two dates, the iCloud copy's first.
    PutLocalSave(local);
    PutCloudCopy(older);
    SetPlayerChoseICloudSave(false);
    auto store = std::make_shared<BKDocumentStore>();
    app::NSError error;
    const std::string log =
        RunAndWait([&] { store->readDocumentFromICloudStorageWithObserver(nullptr, kLocalName, &error); });
    // The last row of the table asked nothing and the list was cleared before it, so this single
    // pair comes from the read just made.
    EXPECT_THAT(delegate.questions, ElementsAre(std::make_pair(100.0, 200.0)));
    EXPECT_THAT(log, HasSubstr("double time200.00 100.00"));
    EXPECT_THAT(log, HasSubstr("success to read from URL:"));

    // While no copy is wanted, the open fails and nothing changes.
    SetICloudLoadNeeded(false);
    PutCloudCopy(newer);
    auto observer = std::make_shared<RecordingObserver>();
    const std::string refused =
        RunAndWait([&] { store->readDocumentFromICloudStorageWithObserver(observer, kLocalName, &error); });
    // The same store has just read a copy successfully, so this also shows that a new read does
    // not carry over the earlier result.
    EXPECT_THAT(observer->calls, ElementsAre("read (no success yet)"));
    EXPECT_THAT(refused, HasSubstr("iCloudLoadNeeded = 0"));
    EXPECT_THAT(refused, HasSubstr("failed to open url:"));
    EXPECT_EQ(LocalSave(), local);
}

TEST_F(BKDocumentStoreTest, WithoutAContainerOrACopyTheErrorSaysWhy) {
    auto observer = std::make_shared<RecordingObserver>();
    auto store = std::make_shared<BKDocumentStore>();
    app::NSError error;
    // The container exists but holds no copy, which gives code 103. The later calls run without a
    // container, and the save then gives 101.
    EXPECT_FALSE(store->readDocumentFromICloudStorageWithObserver(observer, kLocalName, &error));
    EXPECT_EQ(error.domain, "No file:" + CloudFolder() + "/data.dat");
    EXPECT_EQ(error.code, 103);

    app::NSFileManager::setUbiquityAvailable(false);
    EXPECT_FALSE(store->saveDocumentToICloudStorageWithObserver(observer, kLocalName, &error));
    EXPECT_EQ(error.domain, "Failed to get iCloud container URL when write file.");
    EXPECT_EQ(error.code, 101);
    EXPECT_FALSE(store->readDocumentFromICloudStorageWithObserver(observer, kLocalName, &error));
    // The error object is reused, but the messages for writing and reading differ, so the text
    // left by the failed save could not pass here.
    EXPECT_EQ(error.domain, "Failed to get iCloud container URL when read file.");
    EXPECT_FALSE(store->handleConflictVersionsWith());
    // Waiting first gives a late completion the chance to show up. An operation refused at the
    // start returns false and never calls the observer, unlike a damaged save, which is reported
    // through it.
    EXPECT_TRUE(cloud::DocumentQueue::shared().waitUntilIdle(10000));
    EXPECT_THAT(observer->calls, IsEmpty());
}

class RecordingQueryDelegate : public IBKQueryDelegate {
public:
    void processQueryResult(BKDocumentStore&, const cloud::NSNotification& note) override {
        names.push_back(note.name);
    }
    std::vector<std::string> names;
};

TEST_F(BKDocumentStoreTest, TheMetadataQueryLogsItsStepsAndRunsOnce) {
    sandbox.Write("iCloud/BK.VESK3/BK/VESK3/notes.", "x");
    sandbox.Write("iCloud/BK.VESK3/BK/VESK3/data.dat", "y");
    auto store = std::make_shared<BKDocumentStore>();
    auto delegateOfQuery = std::make_shared<RecordingQueryDelegate>();
    // No wait is needed: the three gathering notifications have arrived by the time the call
    // returns. Of the two files, the query lists "notes." and leaves out data.dat.
    std::string log = LogOf([&] { store->startSearchFilesWith(delegateOfQuery); });
    ASSERT_NE(store->query(), nullptr);
    EXPECT_THAT(delegateOfQuery->names, ElementsAre(cloud::NSMetadataQueryDidStartGatheringNotification,
                                                    cloud::NSMetadataQueryGatheringProgressNotification,
                                                    cloud::NSMetadataQueryDidFinishGatheringNotification));
    EXPECT_THAT(log, HasSubstr("BKDocumentStore processQuery: Query started"));
    EXPECT_THAT(log, HasSubstr("finish gathering.\n1 files found:\n\n\nnotes.: "));
    EXPECT_EQ(store->query()->notificationBatchingInterval(), 1.0);

    log = LogOf([&] { store->startSearchFilesWith(delegateOfQuery); });
    EXPECT_THAT(log, HasSubstr("Query is processing!"));
    sandbox.Write("iCloud/BK.VESK3/BK/VESK3/more.", "z");
    log = LogOf([&] { store->query()->rescan(); });
    EXPECT_THAT(log, HasSubstr("NSMetadataQueryDidUpdateNotification: "));
    // Three notifications from gathering and one from the rescan. The second start added none,
    // since it was turned away while the query existed.
    EXPECT_EQ(delegateOfQuery->names.size(), 4u);
    store->setQuery(nullptr);
    store->deleteDocumentFromICloudStorageWith(nullptr);
}

TEST_F(BKDocumentStoreTest, TheKeyValueStoreSetsReadsAndClearsItsValues) {
    // The default store is shared by the whole process, so it is reloaded before the test and
    // again at its end, after the outside changes made here.
    cloud::NSUbiquitousKeyValueStore::defaultStore().reload();
    std::string log;
    {
        BKKeyValueStore store;
        store.setICloudValue("42", "best");
        EXPECT_EQ(store.getICloudValueForKey("best"), "42");
        EXPECT_EQ(store.getICloudValueForKey("none"), std::nullopt);
        // Simulates a change from another device. The new value 43 must replace the 42 set above
        // when read through the wrapper, and the notification must be logged.
        log = LogOf([] { cloud::NSUbiquitousKeyValueStore::defaultStore().receiveExternalChange({{"best", "43"}}); });
        EXPECT_EQ(store.getICloudValueForKey("best"), "43");
        store.clearStore();
        EXPECT_TRUE(cloud::NSUbiquitousKeyValueStore::defaultStore().dictionaryRepresentation().empty());
    }
    EXPECT_THAT(log, HasSubstr("kvStoreDidChange:(NSUbiquitousKeyValueStoreChangeReasonKey = 0; "));
    // The wrapper was destroyed at the end of the block above, so this change must find no
    // observer; a registration left behind would still log it.
    log = LogOf([] { cloud::NSUbiquitousKeyValueStore::defaultStore().receiveExternalChange({{"x", "1"}}); });
    EXPECT_EQ(log.find("kvStoreDidChange"), std::string::npos) << "no longer observed";
    cloud::NSUbiquitousKeyValueStore::defaultStore().reload();
}

} // namespace
} // namespace gametest
