#pragma once

#include <vector>

namespace platform::app {

struct CGSize {
    float width = 0.0f;
    float height = 0.0f;
};

struct CGPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct CGRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// One display mode: its size in pixels.
struct UIScreenMode {
    CGSize size;
};

// The device's screen: bounds in points, the scale (pixels per point) and its modes. The main
// screen is a setting of the stand-in, by default an iPhone 4 class 320 x 480 points at scale 2,
// whose one mode (the current one) is its pixel size. A second screen (an external display) can be
// attached and detached by the input script or a test; its bounds are its current mode's size at
// scale 1. Main thread only.
class UIScreen {
public:
    // Posted through platform::net::NotificationCenter with the screen as the object.
    static constexpr const char* kDidConnectNotification = "UIScreenDidConnectNotification";
    static constexpr const char* kDidDisconnectNotification = "UIScreenDidDisconnectNotification";

    static UIScreen& mainScreen();
    // Every connected screen, the main screen first.
    static std::vector<UIScreen*> screens();

    // Attaches a second screen with these modes, the first one current, and posts the connect
    // notification. An attached second screen is detached first. Null for an empty mode list.
    static UIScreen* connectScreen(std::vector<UIScreenMode> modes);
    // Detaches the second screen, if any, and posts the disconnect notification. The screen object
    // stays valid (windows may still name it) until resetScreens.
    static void disconnectScreen();
    // The main screen back to its default, no second screen.
    static void resetScreens();
    // Whether a second screen is attached; safe from any thread.
    static bool hasSecondScreen();

    // Sets the main screen's bounds and scale; its one mode becomes the matching pixel size.
    static void configureMainScreen(float widthPoints, float heightPoints, float scale);
    static void resetMainScreen() { configureMainScreen(320.0f, 480.0f, 2.0f); }
    // Replaces the screen's modes; a current index outside them leaves it without a current mode.
    void setModes(std::vector<UIScreenMode> modes, int current);

    // Selects a mode of the list; the bounds of a second screen follow it. False for an index outside.
    bool setCurrentMode(int index);
    int overscanCompensation() const { return m_overscanCompensation; }
    void setOverscanCompensation(int compensation) { m_overscanCompensation = compensation; }

    CGRect bounds() const { return m_bounds; }
    float scale() const { return m_scale; }
    // Null when the screen has no current mode.
    const UIScreenMode* currentMode() const;
    const std::vector<UIScreenMode>& availableModes() const { return m_modes; }

private:
    CGRect m_bounds{0.0f, 0.0f, 320.0f, 480.0f};
    float m_scale = 2.0f;
    std::vector<UIScreenMode> m_modes{UIScreenMode{{640.0f, 960.0f}}};
    int m_currentMode = 0;
    int m_overscanCompensation = 0;
    bool m_external = false;
};

} // namespace platform::app
