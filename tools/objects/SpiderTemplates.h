#pragma once

// The spider drone for tests and the sample bundle: the records of its template (its AI data and configuration,
// health, collision capsule, awareness, ground navigation, animation and a state set with the spider's named states
// on two action layers cross-faded under "ActionRoot", a locomotion blender "Move" beside them under "AnimRoot" and
// a "Physics" layer under "PhysicsRoot"), each state a short clip with the track events of its bites, strikes and
// explosion, and the files those records name.
#include "Objects/Records/CComponentBigSpiderAi.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SSpiderTemplates {
    int32_t spiderTemplate = 5400;
    // The patrol point the configuration names; negative for none.
    int32_t patrolPointId = -1;
    std::string animationFile = "spider_anim.bdae";
    std::string animatorTreeFile = "spider_animator.xml";
    std::string stateTreeFile = "spider_states.xml";
};

// Milliseconds of each state's clip, and of the flight clip "JumpAir".
inline constexpr int32_t kSpiderClipMs = 400;
inline constexpr float kSpiderHealth = 100.0f;
// The root-motion node: the centre of the body, this high above the feet (the radius of the sphere a leap sweeps).
inline constexpr const char* kSpiderRootNode = "root";
inline constexpr float kSpiderBodyHeight = 1.2f;
// How far the walk and the run carry the spider forward in one clip (5 and 10 a second).
inline constexpr float kSpiderWalkStep = 2.0f;
inline constexpr float kSpiderRunStep = 4.0f;

// A ring of 5 to 7 around the target, steps of 2 to 4, approach fractions 0.25 and 0.75, leaps from 6 to 15, a
// damage of 20 and an explosion reach of 4 (squared 16); two spotted sounds.
CComponentBigSpiderAi SpiderRecord();
CComponentStateSet SpiderStateSet(const SSpiderTemplates& spider);
CObjectLibraryWriter::STemplate SpiderTemplate(const SSpiderTemplates& spider);
void AddSpiderTemplates(CObjectLibraryWriter& writer, const SSpiderTemplates& spider);
// The clip database, the animator tree and the state tree, by file name.
std::vector<std::pair<std::string, std::string>> SpiderFiles(const SSpiderTemplates& spider);

} // namespace tools
