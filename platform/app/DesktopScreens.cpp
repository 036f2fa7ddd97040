/*
 * Shows the application's screens in SDL windows and feeds mouse, keyboard and window events back
 * to it as touches, text and life-cycle calls. start sets up SDL, the main window and a repeating
 * timer; each tick then drains the events, fits the window to the orientation and shows the newest
 * frame. Frames arrive through an observer on a screen's layer, which copies them into a locked
 * slot that showFrame empties, so presenting and drawing meet only there. A second window follows
 * the attached screen.
 */
#include "platform/app/DesktopScreens.h"

#include "platform/app/DesktopWindow.h"
#include "platform/app/NSTimer.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIDevice.h"
#include "platform/app/UITextField.h"
#include "platform/app/UIView.h"
#include "platform/gl/CAEAGLLayer.h"

#include <SDL.h>

#include <cstdio>

namespace platform::app {

namespace {

constexpr double kTickSeconds = 1.0 / 60.0;

std::shared_ptr<gl::CAEAGLLayer> LayerOf(UIWindow* window) {
    return window != nullptr ? window->drawableLayer() : nullptr;
}

UIWindow* WindowOnScreen(UIScreen* screen) {
    for (UIWindow* window : UIWindow::windows()) {
        if (window->screen() == screen) {
            return window;
        }
    }
    return nullptr;
}

int Orientation(const UIApplication& application) {
    const int orientation = application.statusBarOrientation();
    // Anything outside 1 to 4 counts as portrait, so the window's size, the picture and the
    // touches agree on one value.
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

} // namespace

std::unique_ptr<DesktopScreens> DesktopScreens::start(UIApplication& application, float windowScale,
                                                      std::string& error) {
    // The windows' pictures go to X11 directly. By default SDL backs a window's surface with an OpenGL
    // texture: it loads GLX beside the game's own contexts and replaces the window it first made with an
    // OpenGL one, which stays black until that is set up (a desktop window test failed on it under load).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Made only once SDL's video is up, because the destructor shuts it down; a failed window open
    // below drops screens and so undoes the set-up.
    std::unique_ptr<DesktopScreens> screens(new DesktopScreens(application, windowScale));
    const CGSize size = screens->m_input.windowSize(Orientation(application));
    screens->m_main.window =
        DesktopWindow::open(kTitle, static_cast<int>(size.width), static_cast<int>(size.height), error);
    if (!screens->m_main.window) {
        return nullptr;
    }
    SDL_StartTextInput();
    DesktopScreens* self = screens.get();
    // The timer keeps a bare pointer, which holds because the destructor invalidates the timer
    // first.
    screens->m_timer = NSTimer::scheduledTimer(kTickSeconds, true, [self](NSTimer&) { self->tick(); });
    std::fprintf(stderr, "[desktop] window %dx%d\n", static_cast<int>(size.width), static_cast<int>(size.height));
    return screens;
}

DesktopScreens::DesktopScreens(UIApplication& application, float windowScale)
    : m_application(application), m_windowScale(windowScale),
      m_input(CGSize{UIScreen::mainScreen().bounds().width, UIScreen::mainScreen().bounds().height},
              UIScreen::mainScreen().scale(), windowScale) {}

DesktopScreens::~DesktopScreens() {
    // The order matters: no tick may run on a half-closed object, the layers must let go of their
    // observers, and the windows have to go while SDL's video still runs.
    if (m_timer) {
        m_timer->invalidate();
    }
    for (Screen* screen : {&m_main, &m_second}) {
        if (screen->layer) {
            screen->layer->setFrameObserver({});
        }
        screen->window.reset();
    }
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL's set-up beyond video (its D-Bus connections among it) goes with the last subsystem.
    SDL_Quit();
}

void DesktopScreens::watch(Screen& screen, const std::shared_ptr<gl::CAEAGLLayer>& layer) {
    // Called from tick, so an unchanged layer returns at once; otherwise the old layer loses its
    // observer before the new one gets it. A null layer only detaches.
    if (screen.layer == layer) {
        return;
    }
    if (screen.layer) {
        screen.layer->setFrameObserver({});
    }
    screen.layer = layer;
    if (layer) {
        // The observer shares ownership of the slot instead of pointing at the screen, so a call
        // that comes late still has somewhere to write. A newer frame overwrites one not yet
        // shown.
        std::shared_ptr<FrameSlot> slot = screen.frame;
        layer->setFrameObserver([slot](int width, int height, const std::vector<uint8_t>& pixels) {
            std::lock_guard<std::mutex> hold(slot->lock);
            slot->pixels = pixels;
            slot->width = width;
            slot->height = height;
            slot->fresh = true;
        });
    }
}

void DesktopScreens::showFrame(Screen& screen, int orientation) {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    {
        std::lock_guard<std::mutex> hold(screen.frame->lock);
        if (!screen.frame->fresh) {
            return;
        }
        // Swapping the pixels out keeps the lock short, as turning and drawing happen after it.
        // The slot then no longer holds the frame, so fresh must be cleared under the same lock.
        screen.frame->fresh = false;
        pixels.swap(screen.frame->pixels);
        width = screen.frame->width;
        height = screen.frame->height;
    }
    int turnedWidth = 0;
    int turnedHeight = 0;
    const std::vector<uint8_t> turned =
        DesktopInput::TurnPicture(pixels, width, height, orientation, turnedWidth, turnedHeight);
    screen.window->show(turned, turnedWidth, turnedHeight);
}

void DesktopScreens::updateSecondScreen() {
    UIScreen* attached = nullptr;
    for (UIScreen* screen : UIScreen::screens()) {
        if (screen != &UIScreen::mainScreen()) {
            attached = screen;
        }
    }
    if (attached != m_secondScreen) {
        watch(m_second, nullptr);
        m_second.window.reset();
        // The new screen is noted even if it has no mode or its window fails to open, so the
        // attempt is made once per change and not on every tick.
        m_secondScreen = attached;
        if (attached != nullptr && attached->currentMode() != nullptr) {
            const CGSize mode = attached->currentMode()->size;
            std::string error;
            m_second.window =
                DesktopWindow::open(kSecondTitle, static_cast<int>(mode.width), static_cast<int>(mode.height), error);
            if (!m_second.window) {
                std::fprintf(stderr, "[desktop] the second screen's window cannot be opened: %s\n", error.c_str());
            }
        }
    }
    if (m_second.window) {
        watch(m_second, LayerOf(WindowOnScreen(m_secondScreen)));
        showFrame(m_second, 1);
    }
}

void DesktopScreens::tick() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
        // An event may have ended the application; the rest of the queue and the frame work are
        // then skipped.
        if (m_application.isTerminated()) {
            return;
        }
    }
    const int orientation = Orientation(m_application);
    const CGSize size = m_input.windowSize(orientation);
    // Repeated each tick so that the window follows a rotation, in which width and height change
    // places.
    m_main.window->resize(static_cast<int>(size.width), static_cast<int>(size.height));
    // The main screen's window, which need not be the key window while a second screen is set up.
    UIWindow* mainWindow = WindowOnScreen(&UIScreen::mainScreen());
    watch(m_main, LayerOf(mainWindow != nullptr ? mainWindow : UIWindow::keyWindow()));
    showFrame(m_main, orientation);
    updateSecondScreen();
}

void DesktopScreens::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        UIApplication::requestTermination();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            // Only the second window's close detaches a screen; any other close ends the
            // application. The window itself goes in updateSecondScreen, once the screen is no
            // longer listed.
            if (m_second.window && event.window.windowID == m_second.window->id()) {
                std::fprintf(stderr, "[desktop] the second screen's window was closed: detaching it\n");
                UIScreen::disconnectScreen();
            } else {
                std::fprintf(stderr, "[desktop] the window was closed: terminating\n");
                UIApplication::requestTermination();
            }
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.windowID == m_main.window->id()) {
            // Ctrl is read only at the press and kept for the whole gesture, so the second finger
            // gets its end even if the key is released midway.
            m_twoFingers = (SDL_GetModState() & KMOD_CTRL) != 0;
            m_fingerDown = true;
            touch(0, CGPoint{static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_fingerDown) {
            touch(1, CGPoint{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_fingerDown) {
            touch(2, CGPoint{static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            m_fingerDown = false;
        }
        break;
    case SDL_KEYDOWN:
        pressKey(event.key.keysym.sym);
        break;
    case SDL_TEXTINPUT:
        // Typed characters come here as UTF-8 text; Return and Backspace do not, so pressKey
        // handles them.
        if (UITextField* field = UITextField::firstResponder()) {
            field->insertText(event.text.text);
        }
        break;
    default:
        break;
    }
}

void DesktopScreens::touch(int phase, CGPoint windowPixel) {
    // phase indexes both tables, so it must be 0, 1 or 2.
    static constexpr UITouchPhase kPhases[] = {UITouchPhase::Began, UITouchPhase::Moved, UITouchPhase::Ended};
    static constexpr const char* kNames[] = {"began", "moved", "ended"};
    const CGPoint point = m_input.screenPoint(windowPixel, Orientation(m_application));
    m_application.sendTouch(kPhases[phase], 0, point);
    if (phase != 1) {
        std::fprintf(stderr, "[desktop] finger 0 %s at %.1f,%.1f points\n", kNames[phase], point.x, point.y);
    }
    if (m_twoFingers) {
        // Mirrored in screen points, after the turn, so it holds in each orientation: on a 320 by
        // 480 screen (100, 50) pairs with (220, 430).
        m_application.sendTouch(kPhases[phase], 1, m_input.mirroredPoint(point));
    }
}

void DesktopScreens::pressKey(int key) {
    UIApplication& application = m_application;
    switch (key) {
    case SDLK_F1:
        if (application.applicationState() == UIApplicationState::Active) {
            application.resignActive();
        } else if (application.applicationState() == UIApplicationState::Inactive) {
            application.becomeActive();
        }
        break;
    case SDLK_F2:
        // Passes through the inactive state both ways: an active application resigns before it
        // enters the background, and enterForeground comes before becomeActive.
        if (application.applicationState() == UIApplicationState::Background) {
            application.enterForeground();
            application.becomeActive();
        } else {
            if (application.applicationState() == UIApplicationState::Active) {
                application.resignActive();
            }
            application.enterBackground();
        }
        break;
    case SDLK_F3:
        application.receiveMemoryWarning();
        break;
    case SDLK_F4: {
        UIDevice& device = UIDevice::currentDevice();
        // Any orientation but LandscapeLeft, portrait included, goes to LandscapeLeft first. The
        // window changes only when tick finds the turn in statusBarOrientation.
        device.setOrientation(device.orientation() == UIDeviceOrientation::LandscapeLeft
                                  ? UIDeviceOrientation::LandscapeRight
                                  : UIDeviceOrientation::LandscapeLeft);
        break;
    }
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (UITextField* field = UITextField::firstResponder()) {
            field->pressReturn();
        }
        break;
    case SDLK_BACKSPACE:
        if (UITextField* field = UITextField::firstResponder()) {
            field->deleteBackward();
        }
        break;
    default:
        break;
    }
}

} // namespace platform::app
