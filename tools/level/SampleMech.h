#pragma once

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Objects/Records/CComponentTrigger.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <string>

namespace tools {

// The sample mech level "sample_mech.lvc": the sample level whose properties allow a mech, with a mech standing
// in the back yard behind the courtyard and the trigger ahead of the start putting the player into it
// ("SwitchToMech"). The player's mech behaviour (on the player template) names the cockpit template: the
// pistol's weapon, clips and states on a scene whose camera sits kSampleCockpitEyeHeight above the mech's feet.
constexpr int kSampleMechTemplate = 5140;
constexpr int kSampleCockpitTemplate = 5141;
constexpr int kSampleMechId = 460;
// The mech stands this far right of the start and behind it, facing +y (towards the courtyard's back wall).
constexpr float kSampleMechRight = 7.0f;
constexpr float kSampleMechBehind = 20.0f;
constexpr float kSampleMechHealth = 400.0f;
constexpr float kSampleCockpitEyeHeight = 3.5f;
// The mech walks 4 units a second (0.004 a millisecond) and keeps a quarter of every hit.
constexpr float kSampleMechSpeed = 0.004f;
constexpr float kSampleMechDamageShare = 0.25f;
constexpr const char* kSampleCockpitSceneFile = "sample_cockpit.bdae";
// The line the trigger prints as it puts the player into the mech.
constexpr const char* kSampleMechEnteredLine = "sample: into the mech";

// In a session the mech is a networked one of every game mode (its remote-mech record brings it back at its spawn
// place kSampleMechRespawnMs after its wreck). The co-op level (sample_coop.lvc) places it in the back yard
// kSampleCoopMechRight right of the start and kSampleCoopMechBehind behind it, facing +x, so that a pilot
// walking it to its left comes towards the gate in the courtyard's back wall; the host's copy of the trigger
// kSampleCoopMechTriggerId just left of the start puts the host's player into it, whichever player sets it off
// (its hook runs on the host alone: it prints kSampleCoopMechLine and holds the soldier's mind as the trigger ahead
// of the start does, so that the mech's shots bring no alarm).
constexpr int kSampleMechRespawnMs = 10000;
constexpr float kSampleCoopMechRight = 4.0f;
constexpr float kSampleCoopMechBehind = 20.0f;
constexpr float kSampleCoopMechFacing = -90.0f;
constexpr int kSampleCoopMechTriggerId = 309;
constexpr float kSampleCoopMechTriggerLeft = 1.1f;
constexpr const char* kSampleCoopMechLine = "sample: the host into the mech";

// A sentinel creature beside the mech, the player's to take over ("PlayerInteractWithSentinel"): the dummy's
// figure with a camera behind it ("sample_sentinel.bdae"), the dummy's clips under the states a
// sentinel plays ("Idle", "MC_Attack" and "Attack", each going back to "Idle" when it ends).
constexpr int kSampleSentinelTemplate = 5142;
constexpr int kSampleSentinelId = 461;
constexpr float kSampleSentinelRight = 12.0f;
constexpr const char* kSampleSentinelModel = "sample_sentinel.bdae";
// The sentinel level "sample_sentinel.lvc": the mech level whose trigger hands the player the sentinel instead,
// printing this line, and the player back on foot this long after.
constexpr const char* kSampleSentinelTakenLine = "sample: to the sentinel";
constexpr int kSampleSentinelHeldMs = 7000;

// The player's mech behaviour record, on the player template.
CComponentPlayerMechComponent SampleMechSeat();
// The mech, the cockpit (after the pistol's templates: it borrows their records) and the shield gauge.
void AddSampleMechTemplates(CObjectLibraryWriter& library);
CObjectLibraryWriter::STemplate SampleMechTemplate();
CComponentBase SampleMechPlacement();
CComponentBase SampleCoopMechPlacement();
// The co-op level's trigger into the mech (kSampleTriggerTemplate's box is too wide beside the start: it takes the
// jeep's door trigger's).
CComponentTrigger SampleCoopMechTrigger();
CObjectLibraryWriter::STemplate SampleSentinelTemplate();
CComponentBase SampleSentinelPlacement();
// The trigger hook that puts the player into the mech.
std::string SampleMechTriggerScript();
// The whole level.
std::string WriteSampleMechLevel();
// The sentinel's figure: the dummy's scene with the camera the view is handed to.
std::string WriteSampleSentinelFigure();
std::string WriteSampleSentinelLevel();

} // namespace tools
