#pragma once

#include <cstdint>
#include <vector>

class CSpriteAnimPlayer;

// What the HUD step of the overlay reads of the level beyond the HUD's own objects.
struct SLevelHudLayers {
    // The markers of the player's objectives are drawn while set.
    bool objectiveMarkers = false;
    // Set at the level's start-up and when a cut-scene ends: while set the gauges and the health values show
    // even in jetpack flight.
    bool refresh = true;
    // Object templates whose pooled grenades get a warning marker around the screen centre.
    std::vector<int32_t> watchedGrenades;
    // The level's sprite animation, drawn over the HUD; null for none. The interface that shows it owns it: the
    // level sits below the interface and only points at it.
    CSpriteAnimPlayer* animPlayer = nullptr;
};
