#pragma once

#include "tests/support/MemoryFileDevice.h"

#include "vantor/video/C2DDriver.h"
#include "vantor/video/CNullDriver.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tests {

// The null driver noting its 2-D drawing: each rectangle (textured with a float destination, textured by four
// corner points, or an untextured fill) or quad by points with texture coordinates of its own, its source or
// texture coordinates, corner colours and clip, and the blend bytes and
// material current when it was drawn; and how many 2-D scenes it was asked to open and to close.
class Recording2DDriver : public vantor::video::CNullDriver {
public:
    enum EKind { kFill, kRectangle, kPoints, kQuad };
    struct SDraw {
        EKind kind = kRectangle;
        vantor::core::rect<float> destination;
        vantor::core::vector2d<float> corners[4];
        vantor::core::rect<int> source;
        vantor::core::vector2d<float> uvs[4];
        vantor::video::SColor colors[4];
        std::optional<vantor::core::rect<int>> clip;
        uint8_t colorBlend = 0;
        uint8_t alphaBlend = 0;
        const vantor::video::CMaterial* material = nullptr;
    };

    explicit Recording2DDriver(vantor::CDevice* device) : CNullDriver(device, {256, 256}) {}

    // Lets textures of any size be made, as the GL drivers do (pictures such as font pages are rarely square).
    void allowAnyTextureSize() {
        m_capabilities.set(kCapabilityNonSquareTextures);
        m_capabilities.set(kCapabilityNonPowerOfTwoTextures);
    }

    using CNullDriver::draw2DRectangle;
    void draw2DRectangle(const vantor::core::rect<int>& destination, const vantor::core::rect<int>& source,
                         const vantor::video::SColor* colors, const vantor::core::rect<int>* clip) override {
        SDraw& draw = note(kFill, source, colors, clip);
        draw.destination = vantor::core::rect<float>(
            static_cast<float>(destination.UpperLeftCorner.X), static_cast<float>(destination.UpperLeftCorner.Y),
            static_cast<float>(destination.LowerRightCorner.X), static_cast<float>(destination.LowerRightCorner.Y));
    }
    void draw2DRectangle(const vantor::core::rect<float>& destination, const vantor::core::rect<int>& source,
                         const vantor::video::SColor* colors, const vantor::core::rect<int>* clip) override {
        note(kRectangle, source, colors, clip).destination = destination;
    }
    void draw2DRectangleByPoints(const vantor::core::vector2d<float> (&corners)[4],
                                 const vantor::core::rect<int>& source, const vantor::video::SColor* colors,
                                 const vantor::core::rect<int>* clip) override {
        SDraw& draw = note(kPoints, source, colors, clip);
        std::copy(std::begin(corners), std::end(corners), std::begin(draw.corners));
    }
    void draw2DQuadByPoints(const vantor::core::vector2d<float> (&corners)[4],
                            const vantor::core::vector2d<float> (&uvs)[4], const vantor::video::SColor* colors,
                            const vantor::core::rect<int>* clip) override {
        SDraw& draw = note(kQuad, {}, colors, clip);
        std::copy(std::begin(corners), std::end(corners), std::begin(draw.corners));
        std::copy(std::begin(uvs), std::end(uvs), std::begin(draw.uvs));
    }

    bool beginScene2D() override {
        ++scenes2DBegun;
        return CNullDriver::beginScene2D();
    }
    bool endScene2D() override {
        ++scenes2DEnded;
        return CNullDriver::endScene2D();
    }

    std::vector<SDraw> draws;
    int scenes2DBegun = 0;
    int scenes2DEnded = 0;

private:
    SDraw& note(EKind kind, const vantor::core::rect<int>& source, const vantor::video::SColor* colors,
                const vantor::core::rect<int>* clip) {
        SDraw& draw = draws.emplace_back();
        draw.kind = kind;
        draw.source = source;
        if (colors != nullptr) {
            std::copy(colors, colors + 4, std::begin(draw.colors));
        }
        if (clip != nullptr) {
            draw.clip = *clip;
        }
        draw.colorBlend = getRequestedColorBlendByte();
        draw.alphaBlend = getRequestedAlphaBlendByte();
        draw.material = getCurrentMaterial();
        return draw;
    }
};

// An engine device over files in memory whose driver records its 2-D drawing, with the 2-D driver over it.
class Recording2DDevice : public MemoryFileDevice {
public:
    Recording2DDevice() : recorder(new Recording2DDriver(this)) {
        m_videoDriver = recorder;
        m_2dDriver = new vantor::video::C2DDriver(recorder);
    }
    ~Recording2DDevice() override { m_2dDriver = nullptr; }

    Recording2DDriver* recorder;
};

} // namespace tests
