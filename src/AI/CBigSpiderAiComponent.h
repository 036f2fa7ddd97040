#pragma once

#include "AI/CCreatureAiComponent.h"
#include "AI/CreatureActionLayers.h"
#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <vector>

class CComponentBigSpiderAi;
class CComponentBigSpiderAi_Config;
class CPatrolPointObject;
class CPhysicsRagdollComponent;
class CZone;
class GroundNavigationComponent;
class WayPtNavigationComponent;
struct TDamageInfo;

// The behaviour of component type id 85: the spider drone, a walking robot that patrols, walks and climbs along
// nav-point chains, circles its target on a ring, bites it, leaps at it with a mid-air strike, staggers when hit,
// can be thrown as a ragdoll and blows itself up when it dies, hurting its target when close.
//
// Two levels of state: a mode says what it is trying to do (chosen from perception and script orders, each frame
// in UpdateMode), a behaviour state runs the body (UpdateState, and the messages of its navigation, animation and
// health). It drives its animation, state-set, health, awareness and navigation components and has no physics body
// of its own; during a jump it moves its owner itself. The target, the waypoint and the jump target are handles;
// patrol points are looked up by id in the owner's zone each time. Game thread only.
class CBigSpiderAiComponent : public CCreatureAiComponent {
public:
    static constexpr int32_t kTypeId = 85;
    static constexpr int32_t kConfigTypeId = 86;

    enum EMode : int32_t {
        MODE_IDLE = 0,
        MODE_PATROL = 1,
        MODE_CHASE = 2,
        MODE_SEARCH = 3,
        MODE_RUN = 4,
        MODE_EXIT = 5,
        MODE_JUMP_TO = 6,
        MODE_DYING = 7,
    };
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_WALK_NAV_POINTS = 1,
        STATE_CLIMB = 2,
        STATE_MOVE = 3,
        STATE_CIRCLE = 4,
        STATE_ATTACK = 5,
        STATE_JUMP = 6,
        STATE_UNUSED = 7,
        STATE_RECOVER = 8,
        STATE_DEATH = 9,
    };
    // The animation states it looks up by name, in this order.
    enum ERow : int32_t {
        ROW_NONE,
        ROW_RAGDOLL_POSE,
        ROW_IDLE,
        ROW_WALK,
        ROW_WALK_FAST,
        ROW_ATTACK,
        ROW_JUMP_START,
        ROW_JUMP_AIR,
        ROW_JUMP_LAND,
        ROW_JUMP_AIR_ATTACK_LEFT,
        ROW_JUMP_AIR_ATTACK_RIGHT,
        ROW_JUMP_LAND_ATTACK_LEFT,
        ROW_JUMP_LAND_ATTACK_RIGHT,
        ROW_HURT_BODY,
        ROW_HURT_FRONT_LEFT_LEG,
        ROW_HURT_FRONT_RIGHT_LEG,
        ROW_CLIMB,
        ROW_DESCEND,
        ROW_TURN_LEFT_45,
        ROW_TURN_RIGHT_45,
        ROW_TURN_LEFT_90,
        ROW_TURN_RIGHT_90,
        ROW_TURN_LEFT_135,
        ROW_TURN_RIGHT_135,
        ROW_TURN_LEFT_180,
        ROW_TURN_RIGHT_180,
        ROW_GET_UP_AFTER_REPEL,
        ROW_DEATH,
        kRowCount
    };
    static const char* const kRowNames[kRowCount];
    // Track events of its clips (message 9).
    static constexpr int32_t kEventExplosion = 1;
    static constexpr int32_t kEventStrike = 5;
    static constexpr int32_t kEventBiteLeft = 14;
    static constexpr int32_t kEventBiteRight = 15;
    static constexpr int32_t kEventClimbStep = 20;
    // Damage kinds of its attacks, and the death kind that throws it as a ragdoll.
    static constexpr int32_t kKindExplosion = 10;
    static constexpr int32_t kKindStrikeLeft = 11;
    static constexpr int32_t kKindStrikeRight = 12;
    static constexpr int32_t kKindRagdollDeath = 16;
    // Locomotion speed factors: walking, and leaving the area.
    static constexpr float kWalkSpeedFactor = 284.2f;
    static constexpr float kExitSpeedFactor = 568.4f;
    static constexpr float kDefaultLaunchSpeed = 30.0f;
    static constexpr float kDefaultGravity = 30.0f;
    // The radius of the sphere swept along a jump, and the collision group and mask of the sweep.
    static constexpr float kJumpSweepRadius = 1.2f;
    static constexpr uint16_t kJumpSweepGroup = 1025;
    static constexpr uint16_t kJumpSweepMask = 90;
    // A flight lasts at most the predicted time plus this; then the spider falls and lands normally.
    static constexpr float kFlightCapSlackS = 1.0f;
    static constexpr const char* kExplosionEffect = "spider_explosion";

    explicit CBigSpiderAiComponent(CGameObject* owner);
    // Releases its own data and configuration records (never the template's) and leaves its listener sets.
    ~CBigSpiderAiComponent() override;

    // --- IComponent ---------------------------------------------------------------------------------------

    // Its own record from the stream, or the template's; a record cut short is refused with one log line.
    void CreateData(CDataStream* stream) override;
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    // --- Modes and states (CBigSpiderAiComponent.cpp) -------------------------------------------------------

    void SetMode(int32_t mode) override;
    void UpdateMode(int elapsedMs);
    void UpdateAwareness(int elapsedMs);
    void SetTarget(CGameObject* target);
    // False (nothing changed) when the state refuses the spider.
    bool SetBehaviourState(int32_t state);
    bool CanEnterState(int32_t state);
    void UpdateState(int elapsedMs);
    bool RefreshMeleeSectorPath();
    void PlayActionState(int32_t row, int32_t fadeMs);
    // The turn row towards the direction, or -1 within the forward cone.
    int32_t FindTurnState(const vantor::core::vector3df& direction) const;
    // The level's "SetState": idle, then the named row on the action layers (250 ms).
    void PlayNamedState(const char* name);

    // --- Movement and jumps (CBigSpiderAiComponentMovement.cpp) ----------------------------------------------

    // The band [low, high] from which the next ring distance is drawn; low == high for a point on the ring.
    struct SRingBand {
        float low = 0.0f;
        float high = 0.0f;
    };
    // d: the spider's planar distance from the centre; ring radius, step length and approach fractions.
    static SRingBand RingBand(float d, float radius, float step, float fractionLow, float fractionHigh);
    // Where the circle of the step around P meets the circle of r around C; false for d = 0.
    static bool RingPoint(const vantor::core::vector3df& from, const vantor::core::vector3df& centre, float step,
                          float r, bool side, vantor::core::vector3df& out);
    // What a ring point is chosen from: the start point and the centre, the ring radius, the band of the step, the
    // approach fractions, how far a point may be moved onto the mesh, and the chance (percent) of a side flip.
    struct SRingChoice {
        vantor::core::vector3df from;
        vantor::core::vector3df centre;
        float radius = 0.0f;
        float stepMin = 0.0f;
        float stepMax = 0.0f;
        float fractionLow = 0.0f;
        float fractionHigh = 0.0f;
        float searchLimit = 1.0f;
        int32_t flipPercent = 80;
    };
    // The next point of the ring around the centre on the zone's mesh (the zone and point it lies in); a choice that
    // leaves the walker stuck flips the side and fails, a success flips it by chance. Shared by the walking creatures.
    static bool ChooseRingPoint(const SRingChoice& choice, GroundNavigationComponent& navigation, CZone* zone,
                                bool& side, CZone*& outZone, vantor::core::vector3df& outPoint);
    void UpdateMoveBlend(int elapsedMs);
    bool ChooseRepositionPoint(const vantor::core::vector3df& centre, float radius, CZone*& outZone,
                               vantor::core::vector3df& outPoint);
    bool TryJumpAttack();
    // Stores the jump velocity; the flight time in seconds.
    float ComputeJumpVelocity(float launchSpeed, float gravity);

    // --- Messages, script commands and attacks (CBigSpiderAiComponentMessages.cpp) --------------------------

    void Bite(int32_t eventId);
    void Strike();
    void Explode();

    // --- State --------------------------------------------------------------------------------------------

    int32_t GetRow(ERow row) const { return m_rows[row]; }
    // The row the action layer in use plays.
    int32_t GetActionRow() const;
    void SetJumpTarget(CGameObject* object);
    float GetLaunchSpeed() const { return m_launchSpeed; }
    float GetGravity() const { return m_gravity; }
    bool IsAirborne() const { return m_airborne; }
    bool HasStruck() const { return m_struckThisJump; }
    void SetCirclingSide(bool side) { m_circlingSide = side; }
    float GetSpeedFactor() const { return m_speedFactor; }
    int32_t GetExitPointId() const { return m_exitPointId; }
    CZone* GetMoveZone() const { return m_moveZone; }
    const std::vector<int32_t>& GetSoundIds() const { return m_soundIds; }
    const CComponentBigSpiderAi* GetSpiderData() const { return m_spiderData; }

private:
    CGameObject* LocalPlayer() const;
    vantor::core::vector3df Position() const;
    // Enter state 3; refused: state 4; refused: state 0.
    void MoveOn();
    bool MoveToGoal();
    bool StartCircling();
    void EnterState(int32_t state);
    void ExitState(int32_t state);
    void StartMoving();
    void FaceTarget();
    void ShowBody(bool alive);
    void StopKeepingZone();
    // The patrol point of that id in the owner's zone; null when gone.
    CPatrolPointObject* PatrolPoint(int32_t id) const;
    void UpdateMoving(int elapsedMs);
    void UpdateChasing(int elapsedMs);
    void UpdateCircling(int elapsedMs);
    void UpdateJump(int elapsedMs);
    void Launch();
    void FlyStep(float seconds);
    void Land(const vantor::core::vector3df& point, const vantor::core::vector3df& normal);
    // The root-motion node's offset from the owner, turned by the owner's rotation when asked.
    vantor::core::vector3df RootMotionOffset(bool turned) const;
    // The object's velocity, zero without one.
    static vantor::core::vector3df VelocityOf(const CGameObject& object);
    // Whether the object stood still since its last update.
    static bool IsStanding(const CGameObject& object);

    bool HandleByState(int message, void* parameter);
    void HandleByNumber(int message, void* parameter);
    void OnNavigationStopped();
    void OnWaypointChainEnded();
    void OnNavPointOrder(const void* parameter);
    void OnHit(const TDamageInfo* damage);
    void OnDeath(const TDamageInfo* damage);
    void OnRagdollEnded();
    void OnScriptCommand(const void* parameter);
    void Damage(CGameObject& object, int32_t kind, bool self);

    const CComponentBigSpiderAi* m_spiderData = nullptr;

    WayPtNavigationComponent* m_wayNavigation = nullptr;
    CPhysicsRagdollComponent* m_ragdoll = nullptr;

    std::vector<int32_t> m_soundIds;

    float m_speedValue = 0.0f;
    float m_targetSpeedValue = 0.0f;
    float m_speedFactor = kWalkSpeedFactor;
    float m_heading = 0.0f;
    float m_targetHeading = 0.0f;

    int32_t m_exitPointId = -1;

    float m_launchSpeed = kDefaultLaunchSpeed;
    float m_gravity = kDefaultGravity;
    bool m_airborne = false;
    bool m_struckThisJump = false;
    float m_jumpAirDurationS = 0.0f;

    std::array<int32_t, kRowCount> m_rows{};
};
