/*
 * Runs the game thread's per-frame function by hand on the test's own thread, against a fake
 * device and a clock the tests advance, and checks after each frame what it did with the pending
 * requests, device motion, drawing and the idle timer. Requests are set before a frame and read
 * back after it, so each test shows which frame consumes them. That state is global, so the
 * fixture resets it before and after every test. The frame mutex tests stand apart from the
 * fixture and use a real second thread, because lock ownership is what they check.
 */
#include "GameFrameFakes.h"

#include "Game/DeviceMotion.h"
#include "Game/GameThreadFrame.h"
#include "GameThread/GameThreadState.h"

#include "platform/app/NSRunLoop.h"
#include "platform/app/NSThread.h"
#include "platform/app/UIApplication.h"
#include "platform/motion/CMMotionManager.h"
#include "vantor/CDevice.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using gametest::CallLog;
using gametest::FakeDevice;
using platform::motion::CMAttitude;
using platform::motion::CMMotionManager;

// An engine device whose step can fail.
class SteppingDevice : public FakeDevice {
public:
    explicit SteppingDevice(CallLog& log) : FakeDevice(log) {}
    // The base step runs even when a failure is reported, so a failed step differs from a good one
    // only in the returned value.
    bool run() override {
        FakeDevice::run();
        return stepSucceeds;
    }
    bool stepSucceeds = true;
};

// The tests never pass this object to the frame; constructing it is enough for it to receive
// samples. Note the order in each sample: yaw comes before pitch.
class RecordingMotion : public CMotionProcessor {
public:
    void OnMotion(float x, float y, float z, float roll, float yaw, float pitch) override {
        samples.push_back({x, y, z, roll, yaw, pitch});
    }
    std::vector<std::vector<float>> samples;
};

// The game thread's frame driven step by step on the test's thread, with the game running.
class GameThreadFrameTest : public gametest::GameFrameTest {
protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        ResetGameThreadState();
        ResetDeviceMotion();
        // This flag is static and one test clears it, so it is set again here to keep the tests
        // independent of their order.
        CMMotionManager::setGyroAvailableOnDevice(true);
        device = new SteppingDevice(log);
        SetEngineDevice(device);
        SetGameRunning(true);
        PushState("menu", {CGame::STATE_MAIN_MENU});
    }
    void TearDown() override {
        ResetGameThreadState();
        ResetDeviceMotion();
        GameFrameTest::TearDown();
    }

    // Matches whole log entries, not prefixes. The log grows over all frames of a test, so a count
    // covers everything since the log was last cleared.
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
    bool Drew() const { return Count("menu.Paint") > 0; }

    // Kept by its concrete type so that a test can switch stepSucceeds after the device has been
    // handed to the engine.
    vantor::Ptr<SteppingDevice> device;
};

TEST_F(GameThreadFrameTest, PauseAndResumeRequestedBetweenFramesTakeEffectInTheNextTwoFrames) {
    SetPauseRequest(true);
    SetResumeRequest(true);

    GameThreadFrame();
    EXPECT_TRUE(IsGamePaused()) << "the pause is applied first";
    EXPECT_TRUE(IsResumeRequested()) << "the resume waits for the next frame";
    EXPECT_FALSE(Drew());

    GameThreadFrame();
    EXPECT_FALSE(IsGamePaused());
    EXPECT_FALSE(IsResumeRequested());
    EXPECT_TRUE(Drew()) << "the resumed frame renders again";
}

TEST_F(GameThreadFrameTest, PausedFramesStepTheDeviceButNeitherReadMotionNorRender) {
    SetGyroAvailable(true);
    RecordingMotion motion;
    StartDeviceMotion();
    CMMotionManager::deliverAttitude(CMAttitude{1.0, 2.0, 3.0});
    SetPauseRequest(true);
    GameThreadFrame();
    ASSERT_TRUE(IsGamePaused());
    EXPECT_FALSE(HasMotionManager()) << "the pause stops and releases the motion manager";
    EXPECT_TRUE(IsMotionStoppedByPause());

    // Drops the entries of the pausing frame, so three paused frames must give exactly three
    // device steps.
    log.clear();
    for (int frame = 0; frame < 3; ++frame) {
        GameThreadFrame();
    }
    EXPECT_EQ(Count("device.step"), 3);
    EXPECT_FALSE(Drew());
    EXPECT_EQ(Count("driver.beginScene 0"), 0);
    EXPECT_TRUE(motion.samples.empty());
}

TEST_F(GameThreadFrameTest, AFailedEngineStepEndsTheFrameBeforeTheRequests) {
    // The step's result is checked before the requests are looked at, so both flags must survive
    // this frame. The next good frame then consumes them without their being set again.
    device->stepSucceeds = false;
    SetPauseRequest(true);
    SetEnteredBackground(true);
    GameThreadFrame();
    EXPECT_TRUE(IsPauseRequested());
    EXPECT_TRUE(HasEnteredBackground());
    EXPECT_FALSE(IsGamePaused());
    EXPECT_FALSE(Drew());

    device->stepSucceeds = true;
    GameThreadFrame();
    EXPECT_FALSE(IsPauseRequested());
    EXPECT_FALSE(HasEnteredBackground()) << "every frame that gets past the step clears the flag";
}

TEST_F(GameThreadFrameTest, ResumeRestartsMotionOnlyWhenAPauseStoppedIt) {
    SetGyroAvailable(true);
    // Pausing the game directly bypasses the request path, and motion was never started, so the
    // resume finds nothing that a pause had stopped.
    game->Pause();
    SetResumeRequest(true);
    GameThreadFrame();
    EXPECT_FALSE(IsGamePaused()) << "the game resumes all the same";
    EXPECT_FALSE(HasMotionManager()) << "motion that never ran is not started";

    // Now motion is running when the requested pause arrives. The pause releases the manager and
    // remembers having done so; the resume starts motion again and clears that mark.
    StartDeviceMotion();
    SetPauseRequest(true);
    GameThreadFrame();
    EXPECT_FALSE(HasMotionManager());
    SetResumeRequest(true);
    GameThreadFrame();
    EXPECT_TRUE(HasMotionManager());
    EXPECT_TRUE(IsDeviceMotionActive());
    EXPECT_FALSE(IsMotionStoppedByPause());
}

TEST_F(GameThreadFrameTest, TheFirstMotionSampleAfterEveryStartIsDropped) {
    SetGyroAvailable(true);
    RecordingMotion motion;
    // Two rounds show that each start arms the drop again, rather than it happening once per
    // process.
    for (int start = 0; start < 2; ++start) {
        motion.samples.clear();
        StartDeviceMotion();
        GameThreadFrame(); // no sample yet: nothing to drop either
        CMMotionManager::deliverAttitude(CMAttitude{0.5, 0.25, 0.125});
        GameThreadFrame();
        EXPECT_TRUE(motion.samples.empty()) << "start " << start;
        CMMotionManager::deliverAttitude(CMAttitude{2.0, 0.25, 0.125});
        GameThreadFrame();
        ASSERT_EQ(motion.samples.size(), 1u) << "start " << start;
        // The attitude is given as roll, pitch, yaw. Roll is shifted by a quarter turn, so 2.0
        // arrives as about 0.4292, while yaw 0.125 and pitch 0.25 pass unchanged. The subtraction
        // is done in double and then narrowed, because ElementsAre compares the floats exactly.
        const float expectedRoll = static_cast<float>(2.0 - 1.5707963267948966);
        EXPECT_THAT(motion.samples[0], ::testing::ElementsAre(0.0f, 0.0f, 0.0f, expectedRoll, 0.125f, 0.25f));
        StopDeviceMotion();
    }
}

TEST_F(GameThreadFrameTest, WithoutAGyroscopeTheAccelerometerRunsAndNoMotionIsRead) {
    SetGyroAvailable(false);
    CMMotionManager::setGyroAvailableOnDevice(false);
    RecordingMotion motion;
    StartDeviceMotion();
    EXPECT_TRUE(IsAccelerometerOnly());
    EXPECT_FALSE(IsDeviceMotionActive());
    CMMotionManager::deliverAttitude(CMAttitude{1.0, 1.0, 1.0});
    // Two frames are run because a first sample would be dropped even with motion active, so one
    // frame would prove little.
    GameThreadFrame();
    GameThreadFrame();
    EXPECT_TRUE(motion.samples.empty());
}

TEST_F(GameThreadFrameTest, TheIdleTimerIsRefreshedOnceEveryThirtySeconds) {
    platform::app::UIApplication application(std::make_unique<platform::app::UIApplicationDelegate>(),
                                             platform::app::RunSettings{});
    SetLastIdleTimerReset(GetTimeMs());
    AdvanceMs(kIdleTimerRefreshMs);
    GameThreadFrame();
    EXPECT_EQ(application.idleTimerChanges(), 0u) << "exactly 30 s is not more than 30 s";
    AdvanceMs(1);
    GameThreadFrame();
    EXPECT_EQ(application.idleTimerChanges(), 2u) << "switched off and on again";
    EXPECT_TRUE(application.isIdleTimerDisabled());
    // The refresh must also have moved the time stamp. Measured from the old stamp, 30,101 ms have
    // passed and the timer would be switched again; measured from the refresh, only 100 ms have.
    AdvanceMs(100);
    GameThreadFrame();
    EXPECT_EQ(application.idleTimerChanges(), 2u);
}

// The frame mutex taken by the main thread while the game thread, holding it, waits for the main thread.
TEST(FrameMutex, TheMainThreadServesTheGameThreadWhileItWaitsForTheFrameMutex) {
    // The test's thread plays the main thread, so its run loop is registered as the main one
    // before the other thread posts work to it.
    platform::app::NSRunLoop& mainLoop = platform::app::NSRunLoop::currentRunLoop();
    mainLoop.reopen();
    platform::app::NSRunLoop::setMainRunLoop(&mainLoop);
    CreateFrameMutexes();

    std::atomic<bool> holding{false};
    std::atomic<bool> servedOnMain{false};
    std::thread game([&] {
        LockFrameMutex();
        holding.store(true);
        // Like an alert the game thread shows through the main thread and waits for.
        platform::app::NSThread::performOnMainThread(
            [&] { servedOnMain.store(platform::app::NSThread::isMainThread()); }, true);
        UnlockFrameMutex();
    });
    // Waits until the other thread really holds the mutex. Otherwise this thread could take it
    // first and the contended path would not be exercised.
    while (!holding.load()) {
        std::this_thread::yield();
    }
    // The game thread gives up the mutex only after its block has run on this thread, so a plain
    // blocking lock would hang both. The wait has to run the main loop's work, and by the time the
    // lock is obtained servedOnMain must already be true.
    LockFrameMutex(); // must not deadlock
    EXPECT_TRUE(servedOnMain.load());
    UnlockFrameMutex();
    game.join();

    DestroyFrameMutexes();
    platform::app::NSRunLoop::setMainRunLoop(nullptr);
}

TEST(FrameMutex, LockOperationsDoNothingBeforeTheMutexesExistAndUnlockAfterTheyAreGone) {
    // Starts from a state without mutexes, whatever ran before, so the next lock and unlock must
    // be harmless.
    DestroyFrameMutexes();
    LockFrameMutex();
    UnlockFrameMutex();
    CreateFrameMutexes();
    LockFrameMutex();
    LockFrameMutex(); // recursive
    // Destroyed while this thread still holds it twice. The two unlocks that follow must still
    // take effect.
    DestroyFrameMutexes();
    UnlockFrameMutex();
    UnlockFrameMutex();
    CreateFrameMutexes();
    // A second thread is needed here: the mutex is recursive, so this thread could lock it again
    // even if it were still held.
    std::thread other([] {
        LockFrameMutex(); // would block for ever had the unlocks above been skipped
        UnlockFrameMutex();
    });
    other.join();
    DestroyFrameMutexes();
}

} // namespace
