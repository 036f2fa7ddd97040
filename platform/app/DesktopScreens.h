#pragma once

#include "platform/app/DesktopInput.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;

namespace platform::gl {
class CAEAGLLayer;
}

namespace platform::app {

class DesktopWindow;
class NSTimer;
class UIApplication;
class UIScreen;

// The device's screens as desktop windows (--window): the main screen in a window sized to its points
// times its scale times the window scale, turned for the status bar's orientation, and an attached
// second screen in a second window. Each shows what its screen's OpenGL ES layer presents. The window's
// events become the platform's: the mouse is finger 0 (with Ctrl held at the press, a second finger
// mirrored about the screen's centre joins it), F1 resigns or resumes, F2 goes to the background or
// comes back, F3 is a memory warning, F4 turns the device between the landscape orientations, typed
// text goes to the text field being edited; closing the main window terminates as SIGINT does, closing
// the second one detaches its display. Runs on the main thread from a 60 Hz timer of its run loop.
class DesktopScreens {
public:
    static constexpr const char* kTitle = "Vesk 3";
    static constexpr const char* kSecondTitle = "Vesk 3 - second screen";

    // Null, with the reason, when no window can be opened.
    static std::unique_ptr<DesktopScreens> start(UIApplication& application, float windowScale, std::string& error);
    ~DesktopScreens();
    DesktopScreens(const DesktopScreens&) = delete;
    DesktopScreens& operator=(const DesktopScreens&) = delete;

    // One pass: the window events, the layers to watch, the newest frames.
    void tick();

private:
    // The newest frame a layer presented, handed from the presenting thread to the main thread.
    struct FrameSlot {
        std::mutex lock;
        std::vector<uint8_t> pixels; // RGBA, bottom row first
        int width = 0;
        int height = 0;
        bool fresh = false;
    };
    struct Screen {
        std::unique_ptr<DesktopWindow> window;
        std::shared_ptr<gl::CAEAGLLayer> layer;
        std::shared_ptr<FrameSlot> frame = std::make_shared<FrameSlot>();
    };

    DesktopScreens(UIApplication& application, float windowScale);
    void watch(Screen& screen, const std::shared_ptr<gl::CAEAGLLayer>& layer);
    void showFrame(Screen& screen, int orientation);
    void updateSecondScreen();
    void handle(const SDL_Event& event);
    void touch(int phase, CGPoint windowPixel);
    void pressKey(int key);

    UIApplication& m_application;
    float m_windowScale;
    DesktopInput m_input;
    Screen m_main;
    Screen m_second;
    UIScreen* m_secondScreen = nullptr;
    std::shared_ptr<NSTimer> m_timer;
    bool m_fingerDown = false;
    bool m_twoFingers = false;
};

} // namespace platform::app
