/*
 * Checks the application object through a small recording subclass: orientations and coordinate
 * conversion, directories, start and shutdown, event delivery and the run loop. Constructing the
 * object already has effects: it publishes itself and its file system in the process globals,
 * registers as an event receiver and, when a bundle is known, moves the working directory. Tests
 * that touch shared state, such as the thread registry's callbacks, the sandbox directory or the
 * debug switch, therefore set it up before building the object and put it back afterwards.
 */
#include "bkf/App.h"
#include "bkf/DebugOutput.h"
#include "bkf/Globals.h"

#include "platform/app/NSBundle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the framework delivers. Returning false from OnEvent leaves each event unhandled,
// so recording does not consume it.
class TestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType& event) override {
        events.push_back(event.type);
        return false;
    }
    bool Init(bkf::CreationSettings& settings) override {
        ++initCalls;
        // A false initResult short-circuits the call, so the base Init does not run; the failing
        // Start below relies on this.
        return initResult && bkf::App::Init(settings);
    }

    std::vector<int> events;
    int initCalls = 0;
    bool initResult = true;
};

// Orientations are single bits and the allowed set is a mask. Default settings leave the mask at
// zero, which Init turns into 12, that is 4 | 8, the two landscape bits. A refused SetOrientation
// returns false and keeps the current value, so 8 survives the attempt to set 12.
TEST(App, ZeroAllowedOrientationsMeanLandscapeOnly) {
    TestApp app;
    bkf::CreationSettings settings;
    ASSERT_TRUE(app.Init(settings));
    EXPECT_EQ(app.GetAllowedOrientations(), 12u);
    EXPECT_TRUE(app.IsRunning());
    EXPECT_FALSE(app.SetOrientation(bkf::kOrientationPortrait));
    EXPECT_TRUE(app.SetOrientation(bkf::kOrientationLandscapeB));
    EXPECT_EQ(app.GetOrientation(), 8u);
    EXPECT_FALSE(app.SetOrientation(12)); // a mask is no orientation
    EXPECT_EQ(app.GetOrientation(), 8u);
}

// A touch is scaled to pixels first and then turned: (10, 20) at scale 2 is (20, 40). Orientation
// 2 mirrors both axes, giving (960 - 20, 640 - 40) = (940, 600); 4 gives (40, 960 - 20) and 8
// gives (640 - 40, 20). Normalized points use the turned size, so under 4 and 8 the width is 640
// and (0.5, 0.25) becomes (320, 240).
TEST(App, CoordinateConversionsFollowTheOrientation) {
    TestApp app; // every orientation is allowed until Init
    struct Case {
        uint32_t orientation;
        bkf::Point16 touch;      // from (10, 20) points at scale 2 on 960 x 640
        bkf::Point16 normalized; // from (0.5, 0.25) on 960 x 640
    } cases[] = {
        {1, {20, 40}, {480, 160}},
        {2, {940, 600}, {480, 160}},
        {4, {40, 940}, {320, 240}},
        {8, {600, 20}, {320, 240}},
    };
    app.SetSurface(960, 640, 2.0f);
    for (const Case& c : cases) {
        ASSERT_TRUE(app.SetOrientation(c.orientation));
        const bkf::Point16 touch = app.TouchToScreen({10.0f, 20.0f});
        EXPECT_EQ(touch.x, c.touch.x) << c.orientation;
        EXPECT_EQ(touch.y, c.touch.y) << c.orientation;
        const bkf::Point16 screen = app.NormalizedToScreen({0.5f, 0.25f});
        EXPECT_EQ(screen.x, c.normalized.x) << c.orientation;
        EXPECT_EQ(screen.y, c.normalized.y) << c.orientation;
        // The way back must divide by the same turned size, or the round trip would fail for 4 and
        // 8.
        const bkf::PointF back = app.ScreenToNormalized(screen);
        EXPECT_FLOAT_EQ(back.x, 0.5f);
        EXPECT_FLOAT_EQ(back.y, 0.25f);
    }

    // With a surface that is taller than wide, orientation 4 swaps the sides to 960 x 640, which
    // puts the centre at (480, 320).
    app.SetSurface(640, 960, 2.0f);
    ASSERT_TRUE(app.SetOrientation(4));
    const bkf::Point16 centre = app.NormalizedToScreen({0.5f, 0.5f});
    EXPECT_EQ(centre.x, 480);
    EXPECT_EQ(centre.y, 320);

    // An empty surface has no size to divide by; the conversion answers zero instead of infinity
    // or NaN.
    app.SetSurface(0, 0, 1.0f);
    const bkf::PointF degenerate = app.ScreenToNormalized({10, 10});
    EXPECT_EQ(degenerate.x, 0.0f);
    EXPECT_EQ(degenerate.y, 0.0f);
}

TEST(App, WindowSizeOfScreensWithoutAViewIsZero) {
    TestApp app;
    app.SetSurface(960, 640, 2.0f);
    // Starting from -1 shows that the call really writes both values, also when the answer is
    // zero.
    int width = -1;
    int height = -1;
    app.GetWindowSize(width, height, 0);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 640);
    app.GetWindowSize(width, height, 1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(bkf::PrepareScreen(0));
    EXPECT_EQ(bkf::GetFrameBufferAtScreenIndex(1), -1);
}

// Gives each test its own sandbox with a bundle directory in it, named after the running test so
// that two tests do not share a tree.
class DirectoryLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved first, because constructing an application inside a test can change the working
        // directory of the whole process.
        previous = std::filesystem::current_path();
        root = std::filesystem::temp_directory_path() /
               ("vesk-layout-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root / "Vesk3.app");
    }
    void TearDown() override {
        // The working directory has to leave the sandbox before remove_all deletes it; otherwise
        // the process would be left in a directory that no longer exists.
        std::filesystem::current_path(previous);
        platform::app::NSBundle::setSandboxDirectory("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path previous;
    std::filesystem::path root;
};

// The sandbox must be set before the application is built, since the paths are read right after
// construction with no Init call. The save, temp and FTP root paths are formed by appending "/.."
// to the bundle path and are not normalized, hence the plain string comparison.
TEST_F(DirectoryLayoutTest, DirectoriesComeFromTheBundleAndTheWorkingDirectoryBecomesIt) {
    platform::app::NSBundle::setSandboxDirectory(root.string());
    const std::string bundle = (root / "Vesk3.app").string();
    TestApp app;
    EXPECT_EQ(std::string(app.GetFs().GetDataPath()), bundle + "/");
    EXPECT_EQ(std::string(app.GetFs().GetSavePath()), bundle + "/../Documents/");
    EXPECT_EQ(std::string(app.GetFs().GetTempPath()), bundle + "/../temp/");
    EXPECT_EQ(std::string(app.GetFs().GetPrivateDataPath()), bundle + "/../Documents/__data__");
    EXPECT_EQ(std::string(app.GetImpl().GetFtpThread().GetRootDirectory()), bundle + "/..");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(bundle));
    EXPECT_EQ(bkf::GetGlobals()->fs, &app.GetFs());
}

// Covers no sandbox at all and a path of 1101 characters. In both cases the paths stay empty
// strings, not truncated ones, and the working directory does not move.
TEST_F(DirectoryLayoutTest, UnknownOrOverlongBundleSetsNothing) {
    const std::filesystem::path before = std::filesystem::current_path();
    for (const std::string& sandbox : {std::string(), std::string("/") + std::string(1100, 'x')}) {
        platform::app::NSBundle::setSandboxDirectory(sandbox);
        TestApp app;
        EXPECT_STREQ(app.GetFs().GetDataPath(), "");
        EXPECT_STREQ(app.GetFs().GetSavePath(), "");
        EXPECT_STREQ(app.GetFs().GetTempPath(), "");
        EXPECT_EQ(std::filesystem::current_path(), before);
    }
}

// The callbacks are lambdas without captures, so their counters live at namespace scope; they are
// atomic because a test below runs the callbacks on a second thread.
std::atomic<int> g_startWork{0};
std::atomic<int> g_endWork{0};

// By the time Start returns, the start work has run twice on this thread, yet destruction runs the
// end work once. The two counts are not a matched pair, so start work has to tolerate being
// repeated.
TEST(App, StartRunsInitAndTheThreadStartWorkTwice) {
    bkf::ThreadRegistry& registry = bkf::GetGlobals()->threadRegistry;
    registry.ClearCallbacks();
    g_startWork = 0;
    g_endWork = 0;
    registry.AddCallbacks([](void*) { ++g_startWork; }, [](void*) { ++g_endWork; }, nullptr);
    {
        TestApp app;
        EXPECT_TRUE(app.Start());
        EXPECT_EQ(app.initCalls, 1);
        EXPECT_EQ(g_startWork.load(), 2);
        EXPECT_TRUE(bkf::IsRenderThread());
    }
    EXPECT_EQ(g_endWork.load(), 1); // the destructor shuts the registry down for this thread
    EXPECT_FALSE(bkf::IsRenderThread());
    registry.ClearCallbacks();

    // Built after the callbacks are cleared, so its start and end work cannot disturb the
    // counters. An Init that returns false makes Start return false.
    TestApp failing;
    failing.initResult = false;
    EXPECT_FALSE(failing.Start());
}

// The game thread is a thread the framework adopts, and it destroys the application object itself:
// its end work runs then, and not a second time when the thread exits.
TEST(App, AnAdoptedThreadDestroyingTheApplicationRunsItsEndWorkOnce) {
    bkf::ThreadRegistry& registry = bkf::GetGlobals()->threadRegistry;
    registry.ClearCallbacks();
    g_startWork = 0;
    g_endWork = 0;
    registry.AddCallbacks([](void*) { ++g_startWork; }, [](void*) { ++g_endWork; }, nullptr);
    // An ASSERT inside the lambda returns from the lambda alone, not from the test. The counters
    // are read after join, when any work done at thread exit has finished, so a second end work
    // would show up as 2.
    std::thread([&registry] {
        ASSERT_NE(registry.GetCurrentThread(), nullptr); // adopted: its start work runs
        TestApp app;
        EXPECT_EQ(g_startWork.load(), 1);
    }).join();
    EXPECT_EQ(g_startWork.load(), 1);
    EXPECT_EQ(g_endWork.load(), 1);
    registry.ClearCallbacks();
}

// With the setting on, Init prints a message that mentions the FTP server and leaves the thread
// stopped. Debug output has to be enabled before the capture, or there would be no text to find.
TEST(App, FtpSettingStartsNoServer) {
    TestApp app;
    bkf::CreationSettings settings;
    settings.ftpServer = true;
    const bool previous = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    app.Init(settings);
    const std::string output = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(previous);
    EXPECT_NE(output.find("FTP server"), std::string::npos);
    EXPECT_EQ(app.GetImpl().GetFtpThread().GetState(), bkf::Thread::kStopped);
    EXPECT_FALSE(app.GetImpl().GetFtpThread().IsRunning());
}

// PostEvent only queues; delivery waits for Update. The application receives the event without
// being registered by the test.
TEST(App, UpdateDispatchesQueuedEventsToTheApplicationItself) {
    TestApp app;
    app.GetEventManager().PostEvent(bkf::CoreEvent::MakeSystemEvent(4));
    EXPECT_TRUE(app.events.empty());
    app.Update();
    EXPECT_EQ(app.events, std::vector<int>{bkf::CoreEvent::AET_SYSTEM});
}

// The turn does not depend on a receiver: SendEvent reports false, as nobody handled the event,
// and the orientation still becomes 8. Before Init every orientation is allowed, so this first
// event cannot be refused.
TEST(App, OrientationEventsWithoutReceiversStillTurnTheApplication) {
    TestApp app;
    app.GetEventManager().RemoveEventReceiver(&app);
    auto event = bkf::CoreEvent::MakeOrientationEvent(bkf::CoreEvent::kLandscapeRight);
    EXPECT_FALSE(app.GetEventManager().SendEvent(event));
    EXPECT_EQ(app.GetOrientation(), 8u);

    bkf::CreationSettings settings;
    settings.allowedOrientations = bkf::kOrientationsLandscape;
    app.Init(settings);
    auto portrait = bkf::CoreEvent::MakeOrientationEvent(bkf::CoreEvent::kPortrait);
    // The application is registered again so that the empty event list proves the portrait event
    // was dropped, and not merely that nobody was listening.
    app.GetEventManager().AddEventReceiver(&app, 200);
    app.GetEventManager().SendEvent(portrait);
    EXPECT_EQ(app.GetOrientation(), 8u);
    EXPECT_TRUE(app.events.empty()); // a refused orientation is dropped before the receivers
}

// The override replaces the base Update, so no events are dispatched here. Quit is called within
// the third update, and the loop ends without a fourth.
TEST(App, RunLoopUpdatesUntilQuit) {
    struct CountingApp : TestApp {
        void Update() override {
            if (++updates == 3) {
                Quit();
            }
        }
        int updates = 0;
    } app;
    app.RunLoop();
    EXPECT_EQ(app.updates, 3);
    EXPECT_FALSE(app.IsRunning());
}

// Allocated with new because DeleteObject destroys the object itself; the pointer must not be used
// after that call. The globals must be cleared with it, or they would dangle.
TEST(App, DestroyedApplicationIsNoLongerCurrent) {
    auto* app = new TestApp();
    EXPECT_EQ(bkf::App::GetInstance(), app);
    EXPECT_EQ(bkf::GetGlobals()->app, app);
    app->DeleteObject();
    EXPECT_EQ(bkf::App::GetInstance(), nullptr);
    EXPECT_EQ(bkf::GetGlobals()->app, nullptr);
    EXPECT_EQ(bkf::GetGlobals()->fs, nullptr);
}

} // namespace
