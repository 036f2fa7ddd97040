/*
 * Fetches a texture from the engine's texture manager and, on request, sets its sampling from the
 * device options. The manager is reached through device and driver, each tested for null, so a
 * call before the engine is up gives null. The filters are set on the texture object itself, so
 * everyone who holds it sees them.
 */
#include "Data/GameTexture.h"

#include "Data/CGameFileSystem.h"
#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <string>

namespace {

using vantor::video::E_TEXTURE_FILTER;

// The "Texture MIN filter" setting's minification filter for a texture with mip levels; -1 leaves it.
int MipmapMinFilter(int setting) {
    switch (setting) {
    case 0:
        return vantor::video::ETFT_NEAREST_MIPMAP_NEAREST;
    case 1:
        return vantor::video::ETFT_LINEAR_MIPMAP_NEAREST;
    case 2:
        return vantor::video::ETFT_NEAREST_MIPMAP_LINEAR;
    case 3:
        return vantor::video::ETFT_LINEAR_MIPMAP_LINEAR;
    default:
        return -1;
    }
}

} // namespace

vantor::Ptr<vantor::video::ITexture> LoadGameTexture(const char* fileName, bool deviceSampling) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    vantor::video::CTextureManager* manager = driver != nullptr ? driver->getTextureManager() : nullptr;
    if (manager == nullptr || fileName == nullptr) {
        return nullptr;
    }
    const std::string key = GetLowerBaseName(fileName);
    vantor::Ptr<vantor::video::ITexture> texture = manager->getTexture(fileName, key.c_str());
    if (texture == nullptr || !deviceSampling) {
        return texture;
    }
    const DeviceOptions* options = DeviceOptions::GetInstance();
    // Without a DeviceOptions instance the setting is 1, which MipmapMinFilter turns into linear
    // filtering within the nearest mip level.
    const int minFilterSetting = options != nullptr ? options->textureMinFilter : 1;
    const float anisotropy = static_cast<float>(options != nullptr ? options->anisotropy : 2);
    texture->setMagFilter(vantor::video::ETFT_LINEAR);
    // With one level there is nothing to choose between, so the setting is not consulted.
    if (texture->getMipCount() < 2) {
        texture->setMinFilter(vantor::video::ETFT_LINEAR);
    } else if (const int filter = MipmapMinFilter(minFilterSetting); filter >= 0) {
        // A setting outside 0 to 3 gives -1 and never gets here; the texture keeps its own filter.
        texture->setMinFilter(static_cast<E_TEXTURE_FILTER>(filter));
    }
    texture->setAnisotropy(anisotropy);
    return texture;
}
