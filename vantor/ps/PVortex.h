#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PForceParameters.h"

#include <cmath>

namespace vantor::ps {

// A whirl around the force's Z axis, added to the velocities: a drop along the axis, a push along the
// tangent within osRange of the axis, and a pull toward the axis within omRange. Terms that would divide by
// zero (a particle on the axis, no tangential speed, no angular velocity) are left out, so no particle ever
// gets an infinite or undefined velocity.
class PVortex {
public:
    using Parameters = SVortexParameters;
    static constexpr int32_t kPriority = 0;

    explicit PVortex(const Parameters& /*parameters*/) {}
    void restart() {}

    template <class Particle>
    void apply(const Parameters& parameters, Particle* first, Particle* last, IParticleContext<Particle>& context) {
        const core::matrix4& matrix = *parameters.matrix;
        const float dt = context.timeStep;
        const core::vector3df axis = forceAxis(matrix);
        const core::vector3df centre = matrix.getTranslation();
        const core::vector3df drop = axis * (parameters.axialDrop * (1.0f - parameters.adDamping) * dt);
        const float omega = parameters.omAngularVelocity;
        for (Particle* particle = first; particle != last; ++particle) {
            core::vector3df& velocity = particle->velocity;
            velocity += drop;
            const core::vector3df toCentre = centre - particle->position;
            core::vector3df tangent = parameters.clockwise ? axis.crossProduct(toCentre) : toCentre.crossProduct(axis);
            tangent.normalize();
            // Points from the particle toward the axis.
            core::vector3df inward = parameters.clockwise ? tangent.crossProduct(axis) : axis.crossProduct(tangent);
            inward.normalize();
            const float distance = toCentre.dotProduct(inward);
            if (distance <= parameters.osRange) {
                velocity += tangent * (velocity.dotProduct(tangent) * parameters.orbitalSpeed * dt);
            }
            if (distance <= parameters.omRange) {
                float acceleration = 0.0f;
                if (parameters.orbitalMotionType != 0) {
                    if (distance != 0.0f) {
                        const core::vector3df across = velocity - axis * velocity.dotProduct(axis);
                        acceleration = across.getLengthSQ() / distance;
                    }
                } else {
                    const float tangentialSpeed = std::fabs(velocity.dotProduct(tangent));
                    if (tangentialSpeed != 0.0f && omega != 0.0f) {
                        acceleration = omega * omega / (tangentialSpeed / omega);
                    }
                    acceleration -= velocity.dotProduct(inward);
                }
                velocity += inward * (acceleration * dt);
            }
        }
    }
};

} // namespace vantor::ps
