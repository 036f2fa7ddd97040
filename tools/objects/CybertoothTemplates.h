#pragma once

// The cybertooth for tests: the records of its template (its AI data and configuration, health, collision capsule,
// awareness, ground navigation, animation and a state set with the cybertooth's named states on two action layers
// under "ActionRoot", the "Move" and "Jump" blenders under "MoveJump" beside them under "AnimRoot" and a "Physics"
// layer under "PhysicsRoot"), each state a short clip with the track events of its bites and strikes, and the files
// those records name. Without flames, the state set lacks "DeathFlames".
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SCybertoothTemplates {
    int32_t cybertoothTemplate = 5500;
    // The patrol point the configuration names; negative for none.
    int32_t patrolPointId = -1;
    bool withFlames = true;
    std::string animationFile = "cybertooth_anim.bdae";
    std::string animatorTreeFile = "cybertooth_animator.xml";
    std::string stateTreeFile = "cybertooth_states.xml";
};

// Milliseconds of each state's clip.
inline constexpr int32_t kCybertoothClipMs = 400;
inline constexpr float kCybertoothHealth = 100.0f;
// The root-motion node: at the feet, carried forward by the walk and the run.
inline constexpr const char* kCybertoothRootNode = "root";

// A ring of 5 to 7, jumps from 6 to 15 at speed 20 (gravity 30), bites from 2 to 4 for 25, cooldowns of 2 to 4 s,
// turning at 90 walking and 270 running, speed factors 100 and 400.
CComponentCybertoothAi CybertoothRecord();
CComponentStateSet CybertoothStateSet(const SCybertoothTemplates& cybertooth);
void AddCybertoothTemplates(CObjectLibraryWriter& writer, const SCybertoothTemplates& cybertooth);
// The clip database, the animator tree and the state tree, by file name.
std::vector<std::pair<std::string, std::string>> CybertoothFiles(const SCybertoothTemplates& cybertooth);

} // namespace tools
