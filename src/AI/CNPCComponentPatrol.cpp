// The soldier's patrol walk: from its starting patrol point on along the points' links (a random one where
// several leave a point), to the end of the chain. The points are found again by id in their zone at each
// step, so a zone that reloads its points never leaves the walk holding a stale one.
#include "AI/CNPCComponent.h"

#include "Level/CPatrolPointObject.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"

#include "bkf/DebugOutput.h"

bool CNPCComponent::AddRunToPatrolPoint(const CPatrolPointObject& point, bool followChain, int32_t purpose,
                                        int32_t row) {
    const uint32_t flags = NPCAction::FLAG_ROW_OR_DESTINATION | (followChain ? NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN : 0u);
    NPCAction* action = PushRun(purpose, flags, row, false);
    if (action == nullptr) {
        return false;
    }
    action->destination = point.GetPosition();
    action->zone = point.GetZone() != nullptr ? point.GetZone() : m_owner->GetZone();
    action->patrolPoint = point.GetId();
    return true;
}

bool CNPCComponent::NextPatrolPoint(NPCAction& action) const {
    if (action.patrolPoint >= 0) {
        bkf::Printf("[ai] NPC %d: patrol point %d reached", m_owner->GetId(), action.patrolPoint);
    }
    if (action.patrolPoint < 0 || (action.flags & NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN) == 0 || action.zone == nullptr) {
        return false;
    }
    const CPatrolPointObject* point = action.zone->FindPatrolPoint(action.patrolPoint);
    const auto* next = point != nullptr ? dynamic_cast<const CPatrolPointObject*>(point->GetNext()) : nullptr;
    if (next == nullptr) {
        action.patrolPoint = -1;
        return false;
    }
    action.destination = next->GetPosition();
    action.patrolPoint = next->GetId();
    return true;
}
