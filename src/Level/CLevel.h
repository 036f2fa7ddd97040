#pragma once

#include "Level/CCollisionZoneSet.h"
#include "Level/CObjectPoolManager.h"
#include "Level/CZoneManager.h"
#include "Scene/TGameData.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CDataStream;
class CGameCamera;
class CGameObject;
class IComponent;
class PlayerComponent;

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// The running level, reached through GetLevel (null between levels). Constructing it makes it the
// running level; destroying it clears the pointer and the game's global event queues. So far it
// holds the zone manager, the shared scene-node pool that game objects use, the player, the level's
// clock, the skip request that the application's frame serves, the checkpoint number and the HUD
// layout that the application's save files carry.
class CLevel : public CObjectPoolManager {
public:
    CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;
    // Clears the posted events of GlobalEventManager, applies its queued removals, then clears it.
    ~CLevel() override;

    // The level's step at the start of each game frame.
    virtual void PreUpdate() {}
    // One frame of the running level, called by the state that plays it with the frame's game time: the play
    // time, the zones' pre-update and update passes (every live object's update), then the pooled objects
    // outside zones.
    void Update(int elapsedMs);
    // Opens the pause screen over the level (the pause screen comes with the front end).
    virtual void OpenPauseMenu() {}

    CZoneManager* GetZoneManager() { return &m_zoneManager; }
    CCollisionZoneSet& GetCollisionZoneSet() { return m_collisionZoneSet; }

    // The local player's game object, or null.
    CGameObject* GetPlayer() const { return m_player; }
    void SetPlayer(CGameObject* player) { m_player = player; }
    // The local player's behaviour (component type 42), or null.
    PlayerComponent* GetPlayerComponent() const;
    // The local player's mech behaviour (component type 52), or null; enabled while the player drives it.
    IComponent* GetPlayerMechComponent() const;
    // The level camera object, or null.
    CGameCamera* GetCamera() const { return m_camera; }
    void SetCamera(CGameCamera* camera) { m_camera = camera; }

    // The object with that id in a zone whose active count is above 0, or null.
    CGameObject* FindObjectInActiveZones(int32_t id) const;

    // A closest ray from start to start + offset through the physics world with the group and mask; the
    // objects of the null-terminated list (may be null) are passed through.
    bool RayCast(const vantor::core::vector3df& start, const vantor::core::vector3df& offset,
                 vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group, uint16_t mask,
                 CGameObject* const* ignore = nullptr) const;
    // A sphere of the radius swept from start to end; true on a hit.
    bool RayCastWithIgnore(float radius, const vantor::core::vector3df& start, const vantor::core::vector3df& end,
                           vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group,
                           uint16_t mask, CGameObject* const* ignore) const;
    // The game object of the physics world's last hit, or null.
    CGameObject* GetPhysicsBodyHandle() const;

    // The flags of capture the flag: per team (1, or the other) the flag's home and the flag object's id.
    struct SFlagRecord {
        vantor::core::vector3df home;
        int32_t objectId = -1;
    };
    SFlagRecord& GetFlagRecord(int32_t team) { return team == 1 ? m_flagRecords[0] : m_flagRecords[1]; }

    // A timed screen overlay of a player's device.
    struct SScreenFlash {
        int32_t playerIndex = -1;
        int32_t objectId = -1;
        int32_t durationMs = 0;
        int32_t value = 0;
        int32_t fadeOutMs = 0;
        float fadeRate = 0.0f;
    };
    // Starts the overlay; the latest one is kept for the HUD.
    virtual void StartScreenFlash(int32_t playerIndex, int32_t objectId, int32_t durationMs, int32_t value,
                                  int32_t /*unused1*/, int32_t /*unused2*/, int32_t fadeOutMs, float fadeRate);
    const SScreenFlash& GetLastScreenFlash() const { return m_lastScreenFlash; }
    int32_t GetScreenFlashCount() const { return m_screenFlashCount; }

    // The detonator control of the level's normal interface, shown while the local player has mines to
    // set off.
    void SetDetonatorVisible(bool visible) { m_detonatorVisible = visible; }
    bool IsDetonatorVisible() const { return m_detonatorVisible; }

    // A cinematic asks the frame to fast-forward: the request byte, and the mode (1 while the player runs
    // a sequence, 2 for one extra step).
    uint8_t GetSkipRequest() const { return m_skipRequest; }
    void SetSkipRequest(uint8_t request) { m_skipRequest = request; }
    int32_t GetSkipMode() const { return m_skipMode; }
    void SetSkipMode(int32_t mode) { m_skipMode = mode; }

    // Milliseconds of play in this level.
    int32_t GetLevelTime() const { return m_levelTime; }
    void SetLevelTime(int32_t milliseconds) { m_levelTime = milliseconds; }

    // The checkpoint the player reached last; the checkpoint save "a9" starts with it.
    int32_t GetCheckpointNumber() const { return m_checkpointNumber; }
    void SetCheckpointNumber(int32_t number) { m_checkpointNumber = number; }
    // The level's part of a checkpoint save. The objects' states come with the checkpoints themselves.
    virtual void SaveCheckpoint(CDataStream& /*stream*/) {}
    virtual void LoadCheckpoint(CDataStream& /*stream*/) {}
    // Set while a level restarts with the player's weapons and state of the profile as they were when
    // the level began: saving the profile then keeps what the old profile holds.
    bool GetKeepPlayerState() const { return m_keepPlayerState; }
    void SetKeepPlayerState(bool keep) { m_keepPlayerState = keep; }

    // The HUD layout: a 32-bit little-endian layout version, which must be kHudLayoutVersion, then the
    // layout records of the HUD controls, kept as they are until the controls read them.
    static constexpr int32_t kHudLayoutVersion = 39;
    // False, with the layout unchanged, for another version or a file cut short.
    virtual bool LoadHudLayout(vantor::io::IReadFile& file);
    // False when a write fell short.
    virtual bool SaveHudLayout(vantor::io::IWriteFile& file);
    const std::vector<uint8_t>& GetHudLayoutRecords() const { return m_hudLayoutRecords; }

    // The level's name: the stem of its container file, which also names the files that lie beside it.
    const std::string& GetLevelName() const { return m_levelName; }
    void SetLevelName(std::string name) { m_levelName = std::move(name); }

    // The body of an irradiance-volume record (type 4113): the placement, the mesh and the volume settings.
    // Only the placement's id is used: the volume's lighting is in "<level name>_<id>.irr", which the scene's
    // irradiance manager loads when the file exists. A missing file is not an error. Answers whether a file
    // was loaded.
    bool LoadIrradianceVolume(CDataStream& stream);

    // The shared scene-node pool: entry i holds one node that objects with that pool index borrow
    // while their node is loaded.
    void SetPooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // The node of the entry, made visible; null for an index outside the pool or an entry that is
    // handed out.
    vantor::Ptr<vantor::scene::ISceneNode> AcquirePooledSceneNode(int32_t index);
    void ReleasePooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node);

    // A new game-data record (flags 0) for a scene node; the level owns it until it goes.
    TGameData* GetGameDataBuffer();
    // Appends the light node to the level's light list; with the flag it also gets TGameData bit 0x4.
    void AddLightNode(const vantor::Ptr<vantor::scene::ISceneNode>& light, bool flag);
    // The first listed light whose own or parent's name equals the name, or null.
    vantor::Ptr<vantor::scene::ISceneNode> FindLightNode(const char* name) const;
    const std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& GetLightNodes() const { return m_lightNodes; }
    // The level's light-link record equal to the key, made from a copy of the key on first need.
    TGameDataLightMat* InternLightMaterialData(const TGameDataLightMat& key);

private:
    CZoneManager m_zoneManager;
    std::deque<TGameData> m_gameData;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_lightNodes;
    std::vector<std::unique_ptr<TGameDataLightMat>> m_lightMaterialData;
    CCollisionZoneSet m_collisionZoneSet;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_pooledSceneNodes;
    CGameObject* m_player = nullptr;
    CGameCamera* m_camera = nullptr;
    SFlagRecord m_flagRecords[2];
    SScreenFlash m_lastScreenFlash;
    int32_t m_screenFlashCount = 0;
    bool m_detonatorVisible = false;
    uint8_t m_skipRequest = 0;
    int32_t m_skipMode = 0;
    int32_t m_levelTime = 0;
    int32_t m_checkpointNumber = 0;
    bool m_keepPlayerState = false;
    std::vector<uint8_t> m_hudLayoutRecords;
    std::string m_levelName;
};

CLevel* GetLevel();
