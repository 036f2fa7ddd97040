/*
 * Draws a menu picture as one tinted rectangle through the engine's video driver, and does nothing
 * while the texture, device or driver is missing.
 */
#include "Menu/CMenuManager.h"

#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColor.h"

namespace {
// The texels of a menu picture drawn by DrawTexturedRect.
constexpr int kSourceSize = 64;
} // namespace

void CMenuManager::DrawTexturedRect(vantor::video::ITexture* texture, float x, float y, float width, float height,
                                    float inset, int32_t alpha) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (texture == nullptr || driver == nullptr) {
        return;
    }
    // Half the inset comes off each edge: x 10, width 100 and inset 4 span 12 to 108, 96 wide.
    const float half = inset / 2.0f;
    const vantor::core::rect<float> destination(x + half, y + half, x + width - half, y + height - half);
    // The mask wraps rather than clamps: 256 becomes 0 and -1 becomes 255, so callers must keep
    // alpha within 0 to 255.
    const vantor::video::SColor white(255, 255, 255, static_cast<uint32_t>(alpha & 0xFF));
    const vantor::video::SColor colors[4] = {white, white, white, white};
    driver->set2DTextureMaterial(texture, true, false);
    driver->draw2DRectangle(destination, vantor::core::rect<int>(0, 0, kSourceSize, kSourceSize), colors, nullptr);
}
