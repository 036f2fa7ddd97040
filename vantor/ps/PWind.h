#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PForceParameters.h"
#include "vantor/ps/PRandom.h"

#include <cmath>

namespace vantor::ps {

// A displacement added to the positions (velocities stay): along the force's Z axis (type 0) or toward its
// position (type 1), fading with distance when decay > 0, shaken by turbulence. The turbulence draws from a
// stream of the force's own, restarted with its system, so that a windy system replays after a reset and the
// system's own random sequence is left untouched.
class PWind {
public:
    using Parameters = SWindParameters;
    static constexpr int32_t kPriority = 0;
    static constexpr int32_t kTurbulenceSeed = 0x1B873593;

    explicit PWind(const Parameters& /*parameters*/) {}
    void restart() { m_turbulenceState = kTurbulenceSeed; }

    template <class Particle>
    void apply(const Parameters& parameters, Particle* first, Particle* last, IParticleContext<Particle>& context) {
        if (parameters.type != 0 && parameters.type != 1) {
            return; // no direction is defined for other types
        }
        const core::matrix4& matrix = *parameters.matrix;
        const float push = parameters.strength * 1000.0f;
        const float decay = parameters.decay;
        const float dt = context.timeStep;
        const float shake = parameters.frequency * dt * parameters.turbulence;
        const core::vector3df axis = forceAxis(matrix);
        const core::vector3df centre = matrix.getTranslation();
        for (Particle* particle = first; particle != last; ++particle) {
            core::vector3df direction = axis;
            float magnitude = push;
            if (parameters.type == 0) {
                if (decay > 0.0f) {
                    magnitude = push * std::exp(-decay * std::fabs(axis.dotProduct(particle->position - centre)));
                }
            } else {
                direction = centre - particle->position;
                const float distance = direction.getLength();
                if (distance != 0.0f) {
                    direction = direction / distance;
                }
                if (decay > 0.0f) {
                    magnitude = push * std::exp(-decay * distance);
                }
            }
            core::vector3df offset = direction * magnitude;
            if (parameters.turbulence > 0.0f) {
                offset.X += drawRandom(&m_turbulenceState) * shake;
                offset.Y += drawRandom(&m_turbulenceState) * shake;
                offset.Z += drawRandom(&m_turbulenceState) * shake;
            }
            particle->position += offset * dt;
        }
    }

private:
    int32_t m_turbulenceState = kTurbulenceSeed;
};

} // namespace vantor::ps
