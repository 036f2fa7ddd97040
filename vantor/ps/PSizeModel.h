#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"

#include <cstddef>

namespace vantor::ps {

// How large P particles are: a full size of TargetSize with a relative spread (one draw per newborn), grown
// linearly from 0 over SizeGrowthTime seconds and shrunk to 0 over the last SizeFadeTime seconds of life; a
// particle both growing and fading takes the fade.
template <class Particle> class PSizeModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float TargetSize = 1.0f;
        float SizeVariation = 0.0f;
        float SizeGrowthTime = 0.0f; // 0 or less: born full size
        float SizeFadeTime = 0.0f;   // 0 or less: no shrink
    };
    static constexpr SParameterInfo kParameters[] = {
        {"TargetSize", EParameterType::F32, offsetof(Settings, TargetSize)},
        {"SizeVariation", EParameterType::F32, offsetof(Settings, SizeVariation)},
        {"SizeGrowthTime", EParameterType::F32, offsetof(Settings, SizeGrowthTime)},
        {"SizeFadeTime", EParameterType::F32, offsetof(Settings, SizeFadeTime)},
    };
    Settings size;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &size, name);
    }

    void resetSize() override {}
    void initSize(Particle* first, Particle* last) override {
        const float spread = size.TargetSize * size.SizeVariation;
        for (Particle* particle = first; particle != last; ++particle) {
            const float r = drawRandom(this->getRandomSeed());
            const float full = size.TargetSize + spread * r - 0.5f * spread;
            particle->baseSize = full;
            particle->size = size.SizeGrowthTime > 0.0f ? 0.0f : full;
        }
    }
    void updateSize(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            particle->size = sizeAt(particle->baseSize, particle->age, particle->life);
        }
    }

    // The size of a particle of that full size at that age and life.
    float sizeAt(float full, float age, float lifetime) const {
        float result = full;
        if (size.SizeGrowthTime > 0.0f && age < size.SizeGrowthTime) {
            result = full * (age / size.SizeGrowthTime);
        }
        const float left = lifetime - age;
        if (size.SizeFadeTime > 0.0f && left < size.SizeFadeTime) {
            result = full * (left / size.SizeFadeTime);
        }
        return result;
    }
};

} // namespace vantor::ps
