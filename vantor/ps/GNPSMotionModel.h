/*
 * Gives newborn particles a velocity and a wander direction, then moves live particles by both.
 * initMotion writes the starting values into the particles and updateMotion turns them into
 * changes of position, so a batch passes through the first before the second. Settings lie in one
 * block reached by name through an offset table, while the time step, random state, world matrix
 * and animation database come from the shared context. updateMotion also leaves its speed factors
 * in the context, where later callers of getSpeedScale in the same update find them.
 */
#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PTrackSampler.h"
#include "vantor/ps/PVectorMath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vantor::ps {

inline core::vector3df scaledPerAxis(const core::vector3df& v, const core::vector3df& scale) {
    return {v.X * scale.X, v.Y * scale.Y, v.Z * scale.Z};
}

// How particles move: each newborn leaves along Direction (turned by the world matrix unless the system is in
// local space, random when Direction and its variation are all zero) at Speed; each update moves it along its
// velocity scaled by SpeedScale or its track, and along a wander direction that turns by MotionRandomRandomness
// each time the particle's age crosses a multiple of MotionRandomChangeTime.
template <class Particle> class GNPSMotionModel : public virtual IParticleContext<Particle> {
public:
    // kParameters addresses this block by type and offset, so a new field needs a row of the
    // matching type there to be reachable by name.
    struct Settings {
        core::vector3df Direction;
        core::vector3df DirectionVariation;
        float Speed = 0.0f;
        float SpeedVariation = 0.0f;
        float SpeedScale = 0.0f;
        const void* SpeedScaleTrack = nullptr;
        int32_t SpeedScaleOverLife = 1;
        float MotionRandom = 0.0f;
        float MotionRandomVariation = 0.0f;
        float MotionRandomChangeTime = 0.0f;
        const void* MotionRandomChangeTimeTrack = nullptr;
        int32_t MotionRandomChangeTimeOverLife = 1;
        float MotionRandomRandomness = 0.0f;
        const void* MotionRandomRandomnessTrack = nullptr;
        int32_t MotionRandomRandomnessOverLife = 1;
        float MotionRandomScale = 1.0f;
        const void* MotionRandomScaleTrack = nullptr;
        int32_t MotionRandomScaleOverLife = 1;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"Direction", EParameterType::VECTOR3, offsetof(Settings, Direction)},
        {"DirectionVariation", EParameterType::VECTOR3, offsetof(Settings, DirectionVariation)},
        {"Speed", EParameterType::F32, offsetof(Settings, Speed)},
        {"SpeedVariation", EParameterType::F32, offsetof(Settings, SpeedVariation)},
        {"SpeedScale", EParameterType::F32, offsetof(Settings, SpeedScale)},
        {"SpeedScaleTrack", EParameterType::POINTER, offsetof(Settings, SpeedScaleTrack)},
        {"SpeedScaleOverLife", EParameterType::I32, offsetof(Settings, SpeedScaleOverLife)},
        {"MotionRandom", EParameterType::F32, offsetof(Settings, MotionRandom)},
        {"MotionRandomVariation", EParameterType::F32, offsetof(Settings, MotionRandomVariation)},
        {"MotionRandomChangeTime", EParameterType::F32, offsetof(Settings, MotionRandomChangeTime)},
        {"MotionRandomChangeTimeTrack", EParameterType::POINTER, offsetof(Settings, MotionRandomChangeTimeTrack)},
        {"MotionRandomChangeTimeOverLife", EParameterType::I32, offsetof(Settings, MotionRandomChangeTimeOverLife)},
        {"MotionRandomRandomness", EParameterType::F32, offsetof(Settings, MotionRandomRandomness)},
        {"MotionRandomRandomnessTrack", EParameterType::POINTER, offsetof(Settings, MotionRandomRandomnessTrack)},
        {"MotionRandomRandomnessOverLife", EParameterType::I32, offsetof(Settings, MotionRandomRandomnessOverLife)},
        {"MotionRandomScale", EParameterType::F32, offsetof(Settings, MotionRandomScale)},
        {"MotionRandomScaleTrack", EParameterType::POINTER, offsetof(Settings, MotionRandomScaleTrack)},
        {"MotionRandomScaleOverLife", EParameterType::I32, offsetof(Settings, MotionRandomScaleOverLife)},
    };
    // Read afresh on each call: a new Direction or Speed reaches later newborns only, while a new
    // SpeedScale or MotionRandomScale acts on live particles at the next update.
    Settings motion;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &motion, name);
    }

    // The particle's speed factor of this update: the track at age / life, else SpeedScale; kept in the
    // update's per-particle values once computed.
    float getSpeedScale(const Particle& particle, int index) override {
        // The value is stored under index, so a caller must count particles from the start of the
        // update's range as updateMotion does, or it gets another particle's factor.
        return this->cachedSpeedScale(index, [this, &particle] {
            PTrackSampler sampler(this->animationDatabase);
            return valueOverLife(sampler, motion.SpeedScaleTrack, motion.SpeedScaleOverLife, motion.SpeedScale,
                                 particle);
        });
    }

    void resetMotion() override {}
    void initMotion(Particle* first, Particle* last) override {
        int32_t* random = this->getRandomSeed();
        // One draw for the whole batch, so all newborns of this call share the same wander
        // strength: MotionRandom 2, variation 1 and a draw of 0.75 give 2.5.
        const float batchStrength = motion.MotionRandomVariation * (2.0f * drawRandom(random) - 1.0f);
        const core::matrix4* world = this->localSpace ? nullptr : this->getWorldMatrix();
        const bool randomDirection =
            motion.Direction == core::vector3df() && motion.DirectionVariation == core::vector3df();
        for (Particle* particle = first; particle != last; ++particle) {
            const float speedSpread =
                motion.SpeedVariation != 0.0f ? motion.SpeedVariation * (2.0f * drawRandom(random) - 1.0f) : 0.0f;
            core::vector3df direction;
            if (randomDirection) {
                direction = centredDraws(random);
            } else {
                // Separate statements fix the order of the draws; as arguments of one constructor
                // call their order would be unspecified, and the same seed could give different
                // directions.
                const float rx = drawRandom(random);
                const float ry = drawRandom(random);
                const float rz = drawRandom(random);
                direction = motion.Direction + core::vector3df(motion.DirectionVariation.X * (2.0f * rx - 1.0f),
                                                               motion.DirectionVariation.Y * (2.0f * ry - 1.0f),
                                                               motion.DirectionVariation.Z * (2.0f * rz - 1.0f));
                if (world != nullptr) {
                    direction = rotateRowVector(*world, direction);
                }
            }
            particle->direction = normalisedOrZero(direction);
            particle->velocity = particle->direction * (motion.Speed + speedSpread);
            // The unit direction is not scaled, so with uneven axes the velocity is no longer
            // parallel to it: direction (0.6, 0.8, 0) at speed 10 with node scale (2, 1, 1) gives
            // velocity (12, 8, 0).
            if (this->applyNodeScale) {
                particle->velocity = scaledPerAxis(particle->velocity, this->nodeScale);
            }
            particle->randomStrength = motion.MotionRandom + batchStrength;
            // Kept at its drawn length until the first change in updateMotion normalises it.
            particle->randomDirection = centredDraws(random);
        }
    }
    void updateMotion(Particle* first, Particle* last) override {
        const float dt = this->timeStep;
        int32_t* random = this->getRandomSeed();
        PTrackSampler sampler(this->animationDatabase);
        int index = 0;
        for (Particle* particle = first; particle != last; ++particle, ++index) {
            particle->position += particle->velocity * (dt * getSpeedScale(*particle, index));
            const float changeTime =
                valueOverLife(sampler, motion.MotionRandomChangeTimeTrack, motion.MotionRandomChangeTimeOverLife,
                              motion.MotionRandomChangeTime, *particle);
            // The test looks back from age by dt, so age must already include this step.
            if (crossedChange(particle->age, dt, changeTime)) {
                const float randomness =
                    valueOverLife(sampler, motion.MotionRandomRandomnessTrack, motion.MotionRandomRandomnessOverLife,
                                  motion.MotionRandomRandomness, *particle);
                // The randomness weighs the fresh draws against the old direction: 0 keeps the
                // heading, a large value nearly replaces it.
                particle->randomDirection =
                    normalisedOrZero(particle->randomDirection + centredDraws(random) * randomness);
            }
            const float scale = valueOverLife(sampler, motion.MotionRandomScaleTrack, motion.MotionRandomScaleOverLife,
                                              motion.MotionRandomScale, *particle);
            // The wander moves the position but leaves velocity alone, so the spin model's motion
            // angle does not see it. Strength 2, scale 0.5 and dt 0.1 add 0.1 times
            // randomDirection.
            particle->position += particle->randomDirection * (particle->randomStrength * scale * dt);
        }
        // Set only after the loop has stored the factors; set earlier, getSpeedScale would read
        // values not yet written for this update.
        this->setValuesCached(true);
    }

    // Whether an age that grew by dt to age crossed a multiple of changeTime. A change time that is not
    // positive (or a quotient out of the integer range) never changes the wander direction.
    static bool crossedChange(float age, float dt, float changeTime) {
        if (!(changeTime > 0.0f)) {
            return false;
        }
        const float now = age / changeTime;
        const float before = (age - dt) / changeTime;
        constexpr float kIntRange = 2147483648.0f;
        // Converting a float outside the int32_t range is undefined behaviour, so such quotients
        // are refused first; written as a negation, the test refuses NaN too.
        if (!(std::fabs(now) < kIntRange && std::fabs(before) < kIntRange)) {
            return false;
        }
        // Age 1.05, dt 0.1 and change time 0.5 give 2.1 and 1.9, cut to 2 and 1: a change. Several
        // multiples passed in one step still count as one change. Truncation towards zero keeps a
        // slightly negative earlier age from counting as a crossing at 0.
        return static_cast<int32_t>(now) != static_cast<int32_t>(before);
    }

private:
    // Three draws, each less 0.5.
    static core::vector3df centredDraws(int32_t* random) {
        const float x = drawRandom(random) - 0.5f;
        const float y = drawRandom(random) - 0.5f;
        const float z = drawRandom(random) - 0.5f;
        return {x, y, z};
    }
    float valueOverLife(PTrackSampler& sampler, const void* track, int32_t overLife, float fallback,
                        const Particle& particle) {
        // The fallback stands when usesTrack turns the track down. Otherwise the track is read at
        // the fraction of life gone, for example 0.25 at age 0.5 of a life of 2.
        float value = fallback;
        if (usesTrack(overLife, track)) {
            sampler.sampleOverLife(track, particle.age / particle.life, value);
        }
        return value;
    }
};

} // namespace vantor::ps
