#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PTrackSampler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vantor::ps {

// The look of P particles: without tracks, the system's base colour every update. With a diffuse-colour track
// or a texture-transform track, each newborn gets an offset into the animation (AnimOffset) and a length
// (DiffuseColorAnimLength), each with a relative spread, and each update samples the tracks at the particle's
// key time: its offset plus its age (mapping type other than 1), or plus the fraction of its life times its
// length and the scale multiplier (mapping type 1). The colour track's value replaces the base colour; the
// texture track's (u, v offsets, angle in radians, u, v scales) becomes the particle's texture matrix.
template <class Particle> class PColorModel : public virtual IParticleContext<Particle> {
public:
    static constexpr int32_t kLifeMapping = 1;

    struct Settings {
        const void* TextureTransformTrack = nullptr;
        const void* DiffuseColorTrack = nullptr;
        int32_t DiffuseColorAnimKeyMappingType = 0;
        float AnimOffset = 0.0f;
        float AnimOffsetVariation = 0.0f;
        float DiffuseColorAnimLength = 0.0f;
        float DiffuseColorAnimLengthVariation = 0.0f;
        float DiffuseColorAnimScaleMultiplier = 0.0f;
        float DiffuseColorAnimScaleMultiplierVariation = 0.0f; // kept for the scene data; not read
    };
    static constexpr SParameterInfo kParameters[] = {
        {"TextureTransformTrack", EParameterType::POINTER, offsetof(Settings, TextureTransformTrack)},
        {"DiffuseColorTrack", EParameterType::POINTER, offsetof(Settings, DiffuseColorTrack)},
        {"DiffuseColorAnimKeyMappingType", EParameterType::I32, offsetof(Settings, DiffuseColorAnimKeyMappingType)},
        {"AnimOffset", EParameterType::F32, offsetof(Settings, AnimOffset)},
        {"AnimOffsetVariation", EParameterType::F32, offsetof(Settings, AnimOffsetVariation)},
        {"DiffuseColorAnimLength", EParameterType::F32, offsetof(Settings, DiffuseColorAnimLength)},
        {"DiffuseColorAnimLengthVariation", EParameterType::F32, offsetof(Settings, DiffuseColorAnimLengthVariation)},
        {"DiffuseColorAnimScaleMultiplier", EParameterType::F32, offsetof(Settings, DiffuseColorAnimScaleMultiplier)},
        {"DiffuseColorAnimScaleMultiplierVariation", EParameterType::F32,
         offsetof(Settings, DiffuseColorAnimScaleMultiplierVariation)},
    };
    Settings color;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &color, name);
    }
    bool hasColorTrack() override { return color.DiffuseColorTrack != nullptr; }
    bool hasTracks() const { return color.TextureTransformTrack != nullptr || color.DiffuseColorTrack != nullptr; }

    void resetColor() override {}
    void initColor(Particle* first, Particle* last) override {
        if (!hasTracks()) {
            return;
        }
        int32_t* random = this->getRandomSeed();
        const float offsetSpread = color.AnimOffset * color.AnimOffsetVariation;
        const float lengthSpread = color.DiffuseColorAnimLength * color.DiffuseColorAnimLengthVariation;
        for (Particle* particle = first; particle != last; ++particle) {
            particle->colorAnimOffset = color.AnimOffset;
            if (offsetSpread != 0.0f) {
                particle->colorAnimOffset += offsetSpread * -0.5f + offsetSpread * drawRandom(random);
            }
            particle->colorAnimLength = color.DiffuseColorAnimLength;
            if (lengthSpread != 0.0f) {
                particle->colorAnimLength += lengthSpread * -0.5f + lengthSpread * drawRandom(random);
            }
        }
    }
    void updateColor(Particle* first, Particle* last, const uint32_t* baseColor) override {
        const uint32_t base = baseColor != nullptr ? *baseColor : 0xFFFFFFFFu;
        if (!hasTracks()) {
            for (Particle* particle = first; particle != last; ++particle) {
                particle->color = base;
            }
            return;
        }
        PTrackSampler sampler(this->animationDatabase);
        int32_t transformHint = 0;
        for (Particle* particle = first; particle != last; ++particle) {
            particle->color = base;
            const float ms = keyTime(*particle) * 1000.0f;
            if (color.TextureTransformTrack != nullptr) {
                float sample[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
                sampler.sampleAt(color.TextureTransformTrack, ms, sample, sizeof sample, transformHint, false);
                setTextureMatrix(*particle, sample);
            }
            if (color.DiffuseColorTrack != nullptr) {
                int32_t colorHint = keyHintAt(ms);
                sampler.sampleAt(color.DiffuseColorTrack, ms, &particle->color, sizeof particle->color, colorHint,
                                 true);
            }
        }
    }

    // The particle's key time in seconds.
    float keyTime(const Particle& particle) const {
        if (color.DiffuseColorAnimKeyMappingType == kLifeMapping) {
            return particle.colorAnimOffset +
                   ((particle.colorAnimLength * particle.age) / particle.life) * color.DiffuseColorAnimScaleMultiplier;
        }
        return particle.colorAnimOffset + particle.age;
    }
    // The key index of a time at 30 keys per second, where the colour track's key search starts; 0 for a time
    // outside the integer range.
    static int32_t keyHintAt(float ms) {
        const float keys = ms / kTrackMillisecondsPerFrame;
        return keys > -2147483648.0f && keys < 2147483648.0f ? static_cast<int32_t>(keys) : 0;
    }
    // (tu, tv, angle, su, sv) as the 2×3 texture matrix.
    static void setTextureMatrix(Particle& particle, const float (&sample)[5]) {
        const float s = std::sin(sample[2]);
        const float c = std::cos(sample[2]);
        particle.texMatrix[0] = sample[3] * c;
        particle.texMatrix[1] = -(s * sample[3]);
        particle.texMatrix[2] = sample[0];
        particle.texMatrix[3] = sample[4] * s;
        particle.texMatrix[4] = sample[4] * c;
        particle.texMatrix[5] = sample[1];
    }
};

} // namespace vantor::ps
