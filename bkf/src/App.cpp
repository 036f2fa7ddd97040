/*
 * Runs the application object's life and turns coordinates between its spaces. Construction sets
 * up the directories, then publishes the object through two process-wide pointers. Start prepares
 * the calling thread, creates the view and runs the thread start work, after which RunLoop repeats
 * Update until the running flag drops. The surface size stored by SetSurface stays unturned; the
 * conversions combine it with the current orientation. The thread registry is shared with the
 * context functions, which record the render thread and keep the list of shared GL contexts in
 * order.
 */
#include "bkf/App.h"

#include "bkf/AppDelegate.h"
#include "bkf/DebugOutput.h"
#include "bkf/Format.h"
#include "bkf/Globals.h"
#include "bkf/Text.h"

#include "platform/app/NSBundle.h"
#include "platform/gl/EAGLContext.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>

namespace bkf {

std::atomic<App*> App::s_instance{nullptr};

namespace {

bool IsLandscape(uint32_t orientation) {
    return orientation == kOrientationLandscapeA || orientation == kOrientationLandscapeB;
}

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass the
// comparison.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Runs while the App is still being constructed, before the process-wide pointers are set, so the
// owner is passed in and whatever is reached through it must be initialised before m_impl.
App::Impl::Impl(App* owner) : m_owner(owner), m_ftpThread(this) {
    SetUpDirectories();
    utsname system{};
    if (uname(&system) == 0) {
        Strcpy_s(m_machineName, kMachineNameSize, system.machine);
    }
}

void App::Impl::SetUpDirectories() {
    const std::string bundle = platform::app::NSBundle::mainBundle().bundlePath();
    // The length test leaves room for the slash and the terminator of the data path: with a buffer
    // of 256, the longest bundle path accepted is 254 characters. Leaving early keeps the working
    // directory and all the paths as they were.
    if (bundle.empty() || bundle.size() >= Fs::kPathSize - 1 || !IsAscii(bundle)) {
        return;
    }
    char savePath[Fs::kPathSize];
    char tempPath[Fs::kPathSize];
    char dataPath[Fs::kPathSize];
    char ftpRoot[FtpThread::kRootSize];
    // A path that does not fit is not used at all, so that no cut path is ever written to.
    if (Sprintf_s(ftpRoot, "%s/..", bundle.c_str()) >= FtpThread::kRootSize ||
        Sprintf_s(savePath, "%s/../Documents/", bundle.c_str()) >= static_cast<int>(Fs::kPathSize) ||
        Sprintf_s(tempPath, "%s/../temp/", bundle.c_str()) >= static_cast<int>(Fs::kPathSize)) {
        return;
    }
    Strcpy_s(m_ftpThread.GetRootDirectoryBuffer(), FtpThread::kRootSize, ftpRoot);
    if (chdir(bundle.c_str()) != 0) {
        Printf("Cannot change into the bundle directory %s", bundle.c_str());
    }
    Sprintf_s(dataPath, "%s/", bundle.c_str());
    Fs& fs = m_owner->GetFs();
    fs.SetDataPath(dataPath);
    fs.SetSavePath(savePath);
    fs.SetTempPath(tempPath);
}

void App::Impl::PresentScreen(int screenIndex) {
    AppDelegate::Present(screenIndex);
}

App::App() : m_impl(this) {
    Globals* globals = GetGlobals();
    globals->app = this;
    s_instance.store(this, std::memory_order_release);
    m_eventManager.AddEventReceiver(this, 200);
}

// Deinit comes before the pointers are cleared, so that end callbacks run by the shutdown can
// still find the application.
App::~App() {
    m_eventManager.RemoveEventReceiver(this);
    Deinit();
    // Nothing may reach a destroyed application through the process-wide pointers.
    App* self = this;
    // The exchange clears the pointer if it still names this object; a later App that has taken
    // its place stays published.
    s_instance.compare_exchange_strong(self, nullptr);
    Globals* globals = GetGlobals();
    if (globals->app == this) {
        globals->app = nullptr;
    }
}

bool App::Start() {
    std::fill(std::begin(m_platformInfo.sharedContexts), std::end(m_platformInfo.sharedContexts), nullptr);
    ThreadRegistry& registry = GetGlobals()->threadRegistry;
    registry.InitMainThread();
    if (!Init(m_creationSettings)) {
        return false;
    }
    // The start work already ran inside InitMainThread, before the view existed. Start callbacks
    // present then run again here, so they must tolerate both calls on this thread.
    registry.RunThreadStartWork();
    return true;
}

bool App::Init(CreationSettings& settings) {
    m_contentScale = settings.contentScale;
    m_running.store(true, std::memory_order_release);
    AppDelegate::InitView(settings, m_platformInfo);
    SetSurface(settings.width, settings.height, settings.contentScale);
    // The default is written back into the caller's settings, not just into the member.
    if (settings.allowedOrientations == 0) {
        settings.allowedOrientations = kOrientationsLandscape;
    }
    if (settings.ftpServer) {
        // No FTP server exists on this platform; the thread object stays unstarted.
        Printf("FTP server requested, but none is available on this platform: not started");
    }
    m_allowedOrientations = settings.allowedOrientations;
    return true;
}

void App::Deinit() {
    GetGlobals()->threadRegistry.Shutdown();
}

void App::RunLoop() {
    // Setting the flag here overrides an earlier stop, and the loop body runs at least once; a
    // stop requested during an update takes effect when that update returns.
    m_running.store(true, std::memory_order_release);
    do {
        Update();
    } while (IsRunning());
}

void App::Update() {
    // Must precede the dispatch: rolling over afterwards would turn a fresh press (0x8001) into a
    // held button (0xC000) before code following the update could see it.
    m_inputManager.Update();
    // The file streams' per-frame hook does nothing.
    if (App* current = GetInstance()) {
        current->GetEventManager().DispatchEvents();
    }
}

bool App::SetOrientation(uint32_t orientation) {
    const bool single = orientation == kOrientationPortrait || orientation == kOrientationPortraitUpsideDown ||
                        orientation == kOrientationLandscapeA || orientation == kOrientationLandscapeB;
    // The mask test alone would let a combination of orientations through; requiring a single one
    // also refuses zero.
    if (!single || (m_allowedOrientations & orientation) == 0) {
        return false;
    }
    m_orientation.store(orientation, std::memory_order_release);
    return true;
}

// Finds the screen by comparing frame buffers, the lower index winning; a surface that matches
// neither screen presents nothing.
void App::SwapBuffers(int nativeSurface) {
    for (int screen = 0; screen < 2; ++screen) {
        if (AppDelegate::GetFrameBufferAtScreenIndex(screen) == nativeSurface) {
            Present(screen);
            return;
        }
    }
}

void App::SetSurface(int width, int height, float contentScale) {
    m_width = width;
    m_height = height;
    m_contentScale = contentScale;
}

void App::GetWindowSize(int& width, int& height, int screenIndex) const {
    if (screenIndex == 0) {
        width = m_width;
        height = m_height;
        return;
    }
    AppDelegate::GetWindowSizeAtScreenIndex(screenIndex, width, height);
}

// Landscape exchanges the sides: on a 640 by 960 surface, (0.5, 0.25) becomes (480, 160).
// Fractions are cut toward zero, and the results must fit 16 bits.
Point16 App::NormalizedToScreen(PointF point) const {
    const bool landscape = IsLandscape(GetOrientation());
    const float width = static_cast<float>(landscape ? m_height : m_width);
    const float height = static_cast<float>(landscape ? m_width : m_height);
    return Point16{static_cast<int16_t>(point.x * width), static_cast<int16_t>(point.y * height)};
}

PointF App::ScreenToNormalized(Point16 point) const {
    const bool landscape = IsLandscape(GetOrientation());
    const float width = static_cast<float>(landscape ? m_height : m_width);
    const float height = static_cast<float>(landscape ? m_width : m_height);
    // A side of zero, as before a surface is set, gives 0 instead of a division by zero.
    return PointF{width != 0.0f ? point.x / width : 0.0f, height != 0.0f ? point.y / height : 0.0f};
}

// Scales points to pixels, then turns them. With a 640 by 960 surface and scale 2, the touch (100,
// 50) scales to (200, 100), which gives (860, 200) in landscape B, (100, 440) in landscape A and
// (440, 860) upside down.
Point16 App::TouchToScreen(PointF point) const {
    const float x = point.x * m_contentScale;
    const float y = point.y * m_contentScale;
    const float width = static_cast<float>(m_width);
    const float height = static_cast<float>(m_height);
    float screenX = x;
    float screenY = y;
    switch (GetOrientation()) {
    case kOrientationLandscapeB:
        screenX = height - y;
        screenY = x;
        break;
    case kOrientationLandscapeA:
        screenX = y;
        screenY = width - x;
        break;
    case kOrientationPortraitUpsideDown:
        screenX = width - x;
        screenY = height - y;
        break;
    default:
        break;
    }
    return Point16{static_cast<int16_t>(screenX), static_cast<int16_t>(screenY)};
}

bool App::MakeContextCurrent() {
    const bool made = platform::gl::EAGLContext::setCurrentContext(AppDelegate::GetMainContext());
    // The calling thread is recorded whether or not the context could be made current.
    GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
    return made;
}

// False when no context is current, when it is the main one, or when the platform refuses. A
// context outside the shared list is still released, leaving the list unchanged.
bool App::ReleaseCurrentContext() {
    ScopedLock<SpinLock> hold(m_contextLock);
    platform::gl::EAGLContext* current = platform::gl::EAGLContext::currentContext();
    if (current == nullptr || current == AppDelegate::GetMainContext()) {
        return false;
    }
    if (!platform::gl::EAGLContext::setCurrentContext(nullptr)) {
        return false;
    }
    // A shared context in use goes back behind the others in use.
    auto& shared = m_platformInfo.sharedContexts;
    const int inUse = std::min(m_contextsInUse, PlatformInfo::kMaxSharedContexts);
    for (int i = 0; i < inUse; ++i) {
        if (shared[i] == current) {
            // The entries in use stay packed at the front: releasing A from A, B, C gives B, C, A
            // with a count of 2, so A becomes the first free entry.
            std::rotate(shared + i, shared + i + 1, shared + inUse);
            --m_contextsInUse;
            break;
        }
    }
    return true;
}

bool PrepareScreen(int screenIndex) {
    return AppDelegate::Prepare(screenIndex);
}

int GetFrameBufferAtScreenIndex(int screenIndex) {
    return AppDelegate::GetFrameBufferAtScreenIndex(screenIndex);
}

bool HasCurrentGLContext() {
    return platform::gl::EAGLContext::currentContext() != nullptr;
}

} // namespace bkf
