#include "bkf/AppDelegate.h"

#include "bkf/App.h"
#include "bkf/DebugOutput.h"

#include "platform/app/NSTimer.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UIScreen.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/EAGLSharegroup.h"

#include <algorithm>
#include <atomic>

namespace bkf {

namespace {

using platform::gl::EAGLContext;
using platform::gl::EAGLRenderingAPI;

std::atomic<AppDelegate*> g_instance{nullptr};
std::atomic<AppDelegate::ApplicationFactory> g_applicationFactory{nullptr};

constexpr int kTimerUpdateMode = 2;

// The main screen's current mode has a high-resolution size: at least 960 on the long side in
// a 3:2 shape, or more than 1024 on the long side.
bool IsHighResolutionScreen(const platform::app::UIScreen& screen) {
    const platform::app::UIScreenMode* mode = screen.currentMode();
    if (mode == nullptr) {
        return false;
    }
    const float longSide = std::max(mode->size.width, mode->size.height);
    const float shortSide = std::min(mode->size.width, mode->size.height);
    return (longSide >= 960.0f && shortSide > 0.0f && longSide / shortSide == 1.5f) || longSide > 1024.0f;
}

} // namespace

void AppDelegate::SetApplicationFactory(ApplicationFactory factory) {
    g_applicationFactory.store(factory, std::memory_order_release);
}

AppDelegate* AppDelegate::GetInstance() {
    return g_instance.load(std::memory_order_acquire);
}

void AppDelegate::InitView(CreationSettings& settings, PlatformInfo& infos) {
    if (AppDelegate* delegate = GetInstance()) {
        delegate->initView(settings, infos);
    }
}

bool AppDelegate::Prepare(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->prepare(screenIndex);
}

void AppDelegate::Present(int screenIndex) {
    if (AppDelegate* delegate = GetInstance()) {
        delegate->present(screenIndex);
    }
}

EAGLContext* AppDelegate::GetMainContext() {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->context() : nullptr;
}

int AppDelegate::GetFrameBufferAtScreenIndex(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->frameBufferAtScreenIndex(screenIndex) : -1;
}

void AppDelegate::GetWindowSizeAtScreenIndex(int screenIndex, int& width, int& height) {
    width = 0;
    height = 0;
    if (AppDelegate* delegate = GetInstance()) {
        delegate->windowSizeAtScreenIndex(screenIndex, width, height);
    }
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    stopAnimation();
    releaseContexts();
    AppDelegate* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::app::UIApplication&,
                                                           const platform::app::LaunchOptions&) {
    g_instance.store(this, std::memory_order_release);
    return true;
}

void AppDelegate::applicationDidBecomeActive(platform::app::UIApplication&) {
    m_isForeground = true;
    if (App::GetInstance() == nullptr) {
        ApplicationFactory factory = g_applicationFactory.load(std::memory_order_acquire);
        App* application = factory != nullptr ? factory() : nullptr;
        if (application == nullptr) {
            Printf("No application object could be created");
        } else if (!application->Start()) {
            Printf("The application object did not start");
        }
    }
    sendSystemEvent(CoreEvent::kBecameActive);
}

void AppDelegate::applicationWillResignActive(platform::app::UIApplication&) {
    m_isForeground = false;
    sendSystemEvent(CoreEvent::kWillResignActive);
}

void AppDelegate::applicationWillTerminate(platform::app::UIApplication&) {
    m_isForeground = false;
    sendSystemEvent(CoreEvent::kWillTerminate);
}

void AppDelegate::applicationDidEnterBackground(platform::app::UIApplication&) {
    m_isForeground = false;
    sendSystemEvent(CoreEvent::kEnteredBackground);
}

void AppDelegate::applicationWillEnterForeground(platform::app::UIApplication&) {
    m_isForeground = true;
    sendSystemEvent(CoreEvent::kWillEnterForeground);
}

void AppDelegate::applicationDidReceiveMemoryWarning(platform::app::UIApplication&) {
    sendSystemEvent(CoreEvent::kMemoryWarning);
}

void AppDelegate::sendSystemEvent(int code) {
    if (App* application = App::GetInstance()) {
        CoreEvent::DataType event = CoreEvent::MakeSystemEvent(code);
        application->GetEventManager().SendEvent(event);
    }
}

void AppDelegate::initView(CreationSettings& settings, PlatformInfo& infos) {
    const platform::app::UIScreen& screen = platform::app::UIScreen::mainScreen();
    const platform::app::UIDevice& device = platform::app::UIDevice::currentDevice();
    float scale = IsHighResolutionScreen(screen) ? std::max(1.0f, screen.scale()) : 1.0f;
    int width = static_cast<int>(screen.bounds().width * scale);
    int height = static_cast<int>(screen.bounds().height * scale);
    if (device.userInterfaceIdiom() == platform::app::UIUserInterfaceIdiom::Pad && width <= 1024) {
        width = static_cast<int>(static_cast<float>(width) / scale);
        height = static_cast<int>(static_cast<float>(height) / scale);
        scale = 1.0f;
    }
    settings.width = width;
    settings.height = height;
    settings.contentScale = scale;
    if ((settings.driverMask & 3u) == 0) {
        settings.driverMask = 3;
    }
    m_creationSettings = std::make_unique<CreationSettings>(settings);
    createGLContexts(infos);

    m_updateMode = settings.updateMode;
    if (m_updateMode == 1 && platform::app::UIDevice::compareVersions(device.systemVersion(), "3.1") < 0) {
        m_updateMode = kTimerUpdateMode;
    }
    m_isMultipleScreenSupported = platform::app::UIDevice::compareVersions(device.systemVersion(), "3.2") >= 0;
    DebugPrintf("Multiple screen supported: %d\n", m_isMultipleScreenSupported ? 1 : 0);
    startAnimation();
}

void AppDelegate::createGLContexts(PlatformInfo& infos) {
    releaseContexts();
    const uint32_t mask = m_creationSettings ? m_creationSettings->driverMask : 3u;
    if ((mask & 3u) == 0) {
        return;
    }
    if ((mask & 2u) != 0) {
        m_context = EAGLContext::initWithAPI(EAGLRenderingAPI::OpenGLES2);
    }
    if (!m_context && (mask & 1u) != 0) {
        m_context = EAGLContext::initWithAPI(EAGLRenderingAPI::OpenGLES1);
    }
    if (m_context) {
        // The platform record has room for PlatformInfo::kMaxSharedContexts; more are not made.
        const int wanted = m_creationSettings ? m_creationSettings->sharedContexts : 0;
        const int count = std::clamp(wanted, 0, PlatformInfo::kMaxSharedContexts);
        for (int i = 0; i < count; ++i) {
            auto shared = EAGLContext::initWithAPI(m_context->API(), m_context->sharegroup());
            if (!shared) {
                break;
            }
            infos.sharedContexts[i] = shared.get();
            m_sharedContexts.push_back(std::move(shared));
        }
    }
    // A context here is current on one thread at a time: the check leaves the context free for
    // the thread that renders.
    const bool usable = m_context && EAGLContext::setCurrentContext(m_context.get());
    if (usable) {
        EAGLContext::setCurrentContext(nullptr);
    } else {
        Printf("Error while creating OpenGL context....");
    }
}

void AppDelegate::releaseContexts() {
    EAGLContext* current = EAGLContext::currentContext();
    for (const auto& shared : m_sharedContexts) {
        if (shared.get() == current) {
            EAGLContext::setCurrentContext(nullptr);
        }
    }
    if (m_context && m_context.get() == current) {
        EAGLContext::setCurrentContext(nullptr);
    }
    // The application's record must not keep contexts that are gone.
    if (App* application = App::GetInstance()) {
        for (auto*& entry : application->GetPlatformInfo().sharedContexts) {
            for (const auto& shared : m_sharedContexts) {
                if (entry == shared.get()) {
                    entry = nullptr;
                }
            }
        }
    }
    m_sharedContexts.clear();
    m_context.reset();
}

void AppDelegate::startAnimation() {
    if (m_animating) {
        return;
    }
    if (m_updateMode != kTimerUpdateMode) {
        if (m_updateMode >= 1 && m_updateMode <= 4) {
            DebugPrintf("Frame driver of update mode %d is not available on this platform\n", m_updateMode);
        }
        return;
    }
    m_animationTimer = platform::app::NSTimer::scheduledTimer(m_animationInterval, true,
                                                              [this](platform::app::NSTimer&) { drawView(); });
    m_animating = true;
}

void AppDelegate::stopAnimation() {
    if (!m_animating) {
        return;
    }
    if (m_animationTimer) {
        m_animationTimer->invalidate();
        m_animationTimer.reset();
    }
    m_animating = false;
}

void AppDelegate::setAnimationFrameInterval(int interval) {
    if (interval <= 0) {
        return;
    }
    m_animationFrameInterval = interval;
    if (m_animating) {
        stopAnimation();
        startAnimation();
    }
}

void AppDelegate::drawView() {
    if (App* application = App::GetInstance()) {
        application->Update();
    }
}

bool AppDelegate::prepare(int) {
    return false;
}

void AppDelegate::present(int) {}

int AppDelegate::frameBufferAtScreenIndex(int) {
    return -1;
}

void AppDelegate::windowSizeAtScreenIndex(int, int& width, int& height) {
    width = 0;
    height = 0;
}

} // namespace bkf
