// What the soldier's attacks need to know: the weighted attack row, whether a grenade or a throwable object
// is at hand, and whether a position has a line of fire on the target's head or body.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CBehaviourTemplateRegistry.h"
#include "AI/CNPCWeaponComponent.h"
#include "AI/ThrowableSight.h"
#include "Level/CLevel.h"
#include "Math/CapsuleTests.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"

#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

constexpr uint16_t kThrowSightMask = 0x76F7;
// A crouched muzzle stands at this share of the height.
constexpr float kCrouchedMuzzle = 0.6f;
// Share of the collision height aimed at for a body shot; a head shot uses the full height. A
// target 2 units tall is aimed at 1.6 for the body and 2.0 for the head.
constexpr float kBodyAim = 0.8f;
constexpr int32_t kPlayersTeam = 1;
// The grenade timer: armed by each throw, a grenade may be taken once it has run out.
constexpr int kGrenadeTimer = 22;
constexpr int32_t kGrenadeRearmMin = 5000;
constexpr int32_t kGrenadeRearmMax = 10000;
constexpr int kAttackTimer = 8;
// Between two tries to pick up something to throw.
constexpr int kThrowTimer = 5;
// The director's ticket pool of the grenades.
constexpr int kGrenadeTickets = 1;
// Throwables are picked up within about 66 degrees of the facing.
constexpr float kThrowConeCos = 0.40808207f;
constexpr int32_t kClassSniper = 3;
constexpr int32_t kClassLauncher = 4;
constexpr int32_t kClassTwoWeapons = 5;

// Only the low seven bits are compared, so values that differ in the top bit alone count as one
// team: 0x81 and 0x01 both give 1.
int32_t Team(const CGameObject& object) {
    return object.GetTeam() & 0x7F;
}

CNPCWeaponComponent* NpcWeaponOf(const CGameObject* weapon) {
    return weapon != nullptr ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                             : nullptr;
}

// A missing weapon and a weapon without the NPC component both count as not ready, so callers may
// pass the result of GetWeapon unchecked.
bool IsWeaponReady(const CGameObject* weapon) {
    const CNPCWeaponComponent* component = NpcWeaponOf(weapon);
    return component != nullptr && component->IsProjectileReady();
}

} // namespace

// One ready weapon is enough, whichever is current. ChooseAttack uses this as a gate;
// ChooseAttackAnimation later picks between the two weapons of the class that carries a pair.
bool CNPCComponent::HasReadyWeapon() const {
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        if (IsWeaponReady(GetWeapon(i))) {
            return true;
        }
    }
    return false;
}

// The result is relative to the target's position, not a world point. Without a target it is the
// zero vector, which a caller cannot tell from a real offset by its value.
void CNPCComponent::GetTargetAimOffset(vector3df& out, bool head) const {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        out = vector3df();
        return;
    }
    if (FindRagdollAimPoint(*target, head, out)) {
        // The ragdoll aim point is a world position, so the target's position is taken off to
        // match the offset returned below.
        out -= target->GetPosition();
        return;
    }
    const CLevel* level = GetLevel();
    // The local player's offset is measured along world Z whatever its own up axis says; other
    // targets use their own axis, so one on a slanted surface is still aimed at along its body.
    const bool localPlayer = level != nullptr && level->GetPlayer() == target;
    const vector3df up = localPlayer ? vector3df(0.0f, 0.0f, 1.0f) : target->GetUpAxis();
    out = up * target->GetCollisionHeight() * (head ? 1.0f : kBodyAim);
}

// Two tests in turn: a ray through the level from muzzle to aim point, then the same segment
// against the capsules of active teammates. Having no target or no level counts as no line of
// fire.
bool CNPCComponent::HasLineOfFire(CGameObject* target, const vector3df& from, int32_t posture, bool head) {
    const CLevel* level = GetLevel();
    if (target == nullptr || level == nullptr) {
        return false;
    }
    // Muzzle height is estimated from the owner's height above the given position, which lets
    // places the NPC has not reached be tested. At height 1.8 it is 1.08 in POSTURE_COVER and 1.8
    // in the other postures.
    vector3df muzzle =
        from +
        vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight() * (posture == POSTURE_COVER ? kCrouchedMuzzle : 1.0f));
    // In high cover the estimate gives way to the real node of the current weapon, so the result
    // then no longer depends on the position passed in. The index is checked because
    // m_currentWeapon may lie outside the list.
    if (posture == POSTURE_HIGH_COVER && m_currentWeapon < m_weapons.size()) {
        const TWeapon& weapon = m_weapons[m_currentWeapon];
        // The first node serves only when something hangs under it; otherwise the second one is
        // used.
        const auto& node =
            weapon.attachNode && weapon.attachNode->getFirstChild() != nullptr ? weapon.attachNode : weapon.secondNode;
        if (node) {
            muzzle = node->getAbsolutePosition();
        }
    }
    const vector3df up = Team(*target) == kPlayersTeam ? vector3df(0.0f, 0.0f, 1.0f) : target->GetUpAxis();
    vector3df aim = target->GetPosition() + up * target->GetCollisionHeight() * (head ? 1.0f : kBodyAim);
    // The return value is not needed: the height-based point computed above is the fallback when
    // the target has no ragdoll point.
    FindRagdollAimPoint(*target, head, aim);
    // The target's own body does not block the shot at it.
    IComponent* body = target->GetComponent(COMPONENT_COLLISION);
    // The earlier state is remembered so that a body which was already off is not switched on
    // afterwards.
    const bool bodyWasOn = body != nullptr && body->IsEnabled();
    if (bodyWasOn) {
        body->SetEnabled(false);
    }
    vector3df hit;
    vector3df normal;
    // A hit blocks only when it lies nearer than the aim point. With the aim 10 units away, a hit
    // at 4 compares 16 with 100 and blocks; one at 12 is behind the target and does not.
    const bool blocked = level->RayCast(muzzle, aim - muzzle, hit, normal, kLevelRayGroup, kLevelSightMask) &&
                         muzzle.getDistanceFromSQ(hit) < muzzle.getDistanceFromSQ(aim);
    // Restored before the first return that follows the ray, so no result leaves the target
    // without its collision.
    if (bodyWasOn) {
        body->SetEnabled(true);
    }
    if (blocked) {
        return false;
    }
    const CAIController* controller = GetAIController();
    if (controller == nullptr) {
        // Teammates are known only through the controller; without one, a clear ray decides alone.
        return true;
    }
    // With radius 0 the capsule is simply the segment of the shot.
    const SCapsule shot{muzzle, aim, 0.0f};
    bool teammateInLine = false;
    controller->ForEachActiveEnemy([&](CGameObject* enemy) {
        // The callback cannot end the loop, so once a teammate is found the remaining calls return
        // at once and keep the flag from being overwritten.
        if (teammateInLine || enemy == m_owner || Team(*enemy) != Team(*m_owner)) {
            return;
        }
        const float radius = enemy->GetCollisionRadius();
        const vector3df& base = enemy->GetPosition();
        const vector3df& enemyUp = enemy->GetUpAxis();
        // The end points are pulled in by the radius so that the rounded caps finish at the feet
        // and the top. For height 1.8 and radius 0.4 they sit at 0.4 and 1.4.
        const SCapsule capsule{base + enemyUp * radius, base + enemyUp * (enemy->GetCollisionHeight() - radius),
                               radius};
        teammateInLine = TestCapsuleCapsule(shot, capsule);
    });
    return !teammateInLine;
}

// The answer is kept in m_fireLaneFlags: 0x2 for a clear body shot, 0x1 for a clear head shot, 0x3
// for both. Either one makes the result true. The flags are rebuilt from zero on each call.
bool CNPCComponent::UpdateFireLanes(CGameObject* target, const vector3df& from, int32_t posture) {
    m_fireLaneFlags = 0;
    if (HasLineOfFire(target, from, posture, false)) {
        m_fireLaneFlags |= 0x2;
    }
    if (HasLineOfFire(target, from, posture, true)) {
        m_fireLaneFlags |= 0x1;
    }
    return m_fireLaneFlags != 0;
}

bool CNPCComponent::UpdateFireLanesHere() {
    CGameObject* target = GetTarget();
    if (target == nullptr || target->IsDead()) {
        // Cleared here as well, so that lanes found on an earlier target do not outlive it.
        m_fireLaneFlags = 0;
        return false;
    }
    return UpdateFireLanes(target, m_owner->GetPosition(), m_coverState);
}

// The cheap tests come first and the ray casts last. A position that passes the early tests also
// overwrites m_fireLaneFlags, which then describes that position and not where the NPC stands.
bool CNPCComponent::CheckFirePosition(const vector3df& position, float minDist, float maxDist, bool closer) {
    CGameObject* target = GetTarget();
    if (target == nullptr) {
        return false;
    }
    if (m_ai == nullptr || m_ai->GetLinkedRegion() == nullptr) {
        const float d = position.getDistanceFromSQ(target->GetPosition());
        // Only one bound applies per call: minDist when closer is set, maxDist otherwise. With
        // closer and minDist 5, a position 4 units from the target gives 16 < 25 and is refused.
        // An NPC with a linked region skips both bounds.
        if ((closer && minDist * minDist > d) || (!closer && d > maxDist * maxDist)) {
            return false;
        }
    }
    const CAIController* controller = GetAIController();
    if (controller != nullptr && !controller->IsPositionFree(m_owner, position)) {
        return false;
    }
    // Judged as standing, whatever posture the NPC holds at the moment.
    return UpdateFireLanes(target, position, POSTURE_STAND);
}

int32_t CNPCComponent::ChooseAttackAnimation() {
    if (!m_attacks.empty()) {
        // Each weight takes its share off the draw. With weights 30 and 50, a draw of 45 passes
        // the first, becomes 15 and takes the second; a draw of 85 outlasts both and falls through
        // to the class's own attack.
        int r = RandomInt(100);
        for (const TAttacks& attack : m_attacks) {
            if (r < attack.weight) {
                // A drawn attack whose state the set lacks gives way to the class's own attack.
                if (attack.row >= 0) {
                    return attack.row;
                }
                break;
            }
            r -= attack.weight;
        }
    }
    switch (m_npcClass) {
    case kClassSniper:
        return AnimRow(NPCAnim::AttackSniperSearch);
    case kClassLauncher:
        return AnimRow(NPCAnim::Attack_PG);
    case kClassTwoWeapons:
        // Choosing the row also selects the weapon, so m_currentWeapon changes together with the
        // animation. Weapon 0 has priority; if neither is ready the index stays as it was.
        if (IsWeaponReady(GetWeapon(0))) {
            m_currentWeapon = 0;
            return AnimRow(NPCAnim::AttackLeft);
        }
        if (IsWeaponReady(GetWeapon(1))) {
            m_currentWeapon = 1;
        }
        return AnimRow(NPCAnim::Attack);
    default:
        return AnimRow(NPCAnim::Attack);
    }
}

void CNPCComponent::ArmGrenadeTimer() {
    m_timers[kGrenadeTimer] = static_cast<float>(RandomRange(kGrenadeRearmMin, kGrenadeRearmMax));
}

// Every condition is tested before the level is asked for an object, so a refusal changes nothing.
// The ticket is only checked here; ChooseAttack spends it after success.
bool CNPCComponent::TryTakeGrenade() {
    const CGameObject* target = GetTarget();
    CAIController* controller = GetAIController();
    const CComponentNPC* data = GetNpcData();
    CLevel* level = GetLevel();
    // The gate opens once the timer a throw armed has run out, not while it runs.
    if (m_timers[kGrenadeTimer] >= 0.0f || target == nullptr || controller == nullptr ||
        !controller->IsTicketAvailable(kGrenadeTickets) || data == nullptr || data->grenadeTemplate < 0 ||
        m_grenadesLeft < 1 || level == nullptr) {
        return false;
    }
    const float d = m_owner->GetPosition().getDistanceFromSQ(target->GetPosition());
    // Squares are compared to save the root. With limits 5 and 20, squared distances from 25 to
    // 400 pass, both ends included.
    if (d < data->grenadeMinDistance * data->grenadeMinDistance ||
        d > data->grenadeMaxDistance * data->grenadeMaxDistance) {
        return false;
    }
    CGameObject* grenade = level->AcquireObject(data->grenadeTemplate);
    if (grenade == nullptr) {
        return false;
    }
    m_grenade = grenade->GetHandle();
    controller->SetActiveGrenade(grenade);
    // Zeroed before the node goes under the hand node, since a child node's position is relative
    // to its parent.
    grenade->SetPosition(vector3df());
    if (m_handNodeB && grenade->GetSceneNode()) {
        m_handNodeB->addChild(grenade->GetSceneNode());
    }
    return true;
}

// On success the choice is left in m_heldObject as a handle; on failure the previous value stays.
// A target nearer than minTargetDistance rules the throw out before any search.
bool CNPCComponent::ChooseThrowObject() {
    const CGameObject* target = GetTarget();
    CAIController* controller = GetAIController();
    if (target == nullptr || controller == nullptr || m_ai == nullptr) {
        return false;
    }
    const CAIComponent::SThrowSettings& settings = m_ai->GetThrowSettings();
    const vector3df& here = m_owner->GetPosition();
    if (here.getDistanceFromSQ(target->GetPosition()) < settings.minTargetDistance * settings.minTargetDistance) {
        return false;
    }
    // The object must be in sight from where the NPC would hold it, at the height it is carried.
    const auto inSight = [&](CGameObject& object) {
        return IsThrowableInSight(object, here, m_owner->GetForwardAxis(), settings.holdOffset, kThrowSightMask);
    };
    CGameObject* chosen = controller->FindThrowableObject(*m_owner, *target, settings.pickupRadius,
                                                          settings.keepAwayDistance, kThrowConeCos, inSight);
    if (chosen == nullptr) {
        return false;
    }
    m_heldObject = chosen->GetHandle();
    return true;
}

// Class 2 is judged by its playing row alone: it may change unless one of the three low-cover
// firing rows is running. The others go by the attack timer and the attack slot.
bool CNPCComponent::MayChangeAttack() const {
    if (m_npcClass == 2) {
        const int32_t playing = m_statesSet != nullptr && m_layerNonInterruptible >= 0
                                    ? States()->GetCurrentState(m_layerNonInterruptible)
                                    : -1;
        // An empty layer is let through first; otherwise its -1 could match the negative row of an
        // animation the set lacks.
        return playing < 0 ||
               (playing != AnimRow(NPCAnim::LowCoverFire) && playing != AnimRow(NPCAnim::LowCoverLeanLeftFire) &&
                playing != AnimRow(NPCAnim::LowCoverLeanRightFire));
    }
    const CGameObject* target = GetTarget();
    if (m_timers[kAttackTimer] < 0.0f || target == nullptr) {
        return true;
    }
    const CAIController* controller = GetAIController();
    // While the timer still runs, a change is allowed only against the players' team and only for
    // an NPC that holds no attack slot.
    return Team(*target) == kPlayersTeam && controller != nullptr && !controller->HasAttackSlot(m_owner);
}

// The angle is measured to one side of the facing, so 60 degrees means a dot product of at least
// 0.5 and a cone 120 degrees wide. Height differences are ignored by dropping Z.
bool CNPCComponent::IsInFrontCone(const CGameObject* object, float degrees) const {
    if (object == nullptr || object->IsDead()) {
        return false;
    }
    vector3df to = object->GetPosition() - m_owner->GetPosition();
    to.Z = 0.0f;
    // On the very same spot the vector stays zero; its dot product of 0 then passes only for
    // angles of about 90 degrees or wider.
    if (to.getLengthSQ() > 0.0f) {
        to.normalize();
    }
    return to.dotProduct(m_owner->GetForwardAxis()) >= std::cos(degrees * 0.017453292f);
}

// Tried in order: jump melee, grenade, thrown object, behaviour script, then a weighted roll. True
// means either m_attackAnim holds a row or m_pendingBehaviorScript is set; in the script case
// m_attackAnim is not updated.
bool CNPCComponent::ChooseAttack() {
    m_meleeFromJump = false;
    m_meleeRequested = false;
    const NPCAction* front = GetQueuedAction(0);
    const bool frontRun = front != nullptr && front->type == NPCAction::TYPE_RUN_TO_WAYPOINT;
    // A jump may start with an empty queue, a held front action or a run, which it cuts short
    // below. Any other front action is left to finish.
    if ((front == nullptr || front->status == NPCAction::STATUS_HELD || frontRun) &&
        m_anims.Has(NPCAnim::AttackMeleeFromJump) && CanJumpMelee(false)) {
        if (frontRun) {
            ClearActions(false);
            SetBehaviorState(FreeState());
        }
        m_attackAnim = AnimRow(NPCAnim::AttackMeleeFromJump);
        m_meleeFromJump = true;
        m_meleeRequested = true;
        return true;
    }
    if (m_coverState == POSTURE_CROUCH ||
        (GetCoverPoint() != nullptr && (m_coverState == POSTURE_COVER || m_coverState == POSTURE_COVER_FIRE))) {
        return false;
    }
    CAIController* controller = GetAIController();
    if (m_anims.Has(NPCAnim::AttackGrenade) && TryTakeGrenade()) {
        // The controller needs no test of its own: TryTakeGrenade succeeds only when there is one.
        controller->UseTicket(kGrenadeTickets);
        m_attackAnim = AnimRow(NPCAnim::AttackGrenade);
        return true;
    }
    if (m_ai != nullptr && m_ai->GetThrowSettings().allowed &&
        (m_behaviorState == STATE_IDLE || m_behaviorState == STATE_ENGAGE) && m_timers[kThrowTimer] < 0.0f) {
        const CAIComponent::SThrowSettings& settings = m_ai->GetThrowSettings();
        // Rearmed before the chance is rolled and before the search, so a failed try also waits
        // out the interval instead of searching again next frame.
        m_timers[kThrowTimer] = static_cast<float>(RandomRange(settings.intervalMin, settings.intervalMax));
        if (static_cast<float>(RandomInt(100)) < m_ai->GetProfileAttackChance() && ChooseThrowObject()) {
            m_attackAnim = AnimRow(NPCAnim::ThrowAttackStart);
            return true;
        }
    }
    if ((m_ai != nullptr && !m_ai->GetAttackSwitches().ranged) || (m_flags & FLAG_USE_RANGED_WEAPONS) == 0 ||
        !HasReadyWeapon()) {
        return false;
    }
    if (m_pendingBehaviorScript >= 0) {
        return true;
    }
    const CBehaviourTemplateRegistry* templates = controller != nullptr ? controller->GetBehaviourTemplates() : nullptr;
    if (templates != nullptr && templates->HasTemplate(m_owner->GetTemplateId())) {
        if (CScriptManager* host = CScriptManager::GetInstance()) {
            const ScriptArg self = ScriptArg::Handle(m_owner->GetHandle().ToNumber());
            host->StartThreadAnySlot(templates->GetChooserKey(m_owner->GetTemplateId()), 1, &self,
                                     reinterpret_cast<intptr_t>(this));
            // The chooser script answers by setting m_pendingBehaviorScript. If it is still
            // negative right after the start, the weighted roll below decides.
            if (m_pendingBehaviorScript >= 0) {
                return true;
            }
        }
    }
    // Reset so that a row from an earlier attack is not taken for the result of this roll.
    m_attackAnim = -1;
    const CComponentNPC* data = GetNpcData();
    if (data == nullptr) {
        return false;
    }
    // One draw serves all the bands. With a heavy start of 20, heavy chance 10, drone chance 15
    // and attack chance 60, draws 20 to 29 are heavy, 30 to 44 drones, and the rest below 60 the
    // normal attack. A band whose animation or conditions are missing falls through to the normal
    // attack.
    const int r = RandomInt(100);
    const int heavyStart = data->heavyAttackStart;
    const int heavyEnd = heavyStart + data->heavyAttackChance;
    if (m_spawnedObject.Get() == nullptr && m_anims.Has(NPCAnim::AttackDrones) && m_droneCount < data->maxDrones &&
        data->droneTemplate >= 0 && heavyEnd <= r && r < heavyEnd + data->droneChance) {
        m_attackAnim = AnimRow(NPCAnim::AttackDrones);
    } else if (m_anims.Has(NPCAnim::AttackHeavy) && heavyStart <= r && r < heavyEnd) {
        m_attackAnim = AnimRow(NPCAnim::AttackHeavy);
    } else if (r < data->attackChance) {
        m_attackAnim = ChooseAttackAnimation();
    }
    return m_attackAnim >= 0;
}

bool CNPCComponent::CanAttackNow() {
    if (GetTarget() == nullptr || m_mode >= MODE_ATTACK) {
        return false;
    }
    // These two states refresh the fire lanes as a side effect; the checks further down leave
    // m_fireLaneFlags alone.
    if (m_behaviorState == STATE_ENGAGE || m_behaviorState == STATE_TURN) {
        return UpdateFireLanesHere();
    }
    if (m_npcClass == 2 || m_behaviorState == STATE_SUPER_SPEED_DASH || m_splitActive) {
        return false;
    }
    if (m_behaviorState == STATE_RUN_TO_WAYPOINT) {
        return CanJumpMelee(true);
    }
    if (m_behaviorState == STATE_STRAFE_TO_WAYPOINT) {
        const CAIController* controller = GetAIController();
        // The sector is asked for last, only when the target is in reach and the spot is free, so
        // a failed check reserves nothing.
        if (IsInMeleeReach(GetTarget()) &&
            (controller == nullptr || controller->IsPositionFree(m_owner, m_owner->GetPosition())) &&
            ReserveMeleeSector()) {
            return true;
        }
        return m_ai != nullptr && m_ai->GetAttackSwitches().meleeFirst && m_ai->GetAttackSwitches().meleeSecond;
    }
    return false;
}
