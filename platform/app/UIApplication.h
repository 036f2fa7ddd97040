#pragma once

#include "platform/app/FrameTimes.h"
#include "platform/app/InputScript.h"
#include "platform/app/UIApplicationDelegate.h"
#include "platform/app/UITouch.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::gl {
class CAEAGLLayer;
}

namespace platform::app {

class NSRunLoop;

enum class UIApplicationState { Active, Inactive, Background };

// A life-cycle change that a run can script.
enum class LifecycleEvent { BecomeActive, ResignActive, EnterBackground, EnterForeground, MemoryWarning, Terminate };

struct LifecycleStep {
    uint64_t frame = 0; // delivered once this many frames have run
    LifecycleEvent event = LifecycleEvent::BecomeActive;
};

// What a run of the application loop is told on its command line (RunUsage lists the options):
//   --sandbox DIR          the sandbox root (default ./sandbox)
//   --frames N             terminate after N frames (default: run until terminated)
//   --virtual-time         timers fire without waiting for the wall clock
//   --lifecycle LIST       scripted changes, e.g. "30:resign,31:background,60:foreground,61:active"
//                          (names: active, resign, background, foreground, memory, terminate)
//   --screen WxH@S         main screen bounds in points and scale (default 320x480@2)
//   --device phone|pad     interface idiom (default phone)
//   --system-version V     system version (default: the device stand-in's)
//   --input FILE           an input script (InputScript.h): touches, life-cycle changes, sensors, displays
//   --second-screen MODES  an external display attached before launch, e.g. "640x480,1280x720"
//   --picture PATH[@N]     the main screen's frame presented once N frames have run (default 1) as a PNG;
//                          given again, one more picture of its own frame (one run serves several checks)
//   --frame-output DIR     every frame the main screen presents as DIR/frame-NNNNN.png
//   --raw-frames           the picture and the frames in the screen buffer's order (portrait), not turned as
//                          the interface stands
//   --skip-unseen-frames   the main screen's frames that no picture, frame file or window shows are not drawn
//                          (their update, touches, sound and log run as ever; the frames written are drawn)
//   --push-token HEX       registration for push notifications receives this device token
//                          (without it registration fails: there is no push service)
//   --launch-notification PAYLOAD  launched by the user opening this push notification (KEY=VALUE ...)
//   --window               the screens in desktop windows that take the mouse and keys (DesktopScreens.h)
//   --window-scale F       the windows' size factor (default 1)
//   --level NAME           the level "NAME.lvc" is played after start-up instead of the front end
//   --audio-output FILE    the sound as a WAV file (44100 Hz, 16-bit stereo), its sizes written at the run's end
//   --help                 the list of options
struct RunSettings {
    std::string sandbox = "./sandbox";
    long long frames = -1;
    bool virtualTime = false;
    std::vector<LifecycleStep> lifecycle;
    float screenWidth = 320.0f;
    float screenHeight = 480.0f;
    float screenScale = 2.0f;
    bool pad = false;
    std::string systemVersion; // empty keeps the device stand-in's
    std::vector<InputStep> input;
    std::vector<CGSize> secondScreenModes;
    struct Picture {
        std::string path;
        uint64_t frame = 1;
    };
    std::vector<Picture> pictures;
    std::string frameOutputDirectory;
    bool rawFrames = false;
    bool skipUnseenFrames = false;
    std::vector<uint8_t> pushToken;
    bool hasPushToken = false;
    std::optional<NotificationPayload> launchNotification;
    bool window = false;
    float windowScale = 1.0f;
    std::string level;           // --level NAME: the level the program plays after start-up (empty: the front end)
    std::string audioOutputPath; // --audio-output FILE: the sound as a WAV file (empty: the device or none)
    bool help = false;           // --help: print the options instead of running
};

// Reads the options above. False with a message for an unknown option, an argument that is no option,
// and an option whose value is missing, malformed or out of range.
bool ParseRunSettings(int argc, const char* const* argv, RunSettings& settings, std::string& error);
// The options, one a line, for --help; the program's name leads the first line.
std::string RunUsage(const std::string& program);

// Makes the sandbox's folders (the bundle, Documents, temp, Library/Preferences) where they are
// missing and checks that the program can enter and use them. False with a message when one cannot be
// made, is not a folder or cannot be entered.
bool PrepareSandbox(const std::string& sandbox, std::string& error);
// Turns the picture's path and the frame folder into absolute paths from the current folder (the caller's:
// the program later works in the sandbox's bundle), makes the frame folder where it is missing and checks
// that the picture's folder exists. False with a message when an output cannot be written.
bool PrepareFrameOutputs(RunSettings& settings, std::string& error);

// The application: its delegate, its state and the main loop. Frames are the firings of the main
// run loop's frame-driving timers (the delegate's display timer) since launch, unless the program
// counts its own frames (a game thread that renders apart from the frame driver). Everything but
// requestTermination, countFrame and the idle timer runs on the main thread, the thread that
// constructed the application.
class UIApplication {
public:
    static UIApplication* sharedApplication() { return s_shared.load(std::memory_order_acquire); }

    // Makes the calling thread's run loop the main one. Does not apply the settings' sandbox,
    // screen and device (UIApplicationMain does); the loop uses the frame limit and the script.
    UIApplication(std::unique_ptr<UIApplicationDelegate> delegate, RunSettings settings);
    ~UIApplication();
    UIApplication(const UIApplication&) = delete;
    UIApplication& operator=(const UIApplication&) = delete;

    UIApplicationDelegate* delegate() const { return m_delegate.get(); }
    UIApplicationState applicationState() const { return m_state; }
    const RunSettings& settings() const { return m_settings; }
    NSRunLoop& mainRunLoop() const { return *m_loop; }

    // Finishes launching, then becomes active. False when the delegate refused to launch.
    bool launch(const LaunchOptions& options = {});
    // Runs the main loop until the application terminates: the scripted changes at their frames,
    // termination after the frame limit or on SIGINT/SIGTERM. Answers 0.
    int run();
    // One pass of the main loop with the script, the limit and the termination request applied;
    // the limit date bounds the wait. False once the application has terminated.
    bool runOnce(double limitDate);

    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    // Delivers applicationWillTerminate and ends the loop.
    void terminate();
    bool isTerminated() const { return m_terminated; }

    uint64_t frameCount() const;
    // The program's frames' costs so far (since the application was made).
    static const FrameTimes& frameTimes() { return s_frameTimes; }
    // From now on frames are those the program reports through countFrame.
    void useProgramFrames();
    // One frame of the program done; safe from any thread. The frame reaches the screen at its next
    // refresh (kScreenRefreshRate a second, as on the device): it waits for the refresh after the one
    // that showed the frame before it, in real time; under virtual time the clock moves to that refresh
    // at once. Wakes the main loop when a scripted step or the frame limit is due; under
    // virtual time the calling thread then waits until the main thread has carried it out. At
    // termination the frames stay held until the delegate's applicationWillTerminate has returned, so
    // that a frame thread stopped there runs no frame past the limit.
    static void countFrame();
    // The program's frames no longer wait for the main thread. A delegate that waits for its frame
    // thread to end (in applicationWillTerminate) calls this first.
    static void releaseProgramFrames();

    // The refresh rate of the screens, in refreshes a second.
    static constexpr double kScreenRefreshRate = 60.0;

    // The interface orientation of the status bar (1 portrait until set), its visibility.
    int statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(int orientation, bool animated = false);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // The idle timer that dims the screen; safe from any thread. Every change is counted.
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled.load(std::memory_order_acquire); }
    void setIdleTimerDisabled(bool disabled);
    uint64_t idleTimerChanges() const { return m_idleTimerChanges.load(std::memory_order_acquire); }

    // Push notifications. Registration is answered on a later pass of the main loop: the delegate gets
    // the device token of the settings, or a failure without one. The types are a mask (1 badge, 2
    // sound, 4 alert).
    void registerForRemoteNotificationTypes(int types);
    int enabledRemoteNotificationTypes() const { return m_remoteNotificationTypes; }
    int applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(int number) { m_badgeNumber = number; }
    // A push notification arrives: the delegate hears it (a launched application only).
    void receiveRemoteNotification(const NotificationPayload& payload);

    // Hands the URL to the system (logged and kept: nothing here can show it). False for an empty URL.
    // Safe from any thread.
    bool openURL(const std::string& url);
    std::vector<std::string> openedURLs() const;

    // The user answers an alert: the oldest one up gets the button (an index or a title); with none up
    // the answer waits for the next alert shown.
    void answerAlert(const std::string& answer);
    // The user types into the text field being edited: "\n" presses return, "\b" deletes a character.
    // Only the number of characters is logged.
    void typeText(const std::string& text);

    // A finger of the input script, in the main screen's points: a press finds the key window's view
    // under it, which then gets the finger's moves and its release. A press on no view is dropped.
    void sendTouch(UITouchPhase phase, int finger, CGPoint location);
    // Carries out one step of an input script now.
    void perform(const InputStep& step);

    // Asks the application to terminate: the running one, or the next one made when none exists yet (a
    // signal early in the start-up). Safe from any thread and from a signal handler.
    static void requestTermination(int signalNumber = 0);
    // Whether a termination was asked for and the run loop has not taken it yet. Safe from any thread.
    static bool isTerminationRequested() { return s_terminationRequest.load(std::memory_order_acquire) != 0; }
    // Ends the run as requestTermination does; the program then exits with the status (a failure the
    // program found after launch, such as a level it was asked to play that the bundle lacks).
    static void requestExit(int status);
    static int exitStatus() { return s_exitStatus.load(std::memory_order_acquire); }
    // The pictures of the settings still to be written (the run ended before their frames).
    std::vector<RunSettings::Picture> outstandingPictures() const;
    // A virtual-clock hold began or ended (VirtualClockHold): the frames stop or go on.
    void virtualClockHoldsChanged() { updateFrameWakeThreshold(); }

private:
    void deliver(LifecycleEvent event);
    void applyScriptAndLimits();
    // Gives the main screen's layer the picture and the frame folder of the settings, once it exists.
    void applyFrameOutputs();
    // Scripted answers to the alerts up, then the default button of each alert that no answer of the
    // script waits for.
    void answerAlerts();
    bool scriptHasAlertAnswerToCome() const;
    void updateFrameWakeThreshold();
    // The frame the script's step is due at: its own, moved on by the script's waits so far.
    uint64_t inputStepFrame(std::size_t index) const;
    // Whether the wait step is over at this frame (the game's player is in play, or no game answers).
    bool waitIsOver(const InputStep& step) const;
    // Stores the threshold and releases the frames that wait for a change of it.
    static void setFrameWakeThreshold(uint64_t threshold);

    static std::atomic<UIApplication*> s_shared;
    static std::atomic<int> s_terminationRequest; // 0 none, -1 asked, else the signal number
    static std::atomic<int> s_exitStatus;

    std::unique_ptr<UIApplicationDelegate> m_delegate;
    RunSettings m_settings;
    NSRunLoop* m_loop;
    UIApplicationState m_state = UIApplicationState::Inactive;
    bool m_terminated = false;
    std::size_t m_nextStep = 0;
    std::size_t m_nextInput = 0;
    uint64_t m_inputDelay = 0; // frames the script's waits have moved its later steps on by
    uint64_t m_scriptFrame = 0; // the frame count the script's steps were last carried out for
    uint64_t m_firingsAtLaunch = 0;
    bool m_programFrames = false;
    std::shared_ptr<gl::CAEAGLLayer> m_outputLayer; // the layer that writes the picture and the frames
    int m_statusBarOrientation = 1;
    bool m_statusBarHidden = false;
    std::atomic<bool> m_idleTimerDisabled{false};
    std::atomic<uint64_t> m_idleTimerChanges{0};
    std::map<int, std::unique_ptr<UITouch>> m_touches;
    int m_remoteNotificationTypes = 0;
    int m_badgeNumber = 0;
    std::vector<std::string> m_alertAnswers; // scripted answers that wait for an alert
    mutable std::mutex m_urlLock;
    std::vector<std::string> m_openedURLs;

    // Waits for the screen's next refresh after the one that showed the program's previous frame.
    static void waitForScreenRefresh();

    // The program's frames; the main loop is woken when they reach the threshold.
    static std::atomic<uint64_t> s_programFrames;
    // What the program's frames cost, for the summary line.
    static FrameTimes s_frameTimes;
    static std::atomic<uint64_t> s_frameWakeThreshold;
    // The refresh that showed the program's last frame, on the run-loop clock (negative before the
    // first frame).
    static std::atomic<double> s_lastRefresh;
};

// SIGINT and SIGTERM ask for the application's termination (requestTermination) from now on, also when
// they were blocked. A program calls this before anything else of it runs, so that a signal during its
// start-up ends the run cleanly; UIApplicationMain takes them in any case.
void TakeTerminationSignals();

// The application loop: reads the run settings, sets up the sandbox, screen and device, creates the
// delegate of the named class, launches and runs until termination. principalClassName must be null
// or "UIApplication". Answers 0 after a clean end (and after --help), 1 when the sandbox cannot be
// used, an output asked for cannot be written (or its frame never came), or the delegate class is unknown
// or refused to launch, 2 for a bad option (with a short usage).
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

} // namespace platform::app
