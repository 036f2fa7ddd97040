/*
 * Checks the application life cycle, its run loop and the command-line settings by what delegates
 * hear and what parsers answer. Delegates append one word per callback to the shared list g_calls,
 * which the fixtures clear before each test. A typical run builds RunSettings, gives a
 * UIApplication its delegate, calls launch() and then run(), and compares the list and the frame
 * count afterwards. Frames come either from a repeating timer on the loop or from countFrame()
 * calls made by the program itself. Other tests enter through UIApplicationMain, which finds the
 * delegate by a registered class name, or call the parser alone.
 */
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::app;

// Global because the application owns its delegate, and UIApplicationMain even makes it, so a test
// often has no handle on the object. There is no lock: delegates append from life-cycle callbacks,
// and the frame threads below leave it alone.
std::vector<std::string> g_calls;

// Records every callback; on launch it starts a 60 Hz frame timer unless told not to.
class RecordingDelegate : public UIApplicationDelegate {
public:
    // With frameTimer false the delegate schedules nothing, so frames come only from countFrame()
    // and the loop may have nothing to fire.
    explicit RecordingDelegate(bool frameTimer = true, bool acceptLaunch = true)
        : m_frameTimer(frameTimer), m_acceptLaunch(acceptLaunch) {}

    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const LaunchOptions&) override {
        // Recorded before the answer is given, so a refused launch still leaves its "launch" in
        // the list.
        g_calls.push_back("launch");
        if (m_frameTimer) {
            // The handler is empty because the firing itself is what counts: in the scripted test
            // nobody calls countFrame(), yet the count reaches 10.
            m_timer = NSTimer::scheduledTimer(1.0 / 60.0, true, [](NSTimer&) {});
        }
        return m_acceptLaunch;
    }
    void applicationDidBecomeActive(UIApplication&) override { g_calls.push_back("active"); }
    void applicationWillResignActive(UIApplication&) override { g_calls.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication&) override { g_calls.push_back("background"); }
    void applicationWillEnterForeground(UIApplication&) override { g_calls.push_back("foreground"); }
    void applicationWillTerminate(UIApplication&) override { g_calls.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(UIApplication&) override { g_calls.push_back("memory"); }

private:
    bool m_frameTimer;
    bool m_acceptLaunch;
    std::shared_ptr<NSTimer> m_timer;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives each test, so words from the previous one would otherwise spoil the
        // exact comparisons.
        g_calls.clear();
        RunLoopClock::useVirtualTime();
    }
    // The clock is set by static calls rather than per application, so it has to be put back for
    // tests outside this fixture.
    void TearDown() override { RunLoopClock::useSystemTime(); }
};

// The five scripted steps fall on frames 3, 4, 6, 7 and 8. The first "launch" and "active" come
// from launch(), and the closing "terminate" from the limit of 10, as the script names no
// termination.
TEST_F(ApplicationTest, ScriptedChangesArriveAtTheirFramesAndTheLimitTerminates) {
    RunSettings settings;
    // Set before parsing: the parser changes what its options name, so the 10 survives a command
    // line that gives only --lifecycle.
    settings.frames = 10;
    std::string error;
    const char* argv[] = {"test", "--lifecycle", "3:resign,4:background,6:foreground,7:active,8:memory"};
    ASSERT_TRUE(ParseRunSettings(3, argv, settings, error)) << error;

    UIApplication application(std::make_unique<RecordingDelegate>(), settings);
    ASSERT_TRUE(application.launch());
    EXPECT_EQ(application.run(), 0);

    EXPECT_EQ(g_calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                                 "memory", "terminate"}));
    EXPECT_EQ(application.frameCount(), 10u);
    EXPECT_TRUE(application.isTerminated());
}

// Records the program's frame count at each life-cycle change.
class FrameRecordingDelegate : public RecordingDelegate {
public:
    // The vector is borrowed, so it must outlive the application that owns this delegate; the test
    // declares it first for that reason.
    explicit FrameRecordingDelegate(std::vector<uint64_t>& frames) : RecordingDelegate(false), m_frames(frames) {}
    // This override and the next do not call the base, so these two changes leave frame numbers
    // and no words in g_calls.
    void applicationWillResignActive(UIApplication& application) override {
        m_frames.push_back(application.frameCount());
    }
    void applicationDidEnterBackground(UIApplication& application) override {
        m_frames.push_back(application.frameCount());
    }

private:
    std::vector<uint64_t>& m_frames;
};

TEST_F(ApplicationTest, UnderVirtualTimeProgramFramesWaitForTheStepsDueAtThem) {
    // However the game thread and the main thread are scheduled, a step lands at its very frame.
    RunSettings settings;
    settings.frames = 12;
    std::string error;
    const char* argv[] = {"test", "--lifecycle", "3:resign,7:background"};
    ASSERT_TRUE(ParseRunSettings(3, argv, settings, error)) << error;
    std::vector<uint64_t> frames;
    UIApplication application(std::make_unique<FrameRecordingDelegate>(frames), settings);
    // Switched on before the counting thread starts and before launch, so every countFrame() call
    // from that thread is a program frame.
    application.useProgramFrames();
    std::atomic<bool> stop{false};
    // The thread counts as fast as it can. Only by being held in countFrame() at frames 3 and 7
    // can it leave exactly those numbers in the vector; a free-running thread would be well past
    // them by the time the main thread acts.
    std::thread program([&] {
        while (!stop.load()) {
            UIApplication::countFrame();
        }
    });
    ASSERT_TRUE(application.launch());
    application.run();
    // Read while the program thread may still be counting, so the total can lie above 12. That is
    // why the check is "at least" and not "equal".
    const uint64_t framesAtTermination = application.frameCount();
    stop.store(true);
    // The thread uses stop by reference, so it has to end before the test's locals go away.
    program.join();
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 7}));
    EXPECT_GE(framesAtTermination, 12u);
}

// A program that runs its frames on a thread of its own, as the game does: the thread drives virtual
// time, and the delegate stops and joins it when the application terminates.
class FrameThreadDelegate : public RecordingDelegate {
public:
    explicit FrameThreadDelegate(uint64_t limit) : RecordingDelegate(false), m_limit(limit) {}
    // Covers an application that goes away without the termination callback: destroying a joinable
    // std::thread ends the process. The body runs before the members are destroyed, so the thread
    // never sees a dead mutex or flag.
    ~FrameThreadDelegate() override { stopFrames(); }

    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const LaunchOptions& options) override {
        // Comes before the thread is made, so that its very first countFrame() already counts as a
        // program frame.
        application.useProgramFrames();
        m_frames = std::thread([this] {
            // Declared outside the loop so that one object spans all the frames and is gone only
            // when the thread's function returns.
            const RunLoopClock::Driver drivesTheClock;
            while (m_running.load()) {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    // Raised before countFrame(), so it counts frames begun. With a limit of 1 the
                    // thread makes it 1 and enters countFrame(); if that call came back too early,
                    // the next round would make it 2 and the overrun would be seen.
                    ++m_framesRun;
                }
                // Notified after the lock is let go, so the woken waiter does not run straight
                // into a held mutex.
                m_frameRun.notify_all();
                UIApplication::countFrame();
            }
        });
        return RecordingDelegate::applicationDidFinishLaunchingWithOptions(application, options);
    }
    void applicationWillTerminate(UIApplication& application) override {
        RecordingDelegate::applicationWillTerminate(application);
        // A frame that ran past the limit would show up here at once.
        std::unique_lock<std::mutex> hold(m_lock);
        // Normally this waits out the full 100 ms, since the predicate turns true only on an
        // overrun. The answer is not used here: the test compares framesRun() with the limit
        // afterwards. The wait gives up the lock, which lets the frame thread raise the count if
        // it is going to.
        m_frameRun.wait_for(hold, std::chrono::milliseconds(100), [this] { return m_framesRun > m_limit; });
        // The frame thread takes m_lock on every round, so joining it with the lock held could
        // wait for ever.
        hold.unlock();
        stopFrames();
    }
    uint64_t framesRun() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_framesRun;
    }

private:
    // The order matters. The flag goes down first, then a thread held in countFrame() is released,
    // then it is joined; released before the flag fell, it could go round once more and be held
    // again. The joinable() check lets both the termination callback and the destructor call this.
    void stopFrames() {
        m_running.store(false);
        UIApplication::releaseProgramFrames();
        if (m_frames.joinable()) {
            m_frames.join();
        }
    }

    const uint64_t m_limit;
    std::thread m_frames;
    std::atomic<bool> m_running{true};
    std::mutex m_lock;
    std::condition_variable m_frameRun;
    uint64_t m_framesRun = 0;
};

TEST_F(ApplicationTest, UnderVirtualTimeTheFrameLimitIsExact) {
    // A limit of 1 is the edge where the very first frame is also the last; 40 shows that the
    // count stays exact over a longer run.
    for (const long long limit : {1LL, 40LL}) {
        RunSettings settings;
        settings.frames = limit;
        auto owned = std::make_unique<FrameThreadDelegate>(static_cast<uint64_t>(limit));
        // Taken before the pointer is moved into the application. It stays good for the whole
        // round, because the application owns the delegate until the closing brace.
        FrameThreadDelegate& delegate = *owned;
        UIApplication application(std::move(owned), settings);
        ASSERT_TRUE(application.launch());
        application.run();
        EXPECT_EQ(delegate.framesRun(), static_cast<uint64_t>(limit));
        EXPECT_EQ(application.frameCount(), static_cast<uint64_t>(limit));
    }
}

// The program's frames reach the screen at its refreshes, 60 a second as on the device: a real-time run
// waits for them, and under virtual time the clock moves by one refresh a frame without waiting.
TEST_F(ApplicationTest, ProgramFramesComeAtTheScreensRefreshRate) {
    // Seven frames have six gaps between them, so at 60 a second the expected time is 6/60 = 0.1
    // s.
    constexpr int kFrames = 7;
    constexpr double kRefresh = 1.0 / UIApplication::kScreenRefreshRate;
    // Virtual time goes first because SetUp has already chosen it; the second round switches to
    // the system clock and nothing in the loop switches back.
    for (const bool virtualTime : {true, false}) {
        SCOPED_TRACE(virtualTime ? "virtual time" : "real time");
        if (!virtualTime) {
            RunLoopClock::useSystemTime();
        }
        UIApplication application(std::make_unique<RecordingDelegate>(false), RunSettings{});
        application.useProgramFrames();
        const double start = RunLoopClock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            // Called straight from the test's thread with no launch() or run(), so the pacing
            // measured is that of countFrame() alone.
            UIApplication::countFrame();
        }
        const double elapsed = RunLoopClock::now() - start;
        // The first frame is shown at once, each later one a refresh after the one before.
        if (virtualTime) {
            EXPECT_NEAR(elapsed, (kFrames - 1) * kRefresh, 1e-9);
        } else {
            // Only a lower bound, since a busy machine may take longer. The millisecond of slack
            // puts it at 0.099 s.
            EXPECT_GE(elapsed, (kFrames - 1) * kRefresh - 1e-3);
        }
        EXPECT_EQ(application.frameCount(), static_cast<uint64_t>(kFrames));
    }
}

// Inactive is passed in both directions: coming back from the background gives Inactive, and only
// becomeActive() would lead on to Active.
TEST_F(ApplicationTest, StatesFollowTheLifeCycle) {
    UIApplication application(std::make_unique<RecordingDelegate>(false), RunSettings{});
    ASSERT_TRUE(application.launch());
    EXPECT_EQ(application.applicationState(), UIApplicationState::Active);
    application.resignActive();
    EXPECT_EQ(application.applicationState(), UIApplicationState::Inactive);
    application.enterBackground();
    EXPECT_EQ(application.applicationState(), UIApplicationState::Background);
    application.enterForeground();
    EXPECT_EQ(application.applicationState(), UIApplicationState::Inactive);
    application.terminate();
    application.becomeActive(); // nothing reaches the delegate after termination
    EXPECT_EQ(g_calls.back(), "terminate");
}

TEST_F(ApplicationTest, RefusedLaunchNeverBecomesActive) {
    UIApplication application(std::make_unique<RecordingDelegate>(false, false), RunSettings{});
    EXPECT_FALSE(application.launch());
    // No "active" and no "terminate" either: refusing ends the life cycle without a further
    // callback.
    EXPECT_EQ(g_calls, std::vector<std::string>{"launch"});
}

TEST_F(ApplicationTest, TerminationRequestFromAnotherThreadEndsAnIdleLoop) {
    UIApplication application(std::make_unique<RecordingDelegate>(false), RunSettings{});
    ASSERT_TRUE(application.launch());
    // The loop has no timers: it sleeps until the request wakes it.
    std::thread requester([] { UIApplication::requestTermination(); });
    // The request may arrive before run() starts or while it sleeps. Both orders have to end the
    // loop with status 0, so a request made early must not be lost.
    EXPECT_EQ(application.run(), 0);
    requester.join();
    EXPECT_EQ(g_calls.back(), "terminate");
}

// A destroyed application leaves the thread's loop taking work (the next test's, the next application's), and
// an older application destroyed after a newer one was made leaves the newer one's loop and timers alone.
TEST_F(ApplicationTest, ADestroyedApplicationLeavesTheThreadsLoopWorking) {
    // Fetched before any application exists and kept by reference, so the checks below look at the
    // same loop throughout.
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    {
        UIApplication application(std::make_unique<RecordingDelegate>(false), RunSettings{});
        ASSERT_TRUE(application.launch());
    }
    bool ran = false;
    // perform() only queues the function and answers whether the loop took it; ran changes once
    // the queue is run on the next line.
    EXPECT_TRUE(loop.perform([&ran] { ran = true; }));
    loop.runQueuedFunctionsUntil([&ran] { return ran; }, 1.0);
    EXPECT_TRUE(ran);

    // Held by pointer so that it can be destroyed in the middle of the test, while the newer
    // application on the same thread lives on.
    auto older = std::make_unique<UIApplication>(std::make_unique<RecordingDelegate>(false), RunSettings{});
    UIApplication newer(std::make_unique<RecordingDelegate>(), RunSettings{});
    ASSERT_TRUE(newer.launch()); // its frame timer
    // Sampled after launch so that the newer application's frame timer is included; if destroying
    // the older one cleared the loop, the count would drop.
    const std::size_t timers = loop.timerCount();
    older.reset();
    EXPECT_EQ(NSRunLoop::mainRunLoop(), &loop);
    EXPECT_EQ(loop.timerCount(), timers);
    EXPECT_TRUE(loop.perform([] {}));
}

// Zero is a real limit and does not mean "no limit": the launch goes through, then run()
// terminates before the scheduled frame timer has counted anything.
TEST_F(ApplicationTest, NoFramesLimitOfZeroTerminatesBeforeAnyFrame) {
    RunSettings settings;
    settings.frames = 0;
    UIApplication application(std::make_unique<RecordingDelegate>(), settings);
    ASSERT_TRUE(application.launch());
    application.run();
    EXPECT_EQ(application.frameCount(), 0u);
    EXPECT_EQ(g_calls.back(), "terminate");
}

// Raises the signal from inside the callback, so it arrives at a known point: after "active" is
// recorded, and before the callback has returned. std::raise comes back only once a handler has
// finished.
class SignallingDelegate : public RecordingDelegate {
public:
    void applicationDidBecomeActive(UIApplication& application) override {
        RecordingDelegate::applicationDidBecomeActive(application);
        std::raise(SIGTERM);
    }
};

TEST_F(ApplicationTest, MainLoopEndsOnSigtermAfterDeliveringTerminate) {
    // UIApplicationMain receives the class as a string, so the name registered here must match the
    // one passed below exactly.
    RegisterDelegateClass("SignallingDelegate", [] {
        return std::unique_ptr<UIApplicationDelegate>(std::make_unique<SignallingDelegate>());
    });
    const std::string sandbox = (std::filesystem::temp_directory_path() / "vesk-app-signal").string();
    char program[] = "test";
    char sandboxOption[] = "--sandbox";
    std::vector<char> sandboxPath(sandbox.begin(), sandbox.end());
    // The iterators copy the characters without their terminator, and argv entries must be
    // null-terminated.
    sandboxPath.push_back('\0');
    char virtualTime[] = "--virtual-time";
    char* argv[] = {program, sandboxOption, sandboxPath.data(), virtualTime};

    // Ending by SIGTERM counts as an ordinary end, so the status is 0 and the delegate still hears
    // "terminate".
    EXPECT_EQ(UIApplicationMain(4, argv, nullptr, "SignallingDelegate"), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"launch", "active", "terminate"}));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox + "/Vesk3.app"));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox + "/Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox + "/temp"));
    std::filesystem::remove_all(sandbox);
    // The device is one shared object, so it is reset before later tests read it.
    UIDevice::currentDevice().reset();
}

TEST(ApplicationMain, RefusesUnknownDelegatesAndBadOptions) {
    char program[] = "test";
    char frames[] = "--frames";
    char bad[] = "many";
    char* badArgv[] = {program, frames, bad};
    // The argument count of 1 hides the bad option that follows in the same array, leaving the
    // unknown delegate as the only fault: status 1.
    EXPECT_EQ(UIApplicationMain(1, badArgv, nullptr, "NoSuchDelegate"), 1);
    // Both faults are present now, and status 2 shows that the options are checked before the
    // delegate is looked up.
    EXPECT_EQ(UIApplicationMain(3, badArgv, nullptr, "NoSuchDelegate"), 2);
    EXPECT_EQ(UIApplicationMain(1, badArgv, "NSObject", "NoSuchDelegate"), 1);

    // A typo is refused before anything runs, with a short usage, rather than ignored.
    char typo[] = "--frame";
    char ten[] = "10";
    char* typoArgv[] = {program, typo, ten};
    testing::internal::CaptureStderr();
    EXPECT_EQ(UIApplicationMain(3, typoArgv, nullptr, "NoSuchDelegate"), 2);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("unknown option --frame"), std::string::npos) << message;
    EXPECT_NE(message.find("usage: test [OPTION]..."), std::string::npos) << message;
}

// The delegate name is unknown, yet the status is 0: help is answered before any class is looked
// up.
TEST(ApplicationMain, HelpListsEveryOptionAndRunsNothing) {
    char program[] = "/opt/bin/vesk3";
    char help[] = "--help";
    char* argv[] = {program, help};
    testing::internal::CaptureStdout();
    EXPECT_EQ(UIApplicationMain(2, argv, nullptr, "NoSuchDelegate"), 0);
    const std::string usage = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this is a prefix test. It also shows
    // that "/opt/bin/vesk3" is cut to its last part.
    EXPECT_EQ(usage.rfind("usage: vesk3 [OPTION]...\n", 0), 0u) << usage;
    for (const char* option :
         {"--sandbox DIR", "--frames N", "--virtual-time", "--lifecycle LIST", "--screen WxH@S", "--device phone|pad",
          "--system-version V", "--input FILE", "--second-screen MODES", "--picture PATH[@N]", "--frame-output DIR",
          "--raw-frames", "--skip-unseen-frames", "--level NAME", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

class RecordingDelegateClass : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        RegisterDelegateClass("RecordingDelegate", [] {
            return std::unique_ptr<UIApplicationDelegate>(std::make_unique<RecordingDelegate>(false));
        });
        // The process id keeps test processes running side by side out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("vesk-app-sandbox-" + std::to_string(::getpid()));
        // An earlier process with the same id may have left files behind, and they would change
        // which folders can be made.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(RecordingDelegateClass, ASandboxThatCannotBeMadeEndsTheRunBeforeLaunch) {
    std::ofstream(root / "file") << "in the way";
    std::ofstream(root / "bundle-blocked") << "";
    std::filesystem::create_directories(root / "documents-blocked");
    std::ofstream(root / "documents-blocked" / "Documents") << "a file where the folder goes";
    // Three ways to fail: the sandbox is itself a file, its parent is a file, or the sandbox
    // exists but a file sits where Documents belongs.
    for (const std::filesystem::path& sandbox : {root / "file", root / "file" / "below", root / "documents-blocked"}) {
        const std::string path = sandbox.string();
        const char* argv[] = {"test", "--sandbox", path.c_str(), "--frames", "1", "--virtual-time"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(UIApplicationMain(6, const_cast<char**>(argv), nullptr, "RecordingDelegate"), 1) << path;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("cannot be made"), std::string::npos) << message;
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(RecordingDelegateClass, AFreshSandboxGetsItsFolders) {
    std::string error;
    ASSERT_TRUE(PrepareSandbox((root / "fresh").string(), error)) << error;
    // Neither "fresh" nor "Library" exists beforehand, so parent folders have to be made as well.
    for (const char* folder : {"Vesk3.app", "Documents", "temp", "Library/Preferences"}) {
        EXPECT_TRUE(std::filesystem::is_directory(root / "fresh" / folder)) << folder;
    }
}

TEST(RunSettings, MalformedValuesAndUnknownOptionsAreRefused) {
    // The table keeps a bare pointer into this string, so it needs a name and a life as long as
    // the table's.
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct Case {
        std::vector<const char*> arguments;
        bool valid;
    } cases[] = {
        {{"--frames", "120"}, true},
        {{"--frames", "9223372036854775807"}, true},
        {{"--frames", "9223372036854775808"}, false}, // does not fit: refused, not cut down
        {{"--frames", "99999999999999999999999"}, false},
        {{"--frames", "-1"}, false},
        {{"--frames"}, false},
        {{"--frames", "12x"}, false},
        {{"--frames", "+5"}, false}, // digits only: no sign, no blanks
        {{"--frames", " 10"}, false},
        {{"--frames", "10 "}, false},
        {{"--frames", ""}, false},
        {{"--frames", "1", "--frames", "2"}, false}, // an option given twice
        {{"--virtual-time", "--virtual-time"}, false},
        {{"--system-version", "6.1.3"}, true},
        {{"--system-version", "7"}, true},
        {{"--system-version", "banana"}, false},
        {{"--system-version", ""}, false},
        {{"--system-version", "6..1"}, false},
        {{"--system-version", "6.1."}, false},
        {{"--system-version", "-6.1"}, false},
        {{"--lifecycle", "3:resign,4:background"}, true},
        {{"--lifecycle", "3:resign,3:background"}, true},
        {{"--lifecycle", "40:resign,30:active"}, false}, // out of frame order
        {{"--lifecycle", "+3:resign"}, false},
        {{"--lifecycle", "3:fly"}, false},
        {{"--lifecycle", "resign"}, false},
        {{"--lifecycle", "3:resign,"}, false},
        {{"--lifecycle", "99999999999999999999:resign"}, false},
        {{"--screen", "1024x768@1"}, true},
        {{"--screen", "0x480@2"}, false},
        {{"--screen", "320x480@2x"}, false},
        {{"--device", "pad"}, true},
        {{"--device", "watch"}, false},
        {{"--sandbox", ""}, false},
        {{"--second-screen", "640x480,1280x720"}, true},
        {{"--second-screen", "640x"}, false},
        {{"--picture", "/tmp/frame.png"}, true},
        {{"--picture", "/tmp/frame.png@30"}, true},
        {{"--picture", "/tmp/frame.png@0"}, false},
        {{"--picture", "@3"}, false},
        {{"--picture", "/tmp/frame.png@+3"}, false},
        {{"--frame-output", "/tmp/frames"}, true},
        {{"--raw-frames", "--raw-frames"}, false},
        {{"--skip-unseen-frames", "--skip-unseen-frames"}, false},
        {{"--level", "sample"}, true},
        {{"--level", ""}, false},
        {{"--level", "../sample"}, false}, // a name, not a path
        {{"--input", "/nonexistent/script"}, false},
        {{"--input", folder.c_str()}, false},
        {{"--help"}, true},
        {{"--unknown", "value"}, false},
        {{"--frame", "10"}, false},
        {{"-x"}, false},
        {{"stray"}, false},
    };
    // Each case starts from new settings and an empty error, so "given twice" can only mean twice
    // within one command line.
    for (const Case& c : cases) {
        std::vector<const char*> argv{"program"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        RunSettings settings;
        std::string error;
        std::string words;
        for (const char* argument : c.arguments) {
            // The quotes make empty arguments and stray blanks visible in a failure message.
            words += std::string(" \"") + argument + "\"";
        }
        EXPECT_EQ(ParseRunSettings(static_cast<int>(argv.size()), argv.data(), settings, error), c.valid) << words;
        // The error text and the answer must agree: a refusal explains itself, and a success
        // leaves the text empty.
        EXPECT_EQ(error.empty(), c.valid) << error;
    }
}

TEST(RunSettings, ValuesAreTaken) {
    const char* argv[] = {"program",           "--sandbox",     "/tmp/x", "--frames",         "5",   "--screen",
                          "1024x768@1",        "--device",      "pad",    "--system-version", "3.0", "--lifecycle",
                          "2:resign,9:active", "--virtual-time"};
    RunSettings settings;
    std::string error;
    ASSERT_TRUE(ParseRunSettings(14, argv, settings, error));
    EXPECT_EQ(settings.sandbox, "/tmp/x");
    EXPECT_EQ(settings.frames, 5);
    EXPECT_EQ(settings.screenWidth, 1024.0f);
    EXPECT_EQ(settings.screenHeight, 768.0f);
    EXPECT_EQ(settings.screenScale, 1.0f);
    EXPECT_TRUE(settings.pad);
    EXPECT_EQ(settings.systemVersion, "3.0");
    EXPECT_TRUE(settings.virtualTime);
    ASSERT_EQ(settings.lifecycle.size(), 2u);
    EXPECT_EQ(settings.lifecycle[0].frame, 2u);
    EXPECT_EQ(settings.lifecycle[0].event, LifecycleEvent::ResignActive);

    // Flags that were not on the command line stay false; the second parse below turns both on.
    EXPECT_FALSE(settings.rawFrames);
    EXPECT_FALSE(settings.skipUnseenFrames);

    // Each --picture is one more picture, in the order given.
    const char* pictureArgv[] = {
        "program",      "--picture", "/tmp/a.png@12", "--second-screen",     "640x480", "--level", "sample",
        "--raw-frames", "--picture", "/tmp/b.png",    "--skip-unseen-frames"};
    RunSettings more;
    ASSERT_TRUE(ParseRunSettings(11, pictureArgv, more, error)) << error;
    EXPECT_TRUE(more.rawFrames);
    EXPECT_TRUE(more.skipUnseenFrames);
    EXPECT_EQ(more.level, "sample");
    ASSERT_EQ(more.pictures.size(), 2u);
    EXPECT_EQ(more.pictures[0].path, "/tmp/a.png");
    EXPECT_EQ(more.pictures[0].frame, 12u);
    EXPECT_EQ(more.pictures[1].path, "/tmp/b.png");
    // Without an @N the picture is taken at frame 1, whereas "/tmp/a.png@12" is split into its
    // path and 12.
    EXPECT_EQ(more.pictures[1].frame, 1u);
    ASSERT_EQ(more.secondScreenModes.size(), 1u);
    EXPECT_EQ(more.secondScreenModes[0].height, 480.0f);
}

// Parts are compared as numbers, so 3.10 is above 3.2 because 10 > 2, though as text it would sort
// below. Missing parts count as zero, which makes "3" equal to "3.0", and an empty version sorts
// below 3.1. The results must be exactly -1, 0 or 1.
TEST(UIDeviceVersions, CompareNumerically) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"3.1", "3.1", 0},   {"3.0", "3.1", -1}, {"3.10", "3.2", 1}, {"4", "3.2", 1},
                 {"3.1.1", "3.1", 1}, {"3", "3.0", 0},    {"6.1", "3.2", 1},  {"", "3.1", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(UIDevice::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

} // namespace
