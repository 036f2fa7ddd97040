#pragma once

#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/MeshDatabase.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The sample humanoid: a skeleton of 20 bones (root at the feet, pelvis, spine, chest, neck, head, shoulders,
// arms, hands, legs and feet), +z up, facing -y, standing 1.82 units tall. Its scene holds one node per bone, each
// placed where the bone is in model space (the bones' model-space poses are worked out here through the hierarchy, so
// the scene is flat), and one skinned body of boxes that those nodes deform; its clips animate the bone nodes.

struct SHumanoidBone {
    std::string name;
    // Index of the parent bone; -1 for the root.
    int parent = -1;
    // The joint in model space at the bind pose (every bone unrotated there).
    std::array<float, 3> joint{};
    // The part's box relative to the joint, minimum then maximum corner; empty (all 0) for the root.
    std::array<float, 6> box{};
    // Drawn with the skin region of the texture rather than the suit's.
    bool skin = false;
    // The part's end at its joint shares its vertices with the parent's part (kSampleHumanoidJointShare).
    bool bends = true;
};
const std::vector<SHumanoidBone>& SampleHumanoidBones();
// The index of the named bone; -1 for none.
int SampleHumanoidBone(const std::string& name);

// Idle (breathing, loops), Walk (on the spot, loops), Hit (a flinch backwards) and Death (a fall onto the back), and
// the soldier's rows: Run (on the spot, loops), CrouchIdle (crouched low as behind low cover, loops), Fire (a shot
// standing, aiming), Aim (the aim held), CrouchFire (a shot on one knee), EnterCover and LeaveCover (from standing
// down into the crouch and back up), Flinch (Hit in the soldier rows' length) and Stand (the rest pose); each at its
// own span of the animation's timeline. The soldier's rows that end by themselves last 200 ms.
struct SHumanoidClip {
    const char* name;
    int32_t start;
    int32_t end;
    bool loop;
};
const std::vector<SHumanoidClip>& SampleHumanoidClips();
// Keys every kSampleHumanoidKeyStepMs from each clip's start to its end.
constexpr int32_t kSampleHumanoidKeyStepMs = 50;

// A bone's place in model space: its joint and its rotation (quaternion x, y, z, w).
struct SHumanoidBonePose {
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
};
// Every bone's model-space pose at a time of a clip (milliseconds from the clip's start).
std::vector<SHumanoidBonePose> SampleHumanoidPose(const SHumanoidClip& clip, int32_t clipTimeMs);

// The share of its parent's bone in a part's vertices at the joint where the two meet.
constexpr float kSampleHumanoidJointShare = 0.5f;

// A vertex's bones (indices into SampleHumanoidBones) and their weights; unused slots weigh 0.
struct SHumanoidVertexWeights {
    std::array<uint8_t, 4> bones{};
    std::array<float, 4> weights{};
};

// The humanoid's body at the bind pose in model space: every part's box in one mesh of one buffer (each face with
// its own normal and the suit's or the skin's region of the texture), and per vertex its bones and weights. A part
// hangs on its bone; the end of the trunk's and the limbs' parts where they meet their parent's part shares its
// vertices with the parent (kSampleHumanoidJointShare), so the body bends there.
struct SHumanoidBody {
    SMeshSource mesh;
    std::vector<SHumanoidVertexWeights> weights;
};
SHumanoidBody SampleHumanoidBody();

// The humanoid's scene: one node per bone (the root's included) at its joint, and node "body" holding the skinned
// body (controller "body-skin" over SampleHumanoidBody's mesh), drawn by one lit material "humanoid" with the
// texture named (the suit in its left half, skin in its right).
SMeshDatabaseSource SampleHumanoidScene(const std::string& texture);
// The clips' animation: a position and a rotation track per bone node ("<bone>-position", "<bone>-rotation").
SAnimationDescription SampleHumanoidAnimation();

// A plain node of a character's scene that no vertex hangs on, such as the end of a limb.
struct SHumanoidMarker {
    std::string name;
    std::array<float, 3> position{};
    // The bone whose end it marks, which it hangs under in a rigged scene.
    std::string bone;
};

// The sample biped: the character rig of 13 bones named as a 3D package's biped names them ("Bip01" at the hips,
// "Bip01 Spine", "Bip01 Head", per side "Bip01 L Thigh", "Calf", "Foot", "UpperArm", "Forearm"), built as the
// humanoid is: +z up, facing -y, one node per bone at its joint and a skinned body of boxes. Its markers are the
// ends of the head, the feet and the forearms ("Bip01 HeadNub", "Bip01 L Toe0", "Bip01 L Hand" and the right
// side's), where a ragdoll measures its limbs to.
const std::vector<SHumanoidBone>& SampleBipedBones();
const std::vector<SHumanoidMarker>& SampleBipedMarkers();
// Where a bone or marker of the biped stands at the bind pose; false for a name it does not have.
bool SampleBipedNodePosition(const std::string& name, std::array<float, 3>& position);

// A node of a rigged skeleton at the bind pose, in model space: its parent (index into the rig; -1 for the top),
// where it stands and how it is turned (quaternion x, y, z, w).
struct SRigNode {
    std::string name;
    int parent = -1;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
};
// The biped rigged as a character package rigs it: the bones in their hierarchy, each turned by the shortest arc
// that takes its x axis along its body to the body's end (its first child bone, else the marker at its end), then
// the markers, unturned, each under the bone it ends. The bones come first, in SampleBipedBones' order.
const std::vector<SRigNode>& SampleBipedRig();
// The biped's scene: the rig's nodes in their hierarchy and node "body" with the skinned body.
SMeshDatabaseSource SampleBipedScene(const std::string& texture);
// The humanoid's clips (SampleHumanoidClips) on the biped's rig: each biped bone turns with the humanoid bone of
// its body (the head with the head, the calf with the shin, ...) and keeps its place on its parent.
SAnimationDescription SampleBipedAnimation();

} // namespace tools
