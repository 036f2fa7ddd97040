#pragma once

#include "Level/CCollisionZoneSet.h"
#include "Level/CDynamicSetP.h"
#include "Level/CFogController.h"
#include "Level/CLevelFrameHost.h"
#include "Level/CLevelMusicLink.h"
#include "Level/CLevelRestart.h"
#include "Level/CLevelUpgradeHud.h"
#include "Level/CLevelWeaponHud.h"
#include "Level/CMissionStatistics.h"
#include "Level/CObjectPoolManager.h"
#include "Level/LevelHudLayers.h"
#include "Level/CZoneManager.h"
#include "Level/GameDataList.h"
#include "Objects/CHandleTable.h"
#include "Render/CCustomSkyBoxSceneNode.h"
#include "Render/CScNodesPool.h"
#include "Scene/TGameData.h"
#include "Script/ScriptRef.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAIController;
class HFSMManager;
struct SCapsule;
struct SViewVolume;
struct THitRecord;
class CComponentDifficultyLevels;
class CComponentLevelProperties;
class CComponentEnemyGrenades;
class CDataStream;
class CGameCamera;
class CGameObject;
class CGameObjectManager;
class CSpawnPointObject;
class ILevelPopup;
class CZone;
class IComponent;
class ILevelUi;
class PlayerComponent;

namespace vantor::scene {
class CCameraSceneNode;
class CSceneManager;
class ICameraSceneNode;
} // namespace vantor::scene

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// The running level, reached through GetLevel (null between levels). There is at most one: a level made
// while another exists destroys that one first, before it becomes the running level itself, so GetLevel
// never answers a level half torn down. Levels are therefore made with new; whoever ends play deletes the
// running level. The level owns its object library, pools, player and camera objects, zone manager (with
// the zones and what they own), level properties, fog controller, AI controller and script host (a fresh
// Lua state per level), and its teardown destroys what it made in a fixed order (the destructor). While it
// runs it is the host of the game's frame, which hands it the camera's frustum for the zones.
//
// So far it also holds the shared scene-node pool that game objects use, the level's clock, the skip
// request that the application's frame serves, the respawn spawn point and the HUD layout that the
// application's save files carry.
class CLevel : public CObjectPoolManager {
public:
    // The number of the level among all levels made by the program (1 for the first): tells a level
    // from a later one made at the same address.
    uint32_t GetSerial() const { return m_serial; }

    // Program-wide values kept with the level.
    // The level timer the interface shows (seconds; -1 while no timer runs) and whether it is held.
    static float GetLevelTimer();
    static void SetLevelTimer(float seconds);
    static bool IsLevelTimerPaused();
    static void SetLevelTimerPaused(bool paused);
    // Whether a start spawn point has been chosen for the level being made.
    static bool IsStartSpawnChosen();
    static void SetStartSpawnChosen(bool chosen);

    // Templates and component types the level takes designer data from.
    static constexpr int32_t kAIControllerTemplateId = 63;
    static constexpr int32_t kAIControllerDataType = 32;
    static constexpr int32_t kHFSMControllerTemplateId = 1047;
    static constexpr int32_t kHFSMControllerDataType = 84;
    static constexpr int32_t kDifficultyLevelsTemplateId = 4509;
    static constexpr int32_t kDifficultyLevelsDataType = 61;
    static constexpr int32_t kEnemyGrenadesTemplateId = 2060;
    static constexpr int32_t kEnemyGrenadesMultiplayerTemplateId = 2577;
    static constexpr int32_t kEnemyGrenadesDataType = 124;

    // Builds the level and makes it the running one, destroying a level that still runs first.
    CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;
    // Tears the level down (see CLevel.cpp for the order) and clears the running-level pointer.
    ~CLevel() override;

    // The level's step that every fast-forward repetition of the game's frame runs after its extra
    // simulation step: the zones take in the arrivals and departures of that step, so the next step and
    // the frame's checks see the objects where the step left them.
    virtual void PreUpdate();
    // True when the frame's physics step should be started: every frame while the level's physics world
    // exists.
    bool IsPhysicsStepDue() const;
    // Draws the level's queued 3-D lines. Nothing queues any yet, so it draws nothing.
    void DrawQueuedLines() {}
    // One frame of the running level, called by the state that plays it with the frame's game time, in its
    // fixed order: the ambient music, the play time, the skip button, the zones' pre-update and update passes
    // (every live object's update), the pooled objects outside zones, the power-ups awaiting respawn and the
    // drops awaiting removal, the script threads, then the camera zoom.
    void Update(int elapsedMs);
    // The game-time milliseconds of the frame being run (damage over time per frame); Update sets it.
    int32_t GetFrameMs() const { return m_frameMs; }
    void SetFrameMs(int32_t ms) { m_frameMs = ms; }

    // --- Loading (the level container) -------------------------------------------------------------------

    // Opens the container and prepares the level for its records: the collision zone 0, the level name (the
    // file's stem) and the level camera, which becomes the active camera. The progress total, or -1 when the
    // file cannot be opened or is no level file of this version (logged). From here until the records end
    // (or the level goes) the level holds the collada factory's scene flag cleared: the scenes its objects
    // build keep their geometry in memory.
    int32_t BeginLoad(const char* fileName);
    // Reads the whole file into the level's stream and checks its header; the progress total or -1.
    int32_t OpenLevelFile(const char* fileName);
    // Reads one record; false at the end record (the stream is then freed) and once the load failed.
    bool LoadStep(bool reload);
    // The record switch behind LoadStep. A damaged file (a record running past the data, no end record, a
    // zone length out of range or not matching its records, an unreadable record) fails the load with a log
    // line; records that need a zone and come outside one are dropped (logged).
    bool LoadNextRecord(bool reload);
    // True once the file could not be opened or turned out damaged.
    bool HasLoadFailed() const { return m_loadFailed; }
    bool IsLoading() const { return m_levelStream != nullptr; }
    // The name the level music is streamed under: ".wav" is appended unless the name holds it.
    static std::string LevelMusicFileName(const std::string& name);
    // The level camera BeginLoad made (null before).
    const vantor::Ptr<vantor::scene::CCameraSceneNode>& GetLevelCamera() const { return m_levelCamera; }
    // The sky boxes of the level file in file order, and the default and current one's index (-1: none).
    struct SSkyBox {
        std::string fileName;
        int32_t nodeId = 0;
        // The sky's node under the global root; null when the level was read without a game scene.
        vantor::Ptr<CCustomSkyBoxSceneNode> node;
    };
    const std::vector<SSkyBox>& GetSkyBoxes() const { return m_skyBoxes; }
    int32_t GetDefaultSkyBox() const { return m_defaultSkyBox; }
    int32_t GetCurrentSkyBox() const { return m_currentSkyBox; }

    // --- Start-up and restart ----------------------------------------------------------------------------

    // One step of the set-up after loading, called with 0, 1, 2, ... once a frame; true (done) from step 22.
    // Step 8 runs the level script and starts "Obj<id>_OnEnter", 12 makes the players, 18 sets the zones up,
    // 20 stops every script thread.
    bool PostLoad(int step);
    // The start when play begins: timed lists, run-time ids, the players in the world at the start spawn
    // point, the sky box, colour grading and fog.
    void Init();
    // In single player the player object from the properties' player template (15 when -1) and the level
    // camera object (template 6).
    void CreatePlayers(int playerCount);
    // In a session one participant object per player (see CLevelMpPlayers.cpp): the local one with the level
    // camera object, the others as remote players; the level owns them until it goes.
    void CreateMpPlayers(int32_t playerCount);
    // The object templates of the participants: local and remote, and those of the cooperative mode 7.
    static constexpr int32_t kLocalParticipantTemplate = 1003;
    static constexpr int32_t kRemoteParticipantTemplate = 1002;
    static constexpr int32_t kLocalCoopParticipantTemplate = 6001;
    static constexpr int32_t kRemoteCoopParticipantTemplate = 6003;
    // Multiplayer spawn choice. The id of the spawn point where the participant of that slot spawns: a random
    // enabled one that suits the game mode and keeps clear of opponents, teammates, vehicles and mechs,
    // preferring one next to a living teammate; when none passes, any spawn point; -1 without spawn points.
    int32_t ChooseSpawnPoint(int32_t playerIndex) const;
    // The id of a random enabled spawn point of the team (modes 3 and 4), the local player's own (mode 7), or
    // of any team (other modes); -1 when the list is empty or the team is outside 0 to 2.
    int32_t PickTeamSpawnPoint(int32_t team) const;

    // --- Capture points of game mode 4 (CLevelCapturePoints.cpp) ---------------------------------------

    // Every capture point made joins this list (kept by handle).
    void AddCapturePoint(const CGameObject* point);
    const std::vector<ObjectHandle>& GetCapturePoints() const { return m_capturePoints; }
    // Once a frame in mode 4: the owners are counted and a team that holds every point for kCaptureHoldMs
    // wins the round (decided by the server, which then restarts the round).
    void UpdateCapturePoints(int32_t elapsedMs);
    static constexpr int32_t kCaptureHoldMs = 20000;
    // The hold timer stops (-1), no team holds, every point resets.
    void ResetCapturePoints();
    // A new round: the points reset; the server frees its participants of their points and holds and respawns
    // its own player and the networked objects; a client asks for its respawn.
    void RestartCapturePhase();
    int32_t GetCaptureHoldTimer() const { return m_captureHoldTimer; }
    int32_t GetCaptureHoldingTeam() const { return m_captureHoldingTeam; }
    void SetCaptureHold(int32_t timerMs, int32_t team) {
        m_captureHoldTimer = timerMs;
        m_captureHoldingTeam = team;
    }
    // The points team 1 and team 2 owned at the last count.
    int32_t GetCapturePointsOwned(int32_t team) const;

    // --- Session notices ----------------------------------------------------------------------------------

    // A chat phrase of the player: a chat entry of the in-game overlay.
    void PostChatMessage(int32_t playerIndex, int32_t textId);
    // A game-action pop-up (string id, online value, local value, format argument), shown only when the player
    // is the local one and the match runs.
    void AddLocalGameAction(int32_t a, int32_t b, int32_t c, int32_t d, int32_t playerIndex);

    // The restart, continue and reset to a checkpoint, all carried out by the level's CLevelRestart.
    // Continues at the respawn spawn point, or restarts: a level without its first split is read again
    // (through the application, at the state stack's safe point); with it the player respawns at the start.
    // Either way the restart state then restarts the level from its checkpoint (RestartFromCheckpoint).
    void RestartLevel(bool continueFromCheckpoint);
    // Moves the respawn spawn point to its next one, saves the checkpoint and continues there.
    void SkipToNextCheckpoint();
    // The per-life state goes back before the player re-enters (a step of RestartFromCheckpoint).
    void ResetForRespawn();
    // The spawn point the restart state stores before it restarts the level.
    void SetRestartSpawnPoint(int32_t spawnPointId) { m_restart.SetSpawnPoint(spawnPointId); }
    // The one reset to a checkpoint that the restart state runs: the transient layers clear, nothing of the
    // previous life keeps running, every list the checkpoint fills is emptied, the zones, objects and player
    // go back and the player comes back at the stored spawn point, and the checkpoint kept in memory is read
    // back (see CLevelRestart).
    void RestartFromCheckpoint();
    // The cut-scene bars open from where they stand and are no longer drawn.
    void StopLetterbox();
    // Whether the level holds a restart back: never.
    bool IsRestartBusy() const { return false; }
    // The level time back to its start value.
    void ResetElapsedTime() { m_levelTime = 0; }

    // --- Frame state -------------------------------------------------------------------------------------

    // The cut-scene skip button: enabled and shown by a cut-scene; it hides itself after 5 s shown.
    struct SSkipButton {
        bool enabled = false;
        bool visible = false;
        int32_t shownMs = 0;
        // Set while the shown button is pressed: the frame turns it into a skip request.
        bool pressed = false;
    };
    SSkipButton& GetSkipButton() { return m_skipButton; }
    // A zoom of the camera's field of view from startFov to targetFov (degrees) over the duration; a change of
    // the active camera ends it at its target.
    void StartCameraZoom(const vantor::Ptr<vantor::scene::ICameraSceneNode>& camera, float startFov, float targetFov,
                         int32_t durationMs);
    // Zooms the scene's active camera from its current field of view to the target (level degrees) over the
    // duration (at least 1 ms); a camera still zooming that is no longer active first takes the old target.
    // The apply flag is the weapon-zoom flag the frame's zoom step reads.
    void ZoomCamera(float targetFov, int32_t durationMs, bool apply);
    // Stores the field of view as the requested one and zooms to it in 300 ms.
    void SetCameraFov(float fov);
    float GetRequestedFov() const { return m_requestedFov; }
    int32_t GetZoomTimeLeft() const { return m_zoomTimeLeft; }
    // The field of view (degrees) the zoom gave the camera last.
    float GetZoomFov() const { return m_zoomFov; }
    // The field of view (degrees) the running or last zoom ends at.
    float GetZoomTargetFov() const { return m_zoomTargetFov; }
    static constexpr float kDefaultFov = 70.0f;
    // Program-wide values the camera zoom and start-up set.
    static float GetCurrentFov() { return s_currentFov; }
    static float GetLodScale() { return s_lodScale; }
    // The single-player list services the frame runs: a power-up comes back once more than its respawn delay
    // has passed, a drop goes back to its pool 30001 ms after it was dropped.
    void UpdatePowerUpRespawns();
    void UpdateDroppedObjects();
    // Deletes the object once the frame's object passes are over: a hook may delete the object that runs it,
    // or one a later pass would reach. Deleting it twice is harmless.
    void DeleteObjectAfterUpdate(CGameObject* object);
    size_t GetPendingDeletionCount() const { return m_pendingDeletions.size(); }
    // Pushes the pause screen over the level; while the level is being played (outside a session) every sound
    // pauses, and the pause sound plays.
    virtual void OpenPauseMenu();

    // The level's zone manager, which is also the program-wide one while the level runs.
    CZoneManager* GetZoneManager() { return &m_zoneManager; }
    CCollisionZoneSet& GetCollisionZoneSet() { return m_collisionZoneSet; }
    // The spawn point of that id among every zone's, or null.
    CSpawnPointObject* FindSpawnPoint(int32_t id) const { return m_zoneManager.FindSpawnPoint(id); }
    // Player objects are in no zone's list but name their zone: the player, the camera object and a
    // session's participants that name the zone (as their zone or home) forget their zones.
    void ForgetZoneInPlayers(const CZone* zone);
    // Whether the object is one the level or its session keeps (the player, the camera object, a
    // participant's object), which no zone deletes.
    bool KeepsObject(const CGameObject* object) const;

    // The local player's game object, or null. Outside a multiplayer session the level's own player object
    // (null before it is made); in a session the object of this device's participant, null while its index
    // is unknown (-1) or outside the participant list. The level owns the single-player player object and
    // destroys it with itself; a new one replaces (destroys) the old.
    CGameObject* GetPlayer() const;
    void SetPlayer(std::unique_ptr<CGameObject> player);
    // The number of players: a session's participants, else 1.
    int32_t GetPlayerCount() const;
    // A session's participant object at the index (kept below GetPlayerCount by the caller); outside a
    // session the player object whatever the index.
    CGameObject* GetPlayerByIndex(int32_t index) const;
    // The local player's behaviour (component type 42), or null.
    PlayerComponent* GetPlayerComponent() const;
    // The local player's behaviours by type id: null without a local player or without the behaviour.
    IComponent* GetPlayerBaseComponent() const;
    IComponent* GetPlayerBikeComponent() const;
    IComponent* GetPlayerJeepComponent() const;
    IComponent* GetPlayerCarComponent() const;
    IComponent* GetPlayerMachineGunComponent() const;
    // The local player's mech behaviour (component type 52), or null; enabled while the player drives it.
    IComponent* GetPlayerMechComponent() const;
    IComponent* GetPlayerControlledFlyComponent() const;
    IComponent* GetPlayerLimitedControlComponent() const;
    IComponent* GetPlayerCinematicComponent() const;
    IComponent* GetPlayerSentinelComponent() const;
    // Switches off every ride behaviour (bike, car, machine gun, mech, fly, limited control, cinematic,
    // sentinel, jeep) the local player has; the teardown calls it.
    void DeactivatePlayerRideComponents();
    // The level camera object, or null; owned like the player object.
    CGameCamera* GetCamera() const { return m_camera.get(); }
    void SetCamera(std::unique_ptr<CGameCamera> camera);

    // The object with that id in the first zone (in the zone manager's order) that knows one, or null.
    CGameObject* FindObject(int32_t id) const;
    // The object with that id in a zone whose active count is above 0, or null.
    CGameObject* FindObjectInActiveZones(int32_t id) const;

    // A closest ray from start to start + offset through the physics world with the group and mask; the
    // objects of the null-terminated list (may be null) are passed through.
    bool RayCast(const vantor::core::vector3df& start, const vantor::core::vector3df& offset,
                 vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group, uint16_t mask,
                 CGameObject* const* ignore = nullptr) const;
    // The same closest ray, filling the hit record's object, point and squared distance from start.
    bool RayCastSegment(const vantor::core::vector3df& start, const vantor::core::vector3df& offset, THitRecord& hit,
                        uint16_t group, uint16_t mask, CGameObject* const* ignore = nullptr) const;
    // A sphere of the radius swept from start to end; true on a hit.
    bool RayCastWithIgnore(float radius, const vantor::core::vector3df& start, const vantor::core::vector3df& end,
                           vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group,
                           uint16_t mask, CGameObject* const* ignore) const;
    // The name the queries' callers know the sweep by.
    bool SphereSweepWithIgnore(float radius, const vantor::core::vector3df& start, const vantor::core::vector3df& end,
                               vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group,
                               uint16_t mask, CGameObject* const* ignore) const {
        return RayCastWithIgnore(radius, start, end, point, normal, group, mask, ignore);
    }
    // Whether anything of the physics world lies between the scene's active camera and the point (group 1,
    // mask 0x76E7); false without a camera or a world.
    bool ParticleOcclusionTest(const vantor::core::vector3df& point) const;
    // The game object of the physics world's last hit, or null.
    CGameObject* GetPhysicsBodyHandle() const;

    // A pick ray: from the origin along the direction (of any length), tested up to kPickRayLength.
    struct SPickRay {
        vantor::core::vector3df origin;
        vantor::core::vector3df direction;
    };
    static constexpr float kPickRayLength = 10000.0f;
    // Kinds of PickObjectOnRay: the nearest hit, the hit nearest to the ray's direction, or remote players
    // before anything else (nearest among each).
    enum EPickKind : int32_t { PICK_NEAREST = 0, PICK_SMALLEST_ANGLE = 1, PICK_REMOTE_PLAYERS_FIRST = 2 };
    // The best targetable object of the active zones along the ray by kind; the record starts at its start
    // values and holds the best hit. The excluded object and objects whose targetable is inactive or not
    // flagged as a target, invisible or dead are skipped, and so are objects of a collision group (the low
    // 7 bits of the target class) other than 0 whose bit the mask lacks; groups of 32 and above never
    // match. True on a hit.
    bool PickObjectOnRay(THitRecord& hit, const SPickRay* ray, int32_t kind, const CGameObject* excluded,
                         uint32_t groupMask) const;
    // The nearest targetable hit of the segment among the active zones' objects whose group's bit is in the
    // mask (group 0 needs bit 0); the excluded object and objects whose targetable is inactive or not
    // pickable, invisible or dead are skipped.
    bool PickTargetableObject(THitRecord& hit, const SCapsule& segment, const CGameObject* excluded,
                              uint32_t groupMask) const;
    // The nearest targetable object of the active zones seen inside the view volume (its pick test: a hit
    // body within the six planes with a clear ray from the eye), with the candidates of PickObjectOnRay.
    bool PickObjectInVolume(THitRecord& hit, const SViewVolume& volume, const CGameObject* excluded,
                            uint32_t groupMask) const;
    // True in a multiplayer session, else when the game-play state is on top of the state stack.
    bool IsGameplayOnTop() const;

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

    // The spawn point where the player re-enters after a death or when continuing (the checkpoint spawn
    // point; -1 until one is known). The checkpoint save "a9" starts with it, as the checkpoint number.
    int32_t GetRespawnSpawnPoint() const { return m_respawnSpawnPoint; }
    void SetRespawnSpawnPoint(int32_t id) { m_respawnSpawnPoint = id; }
    int32_t GetCheckpointNumber() const { return m_respawnSpawnPoint; }
    void SetCheckpointNumber(int32_t number) { m_respawnSpawnPoint = number; }
    // The player-start spawn point of this level split.
    int32_t GetLevelStartSpawnPoint() const { return m_levelStartSpawnPoint; }
    void SetLevelStartSpawnPoint(int32_t id) { m_levelStartSpawnPoint = id; }
    // Which level splits (zone groups) are loaded; bit 0 is the first split.
    uint32_t GetLevelSplitMask() const { return m_levelSplitMask; }
    void SetLevelSplitMask(uint32_t mask) { m_levelSplitMask = mask; }
    // The zone whose records are being read.
    CZone* GetCurrentZone() const { return m_currentZone; }
    void SetCurrentZone(CZone* zone) { m_currentZone = zone; }
    // The level's body of a checkpoint save (ambience, motion blur, time, fog, sky box, objectives, music,
    // dialogue history, LOD table, zones, player, HUD, reverb, colour grading, post effects), strings as
    // dictionary indices. Loading applies each value, replacing what the level holds (the lists are read
    // into emptied lists), so a body read twice leaves the level as one read does; a body cut short or with
    // counts the bytes left cannot hold fails with a log line.
    virtual bool SaveCheckpoint(CDataStream& stream);
    virtual bool LoadCheckpoint(CDataStream& stream);
    // The marker written between the LOD table and the zones' record; any value loads.
    static constexpr int32_t kCheckpointMarker = 40971;
    // Set while a level restarts with the player's weapons and state of the profile as they were when
    // the level began: saving the profile then keeps what the old profile holds.
    bool GetKeepPlayerState() const { return m_keepPlayerState; }
    void SetKeepPlayerState(bool keep) { m_keepPlayerState = keep; }

    // The controls layout: a 32-bit little-endian layout version, which must be kHudLayoutVersion, the scale of
    // "controls.bsprite" (float), then the records of the level's sprite buttons, the normal and the reduced
    // view and the seven control schemes. A level without interface objects keeps the bytes after the
    // version as they are (GetHudLayoutRecords).
    static constexpr int32_t kHudLayoutVersion = 39;
    // False, with the layout unchanged, for another version. A file cut short is false too; the controls put
    // back to their default places before the records are read keep those places from the cut on.
    virtual bool LoadControlsLayout(vantor::io::IReadFile& file);
    // False when a write fell short.
    virtual bool SaveControlsLayout(vantor::io::IWriteFile& file);
    // The older names of the two.
    bool LoadHudLayout(vantor::io::IReadFile& file) { return LoadControlsLayout(file); }
    bool SaveHudLayout(vantor::io::IWriteFile& file) { return SaveControlsLayout(file); }
    const std::vector<uint8_t>& GetHudLayoutRecords() const { return m_hudLayoutRecords; }

    // --- What the level was built with -------------------------------------------------------------

    // The level's own object library, read from "gol.bin" when the level is made; the pools build from it.
    CGameObjectManager* GetObjectLibrary() const { return m_objectLibrary.get(); }
    // Designer data of the object library: the difficulty levels (template 4509) and the enemies'
    // grenades (template 2577 in a multiplayer session, 2060 otherwise); null when the library lacks them.
    const CComponentDifficultyLevels* GetDifficultyLevels() const { return m_difficultyLevels; }
    const CComponentEnemyGrenades* GetEnemyGrenades() const { return m_enemyGrenades; }
    // The level's AI director (also GetAIController while the level runs).
    CAIController* GetAIControllerOfLevel() const { return m_aiController.get(); }
    CFogController* GetFogController() const { return m_fogController.get(); }

    // The level's global settings: the first properties record the loader reads (at most one; the level
    // owns it and destroys it with the zone manager). Null until then.
    const CComponentLevelProperties* GetLevelProperties() const { return m_levelProperties.get(); }
    void SetLevelProperties(std::unique_ptr<CComponentLevelProperties> properties);
    // The fog of the device's view-distance setting: from the level properties' quality entry of that
    // level, else the properties' own fog; without level properties white, 50 and 250.
    vantor::video::SColor GetDefaultFogColor() const;
    float GetDefaultFogNear() const;
    float GetDefaultFogFar() const;
    static constexpr float kDefaultFogNear = 50.0f;
    static constexpr float kDefaultFogFar = 250.0f;
    // The level properties' hover-bike flag; false without level properties.
    bool IsHoverBikeAllowed() const;

    // --- Play state ---------------------------------------------------------------------------------

    // The id the next object made during play takes (CLevel::Init starts it at 900000).
    int32_t GetNextRuntimeId() const { return m_nextRuntimeId; }
    void SetNextRuntimeId(int32_t id) { m_nextRuntimeId = id; }
    // Power-ups waiting to come back and run-time objects waiting to be removed: {object id, GetTimeMs
    // when the entry was made}.
    struct STimedObject {
        int32_t objectId = 0;
        int32_t timeMs = 0;
    };
    std::vector<STimedObject>& GetPowerUpRespawns() { return m_powerUpRespawns; }
    std::vector<STimedObject>& GetDroppedObjects() { return m_droppedObjects; }
    // The level's mission statistics.
    CMissionStatistics& GetMissionStatistics() { return m_missionStatistics; }
    // The crosshair's hit marker, shown where the player's shot hurt a target: how long it shows (ms), its place
    // on the screen (the centre, in pixels), and the hit point and damage dealt; the latest call wins.
    struct SHitMarker {
        vantor::core::vector3df point;
        int32_t durationMs = 0;
        float amount = 0.0f;
        int32_t x = 0;
        int32_t y = 0;
    };
    // Starts the marker for the milliseconds at the screen's centre.
    void ShowHitMarker(int32_t durationMs);
    // The same, keeping the hit point and the damage with it.
    void ShowHitMarker(const vantor::core::vector3df& point, int32_t durationMs, float amount);
    const SHitMarker& GetHitMarker() const { return m_hitMarker; }
    SHitMarker& GetHitMarker() { return m_hitMarker; }
    // The player's screen fade of a flash explosion, in ms; the HUD counts it down.
    void StartPlayerFade(int32_t ms) { m_playerFadeMs = ms; }
    int32_t GetPlayerFadeMs() const { return m_playerFadeMs; }

    // What the HUD shows of the player's weapons.
    CLevelWeaponHud& GetWeaponHud() { return m_weaponHud; }
    const CLevelWeaponHud& GetWeaponHud() const { return m_weaponHud; }
    // What the HUD shows of the credits and the bought upgrades.
    CLevelUpgradeHud& GetUpgradeHud() { return m_upgradeHud; }
    const CLevelUpgradeHud& GetUpgradeHud() const { return m_upgradeHud; }
    bool IsHudVisible() const { return m_hudVisible; }
    // The flag, and the HUD's "shield" part shown or hidden with it.
    void SetHudVisible(bool visible);
    void ShowHudGrenadeButton(bool shown);
    SLevelHudLayers& GetHudLayers() { return m_hudLayers; }
    // The HUD takes the camera's position and normalised view direction; nothing without a camera.
    void SyncHudCamera(const vantor::scene::ICameraSceneNode* camera);
    // The HUD's digit strings of "hud3d.bsprite": the measured size, and the string drawn at the place with the
    // alignment flags (0x02, 0x04, 0x20, 0x40 as for the timed text) answering its end position (y in the high
    // 16 bits, x in the low 16 bits), -1 for no string or no sheet.
    void MeasureHudDigits(const char* digits, int32_t& width, int32_t& height) const;
    int32_t DrawHudDigits(const char* digits, int32_t x, int32_t y, uint8_t alignment);
    // The level's frame through its interface (world, HUD, overlay and controls); false when the level has no
    // interface that draws it.
    bool DrawInterface();

    // --- Interface ------------------------------------------------------------------------------------

    // The level's interface objects (the control schemes, the interface views, the HUD, the dialogue box);
    // null when the application installed no maker for them.
    ILevelUi* GetUi() const { return m_ui.get(); }
    // Replaces the interface objects (a level without a maker, as tests build it).
    void SetUi(std::unique_ptr<ILevelUi> ui);
    // At the start of play: the two interface views, hidden; the player's controls layout and side; then the
    // normal view current and shown.
    void CreateInterfaces();
    // The controls side of the player's settings goes to the schemes and views.
    void ApplyControlsSide();
    // The continue and skip buttons at the screen corner, then the current view laid out again.
    void LayoutMessageButtons();
    // A conversation ("ShowMessage", "ShowDialogMessage"): a non-empty objective key sets the objective line;
    // the keys that resolve go with their speakers to the dialogue box, and once it takes them each line
    // joins the dialogue history. The durations are the script's values list.
    void ShowMessage(const std::vector<std::string>& keys, const std::vector<int32_t>& durations,
                     const std::string& objectiveKey, int32_t holdMs, int32_t flag);
    // Up to three message lines ("ShowMessage2"): each key that resolves, with its own time, the wrap width
    // and the font kind.
    void ShowMessageLines(const std::string& key1, const std::string& key2, const std::string& key3,
                          const std::string& objectiveKey, int32_t time1, int32_t time2, int32_t time3,
                          int32_t wrapWidth, int32_t fontKind);

    // --- Tutorial -------------------------------------------------------------------------------------

    // Tutorial mode: the player's weapons, the HUD with its shield and grenade button, the weapon and item
    // selectors and all eight on-screen controls go off.
    void StartTutorial();
    // Out of tutorial mode: no current step; weapons, HUD, shield, grenade button and weapon selector back; the
    // rotate, move, shoot, jump, iron-sight, rush and powers controls on.
    void EndTutorial();
    // No current step and the HUD's hint arrows off; the controls stay as the steps left them.
    void ClearTutorialHint();
    // The rotate, move, shoot and second-shoot controls off, for a vehicle's lesson.
    void LockVehicleTutorialControls();
    // The player's weapons, the HUD and the rotate, move, shoot, jump, iron-sight and rush controls follow the
    // flag (the player component holding or releasing the player); the powers control keeps its state.
    void SetPlayerControlsEnabled(bool enabled);
    // A new step of the kind (CTutorialStep::EKind), a popup made by the interface, replaces the last one of
    // its kind, becomes the current popup and starts with the values; null for a kind out of range or without
    // an interface to make it.
    ILevelPopup* StartTutorialStep(int32_t kind, int32_t value, bool flag);
    // The local player's weapon manager has a new weapon in hand (its inventory index): the level camera
    // follows the weapon's camera, the iron-sight, shoot and second-shoot controls follow what the weapon
    // has, and the weapon buttons mark it, taking presses while the player (of a player template) may switch
    // to it (CLevelWeaponChange.cpp).
    void OnWeaponChanged(int32_t weaponIndex);
    ILevelPopup* GetTutorialStep(int32_t kind) const;
    // The current popup, which the level steps every frame, stops on a skip and the overlay draws.
    ILevelPopup* GetCurrentTutorialStep() const { return m_tutorial.current; }
    int32_t GetTutorialHintKind() const { return m_tutorial.hintKind; }
    void SetTutorialHintKind(int32_t kind) { m_tutorial.hintKind = kind; }

    // --- Sky box and placement -----------------------------------------------------------------------

    // Appends a sky box of the level file; the first one marked default becomes the default.
    void AddSkyBox(SSkyBox skyBox, bool isDefault);
    // Shows the first sky box of that node id instead of the current one; an unknown id changes nothing.
    void SetSkybox(int32_t nodeId);
    // Turns the shown sky box by the angle (radians) about the vertical axis; nothing without a shown one.
    void SetSkyboxRotation(float angle);
    // Keeps a texture that a script loaded until the level ends.
    void KeepScriptTexture(vantor::Ptr<vantor::video::ITexture> texture) { m_scriptTextures.push_back(std::move(texture)); }
    const std::vector<vantor::Ptr<vantor::video::ITexture>>& GetScriptTextures() const { return m_scriptTextures; }
    // The player's place kept while the level is read again for another split: the game-play screen puts the
    // player back there, with that weapon, when it starts.
    struct SPlayerPlacement {
        vantor::core::vector3df position;
        vantor::core::quaternion rotation;
        int32_t weapon = 0;
        bool pending = false;
    };
    void SetPendingPlayerPlacement(const vantor::core::vector3df& position, const vantor::core::quaternion& rotation,
                                   int32_t weapon);
    const SPlayerPlacement& GetPlayerPlacement() const { return m_playerPlacement; }
    // Applies a pending placement to the local player once.
    void RestorePlayerPlacement();
    bool IsMotionBlurEnabled() const { return m_motionBlur; }
    void SetMotionBlurEnabled(bool enabled) { m_motionBlur = enabled; }
    // The objective line's text id; -1 for none.
    int32_t GetLevelObjectiveText() const { return m_levelObjectiveText; }
    void SetLevelObjectiveText(int32_t textId) { m_levelObjectiveText = textId; }

    // The objectives: the primary objective's text id (the panel's title), the secondary ones with their
    // done, succeeded and remove bits (the four lists have one length; a flagged one goes once the panel has
    // faded out), whether the objectives pop-up has something to show, whether the primary one is complete,
    // whether the panel shows its hint line, and the panel's display time and fade (alpha 0 to 255).
    struct SObjectives {
        int32_t primaryTextId = 0;
        std::vector<int32_t> secondary;
        std::vector<bool> done;
        std::vector<bool> succeeded;
        std::vector<bool> remove;
        bool showHint = false;
        bool popupPending = false;
        bool primaryComplete = false;
        int32_t displayTimeMs = 0;
        int32_t panelAlpha = 0;
        void Reset();
    };
    SObjectives& GetObjectives() { return m_objectives; }
    const SObjectives& GetObjectives() const { return m_objectives; }
    // A new primary objective replaces the whole set (with the pop-up sound); the panel shows for 5 s.
    void SetPrimaryObjective(int32_t textId);
    void CompletePrimaryObjective();
    void AddSecondaryObjective(int32_t textId);
    // Marks every secondary objective of that text id done (succeeded or failed); true when this completes
    // the primary objective, that is when every secondary objective is done.
    bool CompleteSecondaryObjective(int32_t textId, bool succeeded);

    // The timed text ("ShowMessageEx"): its text (a sized string), font size, place, box width, alignment flags
    // (0x02 centre and 0x04 right horizontally, 0x20 centre and 0x40 bottom vertically, 17 top left), time
    // left, hold time, fade rate and fade flag. The frame fades it in and out.
    struct STimedText {
        std::string text;
        int32_t fontSize = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t boxWidth = 0;
        uint8_t alignment = 17;
        int32_t timeLeftMs = 0;
        int32_t holdMs = 0;
        int32_t fadeRate = 0;
        bool fade = false;
        int32_t fadeState = 0;
        // Opacity (0 to 255), faded in and out by the update; and the bytes revealed so far of a revealed
        // (blinking) text, one per 50 ms.
        int32_t alpha = 0;
        float revealCount = 0.0f;
    };
    // The alignment flags of the vertical and horizontal names ("A_VCENTER", "A_BOTTOM"; "A_HCENTER",
    // "A_RIGHT"); other names keep the top-left default.
    static uint8_t TimedTextAlignment(const std::string& vertical, const std::string& horizontal);
    void ShowTimedText(const std::string& key, int32_t timeMs, int32_t x, int32_t y, int32_t boxWidth,
                       int32_t fontSize, bool fade, const std::string& vertical, const std::string& horizontal,
                       int32_t holdMs, int32_t fadeRate, bool switchTable);
    const STimedText& GetTimedText() const { return m_timedText; }
    STimedText& GetTimedText() { return m_timedText; }
    // The timed text and the notice end, the dialogue box closes and the message lines go ("HideMessage").
    void HideMessage();
    // The status line: an empty key clears it; a key that resolves sets its text.
    void ShowStatusMessage(const std::string& key);
    const std::string& GetStatusText() const { return m_statusText; }

    // Distance `index` (0 to 9) of the scene's level-of-detail table, halved without post-processing; its two
    // thresholds follow. Any other index does nothing.
    void SetLodLevelDistance(int32_t index, float distance);

    // A speaker's colour, each channel 0 to 255.
    struct SSpeakerColor {
        int32_t red = 255;
        int32_t green = 186;
        int32_t blue = 76;
    };
    // A dialogue line's speaker as shown: its name (with the colon) and colour.
    struct SDialogName {
        std::string name;
        SSpeakerColor color;
    };
    // One message of the dialogue history: its lines' text ids and speakers, two lists of one length.
    struct SDialogEntry {
        std::vector<int32_t> textIds;
        std::vector<SDialogName> speakers;
    };
    std::vector<SDialogEntry>& GetDialogHistory() { return m_dialogHistory; }
    // Colour grading on and its table (kept by the checkpoint).
    bool IsColorGradingOn() const { return m_colorGrading; }
    void SetColorGradingState(bool on, const std::string& table) {
        m_colorGrading = on;
        m_colorGradingTable = table;
    }
    const std::string& GetColorGradingTable() const { return m_colorGradingTable; }
    // The name shown before a dialogue line: the speaker text without its blanks and a trailing six-digit
    // colour code (which becomes the colour), a known speaker replaced by its localised name, then ":" (" :"
    // in French). Leaves the second level text table selected.
    static void FormatSpeakerName(const std::string& text, std::string& name, SSpeakerColor& color);

    // Whether the level has an active interface: its interface objects have a current view, or the flag is set
    // (a level without interface objects stands for one with it).
    bool HasActiveInterface() const;
    // The skip button and the current view take presses or are muted (the front end's screens mute them while
    // they cover the game-play screen); the flag also stands for an interface where the level has no objects.
    void SetInterfaceActive(bool active);
    // The current view's control scheme takes the flag (set while the player mans a vehicle's gun).
    void SetControlSchemeFlag(bool flag);
    // Hiding disables the pause button; showing it again enables it and disables the skip button.
    void SetPauseButtonHidden(bool hidden);
    // The normal view's panel state, which the weapon asks before firing; 0 without interface objects.
    int32_t GetInterfacePanelState() const;
    // The interface's use button, shown while the player is in range of an interactive object that offers no
    // 3-D nodes or 2-D buttons of its own; pressing it uses the object (PlayerComponent::PressInteractive).
    // The level keeps whether it is shown and hands it to the current view.
    void ShowUseButton(bool show);
    bool IsUseButtonShown() const { return m_useButtonShown; }
    // The countdown: with an active interface, the level timer starts from the seconds, or is held or
    // released; without one nothing changes.
    void StartTimer(float seconds);
    void PauseTimer(bool paused);

    // --- Screen effects, slow motion, cut-scenes and pause (CLevelScreenEffects.cpp, CLevelCutscene.cpp) ---

    // The running screen effect: its type (-1 for none), the milliseconds it has run and its duration (ms; what
    // it means depends on the type, -1 when none was given). One runs at a time, on the post-effect manager.
    struct SPostEffect {
        int32_t type = -1;
        int32_t timeMs = 0;
        float duration = -1.0f;
    };
    const SPostEffect& GetPostEffect() const { return m_postEffect; }
    // The grey effect (type 8): its duration, the tint added and whether it fades in (else it fades out).
    struct SGrayEffect {
        float duration = 5000.0f;
        float tint[3] = {1.0f, 1.0f, 1.0f};
        bool fadeIn = false;
    };
    SGrayEffect& GetGrayEffect() { return m_grayEffect; }
    // The sepia effect (type 10): its duration and whether it fades out (else it fades in).
    struct SSepiaEffect {
        float duration = 0.0f;
        bool fadeOut = false;
    };
    SSepiaEffect& GetSepiaEffect() { return m_sepiaEffect; }
    // Screen effect types with a meaning of their own here.
    static constexpr int32_t kScreenEffectFade = 2;
    static constexpr int32_t kScreenEffectGray = 8;
    static constexpr int32_t kScreenEffectHurt = 9;
    static constexpr int32_t kScreenEffectSepia = 10;
    static constexpr int32_t kScreenEffectColorLevels = 11;
    static constexpr int32_t kScreenEffectHeatHaze = 12;
    // Starts the screen effect of that type (0 to 31) with its duration (ms), when a post-effect manager exists
    // and the device profile's effect mask has the type's bit; anything else starts nothing.
    void StartPostEffect(int32_t type, float durationMs);
    // A screen fade over the milliseconds: on the post-effect manager (effect 20, after stopping the running
    // screen effect), or without one as the level's plain overlay fade.
    void StartFade(int32_t durationMs);
    // No screen effect and every post effect off; nothing without a post-effect manager.
    void StopPostEffect();
    // One frame of the running screen effect (CLevel::Update calls it).
    void UpdatePostEffect(int32_t elapsedMs);
    // The fade's duration in seconds, shared by every level.
    static float GetFadeDuration() { return s_fadeDuration; }
    // The plain overlay fade used without post effects (a white flash): its duration, the time it holds fully
    // white and its alpha (0 to 255) afterwards; the overlay draws it and ages it frame by frame.
    struct SOverlayFade {
        int32_t durationMs = 0;
        int32_t timeLeftMs = 0;
        int32_t alpha = 0;
    };
    const SOverlayFade& GetOverlayFade() const { return m_overlayFade; }
    SOverlayFade& GetOverlayFade() { return m_overlayFade; }
    // The interface overlay's ramp in milliseconds: a target of 1500 brings the overlay in (a modal popup), 0
    // takes it out; each frame moves the current value towards the target by the frame time.
    struct SOverlayRamp {
        int32_t current = 0;
        int32_t target = 0;
        int32_t start = 0;
    };
    const SOverlayRamp& GetOverlayRamp() const { return m_overlayRamp; }
    void SetOverlayRampTarget(int32_t targetMs) {
        m_overlayRamp.start = m_overlayRamp.current;
        m_overlayRamp.target = targetMs;
    }
    // The level script's fade ("StartFadeIn", "StartFadeOut"): kind 1 from the colour (0xRRGGBB) to the scene,
    // kind 2 from the scene to the colour, over the duration; the frame counts its time left down.
    enum EScriptFade : int32_t { SCRIPT_FADE_NONE = 0, SCRIPT_FADE_IN = 1, SCRIPT_FADE_OUT = 2 };
    void StartScriptFade(int32_t durationMs, int32_t kind, uint32_t color);
    int32_t GetScriptFadeTimeLeft() const { return m_scriptFadeTimeLeft; }
    void SetScriptFadeTimeLeft(int32_t milliseconds) { m_scriptFadeTimeLeft = milliseconds; }
    int32_t GetScriptFadeDuration() const { return m_scriptFadeDurationMs; }
    int32_t GetScriptFadeKind() const { return m_scriptFadeKind; }
    uint32_t GetScriptFadeColor() const { return m_scriptFadeColor; }
    // The colour's opacity over the scene (0 to 255); a fade of 0 ms stands at its end at once.
    int32_t GetScriptFadeAlpha() const;

    // Colour grading (post effect 18, blended by effect 23): a table switches at once with a blend time of 0,
    // else blends from the current one over the time. Nothing without a manager or the profile's bit 18.
    void SetColorGrading(const std::string& table, int32_t blendMs);
    void DisableColorGrading() { m_colorGrading = false; }
    // One frame of colour grading (CLevel::Update calls it): the blend runs down, effect 18 stays on while
    // grading is on and goes off when it is off.
    void UpdateColorGrading(int32_t elapsedMs);
    int32_t GetColorGradingBlendLeft() const { return m_colorGradingBlendLeftMs; }
    const std::string& GetPreviousColorGradingTable() const { return m_previousColorGradingTable; }
    // The hover bike's speed effect: motion blur (effect 11) by the speed factor and the camera's field of
    // view widened with it; 0 resets.
    void SetSpeedEffect(float factor);
    void StopMotionBlurEffect();
    // Effect 19's parameters at 0.5 and the effect on (with the profile's bit 3); the value is kept for the
    // post-effect code in every case.
    void SetPostEffectParameter(float value);
    static float GetPostEffectParameter() { return s_postEffectParameter; }

    // The damage direction indicator: strength, timer (80 at the start, falling by step per ms of game time,
    // a float so that it lasts 1000 ms at any frame time), the kind, the attacker (a handle) and the angle.
    struct SDamageDirection {
        int32_t strength = 0;
        float timer = -1.0f;
        float step = 0.08f;
        int32_t kind = 0;
        ObjectHandle attacker;
        float angle = 0.0f;
    };
    void ShowDamageDirection(const CGameObject* attacker, int32_t strength, float angleDegrees, int32_t kind);
    void HideDamageDirection() { m_damageDirection.timer = -1.0f; }
    // The overlay calls it while it draws the indicator.
    void UpdateDamageDirection();
    const SDamageDirection& GetDamageDirection() const { return m_damageDirection; }
    // The alpha (0 to 255) the overlay draws the HUD with while the letterbox bars move: full with the bars
    // open, fading in as they open and out as they close.
    int32_t GetHudAlpha() const;

    // The heat haze (screen effect type 12, post effect 17): its time and duration (ms), whether it fades out,
    // and the heat source (a handle: the haze keeps its fixed strengths once the source is gone).
    struct SHeatHaze {
        float timeMs = 0.0f;
        float durationMs = 0.0f;
        bool fadingOut = false;
        ObjectHandle source;
    };
    SHeatHaze& GetHeatHaze() { return m_heatHaze; }
    // One frame of the heat haze while its screen effect runs; it ends the screen effect once faded out.
    void UpdateHeatHaze(int32_t elapsedMs);

    // The slow-motion kinds: the slow-motion power and the hurt flash (bits of the active set).
    static constexpr uint32_t kSlowMotionPower = 2;
    static constexpr uint32_t kSlowMotionHurtFlash = 4;
    static constexpr int32_t kHurtFlashCooldownMs = 3000;
    // Starts a slow-motion kind on its HUD post effect (21 for the power, 24 for the hurt flash); nothing without
    // a post-effect manager. Whoever starts the power first sets the game's time-scale ramp (ILevelHost).
    void EnterSlowMotion(uint32_t kind);
    // One frame of the slow-motion kinds: the hurt flash's cool-down, the HUD effects' objects and, paced by the
    // power effect's states (entering, holding, leaving, done), the game's time scale.
    void UpdateSlowMotion(int32_t elapsedMs);
    uint32_t GetSlowMotionKinds() const { return m_slowMotionKinds; }
    // The post-effect manager of the running game, null without one (the frame runs no post effects then).
    CPostEffectManager* GetPostEffectManager() const;
    // The object of a HUD-model post effect (effects 21, 22 and 24): made from the level's object library without
    // a zone, initialised, with its scene node; the level keeps it until its teardown. No node when the library
    // lacks the template.
    SHudObject CreateHudObject(int32_t templateId);
    size_t GetHudObjectCount() const { return m_hudObjects.size(); }
    int32_t GetHurtFlashCooldown() const { return m_hurtFlashCooldownMs; }

    // The cut-scene letterbox bars: where they stand, where they go, where they started (ms of travel, 0 open,
    // the duration closed) and whether they move.
    static constexpr int32_t kLetterboxClosedMs = 1500;
    struct SLetterbox {
        int32_t current = 0;
        int32_t target = 0;
        int32_t start = 0;
        bool moving = false;
        int32_t duration = kLetterboxClosedMs;
    };
    SLetterbox& GetLetterbox() { return m_letterbox; }
    const SLetterbox& GetLetterbox() const { return m_letterbox; }
    // Enters cut-scene mode: lock-on cleared, the sound manager recording, the interface and HUD hidden, the bars
    // closing, the player held (the objects and the flag go to the player's behaviour).
    void BeginCutscene(const std::vector<ObjectHandle>& objects, int32_t skipMode, bool flag);
    // Leaves cut-scene mode after its end or a skip: the player back, the interface and HUD shown, the bars
    // opening; on a skip the sounds recorded since the start stop.
    void SkipCutscene();
    // A screen tap in a skippable cut-scene shows the skip button, or hides it when shown.
    void ToggleSkipButton();
    // A finger pressed the screen while the level is played (the game-play screen passes it on).
    void OnScreenPressed() { ToggleSkipButton(); }
    // The last cut-scene start's flag: whether the interface switches views as the player's mech enters and
    // leaves its cut-scene mode.
    bool GetCutsceneInterfaceFlag() const { return m_cutsceneInterfaceFlag; }
    // 1 hides the normal interface view; 0 brings it back in place of the reduced one (ILevelUi).
    void SetInterfaceMode(int32_t mode);
    // Forces the interface to stay during cut-scenes.
    void SetInterfaceForcedInCutscenes(bool forced) { m_interfaceForcedInCutscenes = forced; }
    bool IsInterfaceForcedInCutscenes() const { return m_interfaceForcedInCutscenes; }

    // --- Lock-on (CLevelLockOn.cpp) ----------------------------------------------------------------------------

    // The marker's object template; a library without it leaves the level without a marker.
    static constexpr int32_t kLockOnMarkerTemplateId = 4508;
    // Made with the players at the level's start, inactive.
    void CreateLockOnMarker();
    CGameObject* GetLockOnMarker() const { return m_lockOnMarker.get(); }
    // Replaces the marker with one made elsewhere (null: none); the level owns it from then on.
    void SetLockOnMarker(std::unique_ptr<CGameObject> marker);
    // Starts locking onto the point of the target (null for a fixed point) over the lock time (ms): the marker's
    // "Targeting" clip plays nine tenths of its length in that time (0 keeps its speed).
    void SetLockOnTarget(const CGameObject* target, const vantor::core::vector3df& point, float lockTimeMs);
    // Completes the lock: the locked sign shows, with its sound the first time.
    void LockTarget();
    // Drops the lock and hides the marker.
    void ClearLockOnTarget();
    // Whether a lock is held; a target that died or went back to its pool drops it here.
    bool HasLockOnTarget();
    bool IsTargetLocked() const { return m_targetLocked; }
    // The point the weapon aims at: the locked target's, or the last one it had once it went.
    const vantor::core::vector3df& GetLockOnPoint() const { return m_lockOnPoint; }
    // Places the marker on the line of sight to the target at twice the camera's near distance, facing the
    // player, and runs its animation; CLevel::Update calls it.
    void UpdateLockOnMarker(int elapsedMs);

    // The settings of the end-of-level effect ("StartEndLevelEffect").
    struct SEndLevelEffect {
        float speed = 5000.0f;
        float values[3] = {};
        bool flag = false;
    };
    const SEndLevelEffect& GetEndLevelEffect() const { return m_endLevelEffect; }
    void SetEndLevelEffect(const SEndLevelEffect& effect) { m_endLevelEffect = effect; }

    // Factors of the player's look and move speeds.
    float GetLookSensitivity() const { return m_lookSensitivity; }
    void SetLookSensitivity(float factor) { m_lookSensitivity = factor; }
    float GetMoveSensitivity() const { return m_moveSensitivity; }
    void SetMoveSensitivity(float factor) { m_moveSensitivity = factor; }
    // Non-zero while a cut-scene runs.
    int32_t GetCutsceneMode() const { return m_cutsceneMode; }
    void SetCutsceneMode(int32_t mode) { m_cutsceneMode = mode; }
    // How long the progress-saved text stays (ms).
    int32_t GetProgressSavedTime() const { return m_progressSavedTimeMs; }
    // The level's own late screen items, drawn last by the overlay; none so far.
    void DrawScreenItems() {}
    void SetProgressSavedTime(int32_t milliseconds) { m_progressSavedTimeMs = milliseconds; }
    // The player's flashlight: while on, the player sets the spotlight's shader parameters every frame.
    bool IsFlashlightOn() const { return m_flashlightOn; }
    void SetFlashlightOn(bool on) { m_flashlightOn = on; }
    // The direction that pulls the player.
    const vantor::core::vector3df& GetAttractionDirection() const { return m_attractionDirection; }
    void SetAttractionDirection(const vantor::core::vector3df& direction) { m_attractionDirection = direction; }
    // The field-of-view offset the camera zoom adds while it zooms the current weapon's camera, and
    // whether the weapon manager applies a weapon zoom.
    float GetWeaponZoomOffset() const { return m_weaponZoomOffset; }
    void SetWeaponZoomOffset(float offset) { m_weaponZoomOffset = offset; }
    bool IsWeaponZoomApplied() const { return m_weaponZoom; }
    void SetWeaponZoomApplied(bool applied) { m_weaponZoom = applied; }
    // The music "StartMusic" started (saved with the checkpoint).
    struct SMusic {
        int32_t soundId = 0;
        bool loops = false;
    };
    SMusic& GetMusic() { return m_music; }
    // The ambient music comes back when its timer runs out while it is enabled.
    int32_t GetMusicTimer() const { return m_musicTimerMs; }
    void SetMusicTimer(int32_t milliseconds) { m_musicTimerMs = milliseconds; }
    bool IsMusicEnabled() const { return m_musicEnabled; }
    void SetMusicEnabled(bool enabled) { m_musicEnabled = enabled; }

    // The level's name: the stem of its container file, which also names the files that lie beside it.
    const std::string& GetLevelName() const { return m_levelName; }
    void SetLevelName(std::string name) { m_levelName = std::move(name); }

    // The body of an irradiance-volume record (type 4113): the placement, the mesh and the volume settings.
    // Only the placement's id is used: the volume's lighting is in "<level name>_<id>.irr", which the scene's
    // irradiance manager loads when the file exists. A missing file is not an error. Answers whether a file
    // was loaded.
    bool LoadIrradianceVolume(CDataStream& stream);

    // The level's scene-instance pools, each of one scene file, found by the file's base name (the text after
    // the last backslash or slash): the index of the pool of the path, made with seven instances when none
    // matches; with shadows, the pool's instances carry shadow volumes.
    int32_t FindOrCreateNodePool(const char* path, bool withShadows);
    CScNodesPool* GetNodePool(int32_t index) const;
    int32_t GetNodePoolCount() const { return static_cast<int32_t>(m_nodePools.size()); }
    // Makes a node built elsewhere a free instance of pool index (unnamed pools are made up to it).
    void SetPooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // An instance of pool index, shown; null for an index outside the pools or a pool whose scene does not
    // build.
    vantor::Ptr<vantor::scene::ISceneNode> AcquirePooledSceneNode(int32_t index);
    // Takes the instance out of the scene graph and back into its pool, hidden.
    void ReleasePooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node);

    // A 64-byte zeroed slot for one game-data record (whatever the size asked), which the caller builds in
    // it; the level owns the storage until it goes.
    void* GetGameDataBuffer(size_t size);
    // A plain record (kind 0, flags 0) built in a new slot, attached.
    TGameData* CreateGameData();
    // Appends the light node to the level's light list; with the mark flag it also gets TGameData bit 0x4
    // (a record is made for a node that has none).
    void RegisterLight(const vantor::Ptr<vantor::scene::ISceneNode>& light, bool mark);
    // The first registered light whose own or parent's name equals the name, or null.
    vantor::Ptr<vantor::scene::ISceneNode> FindLight(const char* name) const;
    const std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& GetLightNodes() const { return m_lightNodes; }
    // The level's shared light-link record equal to the value, made from a copy of it on first need.
    TGameDataLightMat* FindOrAddLightMat(const TGameDataLightMat& value);
    const GameDataList& GetGameDataList() const { return m_gameDataList; }
    const CDynamicSetP<TGameDataLightMat>& GetLightMatSet() const { return m_lightMats; }

protected:
    // The state set (layer 0) of a HUD-model post effect's object (effects 21 and 24): set to a state row with
    // the flags, advanced with its object, and its current state with the clip's progress (current time over
    // length, 0 to 1); -1 without an object or state set.
    virtual void SetHudEffectState(int32_t effectId, int32_t state, uint32_t flags);
    virtual void UpdateHudEffectObject(int32_t effectId, int32_t elapsedMs);
    virtual int32_t GetHudEffectState(int32_t effectId, float& progress) const;

private:
    // The level's restart steps work on its fields.
    friend class CLevelRestart;

    // Colour grading as the level properties set it: on with their post-effect texture, off without one.
    void ApplyColorGradingFromProperties();
    // The post-effect manager is made with the level when post-processing is available (and the profile allows
    // it in a session), and released at the teardown; a manager that was there before is left to its maker.
    void CreatePostEffects();
    void ReleasePostEffects();
    // Gives the HUD-model post effects their objects and the level camera.
    void SetupHudEffects();
    // The current popup's frame (stopped when the player skips); the steps all go at a restart.
    void UpdateTutorialStep(int32_t elapsedMs);
    // The current popup pointer cleared and the rotate, move, shoot, jump and rush lessons deleted.
    void DeleteMovementTutorialSteps();
    bool FailLoad(const char* reason);
    // Lets go of the collada factory's scene flag when the level holds it.
    void ReleaseSceneFlag();
    void ReadRecord(int32_t type, bool reload);
    void ReadObjectRecord(int32_t templateId);
    void ReadLevelProperties(bool reload);
    bool ReadZoneLength();
    bool OpenZoneContent(int32_t splitMask);
    void SkipZoneContent();
    void DropZoneRecord(int32_t type);
    void CreateLevelCamera();
    // Hides the root's children that show (but the game's global root), until the level is destroyed.
    void HideSceneBeforeLevel(vantor::scene::CSceneManager& scene);
    void StartLevelScript();
    // The level camera object from template 6, following the player and given to its behaviours.
    void CreateCameraForPlayer();
    // The player's camera becomes the view, at the player's eye, as play begins.
    void StartPlayerView();
    void SetLevelShaderParameters() const;
    void UpdateCameraZoom(int elapsedMs);
    void UpdateLetterbox(int elapsedMs);
    // The skip button shown or hidden, on the interface's button too, its shown time from 0; and whether it is
    // pressed (the level's flag or the interface's button).
    void ShowSkipButton(bool shown);
    bool IsSkipButtonPressed() const;
    // The timed text's reveal, time left and fades.
    void UpdateTimedText(int elapsedMs);
    void PulseEffect(float seconds, int32_t kind);
    void UpdatePowerSlowMotion(int32_t elapsedMs);
    void UpdateHurtFlash(int32_t elapsedMs);
    void DeletePendingObjects();

    static float s_currentFov;
    static float s_lodScale;
    static bool s_programFlag14;

    // Loading: the container's stream while it is read, where the current zone's records end (-1: no zone
    // open), the level camera and the sky boxes.
    std::unique_ptr<CDataStream> m_levelStream;
    bool m_loadFailed = false;
    // The level holds the collada factory's scene flag while it reads its records.
    bool m_holdsSceneFlag = false;
    int m_zoneContentEnd = -1;
    vantor::Ptr<vantor::scene::CCameraSceneNode> m_levelCamera;
    vantor::Ptr<vantor::scene::ICameraSceneNode> m_cameraBeforeLevel;
    // What the scene showed before the level (the front end's scene, its lights among it), hidden while the level
    // runs: its lights would light the level's objects.
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_hiddenBeforeLevel;
    std::vector<SSkyBox> m_skyBoxes;
    int32_t m_defaultSkyBox = -1;
    int32_t m_currentSkyBox = -1;
    std::vector<vantor::Ptr<vantor::video::ITexture>> m_scriptTextures;
    // Start-up and frame state.
    ScriptRef m_onEnterRef;
    SSkipButton m_skipButton;
    vantor::Ptr<vantor::scene::ICameraSceneNode> m_zoomCamera;
    float m_zoomStartFov = kDefaultFov;
    float m_zoomTargetFov = kDefaultFov;
    float m_zoomRate = 0.0f;
    float m_zoomFov = kDefaultFov;
    float m_requestedFov = kDefaultFov;
    int32_t m_zoomTimeLeft = -1;
    bool m_lodScaleFlag = true;
    int32_t m_scriptFadeTimeLeft = 0;
    int32_t m_scriptFadeDurationMs = 0;
    int32_t m_scriptFadeKind = SCRIPT_FADE_NONE;
    uint32_t m_scriptFadeColor = 0;
    SHitMarker m_hitMarker;
    int32_t m_playerFadeMs = 0;
    int32_t m_whiteFlashTime = 0;
    int32_t m_hurtFlashCooldownMs = 0;
    uint32_t m_slowMotionKinds = 0;
    bool m_interfaceForcedInCutscenes = false;
    bool m_cutsceneInterfaceFlag = false;
    SGrayEffect m_grayEffect;
    SSepiaEffect m_sepiaEffect;
    SOverlayFade m_overlayFade;
    SOverlayRamp m_overlayRamp;
    SHeatHaze m_heatHaze;
    std::string m_previousColorGradingTable;
    int32_t m_colorGradingBlendLeftMs = 0;
    int32_t m_colorGradingBlendMs = 0;
    SDamageDirection m_damageDirection;
    static float s_postEffectParameter;
    SLetterbox m_letterbox;
    ObjectHandle m_lockOnTarget;
    vantor::core::vector3df m_lockOnOffset;
    vantor::core::vector3df m_lockOnPoint;
    bool m_hasLockOnTarget = false;
    bool m_targetLocked = false;
    std::unique_ptr<CGameObject> m_lockOnMarker;
    std::vector<std::unique_ptr<CGameObject>> m_hudObjects;
    // The last step of each kind, the current one (null between steps) and the HUD's hint kind.
    struct STutorial {
        STutorial();
        ~STutorial();
        static constexpr size_t kKinds = 16;
        std::array<std::unique_ptr<ILevelPopup>, kKinds> steps;
        ILevelPopup* current = nullptr;
        int32_t hintKind = 0;
    };
    STutorial m_tutorial;
    bool m_ownsPostEffects = false;
    static float s_fadeDuration;
    std::vector<CGameObject*> m_pendingDeletions;

    // Members are listed so that those the teardown leaves to the end go in the right order: the
    // collision-zone set and the zone manager, which pooled objects' behaviours still reach while the
    // pools are destroyed, outlive the destructor's body (the manager emptied, the set cleared).
    uint32_t m_serial = 0;
    // The engine's particle systems alive before the level made any (ReleaseLevelEngineParticles).
    std::size_t m_engineParticlesBefore = 0;
    CZoneManager m_zoneManager;
    CCollisionZoneSet m_collisionZoneSet;
    CLevelFrameHost m_frameHost;
    CLevelRestart m_restart;
    GameDataList m_gameDataList{1024};
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_lightNodes;
    // Light-link records shared by every mesh naming the same lights with the same flag.
    CDynamicSetP<TGameDataLightMat> m_lightMats{20, 10};
    struct SNodePool {
        std::string name;
        std::unique_ptr<CScNodesPool> pool;
    };
    std::vector<SNodePool> m_nodePools;

    std::unique_ptr<CGameObjectManager> m_objectLibrary;
    const CComponentDifficultyLevels* m_difficultyLevels = nullptr;
    const CComponentEnemyGrenades* m_enemyGrenades = nullptr;
    std::unique_ptr<CAIController> m_aiController;
    // The registry of the objects' script state machines, with the level's reset hooks.
    std::unique_ptr<HFSMManager> m_hfsmManager;
    std::unique_ptr<CFogController> m_fogController;
    std::unique_ptr<CComponentLevelProperties> m_levelProperties;
    std::unique_ptr<CGameObject> m_player;
    std::unique_ptr<CGameCamera> m_camera;
    // A session's participant objects, which the level made; they go with the session's participant list.
    std::vector<std::unique_ptr<CGameObject>> m_participantObjects;
    std::vector<ObjectHandle> m_capturePoints;
    int32_t m_capturePointsOwned[2] = {};
    int32_t m_captureHoldTimer = -1;
    int32_t m_captureHoldingTeam = 0;

    int32_t m_nextRuntimeId = 0;
    std::vector<STimedObject> m_powerUpRespawns;
    std::vector<STimedObject> m_droppedObjects;
    CMissionStatistics m_missionStatistics;
    SFlagRecord m_flagRecords[2];
    bool m_hudVisible = true;
    SLevelHudLayers m_hudLayers;
    CLevelWeaponHud m_weaponHud;
    CLevelUpgradeHud m_upgradeHud;
    bool m_interfaceActive = false;
    bool m_useButtonShown = false;
    SPostEffect m_postEffect;
    SEndLevelEffect m_endLevelEffect;
    bool m_motionBlur = false;
    int32_t m_levelObjectiveText = -1;
    std::vector<SDialogEntry> m_dialogHistory;
    STimedText m_timedText;
    std::string m_statusText;
    bool m_colorGrading = false;
    std::string m_colorGradingTable;
    SObjectives m_objectives;
    float m_lookSensitivity = 1.0f;
    float m_moveSensitivity = 1.0f;
    int32_t m_respawnSpawnPoint = -1;
    int32_t m_levelStartSpawnPoint = 0;
    CZone* m_currentZone = nullptr;
    int32_t m_cutsceneMode = 0;
    int32_t m_progressSavedTimeMs = 0;
    vantor::core::vector3df m_attractionDirection;
    float m_weaponZoomOffset = 0.0f;
    bool m_weaponZoom = false;
    SMusic m_music;
    int32_t m_musicTimerMs = 0;
    bool m_musicEnabled = true;
    CLevelMusicLink m_musicLink{*this};
    uint32_t m_levelSplitMask = 1;

    SScreenFlash m_lastScreenFlash;
    int32_t m_screenFlashCount = 0;
    bool m_detonatorVisible = false;
    uint8_t m_skipRequest = 0;
    int32_t m_skipMode = 0;
    int32_t m_levelTime = 0;
    int32_t m_frameMs = 0;
    bool m_keepPlayerState = false;
    std::vector<uint8_t> m_hudLayoutRecords;
    std::string m_levelName;
    SPlayerPlacement m_playerPlacement;
    // Last, so the interface objects go before anything they point at.
    std::unique_ptr<ILevelUi> m_ui;
    bool m_flashlightOn = false;
};

CLevel* GetLevel();
