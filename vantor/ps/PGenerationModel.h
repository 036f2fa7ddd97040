#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PSManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vantor::ps {

// How many P particles are born each update: BirthRate per second, the fraction of a particle carried to the
// next update, and at most MaxParticles live particles (0: no cap). The storage for MaxParticles records is
// reserved once, through the manager's budget, at the first birth.
template <class Particle> class PGenerationModel : public virtual IParticleContext<Particle> {
public:
    // The largest reservation asked of the storage; a larger MaxParticles grows the storage on demand.
    static constexpr int32_t kLargestReservation = 42949672;

    struct Settings {
        float BirthRate = 1.0f;
        int32_t MaxParticles = 1;
        float lastTimeStep = 0.0f;   // the span of the last generateParticles
        float birthRemainder = 0.0f; // births not yet emitted, below one
    };
    static constexpr SParameterInfo kParameters[] = {
        {"BirthRate", EParameterType::F32, offsetof(Settings, BirthRate)},
        {"MaxParticles", EParameterType::I32, offsetof(Settings, MaxParticles)},
    };
    Settings generation;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &generation, name);
    }

    void resetGeneration() override {
        generation.birthRemainder = 0.0f;
        this->particles.clear();
    }

    // Appends this update's newborns and answers the first; *count is their number. A cap lowered under the
    // live count gives no births (the live particles stay until they die).
    Particle* generateParticles(int* count) override {
        auto& particles = this->particles;
        const float dt = this->time - this->previousTime;
        generation.lastTimeStep = dt;
        const float due = dt * generation.BirthRate + generation.birthRemainder;
        // A rate from data may give any float: births beyond the integer range are not counted.
        const float births = due < 2147483520.0f ? std::trunc(due) : 2147483520.0f;
        generation.birthRemainder = due - births;
        const int64_t live = static_cast<int64_t>(particles.size());
        if (!(births >= 1.0f)) {
            *count = 0;
            return particles.data() + particles.size();
        }
        int64_t wanted = live + static_cast<int64_t>(births);
        const int32_t max = generation.MaxParticles;
        if (max != 0 && wanted > max) {
            wanted = std::max<int64_t>(max, live);
        }
        if (particles.capacity() == 0) {
            PSManager::getInstance().reserveStorage(*this, std::min(max, kLargestReservation));
        }
        particles.resize(static_cast<std::size_t>(wanted));
        *count = static_cast<int>(wanted - live);
        return particles.data() + live;
    }
};

} // namespace vantor::ps
