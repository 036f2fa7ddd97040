/*
 * Connects the platform's application callbacks to the App object: life-cycle, rotation and
 * display changes become CoreEvents, while windows, GL views, GL contexts and the frame driver are
 * owned here. The static functions forward to the delegate stored in g_instance when launching
 * finishes, and fall back to a neutral result without one. initView does the set-up in a fixed
 * order: size and scale, contexts, windows with their views, observers, then the frame driver.
 * View pointers are swapped and copied under m_viewLock, so a rendering thread can keep using a
 * view while its display is being removed.
 */
#include "bkf/AppDelegate.h"

#include "bkf/App.h"
#include "bkf/DebugOutput.h"
#include "bkf/GenericGLView.h"
#include "bkf/MainGLView.h"
#include "bkf/UpdateThread.h"

#include "platform/app/CADisplayLink.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSThread.h"
#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UIView.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/EAGLSharegroup.h"
#include "platform/net/NotificationCenter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bkf {

namespace {

using platform::app::UIScreen;
using platform::gl::EAGLContext;
using platform::gl::EAGLRenderingAPI;

// Stored when launching finishes and cleared by the destructor. Stores release and loads acquire,
// so a thread that sees the pointer also sees the members set before it was stored.
std::atomic<AppDelegate*> g_instance{nullptr};
std::atomic<AppDelegate::ApplicationFactory> g_applicationFactory{nullptr};

// These values are compared with CreationSettings::updateMode. With a value outside 1 to 4,
// startAnimation starts no driver.
constexpr int kDisplayLinkMode = 1;
constexpr int kTimerMode = 2;
constexpr int kUpdateThreadMode = 3;
constexpr int kEventPumpMode = 4;
constexpr unsigned int kPumpSleepMicroseconds = 1000;

// The main screen's current mode has a high-resolution size: at least 960 on the long side in
// a 3:2 shape, or more than 1024 on the long side.
bool IsHighResolutionScreen(const UIScreen& screen) {
    const platform::app::UIScreenMode* mode = screen.currentMode();
    if (mode == nullptr) {
        return false;
    }
    const float longSide = std::max(mode->size.width, mode->size.height);
    const float shortSide = std::min(mode->size.width, mode->size.height);
    // 960x640 passes by its exact 1.5 ratio and 2048x1536 by its long side, while 1024x768 fails
    // both tests (ratio 1.33, and 1024 is not above 1024). The check on the short side prevents a
    // division by zero.
    return (longSide >= 960.0f && shortSide > 0.0f && longSide / shortSide == 1.5f) || longSide > 1024.0f;
}

// Sets just the type, action and display number; callers fill in the mode list, count and
// selection that their action needs.
CoreEvent::DataType MakeDisplayEvent(CoreEvent::DisplayAction action, uint8_t display) {
    CoreEvent::DataType event;
    event.type = CoreEvent::AET_DISPLAY;
    event.payload.display.action = action;
    event.payload.display.display = display;
    return event;
}

UIScreen* SecondScreen() {
    const std::vector<UIScreen*> screens = UIScreen::screens();
    // Index 1 is taken as the external screen. With fewer than two screens the result is null, for
    // which addScreen opens no window.
    return screens.size() >= 2 ? screens[1] : nullptr;
}

// The framework's orientation code: the device's orientation less one (-1 for unknown).
int32_t FrameworkOrientation(platform::app::UIDeviceOrientation orientation) {
    return static_cast<int32_t>(orientation) - 1;
}

} // namespace

// The factory has to be set before the first activation, because applicationDidBecomeActive calls
// it when no App exists yet.
void AppDelegate::SetApplicationFactory(ApplicationFactory factory) {
    g_applicationFactory.store(factory, std::memory_order_release);
}

AppDelegate* AppDelegate::GetInstance() {
    return g_instance.load(std::memory_order_acquire);
}

// Without a delegate both records stay as the caller passed them.
void AppDelegate::InitView(CreationSettings& settings, PlatformInfo& infos) {
    if (AppDelegate* delegate = GetInstance()) {
        delegate->initView(settings, infos);
    }
}

// False means that there is no delegate or no view at this index, so nothing was bound for
// drawing.
bool AppDelegate::Prepare(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->prepare(screenIndex);
}

void AppDelegate::Present(int screenIndex) {
    if (AppDelegate* delegate = GetInstance()) {
        delegate->present(screenIndex);
    }
}

// The pointer is borrowed: the delegate keeps ownership, and releaseContexts drops its reference.
EAGLContext* AppDelegate::GetMainContext() {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->context() : nullptr;
}

int AppDelegate::GetFrameBufferAtScreenIndex(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->frameBufferAtScreenIndex(screenIndex) : -1;
}

void AppDelegate::GetWindowSizeAtScreenIndex(int screenIndex, int& width, int& height) {
    // Zeroed first, so that the caller reads 0x0 rather than old values when there is no delegate.
    width = 0;
    height = 0;
    if (AppDelegate* delegate = GetInstance()) {
        delegate->windowSizeAtScreenIndex(screenIndex, width, height);
    }
}

// True means that the request was queued for the main thread, not that the display is already
// connected; the application learns the outcome from the display events.
bool AppDelegate::ConnectDisplay(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->connectDisplay(screenIndex);
}

bool AppDelegate::DisconnectDisplay(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr && delegate->disconnectDisplay(screenIndex);
}

int AppDelegate::GetDisplayStatus(int screenIndex) {
    AppDelegate* delegate = GetInstance();
    return delegate != nullptr ? delegate->displayStatus(screenIndex) : kDisplayNotAvailable;
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // The driver and the observers go first, because their callbacks capture this and use the
    // views and windows released below. In update-thread mode this call also joins the thread.
    stopAnimation();
    stopObservingNotifications();
    {
        std::lock_guard<std::mutex> hold(m_viewLock);
        m_secondView.reset();
        m_mainView.reset();
    }
    m_secondWindow.reset();
    m_mainWindow.reset();
    releaseContexts();
    AppDelegate* self = this;
    // Clears the pointer only if it still names this object, so a delegate stored later is not
    // wiped out. The exchange writes to its first argument on failure, hence the local copy.
    g_instance.compare_exchange_strong(self, nullptr);
}

// Life cycle.

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::app::UIApplication&,
                                                           const platform::app::LaunchOptions&) {
    g_instance.store(this, std::memory_order_release);
    return true;
}

void AppDelegate::applicationDidBecomeActive(platform::app::UIApplication&) {
    m_isForeground.store(true, std::memory_order_release);
    // The App is made on the first activation and kept for later ones. A missing factory, a null
    // result or a failed Start is only logged, and activation carries on.
    if (App::GetInstance() == nullptr) {
        ApplicationFactory factory = g_applicationFactory.load(std::memory_order_acquire);
        App* application = factory != nullptr ? factory() : nullptr;
        if (application == nullptr) {
            Printf("No application object could be created");
        } else if (!application->Start()) {
            Printf("The application object did not start");
        }
    }
    // A display attached before, or given up when the application resigned, is taken (again).
    if (displayStatus(1) == kDisplayAvailable) {
        addScreen(SecondScreen());
    }
    // Sent last, so that an App created just above can already receive its first activation event.
    sendSystemEvent(CoreEvent::kBecameActive);
}

void AppDelegate::applicationWillResignActive(platform::app::UIApplication&) {
    // This only queues the removal, and does nothing when no second display is in use. The window
    // is taken down later, when the main thread runs the queued call.
    disconnectDisplay(1);
    m_isForeground.store(false, std::memory_order_release);
    sendSystemEvent(CoreEvent::kWillResignActive);
}

void AppDelegate::applicationWillTerminate(platform::app::UIApplication&) {
    m_isForeground.store(false, std::memory_order_release);
    if (m_orientationObserver != 0) {
        platform::app::UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications();
        platform::net::NotificationCenter::defaultCenter().removeObserver(m_orientationObserver);
        // Zero marks the observer as gone, so stopObservingNotifications, run by the destructor,
        // does not end orientation notifications a second time.
        m_orientationObserver = 0;
    }
    sendSystemEvent(CoreEvent::kWillTerminate);
}

void AppDelegate::applicationDidEnterBackground(platform::app::UIApplication&) {
    m_isForeground.store(false, std::memory_order_release);
    sendSystemEvent(CoreEvent::kEnteredBackground);
}

void AppDelegate::applicationWillEnterForeground(platform::app::UIApplication&) {
    m_isForeground.store(true, std::memory_order_release);
    sendSystemEvent(CoreEvent::kWillEnterForeground);
}

void AppDelegate::applicationDidReceiveMemoryWarning(platform::app::UIApplication&) {
    sendSystemEvent(CoreEvent::kMemoryWarning);
}

// Without an App the event is dropped, not kept for later.
void AppDelegate::sendSystemEvent(int code) {
    if (App* application = App::GetInstance()) {
        CoreEvent::DataType event = CoreEvent::MakeSystemEvent(code);
        application->GetEventManager().SendEvent(event);
    }
}

void AppDelegate::didRotate() {
    if (App* application = App::GetInstance()) {
        CoreEvent::DataType event = CoreEvent::MakeOrientationEvent(
            FrameworkOrientation(platform::app::UIDevice::currentDevice().orientation()));
        application->GetEventManager().SendEvent(event);
    }
}

void AppDelegate::handleScreenConnectNotification(UIScreen* screen) {
    DebugPrintf("handleScreenConnectNotification\n");
    addScreen(screen);
}

void AppDelegate::handleScreenDisconnectNotification(UIScreen* screen) {
    DebugPrintf("handleScreenDisconnectNotification\n");
    removeScreen(screen);
}

// Call stopObservingNotifications first, as initView does: a second registration would overwrite
// the orientation handle, and the older observer could no longer be removed.
// m_isMultipleScreenSupported must be settled by then, since it decides whether screen changes are
// observed.
void AppDelegate::observeNotifications() {
    platform::net::NotificationCenter& center = platform::net::NotificationCenter::defaultCenter();
    platform::app::UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
    m_orientationObserver = center.addObserver(platform::app::UIDevice::kOrientationDidChangeNotification,
                                               platform::net::NotificationCenter::Observer([this] { didRotate(); }));
    if (m_isMultipleScreenSupported) {
        m_observers.push_back(center.addObserver(
            UIScreen::kDidConnectNotification, platform::net::NotificationCenter::ObjectObserver([this](void* object) {
                handleScreenConnectNotification(static_cast<UIScreen*>(object));
            })));
        m_observers.push_back(
            center.addObserver(UIScreen::kDidDisconnectNotification,
                               platform::net::NotificationCenter::ObjectObserver([this](void* object) {
                                   handleScreenDisconnectNotification(static_cast<UIScreen*>(object));
                               })));
    }
}

void AppDelegate::stopObservingNotifications() {
    platform::net::NotificationCenter& center = platform::net::NotificationCenter::defaultCenter();
    // A handle of 0 means not registered. The test keeps the begin and end calls for orientation
    // notifications paired.
    if (m_orientationObserver != 0) {
        platform::app::UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications();
        center.removeObserver(m_orientationObserver);
        m_orientationObserver = 0;
    }
    for (int observer : m_observers) {
        center.removeObserver(observer);
    }
    m_observers.clear();
}

// Views, windows and contexts.

void AppDelegate::initView(CreationSettings& settings, PlatformInfo& infos) {
    const UIScreen& screen = UIScreen::mainScreen();
    const platform::app::UIDevice& device = platform::app::UIDevice::currentDevice();
    // Screens that are not high resolution are drawn at scale 1 whatever scale they report.
    float scale = IsHighResolutionScreen(screen) ? std::max(1.0f, screen.scale()) : 1.0f;
    // Bounds are in points, the settings in pixels: 320x480 points at scale 2 give 640x960.
    int width = static_cast<int>(screen.bounds().width * scale);
    int height = static_cast<int>(screen.bounds().height * scale);
    // On a Pad whose scaled width is at most 1024, the scaling is undone: 640x960 at scale 2 goes
    // back to 320x480 at scale 1. A width of 1536 keeps its scale.
    if (device.userInterfaceIdiom() == platform::app::UIUserInterfaceIdiom::Pad && width <= 1024) {
        width = static_cast<int>(static_cast<float>(width) / scale);
        height = static_cast<int>(static_cast<float>(height) / scale);
        scale = 1.0f;
    }
    settings.width = width;
    settings.height = height;
    settings.contentScale = scale;
    // Bit 2 asks for OpenGL ES 2 and bit 1 for ES 1. A mask with neither, such as 0 or 4, is
    // replaced by 3, so both may be tried.
    if ((settings.driverMask & 3u) == 0) {
        settings.driverMask = 3;
    }
    // Copied only after the adjustments above, because createGLContexts and the views read this
    // copy rather than the caller's record.
    m_creationSettings = std::make_unique<CreationSettings>(settings);
    createGLContexts(infos);

    m_updateMode = settings.updateMode;
    // CADisplayLink exists from system version 3.1 on; older systems get the repeating timer
    // instead.
    if (m_updateMode == kDisplayLinkMode &&
        platform::app::UIDevice::compareVersions(device.systemVersion(), "3.1") < 0) {
        m_updateMode = kTimerMode;
    }
    // Must be known before createMainWindow and observeNotifications, which both read it.
    m_isMultipleScreenSupported = platform::app::UIDevice::compareVersions(device.systemVersion(), "3.2") >= 0;
    DebugPrintf("Multiple screen supported: %d\n", m_isMultipleScreenSupported ? 1 : 0);

    createMainWindow();
    m_mainWindow->makeKeyAndVisible();
    // Removes observers left from an earlier initView, so that a repeated call does not deliver
    // each notification twice.
    stopObservingNotifications();
    observeNotifications();
    startAnimation();
}

std::shared_ptr<GenericGLView> AppDelegate::NewGLView(bool isMainScreen) {
    if (isMainScreen) {
        return std::make_shared<MainGLView>();
    }
    return std::make_shared<GenericGLView>();
}

// Settings, screen and context are handed over before initWithFrame, so they are in place when the
// view sets itself up. The main and second view share m_context, and the settings pointer stays
// owned by the delegate. A null screen gives an empty frame.
std::shared_ptr<GenericGLView> AppDelegate::createViewForScreen(UIScreen* screen) {
    std::shared_ptr<GenericGLView> view = NewGLView(screen == &UIScreen::mainScreen());
    view->setCreationSettings(m_creationSettings.get());
    view->setScreen(screen);
    view->setContext(m_context);
    view->initWithFrame(screen != nullptr ? screen->bounds() : platform::app::CGRect{});
    return view;
}

void AppDelegate::createMainWindow() {
    UIScreen& screen = UIScreen::mainScreen();
    auto window = std::make_shared<platform::app::UIWindow>();
    window->initWithFrame(screen.bounds());
    if (m_isMultipleScreenSupported) {
        window->setScreen(&screen);
    }
    std::shared_ptr<GenericGLView> view = createViewForScreen(&screen);
    window->addSubview(view);
    window->setHidden(false);
    m_mainWindow = std::move(window);
    // The lock covers just the pointer swap: viewAt and the getters copy this pointer from other
    // threads, whereas the window pointer is not handed out there.
    std::lock_guard<std::mutex> hold(m_viewLock);
    m_mainView = std::move(view);
}

// The screen must not be null. addScreen checks this and sets the screen's mode beforehand, since
// the bounds are read here.
void AppDelegate::createSecondWindow(UIScreen* screen) {
    auto window = std::make_shared<platform::app::UIWindow>();
    const platform::app::CGRect bounds = screen->bounds();
    window->initWithFrame(bounds);
    window->setScreen(screen);
    std::shared_ptr<GenericGLView> view = createViewForScreen(screen);
    window->addSubview(view);
    window->setHidden(false);
    m_secondWindow = std::move(window);
    {
        std::lock_guard<std::mutex> hold(m_viewLock);
        m_secondView = std::move(view);
    }
    // Raised only after the view is published, so a thread that sees display 1 in use can also get
    // its view from viewAt.
    m_secondInUse.store(true, std::memory_order_release);
    DebugPrintf("Second window created: %fx%f\n", static_cast<double>(bounds.width),
                static_cast<double>(bounds.height));
}

// Offers the second screen to the application and opens a window on it if accepted. A window
// already on this screen is removed first, so a repeated connect notification rebuilds it rather
// than adding another. Screens other than the second are ignored.
void AppDelegate::addScreen(UIScreen* screen) {
    removeScreen(screen);
    if (screen == nullptr || screen != SecondScreen()) {
        return;
    }
    CoreEvent::DataType connecting = MakeDisplayEvent(CoreEvent::kConnecting, 1);
    CoreEvent::DisplayPayload& record = connecting.payload.display;
    // A record lists at most 16 modes; further modes of the screen are not offered.
    const std::vector<platform::app::UIScreenMode>& modes = screen->availableModes();
    const int count = std::min<int>(static_cast<int>(modes.size()), CoreEvent::kMaxDisplayModes);
    // The mode with the smallest area is preselected, and the first one wins a tie. With
    // 1920x1080, 640x480 and 1280x720 the areas are 2073600, 307200 and 921600, so index 1 is
    // proposed. Both sides are 16-bit, so the product fits in 32 bits.
    uint32_t smallestArea = UINT32_MAX;
    for (int i = 0; i < count; ++i) {
        const platform::app::CGSize size = modes[static_cast<std::size_t>(i)].size;
        DebugPrintf("Screen mode #%d %fx%f\n", i, static_cast<double>(size.width), static_cast<double>(size.height));
        record.modes[i] = CoreEvent::DisplayMode{static_cast<uint16_t>(size.width), static_cast<uint16_t>(size.height)};
        const uint32_t area = static_cast<uint32_t>(record.modes[i].width) * record.modes[i].height;
        if (area < smallestArea) {
            smallestArea = area;
            record.selectedMode = static_cast<uint8_t>(i);
        }
    }
    record.modeCount = static_cast<uint8_t>(count);
    // The handler may change selectedMode in the record or refuse the display. An index outside
    // the list counts as a refusal, as does the lack of an App. A screen without modes ends here
    // too, because no index is below a count of 0.
    if (!sendDisplayEvent(connecting) || record.selectedMode >= record.modeCount) {
        DebugPrintf("User abort usage of second display\n");
        return;
    }
    const CoreEvent::DisplayMode chosen = record.modes[record.selectedMode];
    // Set before the window is created, because createSecondWindow takes its frame from the
    // screen's bounds.
    screen->setCurrentMode(record.selectedMode);
    screen->setOverscanCompensation(2);
    createSecondWindow(screen);

    // The news goes out twice: first sent directly under kDisplayNotice, where the result is
    // ignored, then posted under display number 1. Both carry the chosen mode as their single
    // entry.
    CoreEvent::DataType connected = MakeDisplayEvent(CoreEvent::kConnected, kDisplayNotice);
    connected.payload.display.modes[0] = chosen;
    connected.payload.display.modeCount = 1;
    connected.payload.display.selectedMode = 0;
    sendDisplayEvent(connected);
    connected.payload.display.display = 1;
    postDisplayEvent(connected);
}

// Does nothing unless the second window is on this screen, so callers need not check first.
void AppDelegate::removeScreen(UIScreen* screen) {
    if (!m_secondWindow || m_secondWindow->screen() != screen) {
        return;
    }
    CoreEvent::DataType disconnecting = MakeDisplayEvent(CoreEvent::kDisconnecting, 1);
    disconnecting.payload.display.modeCount = 1;
    // Sent while the window and view still exist, so a handler can finish its work with them. The
    // result is ignored: the application cannot refuse a disconnect.
    sendDisplayEvent(disconnecting);
    m_secondWindow->setHidden(true);
    {
        std::lock_guard<std::mutex> hold(m_viewLock);
        // Drops only the delegate's reference; a thread that got the view from viewAt keeps it
        // alive until it lets go.
        m_secondView.reset();
    }
    m_secondWindow.reset();
    m_secondInUse.store(false, std::memory_order_release);
    DebugPrintf("Second window destroyed\n");
    CoreEvent::DataType disconnected = MakeDisplayEvent(CoreEvent::kDisconnected, kDisplayNotice);
    disconnected.payload.display.modeCount = 1;
    sendDisplayEvent(disconnected);
    disconnected.payload.display.display = 1;
    postDisplayEvent(disconnected);
}

// False stands both for a missing App and for a false result from SendEvent; addScreen takes
// either as a refusal.
bool AppDelegate::sendDisplayEvent(CoreEvent::DataType& event) {
    App* application = App::GetInstance();
    return application != nullptr && application->GetEventManager().SendEvent(event);
}

void AppDelegate::postDisplayEvent(const CoreEvent::DataType& event) {
    if (App* application = App::GetInstance()) {
        application->GetEventManager().PostEvent(event);
    }
}

// Tries OpenGL ES 2 first and falls back to ES 1 if that fails and bit 1 is set: mask 3 allows
// both, mask 2 only ES 2, mask 1 only ES 1. Contexts from an earlier call are released first.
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
        // A negative request counts as 0.
        const int count = std::clamp(wanted, 0, PlatformInfo::kMaxSharedContexts);
        for (int i = 0; i < count; ++i) {
            // The same API and sharegroup let these contexts use the main context's textures and
            // buffers, for example to load them on another thread.
            std::shared_ptr<EAGLContext> shared = EAGLContext::initWithAPI(m_context->API(), m_context->sharegroup());
            if (!shared) {
                // Stopping at the first failure keeps the filled entries without gaps from index
                // 0.
                break;
            }
            // The record gets a plain pointer; m_sharedContexts owns the context, and
            // releaseContexts clears matching entries in the App's record.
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
    // The current context is a per-thread setting, so this detaches the contexts from the calling
    // thread only. Other threads must have stopped using them before.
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
    // Cleared only now, because the loop above finds the stale entries by comparing them with
    // these pointers.
    m_sharedContexts.clear();
    m_context.reset();
}

// The frame driver.

void AppDelegate::startAnimation() {
    if (m_animating) {
        return;
    }
    switch (m_updateMode) {
    case kDisplayLinkMode:
        m_displayLink =
            platform::app::CADisplayLink::displayLinkWithTarget([this](platform::app::CADisplayLink&) { drawView(); });
        m_displayLink->setFrameInterval(m_animationFrameInterval);
        // The link is tied to the run loop of the calling thread, so the frames are drawn on that
        // thread.
        m_displayLink->addToRunLoop(platform::app::NSRunLoop::currentRunLoop());
        break;
    case kTimerMode:
        m_animationTimer = platform::app::NSTimer::scheduledTimer(m_animationInterval, true,
                                                                  [this](platform::app::NSTimer&) { drawView(); });
        break;
    case kUpdateThreadMode:
        if (!m_updateThread) {
            // Cocoa regards a process as multithreaded only once an NSThread has been detached.
            // cocoaThread exists for that: it logs one line and ends.
            if (!platform::app::NSThread::isMultiThreaded()) {
                platform::app::NSThread::detachNewThread([] { cocoaThread(); });
                DebugPrintf("Multithreaded mode is now enabled\n");
            } else {
                DebugPrintf("Multithreaded mode is already enabled\n");
            }
            m_updateThread = std::make_unique<UpdateThread>();
            m_updateThread->Start(Thread::kDefaultPriority);
        }
        break;
    case kEventPumpMode:
        // A one-shot timer, because drawViewEventPump may stay in its loop for a long time; it
        // sets up the next timer itself when it returns.
        m_animationTimer = platform::app::NSTimer::scheduledTimer(
            m_animationInterval, false, [this](platform::app::NSTimer&) { drawViewEventPump(); });
        break;
    default:
        // Leaves m_animating false, so a later stopAnimation has nothing to undo.
        return;
    }
    m_animating = true;
}

void AppDelegate::stopAnimation() {
    if (!m_animating) {
        return;
    }
    switch (m_updateMode) {
    case kDisplayLinkMode:
        if (m_displayLink) {
            m_displayLink->invalidate();
            m_displayLink.reset();
        }
        break;
    case kTimerMode:
    case kEventPumpMode:
        if (m_animationTimer) {
            m_animationTimer->invalidate();
            m_animationTimer.reset();
        }
        break;
    case kUpdateThreadMode:
        if (m_updateThread) {
            if (App* application = App::GetInstance()) {
                // Quit comes before the reset, which joins: the thread has to be told to end, or
                // the join could wait forever.
                application->Quit();
            }
            m_updateThread.reset(); // joins
        }
        break;
    default:
        break;
    }
    m_animating = false;
}

// Counts display refreshes per frame, so it affects just the display link; the timers use
// m_animationInterval. A running driver is restarted because the link gets its interval when it is
// created. Zero and negative values are ignored.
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

// With the event pump in use, this stays in the loop, pumping and drawing, until the application
// leaves the foreground or the pump is switched off. Otherwise it makes one update, in the
// background as well.
void AppDelegate::drawViewEventPump() {
    if (isForeground()) {
        if (useEventPump()) {
            DebugPrintf("Start pump events\n");
            while (isForeground() && useEventPump()) {
                PumpEvents(kPumpSleepMicroseconds, true);
            }
            DebugPrintf("Stop pump events\n");
        } else {
            drawView();
        }
    } else if (App* application = App::GetInstance()) {
        application->Update();
    }
    // The one-shot timer has fired, so a stop and start sets up the next one. If the animation was
    // stopped meanwhile, it is not started again.
    if (m_animating) {
        stopAnimation();
        startAnimation();
    }
}

// One pass handles the application's events, empties the run loop, draws if asked, then sleeps so
// that the pump loop does not take a whole processor. Input handled here thus reaches the frame
// drawn in the same pass.
void AppDelegate::PumpEvents(unsigned int sleepMicroseconds, bool draw) {
    platform::app::NSRunLoop& loop = platform::app::NSRunLoop::currentRunLoop();
    // The application's own pass also carries out its script and its frame limit.
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->runOnce(platform::app::RunLoopClock::now());
    }
    // The body is empty on purpose: runOnce does the work, and the loop ends when it returns
    // false.
    while (loop.runOnce(platform::app::RunLoopClock::now())) {
    }
    if (draw) {
        drawView();
    }
    usleep(sleepMicroseconds);
}

void AppDelegate::cocoaThread() {
    DebugPrintf("cocoaThread\n");
}

// Screens and views.

std::shared_ptr<GenericGLView> AppDelegate::mainView() const {
    std::lock_guard<std::mutex> hold(m_viewLock);
    return m_mainView;
}

std::shared_ptr<GenericGLView> AppDelegate::secondView() const {
    std::lock_guard<std::mutex> hold(m_viewLock);
    return m_secondView;
}

// Returns a copy of the shared pointer made under the lock, so the view outlives a removeScreen
// that runs while the caller still uses it. Other indexes than 0 and 1 give null.
std::shared_ptr<GenericGLView> AppDelegate::viewAt(int screenIndex) const {
    std::lock_guard<std::mutex> hold(m_viewLock);
    switch (screenIndex) {
    case 0:
        return m_mainView;
    case 1:
        return m_secondView;
    default:
        return nullptr;
    }
}

bool AppDelegate::prepare(int screenIndex) {
    const std::shared_ptr<GenericGLView> view = viewAt(screenIndex);
    if (!view) {
        return false;
    }
    // The lock is already released here, so slow GL work does not hold up a thread that adds or
    // removes a display.
    view->bind();
    return true;
}

void AppDelegate::present(int screenIndex) {
    if (const std::shared_ptr<GenericGLView> view = viewAt(screenIndex)) {
        view->flush();
    }
}

int AppDelegate::frameBufferAtScreenIndex(int screenIndex) {
    const std::shared_ptr<GenericGLView> view = viewAt(screenIndex);
    // The fallback is -1 rather than 0, because 0 names the default framebuffer in OpenGL.
    return view ? static_cast<int>(view->viewFramebuffer()) : -1;
}

void AppDelegate::windowSizeAtScreenIndex(int screenIndex, int& width, int& height) {
    width = 0;
    height = 0;
    if (const std::shared_ptr<GenericGLView> view = viewAt(screenIndex)) {
        width = static_cast<int>(view->bounds().width);
        height = static_cast<int>(view->bounds().height);
    }
}

// The main screen always counts as in use. For display 1 the flag is tested before the platform is
// asked, so a screen that already has a window reports in use rather than available.
int AppDelegate::displayStatus(int screenIndex) {
    if (screenIndex == 0) {
        return kDisplayInUse;
    }
    if (screenIndex != 1) {
        return kDisplayNotAvailable;
    }
    if (m_secondInUse.load(std::memory_order_acquire)) {
        return kDisplayInUse;
    }
    if (!m_isMultipleScreenSupported) {
        return kDisplayNotAvailable;
    }
    return UIScreen::hasSecondScreen() ? kDisplayAvailable : kDisplayNotAvailable;
}

bool AppDelegate::connectDisplay(int screenIndex) {
    if (screenIndex != 1 || displayStatus(1) != kDisplayAvailable) {
        return false;
    }
    // The delegate may be gone by the time the main thread runs it: it is looked up again there.
    platform::app::NSThread::performOnMainThread(
        [] {
            if (AppDelegate* delegate = GetInstance()) {
                // The screen is looked up again at this point, since it may have been unplugged
                // after the request; addScreen ignores a null result.
                delegate->addScreen(SecondScreen());
            }
        },
        false);
    return true;
}

bool AppDelegate::disconnectDisplay(int screenIndex) {
    if (screenIndex != 1 || displayStatus(1) != kDisplayInUse) {
        return false;
    }
    platform::app::NSThread::performOnMainThread(
        [] {
            AppDelegate* delegate = GetInstance();
            // m_secondWindow has no lock, so it is read here on the main thread and not by the
            // caller. Passing the window's own screen satisfies the match in removeScreen.
            if (delegate != nullptr && delegate->m_secondWindow) {
                delegate->removeScreen(delegate->m_secondWindow->screen());
            }
        },
        false);
    return true;
}

} // namespace bkf
