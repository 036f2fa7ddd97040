#include "HUD/LayoutScale.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

namespace {

constexpr float kDesignWidth = 480.0f;
constexpr float kDesignHeight = 320.0f;

// The current viewport's size; the screen's while no driver draws.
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
