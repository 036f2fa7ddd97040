/*
 * Relates the 480 x 320 design screen to the current viewport. The functions here that need a size
 * ask GetLayoutViewportSize afresh on each call and cache nothing, so a change of render target
 * shows in the next result. The X and Y scales stretch each side on its own, while LayoutToScreenX
 * and LayoutToScreenY share one even scale and add a centring margin.
 */
#include "HUD/LayoutScale.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace {

constexpr float kDesignWidth = 480.0f;
constexpr float kDesignHeight = 320.0f;

} // namespace

// The screen's size is written first and stands unless device, driver and render target all exist.
void GetLayoutViewportSize(int32_t& width, int32_t& height) {
    width = ScreenWidth;
    height = ScreenHeight;
    vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    if (target != nullptr) {
        width = target->getViewport().getWidth();
        height = target->getViewport().getHeight();
    }
}

namespace {

// A design coordinate along one side (the design's length of that side given) on the current viewport, scaled
// by the smaller of the two scales and centred; unchanged while the viewport's size is not known.
int32_t LayoutToScreen(int32_t value, float designLength, bool horizontal) {
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    if (width <= 0 || height <= 0) {
        return value;
    }
    // On a 960 x 720 viewport the scales are 2.0 and 2.25, so 2.0 is used: y = 10 becomes 20 plus
    // a margin of (720 - 640) / 2 = 40, that is 60, while x gets no margin.
    const float scale = std::min(static_cast<float>(width) / kDesignWidth, static_cast<float>(height) / kDesignHeight);
    const int32_t length = horizontal ? width : height;
    return static_cast<int32_t>(scale * static_cast<float>(value)) +
           (length - static_cast<int32_t>(scale * designLength)) / 2;
}

} // namespace

float GetLayoutScaleX() {
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    return width > 0 ? static_cast<float>(width) / kDesignWidth : 1.0f;
}

float GetLayoutScaleY() {
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    return height > 0 ? static_cast<float>(height) / kDesignHeight : 1.0f;
}

int32_t LayoutToScreenX(int32_t x) {
    return LayoutToScreen(x, kDesignWidth, true);
}

int32_t LayoutToScreenY(int32_t y) {
    return LayoutToScreen(y, kDesignHeight, false);
}

int32_t GetVideoDriverTier() {
    vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr && driver->hasScreen(1) ? 2 : 1;
}
