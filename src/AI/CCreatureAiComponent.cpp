// What the walking creatures' AI components share: their record, the chase, search and run modes, and their answers
// to hits, deaths, the ragdoll and the "run" order.
#include "AI/CCreatureAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CWayPointObject.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "bkf/DebugOutput.h"

namespace {

// A search looks for a path and a sector this often.
constexpr int32_t kSearchIntervalMs = 1000;
// The ragdoll pose fades out over this as the creature gets up.
constexpr int32_t kRagdollGetUpMs = 400;

} // namespace

// The name is kept as a pointer, so the string must outlive the component. Only the owner's
// messages are joined here; the siblings' listener sets wait for FindSiblings.
CCreatureAiComponent::CCreatureAiComponent(CGameObject* owner, int32_t typeId, const char* name, const SModeIds& modes)
    : IComponent(owner), m_typeId(typeId), m_name(name), m_modes(modes) {
    m_owner->AddMessageListener(this);
}

// Gives back the sector first, then leaves each set whose component is still there. The removals
// run for an inert component too, although it never joined its siblings' sets.
CCreatureAiComponent::~CCreatureAiComponent() {
    ReleaseMeleeSector(m_target, m_meleeSector);
    m_owner->RemoveMessageListener(this);
    // Asked again: the other components may have gone before this one.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* navigation =
            static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION))) {
        navigation->RemoveListener(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
        health->RemoveHitListener(this);
    }
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->GetAlertListeners().Remove(this);
    }
    if (auto* ragdoll =
            static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->RemoveListener(this);
    }
}

// Having no stream counts as success and leaves the present data in place. A refused record is
// deleted before SetData is reached, so it never replaces that data.
bool CCreatureAiComponent::ReadOwnRecord(CDataStream* stream) {
    if (stream == nullptr) {
        return true;
    }
    IComponentData* own = CreateComponentData(GetTypeId(), *stream);
    if (own == nullptr || stream->HasOverrun()) {
        bkf::Printf("%s %d: its record is cut short; refused", m_name, m_owner->GetId());
        delete own;
        return false;
    }
    SetData(own);
    // Marks the record as this component's own, in contrast to data shared from the template.
    m_ownsData = true;
    return true;
}

// Joining is all or nothing: an inert component is in none of these sets.
bool CCreatureAiComponent::FindSiblings(bool hasData) {
    m_animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    m_health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    m_awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    // Navigation is optional and not part of the inert test, so every use of m_navigation needs
    // its own null check.
    m_navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    m_inert = !hasData || m_animation == nullptr || m_states == nullptr || m_health == nullptr || m_awareness == nullptr;
    if (m_inert) {
        bkf::Printf("%s %d: its data, animation, state set, health or awareness is missing; it stays inert", m_name,
                    m_owner->GetId());
        return false;
    }
    m_health->AddDeathListener(this);
    m_health->AddHitListener(this);
    m_awareness->GetAlertListeners().Add(this);
    m_states->GetStateEndListeners().Add(this);
    m_states->GetTrackEventListeners().Add(this);
    return true;
}

// The result tells whether the mode at entry was one of the three shared ones, even if this call
// has just left it. A new mode gets its first update on the next call, because each branch returns
// after SetMode.
bool CCreatureAiComponent::UpdateSharedModes(int elapsedMs) {
    if (m_mode == m_modes.chase) {
        // A negative sector means none is held.
        if (m_meleeSector < 0) {
            SetMode(m_target.Get() != nullptr ? m_modes.search : m_modes.idle);
        }
        return true;
    }
    if (m_mode == m_modes.search) {
        m_searchTimer -= elapsedMs;
        // The look happens when the timer drops below zero: with 10 left, a 16 ms frame reaches -6
        // and looks. At exactly zero it waits for another update.
        if (m_searchTimer >= 0) {
            return true;
        }
        m_searchTimer = kSearchIntervalMs;
        CGameObject* target = m_target.Get();
        if (target == nullptr) {
            // TakeMeleeSector comes last on purpose: a target that cannot be reached must not
            // leave this creature holding a sector that others could use.
            SetMode(m_modes.idle);
        } else if (m_navigation != nullptr && m_navigation->IsEnabled() &&
                   m_navigation->QueryPath(target->GetPosition(), target->GetZone()) && TakeMeleeSector()) {
            SetMode(m_modes.chase);
        }
        return true;
    }
    if (m_mode == m_modes.run) {
        // The flag is raised when the run's goal is done; until then the run goes on, whatever
        // happens to the target.
        if (m_modeFlag) {
            if (m_target.Get() == nullptr) {
                SetMode(m_modes.idle);
            } else {
                // A sector still held from before the run allows the chase to resume without a new
                // search.
                SetMode(m_meleeSector < 0 ? m_modes.search : m_modes.chase);
            }
        }
        return true;
    }
    return false;
}

bool CCreatureAiComponent::TakeMeleeSector() {
    // The leading :: selects the free function; without it the name would resolve to this member.
    return ::TakeMeleeSector(*m_owner, m_target, m_meleeSector);
}

// In the other modes a hit does not alert, nor does damage that has no source to turn to.
void CCreatureAiComponent::AlertOnHit(const TDamageInfo& damage) {
    if ((m_mode == m_modes.idle || m_mode == m_modes.patrol) && damage.source != nullptr) {
        m_awareness->SetAlertState(true, false, damage.source);
    }
}

// The attack slot is given up before the creature leaves the active enemies. Without a controller
// there is nothing to leave.
void CCreatureAiComponent::LeaveController() {
    if (CAIController* ai = GetAIController()) {
        if (ai->HasAttackSlot(m_owner)) {
            ai->RemoveAttacker(m_owner);
        }
        ai->RemoveActiveEnemy(m_owner);
    }
}

void CCreatureAiComponent::BlendOutOfRagdollPose() {
    if (m_layers.physics >= 0) {
        // The weight is set to full first, so that the fade begins at the ragdoll pose. Creatures
        // without a physics layer skip both calls.
        m_states->SetTransitionWeight(m_layers.physicsRoot, 1.0f, 1);
        m_states->StartTransition(m_layers.physicsRoot, -1, kRagdollGetUpMs, 1);
    }
}

// The caller must pass at least one parameter, since the first is read without looking at the
// size. An unknown waypoint leaves the present mode and goal as they were.
void CCreatureAiComponent::TakeRunOrder(const std::vector<paramData>& params) {
    CWayPointObject* waypoint = FindOrderWaypoint(params[0].intValue, "run");
    if (waypoint == nullptr) {
        return;
    }
    m_movePoint = waypoint->GetPosition();
    // A waypoint without a zone is taken to lie in the owner's.
    m_moveZone = waypoint->GetZone() != nullptr ? waypoint->GetZone() : m_owner->GetZone();
    // Without the second argument, or when it is false, the handle is cleared, so a chain from an
    // earlier order is not followed.
    m_waypoint = params.size() > 1 && params[1].flag ? waypoint->GetHandle() : WaypointHandle();
    // Comes last, so the new mode starts with its goal, zone and waypoint already in place.
    SetMode(m_modes.run);
}

// The order's name serves only the log line; the search itself is done by the free function of the
// same name.
CWayPointObject* CCreatureAiComponent::FindOrderWaypoint(int32_t id, const char* order) const {
    CWayPointObject* waypoint = ::FindOrderWaypoint(*m_owner, id);
    if (waypoint == nullptr) {
        bkf::Printf("%s %d: \"%s\" ignored, no zone has waypoint %d", m_name, m_owner->GetId(), order, id);
    }
    return waypoint;
}
