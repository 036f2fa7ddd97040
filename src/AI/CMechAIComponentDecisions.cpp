// What the mech does next: the state changes and what leaving a state undoes, the decision between turning,
// walking and attacking, the choice of guns or missiles, the turns beyond the torso's reach, the walks toward
// the target and around another mech in the way.
#include "AI/CMechAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMechAI.h"
#include "Objects/Records/CComponentMechAI_Config.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kMechTurnRadToDeg = 57.2957763671875f;
constexpr float kMechDegToRad = 0.017453292f;
// The last frame's movement below this squared length is standing still.
constexpr float kMechStillSQ = 0.0001f;
// A sidestep ends this many of the mech's radii to the side of the blocker.
constexpr float kMechSidestepRadii = 3.0f;

// The move mode with which the navigation walks along its path, and the one that lets the turn animations
// turn the body.
constexpr int32_t kMechWalkMode = 1;
constexpr int32_t kMechTurnMode = 2;

} // namespace

float CMechAIComponent::DistanceSQTo(const CGameObject& object) const {
    return m_owner->GetPosition().getDistanceFromSQ(object.GetPosition());
}

// Compares squares to save the root, and the test is strict: with an attackRange of 20, a target
// at exactly 20 gives 400 < 400 and counts as out of range. Height counts here, unlike in
// TurnToTarget.
bool CMechAIComponent::IsWithinAttackRange(const CGameObject& target) const {
    return DistanceSQTo(target) < m_mechData->attackRange * m_mechData->attackRange;
}

// The two action layers take turns: the new state goes onto the layer that is not playing, so the
// old pose stays on the other one while the transition blends between them. Asking for the state
// already playing returns before LeaveState, so nothing is undone or restarted. Callers are not
// told whether the state was entered.
void CMechAIComponent::SetAIState(EMechState state, int32_t blendMs) {
    CStatesSetComponent* states = States();
    const int32_t row = m_stateRows[static_cast<size_t>(state)];
    // A state the state set lacks is never entered.
    if (states == nullptr || row < 0 || states->GetCurrentState(m_currentLayer) == row) {
        return;
    }
    // Has to run before the layer and row change, because LeaveState asks GetAIState what to undo.
    // Passing false keeps it from making a decision, which would call back into this method.
    LeaveState(false);
    // Without a blend, or without a transition to blend with, the state goes straight to the first
    // action layer. Weight 0 belongs to that layer, so it is set at once instead of being moved
    // there over time.
    if (blendMs == 0 || m_actionRoot < 0) {
        m_currentLayer = m_action1;
        if (m_actionRoot >= 0) {
            states->SetTransitionWeight(m_actionRoot, 0.0f, 1);
        }
    } else if (m_currentLayer == m_action1) {
        m_currentLayer = m_action2;
        states->StartTransition(m_actionRoot, 1, blendMs, 0);
    } else {
        m_currentLayer = m_action1;
        states->StartTransition(m_actionRoot, -1, blendMs, 0);
    }
    // m_currentLayer already names the new layer here. Setting the row before the switch would
    // overwrite the pose being blended from.
    states->SetState(m_currentLayer, row, 1, -1);
}

// Reached in two ways: from SetAIState with false, when another state takes over, and from the
// state-end message with true, when the state ran out by itself. Only the cooldown, hurt, turn and
// stop-walk states lead to a new decision; the others clean up at most and return.
void CMechAIComponent::LeaveState(bool followUp) {
    const EMechState state = GetAIState();
    switch (state) {
    case MECH_FIRE:
        ShowWeaponObjects(m_gunObjects, false);
        if (CSoundManager* sound = CSoundManager::Get()) {
            if (m_fireLoopEmitter != CSoundManager::kNoEmitter) {
                sound->StopSound(m_fireLoopSound, m_fireLoopEmitter, 0);
            }
            sound->PlaySound3D(m_fireEndSound, m_owner->GetAbsolutePosition(), 0, 0);
        }
        // Cleared even without a sound manager, so OnEvent no longer tries to pause or resume a
        // loop that belongs to a finished burst.
        m_fireLoopEmitter = CSoundManager::kNoEmitter;
        return;
    case MECH_MISSILE_FIRE:
        ShowWeaponObjects(m_missileObjects, false);
        return;
    case MECH_COOLDOWN:
        if (CLevel* level = GetLevel()) {
            for (EffectHandle& effect : m_effects) {
                if (CPSEffect* held = effect.Get()) {
                    level->ReleaseEffect(held);
                }
            }
        }
        // The handles are emptied after the release loop, which still needs them to find the
        // effects.
        m_effects = {};
        break;
    case MECH_FOLLOW_WP:
        // Gives back the hold on the zone that the "walk" command took. Code that wants the zone
        // kept after a state change must therefore set the flag after calling SetAIState.
        m_owner->SetKeepsZoneActive(false);
        return;
    case MECH_STOP_WALK:
        if (followUp) {
            Decide();
        }
        return;
    default:
        // Hurt and turn states go on to the follow-up below; any other state that reaches this
        // point has nothing to undo and nothing to decide.
        if (state != MECH_HURT && !IsTurnState(state)) {
            return;
        }
        break;
    }
    if (followUp) {
        FollowUp();
    }
}

// Within attack range the mech turns if it must and otherwise decides. Beyond it, turn and walk
// are both tried, and Decide is the fallback when neither starts. With no target both tries fail
// and Decide ends in idle.
void CMechAIComponent::FollowUp() {
    const CGameObject* target = GetTarget();
    if (target != nullptr && IsWithinAttackRange(*target)) {
        if (!TurnToTarget()) {
            Decide();
        }
        return;
    }
    // Both are tried, as the turn leaves the walk its chance.
    const bool turned = TurnToTarget();
    // When this succeeds after a turn was started, the walk wins: it asks for the start-walk state
    // and replaces the turn's move mode with the walking one.
    const bool walked = WalkToTarget();
    if (!turned && !walked) {
        Decide();
    }
}

// The checks run in order of priority: a turn beyond the torso's reach, a target out of sight, a
// melee attacker, the range rule, and last the attack. A TurnToTarget that returns false for an
// existing target has also stopped the navigation, so from here on the mech stands unless
// WalkToTarget sets it moving again.
void CMechAIComponent::Decide() {
    if (TurnToTarget()) {
        return;
    }
    CAwarenessComponent* awareness = Awareness();
    if (!awareness->IsTargetVisible()) {
        if (!WalkToTarget()) {
            SetAIState(MECH_IDLE);
            m_owner->SetKeepsZoneActive(false);
        }
        return;
    }
    const CGameObject* target = GetTarget();
    const CAIController* ai = GetAIController();
    if (ai != nullptr && ai->HasMeleeAttacker()) {
        // Another enemy holds the player in melee: the mech never attacks meanwhile.
        if (target != nullptr && IsWithinAttackRange(*target)) {
            SetAIState(MECH_IDLE);
        } else if (!WalkToTarget()) {
            SetAIState(MECH_IDLE);
        }
    } else if (target == nullptr) {
        SetAIState(MECH_IDLE);
    } else if (m_mechData->fireOnlyInRange && !IsWithinAttackRange(*target)) {
        // With fireOnlyInRange set, a visible target that is too far away is approached, and the
        // mech idles if it cannot walk. Without that setting ChooseAttack runs at whatever
        // distance the target is seen.
        if (!WalkToTarget()) {
            SetAIState(MECH_IDLE);
        }
    } else {
        ChooseAttack();
    }
    // Comes after the state changes above, since leaving MECH_FOLLOW_WP clears this flag.
    m_owner->SetKeepsZoneActive(true);
}

void CMechAIComponent::ChooseAttack() {
    if (Awareness()->IsTargetClose()) {
        return;
    }
    const int draw = RandomInt(100);
    // missileChance is a percentage set against the draw: at 30, a draw of 29 goes on to the
    // missile checks and a draw of 30 takes the guns.
    if (static_cast<float>(draw) >= m_mechData->missileChance) {
        StartMachineGuns();
        return;
    }
    if (const CGameObject* target = GetTarget()) {
        const float distanceSQ = DistanceSQTo(*target);
        const float nearest = m_mechData->missileMinRange;
        const float farthest = m_mechData->missileMaxRange;
        // Both limits still allow missiles. With a range of 10 to 40, squared distances from 100
        // to 1600 pass, and anything nearer or farther falls back to the machine guns.
        if (distanceSQ < nearest * nearest || distanceSQ > farthest * farthest) {
            StartMachineGuns();
            return;
        }
    }
    if (m_stateRows[MECH_POD_OPEN] >= 0) {
        // The state table goes on from the opened pod to the salvo.
        SetAIState(MECH_POD_OPEN);
        return;
    }
    SetAIState(MECH_MISSILE_FIRE);
    ShowWeaponObjects(m_missileObjects, true);
    m_fireTimer = 0;
    // A salvo begun here starts at index 0 on both sides, whereas StartMachineGuns leaves
    // m_nextGun where the last burst ended.
    m_nextMissile = {0, 0};
}

void CMechAIComponent::StartMachineGuns() {
    Navigation()->Stop();
    SetAIState(MECH_FIRE);
    // The guns shown and the loop started here are what LeaveState hides and stops when MECH_FIRE
    // is left.
    ShowWeaponObjects(m_gunObjects, true);
    if (CSoundManager* sound = CSoundManager::Get()) {
        m_fireLoopEmitter = sound->PlaySound3D(m_fireLoopSound, m_owner->GetAbsolutePosition(), 1, 0);
    }
    m_fireTimer = 0;
}

// Measures the target's bearing in the ground plane. The sign of the cross product tells the side
// (positive is left) and the dot product is compared with the cosine of that side's limit. With a
// left limit of 60 degrees the cosine is 0.5, so a target 90 degrees to the left has a dot of 0
// and starts a turn. False does not mean nothing happened: with a target, the navigation is
// stopped and put in walk mode.
bool CMechAIComponent::TurnToTarget() {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return false;
    }
    vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    toTarget.Z = 0.0f;
    if (toTarget.getLengthSQ() > 0.0f) {
        toTarget.normalize();
    }
    // Taken from this mech's data: the limits are the data's, not the first mech's of the process.
    const float leftCos = std::cos(m_mechData->torsoLimitLeft * kMechDegToRad);
    const float rightCos = std::cos(m_mechData->torsoLimitRight * kMechDegToRad);
    const vector3df& forward = m_owner->GetForwardAxis();
    const float cross = forward.X * toTarget.Y - forward.Y * toTarget.X;
    const float dot = forward.dotProduct(toTarget);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN; the clamp prevents that.
    const float angle = std::acos(std::clamp(dot, -1.0f, 1.0f)) * kMechTurnRadToDeg;
    if (cross > 0.0f && dot <= leftCos) {
        StartTurn(true, angle);
        return true;
    }
    if (cross <= 0.0f && dot <= rightCos) {
        // A target exactly behind has a cross of 0 and a dot of -1, so it counts as right and
        // turns by 180 degrees.
        StartTurn(false, angle);
        return true;
    }
    GroundNavigationComponent* navigation = Navigation();
    navigation->Stop();
    navigation->SetMoveMode(kMechWalkMode);
    return false;
}

void CMechAIComponent::StartTurn(bool left, float angleDegrees) {
    EMechState turn = left ? MECH_LEFT_TURN : MECH_RIGHT_TURN;
    // The bounds are strict: 90 degrees still plays the plain turn, 100 and 135 play the 90 turn,
    // and 170 plays the 135 turn.
    if (angleDegrees > 135.0f) {
        turn = left ? MECH_LEFT_TURN_135 : MECH_RIGHT_TURN_135;
    } else if (angleDegrees > 90.0f) {
        turn = left ? MECH_LEFT_TURN_90 : MECH_RIGHT_TURN_90;
    }
    SetAIState(turn);
    GroundNavigationComponent* navigation = Navigation();
    navigation->StartMotion();
    navigation->SetMoveMode(kMechTurnMode);
}

bool CMechAIComponent::WalkToTarget() {
    const CGameObject* target = GetTarget();
    if (m_config->noChase || target == nullptr) {
        return false;
    }
    // Being in range is not enough to stay put: a target in range but out of sight is still walked
    // to.
    if (Awareness()->IsTargetVisible() && IsWithinAttackRange(*target)) {
        return false;
    }
    GroundNavigationComponent* navigation = Navigation();
    // The path is settled before any state is touched, so a failure leaves the playing state alone
    // and the caller can choose something else.
    if (!navigation->QueryPath(target->GetPosition(), target->GetZone()) ||
        !navigation->MoveTo(target->GetPosition(), target->GetZone())) {
        return false;
    }
    navigation->StartMotion();
    SetAIState(MECH_START_WALK);
    m_walkTimer = m_mechData->walkTime;
    navigation->SetMoveMode(kMechWalkMode);
    m_sidestepping = false;
    return true;
}

bool CMechAIComponent::SidestepBlocker(CGameObject* blocker) {
    const CGameObject* target = GetTarget();
    if (m_config->noChase || target == nullptr || blocker == nullptr) {
        return false;
    }
    if (Awareness()->IsTargetVisible() && IsWithinAttackRange(*target)) {
        return false;
    }
    vector3df toBlocker = blocker->GetPosition() - m_owner->GetPosition();
    if (toBlocker.getLengthSQ() > 0.0f) {
        toBlocker.normalize();
    }
    // The side away from the blocker.
    vector3df side = m_owner->GetRightAxis();
    // A blocker on the right, or dead ahead with a product of 0, sends the mech to its left; one
    // on the left sends it right.
    if (side.dotProduct(toBlocker) >= 0.0f) {
        side = -side;
    }
    // Measured from the blocker's centre, not from the mech: with a collision radius of 2 the goal
    // lies 6 units beside the blocker.
    const vector3df destination =
        blocker->GetPosition() + side * (kMechSidestepRadii * m_owner->GetCollisionRadius());
    GroundNavigationComponent* navigation = Navigation();
    if (!navigation->QueryPath(destination, m_owner->GetZone()) ||
        !navigation->MoveTo(destination, m_owner->GetZone())) {
        return false;
    }
    navigation->StartMotion();
    SetAIState(MECH_START_WALK);
    m_walkTimer = m_mechData->walkTime;
    navigation->SetMoveMode(kMechWalkMode);
    m_sidestepping = true;
    return true;
}

bool CMechAIComponent::IsPathFree(const vector3df& position, CGameObject** blocker) const {
    vector3df movement = m_owner->GetPosition() - m_owner->GetPreviousPosition();
    if (movement.getLengthSQ() > 0.0f) {
        movement.normalize();
    }
    const CAIController* ai = GetAIController();
    if (movement.getLengthSQ() < kMechStillSQ || ai == nullptr) {
        // This return leaves *blocker unwritten, so callers may read it only after a false result.
        return true;
    }
    const float ownRadius = m_owner->GetCollisionRadius();
    CGameObject* found = nullptr;
    ai->ForEachActiveEnemy([&](CGameObject* enemy) {
        // The first match is kept, and the calls for the remaining enemies return at once.
        if (found != nullptr || enemy == m_owner || enemy->GetTemplateId() != m_owner->GetTemplateId()) {
            return;
        }
        // The circles must overlap: two radii of 2 block below a distance of 4, while exactly 4 is
        // free.
        const float reach = ownRadius + enemy->GetCollisionRadius();
        const float distanceSQ = position.getDistanceFromSQ(enemy->GetPosition());
        if (distanceSQ >= reach * reach) {
            return;
        }
        const vector3df fromPrevious = enemy->GetPosition() - m_owner->GetPreviousPosition();
        // An overlapping mech that lies behind the movement does not block, which lets two mechs
        // walk apart. When the positions nearly coincide the direction says nothing, so that case
        // blocks regardless.
        if (distanceSQ <= kMechStillSQ || fromPrevious.dotProduct(movement) >= 0.0f) {
            found = enemy;
        }
    });
    if (blocker != nullptr) {
        *blocker = found;
    }
    return found == nullptr;
}
