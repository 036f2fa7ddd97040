#pragma once

#include "platform/app/UIScreen.h"

#include <cstdint>
#include <vector>

namespace platform::app {

// How a desktop window stands for the device's main screen: the screen (in points, portrait) at its
// scale, enlarged by the window scale, turned for the interface orientation (1 portrait, 2 upside down,
// 3 and 4 the landscape orientations, as the game's view turns its touches). Pure arithmetic, so that
// it is tested without a window.
class DesktopInput {
public:
    DesktopInput(CGSize screenPoints, float screenScale, float windowScale)
        : m_points(screenPoints), m_scale(screenScale), m_windowScale(windowScale) {}

    // The window's size in pixels for the orientation.
    CGSize windowSize(int orientation) const;
    // A window pixel to the screen point under it.
    CGPoint screenPoint(CGPoint windowPixel, int orientation) const;
    // The second finger of a two-finger gesture: the first one mirrored about the screen's centre.
    CGPoint mirroredPoint(CGPoint screenPoint) const;

    // The presented frame (RGBA, bottom row first, the screen's pixels in portrait) turned as the user
    // sees it: RGBA, top row first, of windowSize at window scale 1.
    static std::vector<uint8_t> TurnPicture(const std::vector<uint8_t>& bottomUpRgba, int width, int height,
                                            int orientation, int& turnedWidth, int& turnedHeight);

private:
    bool isLandscape(int orientation) const { return orientation == 3 || orientation == 4; }

    CGSize m_points;
    float m_scale;
    float m_windowScale;
};

// The keys of a desktop window that change the application's life cycle, as the input script does.
enum class DesktopKey { ResignOrResume, BackgroundOrForeground, MemoryWarning, Rotate, Other };

} // namespace platform::app
