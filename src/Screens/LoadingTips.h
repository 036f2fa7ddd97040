#pragma once

#include <cstdint>

// The tip a match's loading screen shows for the game mode: a text id drawn from the shared game generator
// (so the devices of a match stay in step), or 0 for a mode without tips.
int32_t ChooseLoadingTip(int32_t gameMode);

// The campaign tracking value of a level's title text id; 0 for a title that is no campaign level.
int32_t CampaignLevelTrackingValue(int32_t titleTextId);
