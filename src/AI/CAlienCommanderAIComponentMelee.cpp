// The alien commander in melee: the strike with its hit test and its push, the step back after it, and the grab
// that holds the player (his controls given to the caught component, his view to the commander's camera node)
// and hurts him while the commander's state table says so.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Math/CapsuleTests.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Player/CPlayerCaughtComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// The hand's reach in the strike's hit test.
constexpr float kStrikeSphereRadius = 1.0f;
// Damage kinds: melee, and the plain kind of the hold and of the commander's own end.
constexpr int32_t kMeleeDamageKind = 5;
constexpr int32_t kPlainDamageKind = 0;
// How far the strike pushes the player each time.
constexpr float kStrikePush = 0.25f;
constexpr float kKillSelfDamage = 10000.0f;

void DamageObject(CGameObject& object, float amount, int32_t kind) {
    TDamageInfo damage;
    damage.amount = amount;
    damage.kind = kind;
    object.ApplyDamage(&damage, false, false);
}

} // namespace

void CAlienCommanderAIComponent::StartMeleeStrike() {
    StartDecloak();
    if (const CGameObject* target = GetTarget()) {
        FacePoint(target->GetPosition());
    }
    Enter(ST_SIMPLE_MELEE);
    if (CAIController* ai = GetAIController()) {
        ai->SetMeleeAttacker(m_owner);
    }
}

void CAlienCommanderAIComponent::StartMeleeGrab() {
    Enter(ST_START_MELEE);
    StartDecloak();
    if (CAIController* ai = GetAIController()) {
        ai->SetMeleeAttacker(m_owner);
    }
}

void CAlienCommanderAIComponent::StrikeHit() {
    CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    const vector3df& at = target->GetPosition();
    SCapsule body;
    body.start = at;
    body.end = at + vector3df(0.0f, 0.0f, target->GetCollisionHeight());
    body.radius = target->GetCollisionRadius();
    SSphere hand;
    hand.centre = GetHandPosition();
    hand.radius = kStrikeSphereRadius;
    if (TestCapsuleSphere(body, hand)) {
        DamageObject(*target, static_cast<float>(m_commanderData->meleeDamage), kMeleeDamageKind);
    }
}

void CAlienCommanderAIComponent::PushPlayer() {
    const CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    PlayerComponent* walker = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (player == nullptr || walker == nullptr || GetTarget() != player) {
        return;
    }
    const vector3df& here = m_owner->GetPosition();
    const vector3df& there = player->GetPosition();
    if (here.Z > there.Z + player->GetCollisionHeight() || there.Z > here.Z + m_owner->GetCollisionHeight()) {
        return;
    }
    const vector3df forward = m_owner->GetForwardAxis();
    const vector3df pushed = there + forward * kStrikePush;
    walker->MoveTo(pushed, true, false, false);
    // The part of the push the player could not make moves the commander back instead.
    const vector3df& reached = player->GetPosition();
    const float dx = pushed.X - reached.X;
    const float dy = pushed.Y - reached.Y;
    const float shortfall = std::sqrt(dx * dx + dy * dy);
    m_owner->SetPosition(here - forward * shortfall);
    FacePoint(player->GetPosition());
}

void CAlienCommanderAIComponent::StepBack() {
    vector3df motion;
    int status = -1;
    m_states->GetStateRootMotion(m_rows[ST_MOVE_BACK], &motion, &status);
    const vector3df back = m_owner->GetPosition() - m_owner->GetForwardAxis() * motion.getLength();
    CZone* zone = m_owner->GetZone();
    if (!m_navigation->QueryPath(back, zone)) {
        Decide();
        return;
    }
    Enter(ST_MOVE_BACK);
    m_navigation->MoveTo(back, zone);
    m_navigation->StartMotion();
}

void CAlienCommanderAIComponent::GrabPlayer() {
    CGameObject* target = GetTarget();
    IComponent* walker = target != nullptr ? target->GetComponent(CPlayerCaughtComponent::kPlayerComponentTypeId) : nullptr;
    auto* caught = target != nullptr
                       ? dynamic_cast<CPlayerCaughtComponent*>(target->GetComponent(CPlayerCaughtComponent::kTypeId))
                       : nullptr;
    if (walker == nullptr || caught == nullptr) {
        return;
    }
    walker->SetEnabled(false);
    caught->SetCaughtCameraNode(m_cameraNode);
    caught->SetEnabled(true);
    m_grabbedPlayer = target->GetHandle();
    m_playerResisted = false;
    m_blockRequest = false;
}

void CAlienCommanderAIComponent::DamageGrabbedPlayer() {
    if (CGameObject* player = m_grabbedPlayer.Get()) {
        DamageObject(*player, static_cast<float>(m_commanderData->holdDamage), kPlainDamageKind);
    }
}

void CAlienCommanderAIComponent::KillSelf() {
    DamageObject(*m_owner, kKillSelfDamage, kPlainDamageKind);
}
