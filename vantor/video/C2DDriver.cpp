/*
 * Chooses a material for flat 2D drawing and hands the rectangles to the underlying driver.
 * Drawing goes through set2DTextureMaterial, which gets a material from getMaterial with the
 * texture put in, picks its technique and makes it current before the rectangle is drawn. The
 * materials are created on the first request and then shared, so a later call that chooses the
 * same one overwrites its texture and technique.
 */
#include "vantor/video/C2DDriver.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/ITexture.h"

#include <cstdlib>
#include <utility>

namespace vantor::video {

namespace {

// Marks a material without a usable texture parameter; code that sets textures checks for it
// first.
constexpr uint16_t kNoParameter = 0xFFFF;

uint16_t firstTextureParameter(const Ptr<CMaterial>& material) {
    return material != nullptr ? material->getMaterialRenderer()->getParameterIDBySemantic(ESPS_TEXTURE) : kNoParameter;
}

} // namespace

// Members go in reverse order: the materials, then the driver they were made for.
C2DDriver::~C2DDriver() = default;

// Runs once, on the first getMaterial call. The flag goes up before anything can fail, so a
// missing renderer manager or effect is not tried again and the materials concerned stay null.
void C2DDriver::initialise() {
    m_initialised = true;
    CMaterialRendererManager* renderers = m_driver->getMaterialRendererManager();
    if (renderers == nullptr) {
        return;
    }
    m_untextured = renderers->createDefaultMaterial(kUntexturedRenderer, nullptr);
    m_alpha = renderers->createDefaultMaterial(kAlphaRenderer, nullptr);
    m_alphaTexture = firstTextureParameter(m_alpha);
    m_opaque = renderers->createDefaultMaterial(kOpaqueRenderer, nullptr);
    m_opaqueTexture = firstTextureParameter(m_opaque);
    const collada::CColladaDatabase database(kPremultipliedFileName);
    if (Ptr<CMaterialRenderer> renderer = database.constructEffect(m_driver.get(), kPremultipliedEffectName)) {
        m_premultiplied = CMaterial::allocate(renderer, "");
        m_premultipliedTexture = firstTextureParameter(m_premultiplied);
    }
}

// A null texture wins over both flags, and premultiplied wins over alpha. The result is null when
// the chosen material could not be created.
Ptr<CMaterial> C2DDriver::getMaterial(ITexture* texture, bool alpha, bool premultiplied) {
    if (!m_initialised) {
        initialise();
    }
    if (texture == nullptr) {
        return m_untextured;
    }
    const auto withTexture = [texture](const Ptr<CMaterial>& material, uint16_t parameter) {
        if (material != nullptr && parameter != kNoParameter) {
            material->setParameterTexture(parameter, 0, texture);
        }
        return material;
    };
    if (premultiplied) {
        return withTexture(m_premultiplied, m_premultipliedTexture);
    }
    return alpha ? withTexture(m_alpha, m_alphaTexture) : withTexture(m_opaque, m_opaqueTexture);
}

Ptr<CMaterial> C2DDriver::set2DTextureMaterial(ITexture* texture, bool alpha, bool premultiplied) {
    Ptr<CMaterial> material = getMaterial(texture, alpha, premultiplied);
    if (material != nullptr) {
        // Split textures sample their alpha from the attached texture in technique 1.
        material->setTechnique(texture != nullptr && texture->getLinkedTexture() != nullptr ? 1 : 0);
    }
    m_driver->setMaterial(material.get(), nullptr);
    return material;
}

void C2DDriver::releaseResources() {
    // Comes before the textures are cleared, as batched draws may still depend on them.
    m_driver->flushBatch();
    for (auto [material, parameter] : {std::pair{&m_alpha, m_alphaTexture}, std::pair{&m_opaque, m_opaqueTexture}}) {
        if (*material == nullptr) {
            continue;
        }
        if (parameter != kNoParameter) {
            (*material)->setParameterTexture(parameter, 0, nullptr);
        }
        (*material)->setTechnique(0);
    }
}

void C2DDriver::draw2DRectangle(const core::rect<int>& destination, SColor a, SColor b, SColor c, SColor d,
                                const core::rect<int>* clip) {
    set2DTextureMaterial(nullptr, false, false);
    // The last two colours change places: the caller's d goes to index 2 and c to index 3.
    const SColor colors[4] = {a, b, d, c};
    m_driver->draw2DRectangle(destination, core::rect<int>(0, 0, 0, 0), colors, clip);
}

void C2DDriver::draw2DRectangle(SColor color, const core::rect<int>& destination, const core::rect<int>* clip) {
    draw2DRectangle(destination, color, color, color, color, clip);
}

void C2DDriver::draw2DImage(ITexture* texture, const core::vector2d<int>& position, const core::rect<int>& source,
                            const core::rect<int>* clip, SColor color, bool alpha) {
    set2DTextureMaterial(texture, alpha, false);
    // Drawn at the source's size, without scaling. The absolute value covers a source with a
    // negative extent: a width of -32 at X 10 still spans 10 to 42, while the source rectangle is
    // passed on unchanged.
    const core::rect<int> destination(position.X, position.Y, position.X + std::abs(source.getWidth()),
                                      position.Y + std::abs(source.getHeight()));
    const SColor colors[4] = {color, color, color, color};
    m_driver->draw2DRectangle(destination, source, colors, clip);
}

void C2DDriver::draw2DImageRect(ITexture* texture, const core::rect<int>& destination, const core::rect<int>& source,
                                const core::rect<int>* clip, const SColor* colors, bool alpha) {
    set2DTextureMaterial(texture, alpha, false);
    // Stands in when the caller gives no colours: all channels full, alpha included, in all four
    // entries.
    const SColor white[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};
    m_driver->draw2DRectangle(destination, source, colors != nullptr ? colors : white, clip);
}

} // namespace vantor::video
