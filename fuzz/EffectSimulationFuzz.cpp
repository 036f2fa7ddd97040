// The effect library's second fuzz mode: loads arbitrary bytes as a particle-effect library ("effects.bin"),
// creates every effect it names and plays each for a few frames of varied length, taken from the input, with a
// restart in between, so that every number of an emitter record reaches the particle simulation (rates,
// lives, sizes, spreads, rotations, durations, forces, shapes, curves). No report may come from the
// simulation, and no emitter may hold more particle records than its limit.
#include "FuzzProperty.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "lumet/CParticleArray.h"

#include "vantor/core/startup.h"
#include "vantor/os/Randomizer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Frame lengths in milliseconds: the game's, short and long ones, and one shorter than the smallest step.
constexpr float kSimulationFrameMs[] = {16.0f, 1.0f, 33.0f, 150.0f, 1000.0f / 60.0f, 0.0005f, 100.0f, 17.0f};
constexpr int kSimulationFrames = 6;
constexpr int32_t kSimulatedEffects = 16;

// The length of frame k, chosen by the input's bytes so that the fuzzer varies it.
float SimulationFrameMs(const std::uint8_t* data, std::size_t size, int frame) {
    const std::size_t pick = data[(static_cast<std::size_t>(frame) * 7919u) % size] + static_cast<std::size_t>(frame);
    return kSimulationFrameMs[pick % std::size(kSimulationFrameMs)];
}

void PlaySimulatedEffect(CPSEffect& effect, const std::uint8_t* data, std::size_t size) {
    for (int frame = 0; frame < kSimulationFrames; ++frame) {
        if (frame == kSimulationFrames / 2) {
            effect.Restart(frame % 2 == 0);
        }
        const float elapsedMs = SimulationFrameMs(data, size, frame);
        for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : effect.GetEmitters()) {
            emitter->updateAbsolutePositionTree(false);
            emitter->onAnimate(elapsedMs);
            RequireProperty(emitter->GetParticleCount() >= 0 &&
                                emitter->GetParticleCount() <= lumet::CParticleArray::kMaxRecords,
                            "an emitter holds at most its limit of particle records");
        }
    }
}

} // namespace

int FuzzEffectSimulation(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;
    }
    static const bool engineStarted = vantor::core::startup();
    (void)engineStarted;
    // The same draws for the same input.
    vantor::os::Randomizer::setSeed(vantor::os::Randomizer::kStartSeed);
    CEffectsManager manager;
    manager.CreateParticlePool();
    if (!manager.LoadLibrary(data, size)) {
        return 0;
    }
    for (int32_t i = 0; i < manager.GetEffectCount() && i < kSimulatedEffects; ++i) {
        const std::unique_ptr<CPSEffect> effect = manager.CreateEffect(manager.GetEffectName(i));
        RequireProperty(effect != nullptr, "every named effect is created");
        PlaySimulatedEffect(*effect, data, size);
    }
    return 0;
}
