#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAwarenessComponent;
class CComponentLaserTurretAI;
class CLaserBeamSceneNode;
class CStatesSetComponent;

// The behaviour of component type id 63: a stationary laser turret. Its awareness finds targets; its head node
// turns about the vertical axis towards the target at the data's speed; once aligned, with its state set idle
// and the target in range, it plays its attack state, whose animation's fire events launch pooled shots from
// the muzzle with a whole-unit scatter, a shot sound and a short-lived beam. Without a target the shots go to
// the waypoints of its zone, a burst at each. It shows the look of its side (hostile to the player's team or
// not), can be hacked by a level script, dies through its death state and counts as one of the level's
// turrets while it is visible.
class CLaserTurretAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 63;
    // The player's team (team 1) in an enemy mask.
    static constexpr uint32_t kPlayerTeamBit = 1u << 1;
    // State ids of the idle, attack and death rows, and the name of the fast attack.
    static constexpr int32_t kIdleStateId = 3;
    static constexpr int32_t kAttackStateId = 12;
    static constexpr int32_t kDeathStateId = 34;
    static constexpr const char* kAttackFastState = "AttackFast";
    // The game event of the attack's animation that fires a shot.
    static constexpr int32_t kFireEvent = 1;
    // Distance of a target's aim point along the line from the muzzle, and the share of the target's height
    // aimed at.
    static constexpr float kAimDistance = 7000.0f;
    static constexpr float kAimHeightShare = 0.85f;

    // Listens to its object's messages (visibility, hits, death, fire events).
    explicit CLaserTurretAIComponent(CGameObject* owner);
    // Leaves the turret count, the listener sets and the beam.
    ~CLaserTurretAIComponent() override;

    // Own data or the template's; the shot pool gains a user.
    void CreateData(CDataStream* stream) override;
    // Joins the awareness, animation, state-set and health listeners, shows the look of its side, then
    // OnNodesChanged.
    void Init() override;
    // Waypoint positions, muzzle and head nodes, the beam object, the state rows and the sound ids.
    void OnNodesChanged() override;
    void Reset() override;
    // Search, aim, beam timer and the attack when aligned and idle.
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // A level script took the turret over: it searches for a target at its next update, its awareness starts
    // afresh and it shows the look of the side its enemy mask now gives it.
    void Hack();
    // Turns the head towards the target by the frame's step; true once aligned (or without target or head).
    bool AimAtTarget(int elapsedMs);
    // One shot at the target, or at the current waypoint without one.
    void Fire();

    // The turret searches for a target at its next update.
    bool IsReacquirePending() const { return m_reacquire; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetHostileLook() const { return m_hostileLook; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetFriendlyLook() const { return m_friendlyLook; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetHead() const { return m_head; }
    CGameObject* GetTarget() const { return m_target.Get(); }
    float GetYaw() const { return m_yaw; }
    int32_t GetShotsLeft() const { return m_shotsLeft; }
    int32_t GetWaypointIndex() const { return m_waypointIndex; }
    const std::vector<vantor::core::vector3df>& GetWaypointPositions() const { return m_waypointPositions; }
    int32_t GetFireState() const { return m_fireState; }
    CGameObject* GetBeamObject() const { return m_beamObject.get(); }
    CLaserBeamSceneNode* GetBeam() const { return m_beam.get(); }

private:
    const CComponentLaserTurretAI* TurretData() const;
    CAwarenessComponent* Awareness() const;
    CStatesSetComponent* States() const;
    // Hides both looks, then shows the hostile one when the enemy mask holds the player's team, else the
    // friendly one.
    void ShowLookOfSide();
    // The awareness picks a target within range; the turret alerts on it.
    void SearchTarget();
    void FindWaypoints();
    void MakeBeam();
    void HideBeam();
    // The beam from the muzzle to the aim point, shown for the data's time.
    void ShowBeam(const vantor::core::vector3df& aim);
    void OnHit(void* damage);
    void OnDeath();
    void LeaveTurretCount();
    // The shot object from its pool fired from the muzzle to the aim point; false when none could fly.
    bool LaunchShot(const vantor::core::vector3df& from, const vantor::core::vector3df& aim);

    int32_t m_shotsLeft = 0;
    int32_t m_waypointIndex = 0;
    std::vector<vantor::core::vector3df> m_waypointPositions;
    vantor::Ptr<vantor::scene::ISceneNode> m_muzzle;
    vantor::Ptr<vantor::scene::ISceneNode> m_head;
    vantor::Ptr<vantor::scene::ISceneNode> m_hostileLook;
    vantor::Ptr<vantor::scene::ISceneNode> m_friendlyLook;
    // Held by handle: the target may go back to its pool while the turret tracks it.
    ObjectHandle m_target;
    // Degrees in [0, 360); the head's rest orientation is yaw 0.
    float m_yaw = 0.0f;
    float m_prevYaw = 0.0f;
    // The beam object of the data's template below the muzzle, and the beam line it shows.
    std::unique_ptr<CGameObject> m_beamObject;
    vantor::Ptr<CLaserBeamSceneNode> m_beam;
    int32_t m_beamTimer = 0;
    int32_t m_idleState = -1;
    int32_t m_attackState = -1;
    int32_t m_attackFastState = -1;
    int32_t m_deathState = -1;
    int32_t m_fireState = -1;
    std::vector<int32_t> m_soundIds;
    bool m_reacquire = false;
    // Each fault of the data is told once.
    bool m_toldNoHead = false;
    bool m_toldNoWaypoints = false;
};
