#pragma once

#include <string>

class CObjectLibraryWriter;

namespace tools {

// The sample bundle's level "sample.lvc": level properties whose script prints a line from its
// "Obj1_OnEnter" hook, two zones of the first split, each with a piece of scenery showing the bundle's
// sample meshes (the first also with the player start), and a zone of the second split that the loader skips.
std::string WriteSampleLevel();
// The object-library templates the sample level needs: the player (15), the level camera object (6) and
// the scenery (kSampleSceneryTemplate).
void AddSampleLevelTemplates(CObjectLibraryWriter& library);

constexpr int kSampleSceneryTemplate = 5001;
// The line the level script prints when the level starts.
constexpr const char* kSampleLevelScriptLine = "sample level: Obj1_OnEnter";

} // namespace tools
