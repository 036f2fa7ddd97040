#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"

#include <cstddef>

namespace vantor::ps {

// How long particles live: Life seconds spread over LifeVariation in total; the newborns of one update are
// staggered over its time step, and each update ages every particle and removes the dead ones (age reached
// life, or below 0) keeping the survivors' order.
template <class Particle> class GNPSLifeModel : public virtual IParticleContext<Particle> {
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
        const float count = static_cast<float>(last - first);
        const float dt = this->time - this->previousTime;
        int index = 0;
        for (Particle* particle = first; particle != last; ++particle, ++index) {
            particle->life = life.Life + life.LifeVariation * (drawRandom(this->getRandomSeed()) - 0.5f);
            particle->age = dt * (static_cast<float>(index) / count);
        }
    }
    void updateLife(Particle* first, Particle* last) override {
        Particle* kept = first;
        for (Particle* particle = first; particle != last; ++particle) {
            particle->age += this->timeStep;
            if (particle->age < particle->life && particle->age >= 0.0f) {
                if (kept != particle) {
                    *kept = *particle;
                }
                ++kept;
            }
        }
        // Records after the run follow the survivors.
        auto& particles = this->particles;
        Particle* end = particles.data() + particles.size();
        for (Particle* particle = last; particle != end; ++particle, ++kept) {
            *kept = *particle;
        }
        particles.resize(static_cast<std::size_t>(kept - particles.data()));
    }
};

} // namespace vantor::ps
