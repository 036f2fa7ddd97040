// The soldier's frame: the order of its passes, its behaviour states (one handler a frame, a reaction
// overriding them all), the pass that feeds the front queued action into the states, the timers and the death
// update that replaces everything once it dies.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Beyond this distance a player target adds no urgency; closer than 1 unit it is at its highest.
constexpr float kUrgencyRange = 20.0f;
constexpr float kUrgencyClose = 10.0f;

} // namespace

bool CNPCComponent::IsSessionClient() const {
    // Without a session this is false, so a single-player game runs the full logic just as a
    // server does.
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session != nullptr && !session->IsServer();
}

void CNPCComponent::SendNpcCommand(int32_t command, int32_t parameter, const vector3df& vector) {
    NPCCParams parameters;
    parameters.i1 = parameter;
    parameters.A = vector;
    SendNpcCommand(command, parameters);
}

void CNPCComponent::SendNpcCommand(int32_t command, const NPCCParams& parameters) {
    GameMpManager* manager = GameMpManager::Get();
    if (manager == nullptr || !manager->IsNetworkedNpc(m_owner)) {
        return;
    }
    // The parameters are stored in the manager before the command is added; the command itself
    // carries only the owner and the number.
    manager->GetPendingNpcParameters() = parameters;
    manager->AddNPCCommand(m_owner, command, 0);
    // Remembered only for commands that were really handed on; StopMoving reads it to avoid
    // sending the same stop twice in a row.
    m_lastNetCommand = command;
}

void CNPCComponent::ReplicateState(int32_t layer, int32_t row, int32_t flags) {
    GameMpManager* manager = GameMpManager::Get();
    // Negative layers and rows are dropped here, so callers can pass on the row of an animation
    // the set may lack.
    if (manager == nullptr || IsSessionClient() || !manager->IsNetworkedNpc(m_owner) || layer < 0 || row < 0) {
        return;
    }
    manager->AddNPCSetStateCommand(m_owner, layer, row, flags);
}

// --- The frame -------------------------------------------------------------------------------------------

void CNPCComponent::Update(int elapsedMs) {
    if (IsSessionClient()) {
        // The server's state arrives by replication.
        return;
    }
    // Tested before IsDead, because a death this component handles must keep advancing through
    // UpdateDeath although its owner is already dead.
    if (m_deathState != DEATH_ALIVE) {
        UpdateDeath(elapsedMs);
        return;
    }
    if (m_owner->IsDead()) {
        // A death this NPC did not hear (an object read back dead from a checkpoint): nothing of its life goes on.
        StopBehaviorScript();
        UpdateCloak(elapsedMs);
        return;
    }
    if (m_navigation != nullptr) {
        // The passes below may lower them for this frame.
        m_navigation->SetRootMotionAxisScale({1.0f, 1.0f, 1.0f});
    }
    // Rebuilt every frame, so urgency falls back to 1 as soon as there is no player target or the
    // NPC is passive.
    m_urgency = 1.0f;
    const CGameObject* target = GetTarget();
    if (target != nullptr && target->IsPlayer() && (m_flags & FLAG_PASSIVE) == 0) {
        const float distance = target->GetPosition().getDistanceFrom(m_owner->GetPosition());
        if (distance < 1.0f) {
            m_urgency = kUrgencyClose;
        } else if (distance < kUrgencyRange) {
            // Linear between the two ends: 10 at distance 1, 1 at distance 20. At 10.5 it is 9.5 *
            // 9 / 19 + 1 = 5.5.
            m_urgency = (kUrgencyRange - distance) * 9.0f / 19.0f + 1.0f;
        }
    }
    // Dead references go.
    if (const CGameObject* spawned = m_spawnedObject.Get(); spawned != nullptr && spawned->IsDead()) {
        m_spawnedObject = ObjectHandle{};
    }
    if (const CGameObject* requested = m_requestedTarget.Get(); requested != nullptr && requested->IsDead()) {
        m_requestedTarget = ObjectHandle{};
    }
    if (target != nullptr && (target->IsDead() || !target->IsActive())) {
        // The local pointer still refers to the old target; the passes below ask GetTarget again
        // and so see the change.
        m_target = ObjectHandle{};
    }
    // These three run even while the NPC is suspended or linked, unlike the behaviour passes that
    // follow.
    UpdateSuperSpeedDash(elapsedMs);
    UpdateSplit(elapsedMs);
    UpdateLevitation(elapsedMs);
    // Suspended (ragdoll, getting up) or riding another object: the behaviour stays as it is.
    if ((m_flags & FLAG_SUSPENDED) == 0 && !IsLinked()) {
        UpdateBehaviorScript();
        // Run before the behaviour so that a new front action has already set its state when the
        // handler is called.
        UpdateActionQueue();
        UpdateBehavior(elapsedMs);
        // Run again so that an action the handler has just finished is removed, and the next one
        // sets its state, within the same frame.
        UpdateActionQueue();
    }
    UpdateMode(elapsedMs);
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        CGameObject* weapon = GetWeapon(i);
        auto* behaviour = weapon != nullptr
                              ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                              : nullptr;
        if (behaviour == nullptr || m_npcClass != 3 || GetTarget() == nullptr) {
            continue;
        }
        // A laser soldier calls out once when it loses sight of its target.
        const bool visible = IsTargetVisible();
        // The last visibility is kept on the weapon, so the bark comes only on the change from
        // seen to unseen and not on each frame out of sight.
        if (!visible && behaviour->RemembersTargetVisible()) {
            SendBark(BARK_LOST_SIGHT);
        }
        behaviour->SetRemembersTargetVisible(visible);
    }
    UpdateTimers(elapsedMs);
    UpdateAiming(elapsedMs);
    UpdateCloak(elapsedMs);
}

bool CNPCComponent::IsTargetVisible() const {
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    return awareness != nullptr && GetTarget() != nullptr && awareness->IsTargetVisible();
}

// --- States ----------------------------------------------------------------------------------------------

bool CNPCComponent::SetBehaviorState(int32_t state) {
    // Asking for the current state changes nothing and returns false; in particular m_stateEntered
    // stays set, so the handler's entry part does not run again.
    if (IsSessionClient() || state == m_behaviorState) {
        return false;
    }
    m_behaviorState = state;
    // Makes the idle and engage handlers run their one-time entry part on their next call.
    m_stateEntered = false;
    // Relies on the numeric order of the states: those above STATE_ENGAGE lower the weapon. A
    // state added to the enumeration falls on one side or the other by its value.
    if (state > STATE_ENGAGE) {
        if (CNPCWeaponComponent* weapon = GetCurrentWeapon()) {
            weapon->SetAiming(false);
        }
        // The peers are told only if aiming was on for them, and the mark is cleared so the
        // message goes out once.
        if (m_netAiming != 0) {
            SendNpcCommand(kNpcCommandAiming, 0, {});
            m_netAiming = 0;
        }
    }
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        // While running, jumping or in a full-body transition the time its targets were seen does not decay.
        awareness->SetKeepTimeSeen(state == STATE_RUN_TO_WAYPOINT || state == STATE_JUMP_TO_WAYPOINT ||
                                   state == STATE_FULL_BODY_TRANSITION ||
                                   state == STATE_FULL_BODY_TRANSITION_WITH_DESTINATION);
    }
    SendNpcCommand(kNpcCommandBehaviorState, state, {});
    return true;
}

void CNPCComponent::StopMoving() {
    if (IsSessionClient()) {
        return;
    }
    m_moveTarget = m_owner->GetPosition();
    SetBehaviorState(FreeState());
    if (m_navigation != nullptr) {
        m_navigation->Stop();
    }
    // Repeated stops in a row send one command. A state change just above sends its own command
    // and replaces the remembered one, so the stop goes out again after it.
    if (m_lastNetCommand != kNpcCommandStop) {
        SendNpcCommand(kNpcCommandStop, 0, m_owner->GetPosition());
    }
}

void CNPCComponent::UpdateBehavior(int elapsedMs) {
    // While a reaction lasts, no state handler runs and UpdateActionQueue returns early too, so
    // the queued actions wait unchanged.
    if ((m_flags & FLAG_REACTION) != 0) {
        UpdateReaction();
        return;
    }
    switch (m_behaviorState) {
    case STATE_IDLE:
        UpdateIdle();
        break;
    case STATE_ENGAGE:
        UpdateEngage();
        break;
    case STATE_TURN:
    case STATE_RUN_TO_WAYPOINT:
    case STATE_STRAFE_TO_WAYPOINT:
    case STATE_JUMP_TO_WAYPOINT:
    case STATE_FULL_BODY_TRANSITION:
    case STATE_FULL_BODY_TRANSITION_WITH_DESTINATION:
    case STATE_SUPER_SPEED:
    case STATE_TELEPORT:
        // These states share one path: the front action does the work, and the state only says
        // which kind it is. With no current action nothing runs.
        if (m_currentAction >= 0) {
            RunAction(m_actionPool[static_cast<size_t>(m_currentAction)], elapsedMs);
        }
        break;
    case STATE_ROLL:
        UpdateRoll();
        break;
    default:
        // The states other operations hold and leave.
        break;
    }
}

// The queue holds indices into m_actionPool. This pass removes a finished front action and turns a
// fresh one into a behaviour state; carrying it out is left to RunAction.
void CNPCComponent::UpdateActionQueue() {
    if ((m_flags & FLAG_REACTION) != 0) {
        return;
    }
    if (!IsActionPending()) {
        m_currentAction = -1;
        return;
    }
    m_currentAction = m_actionQueue[0];
    NPCAction* action = &m_actionPool[static_cast<size_t>(m_currentAction)];
    // At most one finished action is removed per call. A failed one is dropped like a finished
    // one, so the actions behind it still get their turn.
    if (action->status == NPCAction::STATUS_DONE || action->status == NPCAction::STATUS_FAILED) {
        RemoveFront();
        if (!IsActionPending()) {
            m_currentAction = -1;
            SetBehaviorState(FreeState());
            return;
        }
        m_currentAction = m_actionQueue[0];
        // Fetched again because the front index now names another slot of the pool.
        action = &m_actionPool[static_cast<size_t>(m_currentAction)];
    }
    // An action under way or held does not set its state again; only a new one or one marked for
    // restart goes on.
    if (action->status != NPCAction::STATUS_NEW && action->status != NPCAction::STATUS_RESTART) {
        return;
    }
    switch (action->type) {
    case NPCAction::TYPE_TURN:
        SetBehaviorState(STATE_TURN);
        break;
    case NPCAction::TYPE_RUN_TO_WAYPOINT:
        SetBehaviorState((action->flags & NPCAction::FLAG_STRAFE) != 0 ? STATE_STRAFE_TO_WAYPOINT
                                                                       : STATE_RUN_TO_WAYPOINT);
        break;
    case NPCAction::TYPE_JUMP_TO_WAYPOINT:
        SetBehaviorState(STATE_JUMP_TO_WAYPOINT);
        break;
    case NPCAction::TYPE_FULL_BODY_TRANSITION:
        SetBehaviorState(STATE_FULL_BODY_TRANSITION);
        break;
    case NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION:
        SetBehaviorState(STATE_FULL_BODY_TRANSITION_WITH_DESTINATION);
        break;
    case NPCAction::TYPE_SUPER_SPEED:
        SetBehaviorState(STATE_SUPER_SPEED);
        break;
    case NPCAction::TYPE_TELEPORT:
        SetBehaviorState(STATE_TELEPORT);
        break;
    case NPCAction::TYPE_AUTO_DISABLE:
        // The NPC has walked off: it leaves the fight and the level's update.
        if (CAIController* ai = GetAIController()) {
            // Both are given up before the owner is switched off, so that an inactive NPC neither
            // keeps an attack slot nor counts among the active enemies.
            ai->ReleaseAttackSlot(m_owner);
            ai->RemoveActiveEnemy(m_owner);
        }
        m_owner->SetKeepsZoneActive(false);
        m_owner->SetActive(false);
        break;
    default:
        break;
    }
}

void CNPCComponent::UpdateIdle() {
    if (!m_stateEntered) {
        if (m_navigation != nullptr && m_navigation->IsMoving()) {
            StopMoving();
        }
        if (m_coverState == POSTURE_STAND) {
            // A requested idle row is used for one entry only; clearing it brings the normal idle
            // back the next time.
            const int32_t row = m_pendingIdleAnim >= 0 ? m_pendingIdleAnim : AnimRow(NPCAnim::Idle);
            m_pendingIdleAnim = -1;
            PlayFullBody(row, -1, 1);
        }
        m_stateEntered = true;
    }
    // Checked on each call, not just on entry, so a target found while idling leads to engagement
    // in the same frame.
    if (GetTarget() != nullptr) {
        SetBehaviorState(STATE_ENGAGE);
    }
}

void CNPCComponent::UpdateEngage() {
    if (!m_stateEntered) {
        // Engaging drops whatever was queued before, even earlier this frame.
        m_actionSlotsUsed = 0;
        // The pool count, the queue length and the current index are reset together; a current
        // index left behind would point at a slot that may be reused.
        m_queueLength = 0;
        m_currentAction = -1;
        StopMoving();
        if (m_coverState == POSTURE_STAND) {
            EndFullBody();
        }
        m_stateEntered = true;
    }
    CGameObject* target = GetTarget();
    if (m_coverState == POSTURE_STAND && !IsActionPending()) {
        const NPCAnimationLayers& layers = m_anims.Layers();
        const CStatesSetComponent* states = States();
        if (states != nullptr && layers.transAnimRoot >= 0 && layers.transLowerBody >= 0) {
            // Turned in steps by the turn rows, only while standing on locomotion.
            const bool moveSelectOff =
                layers.transMoveSelect < 0 || states->GetTransitionProgress(layers.transMoveSelect) == 0.0f;
            // Both root blends must be at exactly 0 and the lower body at exactly 1, so a turn
            // does not start in the middle of a blend. Once a turn is queued the handler leaves,
            // and the queue pass then switches the state.
            if (states->GetTransitionProgress(layers.transAnimRoot) == 0.0f && moveSelectOff &&
                states->GetTransitionProgress(layers.transLowerBody) == 1.0f && AddTurnToTarget()) {
                return;
            }
        } else if (target != nullptr && m_navigation != nullptr) {
            // Sets without the two transition layers have no stepped turns, so the navigation
            // turns the body instead.
            m_navigation->FacePoint(target->GetPosition(), true, true);
        }
    }
    if (target == nullptr) {
        SetBehaviorState(STATE_IDLE);
    }
}

void CNPCComponent::UpdateReaction() {
    const CStatesSetComponent* states = States();
    // The reaction lasts as long as its row is still the current one on the layer. When the row
    // ends, another replaces it, or there is no states set, the normal behaviour takes over again.
    if (states != nullptr && m_layerNonInterruptible >= 0 &&
        states->GetCurrentState(m_layerNonInterruptible) == m_reactionAnim) {
        return;
    }
    // Cleared first, which lets the queue and the state handlers run again from the next pass on.
    m_flags &= ~static_cast<uint32_t>(FLAG_REACTION);
    StopMoving();
    if (m_coverState == POSTURE_STAND) {
        RestoreUpperBodyIdle();
        ResetTransitions(1);
    }
}

// --- Death -----------------------------------------------------------------------------------------------

void CNPCComponent::UpdateDeath(int elapsedMs) {
    UpdateCloak(elapsedMs);
    auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    // The stages go from dying to fading to gone. Once gone, neither branch applies and only the
    // cloak is still updated.
    if (m_deathState == DEATH_DYING) {
        const CStatesSetComponent* states = States();
        // A death clip of the health runs to its end first; the kill then finds the death under way.
        const bool clipPlays = health != nullptr && health->GetState() == CHealthComponent::STATE_DYING;
        if (!clipPlays && (states == nullptr || states->GetCurrentState(0) >= 0)) {
            // Without a health component there is no kill and no fade to wait for, so the body is
            // hidden at once.
            if (health == nullptr) {
                m_owner->SetNodeVisible(false);
                m_deathState = DEATH_GONE;
                return;
            }
            // Set first: the kill may send the body back to its pool, which resets this component.
            m_deathState = DEATH_FADING;
            health->Kill();
            return;
        }
        // While the kill is still waiting, the body is put back onto the navigation mesh each
        // frame. Immobile NPCs and those without a zone are left in place, and so is a body for
        // which no mesh point is found.
        if (m_owner->GetZone() != nullptr && (m_flags & FLAG_IMMOBILE) == 0 && m_navigation != nullptr) {
            vector3df onMesh;
            if (m_navigation->ProjectOnNavMesh(m_owner->GetPosition(), onMesh)) {
                m_owner->SetPosition(onMesh);
            }
        }
    } else if (m_deathState == DEATH_FADING) {
        // Also ends the fade when the health component is missing, since nothing would then report
        // it done.
        if (health == nullptr || health->IsDeathFadeDone()) {
            m_owner->SetNodeVisible(false);
            m_deathState = DEATH_GONE;
        }
    }
}
