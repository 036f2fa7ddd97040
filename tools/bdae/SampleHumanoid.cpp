#include "tools/bdae/SampleHumanoid.h"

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

// A bone's rotation against its parent, Euler degrees about x, then y, then z.
using Angles = std::array<float, 3>;

struct SLocalPose {
    std::vector<Angles> angles;
    // The root's lift and step, added to its joint.
    vector3df rootOffset;
};

std::vector<SHumanoidBone> MakeBones() {
    // Left is +x (the humanoid faces -y); the arms hang along -z from the shoulders, the legs from the hips.
    std::vector<SHumanoidBone> bones = {
        {"root", -1, {0, 0, 0}, {}, false},
        {"pelvis", 0, {0, 0, 0.95f}, {-0.17f, -0.11f, -0.1f, 0.17f, 0.11f, 0.1f}, false, false},
        {"spine", 1, {0, 0, 1.05f}, {-0.16f, -0.1f, 0.0f, 0.16f, 0.1f, 0.25f}, false},
        {"chest", 2, {0, 0, 1.3f}, {-0.2f, -0.12f, 0.0f, 0.2f, 0.12f, 0.2f}, false},
        {"neck", 3, {0, 0, 1.5f}, {-0.05f, -0.05f, 0.0f, 0.05f, 0.05f, 0.08f}, true},
        {"head", 4, {0, 0, 1.58f}, {-0.1f, -0.11f, 0.0f, 0.1f, 0.11f, 0.24f}, true},
    };
    for (const float side : {1.0f, -1.0f}) {
        const std::string prefix = side > 0 ? "l_" : "r_";
        const int first = static_cast<int>(bones.size());
        const auto mirrored = [side](float x0, float y0, float z0, float x1, float y1, float z1) {
            return side > 0 ? std::array<float, 6>{x0, y0, z0, x1, y1, z1}
                            : std::array<float, 6>{-x1, y0, z0, -x0, y1, z1};
        };
        bones.push_back({prefix + "shoulder",
                         3,
                         {0.08f * side, 0, 1.45f},
                         mirrored(0, -0.06f, -0.04f, 0.17f, 0.06f, 0.05f),
                         false,
                         false});
        bones.push_back({prefix + "upperarm",
                         first,
                         {0.25f * side, 0, 1.45f},
                         mirrored(-0.05f, -0.05f, -0.28f, 0.05f, 0.05f, 0.03f)});
        bones.push_back({prefix + "forearm",
                         first + 1,
                         {0.25f * side, 0, 1.17f},
                         mirrored(-0.045f, -0.045f, -0.25f, 0.045f, 0.045f, 0.0f)});
        bones.push_back({prefix + "hand",
                         first + 2,
                         {0.25f * side, 0, 0.92f},
                         mirrored(-0.035f, -0.05f, -0.1f, 0.035f, 0.05f, 0.0f),
                         true});
    }
    for (const float side : {1.0f, -1.0f}) {
        const std::string prefix = side > 0 ? "l_" : "r_";
        const int first = static_cast<int>(bones.size());
        bones.push_back({prefix + "thigh", 1, {0.1f * side, 0, 0.9f}, {-0.07f, -0.07f, -0.43f, 0.07f, 0.07f, 0.02f}});
        bones.push_back(
            {prefix + "shin", first, {0.1f * side, 0, 0.47f}, {-0.055f, -0.055f, -0.4f, 0.055f, 0.055f, 0.0f}});
        bones.push_back(
            {prefix + "foot", first + 1, {0.1f * side, 0, 0.07f}, {-0.05f, -0.17f, -0.07f, 0.05f, 0.05f, 0.0f}});
    }
    return bones;
}

// Sets a bone's angles, mirrored for the right side where the angle turns about y or z.
void SetSides(SLocalPose& pose, const char* part, Angles left) {
    pose.angles[static_cast<size_t>(SampleHumanoidBone(std::string("l_") + part))] = left;
    pose.angles[static_cast<size_t>(SampleHumanoidBone(std::string("r_") + part))] = {left[0], -left[1], -left[2]};
}

void Set(SLocalPose& pose, const char* bone, Angles angles) {
    pose.angles[static_cast<size_t>(SampleHumanoidBone(bone))] = angles;
}

// The arms hang a little away from the body in every clip's rest.
constexpr float kArmRest = -6.0f;

// Breathing: the chest rises and falls every two seconds.
void IdlePose(SLocalPose& pose, float seconds) {
    const float breath = std::sin(2.0f * kPi * seconds / 2.0f);
    Set(pose, "spine", {1.0f * breath, 0, 0});
    Set(pose, "chest", {2.5f * breath, 0, 0});
    Set(pose, "head", {-1.5f * breath, 0, 0});
    SetSides(pose, "upperarm", {0, kArmRest - 1.5f * breath, 0});
}

// A step of each leg a second, the arms swinging against the legs.
void WalkPose(SLocalPose& pose, float seconds) {
    const float phase = 2.0f * kPi * seconds;
    const float swing = std::sin(phase);
    pose.angles[static_cast<size_t>(SampleHumanoidBone("l_thigh"))] = {25.0f * swing, 0, 0};
    pose.angles[static_cast<size_t>(SampleHumanoidBone("r_thigh"))] = {-25.0f * swing, 0, 0};
    pose.angles[static_cast<size_t>(SampleHumanoidBone("l_shin"))] = {30.0f * std::max(0.0f, std::cos(phase)), 0, 0};
    pose.angles[static_cast<size_t>(SampleHumanoidBone("r_shin"))] = {30.0f * std::max(0.0f, -std::cos(phase)), 0, 0};
    pose.angles[static_cast<size_t>(SampleHumanoidBone("l_upperarm"))] = {-20.0f * swing, kArmRest, 0};
    pose.angles[static_cast<size_t>(SampleHumanoidBone("r_upperarm"))] = {20.0f * swing, -kArmRest, 0};
    pose.rootOffset = {0, 0, -0.02f * std::fabs(swing)};
}

// A flinch: the upper body thrown back and the arms out, and back again.
void HitPose(SLocalPose& pose, float u) {
    const float s = std::sin(kPi * u);
    Set(pose, "spine", {-12.0f * s, 0, 0});
    Set(pose, "chest", {-10.0f * s, 0, 0});
    Set(pose, "head", {-15.0f * s, 0, 0});
    SetSides(pose, "upperarm", {0, kArmRest - 25.0f * s, 0});
    SetSides(pose, "forearm", {-30.0f * s, 0, 0});
    pose.rootOffset = {0, 0.05f * s, 0};
}

// A fall onto the back, away from the front: the whole body turns about the feet ever faster, the knees buckling
// on the way, and lies on the floor at the end.
void DeathPose(SLocalPose& pose, float u) {
    const float fall = u * u;
    Set(pose, "root", {-90.0f * fall, 0, 0});
    const float buckle = std::sin(kPi * u);
    SetSides(pose, "thigh", {-20.0f * buckle, 0, 0});
    SetSides(pose, "shin", {40.0f * buckle, 0, 0});
    SetSides(pose, "upperarm", {0, kArmRest - 60.0f * u, 0});
    Set(pose, "head", {20.0f * u, 0, 0});
    // The back's half depth, so that the lying body rests on the floor.
    pose.rootOffset = {0, 0, 0.12f * fall};
}

// A running stride of each leg every 0.6 s: longer steps, knees lifted, elbows bent, the body leaning into the run.
void RunPose(SLocalPose& pose, float seconds) {
    const float phase = 2.0f * kPi * seconds / 0.6f;
    const float swing = std::sin(phase);
    Set(pose, "spine", {8.0f, 0, 0});
    Set(pose, "chest", {4.0f, 0, 0});
    Set(pose, "l_thigh", {-40.0f * swing, 0, 0});
    Set(pose, "r_thigh", {40.0f * swing, 0, 0});
    Set(pose, "l_shin", {70.0f * std::max(0.0f, std::cos(phase)), 0, 0});
    Set(pose, "r_shin", {70.0f * std::max(0.0f, -std::cos(phase)), 0, 0});
    Set(pose, "l_upperarm", {35.0f * swing, kArmRest, 0});
    Set(pose, "r_upperarm", {-35.0f * swing, -kArmRest, 0});
    SetSides(pose, "forearm", {-70.0f, 0, 0});
    pose.rootOffset = {0, 0, -0.04f * std::fabs(swing)};
}

// Crouched low, as behind low cover: the hips sunk onto the heels, the back bent forward, the arms holding the
// weapon at the chest; breathing every two seconds.
void CrouchPose(SLocalPose& pose, float seconds) {
    const float breath = std::sin(2.0f * kPi * seconds / 2.0f);
    SetSides(pose, "thigh", {-90.0f, 0, 0});
    SetSides(pose, "shin", {135.0f, 0, 0});
    SetSides(pose, "foot", {-45.0f, 0, 0});
    Set(pose, "spine", {20.0f + 1.0f * breath, 0, 0});
    Set(pose, "chest", {20.0f + 1.5f * breath, 0, 0});
    Set(pose, "head", {-30.0f, 0, 0});
    SetSides(pose, "upperarm", {-35.0f, -8.0f, 0});
    SetSides(pose, "forearm", {-70.0f, 0, 0});
    // The legs' folding takes the hips this far down.
    pose.rootOffset = {0, 0, -0.57f};
}

// The arms raised to aim forward, the right hand on the grip and the left under the barrel.
void AimArms(SLocalPose& pose, float kick) {
    Set(pose, "r_upperarm", {-80.0f - 8.0f * kick, 0, -10.0f});
    Set(pose, "r_forearm", {-15.0f, 0, 0});
    Set(pose, "l_upperarm", {-70.0f - 8.0f * kick, 0, 25.0f});
    Set(pose, "l_forearm", {-35.0f, 0, 0});
}

// Standing, aiming; each shot kicks the arms up and the shoulders back, and they settle again.
void FirePose(SLocalPose& pose, float u) {
    const float kick = u < 0.25f ? u / 0.25f : 1.0f - (u - 0.25f) / 0.75f;
    AimArms(pose, kick);
    Set(pose, "chest", {-4.0f * kick, 0, 0});
    Set(pose, "head", {-2.0f * kick, 0, 0});
}

// Firing on one knee: the hips low, the body upright, the arms aiming, a kick as the shot leaves.
void CrouchFirePose(SLocalPose& pose, float u) {
    const float kick = u < 0.25f ? u / 0.25f : 1.0f - (u - 0.25f) / 0.75f;
    Set(pose, "r_thigh", {-80.0f, 0, 0});
    Set(pose, "r_shin", {80.0f, 0, 0});
    Set(pose, "l_thigh", {-5.0f, 0, 0});
    Set(pose, "l_shin", {95.0f, 0, 0});
    Set(pose, "l_foot", {-5.0f, 0, 0});
    AimArms(pose, kick);
    Set(pose, "chest", {-4.0f * kick, 0, 0});
    pose.rootOffset = {0, 0, -0.4f};
}

SLocalPose StandingPose();
SLocalPose CrouchedPose();

// The angles and offset of one pose moved toward another's by t (0 to 1).
SLocalPose Between(const SLocalPose& from, const SLocalPose& to, float t) {
    SLocalPose pose = from;
    for (size_t i = 0; i < pose.angles.size(); ++i) {
        for (size_t axis = 0; axis < 3; ++axis) {
            pose.angles[i][axis] += (to.angles[i][axis] - from.angles[i][axis]) * t;
        }
    }
    pose.rootOffset = from.rootOffset + (to.rootOffset - from.rootOffset) * t;
    return pose;
}

SLocalPose LocalPose(const SHumanoidClip& clip, int32_t clipTimeMs) {
    SLocalPose pose;
    pose.angles.assign(SampleHumanoidBones().size(), Angles{});
    SetSides(pose, "upperarm", {0, kArmRest, 0});
    const float seconds = static_cast<float>(clipTimeMs) / 1000.0f;
    const float u = static_cast<float>(clipTimeMs) / static_cast<float>(clip.end - clip.start);
    const std::string name = clip.name;
    // Going down eases in and out.
    const float eased = u * u * (3.0f - 2.0f * u);
    if (name == "Idle") {
        IdlePose(pose, seconds);
    } else if (name == "Walk") {
        WalkPose(pose, seconds);
    } else if (name == "Hit") {
        HitPose(pose, u);
    } else if (name == "Death") {
        DeathPose(pose, u);
    } else if (name == "Run") {
        RunPose(pose, seconds);
    } else if (name == "CrouchIdle") {
        CrouchPose(pose, seconds);
    } else if (name == "Fire") {
        FirePose(pose, u);
    } else if (name == "Aim") {
        AimArms(pose, 0.0f);
    } else if (name == "CrouchFire") {
        CrouchFirePose(pose, u);
    } else if (name == "EnterCover") {
        pose = Between(StandingPose(), CrouchedPose(), eased);
    } else if (name == "LeaveCover") {
        pose = Between(CrouchedPose(), StandingPose(), eased);
    } else if (name == "Flinch") {
        HitPose(pose, u);
    }
    return pose;
}

SLocalPose StandingPose() {
    return LocalPose({"Stand", 0, 1, false}, 0);
}

SLocalPose CrouchedPose() {
    return LocalPose({"CrouchIdle", 0, 1, true}, 0);
}

constexpr float kDegrees = kPi / 180.0f;

quaternion Rotation(const Angles& angles) {
    return quaternion::fromEulerRadians(angles[0] * kDegrees, angles[1] * kDegrees, angles[2] * kDegrees);
}

vector3df Rotate(const quaternion& rotation, const vector3df& v) {
    matrix4 matrix;
    matrix.setRotationFromQuaternion(rotation);
    return matrix.rotateVect(v);
}

vector3df Joint(const SHumanoidBone& bone) {
    return {bone.joint[0], bone.joint[1], bone.joint[2]};
}

// Where a part's vertices hang: on its own bone, or, at the end that meets its parent's part, shared with the
// parent so that the body bends there instead of splitting.
struct SPartWeights {
    uint8_t bone = 0;
    uint8_t parent = 0;
    bool blendsAtJoint = false;
};

SPartWeights WeightsOf(const std::vector<SHumanoidBone>& bones, size_t boneIndex) {
    const SHumanoidBone& bone = bones[boneIndex];
    SPartWeights weights;
    weights.bone = static_cast<uint8_t>(boneIndex);
    weights.parent = static_cast<uint8_t>(std::max(bone.parent, 0));
    weights.blendsAtJoint = bone.bends && bone.parent >= 0;
    return weights;
}

// One face's four corners (counter-clockwise seen from outside) for box axis `axis` at side `high`, in model space,
// each with its bones and weights.
void AddBoxFace(SMeshSource& mesh, std::vector<uint16_t>& indices, std::vector<SHumanoidVertexWeights>& skin,
                const SHumanoidBone& bone, const SPartWeights& weights, int axis, bool high) {
    const std::array<float, 6>& box = bone.box;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const auto first = static_cast<uint16_t>(mesh.positions.size() / 3);
    constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    // The suit's region of the texture is its left half, the skin's its right; a margin keeps the mip levels apart.
    const float regionStart = bone.skin ? 0.52f : 0.02f;
    // The joint's end of the part along z: the end nearer the joint.
    const float jointEnd = std::fabs(box[2]) < std::fabs(box[5]) ? box[2] : box[5];
    for (const auto& [s, t] : kCorners) {
        std::array<float, 3> point{};
        point[static_cast<size_t>(axis)] = high ? box[static_cast<size_t>(axis) + 3] : box[static_cast<size_t>(axis)];
        point[static_cast<size_t>(u)] = s > 0 ? box[static_cast<size_t>(u) + 3] : box[static_cast<size_t>(u)];
        point[static_cast<size_t>(v)] = t > 0 ? box[static_cast<size_t>(v) + 3] : box[static_cast<size_t>(v)];
        const bool atJoint = weights.blendsAtJoint && point[2] == jointEnd;
        for (int c = 0; c < 3; ++c) {
            mesh.positions.push_back(point[static_cast<size_t>(c)] + bone.joint[static_cast<size_t>(c)]);
        }
        std::array<float, 3> normal{};
        normal[static_cast<size_t>(axis)] = high ? 1.0f : -1.0f;
        mesh.normals.insert(mesh.normals.end(), normal.begin(), normal.end());
        mesh.texCoords.insert(mesh.texCoords.end(), {regionStart + 0.46f * s, 0.02f + 0.96f * t});
        SHumanoidVertexWeights vertex;
        vertex.bones = {weights.bone, atJoint ? weights.parent : uint8_t{0}, 0, 0};
        vertex.weights = {atJoint ? 1.0f - kSampleHumanoidJointShare : 1.0f, atJoint ? kSampleHumanoidJointShare : 0.0f,
                          0.0f, 0.0f};
        skin.push_back(vertex);
    }
    // (u, v) turns counter-clockwise about +axis: the high face keeps the order, the low one reverses it.
    const auto index = [first](int corner) { return static_cast<uint16_t>(first + corner); };
    if (high) {
        indices.insert(indices.end(), {index(0), index(1), index(2), index(0), index(2), index(3)});
    } else {
        indices.insert(indices.end(), {index(0), index(2), index(1), index(0), index(3), index(2)});
    }
}

bool HasPart(const SHumanoidBone& bone) {
    return bone.parent >= 0;
}

bool HasBox(const SHumanoidBone& bone) {
    return bone.box != std::array<float, 6>{};
}

// Every bone's boxed part in one mesh, with each vertex's bones and weights.
SHumanoidBody BodyOf(const std::vector<SHumanoidBone>& bones) {
    SHumanoidBody body;
    body.mesh.name = "body-mesh";
    std::vector<uint16_t> indices;
    for (size_t b = 0; b < bones.size(); ++b) {
        if (!HasBox(bones[b])) {
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            for (const bool high : {false, true}) {
                AddBoxFace(body.mesh, indices, body.weights, bones[b], WeightsOf(bones, b), axis, high);
            }
        }
    }
    body.mesh.buffers.push_back(std::move(indices));
    return body;
}

quaternion QuaternionOf(const std::array<float, 4>& q) {
    return {q[0], q[1], q[2], q[3]};
}

vector3df VectorOf(const std::array<float, 3>& v) {
    return {v[0], v[1], v[2]};
}

// A node's place and turn against its parent's (null: the scene's top), all in model space.
void LocalOf(const vector3df* parentPosition, const quaternion* parentRotation, const vector3df& position,
             const quaternion& rotation, vector3df& localPosition, quaternion& localRotation) {
    if (parentPosition == nullptr) {
        localPosition = position;
        localRotation = rotation;
        return;
    }
    const quaternion inverse = parentRotation->getConjugate();
    localPosition = Rotate(inverse, position - *parentPosition);
    localRotation = inverse * rotation;
    localRotation.normalize();
}

// The rotation that turns +x onto a direction by the shortest arc.
quaternion TurnXOnto(vector3df direction) {
    direction.normalize();
    if (direction.X < -0.9999f) {
        return {0, 0, 1, 0};
    }
    const vector3df axis = vector3df(1, 0, 0).crossProduct(direction);
    quaternion turn(axis.X, axis.Y, axis.Z, 1.0f + direction.X);
    return turn.normalize();
}

// The inverse of a node's bind transform (turned, then placed), column by column.
std::array<float, 16> InverseBindOf(const SRigNode& node) {
    const quaternion inverse = QuaternionOf(node.rotation).getConjugate();
    matrix4 matrix;
    matrix.setRotationFromQuaternion(inverse);
    const vector3df translation = Rotate(inverse, VectorOf(node.position) * -1.0f);
    matrix.setTranslation(translation);
    std::array<float, 16> values{};
    for (int i = 0; i < 16; ++i) {
        values[static_cast<size_t>(i)] = matrix[i];
    }
    return values;
}

// Every bone unturned at its joint and every marker at its place, all at the scene's top.
std::vector<SRigNode> FlatRig(const std::vector<SHumanoidBone>& bones) {
    std::vector<SRigNode> rig;
    for (const SHumanoidBone& bone : bones) {
        rig.push_back({bone.name, -1, bone.joint, {0, 0, 0, 1}});
    }
    return rig;
}

// One node per rig node (the bones first, in the bones' order), and node "body" with the skinned body.
SMeshDatabaseSource SceneOf(const std::vector<SHumanoidBone>& bones, const std::vector<SRigNode>& rig,
                            const std::string& texture) {
    SMeshDatabaseSource source;
    SMaterialSource material{"humanoid", {1, 1, 1, 1}};
    material.texture = texture;
    source.materials = {material};
    SHumanoidBody body = BodyOf(bones);
    // A bone's inverse bind matrix takes its bind transform back to the origin.
    SSkinDescription skin;
    skin.geometryName = body.mesh.name;
    skin.controllerName = "body-skin";
    for (size_t b = 0; b < bones.size(); ++b) {
        skin.boneNames.push_back(bones[b].name);
        skin.inverseBindMatrices.push_back(InverseBindOf(rig[b]));
    }
    for (const SRigNode& node : rig) {
        const SRigNode* parent = node.parent >= 0 ? &rig[static_cast<size_t>(node.parent)] : nullptr;
        const vector3df parentPosition = parent != nullptr ? VectorOf(parent->position) : vector3df();
        const quaternion parentRotation = parent != nullptr ? QuaternionOf(parent->rotation) : quaternion();
        vector3df position;
        quaternion rotation;
        LocalOf(parent != nullptr ? &parentPosition : nullptr, parent != nullptr ? &parentRotation : nullptr,
                VectorOf(node.position), QuaternionOf(node.rotation), position, rotation);
        source.nodes.push_back({node.name,
                                {position.X, position.Y, position.Z},
                                {rotation.X, rotation.Y, rotation.Z, rotation.W},
                                -1,
                                {}});
        source.nodes.back().parent = node.parent;
    }
    for (const SHumanoidVertexWeights& weights : body.weights) {
        SSkinDescription::SVertex vertex;
        vertex.bones = weights.bones;
        vertex.weights = weights.weights;
        skin.vertices.push_back(vertex);
    }
    source.meshes.push_back(std::move(body.mesh));
    source.skins.push_back(std::move(skin));
    SNodeSource holder{"body", {0, 0, 0}, {0, 0, 0, 1}, -1, {0}};
    holder.skin = 0;
    source.nodes.push_back(holder);
    source.texture = texture;
    source.upAxis = 2;
    return source;
}

std::vector<SHumanoidBone> MakeBipedBones() {
    // Left is +x (the biped faces -y). The root is the hips.
    std::vector<SHumanoidBone> bones = {
        {"Bip01", -1, {0, 0, 0.95f}, {-0.17f, -0.11f, -0.1f, 0.17f, 0.11f, 0.1f}},
        {"Bip01 Spine", 0, {0, 0, 1.05f}, {-0.18f, -0.11f, 0.0f, 0.18f, 0.11f, 0.45f}},
        {"Bip01 Head", 1, {0, 0, 1.55f}, {-0.1f, -0.11f, 0.0f, 0.1f, 0.11f, 0.25f}, true},
    };
    for (const float side : {1.0f, -1.0f}) {
        const std::string prefix = side > 0 ? "Bip01 L " : "Bip01 R ";
        const int first = static_cast<int>(bones.size());
        bones.push_back({prefix + "Thigh", 0, {0.1f * side, 0, 0.9f}, {-0.07f, -0.07f, -0.43f, 0.07f, 0.07f, 0.02f}});
        bones.push_back(
            {prefix + "Calf", first, {0.1f * side, 0, 0.47f}, {-0.055f, -0.055f, -0.4f, 0.055f, 0.055f, 0.0f}});
        bones.push_back(
            {prefix + "Foot", first + 1, {0.1f * side, 0, 0.07f}, {-0.05f, -0.17f, -0.07f, 0.05f, 0.05f, 0.0f}});
    }
    for (const float side : {1.0f, -1.0f}) {
        const std::string prefix = side > 0 ? "Bip01 L " : "Bip01 R ";
        const int first = static_cast<int>(bones.size());
        bones.push_back(
            {prefix + "UpperArm", 1, {0.25f * side, 0, 1.45f}, {-0.05f, -0.05f, -0.28f, 0.05f, 0.05f, 0.03f}});
        bones.push_back(
            {prefix + "Forearm", first, {0.25f * side, 0, 1.17f}, {-0.045f, -0.045f, -0.25f, 0.045f, 0.045f, 0.0f}});
    }
    return bones;
}

std::vector<SRigNode> MakeBipedRig() {
    const std::vector<SHumanoidBone>& bones = SampleBipedBones();
    const std::vector<SHumanoidMarker>& markers = SampleBipedMarkers();
    std::vector<SRigNode> rig;
    for (size_t b = 0; b < bones.size(); ++b) {
        const SHumanoidBone& bone = bones[b];
        std::array<float, 3> end = bone.joint;
        const auto child = std::find_if(bones.begin(), bones.end(),
                                        [b](const SHumanoidBone& other) { return other.parent == static_cast<int>(b); });
        const auto marker = std::find_if(markers.begin(), markers.end(),
                                         [&](const SHumanoidMarker& other) { return other.bone == bone.name; });
        if (child != bones.end()) {
            end = child->joint;
        } else if (marker != markers.end()) {
            end = marker->position;
        }
        const quaternion turn = TurnXOnto(VectorOf(end) - VectorOf(bone.joint));
        rig.push_back({bone.name, bone.parent, bone.joint, {turn.X, turn.Y, turn.Z, turn.W}});
    }
    for (const SHumanoidMarker& marker : markers) {
        const auto bone = std::find_if(bones.begin(), bones.end(),
                                       [&](const SHumanoidBone& other) { return other.name == marker.bone; });
        rig.push_back({marker.name, bone != bones.end() ? static_cast<int>(bone - bones.begin()) : -1, marker.position,
                       {0, 0, 0, 1}});
    }
    return rig;
}

// Which humanoid bone turns each biped bone (in the biped's bone order), and which one carries its joint.
struct SBipedSource {
    const char* turn;
    const char* place;
};
constexpr SBipedSource kBipedSources[] = {
    {"pelvis", "pelvis"},     {"spine", "spine"},           {"head", "neck"},
    {"l_thigh", "l_thigh"},   {"l_shin", "l_shin"},         {"l_foot", "l_foot"},
    {"r_thigh", "r_thigh"},   {"r_shin", "r_shin"},         {"r_foot", "r_foot"},
    {"l_upperarm", "l_upperarm"}, {"l_forearm", "l_forearm"}, {"r_upperarm", "r_upperarm"},
    {"r_forearm", "r_forearm"},
};

// The biped's bones' places and turns against their parents at a time of a humanoid clip.
std::vector<SHumanoidBonePose> BipedLocalPose(const SHumanoidClip& clip, int32_t clipTimeMs) {
    const std::vector<SHumanoidBonePose> humanoid = SampleHumanoidPose(clip, clipTimeMs);
    const std::vector<SHumanoidBone>& humanoidBones = SampleHumanoidBones();
    const std::vector<SHumanoidBone>& bones = SampleBipedBones();
    const std::vector<SRigNode>& rig = SampleBipedRig();
    std::vector<vector3df> positions(bones.size());
    std::vector<quaternion> rotations(bones.size());
    std::vector<SHumanoidBonePose> poses(bones.size());
    for (size_t b = 0; b < bones.size() && b < std::size(kBipedSources); ++b) {
        const auto turn = static_cast<size_t>(SampleHumanoidBone(kBipedSources[b].turn));
        const auto place = static_cast<size_t>(SampleHumanoidBone(kBipedSources[b].place));
        const quaternion placeRotation = QuaternionOf(humanoid[place].rotation);
        rotations[b] = QuaternionOf(humanoid[turn].rotation) * QuaternionOf(rig[b].rotation);
        rotations[b].normalize();
        positions[b] = VectorOf(humanoid[place].position) +
                       Rotate(placeRotation, VectorOf(bones[b].joint) - Joint(humanoidBones[place]));
        vector3df position;
        quaternion rotation;
        const int parent = bones[b].parent;
        LocalOf(parent >= 0 ? &positions[static_cast<size_t>(parent)] : nullptr,
                parent >= 0 ? &rotations[static_cast<size_t>(parent)] : nullptr, positions[b], rotations[b], position,
                rotation);
        poses[b].position = {position.X, position.Y, position.Z};
        poses[b].rotation = {rotation.X, rotation.Y, rotation.Z, rotation.W};
    }
    return poses;
}

// The clips' animation over the named bones: a position and a rotation track per bone, keyed every
// kSampleHumanoidKeyStepMs from each clip's start with the poses the function gives (one per name).
SAnimationDescription AnimationOf(const std::vector<std::string>& names,
                                  std::vector<SHumanoidBonePose> (*poseAt)(const SHumanoidClip&, int32_t)) {
    const std::vector<SHumanoidClip>& clips = SampleHumanoidClips();
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, clips.back().end};
    std::vector<int32_t> times;
    std::vector<std::vector<SHumanoidBonePose>> keys;
    for (const SHumanoidClip& clip : clips) {
        animation.clips.push_back({clip.name, clip.start, clip.end});
        for (int32_t t = 0; clip.start + t <= clip.end; t += kSampleHumanoidKeyStepMs) {
            times.push_back(clip.start + t);
            keys.push_back(poseAt(clip, t));
        }
    }
    for (size_t b = 0; b < names.size(); ++b) {
        if (names[b].empty()) {
            continue;
        }
        SSamplerDescription position;
        position.channelType = 1;
        position.times = times;
        position.components = 3;
        SSamplerDescription rotation;
        rotation.channelType = 5;
        rotation.times = times;
        rotation.components = 4;
        for (const std::vector<SHumanoidBonePose>& pose : keys) {
            position.values.insert(position.values.end(), pose[b].position.begin(), pose[b].position.end());
            rotation.values.insert(rotation.values.end(), pose[b].rotation.begin(), pose[b].rotation.end());
        }
        STrackDescription positionTrack;
        positionTrack.name = names[b] + "-position";
        positionTrack.target = names[b];
        positionTrack.samplers.push_back(std::move(position));
        STrackDescription rotationTrack;
        rotationTrack.name = names[b] + "-rotation";
        rotationTrack.target = names[b];
        rotationTrack.samplers.push_back(std::move(rotation));
        animation.tracks.push_back(std::move(positionTrack));
        animation.tracks.push_back(std::move(rotationTrack));
    }
    return animation;
}

} // namespace

const std::vector<SHumanoidBone>& SampleHumanoidBones() {
    static const std::vector<SHumanoidBone> bones = MakeBones();
    return bones;
}

int SampleHumanoidBone(const std::string& name) {
    const std::vector<SHumanoidBone>& bones = SampleHumanoidBones();
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::vector<SHumanoidClip>& SampleHumanoidClips() {
    // A gap between clips keeps each clip's last key apart from the next one's first.
    static const std::vector<SHumanoidClip> clips = {{"Idle", 0, 2000, true},
                                                     {"Walk", 3000, 4000, true},
                                                     {"Hit", 5000, 5400, false},
                                                     {"Death", 6000, 6800, false},
                                                     {"Run", 7000, 7600, true},
                                                     {"CrouchIdle", 8000, 10000, true},
                                                     {"Fire", 10500, 10700, false},
                                                     {"Aim", 11000, 11200, true},
                                                     {"CrouchFire", 11500, 11700, false},
                                                     {"EnterCover", 12000, 12200, false},
                                                     {"LeaveCover", 12500, 12700, false},
                                                     {"Flinch", 13000, 13200, false},
                                                     {"Stand", 13500, 13700, false}};
    return clips;
}

std::vector<SHumanoidBonePose> SampleHumanoidPose(const SHumanoidClip& clip, int32_t clipTimeMs) {
    const std::vector<SHumanoidBone>& bones = SampleHumanoidBones();
    const SLocalPose local = LocalPose(clip, clipTimeMs);
    std::vector<quaternion> rotations(bones.size());
    std::vector<vector3df> positions(bones.size());
    std::vector<SHumanoidBonePose> poses(bones.size());
    // Parents come before their children.
    for (size_t i = 0; i < bones.size(); ++i) {
        const quaternion own = Rotation(local.angles[i]);
        if (bones[i].parent < 0) {
            rotations[i] = own;
            positions[i] = Joint(bones[i]) + local.rootOffset;
        } else {
            const auto parent = static_cast<size_t>(bones[i].parent);
            rotations[i] = rotations[parent] * own;
            rotations[i].normalize();
            positions[i] = positions[parent] + Rotate(rotations[parent], Joint(bones[i]) - Joint(bones[parent]));
        }
        poses[i].position = {positions[i].X, positions[i].Y, positions[i].Z};
        poses[i].rotation = {rotations[i].X, rotations[i].Y, rotations[i].Z, rotations[i].W};
    }
    return poses;
}

SHumanoidBody SampleHumanoidBody() {
    return BodyOf(SampleHumanoidBones());
}

SMeshDatabaseSource SampleHumanoidScene(const std::string& texture) {
    return SceneOf(SampleHumanoidBones(), FlatRig(SampleHumanoidBones()), texture);
}

const std::vector<SHumanoidBone>& SampleBipedBones() {
    static const std::vector<SHumanoidBone> bones = MakeBipedBones();
    return bones;
}

const std::vector<SHumanoidMarker>& SampleBipedMarkers() {
    static const std::vector<SHumanoidMarker> markers = {
        {"Bip01 HeadNub", {0, 0, 1.8f}, "Bip01 Head"},
        {"Bip01 L Toe0", {0.1f, -0.17f, 0.0f}, "Bip01 L Foot"},
        {"Bip01 R Toe0", {-0.1f, -0.17f, 0.0f}, "Bip01 R Foot"},
        {"Bip01 L Hand", {0.25f, 0, 0.92f}, "Bip01 L Forearm"},
        {"Bip01 R Hand", {-0.25f, 0, 0.92f}, "Bip01 R Forearm"},
    };
    return markers;
}

bool SampleBipedNodePosition(const std::string& name, std::array<float, 3>& position) {
    for (const SHumanoidBone& bone : SampleBipedBones()) {
        if (bone.name == name) {
            position = bone.joint;
            return true;
        }
    }
    for (const SHumanoidMarker& marker : SampleBipedMarkers()) {
        if (marker.name == name) {
            position = marker.position;
            return true;
        }
    }
    return false;
}

const std::vector<SRigNode>& SampleBipedRig() {
    static const std::vector<SRigNode> rig = MakeBipedRig();
    return rig;
}

SMeshDatabaseSource SampleBipedScene(const std::string& texture) {
    return SceneOf(SampleBipedBones(), SampleBipedRig(), texture);
}

SAnimationDescription SampleHumanoidAnimation() {
    // The root's part is empty and the scene flat: every other bone's track holds its pose in model space.
    std::vector<std::string> names;
    for (const SHumanoidBone& bone : SampleHumanoidBones()) {
        names.push_back(HasPart(bone) ? bone.name : std::string());
    }
    return AnimationOf(names, &SampleHumanoidPose);
}

SAnimationDescription SampleBipedAnimation() {
    std::vector<std::string> names;
    for (const SHumanoidBone& bone : SampleBipedBones()) {
        names.push_back(bone.name);
    }
    return AnimationOf(names, &BipedLocalPose);
}

} // namespace tools
