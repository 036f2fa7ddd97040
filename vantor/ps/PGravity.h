#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PForceParameters.h"

#include <cmath>

namespace vantor::ps {

// A constant pull added to the velocities: along the force's Z axis (type 0), fading with the distance from
// the plane through the force when decay > 0, or toward the force's position (any other type), fading with
// the distance to it.
class PGravity {
public:
    using Parameters = SGravityParameters;
    static constexpr int32_t kPriority = 0;

    explicit PGravity(const Parameters& /*parameters*/) {}
    void restart() {}

    template <class Particle>
    void apply(const Parameters& parameters, Particle* first, Particle* last, IParticleContext<Particle>& context) {
        const core::matrix4& matrix = *parameters.matrix;
        const float pull = parameters.strength * 1000.0f;
        const float decay = parameters.decay;
        const float dt = context.timeStep;
        const core::vector3df axis = forceAxis(matrix);
        const core::vector3df centre = matrix.getTranslation();
        for (Particle* particle = first; particle != last; ++particle) {
            core::vector3df direction = axis;
            float magnitude = pull;
            if (parameters.type == 0) {
                if (decay > 0.0f) {
                    magnitude = pull * std::exp(-decay * std::fabs(axis.dotProduct(particle->position - centre)));
                }
            } else {
                const core::vector3df toCentre = centre - particle->position;
                const float distance = toCentre.getLength();
                if (distance == 0.0f) {
                    continue;
                }
                direction = toCentre / distance;
                if (decay > 0.0f) {
                    magnitude = pull * std::exp(-decay * distance);
                }
            }
            particle->velocity += direction * (magnitude * dt);
        }
    }
};

} // namespace vantor::ps
