// The alien commander's ranged attacks: the weighted choice among the throw, the fire trail and the two repels;
// the throw of an object that a pooled tentacle reaches, lifts and carries to a point before the commander; the
// bolts of the repels; and the fire trail, which spawns an object at the hand and hangs a burning trail under it.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CTentacleAIComponent.h"
#include "AI/ThrowableSight.h"
#include "AI/WeightedDraw.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Player/CProjectileComponent.h"
#include "Sound/CSoundManager.h"

#include "vantor/core/CMatrix4.h"

#include <array>

using vantor::core::vector3df;

namespace {

// The options of the attack choice, in the order it walks them.
enum EAttackOption { kAttackThrow = 0, kAttackFireTrail = 1, kAttackRepel = 2, kAttackRepelSweep = 3 };
constexpr int kAttackOptions = 4;
// Every drawn option is switched off before it is tried, so four draws are enough to go through
// all four options once.
constexpr int kAttackDraws = 4;

// The sight ray towards a throwable: every collision group bit but 3, 8 and 15.
constexpr uint16_t kCommanderThrowSightMask = 0x7EF7;

// The bolts: how far they aim, their fire mode and range, and the spread's draws.
constexpr float kBoltReach = 10000.0f;
constexpr int32_t kBoltFireMode = 4;
constexpr float kBoltRange = 10000.0f;
constexpr int kBoltSpreadAcross = 200;
constexpr int kBoltSpreadUp = 100;
// The bolts aim at this share of the target's height.
constexpr float kBoltAimHeight = 0.8f;

// The tentacle's loop sound loops; the throw sound plays as its record says.
constexpr int kTentacleSoundLoop = 1;
constexpr int kThrowSoundLoop = -1;

// The distance stays squared, so callers compare it with the square of their minimum: with a
// minimum of 300, a target 299 away gives 89401 against 90000 and counts as too near.
float SquaredDistance(const CGameObject& a, const CGameObject& b) {
    return a.GetPosition().getDistanceFromSQ(b.GetPosition());
}

} // namespace

// Returns true when one of the options has entered its state. An option that turns out not to be
// possible costs one draw and the next is drawn from those left, so a refusal by one attack does
// not waste the whole decision.
bool CAlienCommanderAIComponent::ChooseAttack() {
    // While the object set loose by SpawnAtHand still resolves, no attack starts. The alternation
    // flag below is left as it was.
    if (m_spawnedObject.Get() != nullptr) {
        return false;
    }
    // An invisible commander attacks only every second time it is asked.
    if (m_attackAlternation && m_cloakState == CLOAK_INVISIBLE) {
        m_attackAlternation = false;
        return false;
    }
    // Each ask that gets this far arms the flag again, so the first ask after turning invisible is
    // refused, the second goes through, the third is refused.
    m_attackAlternation = true;
    // The weights and the enabled flags follow the order of EAttackOption, because the drawn index
    // is used as the option in the switch below.
    const std::array<int32_t, kAttackOptions> weights = {m_commanderData->throwWeight, m_commanderData->fireTrailWeight,
                                                         m_commanderData->repelWeight, m_commanderData->repelSweepWeight};
    // A fire trail without a spawn template can never start: it is not drawn at all.
    std::array<bool, kAttackOptions> enabled = {true, m_commanderData->spawnTemplateId != -1, true, true};
    bool started = false;
    for (int draw = 0; draw < kAttackDraws && !started; ++draw) {
        const int chosen = DrawWeightedOption(weights, enabled);
        // A negative index means that nothing was drawn. It has to be caught before the cast to
        // size_t, which would turn it into a huge index.
        if (chosen < 0) {
            continue;
        }
        // Switched off before the attempt, so an option that fails is not drawn a second time in
        // this call.
        enabled[static_cast<size_t>(chosen)] = false;
        switch (chosen) {
        case kAttackThrow:
            started = TryThrow();
            break;
        case kAttackFireTrail:
            started = TryFireTrail();
            break;
        case kAttackRepel: {
            const CGameObject* target = GetTarget();
            const float minimum = m_commanderData->repelMinDistance;
            // The plain repel needs a visible target at the minimum distance or further. A missing
            // target ends the test before it is dereferenced.
            started = target != nullptr && m_awareness->IsTargetVisible() &&
                      SquaredDistance(*m_owner, *target) >= minimum * minimum;
            if (started) {
                Enter(ST_REPEL);
            }
            break;
        }
        default:
            started = TryRepelSweep();
            break;
        }
    }
    if (!started) {
        return false;
    }
    // The slot follows the target: one held from an earlier attack is given back first, and only
    // then is the current target asked whether it has room. When it is full, the attack still
    // runs, just without a slot.
    if (CAIController* ai = GetAIController()) {
        if (ai->HasAttackSlot(m_owner)) {
            ai->RemoveAttacker(m_owner);
        }
        CGameObject* target = GetTarget();
        if (!ai->IsTargetFull(target)) {
            ai->TakeAttackSlot(m_owner, target);
        }
    }
    return true;
}

// --- Throw -------------------------------------------------------------------------------------------------

bool CAlienCommanderAIComponent::TryThrow() {
    CGameObject* target = GetTarget();
    const CAIController* ai = GetAIController();
    const float minimum = m_commanderData->throwMinDistance;
    if (target == nullptr || ai == nullptr || !m_awareness->IsTargetVisible() ||
        SquaredDistance(*m_owner, *target) < minimum * minimum || ai->GetThrowableCount() < 1) {
        return false;
    }
    const vector3df here = m_owner->GetPosition();
    const vector3df forward = m_owner->GetForwardAxis();
    const float hold = m_commanderData->holdDistance;
    // The sight test gets the same hold distance that UpdateThrow later uses for the point the
    // object is carried to.
    CGameObject* chosen = ai->FindThrowableObject(
        *m_owner, *target, m_commanderData->throwReach, m_commanderData->throwKeepAway,
        m_awareness->GetViewConeCosine(), [&](CGameObject& object) {
            return IsThrowableInSight(object, here, forward, hold, kCommanderThrowSightMask);
        });
    if (chosen == nullptr) {
        return false;
    }
    // Kept as a handle and not as a pointer, because the object can vanish during the throw;
    // UpdateThrow resolves it anew on each update. It is set before Enter, so whatever the new
    // state does can already find it.
    m_thrownObject = chosen->GetHandle();
    Enter(ST_THROW_START);
    return true;
}

// Takes a tentacle from the pool, puts it at the hand and lets it grow from the hand's node to the
// node of the object chosen by TryThrow. UpdateThrow waits for it to be fully grown before it
// lifts anything.
void CAlienCommanderAIComponent::StartTentacle() {
    // An earlier tentacle has to go back first, since its handle is overwritten below and could
    // not be reached any more.
    ReleaseTentacle();
    CLevel* level = GetLevel();
    CGameObject* thrown = m_thrownObject.Get();
    CGameObject* object = level != nullptr ? level->AcquireObject(kTentacleTemplate) : nullptr;
    if (object == nullptr) {
        return;
    }
    m_tentacleObject = object->GetHandle();
    object->SetPosition(GetHandPosition());
    auto* tentacle = static_cast<CTentacleAIComponent*>(object->GetComponent(CTentacleAIComponent::kTypeId));
    // The tentacle needs a node at both ends, so it is started only when the hand and the thrown
    // object each have one.
    if (tentacle != nullptr && m_handNode && thrown != nullptr && thrown->GetSceneNode()) {
        tentacle->Start(m_handNode, thrown->GetSceneNode());
    }
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && !m_commanderData->tentacleLoopSound.empty()) {
        // The emitter is kept so that the loop can be faded out later, when the throw is made or
        // broken off.
        m_tentacleLoopEmitter =
            sound->PlaySound3D(m_tentacleLoopSound, m_owner->GetAbsolutePosition(), kTentacleSoundLoop, 0);
    }
}

// Drives the throw from the state of the object's motion component: at rest it waits for the
// tentacle, once lifted it is carried to the hold point, and once there it is thrown. The
// commander keeps turning to the last known position meanwhile.
void CAlienCommanderAIComponent::UpdateThrow(int elapsedMs) {
    FaceLastKnownPosition();
    CGameObject* thrown = m_thrownObject.Get();
    // An object that died, or went back to its pool, ends the throw.
    if (thrown == nullptr || thrown->IsDead()) {
        // Breaking off undoes what the attack has taken: the tentacle, the attack slot from
        // ChooseAttack, the object's handle and both sounds. The commander then goes back to
        // moving.
        ReleaseTentacle();
        if (CAIController* ai = GetAIController()) {
            ai->RemoveAttacker(m_owner);
        }
        m_thrownObject.Reset();
        FaceLastKnownPosition();
        ChooseMovement();
        StopSoundFaded(m_tentacleLoopSound, m_tentacleLoopEmitter);
        StopSoundFaded(m_throwSound, m_throwEmitter);
        return;
    }
    CGameObject* tentacleObject = m_tentacleObject.Get();
    auto* motion = static_cast<CThrowMotionComponent*>(thrown->GetComponent(CThrowMotionComponent::kTypeId));
    if (tentacleObject == nullptr || motion == nullptr) {
        return;
    }
    // Stepped before the state is read, so a lift or a carry that finishes within this time is
    // acted on in the same update.
    motion->Step(elapsedMs);
    switch (motion->GetState()) {
    case CThrowMotionComponent::STATE_REST: {
        const auto* tentacle =
            static_cast<const CTentacleAIComponent*>(tentacleObject->GetComponent(CTentacleAIComponent::kTypeId));
        // The lift waits for the tentacle, so the object does not leave the ground before it has
        // been reached.
        if (tentacle != nullptr && tentacle->IsFullyGrown()) {
            motion->Lift(m_owner);
        }
        break;
    }
    case CThrowMotionComponent::STATE_LIFTED:
        if (motion->IsLiftDone()) {
            // The hold point lies ahead of the commander and is raised by the object's own throw
            // height. Standing at (0, 0, 0) with the forward axis (1, 0, 0), a hold distance of
            // 200 and a throw height of 150 give (200, 0, 150).
            const vector3df hold = m_owner->GetPosition() +
                                   vector3df(0.0f, 0.0f, static_cast<float>(motion->GetThrowHeight())) +
                                   m_owner->GetForwardAxis() * m_commanderData->holdDistance;
            motion->CarryTo(hold, m_commanderData->liftSpeed);
        }
        break;
    case CThrowMotionComponent::STATE_CARRIED:
        if (motion->IsCarried()) {
            ThrowAtPlayer();
        }
        break;
    default:
        break;
    }
}

// Called by UpdateThrow once the object has arrived at the hold point. The state changes first,
// then the object is let go, the loop sound gives way to the throw sound and the tentacle returns
// to its pool.
void CAlienCommanderAIComponent::ThrowAtPlayer() {
    Enter(ST_THROW_OBJ);
    // Resolved again from the handle, after Enter has run, and not taken over from the caller.
    CGameObject* thrown = m_thrownObject.Get();
    auto* motion =
        thrown != nullptr ? static_cast<CThrowMotionComponent*>(thrown->GetComponent(CThrowMotionComponent::kTypeId))
                          : nullptr;
    if (motion == nullptr) {
        return;
    }
    const CLevel* level = GetLevel();
    // The throw goes at the level's player, not at GetTarget(), which only decided whether the
    // attack could start.
    if (const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr) {
        motion->ThrowAt(*player);
    }
    StopSoundFaded(m_tentacleLoopSound, m_tentacleLoopEmitter);
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && !m_commanderData->throwSound.empty()) {
        m_throwEmitter = sound->PlaySound3D(m_throwSound, m_owner->GetAbsolutePosition(), kThrowSoundLoop, 0);
    }
    ReleaseTentacle();
}

// --- Repels and their bolts --------------------------------------------------------------------------------

bool CAlienCommanderAIComponent::TryRepelSweep() {
    const CGameObject* target = GetTarget();
    const float minimum = m_commanderData->repelMinDistance;
    if (target == nullptr || !m_awareness->IsTargetVisible() || SquaredDistance(*m_owner, *target) < minimum * minimum) {
        return false;
    }
    const CLevel* level = GetLevel();
    if (const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr) {
        FacePoint(player->GetPosition());
    }
    Enter(ST_REPEL_SWEEP);
    return true;
}

// Aims at the last known position, not at where the target is now, so a target that moved out of
// sight is shot at where it was noticed last. A height of 180 lifts the point by 144; without a
// target the position is used unraised.
vector3df CAlienCommanderAIComponent::GetBoltAimPoint() const {
    const CGameObject* target = GetTarget();
    const float height = target != nullptr ? target->GetCollisionHeight() : 0.0f;
    return m_awareness->GetLastKnownPosition() + vector3df(0.0f, 0.0f, kBoltAimHeight * height);
}

// The point to aim at only gives the direction and lies far beyond the target. If the pool has no
// bolt to give, the shot is dropped.
void CAlienCommanderAIComponent::FireBolt(const vector3df& from, const vector3df& to) {
    CLevel* level = GetLevel();
    CGameObject* bolt = level != nullptr ? level->AcquireObject(kBoltTemplate) : nullptr;
    if (bolt == nullptr) {
        return;
    }
    bolt->SetPosition(from);
    if (auto* projectile = static_cast<CProjectileComponent*>(bolt->GetComponent(COMPONENT_PROJECTILE))) {
        projectile->Fire(from, to, kBoltFireMode, m_owner, kBoltTemplate, kBoltRange, -1, 1.0f, 0, 0, 0);
    }
}

void CAlienCommanderAIComponent::FireSpreadBolt() {
    const vector3df from = GetHandPosition();
    vector3df direction = GetBoltAimPoint() - from;
    // A zero vector has no direction and is left alone; the end point then differs from the hand
    // by the upward draw only.
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    // The draw across first, then the one up.
    const auto across = static_cast<float>(RandomInt(kBoltSpreadAcross) - kBoltSpreadAcross / 2);
    vector3df to = from + direction * kBoltReach + vector3df(direction.Y, -direction.X, 0.0f) * across;
    // The same centring for the height: a draw of 20 lowers the end point by 30.
    to.Z += static_cast<float>(RandomInt(kBoltSpreadUp) - kBoltSpreadUp / 2);
    FireBolt(from, to);
}

void CAlienCommanderAIComponent::FireAimedBolt() {
    const vector3df from = GetHandPosition();
    vector3df direction = GetBoltAimPoint() - from;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    // The bolt keeps the hand's heading (its node's second axis) and takes only its pitch from the aim point.
    const vantor::core::matrix4 hand =
        m_handNode ? m_handNode->getAbsoluteTransformation() : vantor::core::matrix4();
    // With a hand axis of (0, 1, 0) and an aim direction whose z is 0.1, the end point lies (0,
    // 10000, 1000) from the hand.
    const vector3df to(from.X + hand[4] * kBoltReach, from.Y + hand[5] * kBoltReach, from.Z + direction.Z * kBoltReach);
    FireBolt(from, to);
}

// --- Fire trail --------------------------------------------------------------------------------------------

bool CAlienCommanderAIComponent::TryFireTrail() {
    const CGameObject* target = GetTarget();
    const float minimum = m_commanderData->fireTrailMinDistance;
    if (m_cloakState != CLOAK_VISIBLE || target == nullptr || SquaredDistance(*m_owner, *target) < minimum * minimum ||
        m_commanderData->spawnTemplateId == -1 || m_spawnCount >= m_commanderData->maxSpawns ||
        !m_navigation->QueryPath(target->GetPosition(), target->GetZone())) {
        return false;
    }
    Enter(ST_START_FIRE_TRAIL);
    return true;
}

void CAlienCommanderAIComponent::SpawnAtHand() {
    CLevel* level = GetLevel();
    CGameObject* spawned = level != nullptr ? level->AcquireObject(m_commanderData->spawnTemplateId) : nullptr;
    if (spawned == nullptr) {
        return;
    }
    // From here on ChooseAttack refuses new attacks for as long as this handle resolves.
    m_spawnedObject = spawned->GetHandle();
    spawned->SetPosition(GetHandPosition());
    spawned->SetZone(m_owner->GetZone());
    spawned->SetId(CGameObject::NewUniqueId());
    if (auto* awareness = static_cast<CAwarenessComponent*>(spawned->GetComponent(COMPONENT_AWARENESS))) {
        awareness->SetAlertState(true, false, GetTarget());
    }
    // Counted only after an object was really obtained, so a failed spawn does not use up one of
    // maxSpawns.
    ++m_spawnCount;
}

// Places the trail in the world first and then hangs it under the hand's node. Any earlier trail
// is returned before its handle is overwritten.
void CAlienCommanderAIComponent::PlaceFireTrail() {
    ReturnFireTrail();
    CLevel* level = GetLevel();
    CGameObject* trail = level != nullptr ? level->AcquireObject(kFireTrailTemplate) : nullptr;
    if (trail == nullptr) {
        return;
    }
    m_fireTrailObject = trail->GetHandle();
    // Under the hand, on the ground the commander stands on (z is up).
    const vector3df hand = GetHandPosition();
    const vector3df place(hand.X, hand.Y, m_owner->GetPosition().Z);
    trail->SetPosition(place);
    trail->SetZone(m_owner->GetZone());
    const vantor::Ptr<vantor::scene::ISceneNode> node = trail->GetSceneNode();
    // Without both nodes the trail is not attached and stays where it was placed.
    if (!node || !m_handNode) {
        return;
    }
    m_handNode->addChild(node);
    // The place in the hand's frame, so that the trail starts where it was placed and then follows the hand.
    vantor::core::matrix4 toHand;
    // A matrix without an inverse, such as one scaled to zero, makes this fail; toHand is then
    // reset and not used as the failed call left it.
    if (!m_handNode->getAbsoluteTransformation().getInverse(toHand)) {
        toHand = vantor::core::matrix4();
    }
    // As a child, the node takes its position relative to the hand. With an unrotated, unscaled
    // hand at (120, 40, 160) and the commander's z at 10, the place (120, 40, 10) becomes (0, 0,
    // -150).
    node->setPosition(toHand.transformVect(place));
}
