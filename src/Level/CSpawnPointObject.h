#pragma once

#include "Level/CTemplateSpawnpoint.h"
#include "Objects/CGameObject.h"
#include "Script/ScriptRef.h"

#include <cstdint>
#include <memory>

class CDataStream;
class CZone;

// A placed level object where the player (or a multiplayer participant) enters the world. Its enabled state
// is the game object's active flag. Zones keep their spawn points apart from their objects and own them.
class CSpawnPointObject : public CGameObject {
public:
    static constexpr int32_t kTemplateId = CTemplateSpawnpoint::kRecordType;

    CSpawnPointObject();

    // Reads the record, applies its placement and enabled flag, runs its script as the chunk "spawnPoint"
    // and keeps the key of "Obj<id>_Default". A player start becomes the level's respawn and start spawn
    // point.
    void Load(CDataStream& stream);
    // The zone's set-up once the level has loaded: the point takes its zone and placement again, becomes
    // the level's start when none was chosen yet, takes its enabled flag again and finds its next spawn
    // point among all zones'.
    void InitInZone(CZone* zone);
    // Starts the spawn function as a script thread (nothing without one).
    void StartSpawnScript();

    const CTemplateSpawnpoint& GetTemplate() const { return *m_template; }
    CTemplateSpawnpoint& GetTemplate() { return *m_template; }
    bool IsPlayerStart() const { return m_template->playerStart; }
    int32_t GetCarId() const { return m_template->carId; }
    int32_t GetCarPathId() const { return m_template->carPathId; }
    int32_t GetMountedGunId() const { return m_template->mountedGunId; }
    int32_t GetBikeId() const { return m_template->bikeId; }
    int32_t GetMechId() const { return m_template->mechId; }
    int32_t GetTeam() const { return m_template->team; }
    bool IsDefaultStart() const { return m_defaultStart; }
    CSpawnPointObject* GetNextSpawnPoint() const { return m_next; }
    int32_t GetScriptKey() const { return m_scriptKey; }

private:
    bool m_defaultStart = false;
    std::unique_ptr<CTemplateSpawnpoint> m_template;
    int32_t m_scriptKey = -1;
    ScriptRef m_scriptRef;
    CSpawnPointObject* m_next = nullptr;
};
