#pragma once

#include "Objects/Records/CComponentPlayerBikeComponent.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <string>

namespace tools {

// The sample bike level "sample_bike.lvc": the sample level whose properties carry the bike flag, the player
// put on the hover-bike by the start's hook ("SwitchToPlayerBike"). The bike rides down the corridor along +y
// at its maximum speed of 12 units a second until the level's walls stop it. Elsewhere the player's bike
// behaviour stays off.
constexpr const char* kSampleBikeLevelFile = "sample_bike.lvc";
// The bike model's scene: no meshes, only the nodes the bike looks for, in centimetres (the ride's camera
// offsets are), the model scaled to the sample's metres. The rider's camera sits 1.6 m above the bike's feet,
// looking along +y; the muzzles 0.4 m to either side ahead of it.
constexpr const char* kSampleBikeModelFile = "sample_bike.bdae";
constexpr float kSampleBikeEyeHeight = 1.6f;
constexpr float kSampleBikeScale = 0.01f;

// The player's bike behaviour record, on the player template.
CComponentPlayerBikeComponent SampleBikeSeat();
// The bike model (its template) and the bike's bullets (the pistol's shot under the bullets' template).
void AddSampleBikeTemplates(CObjectLibraryWriter& library);
std::string WriteSampleBikeModel();
// The whole level.
std::string WriteSampleBikeLevel();

} // namespace tools
