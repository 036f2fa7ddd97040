#pragma once

#include "vantor/video/CLight.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vantor::testing {

// A directional light of white diffuse colour without ambient or specular part.
inline Ptr<video::CLight> makeWhiteDirectionalLight() {
    Ptr<video::CLight> light = video::CLight::allocate();
    light->setType(video::ELT_DIRECTIONAL);
    light->setDiffuseColor(video::SColorf(1, 1, 1, 1));
    light->setAmbientColor(video::SColorf(0, 0, 0, 1));
    light->setSpecularColor(video::SColorf(0, 0, 0, 1));
    light->setIntensity(1.0f);
    return light;
}

// Red, green, blue and white texels (row 0 first), as read back in RGBA bytes.
constexpr uint32_t kQuadrantTexels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};

// A 2x2 texture of the quadrant texels, sampled nearest and clamped to the edge; null when it cannot be made.
inline Ptr<video::ITexture> makeQuadrantTexture(video::IVideoDriver& driver, const char* name) {
    video::STextureDesc description;
    description.format = video::EPF_R8G8B8A8;
    description.width = 2;
    description.height = 2;
    Ptr<video::ITexture> texture = driver.createTexture(name, description);
    auto* texels =
        texture != nullptr ? static_cast<uint32_t*>(texture->lock(video::ITexture::kLockClientOnly, 0, 0)) : nullptr;
    if (texels == nullptr) {
        return nullptr;
    }
    std::copy(std::begin(kQuadrantTexels), std::end(kQuadrantTexels), texels);
    texture->unlock();
    texture->setMinFilter(video::ETFT_NEAREST);
    texture->setMagFilter(video::ETFT_NEAREST);
    texture->setWrap(0, video::ETW_CLAMP_TO_EDGE);
    texture->setWrap(1, video::ETW_CLAMP_TO_EDGE);
    return texture;
}

} // namespace vantor::testing
