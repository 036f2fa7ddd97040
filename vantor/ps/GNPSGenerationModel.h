#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PSManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vantor::ps {

// How many particles are born each update, and the particle budget: BirthRate per second plus a symmetric
// random BirthRateVariation, the fraction of a particle carried to the next update, and at most MaxParticles
// live particles, which is also the storage reserved (through the manager) for the system.
template <class Particle> class GNPSGenerationModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float birthAccumulator = 0.0f; // not cleared by a reset
        float BirthRate = 1.0f;
        float BirthRateVariation = 0.0f;
        int32_t MaxParticles = 1;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"BirthRate", EParameterType::F32, offsetof(Settings, BirthRate)},
        {"BirthRateVariation", EParameterType::F32, offsetof(Settings, BirthRateVariation)},
        {"MaxParticles", EParameterType::I32, offsetof(Settings, MaxParticles)},
    };
    Settings generation;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &generation, name);
    }

    // A negative budget becomes 0; storage grows to the budget (never shrinks here).
    void resetGeneration() override {
        generation.MaxParticles = std::max(generation.MaxParticles, 0);
        const int reserved = static_cast<int>(this->particles.capacity());
        if (generation.MaxParticles > reserved) {
            PSManager::getInstance().reserveStorage(*this, generation.MaxParticles - reserved);
            this->particles.reserve(static_cast<std::size_t>(generation.MaxParticles));
        }
    }

    // The births of this update are appended and the first answered; *count is their number as the emitter
    // divides by it, which may exceed the records added when the storage is full.
    static int32_t truncatedBirths(float value) {
        if (std::isnan(value)) {
            return 0;
        }
        return value >= 2147483520.0f ? INT32_MAX : value <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(value);
    }

    Particle* generateParticles(int* count) override {
        auto& particles = this->particles;
        const float r = drawRandom(this->getRandomSeed());
        const float dt = this->time - this->previousTime;
        const float steady = generation.birthAccumulator + generation.BirthRate * dt;
        const float varied = generation.BirthRateVariation * dt * (2.0f * r - 1.0f);
        // Rates come from data: each part is truncated within the integer range and their sum held to it.
        const int births = static_cast<int>(std::clamp<int64_t>(int64_t{truncatedBirths(steady)} + truncatedBirths(varied),
                                                                INT32_MIN, INT32_MAX));
        generation.birthAccumulator = steady + varied - static_cast<float>(births);
        if (births < 1) {
            *count = 0;
            return particles.data() + particles.size();
        }
        const int live = static_cast<int>(particles.size());
        const int wanted = static_cast<int>(std::min<int64_t>(int64_t{live} + births, INT32_MAX));
        const int max = generation.MaxParticles;
        const int allowed = max == 0 || max >= wanted ? wanted : max;
        if (particles.capacity() == 0) {
            PSManager::getInstance().reserveStorage(*this, max);
        }
        particles.resize(static_cast<std::size_t>(std::min(allowed, static_cast<int>(particles.capacity()))));
        const int first = std::min(live, allowed);
        *count = allowed - first;
        return particles.data() + std::min(first, static_cast<int>(particles.size()));
    }
};

} // namespace vantor::ps
