#pragma once

#include "Render/CThreeChannelCurve.h"
#include "lumet/IEmitterShape.h"
#include "lumet/IForceField.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumet {

// One parameter of an emitter's material: a texture (class 2) or a plain integer (type 1) or float (type 5)
// value; other types carry a word that is read and ignored.
struct SMaterialParameter {
    static constexpr int32_t kTextureClass = 2;
    static constexpr int32_t kIntegerType = 1;
    static constexpr int32_t kFloatType = 5;

    std::string name;
    int32_t parameterClass = 0;
    int32_t type = 0;
    std::string texture;
    int32_t intValue = 0;
    float floatValue = 0.0f;
};

// Texture coordinates of one frame; the third pair serves triangle particles only.
struct SParticleFrame {
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
};

struct SEmitterSound {
    std::string name;
    int32_t a = 0;
    int32_t b = 0;
    int32_t fadeIn = 0; // milliseconds
    bool loop = false;
};

// A curve over a particle's life: keys at increasing fractions of the life, N values each.
template <int N> struct SLifeCurveKeys {
    bool present = false;
    std::vector<float> times;
    std::vector<std::array<float, N>> values;
};

// One emitter of an effect as the effect library describes it, without anything of the renderer: the node
// that plays it builds its material, scene and particles from these values.
struct SEmitterDefinition {
    // Room the emitter has for frame records; a definition with more keeps the first ones.
    static constexpr int32_t kMaxFrames = 16;

    std::string name;
    std::string materialFile;
    std::string materialName;
    int32_t techniqueIndex = 0; // low 8 bits of the number, for the versions that store one
    std::string techniqueName;  // for the versions that name it
    std::string textureFile;    // the oldest versions' single texture
    int32_t screenTextureMask = 0;
    std::vector<SMaterialParameter> materialParameters;
    vantor::Ptr<IEmitterShape> shape;
    std::string attachedSceneFile;
    bool worldSpace = false;
    vantor::core::vector3df velocity;
    int32_t speedVariation = 0;
    int32_t rateMin = 0;
    int32_t rateMax = 0;
    int32_t durationMin = 0;
    int32_t durationMax = 0;
    int32_t repeatDelayMin = 0;
    int32_t repeatDelayMax = 0;
    int32_t startDelay = 0;
    int32_t spreadY = 0;
    int32_t spreadX = 0;
    int32_t spreadZ = 0;
    bool interpolateEmission = false;
    bool occlusionTest = false;
    int32_t renderType = 0;
    int32_t axisMode = 0;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float angleX = 0.0f;
    float angleY = 0.0f;
    float angleZ = 0.0f;
    int32_t sizeVariation = 0;
    uint8_t colorStart[4] = {}; // red, green, blue, alpha
    uint8_t colorEnd[4] = {};
    int32_t lifeMin = 0;
    int32_t lifeMax = 0;
    int32_t rotationMin = 0;
    int32_t rotationMax = 0;
    bool atlasGrid = false;
    uint8_t atlasColumns = 0;
    uint8_t atlasRows = 0;
    int32_t atlasCycle = 0;
    // The frames as the emitter keeps them (screen-copy and atlas coordinates applied), at most kMaxFrames.
    std::vector<SParticleFrame> frames;
    bool alignToMotion = false;
    int32_t renderingLayer = 0;
    std::string particleMeshFile;
    std::vector<SEmitterSound> sounds;
    SLifeCurveKeys<4> colorCurve;    // red, green, blue, alpha on the 0 to 255 scale
    SLifeCurveKeys<2> sizeCurve;     // width, height
    SLifeCurveKeys<3> velocityCurve; // units per millisecond
    std::vector<vantor::Ptr<IForceField>> forceFields;
    CThreeChannelCurve followCurve;

    // The particle records the emitter asks of the pool: RateMax x LifeMax / 1000, unsigned.
    uint32_t GetRequestedParticleCount() const {
        return static_cast<uint32_t>(rateMax) * static_cast<uint32_t>(lifeMax) / 1000u;
    }
};

// One effect of the library: its name and its emitters in order.
struct SEffectRecord {
    std::string name;
    std::vector<SEmitterDefinition> emitters;
};

} // namespace lumet
