#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PTrackSampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

namespace vantor::ps {

// The look of particles: a tint with Visibility as alpha (or a random opaque colour) at birth, a tile of a
// texture cut into TextureSubDiviseH × TextureSubDiviseV tiles picked in turn or at random, u and v flips, and
// over life a diffuse-colour track and a texture-transform track, each looping over its length in seconds or
// running once over the life.
template <class Particle> class GNPSColorModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        const void* TextureTransformTrack = nullptr;
        float TextureTranformAnimLength = 0.0f;
        const void* DiffuseColorTrack = nullptr;
        float DiffuseColorAnimLength = 0.0f;
        uint32_t TintColor = 0xFFFFFFFFu;
        float Visibility = 1.0f;
        int32_t RandomColor = 0;
        int32_t TextureSubDiviseH = 1;
        int32_t TextureSubDiviseV = 1;
        int32_t TextureSubDiviseRandomPick = 0; // below 0: random tiles; else the next tile, counted on
        int32_t FlipU = 0;                      // above 0 always, below 0 at random
        int32_t FlipV = 0;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"TextureTransformTrack", EParameterType::POINTER, offsetof(Settings, TextureTransformTrack)},
        {"TextureTranformAnimLength", EParameterType::F32, offsetof(Settings, TextureTranformAnimLength)},
        {"DiffuseColorTrack", EParameterType::POINTER, offsetof(Settings, DiffuseColorTrack)},
        {"DiffuseColorAnimLength", EParameterType::F32, offsetof(Settings, DiffuseColorAnimLength)},
        {"TintColor", EParameterType::COLOR, offsetof(Settings, TintColor)},
        {"Visibility", EParameterType::F32, offsetof(Settings, Visibility)},
        {"RandomColor", EParameterType::I32, offsetof(Settings, RandomColor)},
        {"TextureSubDiviseH", EParameterType::I32, offsetof(Settings, TextureSubDiviseH)},
        {"TextureSubDiviseV", EParameterType::I32, offsetof(Settings, TextureSubDiviseV)},
        {"TextureSubDiviseRandomPick", EParameterType::I32, offsetof(Settings, TextureSubDiviseRandomPick)},
        {"FlipU", EParameterType::I32, offsetof(Settings, FlipU)},
        {"FlipV", EParameterType::I32, offsetof(Settings, FlipV)},
    };
    Settings color;

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &color, name);
    }
    bool hasColorTrack() override { return color.DiffuseColorTrack != nullptr; }

    void resetColor() override {}
    void initColor(Particle* first, Particle* last) override {
        int32_t* random = this->getRandomSeed();
        // A tile count of 0 counts as one tile on that axis.
        const int32_t columns = std::max(color.TextureSubDiviseH, 1);
        const int32_t rows = std::max(color.TextureSubDiviseV, 1);
        // Counts from data: their product is kept within the integer range.
        const auto tileCount = static_cast<int32_t>(std::min<int64_t>(int64_t{columns} * rows, INT32_MAX));
        for (Particle* particle = first; particle != last; ++particle) {
            if (columns > 1 || rows > 1) {
                setTile(*particle, nextTile(tileCount, random), columns, rows);
            }
            if (flips(color.FlipU, random)) {
                std::swap(particle->texRect[0], particle->texRect[2]);
            }
            if (flips(color.FlipV, random)) {
                std::swap(particle->texRect[1], particle->texRect[3]);
            }
            uint8_t bytes[4];
            if (color.RandomColor != 0) {
                for (int i = 0; i < 3; ++i) {
                    bytes[i] = static_cast<uint8_t>(static_cast<int>(drawRandom(random) * 255.0f));
                }
                bytes[3] = 255;
            } else {
                std::memcpy(bytes, &color.TintColor, sizeof bytes);
                bytes[3] = static_cast<uint8_t>(static_cast<int>(color.Visibility * 255.0f));
            }
            std::memcpy(&particle->color, bytes, sizeof bytes);
        }
    }
    void updateColor(Particle* first, Particle* last, const uint32_t* /*baseColor*/) override {
        if (color.TextureTransformTrack == nullptr && color.DiffuseColorTrack == nullptr) {
            return;
        }
        PTrackSampler sampler(this->animationDatabase);
        int32_t transformHint = 0;
        for (Particle* particle = first; particle != last; ++particle) {
            if (color.TextureTransformTrack != nullptr) {
                // Offset u, offset v, rotation in degrees, scale u, scale v.
                float transform[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
                sampler.sampleOverLife(color.TextureTransformTrack, timeOf(*particle, color.TextureTranformAnimLength),
                                       transform, &transformHint);
                setTextureMatrix(*particle, transform);
            }
            if (color.DiffuseColorTrack != nullptr) {
                sampler.sampleOverLife(color.DiffuseColorTrack, timeOf(*particle, color.DiffuseColorAnimLength),
                                       particle->color);
            }
        }
    }

private:
    int32_t nextTile(int32_t tileCount, int32_t* random) {
        if (color.TextureSubDiviseRandomPick < 0) {
            return static_cast<int32_t>(drawRandom(random) * static_cast<float>(tileCount));
        }
        const int32_t pick = color.TextureSubDiviseRandomPick;
        const int32_t tile = pick % tileCount;
        // The counter starts again from 0 at the top of its range rather than overflowing into the random picks.
        color.TextureSubDiviseRandomPick = pick == INT32_MAX ? 0 : pick + 1;
        return tile;
    }
    static void setTile(Particle& particle, int32_t tile, int32_t columns, int32_t rows) {
        const float width = 1.0f / static_cast<float>(columns);
        const float height = 1.0f / static_cast<float>(rows);
        const float column = static_cast<float>(tile % columns);
        const float row = static_cast<float>(tile / columns);
        particle.texRect[0] = width * column;
        particle.texRect[1] = height * row;
        particle.texRect[2] = (column + 1.0f) * width;
        particle.texRect[3] = (row + 1.0f) * height;
    }
    static bool flips(int32_t flip, int32_t* random) {
        if (flip > 0) {
            return true;
        }
        return flip < 0 && static_cast<int>(drawRandom(random) * 2.0f) != 0;
    }
    // The track time: the loop's fraction when the length is positive, else age / life.
    static float timeOf(const Particle& particle, float loopLength) {
        if (loopLength > 0.0f) {
            const float loops = particle.age / loopLength;
            return loops - std::trunc(loops);
        }
        return particle.age / particle.life;
    }
    static void setTextureMatrix(Particle& particle, const float (&transform)[5]) {
        const float angle = transform[2] / 180.0f * std::numbers::pi_v<float>;
        const float cosine = std::cos(angle);
        const float sine = std::sin(angle);
        const float scaleU = transform[3];
        const float scaleV = transform[4];
        particle.texMatrix[0] = scaleU * cosine;
        particle.texMatrix[1] = -scaleU * sine;
        particle.texMatrix[2] = transform[0];
        particle.texMatrix[3] = scaleV * sine;
        particle.texMatrix[4] = scaleV * cosine;
        particle.texMatrix[5] = transform[1];
    }
};

} // namespace vantor::ps
