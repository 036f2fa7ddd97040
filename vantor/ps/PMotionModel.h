#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PVectorMath.h"

#include <cstddef>

namespace vantor::ps {

// How P particles move: each newborn leaves along Direction, spread by DirectionVariation and turned by the
// world matrix (in local space too), at Speed spread by SpeedVariation; a Direction of exactly zero gives each
// newborn a random direction, which the world matrix does not turn. Each update moves particles along their
// velocity.
template <class Particle> class PMotionModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        core::vector3df Direction;
        float DirectionVariation = 0.0f; // each of three angles uniform in ±90° × this
        float Speed = 0.0f;
        float SpeedVariation = 0.0f; // relative to Speed
    };
    static constexpr SParameterInfo kParameters[] = {
        {"Direction", EParameterType::VECTOR3, offsetof(Settings, Direction)},
        {"DirectionVariation", EParameterType::F32, offsetof(Settings, DirectionVariation)},
        {"Speed", EParameterType::F32, offsetof(Settings, Speed)},
        {"SpeedVariation", EParameterType::F32, offsetof(Settings, SpeedVariation)},
    };
    Settings motion;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &motion, name);
    }

    float getSpeedScale(const Particle& /*particle*/, int /*index*/) override { return 1.0f; }
    void resetMotion() override {}
    void initMotion(Particle* first, Particle* last) override {
        int32_t* random = this->getRandomSeed();
        const core::matrix4 world = this->getWorldMatrix() != nullptr ? *this->getWorldMatrix() : core::matrix4();
        const float spread = motion.Speed * motion.SpeedVariation;
        const bool randomDirection = motion.Direction == core::vector3df();
        for (Particle* particle = first; particle != last; ++particle) {
            float speedSpread = 0.0f;
            if (spread != 0.0f) {
                speedSpread = spread * drawRandom(random) - 0.5f * spread;
            }
            core::vector3df direction;
            if (randomDirection) {
                direction = randomUnitVector(random);
            } else {
                direction = spreadVector(motion.Direction, motion.DirectionVariation, random);
                direction = normalisedOrZero(rotateRowVector(world, direction));
            }
            particle->velocity = direction * (motion.Speed + speedSpread);
        }
    }
    void updateMotion(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            particle->position += particle->velocity * this->timeStep;
        }
    }
};

} // namespace vantor::ps
