// Writes the seed corpus of the effect simulation fuzz target into the folder given as the argument:
// libraries of emitters that emit (every shape and force kind, curves, forward and reversed ranges), and
// emitters whose every range field holds the ends of the 32-bit range or 2^30.
#include "WriteSeed.h"

#include "lumet/EmitterShapes.h"
#include "lumet/ForceFields.h"

#include "tools/effects/CEffectsLibraryWriter.h"

#include <climits>
#include <cstdint>
#include <string>

namespace {

// An emitter that emits at once: rates, lives and sizes of a real effect.
lumet::SEmitterDefinition EffectSimulationSeedEmitter(int kind) {
    lumet::SEmitterDefinition emitter;
    emitter.name = "emitter";
    emitter.shape = lumet::CreateEmitterShape(kind % 5);
    emitter.forceFields = {lumet::CreateForceField(kind % 4 + 1, nullptr)};
    emitter.velocity = {0.0f, 0.01f, 0.0f};
    emitter.rateMin = 20;
    emitter.rateMax = 60;
    emitter.durationMin = -1;
    emitter.durationMax = -1;
    emitter.repeatDelayMin = -1;
    emitter.repeatDelayMax = -1;
    emitter.sizeX = 1.0f;
    emitter.sizeY = 1.0f;
    emitter.lifeMin = 100;
    emitter.lifeMax = 400;
    emitter.sizeVariation = 20;
    emitter.speedVariation = 10;
    emitter.spreadX = 30;
    emitter.spreadY = 15;
    emitter.spreadZ = 45;
    emitter.rotationMin = -90;
    emitter.rotationMax = 90;
    emitter.frames.assign(1, lumet::SParticleFrame{0, 0, 1, 1, 0, 0});
    emitter.sizeCurve = {true, {0.0f, 0.5f, 1.0f}, {{{1, 1}}, {{1, 1}}, {{2, 2}}}};
    emitter.colorCurve = {true, {0.0f, 1.0f}, {{{255, 255, 255, 255}}, {{0, 0, 0, 0}}}};
    emitter.velocityCurve = {true, {0.0f, 1.0f}, {{{0, 0, 0}}, {{0, 0.02f, 0}}}};
    return emitter;
}

// Every range field of the emitter between the two values.
void SetEffectSimulationSeedRanges(lumet::SEmitterDefinition& emitter, int32_t first, int32_t second) {
    emitter.rateMin = first;
    emitter.rateMax = second;
    emitter.durationMin = first;
    emitter.durationMax = second;
    emitter.repeatDelayMin = first;
    emitter.repeatDelayMax = second;
    emitter.startDelay = first;
    emitter.lifeMin = first;
    emitter.lifeMax = second;
    emitter.rotationMin = first;
    emitter.rotationMax = second;
    emitter.sizeVariation = first;
    emitter.speedVariation = second;
    emitter.spreadX = first;
    emitter.spreadY = second;
    emitter.spreadZ = first;
}

} // namespace

bool WriteEffectSimulationSeeds(const std::filesystem::path& folder) {
    std::vector<fuzzseeds::SeedFile> seeds;
    lumet::SEffectRecord playing{"playing", {}};
    for (int kind = 0; kind < 5; ++kind) {
        playing.emitters.push_back(EffectSimulationSeedEmitter(kind));
    }
    lumet::SEffectRecord reversed{"reversed", {EffectSimulationSeedEmitter(1)}};
    SetEffectSimulationSeedRanges(reversed.emitters[0], 90, 10);
    tools::CEffectsLibraryWriter writer(0x20014, true);
    writer.AddEffect(playing);
    writer.AddEffect(reversed);
    seeds.push_back({"playing.bin", writer.Write()});

    const int32_t extremes[] = {INT32_MIN, INT32_MAX, 0x40000000};
    for (const int32_t first : extremes) {
        for (const int32_t second : extremes) {
            lumet::SEffectRecord effect{"extreme", {EffectSimulationSeedEmitter(2)}};
            SetEffectSimulationSeedRanges(effect.emitters[0], first, second);
            tools::CEffectsLibraryWriter extreme(0x20014, false);
            extreme.AddEffect(effect);
            seeds.push_back(
                {"ranges_" + std::to_string(first) + "_" + std::to_string(second) + ".bin", extreme.Write()});
        }
    }
    return fuzzseeds::WriteSeeds(folder, seeds);
}
