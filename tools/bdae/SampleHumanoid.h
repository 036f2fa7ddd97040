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
// placed where the bone is in model space and holding the box of that body part (the bones' model-space poses are
// worked out here through the hierarchy, so the scene is flat); its clips animate those nodes.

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
};
const std::vector<SHumanoidBone>& SampleHumanoidBones();
// The index of the named bone; -1 for none.
int SampleHumanoidBone(const std::string& name);

// Idle (breathing, loops), Walk (on the spot, loops), Hit (a flinch backwards) and Death (a fall onto the back),
// each at its own span of the animation's timeline.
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

// The humanoid's scene: one node per bone holding its part (no node for the root), every part drawn by one lit
// material "humanoid" with the texture named (the suit in its left half, skin in its right).
SMeshDatabaseSource SampleHumanoidScene(const std::string& texture);
// The clips' animation: a position and a rotation track per bone node ("<bone>-position", "<bone>-rotation").
SAnimationDescription SampleHumanoidAnimation();

} // namespace tools
