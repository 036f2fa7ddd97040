#include "platform/app/UIApplication.h"

#include "platform/app/AlertPanelPainter.h"
#include "platform/app/DesktopScreens.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSUserDefaults.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/ScriptControlHook.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/VirtualClockHold.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UIScreen.h"
#include "platform/app/UITextField.h"
#include "platform/app/UIView.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/gamekit/GKPeerPickerController.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/UnseenFrames.h"
#include "platform/media/MPMusicPlayerController.h"
#include "platform/motion/CMMotionManager.h"
#include "platform/motion/UIAccelerometer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace platform::app {

namespace audio = platform::audio;

std::atomic<UIApplication*> UIApplication::s_shared{nullptr};
std::atomic<int> UIApplication::s_terminationRequest{0};
std::atomic<int> UIApplication::s_exitStatus{0};
std::atomic<uint64_t> UIApplication::s_programFrames{0};
FrameTimes UIApplication::s_frameTimes;
std::atomic<uint64_t> UIApplication::s_frameWakeThreshold{UINT64_MAX};
std::atomic<double> UIApplication::s_lastRefresh{-1.0};

namespace {

// The input script's "music" step: the user plays, pauses or stops their own music, picks a song or changes the
// library in the music application.
void PerformMusicStep(const InputStep& step) {
    media::MPMusicPlayerController* player = media::MPMusicPlayerController::iPodMusicPlayer();
    if (step.answer == "playing") {
        player->userSetsPlaybackState(media::MPMusicPlaybackStatePlaying);
    } else if (step.answer == "paused") {
        player->userSetsPlaybackState(media::MPMusicPlaybackStatePaused);
    } else if (step.answer == "stopped") {
        player->userSetsPlaybackState(media::MPMusicPlaybackStateStopped);
    } else if (step.answer == "song") {
        player->userPlaysSong(static_cast<uint64_t>(step.values[0]));
    } else if (step.answer == "library") {
        media::MPMediaLibrary::defaultMediaLibrary()->userChangesLibrary();
    }
}

// The input script's "view-tap", "view-link" and "view-dump" steps, for the view the game shows over itself.
void PerformViewStep(const InputStep& step) {
    ScriptViewStep view;
    view.kind = step.action == InputAction::ViewTap    ? ScriptViewStep::Kind::Tap
                : step.action == InputAction::ViewLink ? ScriptViewStep::Kind::Link
                                                       : ScriptViewStep::Kind::Dump;
    view.x = static_cast<float>(step.values[0]);
    view.y = static_cast<float>(step.values[1]);
    view.text = step.answer;
    if (!CallScriptViewStepHook(view)) {
        std::fprintf(stderr, "[app] view step at frame %llu: no game takes view steps\n",
                     static_cast<unsigned long long>(step.frame));
    }
}

// The command line's options: the name, the value it takes (null for none) and what it means. The
// value's text says what is accepted, for the usage and for the message about a bad value.
struct OptionInfo {
    const char* name;
    const char* value;
    const char* meaning;
};

constexpr OptionInfo kOptions[] = {
    {"--sandbox", "DIR", "the sandbox root (default ./sandbox; missing folders are made)"},
    {"--frames", "N", "terminate after N frames, 0 to 9223372036854775807 (default: run until terminated)"},
    {"--virtual-time", nullptr, "timers fire without waiting for the wall clock"},
    {"--lifecycle", "LIST", "life-cycle changes in frame order, e.g. 30:resign,31:background,60:foreground,61:active"},
    {"--screen", "WxH@S", "the main screen in points and its scale (default 320x480@2)"},
    {"--device", "phone|pad", "the interface idiom (default phone)"},
    {"--system-version", "V", "the system version the program sees, numbers joined by dots (default 6.1.3)"},
    {"--input", "FILE", "an input script: touches, life-cycle changes, sensors, displays at frames"},
    {"--second-screen", "MODES", "an external display attached before launch, e.g. 640x480,1280x720"},
    {"--picture", "PATH[@N]", "the main screen's frame once N frames have run (default 1) as a PNG (repeatable)"},
    {"--frame-output", "DIR", "every frame the main screen presents as DIR/frame-NNNNN.png"},
    {"--raw-frames", nullptr, "--picture and --frame-output keep the screen buffer's portrait order, unturned"},
    {"--skip-unseen-frames", nullptr, "frames no --picture, --frame-output or window shows are run but not drawn"},
    {"--push-token", "HEX", "the device token that registration for push notifications receives"},
    {"--launch-notification", "PAYLOAD", "launched by opening this push notification, e.g. \"type=play username=Ann\""},
    {"--window", nullptr, "show the screens in desktop windows that take the mouse and keys"},
    {"--window-scale", "F", "the windows' size factor, 0.1 to 4 (default 1)"},
    {"--level", "NAME", "play the level NAME.lvc after start-up instead of the front end"},
    {"--audio-output", "FILE", "the sound as a WAV file (44100 Hz, 16-bit stereo), written at the run's end"},
    {"--help", nullptr, "print these options and exit"},
};

const OptionInfo* FindOption(std::string_view name) {
    if (name == "-h") {
        name = "--help";
    }
    for (const OptionInfo& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

std::string ProgramName(const char* argv0) {
    const std::string path = argv0 != nullptr && *argv0 != '\0' ? argv0 : "vesk3";
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The OpenGL ES drawable of the key window's view; null before there is one.
std::shared_ptr<gl::CAEAGLLayer> KeyWindowLayer() {
    UIWindow* window = UIWindow::keyWindow();
    return window != nullptr ? window->drawableLayer() : nullptr;
}

bool ParseLifecycleEvent(const std::string& name, LifecycleEvent& event) {
    static const struct {
        const char* name;
        LifecycleEvent event;
    } kNames[] = {
        {"active", LifecycleEvent::BecomeActive},        {"resign", LifecycleEvent::ResignActive},
        {"background", LifecycleEvent::EnterBackground}, {"foreground", LifecycleEvent::EnterForeground},
        {"memory", LifecycleEvent::MemoryWarning},       {"terminate", LifecycleEvent::Terminate},
    };
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            event = entry.event;
            return true;
        }
    }
    return false;
}

// A count from 0 to the largest long long, in decimal digits only (no blanks, no sign); a number
// beyond it is refused, not cut down to it.
bool ParseCount(const char* text, long long& value) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (*end != '\0' || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParsePicture(const std::string& text, RunSettings& settings) {
    const std::size_t at = text.rfind('@');
    long long frame = 1;
    if (at != std::string::npos && (!ParseCount(text.c_str() + at + 1, frame) || frame < 1)) {
        return false;
    }
    settings.pictures.push_back({text.substr(0, at), static_cast<uint64_t>(frame)});
    return !settings.pictures.back().path.empty();
}

// "30:resign,31:background": the steps in frame order (equal frames keep their order); a step before
// the one ahead of it is refused, as a list out of order is most likely a mistake.
bool ParseLifecycle(const std::string& list, std::vector<LifecycleStep>& steps) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        const std::size_t colon = item.find(':');
        LifecycleStep step;
        long long frame = 0;
        if (colon == std::string::npos || !ParseCount(item.substr(0, colon).c_str(), frame) ||
            !ParseLifecycleEvent(item.substr(colon + 1), step.event)) {
            return false;
        }
        step.frame = static_cast<uint64_t>(frame);
        if (!steps.empty() && step.frame < steps.back().frame) {
            return false;
        }
        steps.push_back(step);
        start = end + 1;
    }
    return true;
}

// A system version as the device reports it: numbers joined by dots ("6.1.3", "7", "10.0").
bool ParseSystemVersion(const char* text) {
    const std::string_view version = text;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = std::min(version.find('.', start), version.size());
        const std::string_view number = version.substr(start, dot - start);
        if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        if (dot == version.size()) {
            return true;
        }
        start = dot + 1;
    }
}

bool ParseScreen(const char* text, RunSettings& settings) {
    float width = 0.0f;
    float height = 0.0f;
    float scale = 0.0f;
    char tail = 0;
    if (std::sscanf(text, "%fx%f@%f%c", &width, &height, &scale, &tail) != 3 || width <= 0.0f || height <= 0.0f ||
        scale <= 0.0f) {
        return false;
    }
    settings.screenWidth = width;
    settings.screenHeight = height;
    settings.screenScale = scale;
    return true;
}

// An even number of hexadecimal digits, 1 to 256 bytes.
bool ParseHexBytes(const char* text, std::vector<uint8_t>& bytes) {
    const std::string hex = text;
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 512 ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return true;
}

void OnTerminationSignal(int signalNumber) {
    UIApplication::requestTermination(signalNumber);
}

// Puts the handler in place for SIGINT and SIGTERM and lets both through, answering what was there before. A
// parent may have left them blocked; one sent early (or already pending) then reaches the handler at once.
void InstallTerminationHandler(struct sigaction* previousInterrupt, struct sigaction* previousTerminate,
                               sigset_t* previousMask) {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, previousInterrupt);
    sigaction(SIGTERM, &action, previousTerminate);
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &termination, previousMask);
}

// SIGINT and SIGTERM end the loop the way the platform's terminate does, for the life of a run. They
// are taken from the start of the program's start-up (the program takes them even earlier, with
// TakeTerminationSignals): a signal that comes before the application runs is kept for it.
class TerminationSignals {
public:
    TerminationSignals() { InstallTerminationHandler(&m_previousInterrupt, &m_previousTerminate, &m_previousMask); }
    ~TerminationSignals() {
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        sigaction(SIGINT, &m_previousInterrupt, nullptr);
        sigaction(SIGTERM, &m_previousTerminate, nullptr);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
    sigset_t m_previousMask{};
};

void ApplyEnvironment(const RunSettings& settings) {
    NSBundle::setSandboxDirectory(settings.sandbox);
    NSUserDefaults::resetStandardUserDefaults();
    UIScreen::configureMainScreen(settings.screenWidth, settings.screenHeight, settings.screenScale);
    UIDevice& device = UIDevice::currentDevice();
    if (!settings.systemVersion.empty()) {
        device.setSystemVersion(settings.systemVersion);
    }
    device.setUserInterfaceIdiom(settings.pad ? UIUserInterfaceIdiom::Pad : UIUserInterfaceIdiom::Phone);
    // The sound goes to the file asked for, else to the desktop's device with a window, else nowhere.
    audio::AudioOutputSettings output;
    output.virtualTime = settings.virtualTime;
    if (!settings.audioOutputPath.empty()) {
        output.sink = audio::AudioSinkKind::WavFile;
        output.path = settings.audioOutputPath;
    } else if (settings.window) {
        output.sink = audio::AudioSinkKind::Device;
    }
    audio::ConfigureAudioOutput(output);
    // Set before the program makes its renderer, which routes its draws by it.
    gl::SetUnseenFramesSkippable(settings.skipUnseenFrames);
    if (settings.virtualTime) {
        RunLoopClock::useVirtualTime();
    } else {
        RunLoopClock::useSystemTime();
    }
}

} // namespace

void TakeTerminationSignals() {
    InstallTerminationHandler(nullptr, nullptr, nullptr);
}

bool ParseRunSettings(int argc, const char* const* argv, RunSettings& settings, std::string& error) {
    std::vector<const OptionInfo*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const OptionInfo* info = FindOption(option);
        if (info == nullptr) {
            error = (option.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + option;
            return false;
        }
        // An option given twice leaves it unclear which value was meant; each picture is one more output.
        if (option != "--picture" && std::find(given.begin(), given.end(), info) != given.end()) {
            error = std::string(info->name) + " is given more than once";
            return false;
        }
        given.push_back(info);
        if (info->value == nullptr) {
            if (option == "--virtual-time") {
                settings.virtualTime = true;
            } else if (option == "--window") {
                settings.window = true;
            } else if (option == "--raw-frames") {
                settings.rawFrames = true;
            } else if (option == "--skip-unseen-frames") {
                settings.skipUnseenFrames = true;
            } else {
                settings.help = true;
            }
            continue;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value: " + option + " " + info->value;
            return false;
        }
        const char* value = argv[++i];
        bool valid = true;
        if (option == "--sandbox") {
            settings.sandbox = value;
            valid = *value != '\0';
        } else if (option == "--level") {
            settings.level = value;
            valid = *value != '\0' && std::strchr(value, '/') == nullptr;
        } else if (option == "--frames") {
            valid = ParseCount(value, settings.frames);
        } else if (option == "--lifecycle") {
            settings.lifecycle.clear();
            valid = ParseLifecycle(value, settings.lifecycle);
        } else if (option == "--screen") {
            valid = ParseScreen(value, settings);
        } else if (option == "--device") {
            valid = std::strcmp(value, "phone") == 0 || std::strcmp(value, "pad") == 0;
            settings.pad = std::strcmp(value, "pad") == 0;
        } else if (option == "--input") {
            if (!LoadInputScript(value, settings.input, error)) {
                return false;
            }
        } else if (option == "--second-screen") {
            valid = ParseScreenModes(value, settings.secondScreenModes);
        } else if (option == "--picture") {
            valid = ParsePicture(value, settings);
        } else if (option == "--push-token") {
            valid = ParseHexBytes(value, settings.pushToken);
            settings.hasPushToken = valid;
        } else if (option == "--launch-notification") {
            NotificationPayload payload;
            std::string payloadError;
            valid = ParseNotificationPayload(value, payload, payloadError) && !payload.empty();
            settings.launchNotification = std::move(payload);
        } else if (option == "--window-scale") {
            char* end = nullptr;
            settings.windowScale = std::strtof(value, &end);
            valid = end != value && *end == '\0' && settings.windowScale >= 0.1f && settings.windowScale <= 4.0f;
        } else if (option == "--audio-output") {
            settings.audioOutputPath = value;
            valid = *value != '\0';
        } else if (option == "--frame-output") {
            settings.frameOutputDirectory = value;
            valid = *value != '\0';
        } else {
            settings.systemVersion = value;
            valid = ParseSystemVersion(value);
        }
        if (!valid) {
            error = "bad value for " + option + ": \"" + value + "\"\n      " + option + " " + info->value + "  " +
                    info->meaning;
            return false;
        }
    }
    return true;
}

std::string RunUsage(const std::string& program) {
    std::string usage = "usage: " + program + " [OPTION]...\n";
    for (const OptionInfo& option : kOptions) {
        std::string left = std::string("  ") + option.name;
        if (option.value != nullptr) {
            left += std::string(" ") + option.value;
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        usage += left + option.meaning + "\n";
    }
    return usage;
}

namespace {

// Makes the folder where it is missing and checks that the program may use it as access says. False with a
// message that names it ("the sandbox folder ...") when it cannot be made, is no folder or cannot be used.
bool MakeUsableFolder(const std::filesystem::path& path, int access, const char* name, const char* use,
                      std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::create_directories(path, code);
    if (!fs::is_directory(path)) {
        const bool blocked = fs::exists(path) || code == std::errc::file_exists || code == std::errc::not_a_directory;
        error = std::string(name) + " " + path.string() +
                " cannot be made: " + (blocked ? std::string("a file is in the way") : code.message());
        return false;
    }
    if (::access(path.c_str(), access) != 0) {
        error = std::string(name) + " " + path.string() + " cannot be " + use + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool PrepareFrameOutputs(RunSettings& settings, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    if (!settings.frameOutputDirectory.empty()) {
        const fs::path folder = fs::absolute(settings.frameOutputDirectory, code).lexically_normal();
        if (!MakeUsableFolder(folder, W_OK | X_OK, "the frame folder", "written", error)) {
            return false;
        }
        settings.frameOutputDirectory = folder.string();
    }
    if (!settings.audioOutputPath.empty()) {
        const fs::path sound = fs::absolute(settings.audioOutputPath, code).lexically_normal();
        if (!fs::is_directory(sound.parent_path())) {
            error = "the audio output " + sound.string() + " cannot be written: its folder " +
                    sound.parent_path().string() + " does not exist";
            return false;
        }
        settings.audioOutputPath = sound.string();
    }
    for (RunSettings::Picture& wanted : settings.pictures) {
        const fs::path picture = fs::absolute(wanted.path, code).lexically_normal();
        if (!fs::is_directory(picture.parent_path())) {
            error = "the picture " + picture.string() + " cannot be written: its folder " +
                    picture.parent_path().string() + " does not exist";
            return false;
        }
        wanted.path = picture.string();
    }
    return true;
}

bool PrepareSandbox(const std::string& sandbox, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path root = fs::absolute(sandbox, code);
    if (sandbox.empty() || code) {
        error = "the sandbox " + sandbox + " cannot be used" + (code ? ": " + code.message() : std::string());
        return false;
    }
    // The device always has these folders; a fresh sandbox gets them. The bundle is only read.
    const struct {
        const char* folder;
        int access;
    } kFolders[] = {{"", R_OK | X_OK},
                    {NSBundle::kBundleName, R_OK | X_OK},
                    {"Documents", R_OK | W_OK | X_OK},
                    {"temp", R_OK | W_OK | X_OK},
                    {"Library/Preferences", R_OK | W_OK | X_OK}};
    for (const auto& entry : kFolders) {
        const fs::path path = (*entry.folder != '\0' ? root / entry.folder : root).lexically_normal();
        if (!MakeUsableFolder(path, entry.access, "the sandbox folder", "entered", error)) {
            return false;
        }
    }
    return true;
}

UIApplication::UIApplication(std::unique_ptr<UIApplicationDelegate> delegate, RunSettings settings)
    : m_delegate(std::move(delegate)), m_settings(std::move(settings)), m_loop(&NSRunLoop::currentRunLoop()) {
    m_loop->reopen();
    NSRunLoop::setMainRunLoop(m_loop);
    s_exitStatus.store(0, std::memory_order_release);
    // A termination asked for before the application existed (an early signal) stays for it.
    s_programFrames.store(0, std::memory_order_release);
    s_frameTimes.reset();
    s_frameWakeThreshold.store(UINT64_MAX, std::memory_order_release);
    s_lastRefresh.store(-1.0, std::memory_order_release);
    s_shared.store(this, std::memory_order_release);
}

UIApplication::~UIApplication() {
    setFrameWakeThreshold(UINT64_MAX);
    if (m_outputLayer) {
        m_outputLayer->setFrameCounter(nullptr);
        m_outputLayer->setOutputFailureHandler(nullptr);
    }
    // Alerts still up go with the application; the delegate goes first so that its timers and queued
    // work end with it.
    UIAlertView::dismissAll();
    m_delegate.reset();
    // Only the newest application ends the loop's part in the run: an older one destroyed later must not
    // take the newer one's loop, timers or termination request away.
    UIApplication* self = this;
    if (!s_shared.compare_exchange_strong(self, nullptr)) {
        return;
    }
    // The application's queued work runs and its timers go with it; the thread's loop then takes work again,
    // for whatever runs on this thread later (the next test, the next application).
    m_loop->close();
    m_loop->reopen();
    NSRunLoop::setMainRunLoop(nullptr);
    s_terminationRequest.store(0, std::memory_order_release);
}

void UIApplication::requestTermination(int signalNumber) {
    s_terminationRequest.store(signalNumber != 0 ? signalNumber : -1, std::memory_order_release);
    if (NSRunLoop* main = NSRunLoop::mainRunLoop()) {
        main->wakeUp();
    }
}

void UIApplication::requestExit(int status) {
    s_exitStatus.store(status, std::memory_order_release);
    requestTermination();
}

uint64_t UIApplication::frameCount() const {
    if (m_programFrames) {
        return s_programFrames.load(std::memory_order_acquire);
    }
    return m_loop->frameDriverFirings() - m_firingsAtLaunch;
}

void UIApplication::useProgramFrames() {
    m_programFrames = true;
    updateFrameWakeThreshold();
}

void UIApplication::waitForScreenRefresh() {
    constexpr double kRefresh = 1.0 / kScreenRefreshRate;
    // A wall-paced virtual run measures its frames against the wall clock, as a real-time run does, and
    // moves the virtual clock to each frame's date.
    const bool wallPaced = RunLoopClock::isWallPaced();
    const double now = wallPaced ? std::max(RunLoopClock::wallPacedNow(), RunLoopClock::now()) : RunLoopClock::now();
    const double last = s_lastRefresh.load(std::memory_order_acquire);
    if (last < 0.0) {
        s_lastRefresh.store(now, std::memory_order_release);
        return;
    }
    double shown = last + kRefresh;
    if (shown > now) {
        if (RunLoopClock::isVirtual()) {
            if (wallPaced) {
                RunLoopClock::waitForWallPacedDate(shown);
            }
            RunLoopClock::advanceTo(shown);
        } else {
            const double whole = std::floor(shown);
            const timespec until{static_cast<time_t>(whole), static_cast<long>((shown - whole) * 1e9)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
        }
    } else {
        // A late frame waits for nothing: it is shown at the last refresh that has passed.
        shown += kRefresh * std::floor((now - shown) / kRefresh);
        if (wallPaced) {
            RunLoopClock::advanceTo(shown);
        }
    }
    s_lastRefresh.store(shown, std::memory_order_release);
}

void UIApplication::countFrame() {
    s_frameTimes.frameEnded();
    waitForScreenRefresh();
    s_frameTimes.waitEnded();
    const uint64_t frames = s_programFrames.fetch_add(1, std::memory_order_acq_rel) + 1;
    uint64_t threshold = s_frameWakeThreshold.load(std::memory_order_acquire);
    if (frames < threshold) {
        return;
    }
    if (NSRunLoop* main = NSRunLoop::mainRunLoop()) {
        main->wakeUp();
    }
    // Under virtual time the program's frames wait here until the main thread has carried out what is
    // due at this frame, so that a scripted step lands at its very frame however the threads are
    // scheduled. In real time the frames go on.
    if (!RunLoopClock::isVirtual() || NSRunLoop::isMainThread()) {
        return;
    }
    while (frames >= threshold) {
        s_frameWakeThreshold.wait(threshold, std::memory_order_acquire);
        threshold = s_frameWakeThreshold.load(std::memory_order_acquire);
    }
}

void UIApplication::releaseProgramFrames() {
    setFrameWakeThreshold(UINT64_MAX);
}

void UIApplication::setFrameWakeThreshold(uint64_t threshold) {
    if (s_frameWakeThreshold.exchange(threshold, std::memory_order_acq_rel) != threshold) {
        s_frameWakeThreshold.notify_all();
    }
}

void UIApplication::updateFrameWakeThreshold() {
    if (m_terminated) {
        setFrameWakeThreshold(UINT64_MAX);
        return;
    }
    uint64_t next = UINT64_MAX;
    if (m_nextStep < m_settings.lifecycle.size()) {
        next = std::min(next, m_settings.lifecycle[m_nextStep].frame);
    }
    if (m_nextInput < m_settings.input.size()) {
        uint64_t due = inputStepFrame(m_nextInput);
        // A wait not yet over is asked again at the frame after the one it was asked at. Counted from that
        // frame, not from the count now: the frames may have run on meanwhile, and a threshold past the
        // count they wait at would let them run by a step that is due.
        if (m_settings.input[m_nextInput].action == InputAction::Wait) {
            due = std::max(due, m_scriptFrame + 1);
        }
        next = std::min(next, due);
    }
    if (m_settings.frames >= 0) {
        next = std::min(next, static_cast<uint64_t>(m_settings.frames));
    }
    // Wall-time work under way: the frames stop at the count they have reached until it is done.
    if (RunLoopClock::isVirtual() && VirtualClockHold::anyHeld()) {
        next = std::min(next, frameCount());
    }
    setFrameWakeThreshold(next);
}

void UIApplication::setStatusBarOrientation(int orientation, bool) {
    m_statusBarOrientation = orientation;
    if (m_outputLayer && !m_settings.rawFrames) {
        m_outputLayer->setShownOrientation(orientation);
    }
}

void UIApplication::setStatusBarHidden(bool hidden, bool) {
    m_statusBarHidden = hidden;
}

void UIApplication::setIdleTimerDisabled(bool disabled) {
    m_idleTimerDisabled.store(disabled, std::memory_order_release);
    m_idleTimerChanges.fetch_add(1, std::memory_order_acq_rel);
}

void UIApplication::sendTouch(UITouchPhase phase, int finger, CGPoint location) {
    auto found = m_touches.find(finger);
    if (phase == UITouchPhase::Began) {
        if (found != m_touches.end()) {
            // A finger pressed again without a release: the old touch is cancelled first.
            sendTouch(UITouchPhase::Cancelled, finger, location);
        }
        UIWindow* window = UIWindow::keyWindow();
        UIView* view = window != nullptr ? window->hitTest(location) : nullptr;
        if (view == nullptr) {
            return;
        }
        found = m_touches.emplace(finger, std::make_unique<UITouch>(view, location)).first;
    } else if (found == m_touches.end()) {
        return;
    }
    UITouch& touch = *found->second;
    touch.setPhase(phase);
    touch.setLocation(location);
    const UITouchSet touches{&touch};
    const UIEvent event;
    switch (phase) {
    case UITouchPhase::Began:
        touch.view()->touchesBegan(touches, &event);
        break;
    case UITouchPhase::Moved:
        touch.view()->touchesMoved(touches, &event);
        break;
    case UITouchPhase::Ended:
        touch.view()->touchesEnded(touches, &event);
        break;
    case UITouchPhase::Cancelled:
        touch.view()->touchesCancelled(touches, &event);
        break;
    }
    if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) {
        m_touches.erase(finger);
    }
}

void UIApplication::perform(const InputStep& step) {
    const CGPoint point{static_cast<float>(step.values[0]), static_cast<float>(step.values[1])};
    switch (step.action) {
    case InputAction::BecomeActive:
        becomeActive();
        break;
    case InputAction::ResignActive:
        resignActive();
        break;
    case InputAction::EnterBackground:
        enterBackground();
        break;
    case InputAction::EnterForeground:
        enterForeground();
        break;
    case InputAction::MemoryWarning:
        receiveMemoryWarning();
        break;
    case InputAction::Terminate:
        terminate();
        break;
    case InputAction::TouchBegan:
        sendTouch(UITouchPhase::Began, step.finger, point);
        break;
    case InputAction::TouchMoved:
        sendTouch(UITouchPhase::Moved, step.finger, point);
        break;
    case InputAction::TouchEnded:
        sendTouch(UITouchPhase::Ended, step.finger, point);
        break;
    case InputAction::TouchCancelled:
        sendTouch(UITouchPhase::Cancelled, step.finger, point);
        break;
    case InputAction::Motion:
        motion::CMMotionManager::deliverAttitude(motion::CMAttitude{step.values[0], step.values[1], step.values[2]});
        break;
    case InputAction::Acceleration:
        motion::UIAccelerometer::sharedAccelerometer().deliverAcceleration(
            motion::UIAcceleration{0.0, step.values[0], step.values[1], step.values[2]});
        break;
    case InputAction::Orientation:
        UIDevice::currentDevice().setOrientation(static_cast<UIDeviceOrientation>(static_cast<int>(step.values[0])));
        break;
    case InputAction::ScreenConnect: {
        std::vector<UIScreenMode> modes;
        for (const CGSize& size : step.modes) {
            modes.push_back(UIScreenMode{size});
        }
        UIScreen::connectScreen(std::move(modes));
        break;
    }
    case InputAction::ScreenDisconnect:
        UIScreen::disconnectScreen();
        break;
    case InputAction::Notification:
        receiveRemoteNotification(step.payload);
        break;
    case InputAction::AlertAnswer:
        answerAlert(step.answer);
        break;
    case InputAction::Type:
        typeText(step.answer);
        break;
    case InputAction::Control:
        if (!CallScriptControlHook(step.answer, static_cast<float>(step.values[0]),
                                   static_cast<float>(step.values[1]))) {
            std::fprintf(stderr, "[app] control %s: no game takes script controls\n", step.answer.c_str());
        }
        break;
    case InputAction::ViewClose:
        if (!CallScriptViewCloseHook(step.answer)) {
            std::fprintf(stderr, "[app] view-close %s: no game closes views\n", step.answer.c_str());
        }
        break;
    case InputAction::ViewTap:
    case InputAction::ViewLink:
    case InputAction::ViewDump:
        PerformViewStep(step);
        break;
    case InputAction::AudioInterruption:
        if (step.answer == "begin") {
            audio::BeginAudioInterruption();
        } else {
            audio::EndAudioInterruption();
        }
        break;
    case InputAction::Music:
        PerformMusicStep(step);
        break;
    case InputAction::PeerPicker:
        gamekit::GKPeerPickerController::QueueScriptChoice(step.answer);
        break;
    case InputAction::Wait:
        // Carried out by the script's run (applyScriptAndLimits): a wait performed alone has nothing to do.
        break;
    case InputAction::Picture:
        // The frame the main screen presents next, counted as the frames run now.
        if (m_outputLayer) {
            m_outputLayer->requestPicture(step.answer, frameCount());
        } else {
            std::fprintf(stderr, "[app] picture %s: no screen shows frames yet\n", step.answer.c_str());
        }
        break;
    }
}

void UIApplication::typeText(const std::string& text) {
    UITextField* field = UITextField::firstResponder();
    if (field == nullptr) {
        std::fprintf(stderr, "[app] typed text finds no text field being edited\n");
        return;
    }
    // The text itself is never logged: it may be a password.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && UITextField::firstResponder() == field; ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'b')) {
            if (text[++i] == 'n') {
                field->pressReturn();
            } else {
                field->deleteBackward();
            }
            continue;
        }
        // One UTF-8 character: the lead byte and its continuation bytes.
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        field->insertText(text.substr(i, length));
        i += length - 1;
        ++characters;
    }
    std::fprintf(stderr, "[app] typed %zu characters\n", characters);
}

void UIApplication::registerForRemoteNotificationTypes(int types) {
    m_remoteNotificationTypes = types;
    // The platform answers later, from its push service; here the answer is the run's setting.
    m_loop->perform([this] {
        if (!m_delegate || m_terminated) {
            return;
        }
        if (m_settings.hasPushToken) {
            m_delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, m_settings.pushToken);
        } else {
            m_delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(
                *this, NSError{"NSCocoaErrorDomain", 3010, "remote notifications are not supported here"});
        }
    });
}

void UIApplication::receiveRemoteNotification(const NotificationPayload& payload) {
    if (m_delegate && !m_terminated) {
        m_delegate->applicationDidReceiveRemoteNotification(*this, payload);
    }
}

bool UIApplication::openURL(const std::string& url) {
    if (url.empty()) {
        return false;
    }
    std::fprintf(stderr, "[app] open URL %s\n", url.c_str());
    std::lock_guard<std::mutex> hold(m_urlLock);
    m_openedURLs.push_back(url);
    return true;
}

std::vector<std::string> UIApplication::openedURLs() const {
    std::lock_guard<std::mutex> hold(m_urlLock);
    return m_openedURLs;
}

void UIApplication::answerAlert(const std::string& answer) {
    m_alertAnswers.push_back(answer);
    answerAlerts();
}

bool UIApplication::scriptHasAlertAnswerToCome() const {
    for (std::size_t i = m_nextInput; i < m_settings.input.size(); ++i) {
        if (m_settings.input[i].action == InputAction::AlertAnswer) {
            return true;
        }
    }
    return false;
}

void UIApplication::answerAlerts() {
    while (!m_alertAnswers.empty()) {
        const std::vector<std::shared_ptr<UIAlertView>> shown = UIAlertView::visibleAlerts();
        if (shown.empty()) {
            return;
        }
        const std::string answer = m_alertAnswers.front();
        m_alertAnswers.erase(m_alertAnswers.begin());
        const int index = shown.front()->buttonIndexForAnswer(answer);
        if (index < 0) {
            std::fprintf(stderr, "[app] alert answer \"%s\" names no button of \"%s\"\n", answer.c_str(),
                         shown.front()->title().c_str());
            continue;
        }
        shown.front()->clickButtonAtIndex(index);
    }
    if (scriptHasAlertAnswerToCome()) {
        return;
    }
    // Nobody will answer: the user closes each alert with its default button. Alerts without
    // buttons stay until the program closes them.
    for (const std::shared_ptr<UIAlertView>& alert : UIAlertView::visibleAlerts()) {
        if (alert->defaultButtonIndex() >= 0) {
            alert->clickButtonAtIndex(alert->defaultButtonIndex());
        }
    }
}

void UIApplication::applyFrameOutputs() {
    const bool scriptTakesPictures =
        std::any_of(m_settings.input.begin(), m_settings.input.end(),
                    [](const InputStep& step) { return step.action == InputAction::Picture; });
    if (m_outputLayer || (m_settings.pictures.empty() && m_settings.frameOutputDirectory.empty() &&
                          !m_settings.skipUnseenFrames && !scriptTakesPictures)) {
        return;
    }
    m_outputLayer = KeyWindowLayer();
    if (!m_outputLayer) {
        return;
    }
    // Files are numbered by the program's frames, and an output that cannot be written ends the run.
    m_outputLayer->setFrameCounter([this] { return frameCount(); });
    m_outputLayer->setOutputFailureHandler([](const std::string& message) {
        std::fprintf(stderr, "[app] %s\n", message.c_str());
        requestExit(1);
    });
    // The files show the frame as the player holding the device sees it, unless the buffer's own order is asked for.
    m_outputLayer->setShownOrientation(m_settings.rawFrames ? 1 : m_statusBarOrientation);
    if (!m_settings.rawFrames) {
        // The alert that is up shows above the game's drawing, as the device's own alert would.
        const float scale = m_outputLayer->contentsScale();
        m_outputLayer->setImageOverlay([scale](gl::CAEAGLLayer::FrameImage& image) {
            AlertPanelPainter::PaintShown(image.width, image.height, scale, image.bottomUpRgba);
        });
    }
    m_outputLayer->setFrameOutputDirectory(m_settings.frameOutputDirectory);
    for (const RunSettings::Picture& picture : m_settings.pictures) {
        m_outputLayer->requestPicture(picture.path, picture.frame);
    }
    // From here on a frame of the main screen that no output reads is run but not drawn.
    m_outputLayer->setDrawsUnseenFrames(!m_settings.skipUnseenFrames);
}

std::vector<RunSettings::Picture> UIApplication::outstandingPictures() const {
    if (!m_outputLayer) {
        return m_settings.pictures;
    }
    std::vector<RunSettings::Picture> outstanding;
    for (const gl::CAEAGLLayer::PendingPicture& picture : m_outputLayer->pendingPictures()) {
        outstanding.push_back({picture.path, picture.frame});
    }
    return outstanding;
}

bool UIApplication::launch(const LaunchOptions& options) {
    m_firingsAtLaunch = m_loop->frameDriverFirings();
    if (m_delegate && !m_delegate->applicationDidFinishLaunchingWithOptions(*this, options)) {
        return false;
    }
    becomeActive();
    return true;
}

void UIApplication::becomeActive() {
    deliver(LifecycleEvent::BecomeActive);
}
void UIApplication::resignActive() {
    deliver(LifecycleEvent::ResignActive);
}
void UIApplication::enterBackground() {
    deliver(LifecycleEvent::EnterBackground);
}
void UIApplication::enterForeground() {
    deliver(LifecycleEvent::EnterForeground);
}
void UIApplication::receiveMemoryWarning() {
    deliver(LifecycleEvent::MemoryWarning);
}
void UIApplication::terminate() {
    deliver(LifecycleEvent::Terminate);
}

void UIApplication::deliver(LifecycleEvent event) {
    if (m_terminated) {
        return;
    }
    switch (event) {
    case LifecycleEvent::BecomeActive:
        m_state = UIApplicationState::Active;
        if (m_delegate) {
            m_delegate->applicationDidBecomeActive(*this);
        }
        break;
    case LifecycleEvent::ResignActive:
        m_state = UIApplicationState::Inactive;
        if (m_delegate) {
            m_delegate->applicationWillResignActive(*this);
        }
        break;
    case LifecycleEvent::EnterBackground:
        m_state = UIApplicationState::Background;
        if (m_delegate) {
            m_delegate->applicationDidEnterBackground(*this);
        }
        NSUserDefaults::standardUserDefaults().synchronize();
        break;
    case LifecycleEvent::EnterForeground:
        m_state = UIApplicationState::Inactive;
        if (m_delegate) {
            m_delegate->applicationWillEnterForeground(*this);
        }
        break;
    case LifecycleEvent::MemoryWarning:
        if (m_delegate) {
            m_delegate->applicationDidReceiveMemoryWarning(*this);
        }
        break;
    case LifecycleEvent::Terminate:
        // A frame held at the limit stays held while the delegate stops the program, so that no frame
        // runs past it; a delegate that then waits for its frame thread releases the frames itself.
        if (m_delegate) {
            m_delegate->applicationWillTerminate(*this);
        }
        releaseProgramFrames();
        NSUserDefaults::standardUserDefaults().synchronize();
        m_terminated = true;
        break;
    }
}

void UIApplication::applyScriptAndLimits() {
    const int request = s_terminationRequest.exchange(0, std::memory_order_acq_rel);
    if (request != 0) {
        if (request > 0) {
            std::fprintf(stderr, "[app] %s received: terminating\n", request == SIGINT ? "SIGINT" : "SIGTERM");
        }
        terminate();
        return;
    }
    const uint64_t frames = frameCount();
    m_scriptFrame = frames;
    while (!m_terminated && m_nextStep < m_settings.lifecycle.size() &&
           m_settings.lifecycle[m_nextStep].frame <= frames) {
        deliver(m_settings.lifecycle[m_nextStep++].event);
    }
    while (!m_terminated && m_nextInput < m_settings.input.size() && inputStepFrame(m_nextInput) <= frames) {
        const InputStep& step = m_settings.input[m_nextInput];
        if (step.action != InputAction::Wait) {
            perform(m_settings.input[m_nextInput++]);
            continue;
        }
        if (!waitIsOver(step)) {
            break;
        }
        // The steps after the wait keep their distance to its frame.
        m_inputDelay = frames - step.frame;
        ++m_nextInput;
    }
    if (!m_terminated) {
        answerAlerts();
        applyFrameOutputs();
    }
    if (!m_terminated && m_settings.frames >= 0 && frames >= static_cast<uint64_t>(m_settings.frames)) {
        std::fprintf(stderr, "[app] %llu frames run: terminating\n", static_cast<unsigned long long>(frames));
        terminate();
    }
    updateFrameWakeThreshold();
}

uint64_t UIApplication::inputStepFrame(std::size_t index) const { return m_settings.input[index].frame + m_inputDelay; }

bool UIApplication::waitIsOver(const InputStep& step) const {
    if (step.answer == "screen") {
        const auto screen = static_cast<int32_t>(step.values[0]);
        bool inFront = false;
        if (!CallScriptScreenHook(screen, inFront)) {
            std::fprintf(stderr, "[app] wait screen %d: no game answers; the script goes on\n", screen);
            return true;
        }
        return inFront;
    }
    bool inPlay = false;
    if (!CallScriptPlayHook(inPlay)) {
        std::fprintf(stderr, "[app] wait %s: no game answers; the script goes on\n", step.answer.c_str());
        return true;
    }
    return inPlay;
}

bool UIApplication::runOnce(double limitDate) {
    applyScriptAndLimits();
    if (m_terminated) {
        return false;
    }
    m_loop->runOnce(limitDate);
    applyScriptAndLimits();
    return !m_terminated;
}

int UIApplication::run() {
    while (runOnce(NSRunLoop::kDistantFuture)) {
    }
    return 0;
}

int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName) {
    TerminationSignals signals;
    RunSettings settings;
    std::string error;
    const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
    if (!ParseRunSettings(argc, argv, settings, error)) {
        std::fprintf(stderr, "[app] %s\nusage: %s [OPTION]...  (%s --help lists the options)\n", error.c_str(),
                     program.c_str(), program.c_str());
        return 2;
    }
    if (settings.help) {
        std::fputs(RunUsage(program).c_str(), stdout);
        return 0;
    }
    if (principalClassName != nullptr && std::strcmp(principalClassName, "UIApplication") != 0) {
        std::fprintf(stderr, "[app] unknown principal class %s\n", principalClassName);
        return 1;
    }
    const std::string delegateName = delegateClassName != nullptr ? delegateClassName : "";
    std::unique_ptr<UIApplicationDelegate> delegate = CreateDelegateOfClass(delegateName);
    if (!delegate) {
        std::fprintf(stderr, "[app] no delegate class named \"%s\"\n", delegateName.c_str());
        return 1;
    }
    if (!PrepareSandbox(settings.sandbox, error) || !PrepareFrameOutputs(settings, error)) {
        std::fprintf(stderr, "[app] %s\n", error.c_str());
        return 1;
    }
    ApplyEnvironment(settings);
    std::fprintf(stderr, "[app] launching %s in %s\n", delegateName.c_str(), NSBundle::sandboxDirectory().c_str());

    UIApplication application(std::move(delegate), settings);
    if (!settings.secondScreenModes.empty()) {
        std::vector<UIScreenMode> modes;
        for (const CGSize& size : settings.secondScreenModes) {
            modes.push_back(UIScreenMode{size});
        }
        UIScreen::connectScreen(std::move(modes));
    }
    if (!application.launch(LaunchOptions{settings.launchNotification})) {
        std::fprintf(stderr, "[app] the delegate refused to launch\n");
        return 1;
    }
    // The windows open once the application made its OpenGL ES contexts: SDL's video set-up must not
    // come between Mesa and the contexts' creation.
    std::unique_ptr<DesktopScreens> desktop;
    if (settings.window) {
        desktop = DesktopScreens::start(application, settings.windowScale, error);
        if (!desktop) {
            std::fprintf(stderr, "[app] no window can be opened: %s\n", error.c_str());
            application.terminate();
            return 1;
        }
    }
    const int result = application.run();
    std::fprintf(stderr, "[app] ended after %llu frames%s\n", static_cast<unsigned long long>(application.frameCount()),
                 UIApplication::frameTimes().summary().c_str());
    const std::vector<RunSettings::Picture> outstanding = application.outstandingPictures();
    for (const RunSettings::Picture& picture : outstanding) {
        std::fprintf(stderr, "[app] the picture %s was not written: the run ended before frame %llu\n",
                     picture.path.c_str(), static_cast<unsigned long long>(picture.frame));
    }
    if (!outstanding.empty()) {
        return 1;
    }
    return result != 0 ? result : UIApplication::exitStatus();
}

} // namespace platform::app
