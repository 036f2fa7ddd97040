#pragma once

#include <string>

class CObjectLibraryWriter;

namespace tools {

// The sample bundle's level "sample.lvc", the world of SampleLevelLayout: level properties (fog, far distance) whose
// script prints a line from its "Obj1_OnEnter" hook, the sky box, two zones of the first split joined by a portal in
// the hall's door frame, and a zone of the second split that the loader skips. Each zone holds its geometry (drawn
// and colliding, SampleLevelFiles.h) and the light of its lamp; the courtyard also the player start, a trigger just
// ahead whose "Obj300_OnEnter" prints a line and then kSampleTargetDownLine once the dummy has died, the hazard
// just behind, the dummy down the corridor, and the soldier's yard (SampleSoldier.h): its navigation mesh, patrol
// points, cover, soldier and a trigger waiting for the soldier's death; and the hum of a machine to the start's left.
std::string WriteSampleLevel();
// The sample level's own script: its start hook prints kSampleLevelScriptLine and, when asked, shows the welcome
// message for four seconds.
std::string SampleLevelScript(bool withWelcomeMessage);
// The same level with another level script.
std::string WriteSampleLevel(const std::string& levelScript);
// The same level as a tutorial: the tutorial's sheet loads with it, and the trigger ahead of the start runs the
// given script (its hook "Obj300_OnEnter") in place of its own.
std::string WriteSampleTutorialLevel(const std::string& triggerScript);
// Either: the level script, the trigger's script when given, and whether the level is a tutorial.
std::string WriteSampleLevel(const std::string& levelScript, const std::string* triggerScript, bool tutorial);
// All of them, with the file streamed while the level loads and the music event the level plays (the sound
// pack's "sample_states" and "sample_states.sqn" are interactive music), whether the level allows a mech and has
// the sample mech standing in its back yard (SampleMech.h), Lua lines that the player start's hook runs after
// its save, whether the properties carry the bike flag (SampleBike.h) and whether the mounted gun stands ahead
// of the start (SampleGun.h). That hook's thread starts with play, so a wait in it counts from the level's first
// frame of play (the level's own Obj1_OnEnter starts while the level loads, and the last start-up step ends the
// threads waiting then).
std::string WriteSampleLevel(const std::string& levelScript, const std::string* triggerScript, bool tutorial,
                             const std::string& musicStream, const std::string& music, bool withMech = false,
                             const std::string& startLines = {}, bool withBike = false, bool withGun = false,
                             bool coop = false);
// The sample level for co-op matches (mode 7) "sample_coop.lvc": the host's team (1) starts at the player start,
// the other player's (2) at kSampleCoopPartnerSpawnId, kSampleCoopPartnerRight right of it and
// kSampleCoopPartnerAhead ahead, beside the end of the soldier's yard's high wall, turned kSampleCoopPartnerFacing
// degrees to look into the yard. No welcome message. It has no hazard behind the start, its jeep can be destroyed
// (SampleCoopJeepTemplate, SampleCoopDoorTrigger), it has two visibility zones (SampleVisibilityZones.h), and the
// host's player cannot move for its first kSampleCoopHostHoldMs of play.
std::string WriteSampleCoopLevel();
constexpr int kSampleCoopHostHoldMs = 3000;
constexpr const char* kSampleCoopLevelFile = "sample_coop.lvc";
constexpr int kSampleCoopPartnerSpawnId = 203;
constexpr float kSampleCoopPartnerRight = -3.8f;
constexpr float kSampleCoopPartnerAhead = 3.2f;
constexpr float kSampleCoopPartnerFacing = 180.0f;
// The sample multiplayer map "sample_map.lvc": the sample level's courtyard and hall (their geometry, lamps, sky and
// portal) with two spawn points for mode 0 on one line across the courtyard, kSampleMapSpawnSpacing apart, facing
// each other; no dummy, soldier, vehicles or triggers.
std::string WriteSampleMap();
constexpr const char* kSampleMapFile = "sample_map.lvc";
constexpr int kSampleMapFirstSpawnId = 210;
constexpr float kSampleMapSpawnSpacing = 12.0f;
// The object-library templates the sample level needs: the player (15) with its arsenal and what it shoots
// (SamplePlayer.h), the level camera object (6), the scenery (kSampleSceneryTemplate), the trigger
// (kSampleTriggerTemplate), the zones' geometry (kSampleCourtyardTemplate, kSampleHallTemplate), the lamps
// (kSampleLampTemplate) and the map's courtyard (kSampleMapCourtyardTemplate), the humming machine (kSampleAmbienceTemplate) and the tutorial's settings
// (kSampleTutorialTemplate).
void AddSampleLevelTemplates(CObjectLibraryWriter& library);

constexpr int kSampleSceneryTemplate = 5001;
constexpr int kSampleTriggerTemplate = 5002;
constexpr int kSampleCourtyardTemplate = 5003;
constexpr int kSampleHallTemplate = 5004;
constexpr int kSampleLampTemplate = 5005;
constexpr int kSampleAmbienceTemplate = 5006;
// The multiplayer map's courtyard geometry: the courtyard drawn without its particle effects.
constexpr int kSampleMapCourtyardTemplate = 5008;
constexpr int kSamplePortalId = 150;
// The template of the tutorial's settings (its record of type 60): the move step's walk of
// kSampleTutorialMoveDistance, facing the dummy.
constexpr int kSampleTutorialTemplate = 67;
constexpr float kSampleTutorialMoveDistance = 1.0f;
// The level's fog: the sky's horizon colour, from kSampleFogNear to kSampleFogFar units from the eye.
constexpr float kSampleFogNear = 5.0f;
constexpr float kSampleFogFar = 45.0f;
// The player start's spawn point: its script saves the checkpoint there when the player is placed at it.
constexpr int kSampleStartSpawnId = 200;
constexpr int kSampleTriggerId = 300;
// A second trigger, as far behind the start as the first is ahead: its hook prints kSampleHazardLine and deals
// the player a lethal hit (a death to restart from).
constexpr int kSampleHazardId = 301;
// The player start stands at (kSampleStartX, 0, kSampleFloorZ) looking along +y, +z up. A piece of scenery of the
// split-2 zone would stand in front of it.
constexpr float kSampleStartX = 100.0f;
// The floor's height: the start's.
constexpr float kSampleFloorZ = -10.0f;
// The trigger's box, 4 units wide and deep, stands this far ahead of the start along +y (the player's walk).
constexpr float kSampleTriggerAhead = 2.5f;
// The soldier's trigger's box (4 units wide and deep, as the first's) stands this far ahead of the start, beyond
// the walk to the dummy's reach.
constexpr float kSampleSoldierTriggerAhead = 6.0f;
// A machine's hum, a looping sound of a sound emitter this far to the left of the start (towards -x, the view's
// left), as high as the player's eye (the player's capsule is 1.5 high), heard within kSampleAmbienceRange units.
constexpr int kSampleAmbienceId = 310;
constexpr float kSampleAmbienceLeft = 8.0f;
constexpr float kSampleAmbienceHeight = 1.5f;
constexpr float kSampleAmbienceRange = 40.0f;
constexpr const char* kSampleAmbienceSound = "sfx_amb_machine_hum";
// The line the level script prints when the level starts.
constexpr const char* kSampleLevelScriptLine = "sample level: Obj1_OnEnter";
// The level's own text table, and the key and text of the timed message its script shows at the start.
constexpr const char* kSampleLevelTextTable = "SAMPLE_LEVEL";
constexpr const char* kSampleWelcomeKey = "STR_SAMPLE_WELCOME";
constexpr const char* kSampleWelcomeText = "Find the dummy and take it down";
// The line the trigger's OnEnter prints when the player walks into it.
constexpr const char* kSampleTriggerLine = "sample level: trigger 300 entered";
// The line the hazard's OnEnter prints before the hit.
constexpr const char* kSampleHazardLine = "sample level: hazard 301 entered";

} // namespace tools
