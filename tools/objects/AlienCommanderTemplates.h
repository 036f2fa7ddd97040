#pragma once

// The alien commander boss for tests and the sample bundle: the records of its template (the commander's data and
// configuration, its health, awareness, capsule, targetable, ground navigation, animation and a state set with
// the 31 states the commander looks up, the attacks' game events on their clips and the follow-ups its state
// table gives them), the pooled objects it uses (tentacle, bolt, fire trail, the spawned object), and the files
// those records name (its clips and the invisibility effects with their shaders).
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SAlienCommanderTemplates {
    int32_t commanderTemplate = 5300;
    // The object the fire trail spawns; -1 for none.
    int32_t spawnTemplate = 5301;
    std::string animationFile = "commander_anim.bdae";
    // The rows go on as a level's commander has them (each attack's rows lead on to "Idle"); off, every row holds
    // its last frame until the commander plays another, which tests step by hand.
    bool levelRows = false;
};

// Milliseconds of each state's clip, and how far "MoveBack" carries the commander back.
inline constexpr int32_t kCommanderClipMs = 500;
inline constexpr float kCommanderMoveBackLength = 1.0f;
// The hand node of its data, where its bolts, tentacle and spawns start.
inline constexpr const char* kCommanderHandNode = "hand";
inline constexpr float kCommanderHealth = 1000.0f;

CComponentAlienCommanderAI AlienCommanderData(const SAlienCommanderTemplates& commander);
CComponentAwareness AlienCommanderAwareness();
CComponentStateSet AlienCommanderStateSet(const SAlienCommanderTemplates& commander);
// The files the records name, with their bytes: the clips, the invisibility effects and their shaders.
std::vector<std::pair<std::string, std::string>> AlienCommanderFiles(const SAlienCommanderTemplates& commander);
// The commander's template without its configuration record (a level record gives it).
CObjectLibraryWriter::STemplate AlienCommanderTemplate(const SAlienCommanderTemplates& commander);
// Adds the commander's template with a default configuration, the tentacle's (with its segment and base), the
// bolt's, the fire trail's and the spawned object's.
void AddAlienCommanderTemplates(CObjectLibraryWriter& writer, const SAlienCommanderTemplates& commander);

} // namespace tools
