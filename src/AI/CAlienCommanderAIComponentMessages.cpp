// The alien commander's messages: its death and the end of its dying states, navigation stops and jump links,
// the game events of its state table, hits, the ends of its states (where it decides again, chains attacks or
// cloaks when hurt), queued script commands, alerts, and its activation and visibility.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerCaughtComponent.h"
#include "Player/TDamageInfo.h"

namespace {

// The messages it hears.
enum ECommanderMessage : int {
    // These numbers are matched against what the senders pass to OnMessage, so they cannot be
    // changed here alone.
    kCommanderNavigationStopped = 5,
    kCommanderLinkReached = 7,
    kCommanderTrackEvent = 9,
    kCommanderHit = 11,
    kCommanderHitReaction = 13,
    kCommanderDied = 14,
    kCommanderStateEnded = 17,
    kCommanderScriptCommand = 18,
    kCommanderAlerted = 20,
    kCommanderNodeLoaded = 24,
    kCommanderNodeUnloaded = 25,
    kCommanderVisibility = 27,
};
// The cell link type of a jump.
constexpr uint8_t kCommanderJumpLink = 1;

} // namespace

// Sorts each message by the commander's condition first: an inert one hears nothing, a dead one
// hears only what OnDeadMessage handles, and the rest goes through the switch. The type behind
// parameter depends on the message, so each case casts it for itself.
void CAlienCommanderAIComponent::OnMessage(int message, void* parameter) {
    if (m_inert) {
        return;
    }
    if (m_health->IsDead()) {
        OnDeadMessage(message);
        return;
    }
    switch (message) {
    case kCommanderNavigationStopped:
        // Script commands come before the commander's own behaviour; idle follows only when the
        // queue took nothing.
        if (!ProcessScriptQueue()) {
            Enter(ST_IDLE);
        }
        break;
    case kCommanderLinkReached:
        OnLinkReached(parameter);
        break;
    case kCommanderTrackEvent:
        if (parameter != nullptr) {
            OnGameEvent(static_cast<const CStatesSetComponent::STrackEvent*>(parameter)->id);
        }
        break;
    case kCommanderHit:
        OnHit();
        break;
    case kCommanderHitReaction:
        m_awareness->SetAlertState(true, true, GetTarget());
        // Only these three melee states are broken off by the reaction; in other states the
        // message does no more than raise the alert.
        if (IsInState(ST_ATTACK_MELEE_TO_IDLE) || IsInState(ST_MELEE_BLOCKED) || IsInState(ST_HOLD_MC)) {
            Enter(ST_MELEE_HIT);
        }
        break;
    case kCommanderStateEnded:
        // A missing parameter counts as layer 0. Ends on other layers are ignored, since the
        // decisions follow the state of layer 0 alone.
        if (parameter == nullptr || static_cast<const CStatesSetComponent::SStateEnd*>(parameter)->layer == 0) {
            OnStateEnded();
        }
        break;
    case kCommanderScriptCommand:
        if (parameter != nullptr) {
            const auto* command = static_cast<const SScriptCommand*>(parameter);
            // Only queued here: the command runs when ProcessScriptQueue is next called, after a
            // navigation stop, the end of a state or an alert in idle.
            m_scriptQueue.push_back({command->name, command->params});
        }
        break;
    case kCommanderAlerted:
        // An alert starts something only from idle, so it does not cut short an attack or a run in
        // progress.
        if (IsInState(ST_IDLE)) {
            ReleaseAttackSlot();
            if (!ProcessScriptQueue()) {
                Decide();
            }
        }
        break;
    case kCommanderNodeLoaded:
        if (m_owner->IsActive() && !m_owner->IsDead()) {
            if (CAIController* ai = GetAIController()) {
                ai->AddActiveEnemy(m_owner);
            }
            PlayTaunt();
        }
        break;
    case kCommanderNodeUnloaded:
        if (CAIController* ai = GetAIController()) {
            ai->RemoveActiveEnemy(m_owner);
        }
        break;
    case kCommanderVisibility:
        // Only a change to hidden matters: the slots go back so that others can use them, and the
        // spawned object is dealt with and forgotten.
        if (parameter != nullptr && !*static_cast<const bool*>(parameter)) {
            ReleaseAttackSlot();
            ReleaseMeleeSlot();
            if (CGameObject* spawned = m_spawnedObject.Get(); spawned != nullptr && !spawned->IsDead()) {
                TDamageInfo damage;
                damage.amount = 0.0f;
                damage.kind = 0;
                spawned->ApplyDamage(&damage, true, false);
            }
            m_spawnedObject.Reset();
        }
        break;
    default:
        break;
    }
}

// Death takes two steps: kCommanderDied gives back what the commander holds and starts a death
// state, and the end of that state calls Kill on the health component.
void CAlienCommanderAIComponent::OnDeadMessage(int message) {
    if (message == kCommanderDied) {
        ReturnFireTrail();
        ReleaseMeleeSlot();
        if (m_cloakState == CLOAK_INVISIBLE || m_cloakState == CLOAK_FADING_OUT) {
            StartDecloak();
        }
        // Must be tested before a death state is entered, because the answer depends on the
        // current state; a player still held is let go here.
        if (IsMeleeState()) {
            ReleaseGrabbedPlayer();
            Enter(ST_MELEE_DEATH);
        } else {
            Enter(ST_DEATH);
        }
        ReleaseAttackSlot();
        ReleaseMeleeSlot();
        ReleaseTentacle();
        if (CAIController* ai = GetAIController()) {
            ai->RemoveActiveEnemy(m_owner);
        }
        m_owner->SetAttachedNodesVisible(false);
    } else if (message == kCommanderStateEnded && (IsInState(ST_DEATH) || IsInState(ST_MELEE_DEATH))) {
        m_health->Kill();
    }
}

// Raises the alert, ends the fire trail and gives up the melee slot for any hit, then lets the
// current state decide whether the commander flinches.
void CAlienCommanderAIComponent::OnHit() {
    m_awareness->SetAlertState(true, true, GetTarget());
    ReturnFireTrail();
    ReleaseMeleeSlot();
    if (IsInState(ST_ATTACK_MELEE_TO_IDLE) || IsInState(ST_MELEE_BLOCKED) || IsInState(ST_HOLD_MC)) {
        Enter(ST_MELEE_HIT);
        return;
    }
    // Other melee, throw and jump states play on through the hit, so the attack slot, the tentacle
    // and the navigation are left alone.
    if (IsMeleeState() || IsThrowState() || IsJumpState()) {
        return;
    }
    ReleaseAttackSlot();
    ReleaseTentacle();
    // Comes before ST_HIT is entered: a navigation stop may return as a message whose handler
    // enters ST_IDLE, which would replace the hit state.
    m_navigation->Stop();
    Enter(ST_HIT);
}

// Turns a jump link met on a path into a real jump: the walk is stopped and ST_START_JUMP takes
// over, with the link's waypoint as landing point. Other link types, a missing zone or an unknown
// waypoint leave the walk as it is.
void CAlienCommanderAIComponent::OnLinkReached(const void* parameter) {
    if (parameter == nullptr) {
        return;
    }
    const auto& link = *static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
    CZone* zone = m_owner->GetZone();
    if (link.linkType != kCommanderJumpLink || zone == nullptr) {
        return;
    }
    // The jump point the link leads to.
    CWayPointObject* landing = zone->FindLinkWaypoint(link.linkData);
    if (landing == nullptr) {
        return;
    }
    m_navigation->Stop();
    Enter(ST_START_JUMP);
    SetJumpPoint(landing);
}

// Chooses what follows a finished state, in a fixed order: a script command, then the cloaked
// retreat when hurt, then a follow-up for the state that ended. The first two return early, so the
// later steps can count on neither having happened.
void CAlienCommanderAIComponent::OnStateEnded() {
    if (ProcessScriptQueue()) {
        return;
    }
    m_navigation->Stop();
    ReleaseMeleeSlot();
    const bool meleeOrLift = IsMeleeState() || IsInState(ST_THROW_START) || IsInState(ST_THROW_MOVE_OBJ) ||
                             IsInState(ST_THROW_OBJ) || IsInState(ST_START_JUMP) || IsInState(ST_JUMP);
    // The total damage must exceed the threshold, not just equal it, and the cloak must be fully
    // off, so a commander already cloaking does not begin again. The attack slot is given up
    // before the run, and the cloak starts only if the run did.
    if (!meleeOrLift && !m_config->stationary && m_cloakState == CLOAK_VISIBLE &&
        m_health->GetTotalDamage() > m_cloakTriggerThreshold) {
        ReleaseAttackSlot();
        if (RunToRandomPoint()) {
            StartCloak();
        }
        return;
    }
    if (IsInState(ST_HIT)) {
        // Passes the target's position on to the controller as the last sighting before deciding
        // again.
        if (CGameObject* target = GetTarget()) {
            if (CAIController* ai = GetAIController()) {
                ai->SetLastSighting(target->GetPosition(), m_owner, nullptr);
            }
        }
        Decide();
    } else if (IsInState(ST_REPEL) || IsInState(ST_REPEL_SWEEP) || IsInState(ST_START_FIRE_TRAIL) ||
               IsInState(ST_THROW_END)) {
        ReleaseAttackSlot();
        FaceLastKnownPosition();
        // Each chained attack halves the chance of another: from 60 it falls to 30, 15, 7, 3, 1
        // and 0. The first draw that fails restores the data's value and ends the chain with a
        // movement.
        if (RandomInt(100) < m_chainChance) {
            m_chainChance /= 2;
            Decide();
        } else {
            m_chainChance = m_commanderData->chainChance;
            ChooseMovement();
        }
    } else if (IsInState(ST_SEARCH_PLAYER)) {
        Decide();
    } else if (IsInState(ST_SIMPLE_MELEE)) {
        // StepBack falls back on Decide when no path leads behind the commander.
        StepBack();
    } else if (IsInState(ST_START_JUMP)) {
        TakeOff();
    }
    const int32_t attackMelee = m_rows[ST_ATTACK_MELEE];
    // When the attack melee state comes next on layer 0, the answers from the round before are
    // cleared, so the player has to resist anew. A negative row is not compared.
    if (attackMelee >= 0 && m_states->GetCurrentStateNext(0) == attackMelee) {
        m_playerResisted = false;
        m_blockRequest = false;
    }
}

// Runs the action for an event of the state table, so the timing of hits, bolts and grabs lies in
// that table and not in this code. An unknown id does nothing.
void CAlienCommanderAIComponent::OnGameEvent(int32_t id) {
    switch (id) {
    case EVENT_STRIKE_HIT:
        StrikeHit();
        break;
    case EVENT_STRIKE_PUSH:
        PushPlayer();
        break;
    case EVENT_KILL_SELF:
        KillSelf();
        break;
    case EVENT_HOLD_DAMAGE:
        DamageGrabbedPlayer();
        break;
    case EVENT_SPAWN:
        SpawnAtHand();
        break;
    case EVENT_SPREAD_BOLT:
        FireSpreadBolt();
        break;
    case EVENT_AIMED_BOLT:
        FireAimedBolt();
        break;
    case EVENT_GRAB:
        GrabPlayer();
        break;
    case EVENT_TENTACLE:
        StartTentacle();
        break;
    case EVENT_FIRE_TRAIL_ON:
        PlaceFireTrail();
        break;
    case EVENT_FIRE_TRAIL_OFF:
        ReturnFireTrail();
        break;
    case EVENT_BLOCK_SIGNAL:
        // The block reaches the player's caught component only if he resisted in this round and
        // that component is there.
        if (CPlayerCaughtComponent* caught = GetCaughtComponent(); caught != nullptr && m_playerResisted) {
            caught->Block(kBlockSignalMs);
        }
        break;
    case EVENT_BLOCK_REQUEST:
        // Only noted here, and only after the player resisted; GrabPlayer and a coming attack
        // melee state clear it again.
        if (m_playerResisted) {
            m_blockRequest = true;
        }
        break;
    default:
        break;
    }
}
