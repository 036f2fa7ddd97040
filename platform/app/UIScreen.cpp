/*
 * Manages the main screen, a static that lives for the whole run, and at most one second screen.
 * Connecting detaches the previous second screen, sets up and stores the new one, then posts;
 * disconnecting moves the screen to a list that keeps its address valid until resetScreens.
 */
#include "platform/app/UIScreen.h"

#include "platform/net/NotificationCenter.h"

#include <atomic>
#include <memory>

namespace platform::app {

namespace {

struct ScreenList {
    std::unique_ptr<UIScreen> second;
    // Detached screens stay alive until reset: windows and delegates may still compare against them.
    std::vector<std::unique_ptr<UIScreen>> detached;
};

// Mirrors whether ScreenList::second is set. The list has no lock, so other threads read this flag
// instead, and code that changes second must update it too.
std::atomic<bool> g_hasSecondScreen{false};

ScreenList& Screens() {
    static ScreenList list;
    return list;
}

} // namespace

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

std::vector<UIScreen*> UIScreen::screens() {
    std::vector<UIScreen*> all{&mainScreen()};
    if (Screens().second) {
        all.push_back(Screens().second.get());
    }
    return all;
}

UIScreen* UIScreen::connectScreen(std::vector<UIScreenMode> modes) {
    // Tested before the detach below, so an empty list leaves an attached screen as it was.
    if (modes.empty()) {
        return nullptr;
    }
    disconnectScreen();
    auto screen = std::make_unique<UIScreen>();
    // Must be set before setCurrentMode, which sizes the bounds only for an external screen. With
    // a first mode of 1280 x 720 the bounds become 1280 x 720; otherwise they would keep the 320 x
    // 480 default.
    screen->m_external = true;
    screen->m_scale = 1.0f;
    screen->m_modes = std::move(modes);
    screen->setCurrentMode(0);
    UIScreen* connected = screen.get();
    Screens().second = std::move(screen);
    g_hasSecondScreen.store(true, std::memory_order_release);
    // Posted last, so observers already find the screen in screens() and hasSecondScreen() true.
    net::NotificationCenter::defaultCenter().postNotification(kDidConnectNotification, connected);
    return connected;
}

void UIScreen::disconnectScreen() {
    ScreenList& list = Screens();
    if (!list.second) {
        return;
    }
    UIScreen* screen = list.second.get();
    list.detached.push_back(std::move(list.second));
    g_hasSecondScreen.store(false, std::memory_order_release);
    net::NotificationCenter::defaultCenter().postNotification(kDidDisconnectNotification, screen);
}

// Destroys the second and the detached screens without posting, so pointers to them must not be
// used afterwards.
void UIScreen::resetScreens() {
    ScreenList& list = Screens();
    list.second.reset();
    list.detached.clear();
    g_hasSecondScreen.store(false, std::memory_order_release);
    resetMainScreen();
}

bool UIScreen::hasSecondScreen() {
    return g_hasSecondScreen.load(std::memory_order_acquire);
}

void UIScreen::configureMainScreen(float widthPoints, float heightPoints, float scale) {
    UIScreen& screen = mainScreen();
    screen.m_bounds = CGRect{0.0f, 0.0f, widthPoints, heightPoints};
    screen.m_scale = scale;
    // Points times scale gives pixels: 320 x 480 at scale 2 makes a 640 x 960 mode.
    screen.m_modes = {UIScreenMode{{widthPoints * scale, heightPoints * scale}}};
    screen.m_currentMode = 0;
    screen.m_overscanCompensation = 0;
}

void UIScreen::setModes(std::vector<UIScreenMode> modes, int current) {
    m_modes = std::move(modes);
    m_currentMode = current;
}

bool UIScreen::setCurrentMode(int index) {
    if (index < 0 || index >= static_cast<int>(m_modes.size())) {
        return false;
    }
    m_currentMode = index;
    if (m_external) {
        const CGSize size = m_modes[static_cast<std::size_t>(index)].size;
        m_bounds = CGRect{0.0f, 0.0f, size.width, size.height};
    }
    return true;
}

const UIScreenMode* UIScreen::currentMode() const {
    // setModes stores its index unchecked, so the range is tested here. The returned pointer
    // refers into m_modes and is invalid once the modes are replaced.
    if (m_currentMode < 0 || m_currentMode >= static_cast<int>(m_modes.size())) {
        return nullptr;
    }
    return &m_modes[static_cast<std::size_t>(m_currentMode)];
}

} // namespace platform::app
