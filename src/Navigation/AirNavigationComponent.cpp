/*
 * Plans the routes of a flying agent, takes its facing requests and answers its questions about
 * the navigation spaces; the per-frame steps consume what is set up here. A route lives in the
 * query that the component holds between scene node load (or enabling) and unload (or disabling),
 * so planning fails without one. The usual order is to plan, optionally set an approach direction,
 * then call StartMotion; UpdateMotion then follows the path until Stop tells the listeners. Facing
 * runs beside this: a request leaves a mode and a target, which UpdateFacing works off whether or
 * not the agent moves.
 */
#include "Navigation/AirNavigationComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Navigation/CNavSpace.h"
#include "Navigation/CNavSpaceQuery.h"
#include "Navigation/NavigationFacing.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentAirNavigation.h"

#include "vantor/core/QuaternionFromMatrix.h"

using vantor::core::vector3df;

namespace {

// An owner without an animated component also gives null, since dynamic_cast of null is null, so
// callers need just one test.
CAnimationComponent* AnimationOfFlyer(const CGameObject* owner) {
    return owner != nullptr ? dynamic_cast<CAnimationComponent*>(owner->GetComponent(COMPONENT_ANIMATED)) : nullptr;
}

} // namespace

AirNavigationComponent::AirNavigationComponent(CGameObject* owner) : IComponent(owner) {}

AirNavigationComponent::~AirNavigationComponent() {
    ReleaseNavSpaceQuery(m_query);
    m_query = nullptr;
    if (m_owner != nullptr) {
        m_owner->RemoveMessageListener(this);
        // The animation may outlive this component; it must not call a listener that is gone.
        if (CAnimationComponent* animation = AnimationOfFlyer(m_owner)) {
            animation->RemoveRootMotionListener(&m_rootMotionListener);
        }
    }
}

const CComponentAirNavigation* AirNavigationComponent::GetNavigationData() const {
    return ComponentDataCast<CComponentAirNavigation>(m_data);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void AirNavigationComponent::Init() {
    // Registered here rather than when made: the owner's animation may be added after this component.
    m_owner->AddMessageListener(this);
    if (CAnimationComponent* animation = AnimationOfFlyer(m_owner)) {
        animation->AddRootMotionListener(&m_rootMotionListener);
    }
    m_moving = 0;
    m_velocity = vector3df();
    m_prevVelocity = vector3df();
    RestoreAcceleration();
    // SetAcceleration scales the limit while m_avoiding is set, and Init does not clear that flag,
    // so the unscaled base is written over it here.
    m_acceleration = m_baseAcceleration;
    m_targetAngles = m_owner->GetRotation();
}

// Puts the steering options back to their defaults. The moving flag, velocity, query and path are
// left alone, so a reset in flight does not stop the agent.
void AirNavigationComponent::Reset() {
    m_facingMode = kFacingIdle;
    m_faceMovement = 1;
    m_ownerMark = 0;
    m_useApproachDirection = 0;
    m_avoiding = 0;
}

void AirNavigationComponent::OnSceneNodeLoaded() {
    const CComponentAirNavigation* data = GetNavigationData();
    CAnimationComponent* animation = AnimationOfFlyer(m_owner);
    if (animation != nullptr && data != nullptr && !data->rootMotionNode.empty()) {
        animation->SetRootMotionNode(data->rootMotionNode.c_str());
    }
    // SetEnabled may already have taken a query. Reserving a second one would overwrite the
    // pointer, and the first would never return to the pool.
    if (m_query == nullptr) {
        m_query = ReserveNavSpaceQuery();
    }
}

void AirNavigationComponent::OnSceneNodeUnloaded() {
    // Cleared directly instead of through Stop, so no message 5 goes out. The velocity keeps its
    // value until the next Update zeroes it.
    m_moving = 0;
    ReleaseNavSpaceQuery(m_query);
    m_query = nullptr;
}

void AirNavigationComponent::SetEnabled(bool enabled) {
    if (enabled) {
        if (m_query == nullptr) {
            m_query = ReserveNavSpaceQuery();
        }
    } else {
        // Disabling gives up the path along with the query. Enabling again does not resume the
        // flight: the owner has to plan and call StartMotion once more.
        OnSceneNodeUnloaded();
    }
    IComponent::SetEnabled(enabled);
}

void AirNavigationComponent::OnRootMotion(int message, void* parameter) {
    // The message is checked before the cast below, which is valid only for a root-motion
    // parameter.
    if (!IsEnabled() || message != CAnimationComponent::kMessageRootMotion || parameter == nullptr) {
        return;
    }
    vector3df translation = static_cast<const SRootMotionInfo*>(parameter)->translation;
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    RotateVectorByQuaternion(translation, rotation);
    // The offset is added as it is, without MoveAndSlide, so root motion is not held back by the
    // walls of the grid.
    m_owner->SetPosition(m_owner->GetPosition() + translation);
}

// --- Spaces ----------------------------------------------------------------------------------------------

CNavSpace* AirNavigationComponent::GetAgentSpace() const {
    return SpaceOf(nullptr);
}

CNavSpace* AirNavigationComponent::SpaceOf(const CZone* zone) const {
    const CZone* chosen = zone != nullptr ? zone : m_owner->GetZone();
    return chosen != nullptr ? chosen->GetNavSpace() : nullptr;
}

// Asks the held query if there is one, so questions also work while the component is disabled. The
// answer is stored before the borrowed query goes back, so ask must return a value, not void. The
// deduced return type requires this definition to stand ahead of its callers.
template <class Ask> auto AirNavigationComponent::WithQuery(Ask&& ask) const {
    if (m_query != nullptr) {
        return ask(*m_query);
    }
    CNavSpaceQuery* borrowed = ReserveNavSpaceQuery();
    const auto answer = ask(*borrowed);
    ReleaseNavSpaceQuery(borrowed);
    return answer;
}

bool AirNavigationComponent::ProjectOnNavSpace(const vector3df& point, vector3df& out) const {
    return ProjectOnZoneNavSpace(point, m_owner->GetZone(), out);
}

bool AirNavigationComponent::ProjectOnZoneNavSpace(const vector3df& point, const CZone* zone, vector3df& out) const {
    out = point;
    const CNavSpace* space = zone != nullptr ? zone->GetNavSpace() : nullptr;
    if (space == nullptr) {
        return false;
    }
    // True says that the zone has a space; what ProjectPoint itself reports is not passed on. The
    // constant also gives WithQuery the value it needs.
    return WithQuery([&](CNavSpaceQuery& query) {
        query.ProjectPoint(space, point, out);
        return true;
    });
}

bool AirNavigationComponent::IsPointFree(const vector3df& point) const {
    const CNavSpace* space = GetAgentSpace();
    return space != nullptr && space->IsFree(point);
}

bool AirNavigationComponent::IsReachable(const vector3df& point, CZone* zone) {
    CNavSpace* space = GetAgentSpace();
    return space != nullptr && WithQuery([&](CNavSpaceQuery& query) {
               return query.IsReachable(space, m_owner->GetPosition(), zone != nullptr ? SpaceOf(zone) : nullptr,
                                        point);
           });
}

bool AirNavigationComponent::IsPathClear(vector3df& from, CZone*& zone, const vector3df& to) {
    const CNavSpace* space = SpaceOf(zone);
    if (space == nullptr) {
        return false;
    }
    const bool clear = WithQuery([&](CNavSpaceQuery& query) { return query.IsPathClear(space, from, to); });
    // Read after the test, because the query may have carried space on into another zone. When
    // there is no space to start from, from and zone stay untouched.
    zone = space->GetZone();
    return clear;
}

bool AirNavigationComponent::GetPathEnd(vector3df& out) const {
    CNavSpace* space = nullptr;
    return m_query != nullptr && m_query->GetLastStep(out, space);
}

bool AirNavigationComponent::GetPathEndZone(vector3df& out, CZone*& zone) const {
    CNavSpace* space = nullptr;
    if (m_query == nullptr || !m_query->GetLastStep(out, space) || space == nullptr) {
        return false;
    }
    // The end point may already have been written when the zone turns out to be missing, so use
    // both outputs only if the result is true.
    zone = space->GetZone();
    return zone != nullptr;
}

float AirNavigationComponent::GetRemainingLength() const {
    return m_query != nullptr ? m_query->GetRemainingLength(m_owner->GetPosition()) : CNavSpaceQuery::kNoPathLength;
}

float AirNavigationComponent::GetPathLength() const {
    return m_query != nullptr ? m_query->GetPathLength() : CNavSpaceQuery::kNoPathLength;
}

// --- Planning --------------------------------------------------------------------------------------------

bool AirNavigationComponent::MoveTo(const vector3df& point, CZone* zone) {
    // UpdateMotion sets the arrival plane only while it is not armed; a plane kept from the old
    // route would stop the agent at the old goal.
    m_arrivalArmed = 0;
    // An approach direction holds for one plan only, so SetApproachDirection must be called after
    // planning, not before.
    m_useApproachDirection = 0;
    if (m_query == nullptr) {
        return false;
    }
    m_query->ResetPath();
    // An owner outside every space has nowhere to plan from.
    CNavSpace* space = GetAgentSpace();
    // A null zone is passed on as null instead of through SpaceOf, which would turn it into the
    // owner's zone. A given zone that has no space becomes null too and is then treated as if none
    // had been named.
    return space != nullptr &&
           m_query->FindPath(space, m_owner->GetPosition(), zone != nullptr ? SpaceOf(zone) : nullptr, point, false);
}

bool AirNavigationComponent::ContinuePathTo(const vector3df& point, CZone* zone, bool markStop) {
    m_arrivalArmed = 0;
    m_useApproachDirection = 0;
    if (m_query == nullptr) {
        return false;
    }
    vector3df start;
    CNavSpace* space = nullptr;
    // With no path to extend, for example after a failed MoveTo, the plan starts at the owner as
    // MoveTo does.
    if (!m_query->GetLastStep(start, space)) {
        start = m_owner->GetPosition();
        space = GetAgentSpace();
    }
    return space != nullptr &&
           m_query->FindPath(space, start, zone != nullptr ? SpaceOf(zone) : nullptr, point, markStop);
}

bool AirNavigationComponent::SetDirectPath(const vector3df& from, const vector3df& to, CZone* zone) {
    m_arrivalArmed = 0;
    m_useApproachDirection = 0;
    CNavSpace* space = SpaceOf(zone);
    // A refusal leaves the old path in the query, but the arrival plane and approach direction
    // have been cleared by then.
    if (m_query == nullptr || space == nullptr) {
        return false;
    }
    m_query->SetDirectPath(from, space, to);
    return true;
}

// Does not check for a path: if there is none to follow, the next UpdateMotion stops the agent and
// the listeners get message 5.
void AirNavigationComponent::StartMotion() {
    m_moving = 1;
    m_arrivalArmed = 0;
}

void AirNavigationComponent::Stop() {
    // This guard limits the message to one per flight, however often Stop is called.
    if (m_moving == 0) {
        return;
    }
    // All state is settled before the listeners are told, so a listener may plan, call StartMotion
    // and ResumePreviousVelocity from within the message. Clearing the flag or velocity after Tell
    // would undo that.
    m_moving = 0;
    m_prevVelocity = m_velocity;
    m_velocity = vector3df();
    m_avoiding = 0;
    m_acceleration = m_baseAcceleration;
    m_listeners.Tell(kMessageStopped, nullptr);
}

void AirNavigationComponent::ResetPathQuery() {
    if (m_query != nullptr) {
        m_query->ResetPath();
    }
}

void AirNavigationComponent::SetAcceleration(float acceleration) {
    const CComponentAirNavigation* data = GetNavigationData();
    m_baseAcceleration = acceleration;
    // UpdateMotion rescales the limit only when avoidance begins or ends, so a change in between
    // must apply the factor here. With acceleration 10 and a factor of 2 the limit is 20 while
    // avoiding and 10 otherwise.
    m_acceleration = m_avoiding != 0 && data != nullptr ? acceleration * data->avoidAccelFactor : acceleration;
}

void AirNavigationComponent::RestoreAcceleration() {
    const CComponentAirNavigation* data = GetNavigationData();
    // Without data the limit is 0, and steering then cannot change the velocity at all.
    SetAcceleration(data != nullptr ? data->steeringAcceleration : 0.0f);
}

// --- Facing ----------------------------------------------------------------------------------------------

void AirNavigationComponent::FaceDirection(const vector3df& direction, bool immediate) {
    // An upright agent turns only about z, so a direction straight up such as (0, 0, 5) flattens
    // to zero and is ignored like a zero direction.
    const vector3df forward = m_upright != 0 ? vector3df(direction.X, direction.Y, 0.0f) : direction;
    if (forward.getLengthSQ() == 0.0f) {
        return;
    }
    if (immediate) {
        m_owner->SetDirection(forward, vector3df(0.0f, 0.0f, 1.0f));
        // Ends any turn still under way, which would otherwise rotate the agent back towards its
        // old target.
        m_facingMode = kFacingIdle;
    } else {
        SetTargetFacing(direction, 0);
    }
    // The time field is -1 for an immediate change and 0 for a turn at the turn rate. The
    // direction is queued unflattened. While the agent faces its movement, UpdateMotion comes
    // through here every frame.
    if (IsReplicatedNpc(m_owner) && m_owner->IsVisible()) {
        QueueNpcDirectionCommand(m_owner, kNpcCommandFace, immediate ? -1 : 0, direction);
    }
}

// The difference need not be normalised; a point at the owner's own position gives zero and
// changes nothing.
void AirNavigationComponent::FacePoint(const vector3df& point, bool immediate) {
    FaceDirection(point - m_owner->GetPosition(), immediate);
}

void AirNavigationComponent::SetTargetFacing(const vector3df& direction, int32_t durationMs) {
    vantor::core::matrix4 rotation;
    // A direction that yields no rotation leaves the previous target and mode in force.
    if (!FacingRotation(direction, m_upright != 0, rotation)) {
        return;
    }
    // The two modes keep separate targets: Euler angles for a turn at the turn rate, a quaternion
    // for a timed one.
    if (durationMs <= 0) {
        m_targetAngles = rotation.getRotationDegrees();
        m_facingMode = kFacingEuler;
        return;
    }
    QuaternionFromMatrix(m_targetRotation, rotation);
    m_facingTime = durationMs;
    m_facingMode = kFacingTimed;
}

// Redirects a turn at the turn rate to the present rotation. A timed turn is unaffected, since it
// reads m_targetRotation.
void AirNavigationComponent::SyncRotation() {
    m_targetAngles = m_owner->GetRotation();
}
