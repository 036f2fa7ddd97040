#pragma once

#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/MeshDatabase.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The sample player's first-person pistol and the arms that hold it, in the arms scene (SamplePlayer.h's
// kSampleArmsFile, which is the weapon's scene too) and the pistol's clips (kSamplePistolClipsFile). In the view's
// space (+y ahead, +z up, +x right) node "pistol" holds the gun, both hands and forearms, and node "muzzle" marks the
// barrel's end; the clips move both.

// Where the muzzle lies in the pistol node's space.
constexpr std::array<float, 3> kSampleMuzzleOffset{0.0f, 0.19f, 0.022f};

// The pistol node's place at a time of one of SamplePistolClips' clips: the hip place low on the right, the iron
// sight's in the middle just below the eye, the recoil of a shot, the reload's dip and the raise from below.
struct SPistolPlacement {
    std::array<float, 3> position{};
    // Quaternion x, y, z, w.
    std::array<float, 4> rotation{0, 0, 0, 1};
};
SPistolPlacement SamplePistolPlacement(const std::string& clip, int32_t clipTimeMs);
// Where each of SamplePistolClips' clips starts on the animation's timeline (the same order).
std::vector<int32_t> SamplePistolClipStarts();

// The scene: the two nodes, the gun in the texture's gun-metal third, the sleeves in its middle and the hands in
// its last (one unlit material "arms"); the muzzle node holds the flash, shown while a shot's flash lasts: a star of
// eight points 0.12 across facing the view just ahead of the muzzle, drawn unlit from both sides with the flash's
// texture (white-hot at its centre, orange at its points).
SMeshDatabaseSource SamplePistolScene(const std::string& texture, const std::string& flashTexture);
// The clips: keys every 50 ms of each clip for both nodes' positions and rotations.
SAnimationDescription SamplePistolAnimation();

} // namespace tools
