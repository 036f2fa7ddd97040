#pragma once

#include "bkf/CoreEvent.h"
#include "bkf/CreationSettings.h"
#include "bkf/PlatformInfo.h"

#include "platform/app/UIApplicationDelegate.h"
#include "platform/app/UIScreen.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::app {
class CADisplayLink;
class NSTimer;
class UIWindow;
} // namespace platform::app

namespace platform::gl {
class EAGLContext;
}

namespace bkf {

class App;
class GenericGLView;
class UpdateThread;

// The framework's application delegate: it creates the application object on the first activation,
// the main window with its OpenGL ES view and the OpenGL ES contexts from the application's creation
// settings, drives the frame (display link, repeating timer, update thread or event pump), turns the
// platform's life-cycle callbacks, device rotations and screen connections into framework events, and
// manages an optional second display with its own window and view. The framework reaches the one
// instance through the class operations.
//
// Platform callbacks and second-display work run on the main thread. Prepare, Present and the screen
// queries may come from the thread that renders: the views they reach are guarded.
class AppDelegate : public platform::app::UIApplicationDelegate {
public:
    using ApplicationFactory = App* (*)();

    static constexpr double kDefaultAnimationInterval = 1.0 / 60.0;
    // Display status of a screen index.
    enum DisplayStatus : int { kDisplayNotAvailable = 0, kDisplayAvailable = 1, kDisplayInUse = 2 };
    // Display number of the notice sent at once ahead of the queued copy of a display record.
    static constexpr uint8_t kDisplayNotice = 17;

    // The game installs the operation that creates its application object.
    static void SetApplicationFactory(ApplicationFactory factory);
    // The instance recorded when launching finished; null before.
    static AppDelegate* GetInstance();

    // Class operations, forwarded to the recorded instance (nothing, false, null, -1 or 0 by 0 without one).
    static void InitView(CreationSettings& settings, PlatformInfo& infos);
    static bool Prepare(int screenIndex);
    static void Present(int screenIndex);
    static platform::gl::EAGLContext* GetMainContext();
    static int GetFrameBufferAtScreenIndex(int screenIndex);
    static void GetWindowSizeAtScreenIndex(int screenIndex, int& width, int& height);
    static bool ConnectDisplay(int screenIndex);
    static bool DisconnectDisplay(int screenIndex);
    static int GetDisplayStatus(int screenIndex);

    AppDelegate();
    ~AppDelegate() override;

    // Platform callbacks.
    bool applicationDidFinishLaunchingWithOptions(platform::app::UIApplication& application,
                                                  const platform::app::LaunchOptions& options) override;
    void applicationDidBecomeActive(platform::app::UIApplication& application) override;
    void applicationWillResignActive(platform::app::UIApplication& application) override;
    void applicationDidEnterBackground(platform::app::UIApplication& application) override;
    void applicationWillEnterForeground(platform::app::UIApplication& application) override;
    void applicationWillTerminate(platform::app::UIApplication& application) override;
    void applicationDidReceiveMemoryWarning(platform::app::UIApplication& application) override;
    // The device-orientation notification.
    virtual void didRotate();
    void handleScreenConnectNotification(platform::app::UIScreen* screen);
    void handleScreenDisconnectNotification(platform::app::UIScreen* screen);

    // Surface size and scale from the main screen, the contexts, the main window and the frame driver.
    virtual void initView(CreationSettings& settings, PlatformInfo& infos);
    // A new view, not yet initialised: a MainGLView for the main screen, a GenericGLView otherwise.
    virtual std::shared_ptr<GenericGLView> NewGLView(bool isMainScreen);
    std::shared_ptr<GenericGLView> createViewForScreen(platform::app::UIScreen* screen);
    void createMainWindow();
    void createSecondWindow(platform::app::UIScreen* screen);
    void addScreen(platform::app::UIScreen* screen);
    void removeScreen(platform::app::UIScreen* screen);
    virtual void createGLContexts(PlatformInfo& infos);

    void startAnimation();
    void stopAnimation();
    // Values of 0 or less are ignored; a running driver restarts.
    void setAnimationFrameInterval(int interval);
    void setAnimationInterval(double interval) { m_animationInterval = interval; }
    void setUseEventPump(bool use) { m_useEventPump.store(use, std::memory_order_release); }
    // The frame: the application's per-frame operation.
    virtual void drawView();
    // Mode 4: pumps events and draws while in the foreground.
    void drawViewEventPump();
    // Handles every source the current run loop has ready, draws when asked, then sleeps.
    void PumpEvents(unsigned int sleepMicroseconds, bool draw);
    // The body of the thread started once to put the process in multithreaded mode; it uses no delegate,
    // since the delegate may be gone by the time the thread runs.
    static void cocoaThread();

    virtual bool prepare(int screenIndex);
    virtual void present(int screenIndex);
    virtual int frameBufferAtScreenIndex(int screenIndex);
    virtual void windowSizeAtScreenIndex(int screenIndex, int& width, int& height);
    int displayStatus(int screenIndex);
    bool connectDisplay(int screenIndex);
    bool disconnectDisplay(int screenIndex);

    bool isAnimating() const { return m_animating; }
    bool isForeground() const { return m_isForeground.load(std::memory_order_acquire); }
    bool isMultipleScreenSupported() const { return m_isMultipleScreenSupported; }
    bool useEventPump() const { return m_useEventPump.load(std::memory_order_acquire); }
    int updateMode() const { return m_updateMode; }
    int animationFrameInterval() const { return m_animationFrameInterval; }
    double animationInterval() const { return m_animationInterval; }
    platform::gl::EAGLContext* context() const { return m_context.get(); }
    const std::shared_ptr<platform::gl::EAGLContext>& sharedContext() const { return m_context; }
    const CreationSettings* creationSettings() const { return m_creationSettings.get(); }
    platform::app::UIWindow* mainWindow() const { return m_mainWindow.get(); }
    platform::app::UIWindow* secondWindow() const { return m_secondWindow.get(); }
    std::shared_ptr<GenericGLView> mainView() const;
    std::shared_ptr<GenericGLView> secondView() const;
    UpdateThread* updateThread() const { return m_updateThread.get(); }
    platform::app::CADisplayLink* displayLink() const { return m_displayLink.get(); }
    platform::app::NSTimer* animationTimer() const { return m_animationTimer.get(); }

protected:
    void sendSystemEvent(int code);

private:
    std::shared_ptr<GenericGLView> viewAt(int screenIndex) const;
    void releaseContexts();
    void observeNotifications();
    void stopObservingNotifications();
    // Sends the display record at once; true when a receiver consumed it.
    bool sendDisplayEvent(CoreEvent::DataType& event);
    void postDisplayEvent(const CoreEvent::DataType& event);

    std::unique_ptr<CreationSettings> m_creationSettings;
    std::shared_ptr<platform::app::UIWindow> m_mainWindow;
    std::shared_ptr<platform::app::UIWindow> m_secondWindow;
    mutable std::mutex m_viewLock; // the two views, read by the thread that renders
    std::shared_ptr<GenericGLView> m_mainView;
    std::shared_ptr<GenericGLView> m_secondView;
    std::shared_ptr<platform::gl::EAGLContext> m_context;
    std::vector<std::shared_ptr<platform::gl::EAGLContext>> m_sharedContexts;
    bool m_animating = false;
    int m_updateMode = 0;
    std::atomic<bool> m_isMultipleScreenSupported{false};
    std::atomic<bool> m_secondInUse{false}; // the second window exists; asked from any thread
    std::unique_ptr<UpdateThread> m_updateThread;
    int m_animationFrameInterval = 0;
    std::unique_ptr<platform::app::CADisplayLink> m_displayLink;
    std::shared_ptr<platform::app::NSTimer> m_animationTimer;
    double m_animationInterval = kDefaultAnimationInterval;
    std::atomic<bool> m_isForeground{false};
    std::atomic<bool> m_useEventPump{true};
    std::vector<int> m_observers;
    int m_orientationObserver = 0;
};

} // namespace bkf
