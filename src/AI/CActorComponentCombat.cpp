// The actor's targets, attacks, shots, melee, hits and the effects of its track events.
#include "AI/CAIController.h"
#include "AI/CActorComponent.h"
#include "AI/CActorWeaponComponent.h"
#include "AI/CAwarenessComponent.h"
#include "AI/IProceduralSkeleton.h"
#include "AI/SentinelSkeleton.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Math/GameRandom.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentActor.h"
#include "Player/CGameCamera.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include <cmath>
#include <cstdio>

using vantor::core::vector3df;

namespace {

// Runs the actor's side of a fight: whom it aims at, when it may strike, where its shots and blows
// go, and how a hit on it is recorded. SetTarget stores the handle that CanAttack, FireWeapon and
// MeleeHit resolve anew when called. DoAttack leaves the state row and sweep values in members,
// which CancelAttack and FireWeapon read afterwards. CanAttack and MeleeHit need a visible
// awareness entry for the target, and OnHit raises the score in entries of the same kind.
constexpr float kCombatDegToRad = 0.017453292f;
// A target whose every coordinate moved less than this since the last frame stands still.
constexpr float kStandingStill = 0.001f;
// The low 7 bits of the kind byte name an object's kind.
constexpr uint8_t kKindBits = 0x7F;
// The explosion of track event 17: no player attribution, one value.
constexpr uint8_t kNoPlayer = 255;

// The actors' own stream (spotted-sound picks, patrol links): apart from the game's generator, so that
// it never changes what the game draws.
uint32_t g_actorSeed = 1;

// The length test avoids a division by zero: two objects at the same point give a zero vector,
// whose dot product with an axis is 0.
vector3df UnitOrZero(const vector3df& v) {
    const float length = v.getLength();
    return length != 0.0f ? v / length : v;
}

// The result can be null, and the callers here test it before use.
CAwarenessComponent* ActorAwareness(const CGameObject* object) {
    return static_cast<CAwarenessComponent*>(object->GetComponent(COMPONENT_AWARENESS));
}

} // namespace

// The seed is shared by the whole actor stream, so setting it changes the next draws of other
// actors as well. The same seed replays the same sequence.
void CActorComponent::SeedRandomStream(uint32_t seed) {
    g_actorSeed = seed;
}

// A linear congruential step whose product wraps at 32 bits; the low 16 bits are dropped and the
// result lies in 0 to 32767. From seed 1 the state becomes 1103527590, and dividing by 65536 gives
// 16838.
int CActorComponent::DrawRandom() {
    g_actorSeed = g_actorSeed * 1103515245u + 12345u;
    return static_cast<int>((g_actorSeed / 65536u) % 32768u);
}

// --- Targets -----------------------------------------------------------------------------------------------

void CActorComponent::SetTarget(CGameObject* target) {
    const CLevel* level = GetLevel();
    // This test must come before m_target is overwritten, since it compares with the old target.
    // Setting the player again while he is already the target plays no sound.
    if (target != nullptr && level != nullptr && target == level->GetPlayer() && target != m_target.Get()) {
        PlaySpottedSound();
    }
    // A null target clears the handle, so m_target.Get() has nothing to resolve afterwards.
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
    if (CAwarenessComponent* awareness = ActorAwareness(m_owner)) {
        awareness->BecomeAware(target);
    }
}

void CActorComponent::PlaySpottedSound() {
    // Passing DrawRandom keeps the choice of sound on the actors' own stream.
    PlaySpottedBark(m_spottedSounds, m_owner->GetAbsolutePosition(), &DrawRandom);
}

// The angle is measured to one side of the forward axis, so 60 accepts a cone 120 degrees wide:
// the dot product must reach cos 60, which is 0.5. The direction is not flattened, so height
// differences count too.
bool CActorComponent::IsFacingTarget(const CGameObject* object, float angleDegrees) const {
    if (object == nullptr || object->IsDead()) {
        return false;
    }
    const vector3df toObject = UnitOrZero(object->GetPosition() - m_owner->GetPosition());
    return m_owner->GetForwardAxis().dotProduct(toObject) >= std::cos(angleDegrees * kCombatDegToRad);
}

// --- Attacks -----------------------------------------------------------------------------------------------

bool CActorComponent::IsAttacking() const {
    return m_stateSet != nullptr && (m_stateSet->GetCurrentStateId(0) == kAttackingStateId ||
                                     m_stateSet->GetCurrentStateId(1) == kAttackingStateId);
}

// The checks run from target to facing to awareness to animation state. The last one ties
// permission to layer 1, which must be in one of two states, so an actor already in another state
// there cannot begin an attack.
bool CActorComponent::CanAttack(float angleDegrees) const {
    CGameObject* target = m_target.Get();
    if (target == nullptr || target->IsDead() || !IsFacingTarget(target, angleDegrees)) {
        return false;
    }
    CAwarenessComponent* awareness = ActorAwareness(m_owner);
    const CAwarenessComponent::TAwarenessEntry* entry =
        awareness != nullptr ? awareness->FindTargetEntry(target) : nullptr;
    // An entry alone is not enough: the actor may know of a target that it does not see at
    // present.
    if (entry == nullptr || (entry->flags & CAwarenessComponent::ENTRY_VISIBLE) == 0 || m_stateSet == nullptr) {
        return false;
    }
    const int32_t id = m_stateSet->GetCurrentStateId(1);
    return id == kAttackStateIdA || id == kAttackStateIdB;
}

void CActorComponent::DoAttack(const char* stateName, int layer, bool sweep, int sweepMs, bool stopRig) {
    if (m_stateSet == nullptr) {
        return;
    }
    // The row is stored even when the lookup fails, so m_attackRow then holds a negative value and
    // no state is switched.
    m_attackRow = m_stateSet->FindState(stateName);
    if (m_attackRow < 0) {
        return;
    }
    // The type must be tested before the cast, because SetActive belongs to SentinelSkeleton and
    // type 2 is what marks such a rig.
    if (stopRig && m_rig && m_rig->GetType() == 2) {
        static_cast<SentinelSkeleton*>(m_rig.get())->SetActive(false);
    }
    m_stateSet->SetState(layer, m_attackRow, CStatesSetComponent::kSetStateContinue, -1);
    m_sweep = sweep;
    // Both values start equal, so the share that FireWeapon computes from them starts at 1.
    m_sweepTimeLeft = sweepMs;
    m_sweepDuration = sweepMs;
    // The side is drawn once for the attack, so its shots keep to the same side of the target.
    m_sweepSide = RandomInt(100) < 50;
}

// The layer is moved on when it still plays the attack's row; a layer that has already gone to
// another state is left alone. On layer 0 the effects stop as well, and an idle attack row, if
// there is one, replaces the state just chosen.
void CActorComponent::CancelAttack(int layer) {
    if (m_stateSet != nullptr && m_stateSet->GetCurrentState(layer) == m_attackRow) {
        SwitchLayer(layer, m_stateSet->GetCurrentStateNext(layer));
    }
    if (layer != 0 || m_effects == nullptr) {
        return;
    }
    m_effects->StopAllEffects();
    // Row 0 counts as no idle attack.
    if (m_idleAttackRow >= 1) {
        SwitchLayer(0, m_idleAttackRow);
    }
}

// A ticket is one of the AI controller's attack slots on a target. Without a controller no ticket
// is given.
bool CActorComponent::GetAttackTicket() {
    CAIController* ai = GetAIController();
    if (ai == nullptr) {
        return false;
    }
    // This comes before the fullness test, so an actor that already holds a slot keeps its
    // permission when the target is full, and does not take a second one.
    if (ai->HasAttackSlot(m_owner)) {
        return true;
    }
    CGameObject* target = m_target.Get();
    if (ai->IsTargetFull(target)) {
        return false;
    }
    ai->TakeAttackSlot(m_owner, target);
    return true;
}

void CActorComponent::ReleaseAttackTicket() {
    CAIController* ai = GetAIController();
    // Asking first makes a repeated release harmless to the controller's lists.
    if (ai != nullptr && ai->HasAttackSlot(m_owner)) {
        ai->RemoveAttacker(m_owner);
    }
}

float CActorComponent::GetEyeHeight() const {
    return m_owner->GetCollisionHeight();
}

// The shot goes to a point along the target's up axis at a fraction of its height. That fraction
// follows m_lineOfFireHigh, which the movement steps set when they pick a firing position, so the
// shot uses the height whose line of fire was tested.
void CActorComponent::FireWeapon(int index) {
    CGameObject* target = m_target.Get();
    if (m_owner->IsDead() || index < 0 || static_cast<size_t>(index) >= m_weapons.size() || target == nullptr) {
        return;
    }
    CActorWeaponComponent* weapon = m_weapons[static_cast<size_t>(index)].weapon;
    if (weapon == nullptr) {
        return;
    }
    const float height = m_lineOfFireHigh ? kHighAim : kLowAim;
    vector3df aim = target->GetPosition() + target->GetUpAxis() * target->GetCollisionHeight() * height;
    const vector3df moved = target->GetPosition() - target->GetPreviousPosition();
    // The test is made per axis, so a move of 0.0009 on each of the three still counts as
    // standing.
    const bool standing = std::fabs(moved.X) <= kStandingStill && std::fabs(moved.Y) <= kStandingStill &&
                          std::fabs(moved.Z) <= kStandingStill;
    // A standing target is missed on purpose at first, with shots walking in as the time left runs
    // down. The duration test also keeps the division below away from zero.
    if (m_sweep && standing && m_sweepTimeLeft >= 1 && m_sweepDuration >= 1) {
        const vector3df d = UnitOrZero(m_owner->GetPosition() - target->GetPosition());
        const float share = static_cast<float>(m_sweepTimeLeft) / static_cast<float>(m_sweepDuration);
        // The vector is d turned a quarter about the vertical axis, so the offset runs sideways as
        // seen from the shooter. With d = (1, 0, 0), 500 of 1000 ms left and a width of 2, it is
        // (0, -1, 0).
        vector3df offset = vector3df(d.Y, -d.X, 0.0f) * share * weapon->GetSweepWidth();
        if (m_sweepSide) {
            offset = offset * -1.0f;
        }
        aim += offset;
    }
    // A moving target gets no offset here; the flag hands the sweep to the weapon instead.
    weapon->Fire(aim, m_owner, false, target, m_sweep && !standing, vector3df(), 0);
}

// A blow has to pass visibility, height overlap, reach and angle in turn before damage is applied.
// The tests use the positions at the moment of the call, so a target that has stepped away since
// the swing began is not hurt.
void CActorComponent::MeleeHit(bool heavy) {
    CGameObject* target = m_target.Get();
    const CComponentActor* data = GetActorData();
    if (target == nullptr || target->IsDead() || data == nullptr) {
        return;
    }
    CAwarenessComponent* awareness = ActorAwareness(m_owner);
    const CAwarenessComponent::TAwarenessEntry* entry =
        awareness != nullptr ? awareness->FindTargetEntry(target) : nullptr;
    if (entry == nullptr || (entry->flags & CAwarenessComponent::ENTRY_VISIBLE) == 0) {
        return;
    }
    const vector3df& own = m_owner->GetPosition();
    const vector3df& other = target->GetPosition();
    // The two bodies span from their position up by their collision height, and the blow fails
    // when these spans do not overlap. With own Z at 0 and height 2, a target at Z 2.5 is out of
    // reach.
    if (other.Z > own.Z + m_owner->GetCollisionHeight() || own.Z > other.Z + target->GetCollisionHeight()) {
        return;
    }
    const vector3df& forward = m_owner->GetForwardAxis();
    // Reach is measured from half a collision radius ahead of the actor, not from its centre,
    // which favours targets in front.
    const vector3df reachPoint = own + forward * m_owner->GetCollisionRadius() * 0.5f;
    if (other.getDistanceFrom(reachPoint) > m_owner->GetScale().Y * kMeleeReach + target->GetCollisionRadius()) {
        return;
    }
    // Height is left out here because the span test above has dealt with it. A target straight
    // above gives a zero vector and a dot product of 0.
    const vector3df flat = UnitOrZero(vector3df(other.X - own.X, other.Y - own.Y, 0.0f));
    if (forward.dotProduct(flat) < m_meleeCosine) {
        return;
    }
    TDamageInfo damage;
    damage.amount = data->meleeDamage;
    damage.kind = heavy ? kHeavyMeleeKind : kMeleeKind;
    target->ApplyDamage(&damage, false, false);
}

// Casts a segment from the eye to the aim point with the two obstructing bodies taken out of the
// way for the duration of the ray. The position is a parameter, so movement steps can test places
// where the actor does not stand yet.
bool CActorComponent::HasLineOfFire(CGameObject* target, const vector3df& from, bool lowEye, bool highAim) {
    CLevel* level = GetLevel();
    if (target == nullptr || level == nullptr) {
        // Without a level there is nothing to block the view, so an existing target counts as
        // visible.
        return target != nullptr;
    }
    const float eyeHeight = GetEyeHeight() * (lowEye ? kLowAim : 1.0f);
    const vector3df eye = from + vector3df(0.0f, 0.0f, eyeHeight);
    const vector3df up = target->GetTargetClass() == 1 ? vector3df(0.0f, 0.0f, 1.0f) : target->GetUpAxis();
    const vector3df aim = target->GetPosition() + up * target->GetCollisionHeight() * (highAim ? kHighAim : kLowAim);

    // The target's own collision and the actor's hit bodies do not hide the target.
    IComponent* collision = target->GetComponent(COMPONENT_COLLISION);
    // The old state is remembered rather than assumed, so collision that was already off stays off
    // after the ray.
    const bool collisionWasOn = collision != nullptr && collision->IsEnabled();
    if (collision != nullptr) {
        collision->SetEnabled(false);
    }
    auto* targetable = static_cast<CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE));
    const bool bodiesWereIn = targetable != nullptr && targetable->AreBodiesInWorld();
    if (targetable != nullptr) {
        targetable->SetBodiesInWorld(false);
    }
    THitRecord hit;
    const bool hitSomething =
        level->RayCastSegment(eye, aim - eye, hit, kRayGroup, static_cast<uint16_t>(kLineOfFireMask));
    // Restoring must happen on the way to either return below; otherwise the target would stay
    // without collision after a mere test.
    if (collision != nullptr) {
        collision->SetEnabled(collisionWasOn);
    }
    if (targetable != nullptr) {
        targetable->SetBodiesInWorld(bodiesWereIn);
    }
    if (!hitSomething || hit.object == target) {
        return true;
    }
    // Something hit at or beyond the aim point does not block it. Squared distances give the same
    // order without the roots.
    return hit.point.getDistanceFromSQ(eye) >= aim.getDistanceFromSQ(eye);
}

// --- Hits and track events ---------------------------------------------------------------------------------

void CActorComponent::OnHit(TDamageInfo* damage) {
    if (damage == nullptr) {
        return;
    }
    CGameObject* source = damage->source;
    // A hit from its own kind is passed back to the shooter and does no harm.
    if (source != nullptr && (source->GetTargetClass() & kKindBits) == (m_owner->GetTargetClass() & kKindBits)) {
        source->SendMessage(kMessageHitByOwnKind, m_owner);
        // The amount is cleared in the caller's record, so the caller sees the hit as harmless
        // too, and the test below ends the method.
        damage->amount = 0.0f;
    }
    if (damage->amount <= 0.0f) {
        return;
    }
    CAwarenessComponent* awareness = ActorAwareness(m_owner);
    if (awareness == nullptr) {
        return;
    }
    CAwarenessComponent::TAwarenessEntry* entry = awareness->FindTargetEntry(source);
    if (entry == nullptr) {
        entry = awareness->GetOrCreateEntry(source, false);
    }
    if (entry != nullptr) {
        // The score grows by one per harmful hit, whatever the amount, so it counts hits rather
        // than damage.
        entry->hitScore += 1.0f;
        entry->flags |= CAwarenessComponent::ENTRY_RECENT;
    }
}

// Nothing is exploded here directly; the event carries the values, and its listeners act on them.
// Both the manager and the actor's record are needed.
void CActorComponent::PostExplosion() {
    GlobalEventManager* global = GlobalEventManager::Get();
    const CComponentActor* data = GetActorData();
    if (global == nullptr || data == nullptr) {
        return;
    }
    EvGrenadeExplode explosion;
    const vector3df& position = m_owner->GetPosition();
    explosion.centre[0] = position.X;
    explosion.centre[1] = position.Y;
    explosion.centre[2] = position.Z;
    explosion.damage = data->explosionValue1;
    explosion.radius = data->explosionValue2;
    explosion.flag = 0;
    explosion.playerIndex = kNoPlayer;
    explosion.shortValue = 0;
    explosion.exploding = 0;
    // The source travels as a handle number, not as a pointer, so the event does not hold an
    // address that could outlive the actor.
    explosion.source = m_owner->GetHandle().ToNumber();
    explosion.reportId = -1;
    explosion.value = 1;
    global->PostEvent(explosion);
}

void CActorComponent::ShakeCamera(int32_t value) {
    CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (camera != nullptr) {
        // A value of 0 stands for the default strength of 1.
        camera->ShakeFromExplosion(m_owner->GetPosition(), value != 0 ? static_cast<float>(value) : 1.0f);
    }
}

void CActorComponent::StartSpawnHook() {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (m_spawnStartWaypoint == nullptr || scripts == nullptr) {
        return;
    }
    char name[64];
    // The waypoint's id picks the script function: id 12 looks up Obj12_OnSpawnStart. The waypoint
    // is the one left by the waypoint order.
    std::snprintf(name, sizeof name, "Obj%d_OnSpawnStart", m_spawnStartWaypoint->GetId());
    const ScriptRef hook = scripts->GetFunctionRef(name);
    // A negative reference means that no such function was found, so a waypoint without a hook is
    // simply passed over.
    if (hook.Get() >= 0) {
        scripts->StartThread(hook.Get(), 0, nullptr, -1);
    }
}
