// The soldier's melee: whether its target is within reach of a blow, the blow itself, and the place in the
// ring around the target it holds while it fights there.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"

using vantor::core::vector3df;

namespace {

// The reach of a blow beyond the target's radius, per unit of the NPC's scale.
constexpr float kMeleeReach = 3.5f;
constexpr int32_t kDamageMelee = 5;
constexpr int32_t kDamageJumpMelee = 6;
// Farther than this from its place the NPC must stand somewhere free to count as there.
constexpr float kOnSectorSq = 0.25f;

// Neither stands above the other's head.
bool HeightsOverlap(const CGameObject& a, const CGameObject& b) {
    return b.GetPosition().Z <= a.GetPosition().Z + a.GetCollisionHeight() &&
           a.GetPosition().Z <= b.GetPosition().Z + b.GetCollisionHeight();
}

} // namespace

bool CNPCComponent::IsInMeleeReach(const CGameObject* object) const {
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    const CAwarenessComponent::TAwarenessEntry* entry =
        awareness != nullptr && object != nullptr ? awareness->FindTargetEntry(object) : nullptr;
    if (entry == nullptr || (entry->flags & CAwarenessComponent::ENTRY_VISIBLE) == 0 ||
        !HeightsOverlap(*m_owner, *object)) {
        return false;
    }
    const float reach = object->GetCollisionRadius() + kMeleeReach * m_owner->GetScale().X;
    if (m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()) > reach * reach) {
        return false;
    }
    vector3df to = object->GetPosition() - m_owner->GetPosition();
    to.Z = 0.0f;
    if (to.getLengthSQ() > 0.0f) {
        to.normalize();
    }
    return to.dotProduct(m_owner->GetForwardAxis()) >= m_viewConeCos;
}

void CNPCComponent::ApplyMeleeHit(bool jumpHit) {
    CGameObject* target = GetTarget();
    const CComponentNPC* data = GetNpcData();
    if (target == nullptr || target->IsDead() || data == nullptr || !IsInMeleeReach(target)) {
        return;
    }
    TDamageInfo damage;
    damage.amount = data->meleeDamage;
    damage.kind = jumpHit ? kDamageJumpMelee : kDamageMelee;
    target->ApplyDamage(&damage, false, false);
}

bool CNPCComponent::ReserveMeleeSector() {
    CGameObject* target = GetTarget();
    auto* targetable =
        target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    if (targetable == nullptr) {
        return false;
    }
    const int32_t kept = m_meleeSectorHolder.Get() == target ? m_meleeSector : -1;
    const int32_t sector = targetable->FindMeleeSector(m_owner, kept);
    if (sector < 0) {
        return false;
    }
    if (sector != kept) {
        FreeMeleeSector();
        targetable->SetMeleeSectorTaken(sector, true);
        m_meleeSector = sector;
        m_meleeSectorHolder = target->GetHandle();
    }
    if (m_owner->GetPosition().getDistanceFromSQ(targetable->GetMeleeSectorPos(sector)) > kOnSectorSq) {
        const CAIController* controller = GetAIController();
        return controller == nullptr || controller->IsPositionFree(m_owner, m_owner->GetPosition());
    }
    return true;
}
