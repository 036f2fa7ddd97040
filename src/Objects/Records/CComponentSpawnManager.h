#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A spawn point: the id of a game object or of a waypoint whose position it is.
struct CContainerEnemySpawn {
    int32_t SpawnPointId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerEnemySpawn::SpawnPointId>(); }
};

// What one spawn point places in one wave.
struct CContainerEnemy {
    // -1: no enemy at this spawn point in this wave
    int32_t TemplateId = -1;
    // After the wave start
    int32_t DelayMs = 0;
    // -1: none
    int32_t WaypointId = -1;

    static constexpr auto Fields() {
        return RecordFields<&CContainerEnemy::TemplateId, &CContainerEnemy::DelayMs, &CContainerEnemy::WaypointId>();
    }
};

// One wave; entry i belongs to spawn point i.
struct CContainerWave {
    std::vector<CContainerEnemy> Enemies;
    int32_t EnemyGroupId = 0;
    // The wave starts only while fewer counted enemies than this are active
    int32_t StartThreshold = 0;

    static constexpr auto Fields() {
        return RecordFields<&CContainerWave::Enemies, &CContainerWave::EnemyGroupId, &CContainerWave::StartThreshold>();
    }
};

// Type id 98: timed waves of enemies at a set of spawn points.
class CComponentSpawnManager : public TComponentData<CComponentSpawnManager, 98> {
public:
    std::vector<CContainerEnemySpawn> SpawnPointIds;
    std::vector<CContainerWave> Waves;
    // After the last wave, start again from the first
    bool Loop = false;
    // Enemy kinds counted for the wave thresholds
    int32_t EnemyKindMask = 0;
    // Copied into every enemy spawned by the authority
    bool DropPickups = false;

    static constexpr auto Fields() {
        using C = CComponentSpawnManager;
        return RecordFields<&C::SpawnPointIds, &C::Waves, &C::Loop, &C::EnemyKindMask, &C::DropPickups>();
    }
};
