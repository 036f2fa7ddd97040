#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Sound/CSoundManager.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CComponentGrenade;

// The behaviour of component type id 38: a pooled grenade or mine object made a thrown explosive. It
// takes the throw (from the player or a script, from an NPC aiming at a point, or replayed from the
// network), flies the object under gravity with drag and spin, bounces off or sticks to what it hits, and
// explodes when its fuse runs out, on a listed surface or an enemy, when a stuck mine's trigger ray is
// crossed, or when detonated. The explosion places the explosion effect, plays a sound, shakes the camera,
// leaves a decal and sends EvGrenadeExplode (naming the grenade by the handle its listeners know), and then
// hands the object back to its pool.
class CGrenadeComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 38;
    // The pooled objects that are mines of the session's players.
    static constexpr int32_t kMineTemplateId = 2586;
    static constexpr float kGravity = 9.8f;

    enum EState : int32_t { STATE_INACTIVE = 0, STATE_HELD = 1, STATE_FLYING = 2, STATE_STUCK = 3 };

    // Hears detonations, mine removals and hits on grenades from the global event manager; the first
    // grenade makes the shared contact probe, every further one counts it.
    explicit CGrenadeComponent(CGameObject* owner);
    ~CGrenadeComponent() override;

    // Makes the record, then counts one more user of the explosion's effect or object pool.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void Reset() override { m_firstImpact = false; }
    void Update(int elapsedMs) override;
    // The script command "throw" with its eight arguments.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // The throw of the player and of scripts along a direction; a second vector along it throws harder.
    void Throw(const vantor::core::vector3df& direction, const vantor::core::vector3df& second, CGameObject* thrower,
               int32_t templateId, int32_t reportId);
    // The throw of an NPC: an arc that reaches the target point.
    void ThrowAt(const vantor::core::vector3df& target);
    // Replays a throw of another device; the flight catches up with the time the message took.
    // A grenade lying armed at rest where another device left it: the joiner's copy (message 57).
    void PlaceLying(const vantor::core::vector3df& position, const vantor::core::vector3df& rotation,
                    int32_t throwerId);
    void ThrowFromNetwork(const vantor::core::vector3df& position, const vantor::core::vector3df& direction,
                          const vantor::core::vector3df& second, int32_t reportId, int32_t sendTime,
                          int32_t playerIndex, float speed);
    // Replays a mine that another device's player set.
    void PlaceFromNetwork(const vantor::core::vector3df& position, const vantor::core::vector3df& angles,
                          int32_t playerIndex);
    void Explode();

    bool GetFlag() const;
    int32_t GetFuseMs() const;
    float GetExplosionRadius() const;

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetTimer() const { return m_timerMs; }
    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    const vantor::core::vector3df& GetCarrierVelocity() const { return m_carrierVelocity; }
    // The thrower while it lives; null once it went back to its pool or was destroyed.
    CGameObject* GetThrower() const { return m_thrower.Get(); }
    int32_t GetThrowerPlayerIndex() const { return m_throwerPlayerIndex; }
    float GetSpeed() const { return m_speed; }
    float GetTripwireLength() const { return m_tripwireLength; }
    // Targets the local player's explosion of this grenade killed (the targetable counts them).
    int32_t GetKillCount() const { return m_killCount; }
    void AddKill() { ++m_killCount; }
    // Objects counting the shared contact probe.
    static int32_t GetProbeUsers();

private:
    const CComponentGrenade* GetGrenadeData() const;
    // A grenade of another device at its place, handed to the scene root, with that player as thrower.
    void ArriveFromNetwork(const vantor::core::vector3df& position, int32_t playerIndex);
    // The node of a throw is handed back to the scene root; false without a node.
    bool DetachNode() const;
    void NewSpin(int minimum, int maximum);
    void Fly(int elapsedMs);
    // Reflects the velocity about the normal at half its speed and moves the end back off the surface.
    void Bounce(const vantor::core::vector3df& from, vantor::core::vector3df& to, const vantor::core::vector3df& point,
                const vantor::core::vector3df& normal);
    void Stick(const vantor::core::vector3df& point, const vantor::core::vector3df& normal);
    void PlaceExplosionDecal(const vantor::core::vector3df& point);
    void PlaySoundAt(int32_t soundId, const vantor::core::vector3df& position, int64_t* handle) const;
    void ReturnToPool();
    // A thrower's participant index in a session; -1 outside or when none.
    int32_t ParticipantIndexOfThrower() const;

    // Kept across frames by handle: the thrower or carrier may go back to its pool before the grenade lands.
    ObjectHandle m_thrower;
    int32_t m_throwerPlayerIndex = -1;
    int32_t m_killCount = 0;
    std::vector<int32_t> m_explosionSounds;
    int32_t m_impactSound = -1;
    int32_t m_bounceSound = -1;
    int32_t m_flightSound = -1;
    int64_t m_bounceEmitter = CSoundManager::kNoEmitter;
    int64_t m_flightEmitter = CSoundManager::kNoEmitter;
    bool m_firstImpact = false;
    vantor::core::vector3df m_velocity;
    vantor::core::vector3df m_carrierVelocity;
    vantor::core::vector3df m_gravity;
    vantor::core::quaternion m_spin;
    ObjectHandle m_carrier;
    int32_t m_timerMs = -1;
    int32_t m_state = STATE_INACTIVE;
    float m_speed = 0.0f;
    float m_drag = 0.0f;
    float m_tripwireLength = 0.0f;
    int32_t m_reportId = -1;
    bool m_exploding = false;
};
