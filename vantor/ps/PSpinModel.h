/*
 * Gives each newborn particle a turn period, a start angle and an axis, then advances the angle on
 * every update from the period stored in the particle. Settings are read at birth only, so a later
 * change reaches new particles and leaves living ones as they are. The random draws share the
 * system's seed, so their number and order decide what later draws return.
 */
#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PVectorMath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vantor::ps {

// How P particles turn: a period of SpinTime seconds per turn and a start angle of SpinPhase radians, each with
// a relative spread, about an axis picked by SpinAxisType (0 random, 2 the initial velocity, any other value
// SpinAxis), spread by SpinAxisVariation unless random. The angle is wrapped at birth only.
template <class Particle> class PSpinModel : public virtual IParticleContext<Particle> {
public:
    static constexpr float kFullTurn = 6.2831855f;
    static constexpr int32_t kRandomAxis = 0;
    static constexpr int32_t kVelocityAxis = 2;

    struct Settings {
        float SpinTime = 0.0f; // 0: no spin
        float SpinVariation = 0.0f;
        float SpinPhase = 0.0f;
        float SpinPhaseVariation = 0.0f;
        core::vector3df SpinAxis;
        float SpinAxisVariation = 0.0f;
        int32_t SpinAxisType = kRandomAxis;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"SpinTime", EParameterType::F32, offsetof(Settings, SpinTime)},
        {"SpinVariation", EParameterType::F32, offsetof(Settings, SpinVariation)},
        {"SpinPhase", EParameterType::F32, offsetof(Settings, SpinPhase)},
        {"SpinPhaseVariation", EParameterType::F32, offsetof(Settings, SpinPhaseVariation)},
        {"SpinAxis", EParameterType::VECTOR3, offsetof(Settings, SpinAxis)},
        {"SpinAxisVariation", EParameterType::F32, offsetof(Settings, SpinAxisVariation)},
        {"SpinAxisType", EParameterType::I32, offsetof(Settings, SpinAxisType)},
    };
    Settings spin;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &spin, name);
    }

    void resetSpin() override {}
    // With SpinAxisType 2 the particle's velocity must already be set when this runs, since it is
    // read here as the axis.
    void initSpin(Particle* first, Particle* last) override {
        int32_t* random = this->getRandomSeed();
        // The spread is relative: SpinTime 2 with SpinVariation 0.5 gives 1, and a draw of 0.75
        // then makes the period 2.25. A setting of 0 has no spread whatever its variation.
        const float timeSpread = spin.SpinTime * spin.SpinVariation;
        const float phaseSpread = spin.SpinPhase * spin.SpinPhaseVariation;
        for (Particle* particle = first; particle != last; ++particle) {
            float t = 0.0f;
            // Without a spread no draw is taken, so turning a variation on or off shifts the
            // random sequence for everything after it.
            if (timeSpread != 0.0f) {
                t = timeSpread * (drawRandom(random) - 0.5f);
            }
            particle->spinTime = spin.SpinTime + t;
            float u = 0.0f;
            if (phaseSpread != 0.0f) {
                u = phaseSpread * (drawRandom(random) - 0.5f);
            }
            // fmod keeps the sign: a start angle of -7 becomes about -0.717, not a positive angle.
            particle->spinAngle = std::fmod(spin.SpinPhase + u, kFullTurn);
            core::vector3df axis;
            if (spin.SpinAxisType == kRandomAxis) {
                axis = randomUnitVector(random);
            } else {
                axis = spin.SpinAxisType == kVelocityAxis ? particle->velocity : spin.SpinAxis;
                axis = spreadVector(axis, spin.SpinAxisVariation, random);
            }
            particle->spinAxis = normalisedOrZero(axis);
        }
    }
    void updateSpin(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            // A period of 0 means no spin and would divide by zero. A negative one turns the other
            // way; a period of 2 with a step of 0.5 adds a quarter turn.
            if (particle->spinTime != 0.0f) {
                particle->spinAngle += (kFullTurn / particle->spinTime) * this->timeStep;
            }
        }
    }
};

} // namespace vantor::ps
