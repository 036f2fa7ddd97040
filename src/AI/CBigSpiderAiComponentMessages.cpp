// What the spider drone hears: its navigation stopping or reaching links, its clips ending and their track events,
// hits and death from its health, its ragdoll, alerts and script orders; and its three attacks (the bite, the
// mid-air strike and the explosion), which all go through the one damage path.
#include "AI/CBigSpiderAiComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Navigation/WayPtNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentBigSpiderAi.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Render/CPSEffect.h"

#include "bkf/DebugOutput.h"

#include <cstring>

using vantor::core::vector3df;

namespace {

// Two numbers are written out here, the other four are taken from the class that sends the
// message, so those follow any renumbering there.
constexpr int kMessageChainEnded = 5;
constexpr int kMessageNavigationStopped = GroundNavigationComponent::kMessageStopped;
constexpr int kMessageClimbLink = 6;
constexpr int kMessageLinkReached = GroundNavigationComponent::kMessageLinkReached;
constexpr int kMessageTrackEvent = CStatesSetComponent::kMessageTrackEvent;
constexpr int kMessageStateEnd = CStatesSetComponent::kMessageStateEnd;
// Within this squared distance of the projected mesh point, a spider leaving the nav points walks on.
constexpr float kDropDistanceSq = 0.5f;
// The exit route starts on the nav points when its first point lies within this squared distance.
constexpr float kExitReachSq = 1.0f;
// A bite lands within this squared distance, on a target in front (cosine of the half angle).
constexpr float kBiteDistanceSq = 36.0f;
// 0.819 is the cosine of about 35 degrees, so the target may stand up to 35 degrees to either side
// of the spider's forward axis.
constexpr float kBiteFacingCos = 0.819f;

} // namespace

void CBigSpiderAiComponent::OnMessage(int message, void* parameter) {
    if (m_inert) {
        return;
    }
    // The state gets the message first. True means it is used up; false passes it on to the
    // handling that is keyed by message number.
    if (HandleByState(message, parameter)) {
        return;
    }
    HandleByNumber(message, parameter);
}

bool CBigSpiderAiComponent::HandleByState(int message, void* parameter) {
    // The parameter is read as a track event for that one message. Below, a non-null event
    // therefore means both "this is a track event" and "it has its data".
    const auto* event = message == kMessageTrackEvent ? static_cast<const CStatesSetComponent::STrackEvent*>(parameter)
                                                      : nullptr;
    switch (m_state) {
    case STATE_WALK_NAV_POINTS:
        if (message == kMessageChainEnded) {
            OnWaypointChainEnded();
            return true;
        }
        return false;
    case STATE_CLIMB:
        if (message == kMessageChainEnded) {
            // On the way out the end of the chain ends the route, so the owner is switched off and
            // no new state is entered.
            if (m_mode == MODE_EXIT) {
                m_owner->SetActive(false);
                return true;
            }
            MoveOn();
            return false;
        }
        // The end of a climbing clip returns the spider to plain walking along the same chain; the
        // next climb link brings it back here.
        if (message == kMessageStateEnd) {
            SetBehaviourState(STATE_WALK_NAV_POINTS);
            return true;
        }
        if (event != nullptr) {
            const int32_t row = GetActionRow();
            if (event->id == kEventClimbStep && (row == m_rows[ROW_CLIMB] || row == m_rows[ROW_DESCEND])) {
                // The waypoint navigation crawls on by itself; nothing holds it at the climb.
                return false;
            }
            return true;
        }
        return false;
    case STATE_CIRCLE:
    case STATE_MOVE:
        if (message == kMessageLinkReached && parameter != nullptr) {
            // The comma runs the order and then returns true whatever came of it, so a link that
            // OnNavPointOrder ignores is still used up here.
            return OnNavPointOrder(parameter), true;
        }
        if (message == kMessageNavigationStopped) {
            // A stop while circling needs a new goal: the next ring point while the target is
            // seen, the move state when it is not, and idle when no ring point can be had.
            if (m_state == STATE_CIRCLE) {
                if (!m_awareness->IsTargetVisible()) {
                    SetBehaviourState(STATE_MOVE);
                } else if (!StartCircling()) {
                    SetBehaviourState(STATE_IDLE);
                } else {
                    StartMoving();
                }
            }
            // Runs for both states, after the circle has made its own choice, so the mode has the
            // last word: in MODE_CHASE a melee sector taken here can turn the circling into an
            // approach or a bite.
            OnNavigationStopped();
            return true;
        }
        return false;
    case STATE_ATTACK:
        if (event != nullptr) {
            // Bite events count from the action layer in use. One from another layer does nothing,
            // but is used up all the same.
            if (event->layer == m_layers.current && (event->id == kEventBiteLeft || event->id == kEventBiteRight)) {
                Bite(event->id);
            }
            return true;
        }
        return false;
    case STATE_JUMP:
        if (event != nullptr) {
            if (event->layer == m_layers.current && event->id == kEventStrike) {
                Strike();
            }
            return true;
        }
        return false;
    case STATE_UNUSED:
    case STATE_DEATH:
        if (event != nullptr) {
            // The clip sets the moment of the explosion: entering the death state does not set it
            // off, this event does.
            if (event->id == kEventExplosion) {
                Explode();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The second stage, for messages the state left over. OnNavPointOrder also calls it directly, to
// share the handling of jump links.
void CBigSpiderAiComponent::HandleByNumber(int message, void* parameter) {
    switch (message) {
    case kMessageClimbLink: {
        // Climbing belongs to the nav-point chain, so the link is ignored in other states, and a
        // spider that is already climbing may take the next link.
        if ((m_state != STATE_WALK_NAV_POINTS && m_state != STATE_CLIMB) || parameter == nullptr) {
            break;
        }
        vector3df direction;
        // The message carries three bare floats, copied straight over X, Y and Z; this needs the
        // three members to lie next to each other in that order.
        std::memcpy(&direction.X, parameter, sizeof(float) * 3);
        // A direction against the forward axis picks the climb row, any other the descend row.
        // With forward (0, 1, 0), direction (0, -1, 0) gives -1 and climbs; a sideways direction
        // gives 0 and descends.
        const int32_t row =
            m_rows[direction.dotProduct(m_owner->GetForwardAxis()) < 0.0f ? ROW_CLIMB : ROW_DESCEND];
        // Further links in the same direction leave the running clip alone; playing it again would
        // restart it at each link.
        if (GetActionRow() != row) {
            PlayActionState(row, 0);
        }
        SetBehaviourState(STATE_CLIMB);
        break;
    }
    case kMessageLinkReached: {
        const auto* link = static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
        // Link type 1 is a jump. Its data begins with the id of the waypoint at the take-off, and
        // the leap goes to the waypoint after that one.
        if (link == nullptr || link->linkType != 1 || link->linkData == nullptr) {
            break;
        }
        int32_t id = 0;
        std::memcpy(&id, link->linkData, sizeof(id));
        const CZone* zone = m_owner->GetZone();
        // The id is looked up in the owner's present zone. Without a zone, a waypoint or a
        // successor the link is dropped and the state stays as it is.
        const CWayPointObject* waypoint = zone != nullptr ? zone->FindWaypoint(id) : nullptr;
        if (waypoint != nullptr && waypoint->GetNextWaypoint() != nullptr) {
            // This leap goes to a fixed point, so a handle left over from a leap at an object must
            // be cleared first.
            m_jumpTarget.Reset();
            m_jumpPoint = waypoint->GetNextWaypoint()->GetPosition();
            SetBehaviourState(STATE_JUMP);
        }
        break;
    }
    case CHealthComponent::kMessageHit:
        OnHit(static_cast<const TDamageInfo*>(parameter));
        break;
    case CHealthComponent::kMessageDied:
        OnDeath(static_cast<const TDamageInfo*>(parameter));
        break;
    case SScriptCommand::kMessage:
        OnScriptCommand(parameter);
        break;
    // An alert wakes a spider that idles or patrols. In the other modes it changes nothing, so it
    // cannot break off an exit, a run or a dying spider.
    case CAwarenessComponent::kAlertMessage:
        // The alert carries the source's position only: the source is the target the awareness now holds.
        if ((m_mode == MODE_IDLE || m_mode == MODE_PATROL) && m_awareness->GetTarget() != nullptr) {
            m_awarenessTimer = 10000;
            SetTarget(m_awareness->GetTarget());
            SetMode(MODE_CHASE);
        }
        break;
    case CPhysicsRagdollComponent::kMessageStarted:
        PlayActionState(m_rows[ROW_RAGDOLL_POSE], 0);
        SetBehaviourState(STATE_RECOVER);
        break;
    case CPhysicsRagdollComponent::kMessageGotUp:
        OnRagdollEnded();
        break;
    default:
        break;
    }
}

// --- Navigation ------------------------------------------------------------------------------------------

void CBigSpiderAiComponent::OnWaypointChainEnded() {
    if (m_mode == MODE_EXIT) {
        LeaveController();
        m_owner->SetActive(false);
        return;
    }
    // The two navigations hand over here: the waypoint one is switched off before the ground one
    // is switched on, so they do not both steer the owner.
    if (m_wayNavigation != nullptr) {
        m_wayNavigation->SetEnabled(false);
    }
    if (m_navigation == nullptr) {
        return;
    }
    m_navigation->SetEnabled(true);
    vector3df projected;
    // The chain may end above the mesh. An end 1 unit away gives 1 > 0.5 and the spider leaps
    // down; at 0.5 units, 0.25 is within the limit and it walks on, as it does when no mesh point
    // is found.
    if (m_navigation->ProjectOnNavMesh(Position(), projected) &&
        projected.getDistanceFromSQ(Position()) > kDropDistanceSq) {
        m_jumpTarget.Reset();
        m_jumpPoint = projected;
        SetBehaviourState(STATE_JUMP);
        return;
    }
    MoveOn();
}

// Sorts the links met while moving or circling: type 1 is a jump, type 0 leads onto the nav
// points, and other types are ignored.
void CBigSpiderAiComponent::OnNavPointOrder(const void* parameter) {
    const auto* link = static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
    if (link->linkType == 1) {
        HandleByNumber(kMessageLinkReached, const_cast<void*>(parameter));
        return;
    }
    if (link->linkType != 0 || link->linkData == nullptr || m_wayNavigation == nullptr) {
        return;
    }
    int32_t id = 0;
    std::memcpy(&id, link->linkData, sizeof(id));
    // The waypoint is set before the state changes, so that the walk begins at the link's waypoint
    // and not at one left from an earlier chain.
    m_wayNavigation->SetCurrentWaypoint(id);
    SetBehaviourState(STATE_WALK_NAV_POINTS);
}

// Decides by mode what follows a stop. Idle, jump-to and dying have no case and keep their state.
// The other modes steer through m_navigation, which must be set.
void CBigSpiderAiComponent::OnNavigationStopped() {
    const auto circleElseIdle = [this] {
        if (!SetBehaviourState(STATE_CIRCLE)) {
            SetBehaviourState(STATE_IDLE);
        }
    };
    switch (m_mode) {
    case MODE_PATROL: {
        const auto* point = PatrolPoint(m_patrolPointId);
        // A patrol point that is gone and one without a successor end alike: the patrol is over
        // and the mode becomes idle.
        const auto* next = point != nullptr ? static_cast<const CPatrolPointObject*>(point->GetNext()) : nullptr;
        if (next == nullptr) {
            SetMode(MODE_IDLE);
            break;
        }
        // The id moves on before the path is asked for, so after a failed path the patrol still
        // aims at the new point.
        m_patrolPointId = next->GetId();
        if (!m_navigation->ContinuePathTo(next->GetPosition(), m_owner->GetZone(), true)) {
            SetBehaviourState(STATE_IDLE);
        } else {
            m_navigation->StartMotion();
        }
        break;
    }
    case MODE_CHASE: {
        CGameObject* target = m_target.Get();
        // The sector must be taken before m_meleeSector is read below. Without a target or a
        // sector the spider waits its turn by circling.
        if (target == nullptr || !TakeMeleeSector()) {
            circleElseIdle();
            break;
        }
        const auto* targetable = static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE));
        const vector3df sector = targetable->GetMeleeSectorPos(m_meleeSector);
        const vector3df at = target->GetPosition();
        // Shared by both ways of not biting yet: path to the sector again and keep facing the
        // target, or fall back to circling when there is no path.
        const auto refresh = [&] {
            if (!RefreshMeleeSectorPath()) {
                circleElseIdle();
                return;
            }
            m_navigation->StartMotion();
            FaceTarget();
            m_stateTimer = 500;
        };
        // Where the navigation stopped within its arrival distance of the sector, the spider stands on it, though
        // it may be a hair farther from the target: walking on would find it there again and never bite.
        const CComponentGroundNavigation* data = m_navigation->GetNavigationData();
        const float arrival = data != nullptr ? data->arrivalDistance : 0.0f;
        // With an arrival distance of 0.5, a spider 0.4 from the sector has 0.16 <= 0.25 and
        // stands on it. Without navigation data the distance is 0 and just an exact match counts.
        const bool onSector = Position().getDistanceFromSQ(sector) <= arrival * arrival;
        // Walks on while the sector is nearer the target than the spider is, or when the target
        // has moved. With the sector 2 units from the target and the spider 3, 4 < 9 walks on; at
        // 1.5 units it bites at a standing target.
        if ((!onSector && sector.getDistanceFromSQ(at) < Position().getDistanceFromSQ(at)) || !IsStanding(*target)) {
            refresh();
        } else if (!SetBehaviourState(STATE_ATTACK)) {
            refresh();
        }
        break;
    }
    case MODE_SEARCH:
        circleElseIdle();
        break;
    case MODE_RUN:
        m_modeFlag = true;
        circleElseIdle();
        break;
    case MODE_EXIT: {
        // The order of the tests matters: the current point is read after the exit point has been
        // accepted as the current waypoint. If it is too far off, the ground path towards
        // m_movePoint goes on.
        if (m_wayNavigation != nullptr && m_wayNavigation->SetCurrentWaypoint(m_exitPointId) &&
            m_wayNavigation->GetCurrentPoint().position.getDistanceFromSQ(Position()) < kExitReachSq) {
            SetBehaviourState(STATE_WALK_NAV_POINTS);
            break;
        }
        if (!m_navigation->ContinuePathTo(m_movePoint, m_owner->GetZone(), false)) {
            SetBehaviourState(STATE_IDLE);
        } else {
            m_navigation->StartMotion();
        }
        break;
    }
    default:
        break;
    }
}

// --- Hits, death and the ragdoll ---------------------------------------------------------------------------

void CBigSpiderAiComponent::OnHit(const TDamageInfo* damage) {
    if (damage == nullptr) {
        return;
    }
    // Comes before the state test, so a hit in mid-leap still alerts the spider although it does
    // not stagger.
    AlertOnHit(*damage);
    // These states play a clip that must run on; a hurt clip would cut off the leap, the get-up or
    // the death.
    if (m_state == STATE_JUMP || m_state == STATE_RECOVER || m_state == STATE_DEATH) {
        return;
    }
    static constexpr ERow kHurtRows[] = {ROW_HURT_BODY, ROW_HURT_FRONT_LEFT_LEG, ROW_HURT_FRONT_RIGHT_LEG};
    // The table is indexed without a check, so CreatureHurtForPart must return 0, 1 or 2, in the
    // order of these rows.
    const ERow row = kHurtRows[CreatureHurtForPart(damage->hit.bodyIndex)];
    PlayActionState(m_rows[row], 250);
    SetBehaviourState(STATE_RECOVER);
}

// A null damage counts as an ordinary death. A thrown spider goes to the recover state, where the
// explosion event has no effect; any other enters the death state, which listens for it.
void CBigSpiderAiComponent::OnDeath(const TDamageInfo* damage) {
    LeaveController();
    SetMode(MODE_DYING);
    const bool thrown = damage != nullptr && damage->kind == kKindRagdollDeath;
    if (m_ragdoll != nullptr) {
        m_ragdoll->SetForcedDeathMode(thrown ? -1 : 0);
    }
    SetBehaviourState(thrown ? STATE_RECOVER : STATE_DEATH);
}

void CBigSpiderAiComponent::OnRagdollEnded() {
    // The get-up blends out of the pose the ragdoll left.
    if (m_animation != nullptr) {
        m_animation->ApplyLayerFilter(m_layers.physics);
    }
    // The order counts: the blend takes up the ragdoll's pose before the get-up row starts, and
    // that row starts without a fade of its own.
    BlendOutOfRagdollPose();
    PlayActionState(m_rows[ROW_GET_UP_AFTER_REPEL], 0);
    SetBehaviourState(STATE_RECOVER);
}

// --- Script orders -----------------------------------------------------------------------------------------

void CBigSpiderAiComponent::OnScriptCommand(const void* parameter) {
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    if (command == nullptr) {
        return;
    }
    const std::vector<paramData>& params = command->params;
    if (command->name == "exit_area") {
        SetMode(MODE_EXIT);
    } else if (command->name == "run" && !params.empty()) {
        TakeRunOrder(params);
    } else if (command->name == "jump_attack") {
        CGameObject* player = LocalPlayer();
        SetTarget(player);
        // Without a player the handle is emptied, so no earlier jump target is leapt at.
        m_jumpTarget = player != nullptr ? player->GetHandle() : ObjectHandle();
        SetMode(MODE_CHASE);
        // Comes after the mode change, so the leap replaces whatever state that change may have
        // chosen.
        SetBehaviourState(STATE_JUMP);
    } else if (command->name == "jump_at" && !params.empty()) {
        CWayPointObject* waypoint = FindOrderWaypoint(params[0].intValue, "jump_at");
        if (waypoint == nullptr) {
            return;
        }
        m_jumpTarget.Reset();
        m_jumpPoint = waypoint->GetPosition();
        // The leap may cross into another zone, so the waypoint's own zone is preferred and the
        // owner's is the fallback.
        m_moveZone = waypoint->GetZone() != nullptr ? waypoint->GetZone() : m_owner->GetZone();
        SetMode(MODE_JUMP_TO);
        SetBehaviourState(STATE_JUMP);
        // After the state's entry, which set both to their defaults: they apply to this leap.
        if (params.size() > 1) {
            // Both numbers are optional, but gravity comes second: an order with one extra number
            // changes the launch speed and leaves gravity at 30.
            m_launchSpeed = params[1].floatValue;
        }
        if (params.size() > 2) {
            m_gravity = params[2].floatValue;
        }
    }
}

// --- Attacks -------------------------------------------------------------------------------------------------

void CBigSpiderAiComponent::Damage(CGameObject& object, int32_t kind, bool self) {
    TDamageInfo damage;
    // Bite, strike and explosion all deal the same amount from the spider's record; the receiver
    // can tell them apart by the kind.
    damage.amount = m_spiderData->damage;
    damage.kind = kind;
    object.ApplyDamage(&damage, self, false);
}

// Runs once for each bite event, with no memory of earlier ones, so a clip with a left and a right
// event can hurt the target twice.
void CBigSpiderAiComponent::Bite(int32_t eventId) {
    CGameObject* target = m_target.Get();
    if (target == nullptr) {
        return;
    }
    const vector3df toTarget = target->GetPosition() - Position() + RootMotionOffset(true);
    vector3df ahead = target->GetPosition() - Position();
    ahead.Z = 0.0f;
    // A target straight above or below leaves no planar direction to normalize, so it counts as in
    // front. Otherwise 30 degrees off gives 0.866 and passes, while 40 degrees gives 0.766 and
    // fails.
    const bool facing = ahead.getLengthSQ() == 0.0f ||
                        m_owner->GetForwardAxis().dotProduct(ahead.normalize()) > kBiteFacingCos;
    if (toTarget.getLengthSQ() < kBiteDistanceSq && facing) {
        Damage(*target, eventId == kEventBiteLeft ? kKindStrikeRight : kKindStrikeLeft, false);
    }
}

void CBigSpiderAiComponent::Strike() {
    CGameObject* target = m_target.Get();
    if (target == nullptr) {
        return;
    }
    const vector3df point = Position() + RootMotionOffset(false);
    const vector3df top = target->GetPosition() + target->GetUpAxis() * target->GetCollisionHeight();
    // Lands when the spider's body (the sphere it flies as) touches the target's capsule top.
    const float reach = target->GetCollisionRadius() + kJumpSweepRadius;
    // Squares are compared to spare the root: a target of radius 0.4 gives a reach of 1.6, so the
    // squared distance must be below 2.56.
    if (point.getDistanceFromSQ(top) < reach * reach) {
        Damage(*target, GetActionRow() == m_rows[ROW_JUMP_AIR_ATTACK_LEFT] ? kKindStrikeLeft : kKindStrikeRight, false);
    }
}

void CBigSpiderAiComponent::Explode() {
    // The blast hurts the spider's own target and nobody else nearby. The reach in the record is
    // already squared, so it is compared as it stands.
    if (CGameObject* target = m_target.Get();
        target != nullptr && target->GetPosition().getDistanceFromSQ(Position()) < m_spiderData->explosionReachSq) {
        Damage(*target, kKindExplosion, false);
    }
    if (CLevel* level = GetLevel()) {
        if (CPSEffect* effect = level->AcquireEffect(kExplosionEffect)) {
            effect->SetPosition(Position());
        }
    }
    // The owner's own damage comes last, after its position has served for the reach test and the
    // effect. It is sent even without a target, a level or an effect.
    Damage(*m_owner, kKindExplosion, true);
}
