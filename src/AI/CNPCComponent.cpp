/*
 * Keeps an NPC's queue of actions and carries them out frame by frame, beside its cover posture
 * and its list of weapons. A builder takes a free slot in a fixed pool, fills it in and puts the
 * slot's number in the queue; a bit mask marks the taken slots, so pool, mask and queue have to
 * change together. RunAction hands an action to the handler for its type, which starts it on a new
 * or restart status, works on it over later frames and reports the end through the status. The
 * handlers share the owner's transform, the navigation component and the full-body animation
 * layer.
 */
#include "AI/CNPCComponent.h"

#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kNpcRadToDeg = 57.295776f;
// Squared distance under which a glide counts as arrived.
constexpr float kArrivedSquared = 0.001f;

// The first of the named rows that the object's state set has; -1 for none (or without a set).
int32_t FirstRow(const CGameObject& object, std::initializer_list<const char*> names) {
    const auto* states = static_cast<const CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
    if (states == nullptr) {
        return -1;
    }
    // The order of the names is the order of preference: with "RunCoverFast", "RunCover", "Run",
    // "Walk" a set that has only the last two gives the row of "Run". Row 0 is a valid row, so
    // callers test for a negative result.
    for (const char* name : names) {
        const int32_t row = states->FindState(name);
        if (row >= 0) {
            return row;
        }
    }
    return -1;
}

} // namespace

// The steps depend on their order. A machine gun is let go before anything else, the log and the
// calls compare the new posture with the old one still in m_coverState, and a new gun is taken
// only once the new posture is stored.
void CNPCComponent::SetCoverState(int32_t posture) {
    if (m_coverState == POSTURE_MACHINE_GUN) {
        DismountMachineGun();
    }
    const auto inCover = [](int32_t state) {
        return state == POSTURE_COVER || state == POSTURE_COVER_FIRE || state == POSTURE_HIGH_COVER;
    };
    const auto inLowCover = [](int32_t state) { return state == POSTURE_COVER || state == POSTURE_COVER_FIRE; };
    // The log names the cover posture of the pair: the new one when cover is taken, the old one
    // when it is left. Going from low to high cover is no change here, since both count as cover,
    // though it still sends a call below.
    if (inCover(posture) != inCover(m_coverState)) {
        LogCoverChange(inCover(posture) ? posture : m_coverState, inCover(posture));
    }
    // Calls of the cover taken or left; moving between low cover and firing over it says nothing.
    if (inCover(m_coverState) && !inCover(posture)) {
        SendBark(BARK_LEAVING_COVER);
    }
    if (posture == POSTURE_HIGH_COVER && m_coverState != POSTURE_HIGH_COVER) {
        SendBark(RandomInt(2) != 0 ? BARK_HIGH_COVER : BARK_TAKING_COVER);
    }
    if (inLowCover(posture) && !inLowCover(m_coverState)) {
        SendBark(RandomInt(2) != 0 ? BARK_LOW_COVER : BARK_TAKING_COVER);
    }
    m_coverState = posture;
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        // Firing over cover does not count as sheltered, so going from POSTURE_COVER to
        // POSTURE_COVER_FIRE clears the mark although the NPC keeps its cover.
        awareness->SetSheltered(posture == POSTURE_COVER || posture == POSTURE_HIGH_COVER);
    }
    if (posture == POSTURE_MACHINE_GUN) {
        TakeMachineGun();
    }
}

// The posture comes in as a parameter because m_coverState still holds the old one at the time of
// the call. In the output -1 stands for no cover point or no holder.
void CNPCComponent::LogCoverChange(int32_t coverPosture, bool taken) const {
    const CCoverPoint* point = GetCoverPoint();
    const CGameObject* holder = point != nullptr ? point->GetOwner() : nullptr;
    bkf::Printf("[ai] NPC %d: %s cover %s (point %d of %d)", m_owner->GetId(),
                coverPosture == POSTURE_HIGH_COVER ? "high" : "low", taken ? "taken" : "left",
                point != nullptr ? point->GetIndex() : -1, holder != nullptr ? holder->GetId() : -1);
}

// An order has to wait for a behaviour, a pending behaviour script, a pinned transition at the
// front of the queue, an attack or a throw. The test for a nonnegative m_reloadAnim keeps a
// missing animation from being taken for a grenade row that is missing too.
bool CNPCComponent::IsFreeForNewOrder() const {
    // A grenade thrown through the reload mode is an attack under way too.
    const bool throwingGrenade =
        m_mode == MODE_RELOAD && m_reloadAnim >= 0 && m_reloadAnim == AnimRow(NPCAnim::AttackGrenade);
    return m_behaviorSlot < 0 && m_pendingBehaviorScript < 0 && !IsFrontTransitionPinned() && m_mode != MODE_ATTACK &&
           m_mode != MODE_THROW && !throwingGrenade;
}

// MODE_RELOAD also covers grenade throws, so the mode alone does not tell a reload; the animation
// has to be the one m_reload names.
bool CNPCComponent::IsReloadingForPosture() const {
    return m_mode == MODE_RELOAD && m_reloadAnim == m_reload.GetReloadAnimation();
}

void CNPCComponent::SetLinked(bool linked) {
    m_flags = linked ? (m_flags | FLAG_LINKED) : (m_flags & ~static_cast<uint32_t>(FLAG_LINKED));
}

// A null weapon adds no entry, so the indices of the weapons that follow do not count it. The list
// keeps handles rather than pointers, which is why a lookup can come back empty for an index that
// is in range.
void CNPCComponent::AddWeapon(CGameObject* weapon) {
    if (weapon != nullptr) {
        TWeapon entry;
        entry.object = weapon->GetHandle();
        m_weapons.push_back(std::move(entry));
    }
}

CGameObject* CNPCComponent::GetWeapon(size_t index) const {
    return index < m_weapons.size() ? m_weapons[index].object.Get() : nullptr;
}

// Null both when there is no weapon object at the current index and when that object has no weapon
// component, so callers test this one result.
CNPCWeaponComponent* CNPCComponent::GetCurrentWeapon() const {
    const CGameObject* weapon = GetWeapon(m_currentWeapon);
    return weapon != nullptr ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                             : nullptr;
}

// Goes through the whole list and not just the current weapon, so one that was still firing when
// another was selected stops as well. The frame count is set even if no weapon was found.
void CNPCComponent::StopWeaponsFiring() {
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        const CGameObject* weapon = GetWeapon(i);
        if (auto* behaviour = weapon != nullptr
                                  ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                                  : nullptr) {
            behaviour->StopFiring();
        }
    }
    m_noFireFrames = 2;
}

void CNPCComponent::SetBulletType(uint32_t index, int32_t templateId) {
    const CGameObject* weapon = GetWeapon(index);
    auto* behaviour = weapon != nullptr ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                                        : nullptr;
    if (behaviour != nullptr) {
        behaviour->SetProjectileTemplate(templateId);
    }
}

// --- Builders --------------------------------------------------------------------------------------------

NPCAction* CNPCComponent::PushAction(int32_t type) {
    // The new action goes to the front and what was queued moves back behind it. Actions that are
    // to run one after the other therefore have to be pushed in reverse, as AddJumpToWaypoint
    // does.
    return InsertAction(type, 0);
}

// Takes the lowest free slot and returns its action for the builder to fill in. With no slot free
// it returns null and leaves the queue as it was. The place is clamped, so a negative one means
// the front and one past the end means the back.
NPCAction* CNPCComponent::InsertAction(int32_t type, int place) {
    place = std::clamp(place, 0, m_queueLength);
    for (int slot = 0; slot < kActionSlots; ++slot) {
        const uint32_t bit = 1u << slot;
        if ((m_actionSlotsUsed & bit) != 0) {
            continue;
        }
        m_actionSlotsUsed |= bit;
        NPCAction& action = m_actionPool[slot];
        // The slot still holds the values of the action that had it before. Builders set only the
        // fields they need and rely on the defaults for the rest.
        action = NPCAction{};
        action.type = type;
        // Shifts from the back so that no entry is overwritten before it is copied. With slots 3,
        // 0 queued and slot 1 going to place 0, the 0 moves to place 2, the 3 to place 1, and the
        // queue reads 1, 3, 0.
        for (int after = m_queueLength; after > place; --after) {
            m_actionQueue[after] = m_actionQueue[after - 1];
        }
        m_actionQueue[place] = static_cast<uint8_t>(slot);
        // Each queued entry holds one slot of its own, so the search for a free slot also keeps
        // the length from passing kActionSlots.
        ++m_queueLength;
        return &action;
    }
    return nullptr;
}

bool CNPCComponent::AddTurnToObject(CGameObject* object) {
    // The object is tested before PushAction is called, so a null object takes no slot and leaves
    // no empty turn in the queue.
    NPCAction* action = object != nullptr ? PushAction(NPCAction::TYPE_TURN) : nullptr;
    if (action == nullptr) {
        return false;
    }
    action->object = object->GetHandle();
    action->flags = NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN;
    action->param = 0x10000;
    return true;
}

bool CNPCComponent::AddTurnToWaypoint(const CWayPointObject& waypoint) {
    NPCAction* action = PushAction(NPCAction::TYPE_TURN);
    if (action == nullptr) {
        return false;
    }
    action->waypoint = waypoint.GetHandle();
    action->flags = NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN;
    action->param = 0x10000;
    return true;
}

// The common part of the run builders: purpose, flags, row and speed. The caller adds the goal
// afterwards, and its flags must match that goal: FLAG_ROW_OR_DESTINATION for a point, no such
// flag for a waypoint.
NPCAction* CNPCComponent::PushRun(int32_t purpose, uint32_t flags, int32_t row, bool plainMoveFlag) {
    NPCAction* action = PushAction(NPCAction::TYPE_RUN_TO_WAYPOINT);
    if (action == nullptr) {
        return nullptr;
    }
    action->param = purpose;
    action->flags = flags;
    // Only the builders that run to a point ask for this, and of their runs only the ones with
    // these two purposes get the flag.
    if (plainMoveFlag && (purpose == kPurposeCover || purpose == 4096)) {
        action->flags |= NPCAction::FLAG_PLAIN_MOVE;
    }
    // Without a row of its own: the fastest run the state set has.
    action->row = row >= 0 ? row : FirstRow(*m_owner, {"RunCoverFast", "RunCover", "Run", "Walk"});
    // The data's walk speed for a walk, its run speed for any other row.
    const CComponentNPC* data = GetNpcData();
    // A row given by the caller is recognised as a walk too, since the rows are compared and not
    // where they came from. Without the test for a nonnegative row, a state set with none of the
    // names would give -1 on both sides and count as walking.
    const bool walking = action->row >= 0 && action->row == FirstRow(*m_owner, {"Walk"});
    // Despite its name turnRates supplies the speeds here, entry 0 for the walk and entry 1 for
    // any other row. An NPC without data uses m_runSpeed even for a walk.
    action->speed = data != nullptr ? data->turnRates[walking ? 0 : 1] : m_runSpeed;
    return action;
}

bool CNPCComponent::AddRunToWaypoint(const vector3df& point, CZone* zone, int32_t purpose, int32_t row,
                                     const vector3df& extraPoint) {
    NPCAction* action = PushRun(purpose, NPCAction::FLAG_ROW_OR_DESTINATION, row, true);
    if (action == nullptr) {
        return false;
    }
    action->destination = point;
    action->zone = zone;
    // For this purpose the intermediate field is only a record. The flag stays unset, so Glide
    // does not lead the run through that point.
    if (purpose == kPurposeMeleeApproach) {
        // The melee approach follows its target: where it stood when the run was planned.
        action->intermediate = extraPoint;
    } else if (extraPoint != vector3df()) {
        // A zero vector means that no extra point was given, so the world's origin cannot serve as
        // one.
        action->intermediate = extraPoint;
        action->flags |= NPCAction::FLAG_INTERMEDIATE_POINT;
    }
    return true;
}

bool CNPCComponent::AddRunToPoint(const vector3df& point, CZone* zone, int32_t purpose) {
    // The strafe flag makes Glide keep the NPC turned to its target while it moves; without a
    // target it faces where it goes.
    NPCAction* action = PushRun(purpose, NPCAction::FLAG_ROW_OR_DESTINATION | NPCAction::FLAG_STRAFE, -1, true);
    if (action == nullptr) {
        return false;
    }
    action->destination = point;
    action->zone = zone;
    return true;
}

bool CNPCComponent::AddStrafeToWaypoint(const CWayPointObject& waypoint, bool followChain, int32_t purpose) {
    const uint32_t chain = followChain ? NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN : 0u;
    // FLAG_ROW_OR_DESTINATION is left out on purpose: its absence tells Glide and RunAction to
    // take the goal from the waypoint's handle.
    NPCAction* action = PushRun(purpose, NPCAction::FLAG_STRAFE | chain, -1, false);
    if (action == nullptr) {
        return false;
    }
    action->waypoint = waypoint.GetHandle();
    return true;
}

bool CNPCComponent::AddRunToWaypointObject(const CWayPointObject& waypoint, bool followChain, int32_t purpose,
                                           int32_t row) {
    NPCAction* action = PushRun(purpose, followChain ? NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN : 0u, row, false);
    if (action == nullptr) {
        return false;
    }
    action->waypoint = waypoint.GetHandle();
    return true;
}

// Queues a take-off transition and the jump behind it, both or neither. The row and the two free
// slots are checked first, so a refusal leaves the queue and the current action unchanged.
bool CNPCComponent::AddJumpToWaypoint(const CWayPointObject& waypoint, int32_t landingRow) {
    const int32_t takeOff = FirstRow(*m_owner, {"JumpUpDownStart"});
    if (takeOff < 0) {
        return false;
    }
    int freeSlots = 0;
    for (int slot = 0; slot < kActionSlots; ++slot) {
        freeSlots += (m_actionSlotsUsed & (1u << slot)) == 0 ? 1 : 0;
    }
    // Both pushes below need a slot. The result of the first is used without a null test, which is
    // sound only because of this check.
    if (freeSlots < 2) {
        return false;
    }
    // The jump goes ahead of the action under way. Marking that one for restart makes its handler
    // start it afresh when its turn comes again, instead of going on with a row and a motion that
    // the jump has replaced.
    if (m_currentAction >= 0) {
        NPCAction& current = m_actionPool[m_currentAction];
        if (current.status == NPCAction::STATUS_RUNNING || current.status == NPCAction::STATUS_HELD) {
            current.status = NPCAction::STATUS_RESTART;
        }
    }
    // Pushed first so that it runs second: with a run queued, the queue becomes jump, run and then
    // take-off, jump, run.
    NPCAction* jump = PushAction(NPCAction::TYPE_JUMP_TO_WAYPOINT);
    jump->flags = NPCAction::FLAG_ROW_OR_DESTINATION;
    // The start of the jump is where the NPC stands as the jump is queued, not where the take-off
    // row leaves it.
    jump->intermediate = m_owner->GetPosition();
    jump->destination = waypoint.GetPosition();
    jump->zone = waypoint.GetZone();
    jump->row = landingRow;
    return AddFullBodyTransition(takeOff, 0x800, 0x400);
}

bool CNPCComponent::AddFullBodyTransition(int32_t row, uint32_t flags, int32_t param) {
    NPCAction* action = PushAction(NPCAction::TYPE_FULL_BODY_TRANSITION);
    if (action == nullptr) {
        return false;
    }
    action->row = row;
    action->flags = flags;
    action->param = param;
    return true;
}

bool CNPCComponent::AddFullBodyTransitionScaled(int32_t row, uint32_t flags, int32_t param, const vector3df& scale) {
    NPCAction* action = PushAction(NPCAction::TYPE_FULL_BODY_TRANSITION);
    if (action == nullptr) {
        return false;
    }
    action->row = row;
    // The flag has to go with the scale, because UpdateFullBodyTransition reads motionScale only
    // when it is set.
    action->flags = flags | NPCAction::FLAG_SCALED_ROOT_MOTION;
    action->param = param;
    action->motionScale = scale;
    return true;
}

bool CNPCComponent::AddFullBodyTransitionTo(int32_t row, uint32_t flags, int32_t param, const vector3df& scale,
                                            const vantor::core::quaternion& rotation) {
    NPCAction* action = PushAction(NPCAction::TYPE_FULL_BODY_TRANSITION);
    if (action == nullptr) {
        return false;
    }
    action->row = row;
    // The rotation becomes the reference frame of the root motion in StartTransitionMotion. That
    // happens only if the caller's flags include FLAG_ROOT_MOTION, which is not added here.
    action->flags = flags | NPCAction::FLAG_SCALED_ROOT_MOTION | NPCAction::FLAG_ROTATED_ROOT_MOTION;
    action->param = param;
    action->motionScale = scale;
    action->rotation = rotation;
    return true;
}

bool CNPCComponent::AddFullBodyTransitionWithDestination(int32_t row, uint32_t flags, int32_t param,
                                                         const vector3df& destination, const vector3df& direction) {
    NPCAction* action = PushAction(NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION);
    if (action == nullptr) {
        return false;
    }
    action->row = row;
    action->flags = flags;
    action->param = param;
    action->destination = destination;
    // A zero direction leaves the NPC facing as it does when the transition ends. Any other turns
    // it that way once the row is over, and its length does not matter.
    action->direction = direction;
    return true;
}

bool CNPCComponent::AddSuperSpeed(const vector3df& point, int32_t parameter, int32_t purpose) {
    NPCAction* action = PushAction(NPCAction::TYPE_SUPER_SPEED);
    if (action == nullptr) {
        return false;
    }
    const CComponentNPC* data = GetNpcData();
    action->destination = point;
    action->zone = m_owner->GetZone();
    // The action is queued even if the state set lacks this row, with -1 as its row; without NPC
    // data its speed is zero.
    action->row = FirstRow(*m_owner, {"SuperSpeed"});
    action->speed = data != nullptr ? data->superSpeedRate : 0.0f;
    action->parameter = parameter;
    action->param = purpose;
    action->flags = NPCAction::FLAG_ROW_OR_DESTINATION;
    return true;
}

bool CNPCComponent::AddTeleport(int32_t param) {
    NPCAction* action = PushAction(NPCAction::TYPE_TELEPORT);
    if (action == nullptr) {
        return false;
    }
    action->param = param;
    return true;
}

bool CNPCComponent::AddTeleportToWaypoint(const CWayPointObject& waypoint, int32_t param) {
    NPCAction* action = PushAction(NPCAction::TYPE_TELEPORT);
    if (action == nullptr) {
        return false;
    }
    action->waypoint = waypoint.GetHandle();
    action->param = param;
    action->flags = NPCAction::FLAG_ROW_OR_DESTINATION;
    return true;
}

void CNPCComponent::RunToPoint(const vector3df& point, bool forced, bool /*immediate*/) {
    // Forced drops the queued actions first. Otherwise they stay, and the run is still put in
    // front of them.
    if (forced) {
        ClearActions(true);
    }
    AddRunToPoint(point, m_owner->GetZone(), 0);
}

// --- Queries and edits -----------------------------------------------------------------------------------

void CNPCComponent::ClearActions(bool stop) {
    // A super-speed run cut short still gives back its invulnerability and look.
    EndSuperSpeedRun();
    // The slots are rebuilt from scratch by the next builder; their handles hold nothing alive.
    m_actionSlotsUsed = 0;
    // The mask, the length and the current slot are reset together. A length kept with an empty
    // mask would let a new action take a slot that the queue still names.
    m_queueLength = 0;
    m_currentAction = -1;
    if (stop) {
        StopMoving();
    } else {
        SetBehaviorState(FreeState());
    }
}

// Looks at the front only: a held front action makes this false even when others wait behind it.
bool CNPCComponent::IsActionPending() const {
    return m_queueLength > 0 && m_actionPool[m_actionQueue[0]].status != NPCAction::STATUS_HELD;
}

// An empty queue answers as TYPE_NONE, so asking for that type is true then and asking for a real
// type is false.
bool CNPCComponent::IsFrontActionType(int32_t type) const {
    return m_queueLength > 0 ? m_actionPool[m_actionQueue[0]].type == type : type == NPCAction::TYPE_NONE;
}

// The type test comes first because it fails on an empty queue, which keeps the flags from being
// read through a stale queue entry.
bool CNPCComponent::IsFrontTransitionPinned() const {
    return IsFrontActionType(NPCAction::TYPE_FULL_BODY_TRANSITION) &&
           (m_actionPool[m_actionQueue[0]].flags & NPCAction::FLAG_PINNED) != 0;
}

// Overwrites whatever status the front action had, so the point it had reached is not kept;
// ResumeHeldAction can only start it again.
void CNPCComponent::HoldFrontAction() {
    if (m_queueLength > 0) {
        m_actionPool[m_actionQueue[0]].status = NPCAction::STATUS_HELD;
    }
}

// Looks through the whole queue, since a held action may have been pushed back by newer ones. Only
// the first one found is set to restart.
void CNPCComponent::ResumeHeldAction() {
    for (int place = 0; place < m_queueLength; ++place) {
        NPCAction& action = m_actionPool[m_actionQueue[place]];
        if (action.status == NPCAction::STATUS_HELD) {
            action.status = NPCAction::STATUS_RESTART;
            return;
        }
    }
}

// Null for a place outside the queue. The pointer leads into the pool, so it should not be kept:
// once the action is removed, the next builder may fill the same slot.
const NPCAction* CNPCComponent::GetQueuedAction(int place) const {
    return place >= 0 && place < m_queueLength ? &m_actionPool[m_actionQueue[place]] : nullptr;
}

// m_currentAction is a slot of the pool and not a place in the queue, so it still names the same
// action after others are inserted before it.
int32_t CNPCComponent::GetCurrentActionType() const {
    return m_currentAction >= 0 ? m_actionPool[m_currentAction].type : NPCAction::TYPE_NONE;
}

// The queue must not be empty. The slot's bit is cleared first, while place 0 still names it. With
// slots 2, 0, 5 queued, slot 2 becomes free and 0, 5 remain. No action is current afterwards, so
// the new front has to be chosen again.
void CNPCComponent::RemoveFront() {
    m_actionSlotsUsed &= ~(1u << m_actionQueue[0]);
    for (int place = 1; place < m_queueLength; ++place) {
        m_actionQueue[place - 1] = m_actionQueue[place];
    }
    --m_queueLength;
    m_currentAction = -1;
}

// --- Carrying the actions out ----------------------------------------------------------------------------

void CNPCComponent::RunAction(NPCAction& action, int elapsedMs) {
    // Runs use the navigation mesh where the NPC can walk it. Without it they fall through to the
    // switch below, where Glide moves the NPC in straight lines.
    if (action.type == NPCAction::TYPE_RUN_TO_WAYPOINT && CanWalkMesh()) {
        if (action.param == kPurposeMeleeApproach) {
            UpdateMeleeApproach(action);
            // The approach may end the run by itself. Moving on afterwards would carry the NPC
            // further on an action that is already over.
            if (action.status == NPCAction::STATUS_DONE || action.status == NPCAction::STATUS_FAILED) {
                return;
            }
        }
        UpdateRunOnMesh(action, elapsedMs);
        return;
    }
    if (action.type == NPCAction::TYPE_TURN) {
        UpdateTurn(action);
        return;
    }
    if (action.type == NPCAction::TYPE_JUMP_TO_WAYPOINT) {
        UpdateJump(action, elapsedMs);
        return;
    }
    if (action.type == NPCAction::TYPE_SUPER_SPEED) {
        UpdateSuperSpeed(action, elapsedMs);
        return;
    }
    const CWayPointObject* waypoint = action.waypoint.Get();
    // These start themselves.
    const bool startsItself = action.type == NPCAction::TYPE_TELEPORT ||
                              action.type == NPCAction::TYPE_FULL_BODY_TRANSITION ||
                              action.type == NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION;
    // The types left out play their row or act when they see a new or restart status. Marked as
    // running here, they would skip their start.
    if (!startsItself && (action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART)) {
        action.status = NPCAction::STATUS_RUNNING;
    }
    switch (action.type) {
    case NPCAction::TYPE_RUN_TO_WAYPOINT:
        if ((action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) == 0 && waypoint == nullptr) {
            // The waypoint went away with its zone.
            action.status = NPCAction::STATUS_FAILED;
        } else if (Glide(action, elapsedMs)) {
            action.status = NPCAction::STATUS_DONE;
        }
        break;
    case NPCAction::TYPE_FULL_BODY_TRANSITION:
        UpdateFullBodyTransition(action, elapsedMs);
        break;
    case NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION:
        UpdateTransitionWithDestination(action, elapsedMs);
        break;
    case NPCAction::TYPE_TELEPORT:
        UpdateTeleport(action);
        break;
    default:
        // A type without a handler ends at once, so it cannot block the actions behind it.
        action.status = NPCAction::STATUS_DONE;
        break;
    }
}

// Called on every frame of a transition but starts the row only on a new or restart status. The
// result tells whether the row can be played at all, not whether it was started now; when true,
// the state set exists, and the callers use it without a further test.
bool CNPCComponent::StartFullBodyRow(NPCAction& action) {
    const CStatesSetComponent* states = States();
    const bool played = states != nullptr && action.row >= 0 && m_layerNonInterruptible >= 0;
    if (action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART) {
        // The action lasts as long as the row's clip; without one it is over at once.
        action.remainingMs = 0;
        if (played) {
            PlayFullBody(action.row, -1, 1);
            // A negative duration counts as zero.
            action.remainingMs = std::max(states->GetStateDuration(action.row, 0), 0);
        }
        action.status = NPCAction::STATUS_RUNNING;
    }
    return played;
}

// Sets up the navigation for a row whose own motion moves the body. The direction, the frame and
// the mode are all set before StartMotion. Without FLAG_ROOT_MOTION or a navigation component the
// row plays on the spot.
void CNPCComponent::StartTransitionMotion(const NPCAction& action) {
    if ((action.flags & NPCAction::FLAG_ROOT_MOTION) == 0 || m_navigation == nullptr) {
        return;
    }
    // Free root motion leaves the mesh (over cover); root motion in the action's own frame heads wherever
    // the action was built to go; any other stays on the mesh.
    constexpr int32_t kTransitionMoveModeOnMesh = 2;
    constexpr int32_t kTransitionMoveModeFree = 3;
    constexpr int32_t kTransitionMoveModeInFrame = 4;
    const bool wasMoving = m_navigation->IsMoving();
    // Only a standing NPC is given its forward direction; one that is already moving keeps the
    // direction it has.
    if ((action.flags & NPCAction::FLAG_STARTS_FORWARD) != 0 && !wasMoving) {
        m_navigation->SetMoveDir(m_owner->GetForwardAxis());
    }
    if ((action.flags & NPCAction::FLAG_ROTATED_ROOT_MOTION) != 0) {
        m_navigation->SetReferenceFrame(action.rotation);
    }
    // Free motion wins when both flags are set, though the reference frame has been passed on by
    // then.
    m_navigation->SetMoveMode((action.flags & NPCAction::FLAG_FREE_ROOT_MOTION) != 0      ? kTransitionMoveModeFree
                              : (action.flags & NPCAction::FLAG_ROTATED_ROOT_MOTION) != 0 ? kTransitionMoveModeInFrame
                                                                                            : kTransitionMoveModeOnMesh);
    m_navigation->StartMotion();
}

void CNPCComponent::UpdateFullBodyTransition(NPCAction& action, int elapsedMs) {
    constexpr uint32_t kEndsOnLoopingState = 0x2000;
    constexpr uint32_t kStopsAtEnd = 0x20000;
    // Has to be read before StartFullBodyRow, which sets the status to running.
    const bool fresh = action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART;
    const bool played = StartFullBodyRow(action);
    if (fresh && played) {
        // A transition without a row ends at once and moves nothing.
        StartTransitionMotion(action);
    } else if (!fresh) {
        // The starting frame takes no time off. A clip of 500 ms at 16 ms a frame has 500 left
        // after the first call and 484 after the second, and its time is used up on the 33rd,
        // unless the layer leaves the row sooner.
        action.remainingMs -= elapsedMs;
    }
    if ((action.flags & NPCAction::FLAG_SCALED_ROOT_MOTION) != 0 && m_navigation != nullptr) {
        // The frame's update set the factors back to one; the row's motion is stretched again for this frame.
        m_navigation->SetRootMotionAxisScale(action.motionScale);
    }
    if ((action.flags & NPCAction::FLAG_ROOT_MOTION) != 0 && played) {
        // The row fades in over its first frames; its own motion, not the blend's with the row it replaces,
        // moves the body, so that the move covers the whole distance it was built for.
        auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
        if (animation != nullptr) {
            // Asked for again on each frame, since it holds for the next root motion only.
            animation->TakeNextRootMotionFromLayer(m_layerNonInterruptible);
        }
    }
    if ((action.flags & NPCAction::FLAG_FACES_TARGET) != 0 && GameMpManager::GetMultiplayerGame() == nullptr) {
        // A blow follows its target round and shoves the player out of the way (in a session the peers'
        // positions are not this frame's).
        if (const CGameObject* target = GetTarget(); target != nullptr && m_navigation != nullptr) {
            m_navigation->FacePoint(target->GetPosition(), true, false);
        } else if (target != nullptr) {
            Face(target->GetPosition());
        }
        PushPlayerAside();
    }
    // A row without a next state holds its last frame once its clip has played: that ends it too.
    const CStatesSetComponent* states = States();
    // The test of played comes first because it also guards states, which may be null when no row
    // was played. With kEndsOnLoopingState the transition lasts through the rows that follow until
    // the layer loops; without it, leaving the action's own row is enough.
    const bool over = !played || action.remainingMs <= 0 ||
                      ((action.flags & kEndsOnLoopingState) != 0
                           ? states->IsCurrentStateLooping(m_layerNonInterruptible)
                           : states->GetCurrentState(m_layerNonInterruptible) != action.row);
    if (!over) {
        return;
    }
    if ((action.flags & kStopsAtEnd) != 0) {
        StopMoving();
    }
    action.status = NPCAction::STATUS_DONE;
}

void CNPCComponent::PushPlayerAside() {
    const CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    auto* walker = player != nullptr ? static_cast<PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER)) : nullptr;
    if (walker == nullptr) {
        return;
    }
    // The two standing cylinders overlap: the player is pushed out along the soldier's forward vector.
    const vector3df& here = m_owner->GetPosition();
    // A copy, because MoveTo below changes the player's position while the push is still measured
    // from the old one.
    const vector3df there = player->GetPosition();
    const float reach = m_owner->GetCollisionRadius() + player->GetCollisionRadius();
    const float distance = here.getDistanceFrom(there);
    // The heights must truly overlap: with the soldier at 0 and 1.8 tall, a player standing at
    // exactly 1.8 is not pushed.
    const bool heightsMeet =
        here.Z < there.Z + player->GetCollisionHeight() && there.Z < here.Z + m_owner->GetCollisionHeight();
    if (distance >= reach || !heightsMeet) {
        return;
    }
    const vector3df forward = m_owner->GetForwardAxis();
    // Radii of 0.5 and 0.4 give a reach of 0.9; at a distance of 0.6 the player is to move 0.3
    // forward.
    const vector3df wanted = there + forward * (reach - distance);
    walker->MoveTo(wanted, true, false, false);
    // Where the player was stopped short, the soldier gives way by as much.
    const float shortfall = wanted.getDistanceFrom(player->GetPosition());
    // If the player got only 0.1 of those 0.3, the soldier steps back the remaining 0.2. When the
    // player got the whole way, the soldier stays.
    if (shortfall <= 0.0f) {
        return;
    }
    vector3df back = here - forward * shortfall;
    if (m_navigation != nullptr) {
        vector3df onMesh;
        // The step back goes onto the mesh first and then onto the ground below that spot. If
        // either query fails, the point from the step before is kept.
        if (m_navigation->ProjectOnNavMesh(back, onMesh)) {
            back = onMesh;
        }
        constexpr float kGroundProbeHeight = 1.0f;
        vector3df ground;
        vector3df normal;
        if (m_navigation->RaycastGround(back, ground, normal, kGroundProbeHeight)) {
            back = ground;
        }
    }
    PlaceAt(back);
}

void CNPCComponent::UpdateTransitionWithDestination(NPCAction& action, int elapsedMs) {
    const bool played = StartFullBodyRow(action);
    const CStatesSetComponent* states = States();
    // Seated on something (a machine gun) the NPC goes with it instead.
    if (m_owner->GetParentObject() == nullptr) {
        const vector3df& position = m_owner->GetPosition();
        // The share is of the way still left, which keeps the pace even: 100 ms of 400 covers a
        // quarter, the next 100 of 300 a third of the rest. The comparison also keeps the divisor
        // above zero.
        if (elapsedMs < action.remainingMs) {
            const float share = static_cast<float>(elapsedMs) / static_cast<float>(action.remainingMs);
            PlaceAt(position + (action.destination - position) * share);
        } else {
            // The last step lands exactly on the destination. Without a row the remaining time is
            // zero from the start, so the NPC is placed there on the first frame.
            PlaceAt(action.destination);
        }
    }
    // Taken off only after the move, which needs the time that was left before this frame.
    action.remainingMs -= elapsedMs;
    // Done once the full-body layer has moved on from the row; without a row, once at the place.
    const bool over = played ? states->GetCurrentState(m_layerNonInterruptible) != action.row : action.remainingMs <= 0;
    if (!over) {
        return;
    }
    if (action.direction != vector3df() && m_owner->GetParentObject() == nullptr) {
        Face(m_owner->GetPosition() + action.direction);
    }
    action.status = NPCAction::STATUS_DONE;
}

// Moves the owner in straight lines by one frame's distance and returns true when the run has
// ended. Points passed on the way are recorded in the action itself, by clearing a flag or
// replacing the waypoint, so the next frame goes on from there.
bool CNPCComponent::Glide(NPCAction& action, int elapsedMs) {
    const bool toWaypoint = (action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) == 0;
    // A strafing run keeps facing the target; any other faces where it goes.
    const CGameObject* faced = (action.flags & NPCAction::FLAG_STRAFE) != 0 ? GetTarget() : nullptr;
    // The distance this frame may cover: a speed of 4 over 250 ms gives 1 unit.
    float left = action.speed * static_cast<float>(elapsedMs) * 0.001f;
    // Arriving at the intermediate point, or at a waypoint of a chain, goes on within the same step.
    for (int hops = 0; hops < 64; ++hops) {
        // Read anew on each pass, since the pass before may have cleared the flag or put the next
        // waypoint in the action. The limit on passes ends the frame for a closed chain of
        // waypoints at one spot, which would use up no distance.
        const bool viaPoint = (action.flags & NPCAction::FLAG_INTERMEDIATE_POINT) != 0;
        const CWayPointObject* waypoint = action.waypoint.Get();
        // A waypoint that is gone ends the run, but only after an intermediate point still ahead
        // has been reached.
        if (toWaypoint && waypoint == nullptr && !viaPoint) {
            return true;
        }
        const vector3df goal = viaPoint     ? action.intermediate
                               : toWaypoint ? waypoint->GetPosition()
                                            : action.destination;
        const vector3df towards = goal - m_owner->GetPosition();
        const float distance = towards.getLength();
        // With 1 unit left and 5 to go, the NPC moves a fifth of the way. A goal nearer than the
        // arrival limit is taken as reached even if the frame's distance is used up.
        if (distance > left && towards.getLengthSQ() >= kArrivedSquared) {
            PlaceAt(m_owner->GetPosition() + towards * (left / distance));
            Face(faced != nullptr ? faced->GetPosition() : goal);
            return false;
        }
        PlaceAt(goal);
        if (faced != nullptr) {
            Face(faced->GetPosition());
        }
        // What is left goes into the next leg: with 1 unit and a point 0.4 away, 0.6 remain, so
        // corners cost no time.
        left -= distance;
        if (viaPoint) {
            // Cleared once passed, or the run would turn back to this point on the next pass.
            action.flags &= ~static_cast<uint32_t>(NPCAction::FLAG_INTERMEDIATE_POINT);
            continue;
        }
        if (!toWaypoint) {
            // A patrol walks on to the next patrol point; any other run to a point ends there.
            if (!NextPatrolPoint(action)) {
                return true;
            }
            continue;
        }
        const CWayPointObject* next = waypoint->GetNextWaypoint();
        if ((action.flags & NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN) == 0 || next == nullptr) {
            return true;
        }
        // The action now holds the next waypoint, so the run continues from there even if this
        // frame's distance ends here.
        action.waypoint = next->GetHandle();
    }
    return false;
}

// Turns the owner about the vertical axis only, whatever the height of the point. A point along +X
// gives a yaw of -90 degrees, one along -X gives 90. A point straight above or below has no
// heading, so the rotation stays.
void CNPCComponent::Face(const vector3df& point) {
    const vector3df towards = point - m_owner->GetPosition();
    if (towards.X == 0.0f && towards.Y == 0.0f) {
        return;
    }
    // Yaw 0 looks along +Y.
    const float yaw = std::atan2(-towards.X, towards.Y) * kNpcRadToDeg;
    const vector3df& rotation = m_owner->GetRotation();
    m_owner->SetRotation(rotation.X, rotation.Y, yaw);
}

// Changes the position alone; callers that also want the NPC turned call Face afterwards, since
// the heading is worked out from the new position.
void CNPCComponent::PlaceAt(const vector3df& point) {
    m_owner->SetPosition(point);
}
