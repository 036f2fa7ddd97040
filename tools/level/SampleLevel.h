#pragma once

#include <string>

class CObjectLibraryWriter;

namespace tools {

// The sample bundle's level "sample.lvc": level properties whose script prints a line from its
// "Obj1_OnEnter" hook, two zones of the first split with scenery showing the bundle's sample meshes (the
// first also with the player start on a floor, a dummy ten units ahead and a trigger on the way whose
// "Obj300_OnEnter" prints a line and then kSampleTargetDownLine once the dummy has died), and a zone of the
// second split that the loader skips.
std::string WriteSampleLevel();
// The same level with another level script.
std::string WriteSampleLevel(const std::string& levelScript);
// The object-library templates the sample level needs: the player (15) with its arsenal and what it shoots
// (SamplePlayer.h), the level camera object (6) and the scenery (kSampleSceneryTemplate) and the trigger
// (kSampleTriggerTemplate).
void AddSampleLevelTemplates(CObjectLibraryWriter& library);

constexpr int kSampleSceneryTemplate = 5001;
constexpr int kSampleTriggerTemplate = 5002;
constexpr int kSampleTriggerId = 300;
// A second trigger, as far behind the start as the first is ahead: its hook prints kSampleHazardLine and deals
// the player a lethal hit (a death to restart from).
constexpr int kSampleHazardId = 301;
// The player start stands at (kSampleStartX, 0, -10) looking along +z; the first zone's two pieces of
// scenery stand at x = kSampleStartX -/+ kSampleSceneryOffset, z = 0. A piece of the split-2 zone would stand
// between them, at z = 5.
constexpr float kSampleStartX = 100.0f;
// The floor's height: the start's.
constexpr float kSampleFloorZ = -10.0f;
// The trigger's box, 4 units wide and deep, stands this far ahead of the start along +y (the player's walk).
constexpr float kSampleTriggerAhead = 2.5f;
constexpr float kSampleSceneryOffset = 2.5f;
// The line the level script prints when the level starts.
constexpr const char* kSampleLevelScriptLine = "sample level: Obj1_OnEnter";
// The line the trigger's OnEnter prints when the player walks into it.
constexpr const char* kSampleTriggerLine = "sample level: trigger 300 entered";
// The line the hazard's OnEnter prints before the hit.
constexpr const char* kSampleHazardLine = "sample level: hazard 301 entered";

} // namespace tools
