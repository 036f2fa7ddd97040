/*
 * Keeps one shadow volume material, with the technique numbers of its renderer, for all nodes
 * together. Nodes register through join and leave, and the last leave drops the material.
 * setRenderer sets material and numbers as a pair, so a number is valid just as long as the
 * material it was looked up for. All of this state is static and used without a lock, so calls
 * must not overlap between threads.
 */
#include "vantor/scene/CShadowVolumeEffect.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/core/SSharedString.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SRenderPass.h"

namespace vantor::scene {

namespace {

constexpr const char* kDatabaseName = "ShadowVolume.bdae";
constexpr const char* kEffectName = "ShadowVolume";

} // namespace

Ptr<video::CMaterial> CShadowVolumeEffect::s_material;
// One entry per technique, in step with ET_COUNT: entries left out here would start at 0, whatever
// kNoTechnique is.
uint8_t CShadowVolumeEffect::s_techniques[ET_COUNT] = {
    video::CMaterialRenderer::kNoTechnique, video::CMaterialRenderer::kNoTechnique,
    video::CMaterialRenderer::kNoTechnique, video::CMaterialRenderer::kNoTechnique,
    video::CMaterialRenderer::kNoTechnique};
int CShadowVolumeEffect::s_liveNodes = 0;

const char* CShadowVolumeEffect::getTechniqueName(E_TECHNIQUE technique) {
    // Indexed by the technique's value, so the order must be that of E_TECHNIQUE.
    static constexpr const char* kNames[ET_COUNT] = {"DepthPassFirstPass", "DepthPassSecondPass", "DepthFailFirstPass",
                                                     "DepthFailSecondPass", "DrawShadowZone"};
    return technique < ET_COUNT ? kNames[technique] : "";
}

void CShadowVolumeEffect::join(video::IVideoDriver* driver) {
    ++s_liveNodes;
    // While there is no material, each join tries again.
    if (!s_material) {
        if (const Ptr<video::CMaterialRenderer> renderer = load(driver)) {
            setRenderer(renderer, driver != nullptr ? driver->getStencilBits() : 0);
        }
    }
}

void CShadowVolumeEffect::leave() {
    // The first test keeps a leave without a join from taking the count below zero.
    if (s_liveNodes > 0 && --s_liveNodes == 0) {
        s_material.reset();
        for (uint8_t& technique : s_techniques) {
            technique = video::CMaterialRenderer::kNoTechnique;
        }
    }
}

void CShadowVolumeEffect::setRenderer(const Ptr<video::CMaterialRenderer>& renderer, uint8_t stencilBits) {
    if (renderer && stencilBits != 0 && stencilBits != 8) {
        // Half the stencil range less one: 4 bits give 7, and 16 bits give 32767, which the mask
        // cuts to 255. With 8 bits the passes keep the reference they came with, as they do with
        // 0, which join passes when there is no driver.
        const uint32_t reference = ((1u << (stencilBits - 1)) - 1) & 0xFF;
        for (uint8_t t = 0; t < renderer->getTechniqueCount(); ++t) {
            if (video::SRenderPass* pass = renderer->getPass(t, 0)) {
                pass->renderState.set(video::detail::renderpass::SRenderState::kStencilReference, reference);
                pass->stateChanged = 1;
                pass->stateHashStale = 1;
            }
        }
    }
    // A null renderer clears the material and every technique number.
    s_material = renderer ? video::CMaterial::allocate(renderer, kEffectName) : nullptr;
    for (uint8_t t = 0; t < ET_COUNT; ++t) {
        s_techniques[t] = renderer ? renderer->getTechniqueID(core::SSharedString(getTechniqueName(E_TECHNIQUE(t))))
                                   : video::CMaterialRenderer::kNoTechnique;
    }
}

Ptr<video::CMaterialRenderer> CShadowVolumeEffect::load(video::IVideoDriver* /*driver*/) {
    const collada::CColladaDatabase database(kDatabaseName);
    if (database.getFile() == nullptr) {
        os::Printer::logf(ELL_WARNING, "Shadow volumes: \"%s\" cannot be loaded; the volumes draw without an effect.",
                          kDatabaseName);
        return nullptr;
    }
    if (!database.findEffect(kEffectName)) {
        os::Printer::logf(ELL_WARNING, "Shadow volumes: \"%s\" has no effect \"%s\".", kDatabaseName, kEffectName);
        return nullptr;
    }
    // Renderers are not yet built from database effects; the effect comes through setRenderer until then.
    os::Printer::logf(ELL_WARNING, "Shadow volumes: the effect \"%s\" of \"%s\" cannot be built yet.", kEffectName,
                      kDatabaseName);
    return nullptr;
}

} // namespace vantor::scene
