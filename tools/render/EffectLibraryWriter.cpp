/*
 * Builds particle-effect libraries in memory from emitter definitions filled in by code. Each
 * library function adds one record per effect to a CEffectsLibraryWriter and returns the bytes of
 * its Write(). The definitions come in two sorts, an endless emitter and a short burst, and a
 * field that is not set here keeps the default of SEmitterDefinition.
 */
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
    // A duration of -1 sets no end to the emission, unlike the burst's 50 ms below.
    d.durationMin = d.durationMax = -1;
    d.repeatDelayMin = d.repeatDelayMax = -1;
    d.renderType = 1;
    d.axisMode = 1;
    d.sizeX = d.sizeY = 1.0f;
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t yellow[4] = {255, 255, 0, 255};
    std::copy(red, red + 4, d.colorStart);
    std::copy(yellow, yellow + 4, d.colorEnd);
    // At 10 to 12 particles a second, lives of 2000 to 2500 ms keep roughly 20 to 30 particles
    // alive at once.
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

lumet::SEmitterDefinition ImpactBurstDefinition(const std::string& name, const std::string& texture, int32_t count,
                                                float speedPerMs, float size, int32_t lifeMs,
                                                const std::array<uint8_t, 4>& color) {
    constexpr int32_t kBurstMs = 50;
    lumet::SEmitterDefinition d;
    d.name = name;
    d.materialName = "Unlit Textured Blend Texture Alpha No Culling";
    lumet::SMaterialParameter map;
    map.name = "Texture0";
    map.parameterClass = lumet::SMaterialParameter::kTextureClass;
    map.texture = texture;
    d.materialParameters = {map};
    d.shape = lumet::CreateEmitterShape(lumet::EESK_POINT);
    d.worldSpace = true;
    d.velocity = vantor::core::vector3df(0.0f, 0.0f, speedPerMs);
    d.speedVariation = 60;
    d.spreadX = 50;
    d.spreadY = 50;
    // The rate is per second, so the count is scaled up from the burst's 50 ms: 24 particles need
    // a rate of 480. The product count * 1000 has to fit an int32_t, which limits the count to
    // about two million.
    d.rateMin = d.rateMax = count * 1000 / kBurstMs;
    d.durationMin = d.durationMax = kBurstMs;
    d.repeatDelayMin = d.repeatDelayMax = -1;
    d.renderType = 1;
    d.axisMode = 0;
    d.sizeX = d.sizeY = size;
    d.sizeVariation = 30;
    // Start and end are the same colour, so a particle keeps its colour for life.
    std::copy(color.begin(), color.end(), d.colorStart);
    std::copy(color.begin(), color.end(), d.colorEnd);
    d.lifeMin = lifeMs;
    // The quarter is a whole-number division: 200 gives 250, and 450 gives 562.
    d.lifeMax = lifeMs + lifeMs / 4;
    d.atlasColumns = d.atlasRows = 1;
    d.frames.push_back({0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f});
    return d;
}

std::string WriteSampleEffectLibrary(const std::string& sparks, const std::string& blood, const std::string& texture) {
    CEffectsLibraryWriter writer;
    // Before the speed variation, a spark at 0.006 a millisecond covers 1.2 units in its 200 ms.
    writer.AddEffect(lumet::SEffectRecord{
        sparks, {ImpactBurstDefinition(sparks, texture, 24, 0.006f, 0.06f, 200, {255, 230, 120, 255})}});
    // Blood is three times slower but lives longer, covering about 0.9 units in 450 ms.
    writer.AddEffect(lumet::SEffectRecord{
        blood, {ImpactBurstDefinition(blood, texture, 30, 0.002f, 0.1f, 450, {150, 0, 0, 255})}});
    return writer.Write();
}

} // namespace tools
