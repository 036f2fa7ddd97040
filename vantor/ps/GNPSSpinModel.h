/*
 * Gives each newborn a start angle, spin rate, pivot and axis, and then turns it on each update.
 * initSpin reads the particle's velocity, size and baseSize, so the motion and size models must
 * have filled these for the batch first. Updates follow one of two paths: the angle is either
 * rebuilt from the motion on screen plus a stored offset, or advanced by the scaled rate. Particle
 * angles are in radians, rates in degrees per second.
 */
#pragma once

#include "vantor/ps/GNPSMotionModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace vantor::ps {

// The angle of a velocity on screen, in radians: its direction in the view plane of viewMatrix (whose
// translation does not count) measured from the screen's up axis, negative unless it points right. A velocity
// with no part in the view plane has angle 0.
inline float motionAngleOnScreen(const core::matrix4& viewMatrix, const core::vector3df& velocity) {
    const core::matrix4& m = viewMatrix;
    // Row vector times the upper 3×3 part; elements 12 to 14, the translation, are left out.
    const float x = velocity.X * m[0] + velocity.Y * m[4] + velocity.Z * m[8];
    const float y = velocity.X * m[1] + velocity.Y * m[5] + velocity.Z * m[9];
    const float length = std::sqrt(x * x + y * y);
    // Guards the division below and, being negated, also catches NaN.
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    // Rounding can push y / length just past 1, where acos gives NaN, hence the clamp. Components
    // (3, 4) give acos(0.8), about 0.64, and (-3, 4) give -0.64; straight down, (0, -1), gives -π.
    const float angle = std::acos(std::clamp(y / length, -1.0f, 1.0f));
    return x > 0.0f ? angle : -angle;
}

// The rotation of particles' billboards in the view plane: a start angle (random, from SpinPhase, or along the
// motion on screen), a rate of SpinTime degrees per second scaled by SpinScale or its track, or an angle kept
// aligned with the motion; a pivot that follows the size, and a spin axis from its per-axis spread.
template <class Particle> class GNPSSpinModel : public virtual IParticleContext<Particle> {
public:
    enum EStartAngle : int32_t { ESA_RANDOM = 0, ESA_PHASE = 1, ESA_MOTION = 2 };

    struct Settings {
        float SpinTime = 0.0f;
        float SpinVariation = 0.0f;
        float SpinPhase = 0.0f;
        float SpinPhaseVariation = 0.0f;
        core::vector3df SpinAxis; // kept for the data set; no model reads it
        core::vector3df SpinAxisVariation;
        int32_t StartAngleType = ESA_RANDOM;
        int32_t SpinKeepAlignedToMotion = 0;
        core::matrix4 ViewRotMatrix; // the camera's view, written by the owner before each update
        core::vector3df SpinPivotPoint;
        float SpinScale = 0.0f;
        const void* SpinScaleTrack = nullptr;
        int32_t SpinScaleOverLife = 1;
        int32_t SpinAxisInLocalSpace = 0;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"SpinTime", EParameterType::F32, offsetof(Settings, SpinTime)},
        {"SpinVariation", EParameterType::F32, offsetof(Settings, SpinVariation)},
        {"SpinPhase", EParameterType::F32, offsetof(Settings, SpinPhase)},
        {"SpinPhaseVariation", EParameterType::F32, offsetof(Settings, SpinPhaseVariation)},
        {"SpinAxis", EParameterType::VECTOR3, offsetof(Settings, SpinAxis)},
        {"SpinAxisVariation", EParameterType::VECTOR3, offsetof(Settings, SpinAxisVariation)},
        {"StartAngleType", EParameterType::I32, offsetof(Settings, StartAngleType)},
        {"SpinKeepAlignedToMotion", EParameterType::I32, offsetof(Settings, SpinKeepAlignedToMotion)},
        {"ViewRotMatrix", EParameterType::MATRIX4, offsetof(Settings, ViewRotMatrix)},
        {"SpinPivotPoint", EParameterType::VECTOR3, offsetof(Settings, SpinPivotPoint)},
        {"SpinScale", EParameterType::F32, offsetof(Settings, SpinScale)},
        {"SpinScaleTrack", EParameterType::POINTER, offsetof(Settings, SpinScaleTrack)},
        {"SpinScaleOverLife", EParameterType::I32, offsetof(Settings, SpinScaleOverLife)},
        {"SpinAxisInLocalSpace", EParameterType::I32, offsetof(Settings, SpinAxisInLocalSpace)},
    };
    Settings spin;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &spin, name);
    }
    bool isSpinAxisInLocalSpace() override { return spin.SpinAxisInLocalSpace > 0; }

    void resetSpin() override {}
    void initSpin(Particle* first, Particle* last) override {
        constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
        int32_t* random = this->getRandomSeed();
        for (Particle* particle = first; particle != last; ++particle) {
            // The draw is skipped when the variation is 0, so the settings decide how many numbers
            // a particle takes from the shared random state.
            const float rateSpread =
                spin.SpinVariation != 0.0f ? spin.SpinVariation * (2.0f * drawRandom(random) - 1.0f) : 0.0f;
            // Kept without SpinScale so that each update can apply the current scale afresh: a
            // base rate of 90 with scale 0.5 turns at 45 degrees per second.
            particle->baseSpinRate = spin.SpinTime + rateSpread;
            particle->spinRate = particle->baseSpinRate * spin.SpinScale;
            particle->spinPivot = pivotOf(*particle);
            const float phaseSpread =
                spin.SpinPhaseVariation != 0.0f ? spin.SpinPhaseVariation * (2.0f * drawRandom(random) - 1.0f) : 0.0f;
            const float phase = (spin.SpinPhase + phaseSpread) / 180.0f * std::numbers::pi_v<float>;
            bool alignable = true;
            switch (spin.StartAngleType) {
            case ESA_RANDOM:
                particle->spinAngle = std::fmod(drawRandom(random) * kTwoPi, kTwoPi);
                break;
            case ESA_PHASE:
                particle->spinAngle = std::fmod(phase, kTwoPi);
                break;
            case ESA_MOTION:
                particle->spinAngle = std::fmod(screenAngle(*particle) + phase, kTwoPi);
                // The offset holds the phase alone, since updateSpin adds the screen angle of the
                // moment to it; with velocity and view unchanged the particle points the same way
                // as at birth. Clearing alignable keeps the block below from replacing this
                // offset.
                particle->spinAngleOffset = std::fmod(phase, kTwoPi);
                alignable = false;
                break;
            // An unknown type leaves spinAngle as the particle already had it.
            default:
                break;
            }
            if (alignable && spin.SpinKeepAlignedToMotion >= 1) {
                particle->spinAngleOffset = particle->spinAngle + screenAngle(*particle);
            }
            // Drawn even when the variation is zero, so SpinAxisVariation has no effect on the
            // random sequence.
            const float ax = drawRandom(random);
            const float ay = drawRandom(random);
            const float az = drawRandom(random);
            core::vector3df axis = normalisedOrZero({spin.SpinAxisVariation.X * (2.0f * ax - 1.0f),
                                                     spin.SpinAxisVariation.Y * (2.0f * ay - 1.0f),
                                                     spin.SpinAxisVariation.Z * (2.0f * az - 1.0f)});
            // A null world matrix stands for the identity, so there is nothing to turn. Unlike
            // initMotion, this does not consult localSpace.
            if (spin.SpinAxisInLocalSpace != 0 && this->getWorldMatrix() != nullptr) {
                axis = rotateRowVector(*this->getWorldMatrix(), axis);
            }
            particle->spinAxis = axis;
        }
    }
    void updateSpin(Particle* first, Particle* last) override {
        constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
        const float dt = this->timeStep;
        const bool aligned = spin.SpinKeepAlignedToMotion >= 1;
        const bool tracked = usesTrack(spin.SpinScaleOverLife, spin.SpinScaleTrack);
        PTrackSampler sampler(this->animationDatabase);
        for (Particle* particle = first; particle != last; ++particle) {
            // Recomputed on both paths because the size may have changed; updateSize has to run
            // first for the pivot to match this step's size.
            particle->spinPivot = pivotOf(*particle);
            if (aligned) {
                // The angle follows the motion here and not the rate or its track, so spinRate
                // keeps its earlier value.
                particle->spinAngle = std::fmod(screenAngle(*particle) + particle->spinAngleOffset, kTwoPi);
                continue;
            }
            float scale = spin.SpinScale;
            if (tracked) {
                sampler.sampleOverLife(spin.SpinScaleTrack, particle->age / particle->life, scale);
            }
            particle->spinRate = scale * particle->baseSpinRate;
            if (particle->spinRate != 0.0f) {
                // Base rate 90 and scale 2 give 180 degrees per second, which with dt 0.1 adds
                // about 0.314 radians. The sum is not wrapped here, so the angle can go beyond a
                // full turn.
                particle->spinAngle += particle->spinRate / 180.0f * std::numbers::pi_v<float> * dt;
            }
        }
    }

private:
    float screenAngle(const Particle& particle) const {
        return motionAngleOnScreen(spin.ViewRotMatrix, particle.velocity);
    }
    // SpinPivotPoint × size / baseSize per axis; 0 on an axis of base size 0.
    core::vector3df pivotOf(const Particle& particle) const {
        const auto axis = [](float pivot, float size, float baseSize) {
            // The pivot grows with the particle and so stays at the same relative place: pivot
            // 0.5, size 3 and base size 2 give 0.75. The test avoids a division by 0.
            return baseSize != 0.0f ? pivot * (size / baseSize) : 0.0f;
        };
        return {axis(spin.SpinPivotPoint.X, particle.size.X, particle.baseSize.X),
                axis(spin.SpinPivotPoint.Y, particle.size.Y, particle.baseSize.Y),
                axis(spin.SpinPivotPoint.Z, particle.size.Z, particle.baseSize.Z)};
    }
};

} // namespace vantor::ps
