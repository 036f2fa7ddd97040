#pragma once

#include "tools/bdae/MeshDatabase.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <string>
#include <vector>

namespace tools {

// The courtyard's particle effects, in view of the player start, drawn from the zone's own scene database:
// - kSampleColumnParticles, a GNPS system (kind-9 instance) left of the corridor's opening: plain-orange billboards
//   rising from a small box on the platform along the left wall, pulled back down by a gravity force node and pushed
//   right by a wind force node;
// - kSampleSparksParticles, a P system (kind-8 instance) right of the opening: plain-cyan sparks rising above the
//   eye, whose material's colour channel turns them violet over their life.
// Both draw with the particle effect (EMaterialShading::Particle), no texture, light or fog.
constexpr const char* kSampleColumnParticles = "column";
constexpr const char* kSampleSparksParticles = "sparks";
// The column's orange keeps its green above half its red (no red of a humanoid's suit).
constexpr float kSampleColumnColor[4] = {1.0f, 0.55f, 0.0f, 1.0f};
// The sparks' colour at birth and at the end of their life, red, green, blue, alpha bytes.
constexpr uint8_t kSampleSparksBirthColor[4] = {0, 255, 255, 255};
// Violet, not pure magenta, which a person reads as a texture gone missing.
constexpr uint8_t kSampleSparksDeathColor[4] = {180, 60, 255, 255};

// Adds the two effects to a scene: their materials, descriptions, force entries, the nodes holding the instances
// and the sparks' colour channel (the scene's animation).
void AddSampleCourtyardEffects(SMeshDatabaseSource& scene);

// Where each effect's particles can be, in world space: every quad of every particle of its system lies inside at
// frame lengths up to 1/30 s (worked out from the emitter's box, the speed, life, forces and the quads' size), for
// tests that project it.
struct SSampleEffectBox {
    std::string uid;
    vantor::core::aabbox3df box;
};
std::vector<SSampleEffectBox> SampleCourtyardEffectBoxes();

// The player's view at the start, before anything moves it: the eye, kSamplePlayerEyeHeight above the start's
// feet, looking along +y with +z up, and the game camera's horizontal field of view (the vertical one is that
// times the screen's height over its width) and near plane.
struct SSampleStartCamera {
    vantor::core::vector3df eye;
    vantor::core::vector3df look;
    vantor::core::vector3df up;
    float horizontalFovDegrees = 0.0f;
    float zNear = 0.0f;
};
SSampleStartCamera SampleStartCamera();
// The game camera's horizontal field of view, in degrees.
constexpr float kSampleViewFieldDegrees = 70.0f;

} // namespace tools
