#include "tools/render/EffectLibraryWriter.h"

#include "tools/effects/CEffectsLibraryWriter.h"

#include "lumet/IEmitterShape.h"

#include <algorithm>

namespace tools {

std::string WriteEffectLibrary(const std::vector<std::string>& names, uint32_t version) {
    CEffectsLibraryWriter writer(version, false);
    for (const std::string& name : names) {
        writer.AddEffect(lumet::SEffectRecord{name, {}});
    }
    return writer.Write();
}

lumet::SEmitterDefinition EndlessEmitterDefinition(const std::string& name) {
    lumet::SEmitterDefinition d;
    d.name = name;
    d.shape = lumet::CreateEmitterShape(lumet::EESK_BOX);
    d.worldSpace = true;
    d.velocity = vantor::core::vector3df(0.0f, 0.0f, 0.2f);
    d.rateMin = 10;
    d.rateMax = 12;
    d.durationMin = d.durationMax = -1;
    d.repeatDelayMin = d.repeatDelayMax = -1;
    d.renderType = 1;
    d.axisMode = 1;
    d.sizeX = d.sizeY = 1.0f;
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t yellow[4] = {255, 255, 0, 255};
    std::copy(red, red + 4, d.colorStart);
    std::copy(yellow, yellow + 4, d.colorEnd);
    d.lifeMin = 2000;
    d.lifeMax = 2500;
    d.atlasColumns = d.atlasRows = 1;
    d.frames.push_back({0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f});
    d.alignToMotion = true;
    return d;
}

std::string WriteEffectLibraryWithEmitters(const std::vector<std::string>& names) {
    CEffectsLibraryWriter writer(CEffectsManager::kNewestVersion, false);
    for (const std::string& name : names) {
        writer.AddEffect(lumet::SEffectRecord{name, {EndlessEmitterDefinition(name)}});
    }
    return writer.Write();
}

} // namespace tools
