#pragma once

#include "AI/CCreatureAiComponent.h"
#include "AI/CreatureActionLayers.h"
#include "Objects/CHandleTable.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <initializer_list>

class CComponentCybertoothAi;
class CZone;
struct SScriptCommand;
struct TDamageInfo;

// The behaviour of component type id 87: the cybertooth, a large four-legged creature that patrols, runs at its
// target, bites it, leaps onto it, jumps up or down between waypoints and dies plainly or burning. It plays its
// actions on the walking creatures' shared layers (CreatureActionLayers) and turns by their shared turn table.
// Game thread only.
class CCybertoothAiComponent : public CCreatureAiComponent {
public:
    static constexpr int32_t kTypeId = 87;
    static constexpr int32_t kConfigTypeId = 88;

    enum EMode : int32_t {
        MODE_IDLE = 0,
        MODE_PATROL = 1,
        MODE_IMMOBILE = 2,
        MODE_CHASE = 3,
        MODE_SEARCH = 4,
        MODE_RUN = 5,
        MODE_EXIT = 6,
        MODE_DYING = 7,
    };
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_MOVE = 1,
        STATE_CIRCLE = 2,
        STATE_BITE = 3,
        STATE_JUMP_TO_POINT = 4,
        STATE_JUMP_ATTACK = 5,
        STATE_UNUSED = 6,
        STATE_RECOVER = 7,
        STATE_DEATH = 8,
    };
    // The animation states it looks up by name, in this order.
    enum ERow : int32_t {
        ROW_NONE,
        ROW_RAGDOLL_POSTURE,
        ROW_IDLE,
        ROW_RUN_FRONT,
        ROW_WALK_FRONT,
        ROW_ATTACK_LEFT,
        ROW_ATTACK_RIGHT,
        ROW_JUMP_START,
        ROW_JUMP_ATTACK_START,
        ROW_JUMP_AIR,
        ROW_JUMP_LAND,
        ROW_JUMP_ATTACK_LAND,
        ROW_JUMP_UP_START,
        ROW_JUMP_UP_AIR,
        ROW_JUMP_UP_LAND,
        ROW_JUMP_DOWN_START,
        ROW_JUMP_DOWN_AIR,
        ROW_JUMP_DOWN_LAND,
        ROW_JUMP_AIR_ATTACK_LEFT,
        ROW_JUMP_AIR_ATTACK_RIGHT,
        ROW_HURT_BODY,
        ROW_HURT_FRONT_LEFT_LEG,
        ROW_HURT_FRONT_RIGHT_LEG,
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
        ROW_DEATH_FLAMES,
        kRowCount
    };
    static const char* const kRowNames[kRowCount];
    // Death kinds: burning, and thrown as a ragdoll (which recovers before it dies).
    static constexpr int32_t kKindFlames = 13;
    // Damage kinds of its bites and strikes, by side.
    static constexpr int32_t kKindStrikeLeft = 11;
    static constexpr int32_t kKindStrikeRight = 12;
    // The track event of its bites and strikes.
    static constexpr int32_t kEventStrike = 5;
    // The sweep of a jump attack through the level: its collision group and mask.
    static constexpr uint16_t kJumpSweepGroup = 1025;
    static constexpr uint16_t kJumpSweepMask = 90;
    static constexpr int32_t kKindRagdollDeath = 16;
    // A flight to a point lasts at most its predicted time plus this; then the creature falls to the ground.
    static constexpr float kFlightCapSlackS = 1.0f;

    // The heading and speed value of its locomotion blend, each easing toward its target.
    struct SLocomotion {
        float heading = 0.0f;
        float targetHeading = 0.0f;
        float speed = 0.0f;
        float targetSpeed = 0.0f;
    };
    // One easing step of seconds: the heading turns at the rate of the current speed (faster while straightening
    // out), then the speed value accelerates less the more the creature turns, or decelerates.
    static void StepLocomotion(const CComponentCybertoothAi& data, SLocomotion& motion, float seconds);
    // The start row of a jump to a point by its height difference: up above 1, down below -1, else level.
    static ERow JumpStartRow(float heightDifference);

    // The up axis that lays the body along the ground: from the pelvis hit point and normal and, when the ray under
    // the neck hit too, the neck hit point (the up axis is then perpendicular to the pelvis-to-neck line in its
    // vertical plane). Unit length.
    static vantor::core::vector3df GroundUpAxis(const vantor::core::vector3df& pelvisHit,
                                                const vantor::core::vector3df& pelvisNormal, bool neckHit,
                                                const vantor::core::vector3df& neckPoint);

    explicit CCybertoothAiComponent(CGameObject* owner);
    ~CCybertoothAiComponent() override;

    // --- IComponent ---------------------------------------------------------------------------------------

    // Its own record from the stream, or the template's; a record cut short is refused with one log line.
    void CreateData(CDataStream* stream) override;
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    // Finds the pelvis and neck nodes under the owner's scene node; drops them when it unloads.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    void SetMode(int32_t mode) override;
    // Search turns into a chase once a path to the target and a melee sector are found; a chase that lost its
    // sector searches; a run whose waypoints ended chases or idles.
    void UpdateMode(int elapsedMs);
    // False (nothing changed) when the state refuses the creature; entering the state it is in changes nothing.
    bool SetBehaviourState(int32_t state);
    bool CanEnterState(int32_t state);
    void PlayActionState(int32_t row, int32_t fadeMs);
    // Takes the target its awareness selects at intervals; without one, the player whose view holds its head
    // (when its data asks). A target found turns idling or patrolling into a chase; losing it, back to idle.
    void UpdateAwareness(int elapsedMs);
    // Lands the bite on a target within the attack distance and in front; a landed bite restarts the cooldown.
    void Bite();
    // A new target gives back the melee sector held around the old one.
    void SetTarget(CGameObject* target);
    // Its neck's point in the world (its position without a neck node).
    vantor::core::vector3df HeadPoint() const;
    // Stores the velocity that carries it to the jump point at the launch speed against the gravity; the flight
    // time in seconds (0 for no flight).
    float ComputeJumpVelocity(float launchSpeed, float gravity);
    // Jumps to the point (state 4); false when refused.
    bool JumpToPoint(const vantor::core::vector3df& point);
    // Leaps at the target (state 5) when the cooldown has run out and the target stands in front within the jump
    // band: onto its melee approach point when it stands, else at the target itself; the landing must be reachable.
    bool TryJumpAttack();
    // The next point of the ring around the centre at the radius, from the navigation's path end (or its position).
    bool ChooseRepositionPoint(const vantor::core::vector3df& centre, float radius, CZone*& outZone,
                               vantor::core::vector3df& outPoint);
    // The mid-air strike at its clip's event: lands when the creature touches the top of the target's capsule.
    void Strike();
    // Eases the locomotion toward the navigation's velocity, feeds the "Move" blender and aligns to the ground.
    void UpdateMoveBlend(int elapsedMs);
    // Tilts the body to the ground under its pelvis and neck and sets it on it; upright without ground under the
    // pelvis, or without either node (logged once).
    void AlignToGround();
    // The turn row towards the direction, or -1 within the forward cone.
    int32_t FindTurnState(const vantor::core::vector3df& direction) const;
    // The level's "SetState": idle, then the named row on the action layers (250 ms).
    void PlayNamedState(const char* name);

    int32_t GetRow(ERow row) const { return m_rows[row]; }
    int32_t GetActionRow() const;
    const CComponentCybertoothAi* GetCybertoothData() const { return m_cybertoothData; }
    const SLocomotion& GetLocomotion() const { return m_locomotion; }
    float GetSpeedFactor() const { return m_speedFactor; }
    int32_t GetJumpKind() const { return m_jumpKind; }

private:
    void OnScriptCommand(const SScriptCommand* command);
    void OnHit(const TDamageInfo* damage);
    void OnDeath(const TDamageInfo* damage);
    // Recovery and death end when the action layer is back to "None": recovery back to the fight (idle while held,
    // death while dying), death by killing the health component.
    void UpdateEndings();
    void UpdateState(int elapsedMs);
    void EnterState(int32_t state, int32_t previous);
    void ExitState(int32_t state);
    void UpdateIdle(int elapsedMs);
    // States 1 and 2: the locomotion, then the way on by mode.
    void UpdateMoving(int elapsedMs);
    void UpdateChasing(int elapsedMs);
    void UpdateCircling(int elapsedMs);
    // On along the patrol chain or the waypoint chain when the navigation has arrived.
    void ContinueChain();
    void OnNavigationStopped();
    void OnLinkReached(const void* parameter);
    // The point of the held sector at the mean attack distance; false without a target or a sector.
    bool MeleeApproachPoint(vantor::core::vector3df& out);
    // The path continues to the melee approach point in the target's zone and the creature will face the target
    // from there; false without a point (the path's own result is ignored, as on entering state 1).
    bool ApproachTarget(bool keepStep, bool& pathFound);
    // A new ring point with the drawn radius, planned afresh; facing the target.
    bool PlanRing();
    void FaceTargetFrom(const vantor::core::vector3df& point);
    void StartLocomotion(bool fromOtherMoveState);
    void Enter(std::initializer_list<int32_t> states);
    void EnterJumpAttack();
    // Both action layers back to their clips' own speed (a flight sped them up).
    void ResetActionSpeeds();
    void UpdateJumpAttack(int elapsedMs);
    void FlyAttack(float seconds);
    void TimeStrike(const vantor::core::vector3df& head);
    bool IsLedPointReachable(const vantor::core::vector3df& point) const;
    vantor::core::vector3df AheadOfBody() const;
    vantor::core::vector3df NeckOffset() const;
    vantor::core::vector3df RootMotionPoint() const;
    // Whether the target lies within the attack band.
    bool CanBite() const;
    void EnterBite();
    void UpdateBite();
    void RestartJumpCooldown();
    void EnterJumpToPoint();
    void UpdateJumpToPoint(int elapsedMs);
    void FlyToPoint(float seconds);

    const CComponentCybertoothAi* m_cybertoothData = nullptr;

    SLocomotion m_locomotion;
    float m_speedFactor = 0.0f;
    // -1 on the ground; in flight 0 level, 1 up, 2 down.
    int32_t m_jumpKind = -1;
    // It died of fire.
    bool m_burning = false;
    // The state began with a turn clip.
    bool m_turning = false;
    // Where the head was after the last frame of a leap.
    vantor::core::vector3df m_previousHead;

    // "Bip01" and "Bip01_Neck", held while the scene node is loaded.
    vantor::Ptr<vantor::scene::ISceneNode> m_pelvis;
    vantor::Ptr<vantor::scene::ISceneNode> m_neck;
    bool m_missingNodesLogged = false;

    std::array<int32_t, kRowCount> m_rows{};
    // The transitional between the "Move" (input 0) and "Jump" blenders of locomotion.
    int32_t m_moveJump = -1;
};
