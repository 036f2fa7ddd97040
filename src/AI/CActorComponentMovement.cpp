// The actor's movement orders: how an order starts, steps and ends, and the steps of the nine order
// types. An order that lacks the target or the direction lists its type needs finishes at once.
#include "AI/CAIController.h"
#include "AI/CActorComponent.h"
#include "AI/IProceduralSkeleton.h"
#include "AI/SentinelSkeleton.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CWayPointObject.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Objects/CGameObject.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using vantor::core::vector3df;

namespace {

// Carries out the actor's one current movement order, kept in m_order. PushMovementOrder and
// CancelAllMovementOrders replace it and pass through ChangeMovementOrder, which cleans up after
// the old order and prepares the new one. UpdateMovement then runs the step of the order's type,
// and cancels an order that is marked finished. The steps pick a point, check it against the
// navigation space and the AI controller's reservations, plan a path and reserve the place.
// Several types share m_orderPhase for their progress, so a type that uses it has to reset it when
// it starts.
constexpr float kMinOrderRange = 0.01f;
constexpr float kMoveDegToRad = 0.017453292f;
// MoveInTargetRange's candidate turns in degrees: the straight one first (outside the range), the
// twelve turned ones, then the straight one twice more.
constexpr float kRangeAngles[] = {0, 15, -15, 30, -30, 45, -45, 60, -60, 75, -75, 90, -90, 0, 0};
// This must equal the number of entries in kRangeAngles, since the search loop runs up to it.
constexpr int kRangeAngleCount = 15;
// The ray of CanEvade: every group but 3, 6, 8 and 15.
constexpr int32_t kEvadeMask = -33097;
constexpr float kBearingRadToDeg = 57.2957763671875f;
// ChooseLineofFire: swaps of a scrambled table, and the speed of a plan made right after a stop.
constexpr int kScrambleSwaps = 30;
constexpr int32_t kJustStoppedMs = 200;
// The first candidate of a circling or dive leg comes from the first three directions at most.
constexpr size_t kFirstDirections = 3;

// A zero vector comes back unchanged instead of being divided by zero.
vector3df UnitOf(const vector3df& v) {
    const float length = v.getLength();
    return length != 0.0f ? v / length : v;
}

// A horizontal turn of v about the vertical axis.
vector3df TurnAboutZ(const vector3df& v, float degrees) {
    // Positive angles turn from +x towards +y: (1, 0, 0) by 90 degrees gives (0, 1, 0). Z is
    // untouched.
    const float c = std::cos(degrees * kMoveDegToRad);
    const float s = std::sin(degrees * kMoveDegToRad);
    return {v.X * c - v.Y * s, v.X * s + v.Y * c, v.Z};
}

// The direction of heading y and elevation p in degrees; heading 0 looks along +y.
vector3df HeadingDirection(float yawDegrees, float pitchDegrees) {
    // Positive headings lean towards -x: heading 90 with elevation 0 gives (-1, 0, 0). The bearing
    // in ChooseLineOfFireStep follows the same sign.
    const float y = yawDegrees * kMoveDegToRad;
    const float p = pitchDegrees * kMoveDegToRad;
    return {-std::cos(p) * std::sin(y), std::cos(p) * std::cos(y), std::sin(p)};
}

// When the navigation space lets the owner fly straight at the point, the navigation takes that direct path.
bool TakeStraightRun(AirNavigationComponent& navigation, const CGameObject& owner, const vector3df& aim) {
    vector3df from = owner.GetPosition();
    CZone* zone = owner.GetZone();
    // The direct path is set after the space has been found clear, and both must succeed. On false
    // the callers plan an ordinary path.
    return navigation.IsPathClear(from, zone, aim) && navigation.SetDirectPath(owner.GetPosition(), aim, zone);
}

} // namespace

// --- Orders ---------------------------------------------------------------------------------------------

void CActorComponent::PushMovementOrder(const TMovementOrder& order) {
    // The copy is needed because m_order is overwritten before the old order's cleanup reads it.
    const TMovementOrder previous = m_order;
    m_order = order;
    // The second argument refers to m_order itself, so a change made to the order during the call
    // is seen through it.
    ChangeMovementOrder(previous, m_order);
}

// The type is cleared before the cleanup runs, so code called from there already finds no current
// order. The navigation stops last.
void CActorComponent::CancelAllMovementOrders() {
    const TMovementOrder previous = m_order;
    m_order.SetType(0);
    ChangeMovementOrder(previous, TMovementOrder(0));
    if (m_navigation != nullptr) {
        m_navigation->Stop();
    }
}

// Type 0 asks about an order of whatever type. An order that was pushed but has not started yet
// does not count as executing.
bool CActorComponent::IsExecutingMovementOrder(int type) const {
    return m_order.GetType() != 0 && (type == 0 || type == m_order.GetType()) && m_order.IsStarted() &&
           !m_order.IsFinished();
}

void CActorComponent::ChangeMovementOrder(const TMovementOrder& previous, const TMovementOrder& next) {
    switch (previous.GetType()) {
    case TMovementOrder::MOVE_IN_WAY_POINT:
        // The waypoint is kept after its order has gone, because StartSpawnHook builds the script
        // name from it.
        m_spawnStartWaypoint = previous.waypoint;
        break;
    case TMovementOrder::MOVE_TO_OBJECT:
        if (const CGameObject* object = previous.GetObject(); object != nullptr && m_navigation != nullptr) {
            // The point lies one forward axis away from the owner, so it gives a direction to face
            // and not a place to go to.
            m_navigation->FacePoint(m_owner->GetPosition() + object->GetForwardAxis(), false);
            m_navigation->SetFaceMovement(false);
            m_navigation->SetUpright(false);
        }
        break;
    case TMovementOrder::MOVE_IN_DIVE_ATTACK_POS:
    case TMovementOrder::DIVE_ATTACK:
        // A reserved place belongs to the dive; once the order is replaced, other actors may use
        // it.
        ReleaseReservation();
        break;
    default:
        break;
    }
    if (next.GetType() == TMovementOrder::DIVE_ATTACK || next.GetType() == TMovementOrder::MOVE_IN_DIVE_ATTACK_POS) {
        // A dive takes its first step here, inside the change of order. That step may cancel the
        // order again.
        StartDive();
    }
    // After such a cancel next reads as type 0, as it refers to m_order, and the acceleration is
    // left alone.
    if (next.GetType() != 0 && m_navigation != nullptr) {
        m_navigation->SetAcceleration(next.GetAcceleration());
    }
}

void CActorComponent::UpdateMovement(int elapsedMs) {
    if (m_order.GetType() == 0) {
        return;
    }
    ExecuteMovementOrder(elapsedMs);
    // The type is read again because the step may already have cancelled the order.
    if (m_order.GetType() != 0 && m_order.IsFinished()) {
        CancelAllMovementOrders();
    }
}

void CActorComponent::ExecuteMovementOrder(int elapsedMs) {
    // The order's clock has to advance first, as the steps ask it whether a reevaluation is due or
    // the order is finished.
    m_order.Tick(elapsedMs);
    switch (m_order.GetType()) {
    case TMovementOrder::MOVE_IN_TARGET_RANGE:
        MoveInTargetRangeStep();
        break;
    case TMovementOrder::CHOOSE_LINE_OF_FIRE:
        ChooseLineOfFireStep();
        break;
    case TMovementOrder::MOVE_IN_WAY_POINT:
        MoveInWayPointStep();
        break;
    case TMovementOrder::MOVE_AROUND_TARGET:
        MoveAroundTargetStep();
        break;
    case TMovementOrder::MOVE_IN_DIVE_ATTACK_POS:
        MoveInDiveAttackPosStep();
        break;
    case TMovementOrder::MOVE_TO_OBJECT:
        MoveToObjectStep();
        break;
    case TMovementOrder::EVADE:
        // Evade leaves the navigation's speed value alone.
        EvadeStep();
        return;
    case TMovementOrder::DIVE_ATTACK:
        DiveAttackStep();
        break;
    case TMovementOrder::PATROL:
        PatrolStep();
        break;
    default:
        break;
    }
    // A step that cancelled its order has stopped the navigation, so no speed is set for it.
    if (m_navigation != nullptr && m_order.GetType() != 0) {
        m_navigation->SetSpeed(m_order.GetCurrentSpeed());
    }
}

// --- Common terms ---------------------------------------------------------------------------------------

void CActorComponent::ReservePoint(const vector3df& point) {
    CAIController* ai = GetAIController();
    if (ai == nullptr) {
        return;
    }
    ReleaseReservation();
    m_reservedPosition = ai->ReservePosition(point, m_owner, m_owner->GetCollisionRadius());
}

// The id is cleared even without a controller, so a stale one cannot be released later.
void CActorComponent::ReleaseReservation() {
    if (m_reservedPosition == 0) {
        return;
    }
    if (CAIController* ai = GetAIController()) {
        ai->ReleaseReservedPosition(m_reservedPosition);
    }
    m_reservedPosition = 0;
}

// An order with a range of 0.01 or less has none of its own and uses the actor's preferred range.
float CActorComponent::OrderRange() const {
    return m_order.GetRange() > kMinOrderRange ? m_order.GetRange() : GetPreferredRange();
}

// Without a controller no point is free, so the steps that test for it find no place to go.
bool CActorComponent::IsFree(const vector3df& point) const {
    const CAIController* ai = GetAIController();
    return ai != nullptr && ai->IsPositionFree(m_owner, point);
}

bool CActorComponent::InSpace(const vector3df& point) const {
    return m_navigation != nullptr && m_navigation->IsPointFree(point);
}

// Rigs of other types are passed over; the type test must precede the cast.
void CActorComponent::SetRigActive(bool active) {
    if (m_rig && m_rig->GetType() == 2) {
        static_cast<SentinelSkeleton*>(m_rig.get())->SetActive(active);
    }
}

// --- Type 1: hold a position in range with a line of fire -----------------------------------------------

void CActorComponent::MoveInTargetRangeStep() {
    CGameObject* target = m_order.GetTarget();
    if (target == nullptr || target->IsDead() || m_navigation == nullptr) {
        return;
    }
    const vector3df d = m_owner->GetPosition() - target->GetPosition();
    const float dist = d.getLength();
    if (m_order.IsFinished()) {
        ReleaseReservation();
    }
    const bool reevaluate = m_order.IsReevaluationDue();
    const bool idle = m_order.IsIdleReevaluationDue();
    if (!m_order.IsStarted() || reevaluate || idle) {
        const float range = OrderRange();
        const bool inside = dist < range;
        // Inside the range a new place is sought when the idle countdown ends; outside it, at the
        // start or when a reevaluation is due. Otherwise the present spot is judged below.
        bool search = inside ? idle : (!m_order.IsStarted() || reevaluate);
        if (!search) {
            // Staying is fine only on a free spot that sees the target.
            search = !(IsFree(m_owner->GetPosition()) && HasLineOfFire(target, m_owner->GetPosition(), false, true));
        }
        // At zero distance there is no direction to turn, and the division would fail.
        if (search && dist > 0.0f) {
            const vector3df u = d / dist;
            // Inside the range the straight direction is skipped at first, and comes up again at
            // the end of the table as a last resort.
            for (int i = inside ? 1 : 0; i < kRangeAngleCount; ++i) {
                const float a = kRangeAngles[i] * kMoveDegToRad;
                // The direction from target to owner is turned and scaled by the range. With the
                // target at the origin, the owner along +x and a range of 20, entry 0 gives (20,
                // 0, 0) and the 15 degree entry about (19.3, 5.2, 0).
                const vector3df candidate =
                    target->GetPosition() +
                    vector3df(u.X * std::cos(a) - u.Y * std::sin(a), u.X * std::sin(a) + u.Y * std::cos(a), u.Z) * range;
                // The first straight candidate is taken without the space test; the later ones
                // need it.
                const bool inSpace = i == 0 || InSpace(candidate);
                if (!inSpace || !IsFree(candidate)) {
                    continue;
                }
                // The low aim is preferred, and the result is kept in m_lineOfFireHigh so that
                // FireWeapon aims at the height that was found clear.
                if (HasLineOfFire(target, candidate, false, false)) {
                    m_lineOfFireHigh = false;
                } else if (HasLineOfFire(target, candidate, false, true)) {
                    m_lineOfFireHigh = true;
                } else {
                    continue;
                }
                // The first candidate taken ends the search, planned or not.
                if (m_navigation->MoveTo(candidate, nullptr)) {
                    ReservePoint(candidate);
                    m_navigation->RestoreAcceleration();
                    m_navigation->StartMotion();
                    if (!m_order.IsStarted()) {
                        // A later replan must not start the order again, which is why this is
                        // guarded.
                        m_order.Start(m_navigation->GetSpeed());
                    }
                }
                break;
            }
        }
        // The countdowns restart whether or not a place was found, so a failed search waits for
        // the next one.
        if (reevaluate) {
            m_order.RestartCountdowns();
        } else if (idle) {
            m_order.RestartIdleCountdown();
        }
    }
    vector3df destination;
    if (m_order.IsWinding() && m_navigation->GetPathEnd(destination)) {
        // While the order winds down, the approach direction runs from the end of the path to the
        // target, so the actor arrives looking at it.
        m_navigation->SetApproachDirection(target->GetPosition() - destination);
    }
}

// --- Type 2: choose a firing position from the direction lists ---------------------------------------------

bool CActorComponent::TakeFiringPosition(CGameObject* target, const vector3df& candidate, bool spaceTest) {
    if ((spaceTest && !InSpace(candidate)) || !IsFree(candidate)) {
        return false;
    }
    if (HasLineOfFire(target, candidate, false, false)) {
        m_lineOfFireHigh = false;
    } else if (HasLineOfFire(target, candidate, false, true)) {
        m_lineOfFireHigh = true;
    } else {
        return false;
    }
    return true;
}

// Builds a table of directions around the target, measured from the line on which the actor
// stands, and takes the first entry that gives a usable firing position. Between reevaluations it
// does no more than keep facing the target, if asked to.
void CActorComponent::ChooseLineOfFireStep() {
    CGameObject* target = m_order.GetTarget();
    const std::vector<float>& yaws = m_order.directionYaw;
    const std::vector<float>& pitches = m_order.directionPitch;
    // Without a target or a direction there is no position to choose.
    if (target == nullptr || (yaws.empty() && pitches.empty()) || m_navigation == nullptr) {
        m_order.MarkFinished();
        return;
    }
    if (target->IsDead()) {
        return;
    }
    if (m_order.IsFinished()) {
        ReleaseReservation();
    }
    const bool reevaluate = m_order.IsReevaluationDue();
    if (m_order.IsStarted() && !reevaluate) {
        if (m_keepTargetInSight) {
            m_navigation->FacePoint(target->GetPosition(), false);
        }
        return;
    }
    const vector3df h = UnitOf(vector3df(m_owner->GetPosition().X - target->GetPosition().X,
                                         m_owner->GetPosition().Y - target->GetPosition().Y, 0.0f));
    // The clamp keeps rounding from pushing the value outside the domain of acos. For an actor at
    // +x of its target, h is (1, 0, 0): acos gives 90, the sign below makes it -90, and
    // HeadingDirection(-90, 0) returns (1, 0, 0).
    float bearing = std::acos(std::fmin(std::fmax(h.Y, -1.0f), 1.0f)) * kBearingRadToDeg;
    if (h.X > 0.0f) {
        bearing = -bearing;
    }
    std::vector<std::pair<float, float>> table;
    // A missing list counts as a single 0, so either list may be empty. With both, the table holds
    // every pairing: 2 yaws and 3 pitches give 6 entries.
    if (yaws.empty()) {
        for (const float p : pitches) {
            table.emplace_back(0.0f, p);
        }
    } else if (pitches.empty()) {
        for (const float y : yaws) {
            table.emplace_back(y, 0.0f);
        }
    } else {
        for (const float y : yaws) {
            for (const float p : pitches) {
                table.emplace_back(y, p);
            }
        }
    }
    const auto n = static_cast<int>(table.size());
    if (m_order.IsScrambleDirections()) {
        for (int swap = 0; swap < kScrambleSwaps; ++swap) {
            const int a = RandomInt(n);
            int b = RandomInt(n);
            // Equal picks would change nothing, so the second moves on by one; with a single entry
            // the swap is with itself.
            if (a == b) {
                b = (b + 1) % n;
            }
            std::swap(table[static_cast<size_t>(a)], table[static_cast<size_t>(b)]);
        }
    }
    const std::vector<float>& forward = m_order.directionForward;
    // A distance chosen earlier is kept while it is still in the order's list, so a reevaluation
    // does not make the actor jump between distances. The exact comparison works because the value
    // was copied from such a list.
    if (std::find(forward.begin(), forward.end(), m_chosenDistance) == forward.end()) {
        m_chosenDistance = forward.empty() ? 0.0f : forward[static_cast<size_t>(RandomInt(static_cast<int>(forward.size())))];
    }
    const float reach = m_chosenDistance + OrderRange();
    CAIController* ai = GetAIController();
    // The controller hands out the starting entry, and the loop wraps around from there: with 6
    // entries and a start of 4 the order is 4, 5, 0, 1, 2, 3.
    const int32_t start = ai != nullptr ? ai->NextLineOfFireStart(n) : 0;
    for (int j = 0; j < n; ++j) {
        const int k = (start + j) % n;
        const auto& [yaw, pitch] = table[static_cast<size_t>(k)];
        const vector3df candidate = target->GetPosition() + HeadingDirection(bearing + yaw, pitch) * reach;
        // Entry 0 of the table is spared the space test, wherever the loop began.
        if (!TakeFiringPosition(target, candidate, k != 0)) {
            continue;
        }
        if (m_navigation->MoveTo(candidate, nullptr)) {
            ReservePoint(candidate);
            if (m_stoppedTime < kJustStoppedMs) {
                m_navigation->ResumePreviousVelocity();
                // A plan right after a stop: the steering acceleration follows from the cruise speed.
                const float acceleration = ((m_navigation->GetSpeed() - 0.005f) * 0.04f) / 0.045f + 0.01f;
                // The formula maps speeds of 0.005 to 0.05 onto accelerations of 0.01 to 0.05, and
                // the clamp holds values outside that. A speed of 0.05 gives 0.045 * 0.04 / 0.045
                // + 0.01 = 0.05.
                m_navigation->SetAcceleration(std::fmin(std::fmax(acceleration, 0.01f), 0.05f));
            } else {
                m_navigation->RestoreAcceleration();
            }
            m_navigation->StartMotion();
            if (!m_order.IsStarted()) {
                m_order.Start(m_navigation->GetSpeed());
            }
        }
        // The search ends at the first usable position even if no path to it could be planned.
        break;
    }
    if (reevaluate) {
        m_order.RestartCountdowns();
    } else if (m_order.IsIdleReevaluationDue()) {
        m_order.RestartIdleCountdown();
    }
    if (m_keepTargetInSight) {
        m_navigation->FacePoint(target->GetPosition(), false);
    }
}

// --- Type 6: circle the target in legs ------------------------------------------------------------------

void CActorComponent::MoveAroundTargetStep() {
    // Phase 0 closes in on the target or begins the circle, phases 1 and 2 fly legs and plan the
    // next one, and phase 3 is the last leg, flown with the approach direction on the target.
    CGameObject* target = m_order.GetTarget();
    if (target == nullptr || target->IsDead() || m_order.directionYaw.empty() || m_navigation == nullptr) {
        // Marking is enough here: the next test releases the place and returns, and UpdateMovement
        // then cancels the order.
        m_order.MarkFinished();
    }
    if (m_order.IsFinished()) {
        ReleaseReservation();
        return;
    }
    if (!m_order.IsStarted()) {
        m_orderPhase = 0;
        m_keepTargetInSight = false;
        m_order.Start(m_navigation->GetSpeed());
        m_navigation->ResetPathQuery();
        m_navigation->StartMotion();
    }
    const vector3df& own = m_owner->GetPosition();
    const vector3df& aim = target->GetPosition();
    if (m_orderPhase == 3) {
        m_navigation->SetApproachDirection(UnitOf(aim - own));
    }
    if (m_orderPhase == 0) {
        const float range = OrderRange();
        if (own.getDistanceFromSQ(aim) >= range * range) {
            // The phase stays 0 during a straight run, so the distance is tested again at the next
            // step and the circle begins once the actor is within range.
            if (TakeStraightRun(*m_navigation, *m_owner, aim)) {
                return;
            }
            vector3df point;
            // The point lies on the line from the target to the actor, at the order's range, and
            // is moved into the navigation space.
            m_navigation->ProjectOnNavSpace(aim + UnitOf(own - aim) * range, point);
            if (IsFree(point) && m_navigation->ContinuePathTo(point, nullptr, true)) {
                ReservePoint(point);
                if (!m_navigation->IsMoving()) {
                    m_navigation->StartMotion();
                }
                m_orderPhase = 1;
                return;
            }
        }
        if (!PlanAroundTarget()) {
            m_order.MarkFinished();
        }
        return;
    }
    // The next leg is planned once the navigation reports arrival as armed, so that it can join
    // the present path.
    if ((m_orderPhase == 1 || m_orderPhase == 2) && m_navigation->IsArrivalArmed() && !PlanAroundTarget()) {
        m_order.MarkFinished();
    }
}

// Plans one leg and advances the phase, even when no leg is found. False tells the caller to
// finish the order.
bool CActorComponent::PlanAroundTarget() {
    CGameObject* target = m_order.GetTarget();
    const std::vector<float>& yaws = m_order.directionYaw;
    if (target == nullptr || yaws.empty() || m_navigation == nullptr) {
        return false;
    }
    vector3df base = m_owner->GetPosition();
    vector3df destination;
    // A later leg is measured from the end of the present path, not from the actor, which has not
    // got there yet.
    if (m_orderPhase != 0 && m_navigation->GetPathEnd(destination)) {
        base = destination;
    }
    const vector3df& aim = target->GetPosition();
    const vector3df d = UnitOf(base - aim);
    // The radius depends on the phase before it is advanced: the leg planned in phase 0 uses the
    // order's range, those planned in phases 1 and 2 its second range.
    const float radius = m_orderPhase == 0 || m_orderPhase == 3 ? OrderRange() : m_order.GetRange2();
    m_orderPhase = (m_orderPhase + 1) % 4;
    // The side first (the actors' stream), then the start (the game's generator).
    const bool negate = (DrawRandom() & 1) != 0;
    const size_t n = yaws.size();
    const size_t start = static_cast<size_t>(NextRandom()) % std::min(kFirstDirections, n);
    for (size_t j = 0; j < n; ++j) {
        // The start is among the first three entries and the rest follow in a ring. With yaws 30,
        // 60, 90, 120 and a start of 2, they are tried as 90, 120, 30, 60.
        const float yaw = yaws[(start + j) % n];
        const vector3df turned = TurnAboutZ(d, negate ? -yaw : yaw);
        const vector3df candidate(aim.X + turned.X * radius, aim.Y + turned.Y * radius, aim.Z + d.Z * radius);
        vector3df point;
        if (!m_navigation->ProjectOnNavSpace(candidate, point) || !IsFree(point)) {
            continue;
        }
        // A failed plan ends the search, unlike a place that is taken or outside the space, which
        // leads to the next candidate.
        if (!m_navigation->ContinuePathTo(point, nullptr, true)) {
            return false;
        }
        ReservePoint(point);
        if (!m_navigation->IsMoving()) {
            m_navigation->StartMotion();
        }
        return true;
    }
    return false;
}

// --- Type 7: take a position for a dive ----------------------------------------------------------------

void CActorComponent::MoveInDiveAttackPosStep() {
    // Flies up to three legs, each planned from the end of the last, and then holds the approach
    // direction on the target. Unlike circling, a failure cancels the order at once.
    CGameObject* target = m_order.GetTarget();
    const std::vector<float>& yaws = m_order.directionYaw;
    const std::vector<float>& pitches = m_order.directionPitch;
    if (target == nullptr || target->IsDead() || yaws.empty() || pitches.empty() || m_navigation == nullptr) {
        CancelAllMovementOrders();
        return;
    }
    const vector3df& own = m_owner->GetPosition();
    const vector3df& aim = target->GetPosition();
    if (m_orderPhase == 3) {
        m_navigation->SetApproachDirection(UnitOf(aim - own));
        return;
    }
    // A leg in progress is left to finish; the next is planned when arrival is armed.
    if ((m_orderPhase == 1 || m_orderPhase == 2) && !m_navigation->IsArrivalArmed()) {
        return;
    }
    vector3df base = own;
    vector3df destination;
    if (m_orderPhase != 0 && m_navigation->GetPathEnd(destination)) {
        base = destination;
    }
    const vector3df flat(base.X - aim.X, base.Y - aim.Y, 0.0f);
    const vector3df h = UnitOf(flat);
    // The first leg keeps the actor's present horizontal distance from the target, and the later
    // ones use the order's range.
    const float radius = m_orderPhase == 0 ? flat.getLength() : OrderRange();
    ++m_orderPhase;
    const bool negate = (DrawRandom() & 1) != 0;
    // Two different generators are drawn from here, the side from the actors' stream and the pitch
    // and start from the game's. Changing the order or number of draws would change later results
    // for other users.
    const float pitch = pitches[static_cast<size_t>(NextRandom()) % pitches.size()] * kMoveDegToRad;
    const size_t n = yaws.size();
    const size_t start = static_cast<size_t>(NextRandom()) % std::min(kFirstDirections, n);
    const vector3df raised(h.X, h.Y * std::cos(pitch), h.Y * std::sin(pitch));
    for (size_t j = 0; j < n; ++j) {
        const float yaw = yaws[(start + j) % n];
        const vector3df candidate = aim + TurnAboutZ(raised, negate ? -yaw : yaw) * radius;
        vector3df point;
        if (!m_navigation->ProjectOnNavSpace(candidate, point) || !IsFree(point)) {
            continue;
        }
        if (!m_navigation->ContinuePathTo(candidate, nullptr, true)) {
            break;
        }
        ReservePoint(candidate);
        if (!m_navigation->IsMoving()) {
            m_navigation->StartMotion();
        }
        return;
    }
    CancelAllMovementOrders();
}

// --- Types 3 and 4: fly to a waypoint or an object -------------------------------------------------------

void CActorComponent::MoveInWayPointStep() {
    // While no path can be planned the order stays unstarted, so the next step tries again.
    if (!m_order.IsStarted() && m_order.waypoint != nullptr && m_navigation != nullptr &&
        m_navigation->MoveTo(m_order.waypoint->GetPosition(), nullptr)) {
        ReservePoint(m_order.waypoint->GetPosition());
        m_navigation->RestoreAcceleration();
        m_navigation->StartMotion();
        m_order.Start(m_navigation->GetSpeed());
    }
    m_spawnStartWaypoint = m_order.waypoint;
}

void CActorComponent::MoveToObjectStep() {
    // The object is looked up anew at each step and may be gone, in which case the step does
    // nothing.
    const CGameObject* object = m_order.GetObject();
    if (object == nullptr || m_navigation == nullptr) {
        return;
    }
    if (!m_order.IsStarted()) {
        if (m_navigation->MoveTo(object->GetPosition(), nullptr)) {
            ReservePoint(object->GetPosition());
            m_navigation->RestoreAcceleration();
            m_navigation->StartMotion();
            m_order.Start(m_navigation->GetSpeed());
            // The actor should arrive looking the way the object does, so this is set once the
            // path exists.
            m_navigation->SetApproachDirection(object->GetForwardAxis());
        }
        return;
    }
    if (m_order.IsFinished()) {
        m_navigation->FacePoint(m_owner->GetPosition() + object->GetForwardAxis(), false);
        m_navigation->SetFaceMovement(false);
        m_navigation->SetUpright(false);
    }
}

// --- Type 5: evade -----------------------------------------------------------------------------------------

bool CActorComponent::EvadeEndPoint(int row, vector3df& out) const {
    if (m_stateSet == nullptr || row < 0) {
        return false;
    }
    vector3df motion;
    int status = 0;
    m_stateSet->GetStateRootMotion(row, &motion, &status);
    out = m_owner->GetPosition() + m_owner->GetRightAxis() * motion.X + m_owner->GetForwardAxis() * motion.Y +
          m_owner->GetUpAxis() * motion.Z;
    return true;
}

// The evade is allowed when its end lies in the navigation space, is free, and no obstacle stands
// on the straight line to it. Without a level the line counts as clear.
bool CActorComponent::CanEvade(const char* stateName) const {
    vector3df end;
    if (m_stateSet == nullptr || !EvadeEndPoint(m_stateSet->FindState(stateName), end)) {
        return false;
    }
    if (!InSpace(end) || !IsFree(end)) {
        return false;
    }
    const CLevel* level = GetLevel();
    vector3df point;
    vector3df normal;
    return level == nullptr || !level->RayCast(m_owner->GetPosition(), end - m_owner->GetPosition(), point, normal,
                                               kRayGroup, static_cast<uint16_t>(kEvadeMask));
}

void CActorComponent::EvadeStep() {
    const int32_t row = m_order.GetAnimState();
    if (!m_order.IsStarted()) {
        // With no state to play there is nothing to wait for, so the order finishes and the rig is
        // switched on.
        if (row < 0) {
            m_order.MarkFinished();
            SetRigActive(true);
            return;
        }
        // The animation carries the evade, so the rig is off while it plays and comes back on when
        // layer 0 leaves the row.
        SwitchLayer(0, row);
        vector3df end;
        if (EvadeEndPoint(row, end)) {
            ReservePoint(end);
        }
        m_order.Start(m_navigation != nullptr ? m_navigation->GetSpeed() : 0.0f);
        SetRigActive(false);
    }
    if (m_stateSet != nullptr && m_stateSet->GetCurrentState(0) == row) {
        const CGameObject* target = m_target.Get();
        // The target here is the actor's own, not the order's, and an evade works without one.
        if (m_keepTargetInSight && target != nullptr && !target->IsDead() && m_navigation != nullptr) {
            m_navigation->FacePoint(target->GetPosition(), false);
        }
        return;
    }
    m_order.MarkFinished();
    SetRigActive(true);
}

// --- Type 8: dive at the target ---------------------------------------------------------------------------

// Entering a dive or a dive position: the rig on, moving, started, and the first step at once.
void CActorComponent::StartDive() {
    m_orderPhase = 0;
    SetRigActive(true);
    m_keepTargetInSight = false;
    if (m_navigation != nullptr) {
        m_navigation->StartMotion();
    }
    // The order must be started before its first step, since that step may cancel it.
    m_order.Start(m_navigation != nullptr ? m_navigation->GetSpeed() : 0.0f);
    if (m_order.GetType() == TMovementOrder::DIVE_ATTACK) {
        DiveAttackStep();
    } else {
        MoveInDiveAttackPosStep();
    }
}

// Plans once in phase 0, either as a straight run or to a point at the order's range from the
// target; phase 1 means that the path to that point is set.
void CActorComponent::DiveAttackStep() {
    CGameObject* target = m_order.GetTarget();
    if (target == nullptr || target->IsDead() || m_navigation == nullptr) {
        CancelAllMovementOrders();
        return;
    }
    if (m_orderPhase != 0) {
        return;
    }
    const float range = OrderRange();
    const vector3df& own = m_owner->GetPosition();
    const vector3df& aim = target->GetPosition();
    // An actor nearer than the range has no room to dive, and the order is dropped.
    if (own.getDistanceFromSQ(aim) < range * range) {
        CancelAllMovementOrders();
        return;
    }
    if (TakeStraightRun(*m_navigation, *m_owner, aim)) {
        // The phase stays 0, so the straight run is set anew from the current positions at the
        // next step, until the actor is inside the range.
        return;
    }
    vector3df away = own - aim;
    const float length = away.getLength();
    if (length != 0.0f) {
        away = away / length;
    }
    vector3df point;
    m_navigation->ProjectOnNavSpace(aim + away * range, point);
    // If the point is taken or cannot be reached, the dive is given up without trying another.
    if (IsFree(point) && m_navigation->MoveTo(point, nullptr)) {
        ReservePoint(point);
        m_orderPhase = 1;
    } else {
        CancelAllMovementOrders();
    }
}

// --- Type 9: patrol ---------------------------------------------------------------------------------------

void CActorComponent::PatrolStep() {
    if (m_patrolPoint == nullptr || m_navigation == nullptr) {
        m_order.MarkFinished();
        return;
    }
    if (!m_order.IsStarted()) {
        m_orderPhase = 0;
        m_keepTargetInSight = false;
        m_order.Start(m_navigation->GetSpeed());
        vector3df point;
        m_navigation->ProjectOnNavSpace(m_patrolPoint->GetPosition(), point);
        if (IsFree(point) && m_navigation->MoveTo(point, nullptr)) {
            m_navigation->StartMotion();
        } else {
            m_order.MarkFinished();
        }
    }
    // This also catches an order that was marked finished just above, when the first point could
    // not be reached.
    if (m_order.IsFinished()) {
        ReleaseReservation();
        return;
    }
    // A new point is chosen when arrival is armed, before the actor comes to rest.
    if (!m_navigation->IsArrivalArmed() || m_orderPhase != 0) {
        return;
    }
    const size_t links = m_patrolPoint->GetLinks().size();
    if (links == 0) {
        m_orderPhase = 1;
        return;
    }
    // A random start with wrapping gives each link one try: with 3 links and a start of 2 the
    // order is 2, 0, 1.
    const size_t start = static_cast<size_t>(DrawRandom()) % links;
    for (size_t k = 0; k < links; ++k) {
        CPatrolPointObject* next = m_patrolPoint->GetLink((start + k) % links);
        if (next == nullptr) {
            continue;
        }
        vector3df point;
        if (!m_navigation->ProjectOnNavSpace(next->GetPosition(), point) || !IsFree(point)) {
            continue;
        }
        if (m_navigation->ContinuePathTo(point, nullptr, true)) {
            ReservePoint(point);
            // The point moves on after its path is planned, so a failure leaves the actor with the
            // old one. The phase remains 0, and the next arrival picks again.
            m_patrolPoint = next;
            if (!m_navigation->IsMoving()) {
                m_navigation->StartMotion();
            }
            return;
        }
        break;
    }
    // Reached when no link could be used; the actor then flies out its present path and looks for
    // no further point.
    m_orderPhase = 1;
}
