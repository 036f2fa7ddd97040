/*
 * Builds the manager that checkpoint blocks are loaded into and saved from. The engine is started
 * first, then plain effects fill five slots and two depth-of-field effects get a material each.
 * Every call returns a new manager with the same slots, so a block saved from one can be loaded
 * into another and the results compared.
 */
#include "PostEffectCheckpointFuzz.h"

#include "Render/PostEffects/CPostEffect.h"
#include "Render/PostEffects/CPostEffectDOF.h"

#include "vantor/core/startup.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <vector>

namespace {

// Materials keep their parameter names in the engine's shared strings: the engine runs for the whole process.
void startCheckpointFuzzEngine() {
    // The static's initialiser runs on the first call only, so later managers reuse the started
    // engine.
    static const bool started = [] {
        vantor::core::startup();
        return true;
    }();
    (void)started;
}

vantor::Ptr<vantor::video::CMaterial> makeCheckpointFuzzMaterial() {
    using namespace vantor::video;
    std::vector<SShaderParameterDef> parameters;
    // An effect can animate a parameter by name, so these names must match the ones used by the
    // seeds and the effect.
    for (const char* name : {"fFocus", "fRange", "fFactor"}) {
        parameters.emplace_back(name, ESPS_NONE, ESPVT_FLOAT, 1, 0xFFFFFFFF);
    }
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "dof", parameters, {CMaterialRenderer::STechnique(vantor::core::SSharedString("dof"), 0, nullptr)}));
    return CMaterial::allocate(renderer, "dof");
}

} // namespace

std::unique_ptr<CPostEffectManager> MakeCheckpointFuzzManager() {
    startCheckpointFuzzEngine();
    auto manager = std::make_unique<CPostEffectManager>();
    for (const int32_t id : {0, 1, 2, 20, 24}) {
        manager->SetEffect(id, std::make_unique<CPostEffect>());
    }
    for (const int32_t id : {9, 13}) {
        auto dof = std::make_unique<CPostEffectDOF>(nullptr);
        // Each effect gets its own material and renderer, so values set on slot 9 don't show up in
        // slot 13.
        dof->SetMaterial(makeCheckpointFuzzMaterial());
        manager->SetEffect(id, std::move(dof));
    }
    return manager;
}
