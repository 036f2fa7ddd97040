/*
 * Carries out a script's orders for one soldier, in the order they were queued. QueueCommand
 * appends an order, ProcessCommandQueue reports the running one as finished and waits until the
 * soldier is free, and StartNextCommand turns the next one into NPC actions. Progress is read from
 * the NPC itself, its pending actions, cover phase and mode, so an order that queues nothing
 * simply counts as done on the next pass. The component also registers the scripted attack
 * behaviours from its data and answers tuning values, with fallbacks when there is no data or
 * profile.
 */
#include "AI/CAIComponent.h"

#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CBehaviorTemplateTable.h"
#include "AI/CMachineGunAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentAI.h"
#include "Player/CHealthComponent.h"

#include <algorithm>
#include <string_view>

using vantor::core::vector3df;

namespace {

// Purpose of the runs, transitions and jumps that carry out a script's order.
constexpr int32_t kScriptOrderPurpose = 0x8000;
// Parameter of the teleports that carry out a script's order.
constexpr int32_t kScriptTeleport = 0x40000;

CNPCComponent* AiNpcOf(const CGameObject& object) {
    return static_cast<CNPCComponent*>(object.GetComponent(COMPONENT_NPC));
}

} // namespace

CAIComponent::CAIComponent(CGameObject* owner) : IComponent(owner) {
    // Only components already on the owner are found here, so the awareness and the health must
    // exist first for this one to hear from them.
    if (auto* awareness = static_cast<CAwarenessComponent*>(owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->GetAlertListeners().Add(this);
        awareness->GetTargetListeners().Add(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    m_owner->AddMessageListener(this);
    m_postureChoice.Init(6, true);
    for (int32_t value = 0; value < 6; ++value) {
        m_postureChoice.Add(value);
    }
    m_sideChoice.Init(2, true);
    m_sideChoice.Add(0);
    m_sideChoice.Add(1);
}

CAIComponent::~CAIComponent() {
    // Asked again: the awareness and the health may have gone before this component.
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->GetAlertListeners().Remove(this);
        awareness->GetTargetListeners().Remove(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    m_owner->RemoveMessageListener(this);
}

bool CAIComponent::QueueCommand(const SCommand& command) {
    // The queue does not wrap around: slots of orders already started stay used until both indices
    // return to 0, once the queue has run dry or is cancelled. Until then a full queue refuses new
    // orders, and the caller learns it from the false.
    if (m_writeIndex >= static_cast<int32_t>(kQueueSize)) {
        return false;
    }
    m_queue[m_writeIndex++] = command;
    return true;
}

// Covers only the orders not yet started, from the read index on, so that a dropped order does not
// leave its gun assigned to a user. The gun of the running order is not touched.
void CAIComponent::FreeQueuedMachineGuns() {
    for (int32_t index = m_readIndex; index < m_writeIndex; ++index) {
        if (m_queue[index].kind != KIND_MACHINE_GUN) {
            continue;
        }
        CGameObject* gun = m_queue[index].object.Get();
        auto* gunAi = gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI))
                                     : nullptr;
        if (gunAi != nullptr) {
            gunAi->SetUser(nullptr);
        }
    }
}

void CAIComponent::CancelAllCommands(bool force) {
    // Must come before the indices are reset, since they mark which orders are still waiting.
    FreeQueuedMachineGuns();
    m_readIndex = 0;
    m_writeIndex = 0;
    CNPCComponent* npc = AiNpcOf(*m_owner);
    // Without force only a run to a waypoint is broken off; another action of the running order
    // plays to its end. The running order is not cleared here, so the next pass that finds the
    // soldier done still reports it as finished.
    if (m_current.kind != 0 && npc != nullptr &&
        (force || npc->GetCurrentActionType() == NPCAction::TYPE_RUN_TO_WAYPOINT)) {
        npc->ResetActions(true);
    }
}

void CAIComponent::LockAggressiveness(float value) {
    // A value outside the range is pulled to its edge, so 130 is stored as 100.
    m_aggressiveness = std::clamp(value, 0.0f, 100.0f);
    m_aggressivenessLocked = true;
}

CAttackBehaviours& CAIComponent::GetAttackBehaviours() {
    // Built on the first request; later calls return the same object.
    if (!m_attackBehaviours) {
        m_attackBehaviours = std::make_unique<CAttackBehaviours>(*this);
    }
    return *m_attackBehaviours;
}

// Moves the queue on by at most one order per call. The owner must have an NPC component, since it
// is used without a check.
void CAIComponent::ProcessCommandQueue() {
    CNPCComponent& npc = *AiNpcOf(*m_owner);
    const int32_t posture = npc.GetPosture();
    // A patrol walk does not hold the orders back: they go in front of it, and it resumes after them.
    const NPCAction* front = npc.GetQueuedAction(0);
    const bool patrolInFront = front != nullptr && front->type == NPCAction::TYPE_RUN_TO_WAYPOINT &&
                               front->param == kPatrolPurpose && front->patrolPoint >= 0;
    // While the soldier is busy nothing is reported or started. In low cover phases 0 and 1 let
    // the queue go on and later ones hold it; in high cover any phase but 0 holds it.
    if ((npc.IsActionPending() && !patrolInFront) ||
        (posture == CNPCComponent::POSTURE_HIGH_COVER && GetHighCoverPhase() != 0) ||
        ((posture == CNPCComponent::POSTURE_COVER || posture == CNPCComponent::POSTURE_COVER_FIRE) &&
         GetLowCoverPhase() > 1)) {
        return;
    }
    // A throw lasts as long as the NPC's throw mode, which its actions do not show.
    if (m_current.kind == KIND_THROW_OBJECT && npc.GetMode() == CNPCComponent::MODE_THROW) {
        return;
    }
    // Getting this far with an order still set means that its actions have ended. Kind 0 stands
    // for no order.
    if (m_current.kind != 0) {
        EvNpcCmdFinished finished;
        finished.actorId = m_owner->GetId();
        finished.command = m_currentId;
        // The flag is 1 when no further order waits. With three orders queued, the first two
        // report 0 and the third 1, provided none is added meanwhile.
        finished.flag = m_readIndex >= m_writeIndex ? 1 : 0;
        if (GlobalEventManager* events = GlobalEventManager::Get()) {
            events->PostEvent(finished);
        }
        // Cleared even if the next order has to wait below, so the same order is not reported
        // twice.
        m_current = SCommand{};
        m_currentId = -1;
    }
    if (m_readIndex >= m_writeIndex) {
        // All orders have been started and the last one is done, so the whole queue can be filled
        // again from the front.
        m_readIndex = 0;
        m_writeIndex = 0;
        return;
    }
    if (!npc.IsFreeForNewOrder() || npc.IsReloadingForPosture()) {
        return;
    }
    // Against the player's team the soldier finishes the attack it holds a slot for first.
    const CGameObject* target = npc.GetTarget();
    const CAIController* controller = GetAIController();
    // The mask drops the bit 0x80, so teams 1 and 0x81 both match. The order stays in the queue
    // and is tried again on the next pass.
    if (target != nullptr && (target->GetTeam() & 0x7F) == 1 && controller != nullptr &&
        controller->HasAttackSlot(m_owner)) {
        return;
    }
    StartNextCommand(npc);
}

void CAIComponent::StartNextCommand(CNPCComponent& npc) {
    // The order is copied out and the read index moves on before anything is tried, so an order
    // that cannot be carried out is used up and not repeated.
    m_current = m_queue[m_readIndex++];
    m_currentId = m_current.id;
    const SCommand& order = m_current;
    const CWayPointObject* waypoint = order.waypoint.Get();
    CGameObject* object = order.object.Get();
    // An order whose waypoint or object has gone queues nothing and ends on the next pass.
    switch (order.kind) {
    case KIND_TAKE_COVER: {
        // The order's object supplies the zone in which the cover index is looked up. A cover held
        // by someone else makes the order end without a move.
        CZone* zone = object != nullptr ? object->GetZone() : nullptr;
        CCoverPoint* cover = zone != nullptr ? zone->FindCoverPoint(order.coverIndex, object) : nullptr;
        // The run (or, for a soldier that dashes to cover, the dash) and the way into the cover; one that runs
        // first leaves the posture it holds.
        if (cover != nullptr && (cover->GetOccupant() == nullptr || cover->GetOccupant() == m_owner) &&
            npc.TakeCover(cover) && !DashesToCover()) {
            npc.LeaveCoverPosture();
        }
        break;
    }
    case KIND_MACHINE_GUN:
        // Without a gun the soldier leaves the one it is on; a gun that has gone meanwhile is forgotten.
        if (order.object.IsNone() || object != nullptr) {
            npc.MountMachineGun(order.point, order.zone, object);
        }
        break;
    case KIND_MOVE_TO_OBJECT:
        if (object != nullptr) {
            // A node given with the order takes precedence over the object's own position as the
            // destination.
            const vector3df point = order.node ? order.node->getAbsolutePosition() : object->GetPosition();
            npc.AddRunToWaypoint(point, object->GetZone(), kScriptOrderPurpose, order.stateRow, vector3df());
            npc.LeaveCoverPosture();
        }
        break;
    case KIND_MOVE_TO_WAYPOINT:
        if (waypoint != nullptr) {
            npc.AddRunToWaypointObject(*waypoint, order.flag, kScriptOrderPurpose, order.stateRow);
            // The soldier leaves its cover posture only when there is a waypoint to go to; if the
            // waypoint has gone, it stays as it is.
            npc.LeaveCoverPosture();
        }
        break;
    case KIND_MOVE_TARGETED_TO_WAYPOINT:
        if (waypoint != nullptr) {
            npc.AddStrafeToWaypoint(*waypoint, order.flag, kScriptOrderPurpose);
            npc.LeaveCoverPosture();
        }
        break;
    case KIND_DO_ACTION:
        if (order.node) {
            const vantor::core::matrix4& transform = order.node->getAbsoluteTransformation();
            // Elements 4 to 6 of the node's transform are taken as the direction to face at the
            // destination.
            const vector3df facing(transform[4], transform[5], transform[6]);
            npc.AddFullBodyTransitionWithDestination(order.stateRow, 0, kScriptOrderPurpose,
                                                     order.node->getAbsolutePosition(), facing);
        } else {
            npc.AddFullBodyTransition(order.stateRow, 0, kScriptOrderPurpose);
        }
        npc.LeaveCoverPosture();
        break;
    case KIND_JUMP_TO_WAYPOINT:
        if (waypoint != nullptr) {
            npc.AddJumpToWaypoint(*waypoint, order.stateRow);
            npc.LeaveCoverPosture();
        }
        break;
    case KIND_THROW_OBJECT: {
        CGameObject* target = order.other.Get();
        if (object != nullptr && target != nullptr && !object->IsDead() && !target->IsDead()) {
            npc.StartThrow(object, target);
        }
        break;
    }
    case KIND_CROUCH:
        // A soldier crouched by a script stays down until it may attack (the crouched behaviour reads this). The
        // crouch and the way up are the posture's own transitions; a soldier in any other posture ignores it.
        if (order.flag && npc.GetPosture() == CNPCComponent::POSTURE_STAND) {
            npc.AddCrouchEnter();
            // Set only when the order itself brought the soldier down; one that was already
            // crouching is not marked.
            m_crouchedByOrder = true;
        } else if (!order.flag && npc.GetPosture() == CNPCComponent::POSTURE_CROUCH) {
            npc.AddCrouchExit();
            // The crouched behaviour is told and the attack slot is given back, so that a soldier
            // raised by order does not go on holding a slot that others could use and that would
            // hold back its own next order.
            GetAttackBehaviours().StandUpFromCrouch();
            if (CAIController* director = GetAIController()) {
                director->ReleaseAttackSlot(m_owner);
            }
            m_crouchedByOrder = false;
        }
        break;
    case KIND_TURN_TO_WAYPOINT:
        if (waypoint != nullptr) {
            npc.AddTurnToWaypoint(*waypoint);
        }
        break;
    case KIND_TELEPORT_TO_WAYPOINT:
        if (waypoint != nullptr) {
            npc.AddTeleportToWaypoint(*waypoint, kScriptTeleport);
        }
        break;
    case KIND_TELEPORT_TO_TARGET:
        npc.AddTeleport(kScriptTeleport);
        break;
    default:
        break;
    }
}

// --- Scripted attack behaviours --------------------------------------------------------------------------

const CComponentAI* CAIComponent::GetAIData() const { return ComponentDataCast<CComponentAI>(m_data); }

void CAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    // Registration reads the component's data, so it has to follow the base class's handling of
    // the stream.
    RegisterAttackBehaviors();
}

void CAIComponent::RegisterAttackBehaviors() {
    const CComponentAI* data = GetAIData();
    const CAIController* ai = GetAIController();
    CBehaviorTemplateTable* templates = ai != nullptr ? ai->GetBehaviorTemplates() : nullptr;
    // Without data, a controller or a template table nothing is registered, and nothing retries it
    // here.
    if (data == nullptr || templates == nullptr) {
        return;
    }
    // The table loads each text once per template (the chooser) or per name (a behaviour, id 1).
    const int32_t templateId = m_owner->GetTemplateId();
    templates->SetChooseAttack(std::string_view(data->chooserScript.c_str(), data->chooserScript.size()), templateId);
    for (size_t i = 0; i < data->attackBehaviors.size(); ++i) {
        const CContainerAttackBehavior& behavior = data->attackBehaviors[i];
        // The position in the data's list goes along as the behaviour's index, so reordering the
        // list changes the numbers that are registered.
        templates->AddBehavior(std::string_view(behavior.name.c_str(), behavior.name.size()), 1,
                               std::string_view(behavior.script.c_str(), behavior.script.size()), templateId,
                               static_cast<int32_t>(i));
    }
}

void CAIComponent::CollectCloseEnemies(std::vector<CGameObject*>& out) {
    // Emptied first, so a soldier without an awareness component answers with no enemies and not
    // with the caller's old list.
    out.clear();
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->CollectEnemiesWithin(kCloseRadius, out);
    }
}

int32_t CAIComponent::GetCoverTimeMin() const {
    const CComponentAI* data = GetAIData();
    return data != nullptr ? data->lowCoverPauseMin : 0;
}

int32_t CAIComponent::GetCoverTimeMax() const {
    const CComponentAI* data = GetAIData();
    // Without data the maximum is -1 and the minimum 0, a range with nothing in it, which callers
    // can tell from a real pause of 0.
    return data != nullptr ? data->lowCoverPauseMax : -1;
}

float CAIComponent::GetProfileAttackChance() const {
    const CContainerName* profile = GetProfile();
    // A soldier without a profile gets a chance of 0.
    return profile != nullptr ? profile->chooserValue : 0.0f;
}
