/*
 * Sets a size for each newborn and, when a size track is in use, recomputes it during life.
 * initSize stores the size before SizeScale as baseSize, which updateSize reads on each step
 * without changing it, so scaling does not pile up from step to step. Without a track the size
 * given at birth stays.
 */
#pragma once

#include "vantor/ps/GNPSMotionModel.h"

#include <cstddef>
#include <cstdint>

namespace vantor::ps {

// The size of particles: TargetSize at birth with a symmetric spread per axis (or one amount, the x spread, on
// every axis when SizeVariationUniform is set), times the node scale when asked and SizeScale; over life the
// size is the size-scale track × that base size when the track is used.
template <class Particle> class GNPSSizeModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        core::vector3df TargetSize{1.0f, 1.0f, 1.0f};
        core::vector3df SizeVariation;
        int32_t SizeVariationUniform = 0;
        core::vector3df SizeScale{1.0f, 1.0f, 1.0f};
        const void* SizeScaleTrack = nullptr;
        int32_t SizeScaleOverLife = 1;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"TargetSize", EParameterType::VECTOR3, offsetof(Settings, TargetSize)},
        {"SizeVariation", EParameterType::VECTOR3, offsetof(Settings, SizeVariation)},
        {"SizeVariationUniform", EParameterType::I32, offsetof(Settings, SizeVariationUniform)},
        {"SizeScale", EParameterType::VECTOR3, offsetof(Settings, SizeScale)},
        {"SizeScaleTrack", EParameterType::POINTER, offsetof(Settings, SizeScaleTrack)},
        {"SizeScaleOverLife", EParameterType::I32, offsetof(Settings, SizeScaleOverLife)},
    };
    Settings size;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &size, name);
    }

    void resetSize() override {}
    void initSize(Particle* first, Particle* last) override {
        int32_t* random = this->getRandomSeed();
        for (Particle* particle = first; particle != last; ++particle) {
            core::vector3df spread;
            // The uniform case takes one draw per particle instead of three, so switching it also
            // shifts the numbers that later draws from the shared random state receive. TargetSize
            // 2, variation 0.5 and a draw of 0.75 give 2.25 on an axis.
            if (size.SizeVariationUniform != 0) {
                const float amount = size.SizeVariation.X * (2.0f * drawRandom(random) - 1.0f);
                spread.set(amount, amount, amount);
            } else {
                const float rx = drawRandom(random);
                const float ry = drawRandom(random);
                const float rz = drawRandom(random);
                spread.set(size.SizeVariation.X * (2.0f * rx - 1.0f), size.SizeVariation.Y * (2.0f * ry - 1.0f),
                           size.SizeVariation.Z * (2.0f * rz - 1.0f));
            }
            particle->baseSize = size.TargetSize + spread;
            // The node scale is baked in at birth, so a later change of nodeScale reaches only new
            // particles.
            if (this->applyNodeScale) {
                particle->baseSize = scaledPerAxis(particle->baseSize, this->nodeScale);
            }
            particle->size = scaledPerAxis(particle->baseSize, size.SizeScale);
        }
    }
    void updateSize(Particle* first, Particle* last) override {
        if (!usesTrack(size.SizeScaleOverLife, size.SizeScaleTrack)) {
            return;
        }
        PTrackSampler sampler(this->animationDatabase);
        for (Particle* particle = first; particle != last; ++particle) {
            float scale[3] = {0.0f, 0.0f, 0.0f};
            // The track takes the place of SizeScale and does not multiply it: base size 2 with
            // SizeScale 3 is 6 at birth, and a track value of 0.5 then makes it 1. When sampling
            // answers false the previous size stays.
            if (sampler.sampleOverLife(size.SizeScaleTrack, particle->age / particle->life, scale)) {
                particle->size = scaledPerAxis(particle->baseSize, core::vector3df(scale[0], scale[1], scale[2]));
            }
        }
    }
};

} // namespace vantor::ps
