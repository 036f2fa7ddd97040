// The soldier's AI states: idle or patrolling until it becomes aware of an enemy, following the player when it
// is an ally, alerted while it chooses a target, then combat (or close combat) until nothing is left to fight,
// and dead. Every change away from patrol ends the patrol run; from alerted on the owner keeps its zone active.
#include "AI/CAIComponent.h"

#include "AI/AttackBehaviours/CAttackBehaviours.h"

#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAI_Config.h"

#include "bkf/DebugOutput.h"

#include <cmath>
#include <iterator>

namespace {

// NPC timers the mind sets: attack-slot requests, the next look round, the follow step.
constexpr int kSlotRequestTimer = 11;
constexpr int kLookTimer = 9;
constexpr int kFollowTimer = 16;

// The cast is unchecked, so the component id alone vouches for the type. An owner may lack the
// component, and callers that cannot rule that out test for null.
CNPCComponent* MindNpcOf(const CGameObject& object) {
    return static_cast<CNPCComponent*>(object.GetComponent(COMPONENT_NPC));
}

CAwarenessComponent* MindAwarenessOf(const CGameObject& object) {
    return static_cast<CAwarenessComponent*>(object.GetComponent(COMPONENT_AWARENESS));
}

} // namespace

// The record is copied, so an owned one can be deleted at once. It is deleted whether or not it
// was of the expected type, and a record of another type leaves the earlier configuration in
// place.
void CAIComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    if (const auto* aiConfig = ComponentDataCast<CComponentAI_Config>(config)) {
        m_aiConfig = std::make_unique<CComponentAI_Config>(*aiConfig);
    }
    if (owned) {
        delete config;
    }
}

// Puts back everything the mind remembers, then picks the starting state: following for a
// follower, else patrol when a patrol point was found, else idle. The configuration must be set
// first, since the patrol point's id comes from it. m_state keeps its earlier value on entry,
// which lets a patrol still under way be ended properly.
void CAIComponent::Init() {
    CNPCComponent* npc = MindNpcOf(*m_owner);
    m_reevaluate = false;
    CZone* zone = m_owner->GetZone();
    // A negative value means no patrol, and the point is looked for in the owner's zone alone.
    m_patrolPoint = m_aiConfig != nullptr && m_aiConfig->value >= 0 && zone != nullptr
                        ? zone->FindPatrolPoint(m_aiConfig->value)
                        : nullptr;
    const CComponentAI* data = GetAIData();
    const CLevel* level = GetLevel();
    CGameObject* player = data != nullptr && data->follower && level != nullptr ? level->GetPlayer() : nullptr;
    m_followedPlayer = player != nullptr ? player->GetHandle() : ObjectHandle{};
    m_followQuadrant = -1;
    m_followMode = player != nullptr;
    // The middle of the range from 0 to 100 that UpdateAggressiveness clamps to.
    m_aggressiveness = 50.0f;
    m_distanceScale = 1.0f;
    m_dropped = false;
    m_aggressivenessLocked = false;
    // -1 stands for "not counted yet". A first count of 0 or more is never below it, so the first
    // update cannot take a loss for allies that were never there.
    m_allies = -1;
    m_markedAllies = -1;
    m_lastTargetHealth = -1.0f;
    m_healthWatched = ObjectHandle{};
    m_linkedRegion = nullptr;
    m_current = SCommand{};
    m_currentId = -1;
    m_readIndex = 0;
    m_writeIndex = 0;
    m_lockAI = false;
    m_lockedInCover = false;
    m_crouchedByOrder = false;
    m_lockedCover = nullptr;
    m_accuracy = 0.0f;
    m_targetHold = 0;
    if (m_attackBehaviours != nullptr) {
        m_attackBehaviours->Reset();
    }
    if (data != nullptr) {
        // How the attack chooser picks up and throws level objects.
        m_throw.allowed = data->switchK;
        m_throw.intervalMin = data->chooserValue1;
        m_throw.intervalMax = data->chooserValue2;
        m_throw.pickupRadius = data->combatValue1;
        m_throw.holdOffset = data->combatValue2;
        m_throw.minTargetDistance = data->combatValue3;
        m_throw.keepAwayDistance = data->combatValue4;
    }
    // Without an NPC component there is nothing to move or time, so the state is set directly and
    // the timers and awareness settings below are skipped. Update returns early for such an owner
    // as well.
    if (npc == nullptr) {
        m_state = STATE_IDLE;
        return;
    }
    if (data != nullptr && data->follower) {
        SetState(STATE_FOLLOW);
    } else if (m_patrolPoint != nullptr) {
        // EnterState clears nothing, and SetState clears only when patrol is left. A run from an
        // earlier patrol therefore has to be dropped here before the new one is added.
        if (m_state == STATE_PATROL) {
            ResetNpc(true);
        }
        // The walk goes on along the patrol point's links.
        npc->AddRunToPatrolPoint(*m_patrolPoint, true, kPatrolPurpose, npc->AnimRow(NPCAnim::Walk));
        EnterState(STATE_PATROL);
    } else {
        SetState(STATE_IDLE);
        npc->SetMode(CNPCComponent::MODE_CALM);
    }
    if (data != nullptr) {
        // The random first delay spreads out the requests of soldiers that start together.
        npc->SetTimer(kSlotRequestTimer, static_cast<float>(RandomRange(data->slotRequestMin, data->slotRequestMax)));
    }
    npc->SetTimer(kLookTimer, static_cast<float>(RandomRange(3000, 5000)));
    m_postureChoice.ResetRecency();
    CAwarenessComponent* awareness = MindAwarenessOf(*m_owner);
    if (awareness != nullptr && data != nullptr) {
        // This is the same ramp time that UpdateAccuracy shortens for near targets.
        awareness->SetTimeParameters(static_cast<float>(data->accuracyRampMs), data->forgetRate);
    }
}

// The way to change state with its side effects. The patrol run must be ended while m_state still
// holds the old state, so EnterState comes last. Patrol and dead leave the zone flag as it was.
void CAIComponent::SetState(int32_t state) {
    if (m_state == STATE_PATROL && state != STATE_PATROL) {
        ResetNpc(true);
    }
    const CComponentAI* data = GetAIData();
    const bool follower = data != nullptr && data->follower;
    // A follower idles with its zone as it was: awake while it follows, asleep once its player died.
    if (state >= STATE_FOLLOW && state <= STATE_CLOSE_COMBAT) {
        // The range test relies on follow, alerted, combat and close combat being numbered in a
        // row; a state inserted between them would keep the zone active too.
        m_owner->SetKeepsZoneActive(true);
    } else if (state == STATE_IDLE && !follower) {
        m_owner->SetKeepsZoneActive(false);
    }
    EnterState(state);
}

// Stores the state and logs real changes only. It neither ends a patrol nor touches the zone flag,
// so a caller that skips SetState must see to both.
void CAIComponent::EnterState(int32_t state) {
    if (state != m_state) {
        bkf::Printf("[ai] AI %d: %s -> %s", m_owner->GetId(), StateName(m_state), StateName(state));
    }
    m_state = state;
}

const char* CAIComponent::StateName(int32_t state) {
    // Indexed by the state's number, so the order must match the STATE_ values. A number outside
    // the table gives "unknown" instead of reading past its end.
    static constexpr const char* kNames[] = {"idle", "patrolling", "following", "alerted",
                                             "combat", "close combat", "dead"};
    return state >= 0 && state < static_cast<int32_t>(std::size(kNames)) ? kNames[state] : "unknown";
}

// With stop set, the NPC is also put back into its free behaviour state, so nothing of the
// interrupted run holds up the next order.
void CAIComponent::ResetNpc(bool stop) {
    CNPCComponent* npc = MindNpcOf(*m_owner);
    if (npc == nullptr) {
        return;
    }
    npc->ClearActions(stop);
    if (stop) {
        npc->SetBehaviorState(npc->FreeState());
    }
}

// The steps that can change the state from outside run first, so the switch already acts on the
// new state in the same frame. Aggressiveness and accuracy come last and therefore use the target
// chosen in this frame.
void CAIComponent::Update(int elapsedMs) {
    CNPCComponent* npc = MindNpcOf(*m_owner);
    if (npc == nullptr || m_owner->IsDead()) {
        return;
    }
    // Runs until the followed player is dead or gone, then once more to forget it. The zone is let
    // go only if the soldier has no target; a fight under way keeps it active.
    if (!m_followedPlayer.IsNone()) {
        const CGameObject* player = m_followedPlayer.Get();
        if (player == nullptr || player->IsDead()) {
            if (npc->GetTarget() == nullptr) {
                m_owner->SetKeepsZoneActive(false);
            }
            m_followedPlayer = ObjectHandle{};
        }
    }
    // Close combat is not interrupted: a pending re-evaluation, news from allies and queued orders
    // all wait until it has ended.
    if (m_state != STATE_CLOSE_COMBAT) {
        ReevaluateIfAsked();
        AlertFromAllies();
        ProcessCommandQueue();
    }
    switch (m_state) {
    case STATE_IDLE:
    case STATE_PATROL:
        UpdateCalm();
        break;
    case STATE_FOLLOW:
        UpdateFollow(elapsedMs);
        break;
    case STATE_ALERTED:
        UpdateAlerted();
        break;
    case STATE_COMBAT:
        UpdateCombat(elapsedMs);
        break;
    case STATE_CLOSE_COMBAT:
        UpdateCloseCombat(elapsedMs);
        break;
    default:
        break;
    }
    UpdateAggressiveness(elapsedMs);
    UpdateAccuracy();
}

// A request that cannot be met yet stays set and is tried again at each update. Outside combat it
// is met at once unless the AI is locked.
void CAIComponent::ReevaluateIfAsked() {
    if (!m_reevaluate || m_lockAI) {
        return;
    }
    if (m_state == STATE_COMBAT) {
        // Combat lets go of its target only between two of its own steps.
        const CNPCComponent& npc = *MindNpcOf(*m_owner);
        // High cover lets go only in phase 0, low cover in phase 0 or 1. A soldier in low cover at
        // phase 2 thus keeps its target until the phase falls back.
        const int32_t posture = npc.GetPosture();
        if (!npc.IsFreeForNewOrder() || (posture == CNPCComponent::POSTURE_HIGH_COVER && GetHighCoverPhase() != 0) ||
            ((posture == CNPCComponent::POSTURE_COVER || posture == CNPCComponent::POSTURE_COVER_FIRE) &&
             GetLowCoverPhase() > 1)) {
            return;
        }
    }
    m_reevaluate = false;
    BecomeAlerted();
}

void CAIComponent::BecomeAlerted() {
    SetState(STATE_ALERTED);
}

// Going through SetState matters here: a soldier that is no follower also stops keeping its zone
// active when it turns idle.
void CAIComponent::CalmDown() {
    SetState(IsFollowing() ? STATE_FOLLOW : STATE_IDLE);
}

// Does something only for a soldier with a followed player and no enemy of its own yet. It just
// informs the awareness; the change to alerted is made by UpdateCalm or UpdateFollow later in the
// same update, once HasAwareTarget holds.
void CAIComponent::AlertFromAllies() {
    CAwarenessComponent* awareness = MindAwarenessOf(*m_owner);
    const CGameObject* player = m_followedPlayer.Get();
    const CAIController* controller = GetAIController();
    if (awareness == nullptr || player == nullptr || controller == nullptr || awareness->HasAwareTarget()) {
        return;
    }
    // An ally learns of the first enemy that has the player as its target.
    for (CGameObject* enemy : controller->GetActiveEnemies()) {
        const CAwarenessComponent* theirs = enemy != m_owner ? MindAwarenessOf(*enemy) : nullptr;
        if (theirs != nullptr && theirs->GetTarget() == player) {
            awareness->SetAlertState(true, false, enemy);
            return;
        }
    }
}

// Two things end the calm: an enemy the soldier is aware of, or its group's alarm. A locked AI
// ignores both, and while it is aware of an enemy it does not change to following either.
void CAIComponent::UpdateCalm() {
    const CAwarenessComponent* awareness = MindAwarenessOf(*m_owner);
    if (awareness == nullptr || !awareness->HasAwareTarget()) {
        if (IsFollowing()) {
            SetState(STATE_FOLLOW);
        }
    } else if (!m_lockAI) {
        BecomeAlerted();
        return;
    }
    // The group's alarm: its objective runs and one of its kill targets lives.
    const CAIGroup* group = m_owner->GetEnemyGroup();
    // The state is tested again because the branch above may just have changed it to following,
    // which the group's alarm must not override.
    if (group != nullptr && group->HasLiveKillTarget() && !m_lockAI &&
        (m_state == STATE_IDLE || m_state == STATE_PATROL)) {
        BecomeAlerted();
    }
}

// Decides within one call: it leaves for combat when a target is found, otherwise it calms down.
// Combat comes back here through m_reevaluate whenever the target is to be chosen anew.
void CAIComponent::UpdateAlerted() {
    // Each choice starts a fresh hold, which UpdateCombat counts down before it asks for the next
    // one.
    m_targetHold = kTargetHoldMs;
    CNPCComponent& npc = *MindNpcOf(*m_owner);
    CAwarenessComponent* awareness = MindAwarenessOf(*m_owner);
    if (awareness == nullptr) {
        CalmDown();
        return;
    }
    // SelectTarget leaves its choice in the awareness, where GetTarget reads it back. The result
    // tells only whether the choice was forced.
    const bool forced =
        awareness->SelectTarget(npc.GetRequestedTarget(), m_owner->GetEnemyGroup(), npc.GetEngageRange());
    CGameObject* chosen = awareness->GetTarget();
    if (!forced) {
        // Passed on even when null, so that the NPC drops its old target before the soldier calms
        // down.
        npc.ChangeTarget(chosen);
        if (chosen == nullptr) {
            CalmDown();
            return;
        }
        SetState(STATE_COMBAT);
        awareness->SetAlertState(true, true, chosen);
        return;
    }
    // A locked or requested target: the soldier stops where it is to turn to it.
    if (chosen != npc.GetTarget()) {
        // The comparison has to come before ChangeTarget, which would make both targets equal. A
        // forced target that is already the current one does not interrupt the movement.
        npc.StopMoving();
    }
    npc.ChangeTarget(chosen);
    awareness->SetAlertState(true, true, chosen);
    SetState(STATE_COMBAT);
}

void CAIComponent::UpdateCombat(int elapsedMs) {
    // A locked mind stops fighting: a follower goes back to following, any other soldier to idle.
    if (m_lockAI) {
        CalmDown();
        return;
    }
    // A hold that has run out only asks for a new choice. ReevaluateIfAsked grants it in a later
    // update, when the soldier is between two steps; until then the hold stays at or below 0 and
    // the request is repeated.
    m_targetHold -= elapsedMs;
    if (m_targetHold <= 0) {
        m_reevaluate = true;
    }
    RunAttackBehavior(elapsedMs);
}

// Neither the lock nor the target hold is looked at here, so both take effect only after close
// combat.
void CAIComponent::UpdateCloseCombat(int elapsedMs) {
    RunAttackBehavior(elapsedMs);
}

// An enemy comes first, then a posture left over from a fight, and only then the player. Follow
// steps are tried at intervals, not at every update.
void CAIComponent::UpdateFollow(int elapsedMs) {
    CNPCComponent& npc = *MindNpcOf(*m_owner);
    const CAwarenessComponent* awareness = MindAwarenessOf(*m_owner);
    if (awareness != nullptr && awareness->HasAwareTarget() && !m_lockAI) {
        BecomeAlerted();
        return;
    }
    const int32_t posture = npc.GetPosture();
    // While the soldier is crouched or in cover the attack behaviour stays in charge, and no
    // follow step is given until the posture has changed.
    if (posture == CNPCComponent::POSTURE_CROUCH || posture == CNPCComponent::POSTURE_COVER ||
        posture == CNPCComponent::POSTURE_COVER_FIRE || posture == CNPCComponent::POSTURE_HIGH_COVER) {
        RunAttackBehavior(elapsedMs);
        return;
    }
    const CGameObject* player = m_followedPlayer.Get();
    if (player == nullptr || !m_followMode) {
        SetState(STATE_IDLE);
        return;
    }
    // A timer at 0 or above is still running. Only a run to a waypoint may be replaced by a new
    // follow step; another action has to finish first.
    if ((npc.GetFlags() & CNPCComponent::FLAG_IMMOBILE) != 0 || npc.GetTimer(kFollowTimer) >= 0.0f ||
        !(npc.GetActionCount() == 0 || npc.GetCurrentActionType() == NPCAction::TYPE_RUN_TO_WAYPOINT) ||
        !npc.IsFreeForNewOrder() || npc.IsReloadingForPosture()) {
        return;
    }
    // Restarted before the distance test, so a soldier already near enough, or one that finds no
    // spot, also waits before it looks again.
    npc.SetTimer(kFollowTimer, static_cast<float>(RandomRange(500, 700)));
    const CComponentAI* data = GetAIData();
    const float distance = data != nullptr ? data->followDistance : 0.0f;
    const vantor::core::vector3df away = m_owner->GetPosition() - player->GetPosition();
    // Squares are compared to save the root: with a follow distance of 5, a player 3 and 4 away on
    // two axes gives 25 <= 25, and the soldier stays.
    if (away.getLengthSQ() <= distance * distance) {
        return;
    }
    // Round the player from where the soldier stands: a, a - 10, a + 10, a - 20, ...
    const float heading = std::atan2(away.X, away.Y) * 57.29578f;
    // The plus side tries offsets 0 to 170 and the minus side 10 to 180, which makes 36
    // directions, once round the circle without a repeat. The first that works ends the search.
    for (int step = 0; step < 18; ++step) {
        if (TryFollowPosition(heading + 10.0f * static_cast<float>(step)) ||
            TryFollowPosition(heading - 10.0f * static_cast<float>(step + 1))) {
            return;
        }
    }
}

// Tries one spot beside the player and sends the soldier there if it passes. Nothing is changed
// before the last test, so a failed try leaves the old quadrant and the old run as they were.
bool CAIComponent::TryFollowPosition(float degrees) {
    CGameObject* player = m_followedPlayer.Get();
    CNPCComponent* npc = MindNpcOf(*m_owner);
    const CComponentAI* data = GetAIData();
    if (player == nullptr || npc == nullptr || data == nullptr) {
        return false;
    }
    // The angle is brought to -180 to 180, then shifted and cut into quarters: 270 becomes -90,
    // then 90, which is quadrant 1. Exactly 180 would give 4, so the result is held to 3.
    float angle = std::remainder(degrees, 360.0f);
    const int32_t quadrant = std::min(static_cast<int32_t>(angle + 180.0f) / 90, 3);
    // A quadrant the soldier itself holds counts as free, otherwise it could not move within it.
    if (!player->IsFollowQuadrantFree(quadrant) && m_followQuadrant != quadrant) {
        return false;
    }
    const float radians = angle * 0.017453292f;
    // The spot lies inside the follow distance, so on arrival the distance test in UpdateFollow is
    // met: a distance of 5 puts it 4 from the player.
    const float reach = 0.8f * data->followDistance;
    // The signs cancel out to (sin, cos), the reverse of atan2(X, Y): 90 degrees points along +X,
    // 0 along +Y.
    vantor::core::vector3df point =
        player->GetPosition() + vantor::core::vector3df(-std::sin(-radians), std::cos(-radians), 0.0f) * reach;
    CZone* zone = player->GetZone();
    auto* navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    if (navigation != nullptr && GroundNavigationComponent::ZoneHasNavMesh(zone) &&
        !navigation->ProjectOnNavMesh(point, point)) {
        return false;
    }
    // Still in the quadrant once on the mesh, and free of other soldiers.
    const vantor::core::vector3df offset = point - player->GetPosition();
    // atan2 already gives -180 to 180, so this angle needs no wrapping before it is cut into
    // quarters.
    const float projected = std::atan2(offset.X, offset.Y) * 57.29578f;
    if (std::min(static_cast<int32_t>(projected + 180.0f) / 90, 3) != quadrant) {
        return false;
    }
    const CAIController* controller = GetAIController();
    if (controller != nullptr && !controller->IsPositionFree(m_owner, point)) {
        return false;
    }
    // Released before the new one is taken, so a soldier that stays in the same quadrant ends up
    // still holding it.
    if (m_followQuadrant >= 0) {
        player->ReleaseFollowQuadrant(m_followQuadrant);
    }
    player->TakeFollowQuadrant(quadrant);
    m_followQuadrant = quadrant;
    npc->ClearActions(false);
    npc->AddRunToPoint(point, zone, 0x800);
    return true;
}

void CAIComponent::OnSceneNodeLoaded() {
    const CComponentAI* data = GetAIData();
    if (data != nullptr && data->follower) {
        m_owner->SetKeepsZoneActive(true);
    }
    // A living enemy soldier counts among the level's active enemies while its node is loaded.
    CAIController* controller = GetAIController();
    // The team's high bit is a separate mark and is masked off, so marked and unmarked soldiers of
    // a team compare alike.
    if (controller != nullptr && MindNpcOf(*m_owner) != nullptr && !m_owner->IsDead() &&
        (m_owner->GetTeam() & 0x7F) != CAwarenessComponent::kPlayerTeam) {
        controller->AddActiveEnemy(m_owner);
    }
}

// Takes back what the soldier holds in shared records. The guns must be freed before the indexes
// are zeroed, since after that the waiting orders can no longer be found.
void CAIComponent::OnSceneNodeUnloaded() {
    FreeQueuedMachineGuns();
    m_readIndex = 0;
    m_writeIndex = 0;
    CNPCComponent* npc = MindNpcOf(*m_owner);
    // Only a run that belongs to an order in progress is stopped here.
    if (npc != nullptr && m_current.kind != 0 && npc->GetCurrentActionType() == NPCAction::TYPE_RUN_TO_WAYPOINT) {
        npc->ResetActions(true);
    }
    if (CAIController* controller = GetAIController()) {
        controller->ReleaseAttackSlot(m_owner);
        controller->RemoveActiveEnemy(m_owner);
    }
    m_owner->SetKeepsZoneActive(false);
}
