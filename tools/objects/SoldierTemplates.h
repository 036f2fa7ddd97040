#pragma once

// A soldier NPC for tests and the sample bundle: the records of its template (the NPC, its configuration, its
// health, its ground navigation, its animation and a state set with every named state the soldier looks up,
// each a short clip of a small skeleton, with fire and reload events), the rifle it carries, and the files those records name.
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentGrenade.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentTentacleAI.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SSoldierTemplates {
    int32_t soldierTemplate = 5100;
    int32_t rifleTemplate = 5101;
    // The rifle's shots; -1 for none.
    int32_t projectileTemplate = -1;
    std::string animationFile = "soldier_anim.bdae";
    std::string animatorTreeFile = "soldier_animator.xml";
    std::string stateTreeFile = "soldier_states.xml";
    // State names the state set leaves out (a soldier that lacks them).
    std::vector<std::string> leftOut;
    // The grenades it throws; -1 for none.
    int32_t grenadeTemplate = -1;
    // The tentacle that fetches the objects it throws (with the tentacle's segment and base templates); -1 for
    // none.
    int32_t tentacleTemplate = -1;
    // With a mind (the AI component) whose one profile fires bursts.
    bool withMind = false;
    // The clips walk the skeleton's root forward (root motion for tests); a figure that stands where its object
    // stands keeps it still.
    bool rootTravels = true;
    // The node whose motion the soldier's navigation takes as root motion (every row then moves the body by its
    // clip's root motion); empty for none.
    std::string rootMotionNode;
    // Milliseconds of the blends between its layers (a full-body row blending in, the locomotion blending back).
    int32_t blendMs = 200;
    // The bone the rifle hangs from.
    std::string weaponBone = "hand_r";
    // The rows as a level's soldier has them: the idles, walks and runs loop, every other row goes on to "Idle"
    // when its clip ends (the soldier waits for a turn, a cover move or a hit to leave its row), and the rows into
    // and out of cover and the crouch set the posture they end in (game event kSoldierPostureEvent), entering low
    // cover from the right ends facing over it (kSoldierFaceTurnEvent). Off: every
    // row holds its last frame until the soldier plays another and no row sets a posture, which tests step by hand.
    bool levelRows = false;
};

// Milliseconds of each state's clip.
inline constexpr int32_t kSoldierClipMs = 200;
// How far "RollLeftStand" and "RollRightStand" carry the soldier sideways.
inline constexpr float kSoldierRollLength = 2.0f;
// How far "RollLowCoverLeft" and "RollLowCoverRight" carry the soldier sideways (and not forward).
inline constexpr float kSoldierLowCoverRollLength = 1.5f;
// The game events of the clips: the rifle fires (on "Attack"), reloads (on "Reload" and "ReloadCrouch") and the
// grenade leaves the hand (on "AttackGrenade").
inline constexpr int32_t kSoldierFireEvent = 1;
inline constexpr int32_t kSoldierReloadEvent = 4;
inline constexpr int32_t kSoldierGrenadeEvent = 9;
// The tentacle reaches for the object to throw (on "ThrowAttackStart"), and the object flies (on "ThrowAttack").
inline constexpr int32_t kSoldierTentacleEvent = 35;
inline constexpr int32_t kSoldierThrowEvent = 10;
// Units a second the tentacle grows.
inline constexpr float kSoldierTentacleSpeed = 20.0f;
// The game event whose value is the posture a row leaves the soldier in (stand 0, low cover 1, firing over low
// cover 2, high cover 4, crouched 5).
inline constexpr int32_t kSoldierPostureEvent = 61;
// The game event that turns the soldier by its value in degrees.
inline constexpr int32_t kSoldierFaceTurnEvent = 60;
// The mind's profile: shots per burst, milliseconds between shots and between bursts ([min, max)), and the
// attack's duration.
inline constexpr int32_t kSoldierBurstShots = 3;
inline constexpr int32_t kSoldierShotGapMin = 100;
inline constexpr int32_t kSoldierShotGapMax = 200;
inline constexpr int32_t kSoldierBurstPauseMin = 500;
inline constexpr int32_t kSoldierBurstPauseMax = 900;
inline constexpr int32_t kSoldierAttackMs = 2000;

// A track of one game event of a state's clip: the id with its value at that time.
CContainerTracks_GameEvent GameEventTrack(int32_t id, int32_t atMs, int32_t value = 0);
// Every state name the soldier looks up, in its order.
std::vector<std::string> SoldierStateNames();
CComponentNPC SoldierNpcRecord(const SSoldierTemplates& soldier);
// Walks the navigation mesh of its zone.
CComponentGroundNavigation SoldierNavigation();
CComponentNPC_Config SoldierConfig();
CComponentStateSet SoldierStateSet(const SSoldierTemplates& soldier);
CComponentAnimated SoldierAnimated(const SSoldierTemplates& soldier);
CComponentNPCWeapon RifleRecord(const SSoldierTemplates& soldier);
CComponentAI SoldierMind();
CComponentGrenade SoldierGrenade();
CComponentTentacleAI SoldierTentacle();
// The files the records name, with their bytes: the animation database, the animator tree, the state tree.
std::vector<std::pair<std::string, std::string>> SoldierFiles(const SSoldierTemplates& soldier);
// The soldier's template: its state set, health, ground navigation, NPC and configuration records, and the mind
// when asked for.
CObjectLibraryWriter::STemplate SoldierTemplate(const SSoldierTemplates& soldier);
// Adds the soldier's template, the rifle's, the grenade's and the tentacle's (with its segment and base).
void AddSoldierTemplates(CObjectLibraryWriter& writer, const SSoldierTemplates& soldier);
// Adds a tentacle's template of the id (the soldier's tentacle record) with its segment and base templates.
void AddTentacleTemplates(CObjectLibraryWriter& writer, int32_t tentacleTemplate);

} // namespace tools
