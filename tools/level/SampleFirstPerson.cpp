/*
 * Poses a first-person pistol by formula and bakes the poses into keyed tracks. Place turns a
 * clip's name and time into a position and Euler angles, SamplePistolPlacement makes the angles a
 * quaternion, and SamplePistolAnimation samples that for each clip, laying the clips one after
 * another on a single timeline. The meshes are built in code from boxes and a star, and
 * SamplePistolScene hangs them on two nodes. The node names, the clip names and the muzzle offset
 * tie the scene, the formulas and the tracks together, so a change to one has to be followed in
 * the others.
 */
#include "tools/level/SampleFirstPerson.h"

#include "tools/level/SamplePlayer.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools {

namespace {

using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = kPi / 180.0f;
constexpr int32_t kKeyStepMs = 50;
// Each clip starts on a whole multiple of this on the timeline: longer than every clip, on a frame of 30 a second.
constexpr int32_t kClipSpacingMs = 2000;

// The pistol node's place: position and Euler degrees (x pitches the muzzle up, y rolls, z turns it left).
struct SPlace {
    vector3df position;
    vector3df angles;
};

// Held at the hip, low on the right; aimed, in the middle with the sights below the eye's line (the target stays in
// sight above them); put away, below the view.
const SPlace kHip{{0.13f, 0.34f, -0.15f}, {0, 0, 4.0f}};
const SPlace kAimed{{0.0f, 0.4f, -0.085f}, {0, 0, 0}};
const SPlace kLowered{{0.13f, 0.25f, -0.45f}, {-40.0f, 0, 4.0f}};

// Blends straight from a at t 0 to b at t 1; the angles are mixed as plain degrees, before they
// become a quaternion.
SPlace Mix(const SPlace& a, const SPlace& b, float t) {
    return {a.position + (b.position - a.position) * t, a.angles + (b.angles - a.angles) * t};
}

// Eases in and out over 0..1.
float Smooth(float t) {
    // The clamp lets callers pass times outside 0..1, as the put-away and the reload do, and get a
    // held end pose. At 0.25 the result is 0.0625 * 2.5, about 0.156.
    const float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// A shot's kick: the gun jumps back and its muzzle up by 50 ms, then settles.
SPlace Recoil(const SPlace& rest, int32_t timeMs, int32_t lengthMs) {
    // Both branches give 1 at 50 ms, so the kick has no jump at its peak. The second runs only
    // past 50 ms, and with the time clamped to the length by SamplePistolPlacement its divisor is
    // then above zero.
    const float kick = timeMs <= 50 ? Smooth(static_cast<float>(timeMs) / 50.0f)
                                    : 1.0f - Smooth(static_cast<float>(timeMs - 50) / static_cast<float>(lengthMs - 50));
    return {rest.position + vector3df(0, -0.03f, 0.004f) * kick, rest.angles + vector3df(5.0f, 0, 0) * kick};
}

// Picks the pose by the clip's name, which must match the names in SamplePistolClips exactly. The
// length must be above zero, as the time is divided by it.
SPlace Place(const std::string& clip, int32_t timeMs, int32_t lengthMs) {
    const float u = static_cast<float>(timeMs) / static_cast<float>(lengthMs);
    // One full sine wave over the clip, back at zero at its end, so that a looped clip meets its
    // own start without a jump.
    const float cycle = std::sin(2.0f * kPi * u);
    if (clip == "Idle") {
        return {kHip.position + vector3df(0, 0, 0.004f * cycle), kHip.angles};
    }
    if (clip == "AimIdle") {
        return {kAimed.position + vector3df(0, 0, 0.0015f * cycle), kAimed.angles};
    }
    if (clip == "Walk") {
        // The sideways sway goes once right and once left in a clip, while the absolute value
        // lifts the gun twice, once for each step.
        return {kHip.position + vector3df(0.01f * cycle, 0, 0.012f * std::fabs(cycle)), kHip.angles};
    }
    if (clip == "Attack") {
        return Recoil(kHip, timeMs, lengthMs);
    }
    if (clip == "AimAttack") {
        return Recoil(kAimed, timeMs, lengthMs);
    }
    if (clip == "Aim") {
        return Mix(kHip, kAimed, Smooth(u));
    }
    if (clip == "UnAim") {
        return Mix(kAimed, kHip, Smooth(u));
    }
    if (clip == "GetUp") {
        return Mix(kLowered, kHip, Smooth(u));
    }
    if (clip == "GetDown" || clip == "PutAway" || clip == "Death") {
        // Putting away runs at double speed: a quarter of the way through the clip the gun is half
        // lowered, and from the middle on Smooth's clamp keeps it down.
        return Mix(kHip, kLowered, Smooth(clip == "PutAway" ? 2.0f * u : u));
    }
    if (clip == "DeathEnd") {
        return kLowered;
    }
    if (clip == "Reload") {
        // Down and rolled over for the magazine, held, and back up.
        const float dip = Smooth(u * 4.0f) * (1.0f - Smooth((u - 0.75f) * 4.0f));
        // The dip grows from 0 to 1 in the first quarter, stays at 1, and falls back in the last
        // quarter. At an eighth of the clip the first factor is 0.5 and the second still 1, so the
        // gun is half way down; at both ends it is at the hip.
        return {kHip.position + vector3df(-0.03f, -0.04f, -0.1f) * dip, kHip.angles + vector3df(-15.0f, 35.0f, 10.0f) * dip};
    }
    // A name that matches nothing above rests at the hip.
    return kHip;
}

// Appends a box of 24 corners, four to a face so that each face has a flat normal. Several boxes
// share one mesh and index list, so the indices count on from the corners already there. Each
// coordinate of low must be below that of high, or the faces turn inside out.
void AddBox(SMeshSource& mesh, std::vector<uint16_t>& indices, const vector3df& low, const vector3df& high,
            float regionStart) {
    const float box[6] = {low.X, low.Y, low.Z, high.X, high.Y, high.Z};
    for (int axis = 0; axis < 3; ++axis) {
        for (const bool top : {false, true}) {
            // Taking the other two axes in cyclic order makes u cross v point along +axis, for y
            // as well as for x and z. The winding below relies on it.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const auto first = static_cast<uint16_t>(mesh.positions.size() / 3);
            constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
            for (const auto& [s, t] : kCorners) {
                float point[3] = {};
                point[axis] = top ? box[axis + 3] : box[axis];
                point[u] = s > 0 ? box[u + 3] : box[u];
                point[v] = t > 0 ? box[v + 3] : box[v];
                mesh.positions.insert(mesh.positions.end(), {point[0], point[1], point[2]});
                float normal[3] = {};
                normal[axis] = top ? 1.0f : -1.0f;
                mesh.normals.insert(mesh.normals.end(), {normal[0], normal[1], normal[2]});
                // A face spans 0.29 of the texture's width: from 0.355 it ends at 0.645, clear of
                // the borders at one and two thirds, so filtering does not bring in a neighbour's
                // colour.
                mesh.texCoords.insert(mesh.texCoords.end(), {regionStart + 0.29f * s, 0.02f + 0.96f * t});
            }
            const auto index = [first](int corner) { return static_cast<uint16_t>(first + corner); };
            if (top) {
                indices.insert(indices.end(), {index(0), index(1), index(2), index(0), index(2), index(3)});
            } else {
                // The low face looks along -axis, so its triangles run the other way round.
                indices.insert(indices.end(), {index(0), index(2), index(1), index(0), index(3), index(2)});
            }
        }
    }
}

// The texture's thirds: gun metal, sleeve and skin; each box takes the inside of its third.
constexpr float kGunRegion = 0.02f;
constexpr float kSleeveRegion = 0.355f;
constexpr float kSkinRegion = 0.69f;

// The slide's front face lies at y 0.19, the same as kSampleMuzzleOffset's y; move both together
// or the flash leaves the barrel.
SMeshSource PistolAndArmsMesh() {
    SMeshSource mesh;
    mesh.name = "pistol-mesh";
    std::vector<uint16_t> indices;
    // The slide and barrel, the grip under its back and the trigger guard.
    AddBox(mesh, indices, {-0.016f, -0.01f, 0.0f}, {0.016f, 0.19f, 0.036f}, kGunRegion);
    AddBox(mesh, indices, {-0.014f, -0.005f, -0.1f}, {0.014f, 0.04f, 0.0f}, kGunRegion);
    AddBox(mesh, indices, {-0.004f, 0.04f, -0.03f}, {0.004f, 0.07f, 0.0f}, kGunRegion);
    // The right hand round the grip and the left cupping it; the forearms reach back and down out of the view.
    AddBox(mesh, indices, {-0.005f, -0.03f, -0.1f}, {0.035f, 0.05f, -0.01f}, kSkinRegion);
    AddBox(mesh, indices, {-0.045f, -0.02f, -0.11f}, {-0.005f, 0.055f, -0.03f}, kSkinRegion);
    AddBox(mesh, indices, {0.0f, -0.4f, -0.2f}, {0.07f, -0.03f, -0.08f}, kSleeveRegion);
    AddBox(mesh, indices, {-0.12f, -0.4f, -0.22f}, {-0.04f, -0.02f, -0.09f}, kSleeveRegion);
    mesh.buffers.push_back(std::move(indices));
    return mesh;
}

// Builds a fan: vertex 0 is the centre and 16 rim vertices follow, long and short in turn.
SMeshSource MuzzleFlashMesh() {
    constexpr int kPoints = 8;
    constexpr float kLong = 0.06f;
    constexpr float kShort = 0.02f;
    constexpr float kAhead = 0.01f;
    SMeshSource mesh;
    mesh.name = "flash-mesh";
    mesh.positions = {0, kAhead, 0};
    mesh.normals = {0, -1, 0};
    mesh.texCoords = {0.5f, 0.5f};
    for (int i = 0; i < 2 * kPoints; ++i) {
        const float angle = kPi * static_cast<float>(i) / kPoints;
        const float radius = i % 2 == 0 ? kLong : kShort;
        mesh.positions.insert(mesh.positions.end(), {radius * std::cos(angle), kAhead, radius * std::sin(angle)});
        mesh.normals.insert(mesh.normals.end(), {0, -1, 0});
        // The points reach the texture's rim, the notches half way.
        const float reach = i % 2 == 0 ? 0.48f : 0.2f;
        mesh.texCoords.insert(mesh.texCoords.end(), {0.5f + reach * std::cos(angle), 0.5f + reach * std::sin(angle)});
    }
    std::vector<uint16_t> indices;
    for (int i = 0; i < 2 * kPoints; ++i) {
        const auto a = static_cast<uint16_t>(1 + i);
        // The remainder closes the star: after the last rim vertex, 16, comes vertex 1 again.
        const auto b = static_cast<uint16_t>(1 + (i + 1) % (2 * kPoints));
        // Both windings: the flash shows from either side.
        indices.insert(indices.end(), {0, a, b, 0, b, a});
    }
    mesh.buffers.push_back(std::move(indices));
    return mesh;
}

quaternion RotationOf(const vector3df& angles) {
    return quaternion::fromEulerRadians(angles.X * kDegrees, angles.Y * kDegrees, angles.Z * kDegrees);
}

} // namespace

// The length comes from the clip list, and a name not in it counts as 1000 ms long. Times before
// the start or past the end hold the first or last pose.
SPistolPlacement SamplePistolPlacement(const std::string& clip, int32_t clipTimeMs) {
    int32_t length = 1000;
    for (const SSampleClip& sample : SamplePistolClips()) {
        if (clip == sample.name) {
            length = sample.lengthMs;
        }
    }
    const SPlace place = Place(clip, std::clamp(clipTimeMs, 0, length), length);
    const quaternion rotation = RotationOf(place.angles);
    return {{place.position.X, place.position.Y, place.position.Z}, {rotation.X, rotation.Y, rotation.Z, rotation.W}};
}

std::vector<int32_t> SamplePistolClipStarts() {
    std::vector<int32_t> starts;
    for (size_t i = 0; i < SamplePistolClips().size(); ++i) {
        // The third clip starts at 4000 ms, for example. A clip longer than the spacing would run
        // into the next one's keys.
        starts.push_back(static_cast<int32_t>(i) * kClipSpacingMs);
    }
    return starts;
}

SMeshDatabaseSource SamplePistolScene(const std::string& texture, const std::string& flashTexture) {
    SMeshDatabaseSource source;
    // Unlit: the level's lights do not reach the first-person view, which shows its textures' colours as they are.
    SMaterialSource material{"arms", {1, 1, 1, 1}};
    material.shading = EMaterialShading::Unlit;
    material.texture = texture;
    SMaterialSource flash{"flash", {1, 1, 1, 1}};
    flash.shading = EMaterialShading::Unlit;
    flash.texture = flashTexture;
    source.materials = {material, flash};
    source.meshes = {PistolAndArmsMesh(), MuzzleFlashMesh()};
    const SPistolPlacement rest = SamplePistolPlacement("Idle", 0);
    // The muzzle node rests at the origin; its tracks carry it to the barrel's end.
    source.nodes = {{"pistol", rest.position, rest.rotation, 0, {0}}, {"muzzle", {0, 0, 0}, {0, 0, 0, 1}, 1, {1}}};
    source.texture = texture;
    source.upAxis = 2;
    return source;
}

SAnimationDescription SamplePistolAnimation() {
    const std::vector<SSampleClip>& clips = SamplePistolClips();
    const std::vector<int32_t> starts = SamplePistolClipStarts();
    SAnimationDescription animation;
    // Ends a full spacing after the last clip's start, so it covers that clip too. The clip list
    // must not be empty.
    animation.wholeAnimation = {"all", 0, starts.back() + kClipSpacingMs};
    // Positions (track type 1, three numbers a key) and rotations (type 5, quaternions).
    const auto sampler = [](int32_t channelType, int32_t components) {
        SSamplerDescription description;
        description.channelType = channelType;
        description.components = components;
        return description;
    };
    SSamplerDescription pistolPosition = sampler(1, 3);
    SSamplerDescription pistolRotation = sampler(5, 4);
    SSamplerDescription muzzlePosition = sampler(1, 3);
    SSamplerDescription muzzleRotation = sampler(5, 4);
    for (size_t c = 0; c < clips.size(); ++c) {
        animation.clips.push_back({clips[c].name, starts[c], starts[c] + clips[c].lengthMs});
        // Keys every kKeyStepMs and one at the clip's end.
        for (int32_t step = 0; step * kKeyStepMs < clips[c].lengthMs + kKeyStepMs; ++step) {
            // A clip of 120 ms gets keys at 0, 50, 100 and 120. One of 100 ms gets 0, 50 and 100,
            // as the loop's bound leaves no second key at the end.
            const int32_t t = std::min(step * kKeyStepMs, clips[c].lengthMs);
            const SPistolPlacement place = SamplePistolPlacement(clips[c].name, t);
            const quaternion rotation(place.rotation[0], place.rotation[1], place.rotation[2], place.rotation[3]);
            matrix4 matrix;
            matrix.setRotationFromQuaternion(rotation);
            // The offset is turned with the gun before it is added, as the muzzle's track holds a
            // finished place. At the start of AimIdle, with no turn, it is (0, 0.59, -0.063).
            const vector3df muzzle =
                vector3df(place.position[0], place.position[1], place.position[2]) +
                matrix.rotateVect({kSampleMuzzleOffset[0], kSampleMuzzleOffset[1], kSampleMuzzleOffset[2]});
            for (SSamplerDescription* sampler : {&pistolPosition, &pistolRotation, &muzzlePosition, &muzzleRotation}) {
                // Every sampler gets one time here and one group of values below, three numbers or
                // four, so times and values stay in step.
                sampler->times.push_back(starts[c] + t);
            }
            pistolPosition.values.insert(pistolPosition.values.end(), place.position.begin(), place.position.end());
            pistolRotation.values.insert(pistolRotation.values.end(), place.rotation.begin(), place.rotation.end());
            muzzlePosition.values.insert(muzzlePosition.values.end(), {muzzle.X, muzzle.Y, muzzle.Z});
            muzzleRotation.values.insert(muzzleRotation.values.end(), place.rotation.begin(), place.rotation.end());
        }
    }
    const auto track = [&](const char* name, const char* target, SSamplerDescription sampler) {
        STrackDescription description;
        description.name = name;
        description.target = target;
        description.samplers.push_back(std::move(sampler));
        animation.tracks.push_back(std::move(description));
    };
    // The targets must equal the node names in SamplePistolScene.
    track("pistol-position", "pistol", std::move(pistolPosition));
    track("pistol-rotation", "pistol", std::move(pistolRotation));
    track("muzzle-position", "muzzle", std::move(muzzlePosition));
    track("muzzle-rotation", "muzzle", std::move(muzzleRotation));
    return animation;
}

} // namespace tools
