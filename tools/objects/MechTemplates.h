#pragma once

// A walking mech for tests and the sample bundle: the records of its template (the mech's data and
// configuration, its health, awareness, ground navigation, animation and a state set with the mech's named
// states on two action layers blended under "ActionRoot", each a short clip, with the fire events of its guns
// and launchers), the muzzle-flash and missile templates it makes at its weapon nodes, and the files those
// records name.
#include "Objects/Records/CComponentMechAI.h"
#include "Objects/Records/CComponentMechAI_Config.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SMechTemplates {
    int32_t mechTemplate = 5200;
    // The objects made at the weapon nodes.
    int32_t flashTemplate = 5201;
    int32_t missileObjectTemplate = 5202;
    // The pooled shots of the machine guns and the launchers.
    int32_t gunShotTemplate = -1;
    int32_t missileShotTemplate = -1;
    std::string animationFile = "mech_anim.bdae";
    std::string animatorTreeFile = "mech_animator.xml";
    std::string stateTreeFile = "mech_states.xml";
    // State names the state set leaves out.
    std::vector<std::string> leftOut;
    bool noChase = false;
};

// Milliseconds of each state's clip.
inline constexpr int32_t kMechClipMs = 300;

// The mech's state names in the order of its rows.
std::vector<std::string> MechStateNames();
// Guns and launchers on both sides, a torso turning 45 degrees to either side at 90 degrees a second, an
// attack range of 30 and missiles from 10 to 40.
CComponentMechAI MechRecord(const SMechTemplates& mech);
CComponentStateSet MechStateSet(const SMechTemplates& mech);
CObjectLibraryWriter::STemplate MechTemplate(const SMechTemplates& mech);
void AddMechTemplates(CObjectLibraryWriter& writer, const SMechTemplates& mech);
// The clip database, the animator tree and the state tree, by file name.
std::vector<std::pair<std::string, std::string>> MechFiles(const SMechTemplates& mech);
// The node names of the mech's model that its data names (weapons, aiming nodes, torso), for a test model.
std::vector<std::string> MechNodeNames();

} // namespace tools
