#pragma once

// The red fury, the jetpack trooper, for tests and the sample bundle: the records of its template (its data with
// two aggro entries, health, awareness, capsule, targetable, ground and air navigation, effects with the jetpack
// flame, animation and a state set with every state its rig looks up), the gun both its hands hold, and the files
// those records name: its clips, the animator tree of its paired layers and blenders, and the state tree that
// gives the blenders their durations, run directions and aim triangle.
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SRedFuryTemplates {
    int32_t furyTemplate = 5400;
    int32_t gunTemplate = 5401;
    std::string animationFile = "redfury_anim.bdae";
    std::string animatorTreeFile = "redfury_tree.xml";
    std::string stateTreeFile = "redfury_states.xml";
    // The effect of the jetpack flame (entry 0 of its effects record); empty: the trooper has no effects.
    std::string flameEffect = "jetpack_flame";
};

// Milliseconds of each state's clip and of each blender's default transition.
inline constexpr int32_t kRedFuryClipMs = 500;
// The track events of the clips: the aim snapshot and the two guns ("Fire", "FlyFire"), the melee blow.
inline constexpr int32_t kRedFuryAimSnapshotEvent = 45;
inline constexpr int32_t kRedFuryFirstGunEvent = 2;
inline constexpr int32_t kRedFurySecondGunEvent = 3;
inline constexpr int32_t kRedFuryMeleeEvent = 14;
inline constexpr int32_t kRedFuryBlendMs = 300;
// The nodes of its model that hold its guns.
inline constexpr const char* kRedFuryLeftHand = "hand_l";
inline constexpr const char* kRedFuryRightHand = "hand_r";
inline constexpr float kRedFuryHealth = 400.0f;

// Its data: two guns of the gun template in the hands, a flight band of 3 to 8 above the target, and two aggro
// entries ("fierce" from 60, "calm" from 0).
CComponentRedFuryAi RedFuryData(const SRedFuryTemplates& fury);
CComponentStateSet RedFuryStateSet(const SRedFuryTemplates& fury);
// The files the records name, with their bytes.
std::vector<std::pair<std::string, std::string>> RedFuryFiles(const SRedFuryTemplates& fury);
CObjectLibraryWriter::STemplate RedFuryTemplate(const SRedFuryTemplates& fury);
// Adds the trooper's template and its gun's.
void AddRedFuryTemplates(CObjectLibraryWriter& writer, const SRedFuryTemplates& fury);

} // namespace tools
