// The soldier's teleport: it fades out, and once invisible reappears on its waypoint or on a free melee place
// beside its target, facing the target.
#include "AI/CNPCComponent.h"

#include "Level/CWayPointObject.h"
#include "Objects/CGameObject.h"
#include "Player/CTargetableComponent.h"

namespace {

CTargetableComponent* TargetableOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CTargetableComponent*>(object->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
}

} // namespace

void CNPCComponent::FreeMeleeSector() {
    if (CTargetableComponent* holder = TargetableOf(m_meleeSectorHolder.Get());
        holder != nullptr && m_meleeSector >= 0 && m_meleeSector < holder->GetMeleeSectorCount()) {
        holder->SetMeleeSectorTaken(m_meleeSector, false);
    }
    m_meleeSector = -1;
    m_meleeSectorHolder = ObjectHandle{};
}

bool CNPCComponent::TeleportToMeleeSector() {
    CGameObject* target = GetTarget();
    CTargetableComponent* targetable = TargetableOf(target);
    if (targetable == nullptr) {
        return false;
    }
    FreeMeleeSector();
    // The place the target looks at first, then the nearest free one to either side.
    const int32_t sector = targetable->FindMeleeSectorInDirection(target->GetForwardAxis(), m_owner, -1);
    if (sector < 0) {
        return false;
    }
    targetable->SetMeleeSectorTaken(sector, true);
    m_meleeSector = sector;
    m_meleeSectorHolder = target->GetHandle();
    PlaceAt(targetable->GetMeleeSectorPos(sector));
    FaceAtOnce(target->GetPosition(), true);
    m_flags &= ~static_cast<uint32_t>(FLAG_HOLD_CLOAK);
    EndCloak();
    return true;
}

void CNPCComponent::UpdateTeleport(NPCAction& action) {
    if (action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART) {
        StartCloak(false);
        m_flags |= FLAG_HOLD_CLOAK;
        action.status = NPCAction::STATUS_RUNNING;
    }
    // An NPC without a cloak cannot fade: it moves at once rather than wait for ever.
    const bool canFade = m_cloakMaterialPack >= 0;
    if (canFade && m_cloakState != CLOAK_INVISIBLE) {
        return;
    }
    if ((m_flags & FLAG_HOLD_CLOAK) != 0) {
        const CWayPointObject* waypoint = action.waypoint.Get();
        if ((action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) != 0) {
            // The waypoint may have gone with its zone: the NPC then stays.
            if (waypoint != nullptr) {
                PlaceAt(waypoint->GetPosition());
            }
            if (const CGameObject* target = GetTarget()) {
                FaceAtOnce(target->GetPosition(), false);
            }
            m_flags &= ~static_cast<uint32_t>(FLAG_HOLD_CLOAK);
        } else {
            // Without a target or a free place nothing moves.
            TeleportToMeleeSector();
        }
    }
    m_flags &= ~static_cast<uint32_t>(FLAG_HOLD_CLOAK);
    // Seen again: a teleport to a waypoint fades back in too, else the NPC would stay invisible.
    EndCloak();
    action.status = NPCAction::STATUS_DONE;
}
