#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"

#include <cstddef>

namespace vantor::ps {

// How long P particles live: Life seconds spread over LifeVariation in total, one draw per newborn whether or
// not a variation is set. A life shorter than the update's step but longer than a quarter of it is raised to
// one and a half steps, so that the particle is drawn at least once; a shorter one dies in the same update.
// Ageing only: the system's update removes the dead.
template <class Particle> class PLifeModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float Life = 0.0f;
        float LifeVariation = 0.0f;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"Life", EParameterType::F32, offsetof(Settings, Life)},
        {"LifeVariation", EParameterType::F32, offsetof(Settings, LifeVariation)},
    };
    Settings life;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &life, name);
    }

    void resetLife() override {}
    void initLife(Particle* first, Particle* last) override {
        const float step = this->timeStep;
        for (Particle* particle = first; particle != last; ++particle) {
            const float r = drawRandom(this->getRandomSeed());
            particle->age = 0.0f;
            particle->life = life.Life + (life.LifeVariation * -0.5f + life.LifeVariation * r);
            if (particle->life < step && step < 4.0f * particle->life) {
                particle->life = 1.5f * step;
            }
        }
    }
    void updateLife(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            particle->age += this->timeStep;
        }
    }
};

} // namespace vantor::ps
