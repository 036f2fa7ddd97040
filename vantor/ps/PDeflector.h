#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PForceParameters.h"
#include "vantor/ps/PRandom.h"

#include <cmath>

namespace vantor::ps {

// A rectangle in the plane through the force's position with normal Z, width × |X| by length × |Y|, that
// bounces the particles crossing it during the step. Particles take their speed factor from the system's
// motion (getSpeedScale), which also keeps it for the motion model; a particle whose factor is 0 does not move
// and never collides.
class PDeflector {
public:
    using Parameters = SDeflectorParameters;
    static constexpr int32_t kPriority = 1;

    // The transform copy starts as the node's transform.
    explicit PDeflector(const Parameters& parameters) : m_previousTransform(*parameters.matrix) {}
    void restart() {}

    template <class Particle>
    void apply(const Parameters& parameters, Particle* first, Particle* last, IParticleContext<Particle>& context) {
        const core::matrix4& matrix = *parameters.matrix;
        const float dt = context.timeStep;
        const core::vector3df normal = forceAxis(matrix);
        const core::vector3df centre = matrix.getTranslation();
        const core::vector3df axisX(matrix[0], matrix[1], matrix[2]);
        const core::vector3df axisY(matrix[4], matrix[5], matrix[6]);
        const float halfWidth = axisX.getLength() * parameters.width * 0.5f;
        const float halfLength = axisY.getLength() * parameters.length * 0.5f;
        int index = 0;
        for (Particle* particle = first; particle != last; ++particle, ++index) {
            const float speedScale = context.getSpeedScale(*particle, index);
            const core::vector3df moving = particle->velocity * speedScale;
            const core::vector3df step = moving * dt;
            const float approach = normal.dotProduct(step);
            if (approach == 0.0f || speedScale == 0.0f || halfWidth == 0.0f || halfLength == 0.0f) {
                continue;
            }
            const float t = normal.dotProduct(centre - particle->position) / approach;
            if (!(t > 0.0f && t <= 1.0f)) {
                continue;
            }
            const core::vector3df hit = particle->position + step * t;
            const core::vector3df offset = hit - centre;
            const float cx = offset.dotProduct(axisX) / halfWidth;
            const float cy = offset.dotProduct(-axisY) / halfLength;
            if (cx < -1.0f || cx > 1.0f || cy < -1.0f || cy > 1.0f) {
                continue;
            }
            core::vector3df bounced = bounce(parameters, moving, normal, t, dt, context.getRandomSeed());
            if (parameters.inheritVelocity > 0.0f) {
                const core::vector3df previousHit =
                    m_previousTransform.getTranslation() +
                    core::vector3df(m_previousTransform[0], m_previousTransform[1], m_previousTransform[2]) *
                        offset.dotProduct(axisX) +
                    core::vector3df(m_previousTransform[4], m_previousTransform[5], m_previousTransform[6]) *
                        offset.dotProduct(axisY);
                bounced += (hit - previousHit) * parameters.inheritVelocity;
            }
            particle->position = hit + normal * 0.3f;
            particle->velocity = bounced / speedScale;
        }
        m_previousTransform = matrix;
        context.setValuesCached(true);
    }

private:
    // The velocity after the bounce of a particle moving at moving that hit the plane at fraction t of the step:
    // the normal part reflected and scaled by the bounce, the tangential part slowed by friction, then turned
    // at random by chaos (and kept in front of the plane).
    static core::vector3df bounce(const Parameters& parameters, const core::vector3df& moving,
                                  const core::vector3df& normal, float t, float dt, int32_t* randomState) {
        float bounceFactor = parameters.bounce;
        if (parameters.bounce * parameters.variation != 0.0f) {
            bounceFactor += parameters.bounce * parameters.variation * (drawRandom(randomState) - 0.5f);
        }
        const float normalSpeed = normal.dotProduct(moving);
        const core::vector3df tangential = moving - normal * normalSpeed;
        const float reflected = -normalSpeed * bounceFactor;
        const float friction = parameters.friction;
        float keep = 1.0f - friction;
        if (friction == 0.0f) {
            keep = 1.0f;
        } else if (friction == 1.0f) {
            keep = 0.0f;
        } else {
            const float slide = tangential.getLength();
            if (reflected < 0.07f * slide) {
                const float decay = std::pow(1.0f - friction, (1.0f - t) * dt);
                if (reflected >= 0.035f * slide) {
                    const float sigma = reflected / (0.035f * slide) - 1.0f;
                    keep = (1.0f - friction) * sigma + (1.0f - sigma) * decay;
                } else {
                    keep = decay;
                }
            }
        }
        core::vector3df result = normal * reflected + tangential * keep;
        if (parameters.chaos > 0.0f) {
            constexpr float degreesToRadians = 3.1415927f / 180.0f;
            const float a0 = (drawRandom(randomState) - 0.5f) * parameters.chaos * 180.0f * degreesToRadians;
            const float a1 = (drawRandom(randomState) - 0.5f) * parameters.chaos * 180.0f * degreesToRadians;
            const float a2 = (drawRandom(randomState) - 0.5f) * parameters.chaos * 180.0f * degreesToRadians;
            const float x1 = result.X * std::cos(a0) - result.Y * std::sin(a0);
            const float y1 = result.X * std::sin(a0) + result.Y * std::cos(a0);
            const float y2 = y1 * std::cos(a1) - result.Z * std::sin(a1);
            const float z1 = y1 * std::sin(a1) + result.Z * std::cos(a1);
            const float x2 = x1 * std::cos(a2) - z1 * std::sin(a2);
            const float z2 = x1 * std::sin(a2) + z1 * std::cos(a2);
            result.set(x2, y2, z2);
            const float facing = result.dotProduct(normal);
            if (facing < 0.0f) {
                result -= normal * (2.0f * facing);
            }
        }
        return result;
    }

    core::matrix4 m_previousTransform;
};

} // namespace vantor::ps
