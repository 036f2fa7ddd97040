#include "platform/app/UIApplication.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSUserDefaults.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UIScreen.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform::app {

std::atomic<UIApplication*> UIApplication::s_shared{nullptr};
std::atomic<int> UIApplication::s_terminationRequest{0};

namespace {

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

bool ParseCount(const char* text, long long& value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0) {
        return false;
    }
    value = parsed;
    return true;
}

// "30:resign,31:background": frame numbers need not be in order; equal frames keep their order.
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
        steps.push_back(step);
        start = end + 1;
    }
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return true;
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

void OnTerminationSignal(int signalNumber) {
    UIApplication::requestTermination(signalNumber);
}

// SIGINT and SIGTERM end the loop the way the platform's terminate does, for the life of a run.
class TerminationSignals {
public:
    TerminationSignals() {
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInterrupt);
        sigaction(SIGTERM, &action, &m_previousTerminate);
    }
    ~TerminationSignals() {
        sigaction(SIGINT, &m_previousInterrupt, nullptr);
        sigaction(SIGTERM, &m_previousTerminate, nullptr);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};

void ApplyEnvironment(const RunSettings& settings) {
    NSBundle::setSandboxDirectory(settings.sandbox);
    // The device always has these folders; a fresh sandbox gets them.
    const std::string root = NSBundle::sandboxDirectory();
    std::error_code error;
    for (const char* folder : {NSBundle::kBundleName, "Documents", "temp", "Library/Preferences"}) {
        std::filesystem::create_directories(root + "/" + folder, error);
    }
    NSUserDefaults::resetStandardUserDefaults();
    UIScreen::configureMainScreen(settings.screenWidth, settings.screenHeight, settings.screenScale);
    UIDevice& device = UIDevice::currentDevice();
    if (!settings.systemVersion.empty()) {
        device.setSystemVersion(settings.systemVersion);
    }
    device.setUserInterfaceIdiom(settings.pad ? UIUserInterfaceIdiom::Pad : UIUserInterfaceIdiom::Phone);
    if (settings.virtualTime) {
        RunLoopClock::useVirtualTime();
    } else {
        RunLoopClock::useSystemTime();
    }
}

} // namespace

bool ParseRunSettings(int argc, const char* const* argv, RunSettings& settings, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool takesValue = option == "--sandbox" || option == "--frames" || option == "--lifecycle" ||
                                option == "--screen" || option == "--device" || option == "--system-version";
        if (option == "--virtual-time") {
            settings.virtualTime = true;
            continue;
        }
        if (!takesValue) {
            continue;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        bool valid = true;
        if (option == "--sandbox") {
            settings.sandbox = value;
            valid = *value != '\0';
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
        } else {
            settings.systemVersion = value;
        }
        if (!valid) {
            error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    return true;
}

UIApplication::UIApplication(std::unique_ptr<UIApplicationDelegate> delegate, RunSettings settings)
    : m_delegate(std::move(delegate)), m_settings(std::move(settings)), m_loop(&NSRunLoop::currentRunLoop()) {
    m_loop->reopen();
    NSRunLoop::setMainRunLoop(m_loop);
    s_terminationRequest.store(0, std::memory_order_release);
    s_shared.store(this, std::memory_order_release);
}

UIApplication::~UIApplication() {
    // The delegate goes first so that its timers and queued work end with it.
    m_delegate.reset();
    m_loop->close();
    NSRunLoop::setMainRunLoop(nullptr);
    UIApplication* self = this;
    s_shared.compare_exchange_strong(self, nullptr);
}

void UIApplication::requestTermination(int signalNumber) {
    s_terminationRequest.store(signalNumber != 0 ? signalNumber : -1, std::memory_order_release);
    if (NSRunLoop* main = NSRunLoop::mainRunLoop()) {
        main->wakeUp();
    }
}

uint64_t UIApplication::frameCount() const {
    return m_loop->frameDriverFirings() - m_firingsAtLaunch;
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
        if (m_delegate) {
            m_delegate->applicationWillTerminate(*this);
        }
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
    while (!m_terminated && m_nextStep < m_settings.lifecycle.size() &&
           m_settings.lifecycle[m_nextStep].frame <= frames) {
        deliver(m_settings.lifecycle[m_nextStep++].event);
    }
    if (!m_terminated && m_settings.frames >= 0 && frames >= static_cast<uint64_t>(m_settings.frames)) {
        std::fprintf(stderr, "[app] %llu frames run: terminating\n", static_cast<unsigned long long>(frames));
        terminate();
    }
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
    RunSettings settings;
    std::string error;
    if (!ParseRunSettings(argc, argv, settings, error)) {
        std::fprintf(stderr, "[app] %s\n", error.c_str());
        return 2;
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
    ApplyEnvironment(settings);
    std::fprintf(stderr, "[app] launching %s in %s\n", delegateName.c_str(), NSBundle::sandboxDirectory().c_str());

    TerminationSignals signals;
    UIApplication application(std::move(delegate), settings);
    if (!application.launch()) {
        std::fprintf(stderr, "[app] the delegate refused to launch\n");
        return 1;
    }
    const int result = application.run();
    std::fprintf(stderr, "[app] ended after %llu frames\n", static_cast<unsigned long long>(application.frameCount()));
    return result;
}

} // namespace platform::app
