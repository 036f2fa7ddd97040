#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CComponentSpawnManager;
struct CContainerEnemy;

// The behaviour of component type id 98: timed waves of enemies at a fixed set of spawn points. A wave
// begins once the previous one has fully appeared and fewer counted enemies than its threshold are
// active; each enemy is announced by a teleport effect and sound 260 ms before it becomes active. After
// the last wave the sequence starts over or ends (the owner is deactivated and EvSpawnEnd posted). The
// server, or a game without a session, decides everything and tells the clients each spawn (message
// 79); clients only replay what they are told.
class CSpawnManager : public IComponent {
public:
    static constexpr int32_t kTypeId = 98;
    // The pooled object that shows the teleport effect.
    static constexpr int32_t kTeleportEffectTemplateId = 2059;
    // The teleport effect leads the enemy's activation by this.
    static constexpr int32_t kLeadTimeMs = 260;

    // One spawn point's record for the current wave. The enemy and its teleport effect are pooled
    // objects, kept by handle: once one is back in its pool the record finds nothing.
    struct TEnemySpawn {
        enum EState : int32_t { PENDING = 0, SPAWNED = 1, DONE = 2 };
        ObjectHandle object;
        ObjectHandle effect;
        vantor::core::vector3df position;
        int32_t state = PENDING;
    };

    // Listens to its object's messages, where script commands arrive.
    explicit CSpawnManager(CGameObject* owner);
    ~CSpawnManager() override;

    // Makes the record, then counts one more user of the pool of every enemy template of every wave and
    // of the teleport effect's pool.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override {}
    void Update(int elapsedMs) override;
    // The script command "reset": back before the first wave; spawned enemies stay in the world.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    // False on a session client; else true once the last wave has fully appeared.
    bool IsFinished() const;
    // The client side of message 79: the server spawned the enemy of a wave's spawn point. Indices that
    // the record does not have are refused (logged, false) and change nothing.
    bool SpawnFromNetwork(int32_t waveIndex, int32_t spawnIndex, int32_t networkId, int32_t waveStart);
    // Places a pooled teleport effect object at the object, sized by its collision height, and plays the
    // teleport sound there; null without an object or an effect object. The same as PlayTeleportSpawnEffect.
    static CGameObject* PlayTeleportEffect(CGameObject* object);

    int32_t GetCurrentWave() const { return m_currentWave; }
    bool IsWaveDone() const { return m_waveDone; }
    int32_t GetElapsedMs() const { return m_elapsedMs; }
    int32_t GetWaveStart() const { return m_waveStart; }
    const std::vector<TEnemySpawn>& GetSpawns() const { return m_spawns; }

private:
    const CComponentSpawnManager* GetSpawnData() const;
    // The entry of a spawn point in a wave; null where the wave lists fewer entries than spawn points.
    const CContainerEnemy* GetEntry(int32_t waveIndex, size_t spawnIndex) const;
    // GetTimeMs, on the session clock while a session exists.
    static int32_t SpawnClock();
    void ClearSpawns();
    // Takes a pooled enemy of the template and readies it, inactive, at the spawn point.
    CGameObject* TakeEnemy(int32_t templateId, const TEnemySpawn& spawn, int32_t groupId, bool setDropFlag);
    void AuthoritySpawnStep();
    void ClientSpawnStep();

    std::vector<TEnemySpawn> m_spawns;
    int32_t m_currentWave = -1;
    bool m_waveDone = true;
    int32_t m_elapsedMs = 0;
    int32_t m_waveStart = 0;
};

// The teleport-in effect at the object ("Enable" with teleport-in, the spawners): see PlayTeleportEffect.
inline CGameObject* PlayTeleportSpawnEffect(CGameObject* object) {
    return CSpawnManager::PlayTeleportEffect(object);
}
