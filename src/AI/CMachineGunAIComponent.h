#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "Sound/CSoundManager.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

// The behaviour of component type id 67: a mounted machine gun. It knows who mans it (a handle), whether
// it is taken, the seat node its user sits on, and the gun's aim: yaw and pitch in degrees relative to the
// gun, kept within the gun's limits and shown by turning its pivot node. Its designer data (type 67) names
// the pivot, muzzle and extra nodes and gives the limits. Manned by an AI, the gun aims at the target its user's
// awareness gives it (turning at its rate, never beyond its limits) and fires bursts of the data's length with
// pauses between them, its fire sound looping meanwhile.
class CComponentMachineGunAI;

class CMachineGunAIComponent : public IComponent {
public:
    // The script command a user receives when another object takes its gun.
    static constexpr const char* kTakenCommand = "machinegun_taken";
    // The gun's interactive behaviour, switched off while the gun is occupied.
    static constexpr int32_t kInteractiveTypeId = COMPONENT_INTERACTIVE;
    // The message the player sends when it lets go of the gun.
    static constexpr int kMessageReleased = 29;
    // The pool template of the flash shown at the muzzle while the gun fires.
    static constexpr int32_t kMuzzleEffectTemplate = 12;

    // The gun listens to its object's messages (the release comes as one).
    explicit CMachineGunAIComponent(CGameObject* owner);
    ~CMachineGunAIComponent() override;

    // The pool of the muzzle effect gains a user.
    void CreateData(CDataStream* stream) override;
    // A held muzzle effect goes back to its pool; then OnNodesChanged.
    void Init() override;
    // With data: the pivot, muzzle and extra nodes by the data's names under the gun's node and the data's
    // limits. Always: aim back to 0, no user.
    void OnNodesChanged() override;
    // A dead user lets the gun go; a hurt one stops its burst. An AI user's gun then aims and fires.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_MACHINE_GUN_AI; }
    // The gun's designer data, or null.
    const CComponentMachineGunAI* GetGunData() const;
    // Message 29: the player let go of the gun, which is free again; the end of the "StopFire" clip (0) and of
    // the second attack's row (17) begin the pause.
    void OnMessage(int message, void* parameter) override;
    // The position, the zone's id, the id of the object the gun is mounted on (-1: none) and the name of the
    // node it hangs from.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // The object that mans the gun; the gun is taken while it has one.
    void SetUser(CGameObject* user);
    // Takes the gun for the user: a previous, different user is told by the script command
    // "machinegun_taken"; the gun's interactive behaviour is switched off.
    void Occupy(CGameObject* user);
    // Frees the gun: no user, not taken, and its interactive behaviour is switched on again.
    void Release();
    CGameObject* GetUser() const { return m_user.Get(); }
    bool IsTaken() const { return m_taken; }
    CGameObject* GetMuzzleEffect() const { return m_muzzleEffect.Get(); }
    // A player's shots on the gun: the muzzle effect and the fire loop (started once); stopping returns the
    // effect and ends the loop with the stop sound.
    void PlayFireEffects();
    void StopFireEffects();

    const vantor::Ptr<vantor::scene::ISceneNode>& GetSeatNode() const { return m_seatNode; }
    void SetSeatNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_seatNode = node; }

    // --- Aim ------------------------------------------------------------------------------------------
    // Turns by the degrees: the sum is wrapped into -180..180 and held within the gun's limits; the pivot
    // node follows.
    void AddYaw(float degrees);
    void AddPitch(float degrees);
    // Aims at the pitch, wrapped and held within the gun's limits as a turn is.
    void SetAimPitch(float degrees);
    float GetYaw() const { return m_yaw; }
    float GetPitch() const { return m_pitch; }
    // Yaw stays within ±yawLimit, pitch within pitchMin..pitchMax (degrees).
    void SetLimits(float yawLimit, float pitchMin, float pitchMax);
    // The node the aim turns; its forward (local +Y) is where the gun points.
    const vantor::Ptr<vantor::scene::ISceneNode>& GetPivotNode() const { return m_pivot; }
    void SetPivotNode(const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // The pivot node turned to the yaw and pitch, its absolute transform brought up to date.
    void ApplyAim();
    const vantor::Ptr<vantor::scene::ISceneNode>& GetMuzzleNode() const { return m_muzzle; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetExtraNode() const { return m_extra; }

    // --- The gun's own fire (CMachineGunAIComponentFire.cpp) -------------------------------------------
    enum EGunState : int32_t {
        GUN_IDLE = 0,
        GUN_FIRING = 1,
        GUN_STOPPING = 2,
        GUN_PAUSING = 3,
        GUN_SECOND_ATTACK = 4,
    };
    // An AI mans the gun: the gun aims and fires by itself; the previous user hears that it lost the gun.
    void TakeByAI(CGameObject* user);
    // Turns towards the target's chest at the turn rate; false (not moving) without a target or when the
    // target lies beyond the gun's limits.
    bool AimAtTarget(int elapsedMs);
    // The target lies within the gun's limits.
    bool IsInArc(const CGameObject* target) const;
    int32_t GetGunState() const { return m_gunState; }
    bool IsAIManned() const { return m_aiManned; }
    CGameObject* GetTarget() const { return m_target.Get(); }
    int32_t GetBurstLeft() const { return m_burstLeft; }
    int32_t GetPauseLeft() const { return m_pauseLeft; }
    // Where the pivot points (its forward, in the world) since the last aim.
    const vantor::core::vector3df& GetAimDirection() const { return m_aimDir; }

private:
    void ChangeGunState(int32_t state);
    void LeaveGunState();
    void EnterGunState();
    void FireStep(int elapsedMs);
    void PauseStep(int elapsedMs, bool final);
    void FireShot();
    void SecondAttack();
    // A projectile of the template from the muzzle (or pivot) towards the aim point.
    void Launch(int32_t templateId, const vantor::core::vector3df& from, const vantor::core::vector3df& to);
    void StopFireLoop();
    // The muzzle effect from its pool, hung under the muzzle and shown; and back to its pool.
    void ShowMuzzleEffect();
    void ReturnMuzzleEffect();
    // The user's target: what its awareness sees, else its soldier's target.
    CGameObject* FindUserTarget() const;
    int32_t GunRow(const char* name) const;

    ObjectHandle m_target;
    bool m_aiManned = false;
    int32_t m_gunState = GUN_IDLE;
    int32_t m_shotCooldown = 0;
    int32_t m_burstLeft = 0;
    int32_t m_pauseLeft = 0;
    int32_t m_secondAttackLeft = 0;
    vantor::core::vector3df m_aimDir{0.0f, 1.0f, 0.0f};
    int64_t m_fireLoop = CSoundManager::kNoEmitter;
    int64_t m_stopFire = CSoundManager::kNoEmitter;
    // Taken from its pool while the gun fires, hung under the muzzle.
    ObjectHandle m_muzzleEffect;

    ObjectHandle m_user;
    bool m_taken = false;
    vantor::Ptr<vantor::scene::ISceneNode> m_seatNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_pivot;
    vantor::Ptr<vantor::scene::ISceneNode> m_muzzle;
    vantor::Ptr<vantor::scene::ISceneNode> m_extra;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_yawLimit = 180.0f;
    float m_pitchMin = -90.0f;
    float m_pitchMax = 90.0f;
};
