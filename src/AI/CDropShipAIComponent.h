#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CAwarenessComponent;
class CComponentDropShipAI;
class CProjectileComponent;
class CStatesSetComponent;
struct SScriptCommand;

// The behaviour of component type id 159: a gun ship hovering in place. It turns about its vertical axis
// towards the target of its awareness (the yaw speeds up and brakes at the data's rate and banks the ship
// while it speeds up), and while the target lies inside its attack cone it lets its "Attack" animation fire:
// each track event of its state animations sends one pooled projectile from the muzzle node towards the
// target, spread at random. Its states set has a "Movement" layer ("Idle", "RotateLeft", "RotateRight") and an
// "Attack" layer ("Idle", "Attack") mixed in through the mixer "AttackMixer". Level scripts give it a target
// ("setTarget"), make it fire ("fire") or stop it from turning ("disable_rotation").
class CDropShipAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 159;
    // The awareness tells of an alert change with this message.
    static constexpr int kMessageAlert = 20;
    // Both mixer fades take this long.
    static constexpr int kAttackFadeMs = 200;

    // The ship listens to its object's messages (script commands come as message 18).
    explicit CDropShipAIComponent(CGameObject* owner);
    // Leaves the listener sets it joined and lets the muzzle node go.
    ~CDropShipAIComponent() override;

    // Reads the record (a record cut short is refused with a log line: the ship stays inert); the
    // projectile pool gains a user.
    void CreateData(CDataStream* stream) override;
    // Joins the states set's state-end and track-event listeners, the animation's clip-end listeners and the
    // awareness's alert listeners, looks up its rows, layers and mixer, then OnNodesChanged.
    void Init() override;
    // No script target, the muzzle node by name, yaw speed and cooldown 0, turning allowed again.
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    // 1 and 9 (track events): one shot; 18: the script commands; 20: the awareness was alerted.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Whether the awareness target lies outside the attack cone. Outside it, while the ship hovers and turning
    // is allowed, a turn towards the target starts: the remaining angle is taken once, at its start.
    bool CheckTurn();
    // One shot at the awareness target, spread at random; the cooldown grows by the fire interval.
    void Fire();

    const CComponentDropShipAI* GetShipData() const;
    CGameObject* GetScriptTarget() const { return m_scriptTarget.Get(); }
    float GetRemainingTurn() const { return m_remainingTurn; }
    float GetYawSpeed() const { return m_yawSpeed; }
    bool IsBraking() const { return m_braking; }
    int32_t GetFireCooldown() const { return m_fireCooldown; }
    bool IsRotationDisabled() const { return m_rotationDisabled; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetMuzzleNode() const { return m_muzzle; }
    int GetMovementLayer() const { return m_movementLayer; }
    int GetAttackLayer() const { return m_attackLayer; }

private:
    enum ETurn { TURN_LEFT = 1, TURN_RIGHT = -1 };
    // Where the awareness target lies seen from the ship, in the horizontal plane.
    struct SBearing {
        bool hasTarget = false;
        bool inCone = false;
        // Cosine of the angle between the ship's forward direction and the target's, in [-1, 1].
        float cosine = 1.0f;
        // Positive with the target on the left.
        float side = 0.0f;
    };

    SBearing GetTargetBearing() const;
    // A target within the attack cone (false without one, and for a target right above or below the ship).
    bool IsTargetInCone() const;
    CStatesSetComponent* States() const;
    CAwarenessComponent* Awareness() const;
    void OnScriptCommand(const SScriptCommand& command);
    // The script target's bookkeeping and the awareness's choice of target (steps before the movement).
    void UpdateTarget();
    // One frame of a turn in the direction (1 left, -1 right).
    void UpdateTurn(int direction, float seconds);
    // The bank (rotation about the ship's Y axis) moves towards 0 by the bank speed, from the given side
    // (1: a positive bank, -1: a negative one, 0: either), and stops at exactly 0.
    void EaseBank(int side, float seconds);
    void SetBank(float degrees);
    float GetBank() const;
    void PlayMovement(int row);
    void StartAttack();
    void StopAttack();
    // A projectile from the pool of the data's template, or null (an object without one goes back).
    CProjectileComponent* TakeProjectile();
    // The direction d turned by the data's random spread.
    vantor::core::vector3df Spread(const vantor::core::vector3df& d) const;

    ObjectHandle m_scriptTarget;
    bool m_scriptTargetChanged = false;
    int m_rowIdle = -1;
    int m_rowAttack = -1;
    int m_rowRotateLeft = -1;
    int m_rowRotateRight = -1;
    int m_attackMixer = -1;
    int m_movementLayer = -1;
    int m_attackLayer = -1;
    vantor::Ptr<vantor::scene::ISceneNode> m_muzzle;
    // Degrees still to turn, and the yaw speed in degrees per second (positive turns left).
    float m_remainingTurn = 0.0f;
    float m_yawSpeed = 0.0f;
    bool m_braking = false;
    int32_t m_fireCooldown = 0;
    bool m_rotationDisabled = false;
    // What could not fire is told once.
    bool m_reportedNoMuzzle = false;
    bool m_reportedNoProjectile = false;
};
