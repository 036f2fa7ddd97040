#pragma once

#include "AI/CreatureActionLayers.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Objects/IComponentData.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAIGroup;
class CAnimationComponent;
class CAwarenessComponent;
class CHealthComponent;
class CStatesSetComponent;
class CWayPointObject;
class CZone;
class GroundNavigationComponent;
struct TDamageInfo;
struct paramData;

// What the walking creatures' AI components (the spider drone, the cybertooth) have in common: their sibling
// components, the mode and behaviour state they are in, their target with the melee sector held around it, the goal
// of a run or an exit, the leap they fly; the reading of their own record; the mode rules of chasing, searching and
// running; and the answers they give alike to hits, deaths, the ragdoll and the "run" order. Each creature keeps its
// own numbering of modes and states: it names the modes the shared rules move between. Game thread only.
class CCreatureAiComponent : public IComponent {
public:
    // The creature's own numbers of the modes the shared rules use.
    struct SModeIds {
        int32_t idle = 0;
        int32_t patrol = 1;
        int32_t chase = 2;
        int32_t search = 3;
        int32_t run = 4;
    };

    // Leaves the listener sets of its siblings and gives back its melee sector.
    ~CCreatureAiComponent() override;

    // Its component type id, known from construction on: the listener sets it joins and leaves by it.
    int32_t GetTypeId() const override { return m_typeId; }
    virtual void SetMode(int32_t mode) = 0;

    int32_t GetMode() const { return m_mode; }
    int32_t GetState() const { return m_state; }
    bool GetModeFlag() const { return m_modeFlag; }
    bool IsInert() const { return m_inert; }
    CGameObject* GetTarget() const { return m_target.Get(); }
    int32_t GetMeleeSector() const { return m_meleeSector; }
    bool GetCirclingSide() const { return m_circlingSide; }
    int32_t GetJumpCooldown() const { return m_jumpCooldown; }
    void SetJumpCooldown(int32_t ms) { m_jumpCooldown = ms; }
    CGameObject* GetJumpTarget() const { return m_jumpTarget.Get(); }
    const vantor::core::vector3df& GetJumpPoint() const { return m_jumpPoint; }
    const vantor::core::vector3df& GetJumpVelocity() const { return m_jumpVelocity; }
    float GetFlightLeft() const { return m_flightLeft; }
    float GetStrikeEventTime(bool right) const { return right ? m_strikeTimeRight : m_strikeTimeLeft; }
    const vantor::core::vector3df& GetMovePoint() const { return m_movePoint; }
    CWayPointObject* GetWaypoint() const { return m_waypoint.Get(); }
    int32_t GetPatrolPointId() const { return m_patrolPointId; }
    const SCreatureActionLayers& GetLayers() const { return m_layers; }

protected:
    // name: how its log lines call the creature.
    CCreatureAiComponent(CGameObject* owner, int32_t typeId, const char* name, const SModeIds& modes);

    // Keeps the patrol point the configuration record of type Config names (-1 without one), and the record when
    // owned.
    template <class Config> void KeepConfiguration(IComponentData* config, bool owned) {
        const auto* own = ComponentDataCast<Config>(config);
        m_configPatrolPoint = own != nullptr ? own->patrolPointId : -1;
        if (owned) {
            m_ownConfig.reset(config);
        }
    }
    // Looks its siblings up; without its data or a required sibling (animation, state set, health, awareness) it
    // stays inert, with one log line. Otherwise it joins their listener sets (deaths and hits, alerts, state ends
    // and track events); whether it did.
    bool FindSiblings(bool hasData);
    // Its own record from the stream (none: the template's stays); false, with one log line, when the record is cut
    // short and refused.
    bool ReadOwnRecord(CDataStream* stream);
    // A chase that lost its sector searches (idles without a target); a search chases once a path to the target and
    // a sector are found, looking once a second; a run whose goal is done chases, searches or idles. False for the
    // other modes, which the creature rules itself.
    bool UpdateSharedModes(int elapsedMs);
    // Whether a melee sector around the target is held (taking one when none is).
    bool TakeMeleeSector();
    // A hit from a source alerts the awareness while the creature idles or patrols.
    void AlertOnHit(const TDamageInfo& damage);
    // Leaves the AI controller's attackers and active enemies.
    void LeaveController();
    // The ragdoll pose under "PhysicsRoot" fades out as the creature gets up.
    void BlendOutOfRagdollPose();
    // The "run" order to the waypoint its first argument names (its chain followed when the second is true); one
    // log line and nothing else when no zone has that waypoint.
    void TakeRunOrder(const std::vector<paramData>& params);
    // The waypoint of that id in the owner's zone, else in any zone; one log line naming the order and null when
    // none has it.
    CWayPointObject* FindOrderWaypoint(int32_t id, const char* order) const;

    int32_t m_typeId;
    const char* m_name;
    SModeIds m_modes;
    std::unique_ptr<IComponentData> m_ownConfig;
    int32_t m_configPatrolPoint = -1;

    CAnimationComponent* m_animation = nullptr;
    CStatesSetComponent* m_states = nullptr;
    CHealthComponent* m_health = nullptr;
    CAwarenessComponent* m_awareness = nullptr;
    GroundNavigationComponent* m_navigation = nullptr;
    // Set when the data or a required sibling is missing.
    bool m_inert = true;

    int32_t m_stateTimer = 0;
    int32_t m_mode = -1;
    int32_t m_state = -1;
    bool m_modeFlag = false;
    int32_t m_patrolPointId = -1;
    int32_t m_awarenessTimer = 0;
    ObjectHandle m_target;
    CAIGroup* m_enemyGroup = nullptr;
    int32_t m_meleeSector = -1;
    int32_t m_searchTimer = 0;
    bool m_circlingSide = false;

    // The goal of an exit or a run, and the waypoint whose chain a run follows.
    vantor::core::vector3df m_movePoint;
    CZone* m_moveZone = nullptr;
    WaypointHandle m_waypoint;

    // The leap: its target object (none for a leap to a point), its point and launch velocity, the flight time still
    // allowed before the creature just falls, the time until the next leap at the target, and the hit-event times
    // (s) of the two mid-air strikes.
    ObjectHandle m_jumpTarget;
    vantor::core::vector3df m_jumpPoint;
    vantor::core::vector3df m_jumpVelocity;
    float m_flightLeft = 0.0f;
    int32_t m_jumpCooldown = 0;
    float m_strikeTimeLeft = 0.0f;
    float m_strikeTimeRight = 0.0f;

    SCreatureActionLayers m_layers;
};
