#pragma once

#include "Objects/Records/CComponentPlayerBikeComponent.h"

#include <string>

namespace tools {

// The sample bike level "sample_bike.lvc": the sample level whose properties carry the bike flag, the player
// put on the hover-bike by the start's hook ("SwitchToPlayerBike"). The bike rides down the corridor along +y
// at its maximum speed of 12 units a second until the level's walls stop it. Elsewhere the player's bike
// behaviour stays off.
constexpr const char* kSampleBikeLevelFile = "sample_bike.lvc";

// The player's bike behaviour record, on the player template.
CComponentPlayerBikeComponent SampleBikeSeat();
// The whole level.
std::string WriteSampleBikeLevel();

} // namespace tools
