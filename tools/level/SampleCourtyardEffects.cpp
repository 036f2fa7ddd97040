#include "tools/level/SampleCourtyardEffects.h"

#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools {

namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

// The forces' strengths are read as thousandths: 1 is a pull of 1000 units a second per second.
constexpr float kForceUnit = 1000.0f;

// The frame lengths the boxes hold for: one step more of a particle's motion than its life, at 1/30 s.
constexpr float kLongestFrame = 1.0f / 30.0f;

// The column: a 0.3 square on the platform along the courtyard's left wall (its top 1 above the floor), 0.1 deep,
// sending quads of 0.15 straight up at 2 units a second for 1.5 s, gravity taking 0.8 a second per second off
// their climb and the wind carrying them 0.3 a second to the right (+x). Seen from the start it stands left of the
// view, over the horizon but for its foot, so that the walk into the courtyard carries it out of the view's left
// and upper edges, away from the thumb's controls.
struct SColumn {
    vector3df at{-4.4f, 8.0f, 1.0f}; // from the player start's feet
    float width = 0.3f;
    float depth = 0.1f;
    float birthRate = 20.0f;
    int32_t maxParticles = 64;
    float life = 1.5f;
    float speed = 2.0f;
    float size = 0.15f;
    float gravity = 0.8f;
    float wind = 0.3f;
};
constexpr SColumn kColumn{};

// The sparks: a 0.3 square 2.3 above the floor before the far wall right of the corridor, sending sparks of 0.1 up
// at 0.9 units a second, spread by up to 0.12 of a right angle about each axis, for 1.2 s: above the eye, clear of the
// view's centre when the player turns to that wall.
struct SSparks {
    vector3df at{3.2f, 8.5f, 2.3f};
    float width = 0.3f;
    float depth = 0.1f;
    float birthRate = 16.0f;
    int32_t maxParticles = 64;
    float life = 1.2f;
    float speed = 0.9f;
    float spread = 0.12f;
    float size = 0.1f;
};
constexpr SSparks kSparks{};

vector3df Origin() {
    return {kSampleStartX, 0.0f, kSampleFloorZ};
}

std::array<float, 3> Array(const vector3df& v) {
    return {v.X, v.Y, v.Z};
}

SNodeSource EffectNode(const std::string& id, const vector3df& position) {
    SNodeSource node;
    node.id = id;
    node.position = Array(Origin() + position);
    return node;
}

void AddColumn(SMeshDatabaseSource& scene) {
    const auto material = static_cast<int32_t>(scene.materials.size());
    SMaterialSource orange;
    orange.id = "column-orange";
    orange.diffuseColor = {kSampleColumnColor[0], kSampleColumnColor[1], kSampleColumnColor[2], kSampleColumnColor[3]};
    orange.shading = EMaterialShading::Particle;
    scene.materials.push_back(orange);

    SGNPSSystemSource column;
    column.uid = kSampleColumnParticles;
    column.name = kSampleColumnParticles;
    column.emitterType = 0;
    // A box: depth (z), width (x), height (y).
    column.emitterSizes = {kColumn.depth, kColumn.width, kColumn.width};
    column.birthRate = kColumn.birthRate;
    column.maxParticles = kColumn.maxParticles;
    column.life = kColumn.life;
    column.targetSize = {kColumn.size, kColumn.size, kColumn.size};
    column.speed = kColumn.speed;
    column.direction = {0, 0, 1};
    scene.particleSystems.push_back(column);

    // Gravity pulls along its node's z axis: a negative strength pulls down. The wind pushes along its node's z
    // axis, which a quarter turn about y lays along +x.
    scene.forces.push_back({"column-gravity",
                            "column-gravity",
                            vantor::collada::SForceField::kGravity,
                            false,
                            {-kColumn.gravity / kForceUnit, 0.0f}});
    scene.forces.push_back({"column-wind",
                            "column-wind",
                            vantor::collada::SForceField::kWind,
                            false,
                            {kColumn.wind / kForceUnit, 0.0f, 0.0f, 0.0f, 1.0f}});
    SNodeSource gravity = EffectNode("column-gravity-node", kColumn.at);
    gravity.forces = {"column-gravity"};
    SNodeSource wind = EffectNode("column-wind-node", kColumn.at);
    const float half = std::numbers::sqrt2_v<float> / 2.0f;
    wind.rotation = {0.0f, half, 0.0f, half};
    wind.forces = {"column-wind"};
    SNodeSource emitter = EffectNode("column-emitter", kColumn.at);
    emitter.particleSystems = {{kSampleColumnParticles, {gravity.id, wind.id}, {{orange.id, material}}}};
    scene.nodes.push_back(gravity);
    scene.nodes.push_back(wind);
    scene.nodes.push_back(emitter);
}

void AddSparks(SMeshDatabaseSource& scene) {
    const auto material = static_cast<int32_t>(scene.materials.size());
    SMaterialSource cyan;
    cyan.id = "sparks-colour";
    cyan.diffuseColor = {kSampleSparksBirthColor[0] / 255.0f, kSampleSparksBirthColor[1] / 255.0f,
                         kSampleSparksBirthColor[2] / 255.0f, 1.0f};
    cyan.shading = EMaterialShading::Particle;
    scene.materials.push_back(cyan);

    SPSystemSource sparks;
    sparks.uid = kSampleSparksParticles;
    sparks.emitterType = 0;
    sparks.emitterSizes = {kSparks.depth, kSparks.width, kSparks.width};
    sparks.birthRate = kSparks.birthRate;
    sparks.maxParticles = kSparks.maxParticles;
    sparks.life = kSparks.life;
    sparks.targetSize = kSparks.size;
    sparks.speed = kSparks.speed;
    sparks.directionKind = 1;
    sparks.direction = {0, 0, 1};
    sparks.directionVariation = kSparks.spread;
    // The colour channel runs once over each spark's life.
    sparks.keyMappingType = 1;
    sparks.animLength = 1.0f;
    sparks.animScaleMultiplier = 1.0f;
    scene.pParticleSystems.push_back(sparks);

    SNodeSource emitter = EffectNode("sparks-emitter", kSparks.at);
    emitter.pParticleSystems = {{kSampleSparksParticles, {}, {{cyan.id, material}}}};
    scene.nodes.push_back(emitter);

    // The material's colour over the track's second: cyan at 0, violet at its end.
    SSamplerDescription keys;
    keys.channelType = 114;
    keys.times = {0, 1000};
    keys.elementKind = 1;
    keys.components = 4;
    keys.storage = EKeyStorage::Byte;
    for (const uint8_t* color : {kSampleSparksBirthColor, kSampleSparksDeathColor}) {
        keys.values.insert(keys.values.end(), color, color + 4);
    }
    STrackDescription track;
    track.name = "sparks-colour-over-life";
    track.target = cyan.id;
    track.parameter = "diffuseColor";
    track.samplers = {keys};
    scene.animation.wholeAnimation = {"sparks", 0, 1000};
    scene.animation.tracks.push_back(track);
}

// The box of particles born in a box of the width (x, y) and depth (z) at `at`, each quad `size` across, after
// moving up to `climb` up and `lateral` sideways each way, `drift` along +x.
aabbox3df EffectBox(const vector3df& at, float width, float depth, float size, float climb, float lateral,
                    float drift) {
    const vector3df centre = Origin() + at;
    const float reach = width * 0.5f + lateral + size;
    aabbox3df box(centre - vector3df(reach, reach, depth * 0.5f + size),
                  centre + vector3df(reach + drift, reach, depth * 0.5f + climb + size));
    return box;
}

} // namespace

void AddSampleCourtyardEffects(SMeshDatabaseSource& scene) {
    AddColumn(scene);
    AddSparks(scene);
}

std::vector<SSampleEffectBox> SampleCourtyardEffectBoxes() {
    // The column's highest point: where gravity stops its climb, or its climb at the end of its life.
    const float stop = kColumn.speed / kColumn.gravity;
    const float top = std::min(stop, kColumn.life);
    const float columnClimb = kColumn.speed * top - 0.5f * kColumn.gravity * top * top;
    const float longest = kColumn.life + kLongestFrame;
    const aabbox3df column = EffectBox(kColumn.at, kColumn.width, kColumn.depth, kColumn.size,
                                       columnClimb + kColumn.speed * kLongestFrame, 0.0f, kColumn.wind * longest);
    // The sparks leave at most this far from straight up: the spread's two tilting turns, each up to a right angle
    // times the spread.
    const float tilt = std::numbers::sqrt2_v<float> * std::numbers::pi_v<float> * 0.5f * kSparks.spread;
    const float travel = kSparks.speed * (kSparks.life + kLongestFrame);
    const aabbox3df sparks =
        EffectBox(kSparks.at, kSparks.width, kSparks.depth, kSparks.size, travel, travel * std::sin(tilt), 0.0f);
    return {{kSampleColumnParticles, column}, {kSampleSparksParticles, sparks}};
}

SSampleStartCamera SampleStartCamera() {
    SSampleStartCamera camera;
    camera.eye = Origin() + vector3df(0.0f, 0.0f, kSamplePlayerEyeHeight);
    camera.look = {0.0f, 1.0f, 0.0f};
    camera.up = {0.0f, 0.0f, 1.0f};
    camera.horizontalFovDegrees = kSampleViewFieldDegrees;
    camera.zNear = 0.1f;
    return camera;
}

} // namespace tools
