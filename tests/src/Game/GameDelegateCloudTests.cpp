// The delegate's share of the iCloud copy of a save: it keeps the running stores until their
// completions reach the main thread, answers the copy's conflict question with its alert, and the
// player's answer decides the next read.

#include "Device/DeviceInfo.h"
#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "SandboxGameFixture.h"
#include "Save/CloudSaveServices.h"
#include "Save/SaveFileContainer.h"

#include "bkot/TrackingManager.h"
#include "platform/app/NSError.h"
#include "platform/app/NSFileManager.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/cloud/DocumentQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace gametest {
namespace {

constexpr const char* kLocalName = "../Documents/data.dat";

class GameDelegateCloudTest : public SandboxGameTest {
protected:
    void SetUp() override {
        SandboxGameTest::SetUp();
        platform::app::RunLoopClock::useVirtualTime();
        ReadSystemInfo();
        auto made = std::make_unique<GameDelegate>();
        delegate = made.get();
        application = std::make_unique<platform::app::UIApplication>(std::move(made), platform::app::RunSettings{});
        delegate->applicationDidFinishLaunchingWithOptions(*application, {});
    }

    void TearDown() override {
        EXPECT_TRUE(platform::cloud::DocumentQueue::shared().waitUntilIdle(10000));
        application.reset();
        ResetCloudSaveServices();
        platform::app::NSFileManager::resetUbiquity();
        platform::app::RunLoopClock::useSystemTime();
        SandboxGameTest::TearDown();
    }

    // A copy of a save of that date: the date, then a save container.
    std::string SaveCopy(double date, int32_t content) {
        CDataStream stream(16);
        stream.WriteInt(content);
        EXPECT_TRUE(WriteSaveFile("../Documents/sealed.tmp.dat", 161, stream));
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &date, 8);
        return bytes + ReadDocument("sealed.tmp.dat");
    }
    std::string CloudCopy() const { return sandbox.Read("iCloud/BK.VESK3/BK/VESK3/data.dat"); }

    // Lets the document queue finish, then serves what it handed to the main thread.
    void Settle() {
        ASSERT_TRUE(platform::cloud::DocumentQueue::shared().waitUntilIdle(10000));
        platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now());
    }

    int CountEvents(int32_t type) const {
        int count = 0;
        for (const auto& event : tracker.GetQueuedEvents()) {
            count += event.type == type ? 1 : 0;
        }
        return count;
    }

    bkot::TrackingManager tracker;
    std::unique_ptr<platform::app::UIApplication> application;
    GameDelegate* delegate = nullptr;
};

TEST_F(GameDelegateCloudTest, ASaveRunsUntilItsCompletionReachesTheMainThread) {
    const std::string local = SaveCopy(100.0, 1);
    sandbox.Write("Documents/data.dat", local);
    ASSERT_TRUE(delegate->saveDocumentToICloud(kLocalName));
    EXPECT_EQ(delegate->runningCloudStoreCount(), 1u);
    Settle();
    EXPECT_EQ(delegate->runningCloudStoreCount(), 0u) << "let go once the save completed";
    EXPECT_EQ(CloudCopy(), local);
    EXPECT_EQ(CountEvents(TRACK_CLOUD_SAVE), 1);

    // Without iCloud nothing starts and nothing is kept.
    platform::app::NSFileManager::setUbiquityAvailable(false);
    platform::app::NSError error;
    EXPECT_FALSE(delegate->saveDocumentToICloud(kLocalName, &error));
    EXPECT_EQ(error.code, 101);
    EXPECT_EQ(delegate->runningCloudStoreCount(), 0u);
}

TEST_F(GameDelegateCloudTest, AnOlderCopyAsksThePlayerAndTheAnswerDecidesTheNextRead) {
    const std::string older = SaveCopy(100.0, 1);
    sandbox.Write("Documents/data.dat", older);
    ASSERT_TRUE(delegate->saveDocumentToICloud(kLocalName));
    Settle();
    const std::string newer = SaveCopy(200.0, 2);
    sandbox.Write("Documents/data.dat", newer);

    ASSERT_TRUE(delegate->readDocumentFromICloud(kLocalName));
    Settle();
    EXPECT_EQ(delegate->runningCloudStoreCount(), 0u);
    ASSERT_NE(delegate->conflictAlert(), nullptr) << "the local save is newer: the player is asked";
    EXPECT_EQ(ReadDocument("data.dat"), newer) << "kept until the player decides";

    delegate->conflictAlert()->clickButtonAtIndex(0); // the iCloud copy
    EXPECT_TRUE(GetPlayerChoseICloudSave());
    ASSERT_TRUE(delegate->readDocumentFromICloud(kLocalName));
    Settle();
    EXPECT_EQ(ReadDocument("data.dat"), older);

    // A copy that is not there is an error and no store is kept.
    std::filesystem::remove(sandbox.Root() / "iCloud/BK.VESK3/BK/VESK3/data.dat");
    platform::app::NSError error;
    EXPECT_FALSE(delegate->readDocumentFromICloud(kLocalName, &error));
    EXPECT_EQ(error.code, 103);
    EXPECT_EQ(delegate->runningCloudStoreCount(), 0u);
}

} // namespace
} // namespace gametest
