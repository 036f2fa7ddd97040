#pragma once

// GNPS and P particle-system descriptions and the node instances that place them (kinds 9 and 8), for scene
// databases written at test time and for the sample bundle.

#include "tools/bdae/CBdaeWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The orientation block of a description: mesh systems read the up vector and the alignment switches, billboard
// systems the orientation kind and axes (laid out over the same bytes).
struct SGNPSOrientationSource {
    std::string meshNode; // mesh systems: "#" is prepended; the node's first instance gives the geometry
    std::array<float, 3> upVector{0, 0, 0};
    uint8_t alignUpToVelocity = 1;
    uint8_t keepAlignUpToVelocity = 1;
    // Billboards (written only when the up vector is zero).
    uint8_t present = 0;
    uint8_t kind = 0;
    uint8_t axesLocal = 0;
    uint8_t axisAGiven = 0;
    uint8_t axisBGiven = 0;
    std::array<float, 3> axisA{0, 0, 0};
    std::array<float, 3> axisB{0, 0, 0};
};

// One GNPS description: every setting at its byte. The defaults give a small fountain of quads.
struct SGNPSSystemSource {
    std::string uid;
    std::string name;
    uint8_t applyNodeScale = 0;
    int32_t emitterType = 0;
    std::array<float, 3> emitterSizes{0.1f, 0.1f, 0.1f};
    float birthRate = 10.0f;
    float birthRateVariation = 0.0f;
    int32_t maxParticles = 100;
    float life = 1.0f;
    float lifeVariation = 0.0f;
    int32_t flags = 0; // bit 0 mesh particles, bit 1 the node's space
    bool orientation = false;
    SGNPSOrientationSource orientationBlock{};
    std::array<float, 3> targetSize{1, 1, 1};
    std::array<float, 3> sizeVariation{0, 0, 0};
    std::array<float, 3> sizeScale{1, 1, 1};
    uint8_t sizeVariationUniform = 0;
    uint8_t sizeScaleOverLife = 0;
    float speed = 0.0f;
    float speedVariation = 0.0f;
    float speedScale = 1.0f;
    uint8_t speedScaleOverLife = 0;
    std::array<float, 3> direction{0, 1, 0};
    std::array<float, 3> directionVariation{0, 0, 0};
    uint8_t startAngleType = 0;
    uint8_t spinKeepAlignedToMotion = 0;
    float spinPhase = 0.0f;
    float spinPhaseVariation = 0.0f;
    float spinTime = 0.0f;
    float spinVariation = 0.0f;
    float spinScale = 1.0f;
    uint8_t spinScaleOverLife = 0;
    uint8_t spinAxisType = 0;
    uint8_t spinAxisInLocalSpace = 0;
    std::array<float, 3> spinAxis{0, 0, 1};
    std::array<float, 3> spinAxisVariation{0, 0, 0};
    std::array<float, 3> spinPivotPoint{0, 0, 0};
    int8_t flipU = 0;
    int8_t flipV = 0;
    float motionRandom = 0.0f;
    float motionRandomVariation = 0.0f;
    float motionRandomScale = 1.0f;
    float motionRandomChangeTime = 1.0f;
    float motionRandomRandomness = 0.0f;
    uint8_t motionRandomScaleOverLife = 0;
    uint8_t textureSubDiviseH = 1;
    uint8_t textureSubDiviseV = 1;
    uint8_t textureSubDiviseRandomPick = 0;
    float fadeInStart = 0.0f;
    float fadeInEnd = 0.0f;
    // Particles farther from the camera than the fade-out end are not drawn.
    float fadeOutStart = 1000.0f;
    float fadeOutEnd = 1000.0f;
    float diffuseColorAnimLength = 0.0f;
    float textureTranformAnimLength = 0.0f;
};

// One P description: every setting at its byte. The defaults give a small fountain of quads. The direction is
// written by kind (0 none, 1 direction and spread, 2 spread only, any other kind no block); the spin axis block
// is written for every type (read for type 1).
struct SPSystemSource {
    std::string uid;
    int32_t emitterType = 0;
    std::array<float, 3> emitterSizes{0.1f, 0.1f, 0.1f};
    int32_t maxParticles = 100;
    float birthRate = 10.0f;
    float life = 1.0f;
    float lifeVariation = 0.0f;
    float targetSize = 1.0f;
    float sizeVariation = 0.0f;
    float sizeGrowthTime = 0.0f;
    float sizeFadeTime = 0.0f;
    float speed = 0.0f;
    float speedVariation = 0.0f;
    int32_t directionKind = 1;
    std::array<float, 3> direction{0, 1, 0};
    float directionVariation = 0.0f;
    int32_t kind = 0;     // 2: mesh particles of the geometry of meshNode
    std::string meshNode; // "#" is prepended; the node's first instance gives the geometry
    float animOffset = 0.0f;
    float animOffsetVariation = 0.0f;
    int32_t keyMappingType = 0;
    float animLength = 0.0f;
    float animLengthVariation = 0.0f;
    float animScaleMultiplier = 0.0f; // 0 reads as 1
    float animScaleMultiplierVariation = 0.0f;
    float spinTime = 0.0f;
    float spinVariation = 0.0f;
    float spinPhase = 0.0f;
    float spinPhaseVariation = 0.0f;
    int32_t spinAxisType = 0;
    std::array<float, 3> spinAxis{0, 0, 1};
    float spinAxisVariation = 0.0f;
};

// A kind-9 (or kind-8) instance: the description's UID, the force nodes' UIDs ("#" is prepended to each) and the
// material bindings ({material id, material index}).
struct SGNPSInstanceSource {
    std::string system;
    std::vector<std::string> forces;
    std::vector<std::pair<std::string, int32_t>> materials;
};

// The root's GNPS description table.
void AddGNPSSystems(CBdaeWriter& writer, const std::vector<SGNPSSystemSource>& systems);
// The root's P description table.
void AddPSystems(CBdaeWriter& writer, const std::vector<SPSystemSource>& systems);
// The instance data of a kind-9 or kind-8 instance.
CBdaeWriter::TRecord<vantor::collada::SParticleSystemInstance> AddGNPSInstance(CBdaeWriter& writer,
                                                                               const SGNPSInstanceSource& instance);

} // namespace tools
