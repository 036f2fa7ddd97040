#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CAwarenessComponent;
class CComponentMechAI;
class CComponentMechAI_Config;
class CStatesSetComponent;
class GroundNavigationComponent;

// The behaviour of component type id 35: an enemy walking mech. It decides what the mech does (stand, turn,
// walk toward its target, step around another mech, fire, get hurt, die) and drives it through the state set's
// two action layers, blended under the "ActionRoot" transition. Its torso turns on the legs toward the target
// within limits, its guns pitch with a sweep over the target and converge on it, its machine guns fire in
// animation-timed bursts and its launchers fire missile salvos (from a pod that opens first when the state set
// has one). It finds and tracks targets through the awareness, walks with the ground navigation and counts as
// an active enemy of the AI director while its scene node is loaded. Its per-object configuration (type 36) can
// forbid chasing. Without its data, configuration, state set, awareness, navigation or health the mech stays
// inert.
class CMechAIComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 35;
    // The states, in the order of their rows; a state the state set lacks has row -1 and is never entered.
    enum EMechState : int32_t {
        MECH_IDLE,
        MECH_START_WALK,
        MECH_WALK,
        MECH_STOP_WALK,
        MECH_FOLLOW_WP,
        MECH_HURT,
        MECH_FIRE,
        MECH_LEFT_TURN,
        MECH_RIGHT_TURN,
        MECH_LEFT_TURN_90,
        MECH_RIGHT_TURN_90,
        MECH_LEFT_TURN_135,
        MECH_RIGHT_TURN_135,
        MECH_POD_OPEN,
        MECH_MISSILE_FIRE,
        MECH_COOLDOWN,
        MECH_DEAD,
        MECH_JUMP_SPECIAL,
        MECH_STATE_COUNT
    };
    static constexpr const char* kStateNames[MECH_STATE_COUNT] = {
        "AI_Idle",          "AI_StartWalk",       "AI_Walk",         "AI_StopWalk",      "AI_FollowWP",
        "AI_Hurt",          "AI_Fire",            "AI_LeftTurn",     "AI_RightTurn",     "AI_LeftTurn_90",
        "AI_RightTurn_90",  "AI_LeftTurn_135",    "AI_RightTurn_135", "AI_PodExtensionOpen", "AI_MissileFire",
        "AI_Cooldown",      "AI_Dead",            "AI_JumpSpecial"};
    // Every state change blends over this long.
    static constexpr int32_t kBlendMs = 300;
    // The state set's game events that fire side 1 and side 0.
    static constexpr int32_t kFireSide1Event = 2;
    static constexpr int32_t kFireSide0Event = 3;
    // Sides of the weapons.
    static constexpr int kSide0 = 0;
    static constexpr int kSide1 = 1;

    // Listens to its object's messages; the paralysis events are not heard yet.
    explicit CMechAIComponent(CGameObject* owner);
    ~CMechAIComponent() override;

    // Own data or the template's; the effect pool and both projectile pools gain a user.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    // The aiming nodes, the weapon nodes and objects, the sound ids; the torso back on the body.
    void OnNodesChanged() override;
    // Clears the effect handles and the pending target; stops hearing paralysis.
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Hears paralysis (events 49 and 50) while the scene node is loaded.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // The type-36 record: no chase.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    // Paralysis of any object pauses the playing fire loop; its end resumes it.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // The target scripts and the player's lock-on give the mech; null clears it.
    void SetTarget(CGameObject* target);

    // --- Decisions (CMechAIComponentDecisions.cpp) -------------------------------------------------------
    // Enters the state's row with a blend (0: at once); nothing for a state the set lacks or the one playing.
    void SetAIState(EMechState state, int32_t blendMs = kBlendMs);
    // What leaving the playing state undoes; with followUp, the next decision too.
    void LeaveState(bool followUp);
    void Decide();
    void ChooseAttack();
    void StartMachineGuns();
    // True when a turn started toward a target beyond the torso's limits.
    bool TurnToTarget();
    void StartTurn(bool left, float angleDegrees);
    bool WalkToTarget();
    bool SidestepBlocker(CGameObject* blocker);
    // False when another mech of the same template stands in the way of the last frame's movement.
    bool IsPathFree(const vantor::core::vector3df& position, CGameObject** blocker) const;

    // --- Aiming and firing (CMechAIComponentWeapons.cpp) -------------------------------------------------
    void UpdateTorsoYaw(int elapsedMs);
    void UpdateGunPitch(int elapsedMs);
    // Moves the angle toward the convergence of the gun at that position on the target, at most 15 degrees, at
    // 10 degrees a second.
    void UpdateConvergence(const vantor::core::vector3df& gunPosition, float& angle, int elapsedMs) const;
    void ApplyTorsoNode();
    void ApplyGunNodes();
    void FireMachineGun(int side);
    void FireMissile(int side);

    // --- State for tests and the HUD ---------------------------------------------------------------------
    bool IsInert() const { return m_inert; }
    int32_t GetStateRow(EMechState state) const { return m_stateRows[state]; }
    // The mech's playing state, MECH_STATE_COUNT for none of its own.
    EMechState GetAIState() const;
    CGameObject* GetTarget() const;
    CGameObject* GetPendingTarget() const { return m_pendingTarget.Get(); }
    float GetTorsoYaw() const { return m_torsoYaw; }
    void SetTorsoYaw(float degrees) { m_torsoYaw = degrees; }
    float GetGunPitch() const { return m_gunPitch; }
    float GetGunConvergence() const { return m_gunConvergence; }
    float GetMissileConvergence() const { return m_missileConvergence; }
    int32_t GetFireTimer() const { return m_fireTimer; }
    void SetFireTimer(int32_t ms) { m_fireTimer = ms; }
    bool IsSidestepping() const { return m_sidestepping; }
    int32_t GetNextGunIndex(int side) const { return m_nextGun[side & 1]; }
    int32_t GetNextMissileIndex(int side) const { return m_nextMissile[side & 1]; }
    const std::vector<std::unique_ptr<CGameObject>>& GetGunObjects(int side) const { return m_gunObjects[side & 1]; }
    const std::vector<std::unique_ptr<CGameObject>>& GetMissileObjects(int side) const {
        return m_missileObjects[side & 1];
    }
    int64_t GetFireLoopEmitter() const { return m_fireLoopEmitter; }
    const CComponentMechAI* GetMechData() const { return m_mechData; }

private:
    // An aiming node's pose from its animation and the rotation last written over it: a pose the animation did not
    // write again this frame is the old one, so the offset never piles up on itself.
    struct SNodeOffset {
        vantor::core::quaternion animated;
        vantor::core::quaternion written;
        bool hasWritten = false;
    };
    enum EAimNode { AIM_GUN_ARM, AIM_GUN_REFERENCE, AIM_LAUNCHER, AIM_LAUNCHER_REFERENCE, AIM_TORSO, AIM_NODE_COUNT };

    CAwarenessComponent* Awareness() const;
    CStatesSetComponent* States() const;
    GroundNavigationComponent* Navigation() const;
    int32_t CurrentRow() const;
    bool IsIn(EMechState state) const;
    bool IsTurnState(EMechState state) const;
    // The decision after a hurt, a turn or a cooldown.
    void FollowUp();
    // Squared horizontal-and-vertical distance from the owner to the object.
    float DistanceSQTo(const CGameObject& object) const;
    bool IsWithinAttackRange(const CGameObject& target) const;
    void ShowWeaponObjects(std::array<std::vector<std::unique_ptr<CGameObject>>, 2>& objects, bool visible);
    void DropWeaponObjects();
    void ListenToParalysis(bool listen);
    void UpdateIdle();
    void UpdateWalk(int elapsedMs);
    void FiringStep();
    void AimStep(int elapsedMs);
    void FireRequests();
    void OnDeath();
    void OnHit(void* parameter);
    void OnCommand(void* parameter);
    void OnRootMotion(const void* parameter);
    // The direction of a shot of the side's weapon: the gun's own while the torso moves, else toward the target.
    vantor::core::vector3df ShotDirection(const vantor::core::vector3df& from, float convergence, int side) const;
    bool IsTorsoMoving() const;
    // The node's animated pose turned by the offset, written back.
    void ApplyOffset(const vantor::Ptr<vantor::scene::ISceneNode>& node, EAimNode which,
                     const vantor::core::quaternion& offset);
    void RefreshOwnerTree() const;

    int32_t m_actionRoot = -1;
    int32_t m_action1 = 0;
    int32_t m_action2 = 0;
    int32_t m_currentLayer = 0;
    // The object's own record when it carried one (owned by the base), else the template's.
    const CComponentMechAI* m_mechData = nullptr;
    std::unique_ptr<CComponentMechAI_Config> m_config;
    std::array<EffectHandle, 2> m_effects;
    // A to E: machine-gun arm, its reference, launcher, its reference, torso.
    vantor::Ptr<vantor::scene::ISceneNode> m_gunArm;
    vantor::Ptr<vantor::scene::ISceneNode> m_gunReference;
    vantor::Ptr<vantor::scene::ISceneNode> m_launcher;
    vantor::Ptr<vantor::scene::ISceneNode> m_launcherReference;
    vantor::Ptr<vantor::scene::ISceneNode> m_torso;
    std::array<SNodeOffset, AIM_NODE_COUNT> m_nodeOffsets;
    // Per side (index 0: side 0, 1: side 1): the weapon nodes and the objects made at them, owned here.
    std::array<std::vector<vantor::Ptr<vantor::scene::ISceneNode>>, 2> m_gunNodes;
    std::array<std::vector<std::unique_ptr<CGameObject>>, 2> m_gunObjects;
    std::array<std::vector<vantor::Ptr<vantor::scene::ISceneNode>>, 2> m_missileNodes;
    std::array<std::vector<std::unique_ptr<CGameObject>>, 2> m_missileObjects;
    int32_t m_fireTimer = 0;
    // Held by handle: the target may go back to its pool at any time.
    ObjectHandle m_pendingTarget;
    float m_torsoYaw = 0.0f;
    float m_prevTorsoYaw = 0.0f;
    float m_gunPitch = 0.0f;
    float m_prevGunPitch = 0.0f;
    float m_gunConvergence = 0.0f;
    float m_missileConvergence = 0.0f;
    int32_t m_walkTimer = 0;
    std::array<int32_t, 2> m_nextGun = {0, 0};
    std::array<int32_t, 2> m_nextMissile = {0, 0};
    int32_t m_fireLoopSound = -1;
    int32_t m_fireEndSound = -1;
    int32_t m_missileSound = -1;
    int32_t m_extraSound = -1;
    int64_t m_fireLoopEmitter = -1;
    int32_t m_missileSoundTimer = 0;
    bool m_sidestepping = false;
    bool m_retarget = false;
    // Fire requests of the state set's events: machine gun per side, missile per side.
    std::array<bool, 2> m_gunRequest = {false, false};
    std::array<bool, 2> m_missileRequest = {false, false};
    std::array<int32_t, MECH_STATE_COUNT> m_stateRows{};
    bool m_inert = false;
};
