#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/CPhysicsWorld.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

class CComponentProjectile;
class CPSEffect;
class CTracerSceneNode;
struct EvBulletHitObject;

// The behaviour of component type id 40: every shot of the game. A projectile is a pooled object whose
// template carries this behaviour and its data; firing code takes one from the level's pool and calls
// Fire. The shot is placed at its aim point, travels (with gravity, homing, a growing scale, a ray or a
// sphere sweep), tests its whole path at once (instant travel) or stays a beam for a while. Every
// update it announces its travel (event 36) and posts a hit (event 37) to every object on its segment;
// when the flight ends, Finish makes the impact (sound, effect or object, decal, shake, explosion) and
// hands the object back to its pool.
//
// Everything kept across updates that names another object (the shooter, the homing target, the ignore
// list, the visual object) is a handle; the trail effect is the pool's and stays attached to a node of
// the owner.
class CProjectileComponent : public IComponent, public IEventRecv {
public:
    // A run-time row of the hit-sound table: the surface kind and its resolved sounds with their weights.
    struct THitSound {
        int32_t surface = 0;
        std::vector<int32_t> soundIds;
        std::vector<float> weights;
    };

    // Collision filters (group, mask) of the flight's queries.
    static constexpr uint16_t kFlightGroup = 0x0401;
    static constexpr uint16_t kFlightMask = 0x76F7;
    static constexpr uint16_t kSegmentGroup = 0x7EF7;
    static constexpr uint16_t kSegmentMask = 0x04D1;
    static constexpr uint16_t kContactGroup = 0x8000;
    static constexpr uint16_t kContactMask = 0x8000;
    static constexpr uint16_t kBeamGroup = 0x7EF7;
    static constexpr uint16_t kBeamMask = 0x0006;
    static constexpr float kDefaultRange = 10000.0f;
    // The previous position starts this far behind the start point, so the first test covers the muzzle.
    static constexpr float kLaunchBackOffset = 0.2f;
    // The radius a contact hit reports.
    static constexpr float kContactRadius = 0.001f;
    // Damage kind of a shot thrown by the "throw" command.
    static constexpr int32_t kThrownDamageKind = 7;
    // Damage kind of the explosion a shot announces.
    static constexpr int32_t kExplosionDamageKind = 10;
    // In these multiplayer game modes every hit kills (1000) and travel is not announced.
    static constexpr float kOneShotDamage = 1000.0f;
    // The state its visual object plays when the flight ends.
    static constexpr const char* kVisualEndState = "End";
    // A visual object of a shorter flight goes back to its pool at once; up to kVisualScaleEnd it is
    // stretched to the flight's length (length / kVisualScaleDivisor along Y).
    static constexpr float kVisualPoolDistance = 3.0f;
    static constexpr float kVisualScaleEnd = 7.7f;
    static constexpr float kVisualScaleDivisor = 20.0f;
    // Surface 22 shows no impact effect of the first row.
    static constexpr int32_t kSurfaceWithoutEffect = 22;
    // The hit-sound row of surface 1 is the default row (for steps that recorded no surface).
    static constexpr int32_t kDefaultSoundSurface = 1;

    explicit CProjectileComponent(CGameObject* owner);
    ~CProjectileComponent() override;

    // --- IComponent ------------------------------------------------------------------------------------

    // With a stream the component reads and owns its data; else it keeps the template's. Then it counts
    // itself on the pools it draws from, shares out the -1 hit-sound weights and builds the sound table.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override;
    // Forgets the ignore list, the homing target and the projectile and locked-on flags.
    void Reset() override;
    // One step of the flight.
    void Update(int elapsedMs) override;
    // 0: the fly clip ended, the loop clip follows. 18 "throw": fires along the command's direction.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_PROJECTILE; }
    // The component hears no events.
    void OnEvent(const EventRecord* /*event*/, EventManager* /*sender*/) override {}

    // --- Firing ----------------------------------------------------------------------------------------

    // Starts a flight from start toward aim. range 10000 unless the weapon gives one; fireTime -1 outside
    // multiplayer; damageScale multiplies every damage value.
    void Fire(const vantor::core::vector3df& start, const vantor::core::vector3df& aim, int32_t damageKind,
              CGameObject* shooter, int32_t weaponId, float range, int32_t fireTime, float damageScale,
              uint8_t projectileFlag, uint8_t noRoundsLeft, uint8_t lockedOn);
    // Set by firing code before Fire.
    void AddIgnoredObject(CGameObject* object);
    void SetHomingTarget(CGameObject* target);
    CGameObject* GetHomingTarget() const { return m_homingTarget.Get(); }
    void SetSteerReference(const void* reference) { m_steerReference = reference; }
    void SetHarmless(bool harmless) { m_harmless = harmless; }
    // Set by firing code after Fire for a shot replayed from the past: the time is added to one update,
    // the one after wait further updates.
    void SetCatchUp(int32_t timeMs, int32_t wait) {
        m_catchUpTime = timeMs;
        m_catchUpWait = wait;
    }
    int32_t GetCatchUpTime() const { return m_catchUpTime; }
    // Moves a freshly fired shot ahead by dt ms without any collision test; gravity is applied per ms².
    void Advance(int32_t dt);
    // The damage of an update of elapsed ms at the current distance from the start point.
    float GetDamage(int32_t elapsedMs) const;
    // Ends a flight: the impact, the visual pieces and the pool. At most once per flight.
    void Finish(bool damageable, bool notFriendly, bool hitSomething);

    // --- Queries ---------------------------------------------------------------------------------------

    const CComponentProjectile* GetProjectileData() const;
    bool GetKind() const;
    bool IsInstantTravel() const;
    bool IsTracer() const;
    bool IsBeam() const;
    bool IsHoming() const;
    float GetSpeedPerMs() const;
    float GetVehicleDamageFactor() const { return GetVehicleDamagePercent() / 100.0f; }
    // The data's VehicleDamagePercent; the value set on the component while it has no data (100 until set).
    float GetVehicleDamagePercent() const;
    void SetVehicleDamagePercent(float percent) { m_vehicleDamagePercent = percent; }
    // The shot accuracy's ids: the volley (CPlayerStats::AddShot, -1 when none) and the shot itself.
    int32_t GetVolleyId() const { return m_volleyId; }
    void SetVolleyId(int32_t volleyId) { m_volleyId = volleyId; }
    int32_t GetShotId() const { return m_shotId; }
    void SetShotId(int32_t shotId) { m_shotId = shotId; }

    bool IsActive() const { return m_active; }
    bool HasImpact() const { return m_impact; }
    CGameObject* GetShooter() const { return m_shooter.Get(); }
    int32_t GetWeaponId() const { return m_weaponId; }
    int32_t GetDamageKind() const { return m_damageKind; }
    int32_t GetLifetimeLeft() const { return m_lifetimeLeft; }
    float GetLaunchAngle() const { return m_launchAngle; }
    int32_t GetSerial() const { return m_serial; }
    int32_t GetLatency() const { return m_latency; }
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    const vantor::core::vector3df& GetPreviousPosition() const { return m_previousPosition; }
    const vantor::core::vector3df& GetStartPoint() const { return m_startPoint; }
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }
    const vantor::core::vector3df& GetDirection() const { return m_direction; }
    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    const vantor::core::vector3df& GetScale() const { return m_scale; }
    size_t GetIgnoredCount() const { return m_ignoreList.size(); }
    const CPSEffect* GetTrailEffect() const { return m_trailEffect.Get(); }
    CGameObject* GetVisualObject() const { return m_visualObject.Get(); }
    const std::vector<THitSound>& GetHitSoundTable() const { return m_hitSounds; }
    int32_t GetDefaultHitSoundRow() const { return m_defaultHitSoundRow; }

    // The sound the hit-sound table plays for a surface and a draw r of RandomInt(100): the row of the
    // surface (the default row for a surface below 0), else row 0; the first sound whose running sum of
    // weights exceeds r. -1 when none.
    int32_t ChooseHitSound(int32_t surface, int32_t r) const;
    // Program-wide shot counter (the serial of the next shot); tests start it again.
    static void ResetSerials();

private:
    void StartFlight(const vantor::core::vector3df& start, const vantor::core::vector3df& aim, float speed,
                     float range, const vantor::core::vector3df& carrierVelocity, float gravity, int32_t fireTime,
                     float damageScale);
    // The flight step of dt ms; false when the flight ends in it.
    bool FlightStep(int32_t dt, bool instantTravel);
    // The closest flight-step test from..to; on a hit to becomes the hit point. Records the hit object and
    // the surface kind for the end of the flight.
    bool ClosestTest(const vantor::core::vector3df& from, vantor::core::vector3df& to, bool useIgnoreList);
    // Posts a contact hit to every object of collision group 0x8000 between the two points.
    void PostContactHits(const vantor::core::vector3df& from, const vantor::core::vector3df& to);
    // Posts a segment hit to every object between the two points (each player at most once in a session).
    void PostSegmentHits(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float damage);
    void FillHit(EvBulletHitObject& hit, const vantor::core::vector3df& a, const vantor::core::vector3df& b,
                 float damage, float radius) const;
    void PostTravel(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float damage, bool send);
    float EventRadius() const;
    void TurnAlong(const vantor::core::vector3df& direction);
    void BuildHitSoundTable();
    // The row of a surface (the default row below 0, else row 0 when none matches); null when none.
    const THitSound* FindHitSoundRow(int32_t surface) const;
    void PlayHitSound(const vantor::core::vector3df& position, int32_t surface);
    void PlayImpactEffect(const vantor::core::vector3df& position, const vantor::core::vector3df& normal,
                          int32_t surface);
    void SendExplosion(const CComponentProjectile& data, const vantor::core::vector3df& point);
    void ReleaseTrail();
    void ReleaseVisualObject(float flightLength);
    // A tracer shot without a scene node gets a tracer node under the scene's global root as its scene node,
    // textured from its data.
    void MakeTracerNode(const CComponentProjectile& data);
    // The owner's scene node when it is a tracer node; null otherwise.
    CTracerSceneNode* GetTracerNode() const;
    // At the end of a flight with a tracer: the tracer spans the flight from its start to its end, and the
    // shot stays out of its pool until the tracer has faded (true); false without a tracer.
    bool StartTracerFade(const CComponentProjectile& data);
    // One update of the fade: after the delay the tracer loses elapsed x BeamFadeRate of alpha; once it is
    // invisible the shot goes back to its pool.
    void FadeTracer(const CComponentProjectile& data, int32_t elapsedMs);
    void TakeVisualObject();
    bool InMultiplayerOneShotMode() const;

    static int32_t s_nextSerial;

    int32_t m_catchUpTime = 0;
    int32_t m_catchUpWait = 0;
    int32_t m_volleyId = -1;
    int32_t m_shotId = -1;
    float m_vehicleDamagePercent = 100.0f;
    ObjectHandle m_shooter;
    int32_t m_weaponId = -1;
    int32_t m_damageKind = 0;
    int32_t m_flyClip = -1;
    int32_t m_loopClip = -1;
    vantor::core::vector3df m_scale{1.0f, 1.0f, 1.0f};
    bool m_firstUpdate = false;
    // Room kept from the start in the ignore list and the hits' scratch list.
    static constexpr size_t kReservedIgnored = 4;
    static constexpr size_t kReservedHits = 16;

    std::vector<ObjectHandle> m_ignoreList;
    // The ignore list resolved for a query, null-terminated; kept to reuse its storage.
    std::vector<CGameObject*> m_ignoreScratch;
    // The all-hits queries' results, kept to reuse their storage.
    std::vector<TRayHitPoint> m_hitScratch;
    const void* m_steerReference = nullptr;
    ObjectHandle m_homingTarget;
    vantor::Ptr<vantor::scene::ISceneNode> m_trailNode;
    // Kept by handle: the level's pools may take the effect back (a restart) before the flight ends.
    EffectHandle m_trailEffect;
    ObjectHandle m_visualObject;
    std::vector<THitSound> m_hitSounds;
    bool m_active = false;
    float m_launchAngle = 0.0f;
    vantor::core::vector3df m_direction;
    vantor::core::vector3df m_position;
    vantor::core::vector3df m_previousPosition;
    vantor::core::vector3df m_carrierVelocity;
    vantor::core::vector3df m_velocity;
    vantor::core::vector3df m_startPoint;
    vantor::core::vector3df m_aimPoint;
    vantor::core::vector3df m_aimOffset;
    vantor::core::vector3df m_hitNormal;
    // Where Fire put the shot before its launch test: the first update tests the launch segment again up
    // to here, as a ray that starts on the surface it stopped at would find nothing.
    vantor::core::vector3df m_spawnPoint;
    float m_speed = 0.0f;
    int32_t m_lifetimeLeft = 0;
    float m_gravity = 0.0f;
    int32_t m_fireTime = -1;
    float m_damageScale = 1.0f;
    float m_firstStepPending = 0.0f;
    int32_t m_beamTimer = 0;
    // A finished shot whose tracer is fading out; the time left before it starts to fade.
    bool m_tracerFading = false;
    int32_t m_tracerDelay = 0;
    float m_range = kDefaultRange;
    bool m_impact = false;
    uint8_t m_projectileFlag = 0;
    bool m_harmless = false;
    int32_t m_defaultHitSoundRow = -1;
    int32_t m_trackerHandle = -1;
    int32_t m_serial = 0;
    uint8_t m_noRoundsLeft = 0;
    bool m_lockedOn = false;
    int32_t m_latency = 0;
    // What the last closest test of a step found: the object (a handle) and the surface kind, -1 when
    // the step ran none or found nothing.
    bool m_stepHit = false;
    ObjectHandle m_stepHitObject;
    int32_t m_stepSurface = -1;
    const SPhysicsUserData* m_stepHitUserData = nullptr;
};
