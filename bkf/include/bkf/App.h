#pragma once

#include "bkf/CreationSettings.h"
#include "bkf/EventManager.h"
#include "bkf/EventReceiver.h"
#include "bkf/Fs.h"
#include "bkf/FtpThread.h"
#include "bkf/ImplAppBase.h"
#include "bkf/PlatformInfo.h"
#include "bkf/SpinLock.h"
#include "bkf/input/InputManager.h"

#include <atomic>
#include <cstdint>

namespace bkf {

struct Point16 {
    int16_t x = 0;
    int16_t y = 0;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// Orientation codes, and masks of them for the allowed orientations.
enum Orientation : uint32_t {
    kOrientationPortrait = 1,
    kOrientationPortraitUpsideDown = 2,
    kOrientationLandscapeA = 4,
    kOrientationLandscapeB = 8,
    kOrientationsLandscape = 12,
    kOrientationsAll = 15,
};

// The application object: it owns the event manager, the input manager and the file service,
// the creation settings and the platform record, and its platform part. The game derives its
// application from it. The last one constructed is the current application.
class App : public EventReceiver {
public:
    // The platform part: the machine name, the FTP thread and the directory layout.
    class Impl : public ImplAppBase {
    public:
        static constexpr int kMachineNameSize = 128;

        explicit Impl(App* owner);

        const char* GetMachineName() const override { return m_machineName; }
        // Asks the application delegate to present that screen.
        void PresentScreen(int screenIndex) override;

        App* GetOwner() const { return m_owner; }
        FtpThread& GetFtpThread() { return m_ftpThread; }

    private:
        // From the bundle B: data "B/", saves "B/../Documents/", temporary "B/../temp/", FTP root
        // "B/.."; the working directory becomes B. Nothing is set when the bundle is unknown.
        void SetUpDirectories();

        App* m_owner;
        char m_machineName[kMachineNameSize] = {};
        FtpThread m_ftpThread;
    };

    App();
    ~App() override;

    static App* GetInstance() { return s_instance.load(std::memory_order_acquire); }

    // Virtual operations in the framework's slot order.
    bool OnEvent(CoreEvent::DataType& event) override = 0;
    virtual void SetCreationSettings(const CreationSettings& settings) { m_creationSettings = settings; }
    virtual void SetPlatformInfo(const PlatformInfo& info) { m_platformInfo = info; }
    // Creates the views through the application delegate and takes the surface it reports.
    virtual bool Init(CreationSettings& settings);
    // Runs the calling thread's end work in the thread registry.
    virtual void Deinit();
    // Sets the running flag and updates until it is cleared.
    virtual void RunLoop();
    virtual void DeleteObject() { delete this; }
    // Per frame: the input update, then the dispatch of the queued events.
    virtual void Update();
    virtual bool QueryHook() { return false; }
    virtual void OnSectionBegin(const char* /*name*/) {}
    virtual void OnSectionEnd(const char* /*name*/) {}

    // Called once by the application delegate on first activation; true when Init succeeded.
    bool Start();
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    void Quit() { m_running.store(false, std::memory_order_release); }

    EventManager& GetEventManager() { return m_eventManager; }
    InputManager& GetInputManager() { return m_inputManager; }
    Fs& GetFs() { return m_fs; }
    CreationSettings& GetCreationSettings() { return m_creationSettings; }
    PlatformInfo& GetPlatformInfo() { return m_platformInfo; }
    Impl& GetImpl() { return m_impl; }

    // True and stored when the code (1, 2, 4 or 8) is among the allowed orientations.
    bool SetOrientation(uint32_t orientation);
    uint32_t GetOrientation() const { return m_orientation.load(std::memory_order_acquire); }
    uint32_t GetAllowedOrientations() const { return m_allowedOrientations; }
    float GetContentScale() const { return m_contentScale; }

    void Present(int screenIndex) { m_impl.PresentScreen(screenIndex); }
    // Presents the finished frame of the screen whose view framebuffer is that native surface.
    void SwapBuffers(int nativeSurface);
    // Screen 0: the application's pixel size; others: the delegate's view bounds (0 by 0 without).
    void GetWindowSize(int& width, int& height, int screenIndex) const;
    // Conversions between normalised, screen and touch coordinates; the landscape orientations
    // (4 and 8) exchange width and height.
    Point16 NormalizedToScreen(PointF point) const;
    PointF ScreenToNormalized(Point16 point) const;
    Point16 TouchToScreen(PointF point) const;

    // Makes the delegate's main context current here; this thread becomes the render thread.
    bool MakeContextCurrent();
    // Gives up the calling thread's context when it is not the main one; true when released.
    bool ReleaseCurrentContext();

    // The size the delegate reported (tests and the views set it through Init).
    void SetSurface(int width, int height, float contentScale);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetContextsInUse() const { return m_contextsInUse; }
    void SetContextsInUse(int count) { m_contextsInUse = count; }

private:
    static std::atomic<App*> s_instance;

    std::atomic<bool> m_running{false};
    EventManager m_eventManager;
    InputManager m_inputManager;
    Fs m_fs;
    std::atomic<uint32_t> m_orientation{kOrientationPortrait};
    uint32_t m_allowedOrientations = kOrientationsAll;
    float m_contentScale = 1.0f;
    int m_width = 0;
    int m_height = 0;
    PlatformInfo m_platformInfo;
    int m_contextsInUse = 0;
    SpinLock m_contextLock;
    CreationSettings m_creationSettings;
    Impl m_impl;
};

// Asks the delegate to bind that screen's view for drawing; true when the screen has a view.
bool PrepareScreen(int screenIndex);
// The view's framebuffer name; -1 when the screen has no view.
int GetFrameBufferAtScreenIndex(int screenIndex);
// True when the calling thread has a current OpenGL ES context.
bool HasCurrentGLContext();

} // namespace bkf
