// The car's own driver: the state machine that turns a command (hold, stop, chase, attack from a distance, follow
// a path object or a waypoint chain, roam around a target, pursue) into engine force, brake and steering.
#include "Physics/CVehicleCarComponent.h"

#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CPathComponent.h"
#include "Objects/CPathPolyline.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CVehicleChassis.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Sub-states of the chase (state 2).
enum ECarChase : int32_t {
    // Start, plan and drive run in that order. From driving, the chase goes on to stopping and
    // waiting for a friendly target, and waiting returns to start when the target leaves.
    CAR_CHASE_START = 0,
    CAR_CHASE_DRIVE = 4,
    CAR_CHASE_PLAN = 5,
    CAR_CHASE_STOPPING = 6,
    CAR_CHASE_WAITING = 7
};
// Sub-states of the attack from a distance (state 3).
enum ECarAttack : int32_t {
    CAR_ATTACK_START = 0,
    CAR_ATTACK_PICK = 11,
    CAR_ATTACK_MOVE = 12,
    CAR_ATTACK_DRIVE = 13,
    CAR_ATTACK_END = 14,
    CAR_ATTACK_CIRCLE_START = 15,
    CAR_ATTACK_CIRCLE = 16,
};
// Sub-states of following a path object (state 4).
enum ECarPathObject : int32_t { CAR_PATH_START = 0, CAR_PATH_DRIVE = 1, CAR_PATH_STOP = 3, CAR_PATH_PLAN = 5 };
// Sub-states of roaming (state 5).
enum ECarRoam : int32_t { CAR_ROAM_START = 0, CAR_ROAM_DRIVE = 1, CAR_ROAM_RETURN = 2, CAR_ROAM_PICK = 8 };
// Sub-states of the waypoint chain (state 6).
enum ECarWaypoints : int32_t {
    CAR_WAYPOINTS_START = 0,
    CAR_WAYPOINTS_DRIVE = 1,
    CAR_WAYPOINTS_DONE = 2,
    CAR_WAYPOINTS_BRAKE = 9
};

constexpr float kDriverParkedBrakeShare = 3.0f;
constexpr float kDriverSlowKmH = 5.0f;
// The chase re-plans once the target has moved this far from the planned goal.
constexpr float kDriverReplanDistance = 8.0f;
constexpr float kDriverReplanDistanceSq = kDriverReplanDistance * kDriverReplanDistance;
// Circling an attacked target: a move of this much starts a new approach.
constexpr float kDriverTargetMovedSq = 25.0f;
constexpr int32_t kDriverNavigationRetryMs = 4000;
constexpr int32_t kDriverRoamTimerMs = 10000;
// Roaming: the target out of reach this long ends it in a chase.
constexpr int32_t kDriverRoamFarMs = 2000;
constexpr float kDriverRoamTooCloseSq = 64.0f;
constexpr float kDriverRoamGoalReachedSq = 1.0f;
constexpr int32_t kDriverSleeping = 2;
// The navigation component's move mode in which it neither steers nor moves the owner.
constexpr int32_t kDriverNavigationMode = 5;
constexpr int32_t kDriverSimulationOff = 5;

float DriverDistanceSq2D(const vector3df& a, const vector3df& b) {
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// The low seven team bits number a bit in the owner's mask: team 3 tests bit 0x8. Teams from 32 up
// have no bit there and are never enemies, which also keeps the shift within the mask's width.
bool DriverIsEnemyOf(const CGameObject& owner, const CGameObject& target) {
    const int team = target.GetTeam() & 0x7F;
    return team < 32 && (owner.GetTargetKindMask() & (1u << team)) != 0;
}

} // namespace

GroundNavigationComponent* CVehicleCarComponent::GetNavigation() const {
    return dynamic_cast<GroundNavigationComponent*>(GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
}

// A live handle wins. The id is tried only when the handle is none: a handle whose waypoint is
// gone gives null and not a look-up.
CWayPointObject* CVehicleCarComponent::FindWaypoint(const WaypointHandle& handle, int32_t id) const {
    if (CWayPointObject* waypoint = handle.Get()) {
        return waypoint;
    }
    // A loaded car knows its waypoints by id only.
    CLevel* level = GetLevel();
    if (!handle.IsNone() || id < 0 || level == nullptr || level->GetZoneManager() == nullptr) {
        return nullptr;
    }
    return level->GetZoneManager()->FindWaypoint(id);
}

// One frame of the car's own driving. The state sets the forces and says whether it follows the
// drive path; steering comes last so that it uses the path the state has just changed. States
// outside the switch return before it, so their replan wait does not run either.
void CVehicleCarComponent::RunDriver(int elapsedMs) {
    // Cleared each frame: a state that wants SteerAlongPath to steer must set it again.
    m_ai.pathDriving = false;
    switch (GetState()) {
    case STATE_IDLE:
        HoldIdle();
        break;
    case STATE_STOPPED:
        Stop();
        break;
    case STATE_CHASE:
        DriveChase(elapsedMs);
        break;
    case STATE_FOLLOW_OBJECT:
        DriveAttack(elapsedMs);
        break;
    case STATE_FOLLOW_OBJECT_ON_PATH:
        DriveOnPathObject(elapsedMs);
        break;
    case STATE_ROAM:
        DriveRoam(elapsedMs);
        break;
    case STATE_DRIVE_WAYPOINTS:
        DriveWaypoints();
        break;
    case STATE_OCCUPIED:
        DriveForPlayer();
        break;
    case STATE_UNSTUCK_TURNING:
        DriveUnstuckTurning(elapsedMs);
        break;
    case STATE_UNSTUCK_REVERSING:
        DriveUnstuckReversing(elapsedMs);
        break;
    case STATE_WRECKED:
        DriveWreck();
        break;
    case STATE_PURSUE:
        DrivePursuit(elapsedMs);
        break;
    default:
        // Driven by the network or from outside: nothing of its own.
        return;
    }
    SteerAlongPath(elapsedMs);
}

void CVehicleCarComponent::HoldIdle() {
    const CComponentVehicleCar* data = GetCarData();
    // Renewed in every idle frame, so the stuck check's grace period is still full when the car
    // pulls away.
    m_aiCountdownMs = kStopCountdownMs;
    Hold(data != nullptr ? data->brakeForce * kDriverParkedBrakeShare : 0.0f);
    if (!m_ai.announceRest || !m_chassis) {
        return;
    }
    // At rest means sleeping or taken out of the simulation. The flag is cleared along with the
    // message, so the rest is not announced again every frame; without a session it stays set.
    const int32_t activation = m_chassis->GetActivationState();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if ((activation == kDriverSleeping || activation == kDriverSimulationOff) && session != nullptr) {
        m_ai.announceRest = false;
        MarkForReplication();
        session->SendVehicleAtRest(GetOwner());
    }
}

// Follows the target by a planned path until the rest of the path is shorter than the follow
// distance. An enemy is then roamed around, a friend is waited beside.
void CVehicleCarComponent::DriveChase(int /*elapsedMs*/) {
    const CGameObject* target = m_followTarget.Get();
    if (target == nullptr) {
        ResetToIdle();
        return;
    }
    const CComponentVehicleCar& data = *GetCarData();
    const float follow = GetParameter(PARAM_FOLLOW_DISTANCE);
    const vector3df& position = GetOwner()->GetPosition();
    switch (GetSubState()) {
    case CAR_CHASE_START:
        // With the old points gone, PlanPathTo has nothing to keep and plans from the car itself.
        m_drivePath.points.clear();
        m_drivePath.segmentLengths.clear();
        SetEngineForce(1.0f);
        m_ai.chaseGoal = target->GetPosition();
        SetSubState(CAR_CHASE_PLAN, 0);
        break;
    case CAR_CHASE_PLAN:
        // Refused while the replan wait runs, so the sub-state simply tries again next frame.
        if (PlanPathTo(m_ai.chaseGoal, target, false)) {
            m_ai.lastPlannedGoal = m_ai.chaseGoal;
            SetSubState(CAR_CHASE_DRIVE, 0);
        }
        break;
    case CAR_CHASE_DRIVE: {
        m_ai.pathDriving = true;
        // Doubles each frame from the 1 set at the start, to 2, 4, 8 and so on, up to the data's
        // limit, so the car pulls away softly.
        SetEngineForce(std::min(2.0f * m_engineForce, data.maxForce));
        SetBrake(0.0f);
        // Path length left: the segments from the current point on, plus the way from the car to
        // that point. Unmeasured segments count as 1000 each, so a long path does not pass for a
        // short one.
        float remaining = 0.0f;
        const int32_t current = m_drivePath.indices[0];
        for (size_t i = static_cast<size_t>(std::max(current, 0)); i < m_drivePath.segmentLengths.size(); ++i) {
            remaining += m_drivePath.segmentLengths[i];
        }
        if (current >= 0 && static_cast<size_t>(current) < m_drivePath.points.size()) {
            remaining += position.getDistanceFrom(m_drivePath.points[static_cast<size_t>(current)]);
        }
        if (remaining >= follow) {
            if (target->GetPosition().getDistanceFromSQ(m_ai.lastPlannedGoal) > kDriverReplanDistanceSq) {
                PlanPathTo(target->GetPosition(), target, true);
                m_ai.chaseGoal = target->GetPosition();
                m_ai.lastPlannedGoal = target->GetPosition();
            }
        } else if (!DriverIsEnemyOf(*GetOwner(), *target)) {
            // The path may be short though the target has since moved off, so the straight
            // distance decides between stopping and starting over.
            const bool near = position.getDistanceFromSQ(target->GetPosition()) <= follow * follow;
            SetSubState(near ? CAR_CHASE_STOPPING : CAR_CHASE_START, 0);
        } else {
            SetState(STATE_ROAM, STATE_CHASE);
        }
        break;
    }
    case CAR_CHASE_STOPPING:
        if (m_speedKmH < kDriverSlowKmH) {
            SetSubState(CAR_CHASE_WAITING, 0);
        }
        Stop();
        break;
    case CAR_CHASE_WAITING:
        if (position.getDistanceFromSQ(target->GetPosition()) > follow * follow) {
            SetSubState(CAR_CHASE_START, 0);
            // Gives the car time to gain speed before slowness counts as being stuck.
            m_aiCountdownMs = kStopCountdownMs;
        }
        break;
    default:
        break;
    }
    // Runs in every sub-state, so the first four lengths are known in the frame that plans the
    // path.
    MeasureSegments();
}

// Picks a point at the wanted distance from the target, lets the navigation component plan the way
// and drives there. Circling holds the wheels towards full lock until the target has moved.
void CVehicleCarComponent::DriveAttack(int elapsedMs) {
    const CGameObject* target = m_followTarget.Get();
    GroundNavigationComponent* navigation = GetNavigation();
    // A target gone back to its pool ends the attack whatever the sub-state.
    if (target == nullptr || navigation == nullptr) {
        ResetToIdle();
        return;
    }
    switch (GetSubState()) {
    case CAR_ATTACK_START:
        SetSubState(CAR_ATTACK_PICK, 0);
        break;
    case CAR_ATTACK_PICK:
        m_ai.attackZone = nullptr;
        // The position the pick is based on; circling compares the target with it later and picks
        // again past 5 units.
        m_ai.rememberedTarget = target->GetPosition();
        PickPointNearTarget(m_ai.rememberedTarget, m_targetParameter, m_ai.attackZone, m_ai.attackPoint);
        SetSubState(CAR_ATTACK_MOVE, 0);
        break;
    case CAR_ATTACK_MOVE:
        if (navigation->MoveTo(m_ai.attackPoint, m_ai.attackZone)) {
            navigation->StartMotion();
            m_ai.navigationRetryMs = kDriverNavigationRetryMs;
            SetSubState(CAR_ATTACK_DRIVE, 0);
        }
        break;
    case CAR_ATTACK_DRIVE:
        DriveByNavigation(elapsedMs, true);
        break;
    case CAR_ATTACK_END:
        ResetToIdle();
        break;
    case CAR_ATTACK_CIRCLE_START:
        SetSubState(CAR_ATTACK_CIRCLE, 0);
        break;
    case CAR_ATTACK_CIRCLE: {
        const float maxSteering = GetParameter(PARAM_STEERING_MAX);
        const float lock = m_steering < 0.0f ? -maxSteering : maxSteering;
        SteerToward(lock);
        if (DriverDistanceSq2D(target->GetPosition(), m_ai.rememberedTarget) > kDriverTargetMovedSq) {
            SetSubState(CAR_ATTACK_PICK, 0);
        }
        if (navigation->IsMoving()) {
            navigation->UpdateSteering(elapsedMs);
        }
        break;
    }
    default:
        break;
    }
}

// Drives the polyline's points up to the target's nearest position on it. m_pathIndex is the first
// point not yet planned, so each plan covers only the stretch the target has gained.
void CVehicleCarComponent::DriveOnPathObject(int elapsedMs) {
    const CGameObject* target = m_followTarget.Get();
    const CGameObject* pathObject = m_pathObject.Get();
    const auto* path =
        pathObject != nullptr ? dynamic_cast<CPathComponent*>(pathObject->GetComponent(kPathComponentTypeId)) : nullptr;
    GroundNavigationComponent* navigation = GetNavigation();
    if (target == nullptr || path == nullptr || path->GetPolyline() == nullptr || navigation == nullptr) {
        ResetToIdle();
        return;
    }
    const CPathPolyline& polyline = *path->GetPolyline();
    // The path point after the one where the target's nearest position lies: the points before it are driven.
    const auto nearestOnPath = [&](vector3df& nearest) {
        vector3df direction;
        float distance = 0.0f;
        int segment = 0;
        nearest = polyline.GetClosestPoint(target->GetPosition(), direction, distance, segment);
        // A target on segment 2, between points 2 and 3, gives 3.
        return std::min(segment + 1, polyline.GetPointCount());
    };
    switch (GetSubState()) {
    case CAR_PATH_START:
        navigation->ResetPathQuery();
        SetSubState(CAR_PATH_PLAN, 0);
        break;
    case CAR_PATH_PLAN: {
        vector3df nearest;
        const int nearestIndex = nearestOnPath(nearest);
        CZone* zone = GetOwner()->GetZone();
        // Each point is a stop of the navigation path, planned on from the one before.
        navigation->ResetPathQuery();
        bool first = true;
        // From index 1 to a nearest index of 4 the stops are points 1, 2 and 3, followed by the
        // nearest position itself.
        for (int i = std::max(m_pathIndex, 0); i < nearestIndex; ++i) {
            // A point the car stands at is behind it already: it cannot turn tightly enough to stop on it.
            if (first && DriverDistanceSq2D(polyline.GetPoint(i), GetOwner()->GetPosition()) <= m_ai.arrivalRadiusSq) {
                continue;
            }
            // Stays true until one stop is accepted, and then false for the rest of the loop; its
            // opposite tells the component whether to plan on from an earlier stop.
            first = !navigation->ContinuePathTo(polyline.GetPoint(i), zone, !first) && first;
        }
        navigation->ContinuePathTo(nearest, zone, !first);
        m_pathIndex = nearestIndex;
        navigation->StartMotion();
        m_ai.navigationRetryMs = kDriverNavigationRetryMs;
        SetSubState(CAR_PATH_DRIVE, 0);
        break;
    }
    case CAR_PATH_DRIVE:
        DriveByNavigation(elapsedMs, true);
        break;
    case CAR_PATH_STOP: {
        Stop();
        // The target moved on along the path: drive the points it passed.
        vector3df nearest;
        if (nearestOnPath(nearest) > m_pathIndex) {
            SetSubState(CAR_PATH_PLAN, 0);
        }
        break;
    }
    default:
        break;
    }
}

// Drives to a point beside the target, then picks the next one from where the car has come to.
void CVehicleCarComponent::DriveRoam(int elapsedMs) {
    const CGameObject* target = m_followTarget.Get();
    if (target == nullptr) {
        ResetToIdle();
        return;
    }
    const CComponentVehicleCar& data = *GetCarData();
    const float follow = GetParameter(PARAM_FOLLOW_DISTANCE);
    const vector3df& position = GetOwner()->GetPosition();
    const vector3df& aim = target->GetPosition();
    switch (GetSubState()) {
    case CAR_ROAM_START:
        SetBrake(data.brakeForce);
        SetEngineForce(0.0f);
        SetSubState(CAR_ROAM_PICK, 0);
        // Zero makes the pick draw a side right away.
        m_ai.roamTimerMs = 0;
        break;
    case CAR_ROAM_PICK: {
        if (m_ai.roamTimerMs <= 0) {
            // The side comes from the game's seeded generator, so that every device of a match picks the same.
            m_ai.roamSide = (NextRandom() & 1) != 0;
            m_ai.roamTimerMs = kDriverRoamTimerMs;
        }
        vector3df toTarget(aim.X - position.X, aim.Y - position.Y, 0.0f);
        if (toTarget.getLengthSQ() > 0.0f) {
            toTarget.normalize();
        }
        // A quarter turn to the right with the side set, to the left without.
        const vector3df side =
            m_ai.roamSide ? vector3df(toTarget.Y, -toTarget.X, 0.0f) : vector3df(-toTarget.Y, toTarget.X, 0.0f);
        // A car at (0, 0), a target at (0, 20) and a follow distance of 10 give (10, 20) with the
        // side set and (-10, 20) without.
        vector3df point = aim + side * follow;
        const CZone* zone = GetOwner()->GetZone();
        if (const CNavMesh* mesh = zone != nullptr ? zone->GetNavMesh() : nullptr) {
            uint8_t inside = 0;
            vector3df snapped;
            if (mesh->FindNearestCell(point, snapped, inside) >= 0) {
                point = snapped;
            }
        }
        m_ai.chaseGoal = point;
        if (point.getDistanceFromSQ(aim) < kDriverRoamTooCloseSq ||
            point.getDistanceFromSQ(position) < kDriverRoamTooCloseSq) {
            // Too near the target or the car: the next frame tries the other side, and the renewed
            // timer keeps the draw from replacing it at once.
            m_ai.roamSide = !m_ai.roamSide;
            m_ai.roamTimerMs = kDriverRoamTimerMs;
        } else {
            PlanPathTo(m_ai.chaseGoal, target, true);
            SetSubState(CAR_ROAM_DRIVE, 0);
            m_ai.farMs = 0;
        }
        break;
    }
    case CAR_ROAM_DRIVE: {
        m_ai.pathDriving = true;
        m_ai.roamTimerMs -= elapsedMs;
        const int32_t last = static_cast<int32_t>(m_drivePath.points.size()) - 1;
        // Either the goal is reached or the path has run out. A plan that found no route leaves
        // the current index at the last point, so the next frame picks again.
        if (position.getDistanceFromSQ(m_ai.chaseGoal) < kDriverRoamGoalReachedSq || m_drivePath.indices[0] >= last) {
            SetSubState(CAR_ROAM_PICK, 0);
        }
        if (position.getDistanceFromSQ(aim) > follow * follow) {
            m_ai.farMs += elapsedMs;
            if (m_ai.farMs >= kDriverRoamFarMs) {
                SetState(STATE_CHASE, 0);
            }
        } else {
            // Only unbroken time out of reach counts towards the two seconds.
            m_ai.farMs = 0;
        }
        SetEngineForce(data.maxForce);
        SetBrake(0.0f);
        break;
    }
    case CAR_ROAM_RETURN:
        SetState(GetStateParameter(), 0);
        break;
    default:
        break;
    }
}

// Drives the chain as short paths of car, current and next waypoint, each ending at the third
// point. For A, B, C these are car-A-B, car-B-C and car-C-C, after which the car brakes and goes
// idle.
void CVehicleCarComponent::DriveWaypoints() {
    CWayPointObject* current = FindWaypoint(m_ai.currentWaypoint, m_currentWaypointId);
    // Braking and ending do not use the waypoint, so losing it does not cut them short.
    if (current == nullptr && GetSubState() != CAR_WAYPOINTS_BRAKE && GetSubState() != CAR_WAYPOINTS_DONE) {
        ResetToIdle();
        return;
    }
    const CComponentVehicleCar& data = *GetCarData();
    switch (GetSubState()) {
    case CAR_WAYPOINTS_START: {
        const CWayPointObject* next = current->GetNextWaypoint();
        m_drivePath.points = {GetOwner()->GetPosition(), current->GetPosition(),
                              next != nullptr ? next->GetPosition() : current->GetPosition()};
        m_drivePath.segmentLengths.assign(m_drivePath.points.size() - 1, 0.0f);
        for (size_t i = 0; i + 1 < m_drivePath.points.size(); ++i) {
            m_drivePath.segmentLengths[i] = m_drivePath.points[i].getDistanceFrom(m_drivePath.points[i + 1]);
        }
        // Both lengths are known already, so the measured slot is 2 and MeasureSegments would find
        // nothing left.
        m_drivePath.indices = {0, 0, 1, static_cast<int32_t>(m_drivePath.segmentLengths.size())};
        m_ai.arrived = false;
        SetEngineForce(1.0f);
        SetSubState(CAR_WAYPOINTS_DRIVE, 0);
        break;
    }
    case CAR_WAYPOINTS_DRIVE:
        m_ai.pathDriving = true;
        SetEngineForce(std::min(2.0f * m_engineForce, data.maxForce));
        SetBrake(0.0f);
        // Set by AdvanceAlongPath, which runs after this state in the frame, so it is seen one
        // frame later.
        if (m_ai.arrived) {
            if (CWayPointObject* next = current->GetNextWaypoint()) {
                m_ai.currentWaypoint = next->GetHandle();
                m_currentWaypointId = next->GetId();
                const CWayPointObject* after = next->GetNextWaypoint();
                // At the end of the chain the next waypoint is the last one itself. Handles and
                // ids move together because only the ids are saved.
                m_ai.nextWaypoint = after != nullptr ? after->GetHandle() : next->GetHandle();
                m_nextWaypointId = after != nullptr ? after->GetId() : next->GetId();
                SetSubState(CAR_WAYPOINTS_START, 0);
            } else {
                SetSubState(CAR_WAYPOINTS_BRAKE, 0);
            }
        }
        break;
    case CAR_WAYPOINTS_BRAKE:
        if (m_speedKmH > kDriverSlowKmH) {
            const int32_t activation = m_chassis->GetActivationState();
            if (activation == kDriverSleeping || activation == kDriverSimulationOff) {
                m_chassis->Activate();
            }
            Stop();
        } else {
            SetSubState(CAR_WAYPOINTS_DONE, 0);
        }
        break;
    case CAR_WAYPOINTS_DONE:
        ResetToIdle();
        break;
    default:
        break;
    }
}

// Chases through the navigation component: sub-state 0 asks each frame until a first route is
// accepted, 1 drives and asks for a new one to the target's present place every four seconds.
void CVehicleCarComponent::DrivePursuit(int elapsedMs) {
    const CGameObject* target = m_followTarget.Get();
    GroundNavigationComponent* navigation = GetNavigation();
    if (target == nullptr || navigation == nullptr) {
        ResetToIdle();
        return;
    }
    if (GetSubState() == 0) {
        if (navigation->MoveTo(target->GetPosition(), target->GetZone())) {
            navigation->StartMotion();
            m_ai.navigationRetryMs = kDriverNavigationRetryMs;
            SetSubState(1, 0);
        }
        return;
    }
    m_ai.navigationRetryMs -= elapsedMs;
    if (m_ai.navigationRetryMs <= 0) {
        // Set before the request, so a refused route also waits the full time.
        m_ai.navigationRetryMs = kDriverNavigationRetryMs;
        if (navigation->MoveTo(target->GetPosition(), target->GetZone())) {
            navigation->StartMotion();
        }
    }
    DriveByNavigation(elapsedMs, false);
}

// Turns the component's move direction into steering and engine force. Its callers leave path
// driving off, so SteerAlongPath returns early and the stuck check has to be made here.
void CVehicleCarComponent::DriveByNavigation(int elapsedMs, bool distanceRule) {
    GroundNavigationComponent* navigation = GetNavigation();
    const CComponentVehicleCar& data = *GetCarData();
    if (navigation == nullptr) {
        return;
    }
    // The car steers itself along the component's path: the component only plans, follows and tells it when the
    // agent stops.
    navigation->SetMoveMode(kDriverNavigationMode);
    navigation->AddListener(this);
    if (navigation->IsMoving()) {
        navigation->UpdateSteering(elapsedMs);
    }
    const vector3df direction = navigation->IsMoving() ? navigation->GetMoveDir() : vector3df();
    vantor::core::quaternion rotation;
    GetOwner()->GetRotationQuat(rotation);
    vector3df forward(0.0f, 1.0f, 0.0f);
    vector3df right(1.0f, 0.0f, 0.0f);
    RotateVectorByQuaternion(forward, rotation);
    RotateVectorByQuaternion(right, rotation);
    const float along = direction.dotProduct(forward);
    const float across = direction.dotProduct(right);
    const float strength = std::min(direction.getLength(), 1.0f);
    const float maxSteering = GetParameter(PARAM_STEERING_MAX);
    // Taken before SteerToward changes it; the extra force below is judged by the earlier wheel
    // angle.
    const float steeringBefore = m_steering;
    // No direction gives no angle: the wheels stay as they are.
    if (along != 0.0f || across != 0.0f) {
        // Negative to the right, matching the sign SteerAlongPath uses: a direction straight to
        // the right gives about -1.57, which SteerToward then limits.
        SteerToward(-std::atan2(across, along));
    }
    float force = data.maxForce * strength;
    const CGameObject* target = m_followTarget.Get();
    if (distanceRule && target != nullptr && m_targetParameter > 0.0f) {
        const float ratio = GetOwner()->GetPosition().getDistanceFromSQ(target->GetPosition()) /
                            (m_targetParameter * m_targetParameter);
        // Compares squares, so extra force begins beyond about 1.41 times the wanted distance. At
        // 15 units for a wanted 10 the ratio is 2.25 and k 0.5, which adds 0.3 of the maximum
        // force with straight wheels and nothing at full lock.
        if (ratio > 2.0f) {
            const float k = std::clamp(std::sqrt(ratio) - 1.0f, 0.0f, 1.0f);
            // No steering range counts as full lock, which avoids a division by zero and gives no
            // extra force.
            const float r = maxSteering != 0.0f ? std::min(std::fabs(steeringBefore / maxSteering), 1.0f) : 1.0f;
            force += data.maxForce * k * (1.0f - r) * 0.6f;
        }
    }
    SetEngineForce(force);
    SetBrake(0.0f);
    DetectStuck(elapsedMs);
}

// Moves the wheels by a share of the gap per call: from 0 towards 0.5 with a smoothing of 0.2 they
// go to 0.1, then 0.18. Without data the share is zero and the angle stays, within the limits.
void CVehicleCarComponent::SteerToward(float angle) {
    const CComponentVehicleCar* data = GetCarData();
    const float smoothing = data != nullptr ? data->aiSteeringSmoothing : 0.0f;
    // std::clamp needs its lower bound no greater than the upper, hence the absolute value.
    const float maxSteering = std::fabs(GetParameter(PARAM_STEERING_MAX));
    m_steering = std::clamp(m_steering + (angle - m_steering) * smoothing, -maxSteering, maxSteering);
}
