/*
 * Drives the application delegate through its start-up, frame drivers, contexts, displays and life
 * cycle, and watches the result in a recording application. The delegate makes that application
 * through a factory function, so tests set the globals the application reads before launching.
 * Some tests call initView on a bare delegate and read back the settings; the others launch a
 * UIApplication and move its run loop along a virtual clock. Events reach RecordingApp::OnEvent,
 * whose answer decides whether a display is taken. The application object outlives the delegate
 * and is deleted in TearDown.
 */
#include "bkf/App.h"
#include "bkf/AppDelegate.h"
#include "bkf/GenericGLView.h"
#include "bkf/MainGLView.h"
#include "bkf/Thread.h"
#include "bkf/ThreadRegistry.h"
#include "bkf/UpdateThread.h"

#include "platform/app/CADisplayLink.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSThread.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UIScreen.h"
#include "platform/app/UIView.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/EglDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::app::UIApplication;
using platform::app::UIDevice;
using platform::app::UIScreen;
using platform::app::UIScreenMode;
using platform::app::UIUserInterfaceIdiom;
using platform::gl::EAGLContext;

// The update mode the recording application asks for.
int g_updateMode = 2;
// The mode a new recording application chooses for a connecting display; -1 refuses displays.
int g_selectOnCreation = -1;

// Writes down what the delegate sends and answers display offers. Orientation codes go to their
// own list and not to the log, so the log shows the order of system and display events alone.
class RecordingApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType& event) override {
        if (event.type == bkf::CoreEvent::AET_SYSTEM) {
            systemCodes.push_back(event.payload.code);
            log.push_back("system " + std::to_string(event.payload.code));
        } else if (event.type == bkf::CoreEvent::AET_ORIENTATION) {
            orientations.push_back(event.payload.code);
        } else if (event.type == bkf::CoreEvent::AET_DISPLAY) {
            bkf::CoreEvent::DisplayPayload& display = event.payload.display;
            // Read before the answer below overwrites selectedMode, so a connecting entry in the
            // log shows the mode that was offered and not the one chosen.
            const bkf::CoreEvent::DisplayMode mode = display.modes[display.selectedMode];
            log.push_back("display " + std::to_string(display.action) + " #" + std::to_string(display.display) + " " +
                          std::to_string(mode.width) + "x" + std::to_string(mode.height) + " of " +
                          std::to_string(display.modeCount));
            // The answer travels back in the event itself: the chosen index is written into it and
            // true says that the display is taken. In all other cases the result is false, which
            // for a connecting display means refusal.
            if (display.action == bkf::CoreEvent::kConnecting && selectMode >= 0) {
                display.selectedMode = static_cast<uint8_t>(selectMode);
                return true;
            }
        }
        return false;
    }
    bool Init(bkf::CreationSettings& settings) override {
        ++initCalls;
        // Set before the base class's Init runs, so that it already sees the requested mode and
        // the one shared context.
        settings.updateMode = g_updateMode;
        settings.sharedContexts = 1;
        return bkf::App::Init(settings);
    }
    void Update() override {
        // Counted before the base class's work. The count is atomic because in update mode 3 this
        // runs on another thread while the test polls it.
        ++updates;
        updateThread = pthread_self();
        bkf::App::Update();
    }

    std::vector<int> systemCodes;
    std::vector<int> orientations;
    std::vector<std::string> log;
    int selectMode = g_selectOnCreation; // the mode a connecting display gets; -1 refuses the display
    int initCalls = 0;
    std::atomic<int> updates{0};
    // Not atomic, so a test that uses the update thread reads it only after that thread has been
    // joined.
    pthread_t updateThread{};
};

// A global, since the factory is a plain function without an object to count in; SetUp puts it
// back to 0.
int g_factoryCalls = 0;

bkf::App* CreateRecordingApp() {
    ++g_factoryCalls;
    return new RecordingApp();
}

// A fresh device, screen and clock for every test; the delegate is made the recorded instance.
class AppDelegateTest : public ::testing::Test {
protected:
    // Screens, device, clock and the globals are shared by the whole process, so each is set back
    // here, or one test's version, mode or displays would carry over into the next.
    void SetUp() override {
        UIScreen::resetMainScreen();
        UIDevice::currentDevice().reset();
        // Time then follows the run loop, so a wait of 0.1 seconds gives a frame count that does
        // not hang on the machine's speed.
        platform::app::RunLoopClock::useVirtualTime();
        g_factoryCalls = 0;
        g_updateMode = 2;
        g_selectOnCreation = -1;
        bkf::AppDelegate::SetApplicationFactory(&CreateRecordingApp);
    }
    void TearDown() override {
        // The application object is still there after the delegate has gone, so it is deleted
        // here; otherwise the next test would find an instance already made.
        if (bkf::App* app = bkf::App::GetInstance()) {
            app->DeleteObject();
        }
        bkf::AppDelegate::SetApplicationFactory(nullptr);
        UIScreen::resetScreens();
        UIDevice::currentDevice().reset();
        platform::app::RunLoopClock::useSystemTime();
    }

    // Tests that need real contexts or the update thread skip themselves when this is false; the
    // rest run without a display.
    static bool HasGL() { return platform::gl::EglDisplay::IsAvailable(); }
};

// initView writes the surface size and scale into the settings it is given. On the first row 320 x
// 480 points at scale 2 give 640 x 960 pixels.
TEST_F(AppDelegateTest, SurfaceSizeAndScaleComeFromTheMainScreen) {
    struct Case {
        float width, height, scale;  // bounds in points and screen scale
        float modeWidth, modeHeight; // current mode; 0 for none
        bool pad;
        int expectedWidth, expectedHeight;
        float expectedScale;
    } cases[] = {
        {320, 480, 2, 640, 960, false, 640, 960, 2},     // iPhone 4
        {320, 480, 2, 960, 640, false, 640, 960, 2},     // the same with a landscape mode
        {320, 568, 2, 640, 1136, false, 640, 1136, 2},   // long side above 1024
        {320, 480, 1, 320, 480, false, 320, 480, 1},     // no high resolution
        {320, 480, 2, 0, 0, false, 320, 480, 1},         // no current mode: scale 1
        {768, 1024, 1, 768, 1024, true, 768, 1024, 1},   // first tablets
        {768, 1024, 2, 1536, 2048, true, 1536, 2048, 2}, // high-resolution tablet keeps its pixels
        {512, 384, 2, 1024, 1536, true, 512, 384, 1},    // tablet surface of at most 1024 goes back to points
    };
    for (const Case& c : cases) {
        UIScreen::configureMainScreen(c.width, c.height, c.scale);
        // An empty list with index -1 leaves the screen without a current mode.
        if (c.modeWidth == 0) {
            UIScreen::mainScreen().setModes({}, -1);
        } else {
            // The mode is passed as the row gives it. The second row's 960 x 640 still has to come
            // out as 640 x 960, upright like the bounds.
            UIScreen::mainScreen().setModes({UIScreenMode{{c.modeWidth, c.modeHeight}}}, 0);
        }
        UIDevice::currentDevice().setUserInterfaceIdiom(c.pad ? UIUserInterfaceIdiom::Pad
                                                              : UIUserInterfaceIdiom::Phone);
        bkf::AppDelegate delegate;
        bkf::CreationSettings settings;
        settings.driverMask = 0; // no contexts: only the sizes matter here
        bkf::PlatformInfo infos;
        delegate.initView(settings, infos);
        EXPECT_EQ(settings.width, c.expectedWidth) << c.width << "x" << c.height << "@" << c.scale;
        EXPECT_EQ(settings.height, c.expectedHeight) << c.width << "x" << c.height << "@" << c.scale;
        EXPECT_EQ(settings.contentScale, c.expectedScale) << c.width << "x" << c.height << "@" << c.scale;
    }
}

// The mode asked for is a wish: the delegate may replace it, as it turns 1 into 2 on 3.0. Support
// for more screens starts between 3.1 and 3.2.
TEST_F(AppDelegateTest, UpdateModeAndScreenSupportDependOnTheSystemVersion) {
    struct Case {
        const char* version;
        int requestedMode;
        int mode;
        bool animating;
        bool multipleScreens;
    } cases[] = {
        {"3.0", 1, 2, true, false}, // no display link before 3.1: the timer drives
        {"3.1", 1, 1, true, false}, // the display link drives
        {"3.2", 2, 2, true, true},
        {"6.1", 5, 5, false, true}, // other modes start nothing
    };
    for (const Case& c : cases) {
        UIDevice::currentDevice().setSystemVersion(c.version);
        bkf::AppDelegate delegate;
        bkf::CreationSettings settings;
        settings.updateMode = c.requestedMode;
        // No contexts are made, so this test also runs where there is no EGL display.
        settings.driverMask = 0;
        bkf::PlatformInfo infos;
        delegate.initView(settings, infos);
        EXPECT_EQ(delegate.updateMode(), c.mode) << c.version;
        EXPECT_EQ(delegate.isAnimating(), c.animating) << c.version;
        EXPECT_EQ(delegate.isMultipleScreenSupported(), c.multipleScreens) << c.version;
        EXPECT_DOUBLE_EQ(delegate.animationInterval(), 1.0 / 60.0);
    }
}

// Bit 1 asks for OpenGL ES 1 and bit 2 for OpenGL ES 2. The default of 4 has neither, so it
// becomes 1 + 2 = 3, both in the caller's settings and in the record the delegate keeps.
TEST_F(AppDelegateTest, DriverMaskWithoutAnOpenGLESBitAsksForBoth) {
    bkf::AppDelegate delegate;
    bkf::CreationSettings settings; // driver mask 4 by default
    bkf::PlatformInfo infos;
    delegate.initView(settings, infos);
    EXPECT_EQ(settings.driverMask, 3u);
    ASSERT_NE(delegate.creationSettings(), nullptr);
    EXPECT_EQ(delegate.creationSettings()->driverMask, 3u);
}

TEST_F(AppDelegateTest, ContextsAreRealAndLeftFreeForTheRenderingThread) {
    if (!HasGL()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    // With both bits set the newer API wins; bit 1 alone gives OpenGL ES 1.
    struct Case {
        uint32_t mask;
        platform::gl::EAGLRenderingAPI api;
    } cases[] = {{3, platform::gl::EAGLRenderingAPI::OpenGLES2},
                 {2, platform::gl::EAGLRenderingAPI::OpenGLES2},
                 {1, platform::gl::EAGLRenderingAPI::OpenGLES1}};
    for (const Case& c : cases) {
        bkf::AppDelegate delegate;
        bkf::CreationSettings settings;
        settings.driverMask = c.mask;
        settings.sharedContexts = 5; // the platform record has room for one
        bkf::PlatformInfo infos;
        delegate.initView(settings, infos);
        ASSERT_NE(delegate.context(), nullptr) << c.mask;
        EXPECT_EQ(delegate.context()->API(), c.api);
        ASSERT_NE(infos.sharedContexts[0], nullptr);
        // Contexts of one sharegroup see each other's textures and buffers, which is what the
        // shared context is for.
        EXPECT_EQ(infos.sharedContexts[0]->sharegroup(), delegate.context()->sharegroup());
        // A context can be current on one thread at a time, so one left current here could not be
        // taken by a rendering thread.
        EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    }
}

TEST_F(AppDelegateTest, FirstActivationCreatesAndStartsTheApplicationAndLifeCycleEventsFollow) {
    // The launch itself brings the first activation; the events below follow at the given frames
    // of a run of twelve.
    platform::app::RunSettings run;
    run.frames = 12;
    run.lifecycle = {{3, platform::app::LifecycleEvent::ResignActive},
                     {4, platform::app::LifecycleEvent::EnterBackground},
                     {6, platform::app::LifecycleEvent::EnterForeground},
                     {7, platform::app::LifecycleEvent::BecomeActive},
                     {9, platform::app::LifecycleEvent::MemoryWarning}};
    UIApplication application(std::make_unique<bkf::AppDelegate>(), run);
    ASSERT_TRUE(application.launch());
    EXPECT_EQ(bkf::AppDelegate::GetInstance(), application.delegate());
    application.run();

    auto* app = dynamic_cast<RecordingApp*>(bkf::App::GetInstance());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(g_factoryCalls, 1);
    EXPECT_EQ(app->initCalls, 1);
    // In order: 1 for the launch's activation, 2 for resigning, 4 for the background, 5 for the
    // foreground, 1 for the second activation, 6 for the memory warning and 3 for the end of the
    // run. The second activation sends its code again but makes and initialises nothing new, as
    // the counts of one above show.
    EXPECT_EQ(app->systemCodes, (std::vector<int>{1, 2, 4, 5, 1, 6, 3}));
    EXPECT_EQ(app->updates.load(), 12); // one update per frame of the timer
    EXPECT_EQ(app->GetWidth(), 640);
    EXPECT_EQ(app->GetHeight(), 960);
    EXPECT_EQ(app->GetAllowedOrientations(), 12u);
}

TEST_F(AppDelegateTest, StoppedDriverDrawsNoMoreFramesAndZeroIntervalsAreIgnored) {
    UIApplication application(std::make_unique<bkf::AppDelegate>(), platform::app::RunSettings{});
    ASSERT_TRUE(application.launch());
    auto* delegate = static_cast<bkf::AppDelegate*>(application.delegate());
    auto* app = dynamic_cast<RecordingApp*>(bkf::App::GetInstance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(delegate->isAnimating());

    delegate->setAnimationFrameInterval(0);
    // The interval still reads 0 and the driver keeps running; the next call shows that a positive
    // value is taken.
    EXPECT_EQ(delegate->animationFrameInterval(), 0);
    delegate->setAnimationFrameInterval(2);
    EXPECT_EQ(delegate->animationFrameInterval(), 2);
    EXPECT_TRUE(delegate->isAnimating());

    application.mainRunLoop().runUntilDate(platform::app::RunLoopClock::now() + 0.1);
    const int updates = app->updates;
    // The timer fires 60 times a second, about 6 times in 0.1 seconds. At every second tick there
    // would be only 3, so the frame interval of 2 does not slow the timer.
    EXPECT_GE(updates, 5);
    delegate->stopAnimation();
    application.mainRunLoop().runUntilDate(platform::app::RunLoopClock::now() + 0.1);
    // An exact match: after stopAnimation not one further frame may come, though the loop runs
    // just as long as before.
    EXPECT_EQ(app->updates.load(), updates);
    application.terminate();
}

TEST_F(AppDelegateTest, MakeContextCurrentRecordsTheRenderThreadAndThreadsGiveSharedContextsBack) {
    if (!HasGL()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    UIApplication application(std::make_unique<bkf::AppDelegate>(), platform::app::RunSettings{});
    ASSERT_TRUE(application.launch());
    bkf::App* app = bkf::App::GetInstance();
    ASSERT_NE(app, nullptr);
    ASSERT_NE(bkf::AppDelegate::GetMainContext(), nullptr);

    // The main context, made current on a framework thread, stays current there until it ends;
    // the thread's end work keeps the main context (it is no shared one).
    struct Renderer : bkf::Thread {
        void Run() override {
            made = bkf::App::GetInstance()->MakeContextCurrent();
            hasContext = bkf::HasCurrentGLContext();
            renderThread = bkf::IsRenderThread();
            // ReleaseCurrentContext returns false for the main context, since only a shared one
            // can go back to the pool.
            keptMain = !bkf::App::GetInstance()->ReleaseCurrentContext();
            // Lets go by hand of the context that the call above left current, so that it is not
            // still held by this thread.
            EAGLContext::setCurrentContext(nullptr);
        }
        // Plain flags suffice, as they are read only after Join.
        bool made = false, hasContext = false, renderThread = false, keptMain = false;
    } renderer;
    ASSERT_TRUE(renderer.Start());
    renderer.Join();
    EXPECT_TRUE(renderer.made);
    EXPECT_TRUE(renderer.hasContext);
    EXPECT_TRUE(renderer.renderThread);
    EXPECT_TRUE(renderer.keptMain);
    // The record names the renderer's thread, so the test's own thread is not the render thread.
    EXPECT_FALSE(bkf::IsRenderThread());

    // A shared context still current when a framework thread ends goes back to the pool.
    EAGLContext* shared = app->GetPlatformInfo().sharedContexts[0];
    ASSERT_NE(shared, nullptr);
    // The worker makes the context current directly and not through the application, so the count
    // is set by hand to what it would be with one in use. The thread's end work must then bring it
    // from 1 to 0.
    app->SetContextsInUse(1);
    struct Worker : bkf::Thread {
        void Run() override { made = EAGLContext::setCurrentContext(context); }
        EAGLContext* context = nullptr;
        bool made = false;
    } worker;
    worker.context = shared;
    ASSERT_TRUE(worker.Start());
    worker.Join();
    EXPECT_TRUE(worker.made);
    EXPECT_EQ(app->GetContextsInUse(), 0);
    EXPECT_TRUE(EAGLContext::setCurrentContext(shared)); // free for another thread again
    // True this time, unlike for the main context, and the thread is left with no current context.
    EXPECT_TRUE(app->ReleaseCurrentContext());
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    application.terminate();
}

// A launched application with the recording application object; the test drives its main loop.
class LaunchedAppTest : public AppDelegateTest {
protected:
    // Globals such as g_updateMode must be set before this call, since the application reads them
    // while it is created and initialised. The system version is set before the delegate exists.
    void Launch(const char* systemVersion = "6.1") {
        UIDevice::currentDevice().setSystemVersion(systemVersion);
        application =
            std::make_unique<UIApplication>(std::make_unique<bkf::AppDelegate>(), platform::app::RunSettings{});
        ASSERT_TRUE(application->launch());
        delegate = static_cast<bkf::AppDelegate*>(application->delegate());
        app = dynamic_cast<RecordingApp*>(bkf::App::GetInstance());
        ASSERT_NE(app, nullptr);
        // Drops the events of the launch, so a test's expected log starts with what it does
        // itself.
        app->log.clear();
    }
    void TearDown() override {
        if (application) {
            // The application and the delegate it owns go first; the base class then deletes the
            // recording application.
            application->terminate();
            application.reset();
        }
        AppDelegateTest::TearDown();
    }
    void RunFor(double seconds) {
        application->mainRunLoop().runUntilDate(platform::app::RunLoopClock::now() + seconds);
    }

    std::unique_ptr<UIApplication> application;
    // Neither pointer owns its object: the delegate belongs to the UIApplication, and the base
    // fixture's TearDown deletes the app.
    bkf::AppDelegate* delegate = nullptr;
    RecordingApp* app = nullptr;
};

// At 60 refreshes a second, 0.1 seconds hold about 6 frames; with an interval of 3 the link runs
// at 20 Hz and about 2 remain. The bounds of 5 and 2 allow for where the first tick falls.
TEST_F(LaunchedAppTest, TheDisplayLinkDrivesFramesAtItsFrameInterval) {
    g_updateMode = 1;
    Launch();
    ASSERT_EQ(delegate->updateMode(), 1);
    ASSERT_NE(delegate->displayLink(), nullptr);
    RunFor(0.1);
    const int atEveryRefresh = app->updates;
    EXPECT_GE(atEveryRefresh, 5);
    delegate->setAnimationFrameInterval(3); // restarts the link at 20 Hz
    ASSERT_EQ(delegate->displayLink()->frameInterval(), 3);
    app->updates = 0;
    RunFor(0.1);
    EXPECT_LE(app->updates.load(), 2);
}

TEST_F(LaunchedAppTest, TheUpdateThreadUpdatesOffTheMainThreadUntilTheDriverStops) {
    if (!HasGL()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    g_updateMode = 3;
    Launch();
    ASSERT_NE(delegate->updateThread(), nullptr);
    EXPECT_TRUE(platform::app::NSThread::isMultiThreaded());
    // The main loop is not run here, so these updates must come from the update thread. It runs in
    // real time, which is why the test yields until the count is reached rather than moving the
    // virtual clock.
    while (app->updates.load() < 3) {
        std::this_thread::yield();
    }
    delegate->stopAnimation(); // clears the running flag and joins
    EXPECT_EQ(delegate->updateThread(), nullptr);
    EXPECT_FALSE(app->IsRunning());
    // Readable now because stopAnimation has joined the thread that wrote it.
    EXPECT_FALSE(pthread_equal(app->updateThread, pthread_self()));
    const int updates = app->updates;
    RunFor(0.05);
    EXPECT_EQ(app->updates.load(), updates);
}

TEST_F(LaunchedAppTest, TheEventPumpDrawsOnceAPassWhenItIsSwitchedOff) {
    g_updateMode = 4;
    Launch();
    delegate->setUseEventPump(false);
    RunFor(0.1);
    // A timer that fired once and was not armed again could not bring the count to four.
    EXPECT_GE(app->updates.load(), 4) << "the one-shot timer is armed again after every pass";
}

// The status is 0 when there is no such display to use, 1 when one is attached but not in use, and
// 2 when it is in use. Later tests take a second screen through all three.
TEST_F(LaunchedAppTest, ScreenQueriesAnswerForTheMainViewOnlyUntilASecondDisplayIsInUse) {
    Launch();
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(0), 2);
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 0);
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(2), 0);
    EXPECT_NE(std::dynamic_pointer_cast<bkf::MainGLView>(delegate->mainView()), nullptr);
    // Starts at -1 so that the zeros for the missing screen prove that the call writes them.
    int width = -1;
    int height = -1;
    bkf::AppDelegate::GetWindowSizeAtScreenIndex(0, width, height);
    // The window size is in points, 320 x 480, while the same screen's surface is 640 x 960
    // pixels.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 480);
    bkf::AppDelegate::GetWindowSizeAtScreenIndex(1, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(bkf::AppDelegate::Prepare(1));
    EXPECT_EQ(bkf::AppDelegate::GetFrameBufferAtScreenIndex(1), -1);
    EXPECT_FALSE(bkf::AppDelegate::ConnectDisplay(1)) << "no second screen";
    EXPECT_FALSE(bkf::AppDelegate::DisconnectDisplay(1));
    if (HasGL()) {
        EXPECT_GT(bkf::AppDelegate::GetFrameBufferAtScreenIndex(0), 0);
        EXPECT_TRUE(bkf::AppDelegate::Prepare(0));
        // Leaves no context current on the test's thread for the teardown.
        platform::gl::EAGLContext::setCurrentContext(nullptr);
    }
}

// The screen is attached before the launch, so the first activation would offer it on a newer
// system. On 3.1 even its status stays 0 and not 1.
TEST_F(LaunchedAppTest, ASecondDisplayIsOnlyAvailableFromSystemVersionThreePointTwo) {
    UIScreen::connectScreen({UIScreenMode{{640, 480}}});
    Launch("3.1");
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 0);
    EXPECT_EQ(delegate->secondWindow(), nullptr);
}

TEST_F(LaunchedAppTest, AConnectedScreenIsOfferedAtItsSmallestModeAndTakesTheOneChosen) {
    Launch();
    // The index counts in the screen's own order of modes, so 1 is 640 x 480, which is also the
    // smallest and therefore the mode offered.
    app->selectMode = 1;
    UIScreen* screen =
        UIScreen::connectScreen({UIScreenMode{{1280, 720}}, UIScreenMode{{640, 480}}, UIScreenMode{{1920, 1080}}});
    ASSERT_NE(screen, nullptr);
    // Both events arrive before connectScreen returns. The offer, action 0, lists all three modes;
    // the confirmation, action 1, carries only the chosen one. Its display number is 17, which is
    // 1 with 16 added, and the copy that waits for Update comes with the plain 1.
    EXPECT_THAT(app->log, ::testing::ElementsAre("display 0 #1 640x480 of 3", "display 1 #17 640x480 of 1"));
    ASSERT_NE(delegate->secondWindow(), nullptr);
    EXPECT_EQ(delegate->secondWindow()->screen(), screen);
    ASSERT_NE(screen->currentMode(), nullptr);
    EXPECT_EQ(screen->currentMode()->size.width, 640.0f);
    EXPECT_EQ(screen->overscanCompensation(), 2);
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 2);
    int width = 0;
    int height = 0;
    bkf::AppDelegate::GetWindowSizeAtScreenIndex(1, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    app->Update(); // the queued copy
    EXPECT_EQ(app->log.back(), "display 1 #1 640x480 of 1");
}

// Here the offer, 640 x 480, and the choice, 1280 x 720, differ, so the screen really has to
// change its mode. The log, the screen's bounds and the queued copy must all show the new size.
TEST_F(LaunchedAppTest, ChoosingTheSecondModeSwitchesTheScreenToIt) {
    Launch();
    app->selectMode = 1;
    UIScreen* screen =
        UIScreen::connectScreen({UIScreenMode{{640, 480}}, UIScreenMode{{1280, 720}}, UIScreenMode{{1920, 1080}}});
    ASSERT_NE(screen, nullptr);
    EXPECT_THAT(app->log, ::testing::ElementsAre("display 0 #1 640x480 of 3", "display 1 #17 1280x720 of 1"));
    EXPECT_EQ(screen->bounds().width, 1280.0f);
    app->Update();
    EXPECT_EQ(app->log.back(), "display 1 #1 1280x720 of 1");
}

// The recording application refuses by default, so the offer is the only event: no confirmation
// follows, and the screen stays attached with status 1.
TEST_F(LaunchedAppTest, ADisplayNoReceiverTakesGetsNoWindow) {
    Launch();
    UIScreen::connectScreen({UIScreenMode{{640, 480}}});
    EXPECT_THAT(app->log, ::testing::ElementsAre("display 0 #1 640x480 of 1"));
    EXPECT_EQ(delegate->secondWindow(), nullptr);
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 1);
}

TEST_F(LaunchedAppTest, ResigningWithASecondDisplaySendsTheResignFirstAndRemovesTheDisplayLater) {
    Launch();
    app->selectMode = 0;
    UIScreen::connectScreen({UIScreenMode{{640, 480}}});
    // Delivers the queued copy of the connection now, so that it does not turn up among the events
    // checked below.
    app->Update();
    app->log.clear();
    application->resignActive();
    // Only the resign code is sent at once; the removal waits for the next pass of the main loop.
    EXPECT_THAT(app->log, ::testing::ElementsAre("system 2"));
    application->mainRunLoop().runOnce(platform::app::RunLoopClock::now());
    app->Update();
    // Action 2 announces the removal, then action 3 comes twice, first as 17 at once and then as 1
    // from the queue. These events carry no size, hence 0x0.
    EXPECT_THAT(app->log, ::testing::ElementsAre("system 2", "display 2 #1 0x0 of 1", "display 3 #17 0x0 of 1",
                                                 "display 3 #1 0x0 of 1"));
    EXPECT_EQ(delegate->secondWindow(), nullptr);
    // Back to 1, since the screen is still attached and only its window is gone.
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 1);

    application->becomeActive(); // the display is offered again
    EXPECT_NE(delegate->secondWindow(), nullptr);
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 2);
}

TEST_F(LaunchedAppTest, AScreenAttachedBeforeLaunchIsOfferedOnTheFirstActivation) {
    UIScreen::connectScreen({UIScreenMode{{1280, 720}}});
    // The offer comes during the launch, before the test can reach the application object, so the
    // answer has to be in place through the global. The log cannot be checked here because Launch
    // clears it.
    g_selectOnCreation = 0;
    Launch();
    EXPECT_NE(delegate->secondWindow(), nullptr);
    EXPECT_EQ(bkf::AppDelegate::GetDisplayStatus(1), 2);
}

TEST_F(LaunchedAppTest, DeviceRotationsBecomeFrameworkOrientationCodes) {
    Launch();
    using platform::app::UIDeviceOrientation;
    // Seven orientations give five codes: Unknown becomes -1, the two landscape ones 2 and 3, and
    // the two flat ones 4 and 5.
    for (UIDeviceOrientation orientation :
         {UIDeviceOrientation::Unknown, UIDeviceOrientation::Portrait, UIDeviceOrientation::PortraitUpsideDown,
          UIDeviceOrientation::LandscapeLeft, UIDeviceOrientation::LandscapeRight, UIDeviceOrientation::FaceUp,
          UIDeviceOrientation::FaceDown}) {
        UIDevice::currentDevice().setOrientation(orientation);
    }
    // The portrait codes are sent too; the event manager holds them back from an application that
    // allows the landscape orientations only.
    EXPECT_THAT(app->orientations, ::testing::ElementsAre(-1, 2, 3, 4, 5));
    // TearDown calls terminate a second time, so it has to bear being repeated.
    application->terminate();
    // The device was last set to FaceDown, so this is a real change, and it would be recorded if
    // notifications were still on.
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::FaceUp);
    EXPECT_EQ(app->orientations.size(), 5u) << "termination stops the notifications";
}

} // namespace
