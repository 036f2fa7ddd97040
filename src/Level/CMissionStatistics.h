#pragma once

#include <cstdint>
#include <map>

// What the mission-completed screen reads of a level's play: the kills (all of them, head shots, deaths
// by damage kind 10, special kills by a paralysing hit or during a hurt flash, kills in bullet time, and
// per weapon id), the hits the player took while not at low health, and the local player's shots fired
// and shots that hit nothing damageable (the accuracy is (fired - without hit) / fired).
struct CMissionStatistics {
    int32_t kills = 0;
    int32_t headShotKills = 0;
    int32_t kind10Kills = 0;
    int32_t specialKills = 0;
    int32_t bulletTimeKills = 0;
    int32_t hitsTaken = 0;
    int32_t shotsFired = 0;
    int32_t shotsWithoutHit = 0;
    // Times the player restarted the level from its checkpoint.
    int32_t restarts = 0;
    std::map<int32_t, int32_t> weaponKills;
};
