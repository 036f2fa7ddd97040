#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/rect.h"
#include "vantor/core/vector2d.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColor.h"

#include <cstdint>

namespace vantor::video {

class ITexture;

// The materials of 2D drawing, kept beside the video driver by the engine device: an untextured colour fill
// (built-in renderer 4), textured images with alpha blending (10) and without (7), and premultiplied-alpha
// images (the effect of "UnlitTexturesPremultiply.bdae"). Each kind is one shared material, made on first use,
// whose texture is replaced per draw, so 2D drawing never allocates materials and repeated draws of one
// texture hit the driver's fast material paths. The drawing operations choose the material, make it current
// and draw the rectangle through the driver's 2D rectangle operation.
//
// Render thread only.
class C2DDriver : public virtual IReferenceCounted {
public:
    static constexpr uint16_t kUntexturedRenderer = 4;
    static constexpr uint16_t kOpaqueRenderer = 7;
    static constexpr uint16_t kAlphaRenderer = 10;
    static constexpr const char* kPremultipliedFileName = "UnlitTexturesPremultiply.bdae";
    static constexpr const char* kPremultipliedEffectName = "UnlitTexturePremultiply-fx";

    explicit C2DDriver(IVideoDriver* driver) : m_driver(driver) {}
    ~C2DDriver() override;

    IVideoDriver* getDriver() const { return m_driver.get(); }

    // The shared material of the kind, its texture set: untextured without a texture (whatever the flags),
    // else premultiplied, alpha or opaque.
    Ptr<CMaterial> getMaterial(ITexture* texture, bool alpha, bool premultiplied);
    // getMaterial, its technique 1 for a texture with a separate alpha texture (0 otherwise), made current.
    Ptr<CMaterial> set2DTextureMaterial(ITexture* texture, bool alpha, bool premultiplied);
    // Between levels: the textured materials let their textures go.
    void releaseResources();

    // Untextured fills: a top-left, b bottom-left, c top-right, d bottom-right. The clip may be null.
    void draw2DRectangle(const core::rect<int>& destination, SColor a, SColor b, SColor c, SColor d,
                         const core::rect<int>* clip);
    void draw2DRectangle(SColor color, const core::rect<int>& destination, const core::rect<int>* clip);
    // The source part of the texture at the position, its size that of the source (whichever way the source
    // runs), tinted by the colour.
    void draw2DImage(ITexture* texture, const core::vector2d<int>& position, const core::rect<int>& source,
                     const core::rect<int>* clip, SColor color, bool alpha);
    // The source part of the texture stretched over the destination; the corner colours (top-left,
    // bottom-left, bottom-right, top-right) default to white.
    void draw2DImageRect(ITexture* texture, const core::rect<int>& destination, const core::rect<int>& source,
                         const core::rect<int>* clip, const SColor* colors, bool alpha);

    bool isInitialised() const { return m_initialised; }

private:
    void initialise();

    Ptr<IVideoDriver> m_driver;
    Ptr<CMaterial> m_untextured;
    Ptr<CMaterial> m_alpha;
    uint16_t m_alphaTexture = 0xFFFF;
    Ptr<CMaterial> m_opaque;
    uint16_t m_opaqueTexture = 0xFFFF;
    Ptr<CMaterial> m_premultiplied;
    uint16_t m_premultipliedTexture = 0xFFFF;
    bool m_initialised = false;
};

} // namespace vantor::video
