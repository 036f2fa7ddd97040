/*
 * Answers the questions attack behaviours share about a soldier and carries out their common
 * actions, mainly on timers, flags and the attack slot. RequestSlot and ReleaseSlot belong
 * together: the first may push another attacker out and note it in displaced, the second hands the
 * slot back to it. Without a director the slot checks succeed, so the same behaviours run in such
 * a level.
 */
#include "AI/AttackBehaviours/AttackContext.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CNPCComponent.h"
#include "Math/GameRandom.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

const CContainerName* SAttackContext::Profile() const {
    return ai.GetProfile();
}

int32_t SAttackContext::FiringTime() const {
    return static_cast<int32_t>(ai.LerpByAggressiveness(static_cast<float>(ai.GetAttackDurationMin()),
                                                        static_cast<float>(ai.GetAttackDurationMax())));
}

int32_t SAttackContext::RandomIn(int32_t low, int32_t high) {
    // The check keeps an empty or reversed range away from RandomRange: 5 and 5 give 5.
    return high > low ? RandomRange(low, high) : low;
}

bool SAttackContext::RequestSlot() {
    if (controller == nullptr) {
        return true;
    }
    // A soldier holding its slot keeps it (the director refuses a full target to its own holders).
    if (controller->HasAttackSlotOn(&owner, npc.GetTarget())) {
        return true;
    }
    CGameObject* evicted = nullptr;
    // The evicted attacker is kept as a handle, because it may be gone by the time the slot is
    // returned.
    const bool granted = controller->RequestAttackSlot(&owner, npc.GetTarget(), &evicted);
    if (granted && evicted != nullptr && displaced != nullptr) {
        *displaced = evicted->GetHandle();
    }
    return granted;
}

void SAttackContext::ReleaseSlot() {
    if (controller == nullptr) {
        return;
    }
    CGameObject* target = npc.GetTarget();
    controller->ReleaseAttackSlot(&owner);
    CGameObject* other = displaced != nullptr ? displaced->Get() : nullptr;
    // The slot passes back only to an attacker that still exists and is alive, and only while this
    // soldier has a target to pass on.
    if (other != nullptr && target != nullptr && !other->IsDead()) {
        controller->TakeAttackSlot(other, target);
    }
    // Forgotten whether or not it was returned, so a second release cannot hand out the slot
    // again.
    if (displaced != nullptr) {
        *displaced = ObjectHandle{};
    }
}

void SAttackContext::MarkSlotFiring() {
    if (controller != nullptr) {
        controller->MarkAttackSlotEngaged(&owner);
    }
}

bool SAttackContext::HasSlot() const {
    return controller == nullptr || controller->HasAttackSlot(&owner);
}

bool SAttackContext::MayAttack() const {
    const CGameObject* target = npc.GetTarget();
    if (target == nullptr) {
        return false;
    }
    // Only the low seven bits name the team, so 0x81 also counts as team 1.
    return (target->GetTeam() & 0x7F) != SAttackContext::kPlayersTeam || controller == nullptr ||
           controller->HasAttackSlotOn(&owner, target);
}

bool SAttackContext::IsReady() const {
    return npc.IsFreeForNewOrder() && !npc.IsReloadingForPosture();
}

bool SAttackContext::IsSuspended() const {
    return (npc.GetFlags() & (CNPCComponent::FLAG_REACTION | CNPCComponent::FLAG_SUSPENDED)) != 0;
}

bool SAttackContext::Expired(EAttackTimer timer) const {
    // A timer standing at exactly 0 has not expired yet; it must fall below.
    return npc.GetTimer(timer) < 0.0f;
}

void SAttackContext::Arm(EAttackTimer timer, int32_t ms) const {
    npc.SetTimer(timer, static_cast<float>(ms));
}

bool SAttackContext::HasAIOrder() const {
    return (npc.GetFlags() & CNPCComponent::FLAG_AI_ORDER) != 0;
}

void SAttackContext::GoToNewCover() {
    CCoverPoint* point = npc.GetCoverPoint();
    const CGameObject* target = npc.GetTarget();
    // The order names the cover by its owner's handle, so a point without an owner cannot be
    // ordered.
    if (point == nullptr || point->GetOwner() == nullptr) {
        return;
    }
    CAIComponent::SCommand order;
    order.kind = CAIComponent::KIND_TAKE_COVER;
    order.object = point->GetOwner()->GetHandle();
    order.coverIndex = point->GetIndex();
    order.other = target != nullptr ? target->GetHandle() : ObjectHandle{};
    order.flag = false;
    ai.SetOwnOrder(order);
    // The run there and the entry into the posture, which the row's posture event completes.
    npc.TakeCover(point);
}
