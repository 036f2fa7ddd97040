// What the cybertooth hears from its health (hits and death), its ragdoll and its clips, and how its recovery and
// death states end.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "bkf/DebugOutput.h"

#include <cstring>

namespace {

// Messages arrive in OnMessage, which hands them to one handler each; the handlers change the
// mode, the behaviour state and the action row being played. UpdateEndings closes the loop: it
// waits until no action row plays, then uses the mode to choose what follows a recovery, or kills
// the health after a death. A handler that enters the recover state therefore relies on its action
// row to hold that state open. Death sets the mode before the state, so a recovery that is still
// running ends in the death state.
constexpr int32_t kHurtFadeMs = 250;
// An alert keeps the target this long before the awareness chooses again.
constexpr int32_t kAlertedAwarenessMs = 10000;
// The navigation link that jumps from one waypoint to the next.
constexpr uint8_t kJumpLink = 1;

} // namespace

void CCybertoothAiComponent::OnMessage(int message, void* parameter) {
    if (m_inert) {
        return;
    }
    if (message == CStatesSetComponent::kMessageTrackEvent) {
        const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
        // A strike event from another layer than the current one is dropped, so a clip that no
        // longer leads cannot land a blow. The state then decides which attack the event belongs
        // to; in other states it does nothing.
        if (event != nullptr && event->id == kEventStrike && event->layer == m_layers.current) {
            if (m_state == STATE_BITE) {
                Bite();
            } else if (m_state == STATE_JUMP_ATTACK) {
                Strike();
            }
        }
        return;
    }
    switch (message) {
    case GroundNavigationComponent::kMessageStopped:
        // A stop that arrives in another state, such as a jump or a recovery, is ignored and
        // cannot replace that state.
        if (m_state == STATE_MOVE || m_state == STATE_CIRCLE) {
            OnNavigationStopped();
        }
        break;
    case GroundNavigationComponent::kMessageLinkReached:
        OnLinkReached(parameter);
        break;
    case CAwarenessComponent::kAlertMessage:
        // The alert carries the source's position only: the source is the target the awareness now holds.
        if ((m_mode == MODE_IDLE || m_mode == MODE_PATROL) && m_awareness->GetTarget() != nullptr) {
            m_awarenessTimer = kAlertedAwarenessMs;
            SetTarget(m_awareness->GetTarget());
            SetMode(MODE_CHASE);
        }
        break;
    case CAwarenessComponent::kTargetMessage:
        if (const auto* change = static_cast<const CAwarenessComponent::STargetChange*>(parameter)) {
            const CGameObject* target = m_target.Get();
            // Both sides of the change are compared with the held target. News about other objects
            // leaves the timer running, so a newcomer does not cut the present choice short.
            if (target != nullptr && (change->removed == target || change->added == target)) {
                // Its target came or went among the candidates: it looks again at once.
                m_awarenessTimer = 0;
            }
        }
        break;
    case SScriptCommand::kMessage:
        OnScriptCommand(static_cast<const SScriptCommand*>(parameter));
        break;
    case CHealthComponent::kMessageHit:
        OnHit(static_cast<const TDamageInfo*>(parameter));
        break;
    case CHealthComponent::kMessageDied:
        OnDeath(static_cast<const TDamageInfo*>(parameter));
        break;
    case CPhysicsRagdollComponent::kMessageStarted:
        // Only the state changes here, not the mode: a creature that is already dying still goes
        // from recover to death when the posture row ends.
        PlayActionState(m_rows[ROW_RAGDOLL_POSTURE], 0);
        SetBehaviourState(STATE_RECOVER);
        break;
    case CPhysicsRagdollComponent::kMessageGotUp:
        // The get-up row starts with a fade of 0, so the passage out of the ragdoll pose is left
        // to this blend.
        BlendOutOfRagdollPose();
        PlayActionState(m_rows[ROW_GET_UP_AFTER_REPEL], 0);
        SetBehaviourState(STATE_RECOVER);
        break;
    default:
        break;
    }
}

void CCybertoothAiComponent::OnScriptCommand(const SScriptCommand* command) {
    if (command == nullptr) {
        return;
    }
    if (command->name == "exit_area") {
        SetMode(MODE_EXIT);
    } else if (command->name == "run") {
        if (command->params.empty()) {
            bkf::Printf("cybertooth %d: \"run\" ignored, it names no waypoint", m_owner->GetId());
        } else {
            TakeRunOrder(command->params);
        }
    } else if (command->name == "jump_attack") {
        const CLevel* level = GetLevel();
        CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        // Both targets are stored before the mode and the state change, so the jump state finds
        // the player already in place when it is entered.
        SetTarget(player);
        m_jumpTarget = player != nullptr ? player->GetHandle() : ObjectHandle();
        SetMode(MODE_CHASE);
        SetBehaviourState(STATE_JUMP_ATTACK);
    } else if (command->name == "imobile") {
        // Held: every state that ends goes back to idle. Released: it looks round at once.
        if (!command->params.empty() && command->params[0].flag) {
            SetMode(MODE_IMMOBILE);
        } else {
            // A command without parameters lands here too: only an explicit true flag holds the
            // creature.
            SetMode(MODE_IDLE);
            m_awarenessTimer = 0;
        }
    }
}

void CCybertoothAiComponent::OnHit(const TDamageInfo* damage) {
    if (damage == nullptr) {
        return;
    }
    // The alert comes before the state test, so a hit during a jump or while dying still alerts
    // even though it plays no hurt row.
    AlertOnHit(*damage);
    // This is a range over the enum's order. A state inserted between these two would also stop
    // reacting to hits.
    if (m_state >= STATE_JUMP_TO_POINT && m_state <= STATE_DEATH) {
        return;
    }
    // The order must match the values of CreatureHurtForPart, which index the table unchecked: 0
    // is the body, 1 the front left leg, 2 the front right leg.
    static constexpr ERow kHurtRows[] = {ROW_HURT_BODY, ROW_HURT_FRONT_LEFT_LEG, ROW_HURT_FRONT_RIGHT_LEG};
    const ERow row = kHurtRows[CreatureHurtForPart(damage->hit.bodyIndex)];
    PlayActionState(m_rows[row], kHurtFadeMs);
    SetBehaviourState(STATE_RECOVER);
}

void CCybertoothAiComponent::OnDeath(const TDamageInfo* damage) {
    LeaveController();
    SetMode(MODE_DYING);
    // A missing record counts as an ordinary death.
    const int32_t kind = damage != nullptr ? damage->kind : -1;
    // The death state is put off: with the mode already dying, UpdateEndings turns recover into
    // death once no action row plays.
    if (kind == kKindRagdollDeath) {
        SetBehaviourState(STATE_RECOVER);
        return;
    }
    m_burning = kind == kKindFlames;
    SetBehaviourState(STATE_DEATH);
}

void CCybertoothAiComponent::UpdateEndings() {
    if (GetActionRow() != m_rows[ROW_NONE]) {
        return;
    }
    switch (m_state) {
    case STATE_RECOVER:
        if (m_mode == MODE_IMMOBILE) {
            SetBehaviourState(STATE_IDLE);
        } else if (m_mode == MODE_DYING) {
            // The attacks come first and in order: the jump is tried only if the bite state was
            // refused, and moving only if both were.
            SetBehaviourState(STATE_DEATH);
        } else if (!SetBehaviourState(STATE_BITE) && !TryJumpAttack()) {
            Enter({STATE_MOVE, STATE_CIRCLE, STATE_IDLE});
        }
        break;
    case STATE_DEATH:
        m_health->Kill();
        break;
    default:
        break;
    }
}

void CCybertoothAiComponent::OnLinkReached(const void* parameter) {
    const auto* link = static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
    if (link == nullptr || link->linkType != kJumpLink || link->linkData == nullptr) {
        return;
    }
    // The link's data begins with a waypoint id, copied out bytewise because the pointer promises
    // no alignment. The jump goes to the waypoint after the named one: if the id is 12 and
    // waypoint 12 leads to 13, the creature lands at 13. A missing zone, waypoint or successor
    // means no jump.
    int32_t id = 0;
    std::memcpy(&id, link->linkData, sizeof(id));
    const CZone* zone = m_owner->GetZone();
    const CWayPointObject* waypoint = zone != nullptr ? zone->FindWaypoint(id) : nullptr;
    const CWayPointObject* landing = waypoint != nullptr ? waypoint->GetNextWaypoint() : nullptr;
    if (landing == nullptr) {
        return;
    }
    JumpToPoint(landing->GetPosition());
}
