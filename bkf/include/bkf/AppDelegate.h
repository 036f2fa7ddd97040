#pragma once

#include "bkf/CreationSettings.h"
#include "bkf/PlatformInfo.h"

#include "platform/app/UIApplicationDelegate.h"

#include <memory>
#include <vector>

namespace platform::app {
class NSTimer;
}

namespace platform::gl {
class EAGLContext;
}

namespace bkf {

class App;

// The framework's application delegate: it creates the application object on the first activation,
// the OpenGL ES contexts from the application's creation settings and the frame driver, and turns
// the platform's life-cycle callbacks into framework events sent at once. The framework reaches the
// one instance through the class operations. This platform drives frames with the repeating timer
// (update mode 2); the windows and views, the display link, the update thread, the event pump and
// second displays are not part of it yet.
class AppDelegate : public platform::app::UIApplicationDelegate {
public:
    using ApplicationFactory = App* (*)();

    static constexpr double kDefaultAnimationInterval = 1.0 / 60.0;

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

    // Surface size and scale from the main screen, the contexts and the frame driver.
    virtual void initView(CreationSettings& settings, PlatformInfo& infos);
    virtual void createGLContexts(PlatformInfo& infos);
    void startAnimation();
    void stopAnimation();
    // Values of 0 or less are ignored; a running driver restarts.
    void setAnimationFrameInterval(int interval);
    // The frame: the application's per-frame operation.
    virtual void drawView();

    virtual bool prepare(int screenIndex);
    virtual void present(int screenIndex);
    virtual int frameBufferAtScreenIndex(int screenIndex);
    virtual void windowSizeAtScreenIndex(int screenIndex, int& width, int& height);

    bool isAnimating() const { return m_animating; }
    bool isForeground() const { return m_isForeground; }
    bool isMultipleScreenSupported() const { return m_isMultipleScreenSupported; }
    int updateMode() const { return m_updateMode; }
    int animationFrameInterval() const { return m_animationFrameInterval; }
    double animationInterval() const { return m_animationInterval; }
    platform::gl::EAGLContext* context() const { return m_context.get(); }
    const CreationSettings* creationSettings() const { return m_creationSettings.get(); }

private:
    void sendSystemEvent(int code);
    void releaseContexts();

    std::unique_ptr<CreationSettings> m_creationSettings;
    std::unique_ptr<platform::gl::EAGLContext> m_context;
    std::vector<std::unique_ptr<platform::gl::EAGLContext>> m_sharedContexts;
    bool m_animating = false;
    int m_updateMode = 0;
    bool m_isMultipleScreenSupported = false;
    int m_animationFrameInterval = 0;
    std::shared_ptr<platform::app::NSTimer> m_animationTimer;
    double m_animationInterval = kDefaultAnimationInterval;
    bool m_isForeground = false;
};

} // namespace bkf
