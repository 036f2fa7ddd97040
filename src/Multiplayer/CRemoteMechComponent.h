#pragma once

#include "Multiplayer/PlayerPositionHistory.h"
#include "Multiplayer/RemoteMechWeapons.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CComponentRemoteMech;
class CStatesSetComponent;
class CZone;
class GameMpManager;

// The behaviour of component type id 160: a mech of a multiplayer match. On the pilot's own device the
// player's mech code steers it; on every other device it follows the pilot's reported position and yaw, picking
// the walking, strafing and turning states that fit the movement, and it handles getting in and out, death and
// respawn. Registered with the session only when its game-mode component includes the current mode.
class CRemoteMechComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = COMPONENT_REMOTE_MECH;
    // The two collision words of the mech's capsule.
    static constexpr uint16_t kCollisionGroup = 0x4100;
    static constexpr uint16_t kCollisionMask = 0x4000;
    // Movement of this much or less (horizontal world units) leaves the mech standing.
    static constexpr float kStandingDistance = 0.002f;
    static constexpr float kMostTurnPerFrame = 5.0f;
    static constexpr float kTurnAnimationAngle = 15.0f;
    // Messages 143 {mech, position, pitch, yaw} and 144 {mech, position, pitch, yaw, pilot, u32 zone}.
    static constexpr uint8_t kMessageState = 143;
    static constexpr uint8_t kMessageSnapshot = 144;
    static constexpr size_t kStateSize = 10;
    static constexpr size_t kSnapshotSize = 15;

    explicit CRemoteMechComponent(CGameObject* owner) : IComponent(owner) {}

    void CreateData(CDataStream* stream) override;
    void Init() override;
    // The torso node by its name, and the effect objects made anew under the weapon nodes.
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    // Death (14) unloads the mech's scene node; 17 puts the navigation into move mode 5.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    int32_t GetControllingPlayer() const { return m_controllingPlayer; }
    // The pilot alone, without the states and the team (the pilot's own mech code).
    void SetControllingPlayer(int32_t player) { m_controllingPlayer = player; }
    // A pilot climbs in ("MP_GetUp" on the other devices, the pilot's team) or, with -1, out ("MP_GetDown").
    void SetPilot(int32_t player);
    // Back at the spawn place, unpiloted; with the respawn effect and a hidden time the mech stays hidden that long.
    void Respawn(bool withEffect);
    int32_t GetRespawnDelay() const;
    int32_t GetHiddenTimer() const { return m_hiddenTimer; }

    // One frame of a piloted mech seen from another device: to the render position, then towards the yaw.
    void FollowRenderPosition(const vantor::core::vector3df& position);
    void FollowReceivedRotation();
    void PlayTurn(bool left, float angle);
    // The state the active layer plays from now on, blended over blendMs (0 at once, -1 the state's own).
    void PlayState(const char* state, int32_t blendMs);
    // What the active layer plays; "" before the first state.
    const char* GetPlayingState() const { return m_playingState; }
    bool HasMoved() const { return m_moved; }
    void SetReceivedAngles(float pitch, float yaw);
    const vantor::core::vector3df& GetReceivedAngles() const { return m_receivedAngles; }
    // A shot of the gun or a missile of one side: its sound, its effect and, from standing or firing, its state.
    void StartFire(bool missile, bool left);
    // The gun's loop ends with its end sound.
    void StopFire();
    void UpdateWeaponEffects(int elapsedMs);
    const RemoteMechWeapons& GetWeapons() const { return m_weapons; }

    // Message 143 of this mech; false for a mech the session does not list.
    bool WriteState(const GameMpManager& session, std::vector<uint8_t>& out) const;
    // Takes a received 143 stamped with the time of the message 83 before it.
    void ReadState(GameMpManager& session, int32_t time, const uint8_t* message);
    bool WriteSnapshot(const GameMpManager& session, std::vector<uint8_t>& out) const;
    void ReadSnapshot(GameMpManager& session, const uint8_t* message);
    int GetReceivedCount() const { return m_received.GetCount(); }

private:
    const CComponentRemoteMech* Data() const;
    CStatesSetComponent* States() const;
    void SetMoveMode(int32_t mode) const;
    bool Plays(const char* state) const;
    bool PlaysLargeTurn() const;
    bool PlaysFire() const;
    // The torso turns by what is left of the received yaw and tilts by the pitch, over its animated pose.
    void AimTorso(float pitch);
    // One frame of the pilot's reported movement: to the render position, standing or turning.
    void FollowPilot(GameMpManager& session);

    int32_t m_controllingPlayer = -1;
    vantor::core::vector3df m_receivedAngles;
    vantor::core::vector3df m_lastRendered;
    vantor::core::vector3df m_spawnPosition;
    vantor::core::quaternion m_spawnRotation;
    CZone* m_spawnZone = nullptr;
    PlayerPositionHistory m_received;
    PlayerPositionHistory m_rendered;
    bool m_moved = false;
    int32_t m_hiddenTimer = 0;
    const char* m_playingState = "";
    int32_t m_activeLayer = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_torso;
    RemoteMechWeapons m_weapons;
};
