/*
 * Moves an object along a planned path, along a direction or by the steps of a clip. A Start
 * method sets m_mode, which decides how later steps are taken. Steps have two sources: Update
 * turns speed and time into a distance for the path modes, and OnMessage takes the animation's
 * root-motion steps. Update holds back while root motion is active, so the two do not add up. On a
 * path, AdvanceOnPath measures the distance along the current segment and NextSegment fetches
 * corners from the query. Listeners hear of a step only after the owner's position is set.
 */
#include "Level/CMotionComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMotion.h"

#include "vantor/core/CMatrix4.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

CMotionComponent::CMotionComponent(CGameObject* owner) : IComponent(owner) {
    // A null query is tolerated: the Start methods that need one refuse to start without it.
    m_query = ReserveNavMeshQuery();
    if (m_owner != nullptr) {
        m_owner->AddMessageListener(this);
    }
}

CMotionComponent::~CMotionComponent() {
    ReleaseNavMeshQuery(m_query);
    if (m_owner != nullptr) {
        m_owner->RemoveMessageListener(this);
    }
}

const CComponentMotion* CMotionComponent::GetMotionData() const {
    return ComponentDataCast<CComponentMotion>(m_data);
}

void CMotionComponent::Init() {
    OnNodesChanged();
}

void CMotionComponent::OnNodesChanged() {
    const CComponentMotion* data = GetMotionData();
    const auto* animation = dynamic_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    if (data == nullptr || animation == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_clips.size(); ++i) {
        m_clips[i] = animation->FindClip(data->clips[i].clip.c_str());
    }
}

void CMotionComponent::Reset() {
    m_mode = kModeIdle;
    // The other two clips keep their indices until the next resolve.
    m_clips[0] = -1;
    m_clips[1] = -1;
    m_speed = 0.0f;
}

bool CMotionComponent::IsPathMode(int32_t mode) {
    return mode == 1 || mode == 2 || mode == 5 || mode == 7;
}

CNavMesh* CMotionComponent::GetZoneNavMesh() const {
    const CZone* zone = m_owner->GetZone();
    return zone != nullptr ? zone->GetNavMesh() : nullptr;
}

bool CMotionComponent::StartPath(const vector3df& destination, float speed, int32_t mode, int32_t turnFlags) {
    // These checks come before the query is touched, so a bad call leaves a movement under way
    // alone. The form !(speed >= 0) also turns away NaN; speed 0 is accepted.
    if (!IsPathMode(mode) || m_query == nullptr || !(speed >= 0.0f) || std::isinf(speed)) {
        return false;
    }
    CNavMesh* mesh = GetZoneNavMesh();
    m_query->Reset();
    if (mesh == nullptr || !m_query->PlanPath(mesh, m_owner->GetPosition(), mesh, destination, false)) {
        // Nothing to walk on, or no way there: a movement under way ends where the owner stands.
        Stop();
        return false;
    }
    m_mode = mode;
    m_speed = speed;
    m_turnFlags = turnFlags;
    m_cornerStep = m_query->GetPath().GetHead();
    m_segmentStart = m_owner->GetPosition();
    // With distance and length both 0, the first AdvanceOnPath enters its loop at once and fetches
    // the first segment. The old m_direction is multiplied by 0 there and has no effect.
    m_distance = 0.0f;
    m_segmentLength = 0.0f;
    m_lift = 0.0f;
    return true;
}

void CMotionComponent::StartDirection(const vector3df& fixedDirection, int32_t turnFlags) {
    m_mode = kModeDirection;
    m_turnFlags = turnFlags;
    m_fixedDirection = fixedDirection;
    m_fixedDirection.normalize();
}

bool CMotionComponent::StartClipSteps(int32_t mode, int32_t stepCount, const vector3df& stepScale, int32_t turnFlags) {
    if ((mode != kModeClip3Steps && mode != kModeClip4Steps) || stepCount < 1 || m_query == nullptr) {
        return false;
    }
    auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    // m_clips counts from 0, so mode 3 plays entry 2 and mode 4 entry 3.
    const int32_t clip = m_clips[mode == kModeClip3Steps ? 2 : 3];
    if (animation == nullptr || clip < 0) {
        return false;
    }
    m_mode = mode;
    m_turnFlags = turnFlags;
    m_stepCounter = stepCount;
    // TurnedClipStep reads m_stepScale, so it has to be stored before the destination is worked
    // out below.
    m_stepScale = stepScale;
    m_stepOrigin = m_owner->GetPosition();
    // Where the clip's whole root motion leads is the movement's destination for those who ask.
    vector3df wholeClip;
    animation->GetClipRootMotion(wholeClip, clip);
    m_query->Reset();
    CNavMesh* mesh = GetZoneNavMesh();
    m_query->AppendPoint(mesh, m_stepOrigin, mesh, m_stepOrigin + TurnedClipStep(wholeClip), false);
    animation->PlayClip(0, clip, CAnimationComponent::kRootMotionMask);
    return true;
}

// A successful StartPath resets only the height reached, so the lift may be set before or after
// it. Stop clears the limit and the rate, and a movement after that needs this call again.
void CMotionComponent::SetLift(float liftMax, float liftRate, const vector3df& direction) {
    m_liftMax = liftMax;
    m_liftRate = liftRate;
    m_liftDirection = direction;
}

void CMotionComponent::EndMovement() {
    Stop();
    TellListeners(kMessageMovementEnded);
}

// Goes idle without telling the listeners; EndMovement adds the message. The query keeps its path.
void CMotionComponent::Stop() {
    m_mode = kModeIdle;
    m_turnFlags = 0;
    m_lift = 0.0f;
    m_liftMax = 0.0f;
    m_liftRate = 0.0f;
}

void CMotionComponent::Update(int elapsedMs) {
    if (!IsPathMode(m_mode)) {
        // Idle, and mode 6 moves only by the animation's steps.
        return;
    }
    // While the animation moves its root, its steps (message 2) drive the movement instead of the speed.
    const auto* animation = dynamic_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    if (animation != nullptr && animation->IsRootMotionActive()) {
        return;
    }
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    // The height grows only on frames driven by speed; root-motion steps keep what was reached.
    if (m_lift < m_liftMax) {
        m_lift += seconds * m_liftRate;
    }
    AdvanceOnPath(m_speed * seconds);
}

bool CMotionComponent::StepFromRootMotion(const vector3df& rootStep, float& step) const {
    const bool turnedMode = m_mode == 5 || m_mode == 6;
    // The sign is chosen so that moving the flagged way is positive: with kTurnBack a root step of
    // Y -0.3 gives 0.3, and in the modes that read X, kTurnLeft does the same for X -0.3. Mode 7,
    // and modes 5 and 6 without a turn flag, fall through to false and take no root-motion step.
    if (m_mode == 1 || m_mode == 2 || (turnedMode && (m_turnFlags & (kTurnForward | kTurnBack | kTurnFixed)) != 0)) {
        step = (m_turnFlags & (kTurnForward | kTurnFixed)) != 0 ? rootStep.Y : -rootStep.Y;
        return true;
    }
    if (m_mode == 3 || m_mode == 4 || (turnedMode && (m_turnFlags & (kTurnLeft | kTurnRight)) != 0)) {
        step = (m_turnFlags & kTurnRight) != 0 ? rootStep.X : -rootStep.X;
        return true;
    }
    return false;
}

void CMotionComponent::AdvanceOnPath(float step) {
    // A step back never leads behind the segment's start.
    m_distance = std::max(0.0f, m_distance + step);
    // One step can cross several corners, and the rest is carried over: at distance 0.9 on a
    // segment of length 1.0, a step of 0.3 makes 1.2, so 0.2 remains for the next segment.
    while (m_distance >= m_segmentLength) {
        m_distance -= m_segmentLength;
        m_segmentStart += m_direction * m_segmentLength;
        if (!NextSegment()) {
            // The path's end (its last corner may lie within the skip distance): the movement ends there.
            vector3df end = m_owner->GetPosition();
            CNavMesh* mesh = nullptr;
            m_query->GetDestination(end, mesh);
            // Stopping comes before the message because a listener may start the next movement
            // from it, and a later Stop would wipe that out.
            Stop();
            m_owner->SetPosition(end);
            TellListeners(kMessageMovementEnded);
            return;
        }
    }
    // The position is rebuilt from the segment's start each time, so a position set from outside
    // during a path movement is overwritten.
    m_owner->SetPosition(m_segmentStart + m_direction * m_distance + m_liftDirection * m_lift);
    TellListeners(kMessageMovementStep);
}

bool CMotionComponent::NextSegment() {
    const CList<CNavMeshQuery::SPathStep>& path = m_query->GetPath();
    while (m_cornerStep >= 0) {
        const int32_t from = m_cornerStep;
        int32_t at = from;
        vector3df corner;
        CNavMesh* mesh = nullptr;
        if (!m_query->GetNextCorner(m_segmentStart, at, corner, mesh)) {
            m_cornerStep = -1;
            return false;
        }
        // The corners are taken in order: past an end point, past a step whose corner search stays where it
        // started, else from the corner's step.
        m_cornerStep = path.Get(at).kind == CNavMeshQuery::kStepEnd || at == from ? path.GetNext(at) : at;
        // m_segmentStart stays put while corners are skipped, so the next one is measured from the
        // same point. A segment is thus at least 0.2 long, which keeps the division below away
        // from 0.
        if (corner.getDistanceFrom(m_segmentStart) < kCornerSkipDistance) {
            continue;
        }
        m_direction = corner - m_segmentStart;
        m_segmentLength = m_direction.getLength();
        m_direction *= 1.0f / m_segmentLength;
        FaceSegment();
        return true;
    }
    return false;
}

void CMotionComponent::FaceSegment() {
    // A purely vertical segment has no heading, so the owner keeps its yaw.
    if (m_direction.X == 0.0f && m_direction.Y == 0.0f) {
        return;
    }
    // Yaw 0 looks along +Y; the turn flags turn the owner sideways or back against its path.
    float yaw = std::atan2(-m_direction.X, m_direction.Y) * 180.0f / std::numbers::pi_v<float>;
    // A segment along +X gives yaw -90: left makes it -180, right 0 and back 90. Of several bits
    // the first one tested wins.
    if ((m_turnFlags & kTurnLeft) != 0) {
        yaw -= 90.0f;
    } else if ((m_turnFlags & kTurnRight) != 0) {
        yaw += 90.0f;
    } else if ((m_turnFlags & kTurnBack) != 0) {
        yaw += 180.0f;
    }
    const vector3df& rotation = m_owner->GetRotation();
    m_owner->SetRotation(rotation.X, rotation.Y, yaw);
}

void CMotionComponent::AdvanceInDirection(float step) {
    vector3df direction = m_fixedDirection;
    // The step arrives positive for the flagged way, so the direction carries the sign: at yaw 90,
    // forward is (-1, 0) and right is (0, 1).
    if ((m_turnFlags & kTurnFixed) == 0) {
        const float yaw = m_owner->GetRotation().Z * std::numbers::pi_v<float> / 180.0f;
        const vector3df forward(-std::sin(yaw), std::cos(yaw), 0.0f);
        const vector3df right(std::cos(yaw), std::sin(yaw), 0.0f);
        direction = (m_turnFlags & kTurnLeft) != 0    ? -right
                    : (m_turnFlags & kTurnRight) != 0 ? right
                    : (m_turnFlags & kTurnBack) != 0  ? -forward
                                                      : forward;
    }
    m_owner->SetPosition(m_owner->GetPosition() + direction * step);
    TellListeners(kMessageMovementStep);
}

vector3df CMotionComponent::TurnedClipStep(const vector3df& rootStep) const {
    // Scaling comes first and so works on the clip's own axes; after the turn it would stretch the
    // world axes instead.
    const vector3df step(rootStep.X * m_stepScale.X, rootStep.Y * m_stepScale.Y, rootStep.Z * m_stepScale.Z);
    return RotationMatrixFromDegrees(m_owner->GetRotation()).rotateVect(step);
}

void CMotionComponent::AdvanceClipStep(const vector3df& rootStep, float step) {
    const vector3df target = m_owner->GetPosition() + TurnedClipStep(rootStep);
    vector3df onMesh = target;
    const auto* ground =
        dynamic_cast<const GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    if (ground != nullptr && !ground->ProjectOnNavMesh(target, onMesh)) {
        // No mesh under the owner's zone: nothing to keep it on.
        onMesh = target;
    }
    // The mesh pulls the step far off its way (a wall, a ledge): the owner stays where it is.
    if (onMesh.getDistanceFrom(target) > 2.0f * std::fabs(step)) {
        // With a step of 0.1, a shift of more than 0.2 ends the movement here: listeners hear
        // message 3 but no step message, and m_stepCounter is not lowered.
        EndMovement();
        return;
    }
    m_owner->SetPosition(onMesh);
    --m_stepCounter;
    TellListeners(kMessageMovementStep);
    if (m_stepCounter <= 0) {
        EndMovement();
    }
}

void CMotionComponent::TellListeners(int message) {
    // The count is read again on each pass, so listeners added or removed during a message are
    // taken into account.
    for (int i = 0; i < m_movementListeners.GetCount(); ++i) {
        m_movementListeners.Get(i)->OnMessage(message, this);
    }
}

void CMotionComponent::OnMessage(int message, void* parameter) {
    // Both messages end in Stop alone, so the movement listeners get no message 3.
    if (message == kMessageOwnerDied || message == kMessageStop) {
        Stop();
        return;
    }
    if (message != kMessageRootMotionStep || parameter == nullptr || m_mode == kModeIdle) {
        return;
    }
    float step = 0.0f;
    if (!StepFromRootMotion(*static_cast<const vector3df*>(parameter), step)) {
        return;
    }
    const vector3df& rootStep = *static_cast<const vector3df*>(parameter);
    if (IsPathMode(m_mode)) {
        AdvanceOnPath(step);
    } else if (m_mode == kModeDirection) {
        AdvanceInDirection(step);
    } else if (m_mode == kModeClip3Steps || m_mode == kModeClip4Steps) {
        AdvanceClipStep(rootStep, step);
    }
}

void CMotionComponent::OnSceneNodeLoaded() {
    const CComponentMotion* data = GetMotionData();
    auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    if (data != nullptr && animation != nullptr) {
        animation->SetRootMotionNode(data->name.c_str());
    }
}

// In modes 3 and 4 the point is the one StartClipSteps appended, worked out from the owner's
// rotation at the start.
bool CMotionComponent::GetPathEnd(vantor::core::vector3df& out) const {
    if (m_mode == 0 || m_query == nullptr) {
        return false;
    }
    CNavMesh* mesh = nullptr;
    return m_query->GetDestination(out, mesh);
}
