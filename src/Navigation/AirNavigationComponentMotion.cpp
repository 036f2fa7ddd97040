// The per-frame flight of an agent: path following, steering with a limited acceleration, avoidance of the
// other flyers, movement through the grid, arrival, and the facing turn.
#include "Navigation/AirNavigationComponent.h"

#include "AI/CAIController.h"
#include "Navigation/CNavSpaceQuery.h"
#include "Navigation/CollisionCourse.h"
#include "Navigation/NavigationFacing.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAirNavigation.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

// A unit vector in the same direction; a zero vector stays zero.
vector3df UnitOfFlight(vector3df v) {
    return v.normalize();
}

// The cast is unchecked and relies on this type id belonging to this class alone; an object that
// does not fly gives null.
const AirNavigationComponent* FlyerOf(const CGameObject* object) {
    return static_cast<const AirNavigationComponent*>(object->GetComponent(COMPONENT_AIR_NAVIGATION));
}

} // namespace

void AirNavigationComponent::Update(int elapsedMs) {
    if (m_moving == 1) {
        UpdateMotion(elapsedMs);
    } else {
        // Other flyers read this velocity in their collision tests, so a resting agent must report
        // zero. It also means that a velocity set or resumed without StartMotion is lost at the
        // next Update.
        m_velocity = vector3df();
    }
    UpdateFacing(elapsedMs);
}

void AirNavigationComponent::UpdateMotion(int elapsedMs) {
    const CComponentAirNavigation* data = GetNavigationData();
    CNavSpace* space = GetAgentSpace();
    // All steering below works on the pivot point; the offset is taken off again when the owner is
    // placed.
    vector3df q = m_owner->GetPosition() + m_pivotOffset;
    CNavSpaceQuery::SFollowState state;
    // Out of every space there is no path to follow either.
    const int32_t followed =
        m_query != nullptr && space != nullptr ? m_query->FollowPath(space, q, state) : CNavSpaceQuery::kFollowNone;
    if (followed == CNavSpaceQuery::kFollowNone) {
        Stop();
        return;
    }
    const vector3df toStep = UnitOfFlight(state.toStep);
    vector3df heading;
    if (followed == CNavSpaceQuery::kFollowLast) {
        // The approach direction is used at the length it was given: that length weighs it against
        // the unit vector towards the step and scales the distance measured from the arrival
        // plane.
        const vector3df approach = m_useApproachDirection != 0 ? m_approachDirection : UnitOfFlight(state.stepToNext);
        heading = UnitOfFlight(toStep + approach);
        // Set once per last leg, so the plane stays fixed while the agent curves in.
        if (m_arrivalArmed == 0) {
            // The plane through the last step, facing the way the agent comes from.
            m_arrivalNormal = m_useApproachDirection != 0 ? -m_approachDirection : UnitOfFlight(q - state.stepPoint);
            // For a step at (10, 0, 0) reached from (4, 0, 0) the normal is (-1, 0, 0) and the
            // distance 10. The test after the move then gives 6 at the start, 0.1 at x = 9.9 and a
            // negative value beyond the step. An agent exactly on the step gets a zero normal and
            // arrives at once.
            m_arrivalDistance = -m_arrivalNormal.dotProduct(state.stepPoint);
            m_arrivalArmed = 1;
        }
    } else {
        m_arrivalArmed = 0;
        heading = UnitOfFlight(toStep + UnitOfFlight(state.stepToNext));
        // Compares positions along the heading: with heading (1, 0, 0), the step at x = 5 and the
        // agent at 4.85, the difference is -0.15 and the stop counts as reached.
        if (state.isStopStep != 0 && heading.dotProduct(q) - heading.dotProduct(state.stepPoint) >= -kStopStepReach) {
            m_query->ClearCurrentStop();
            // Following again refreshes state, so this frame already steers for what comes after
            // the stop; heading keeps its earlier value until the next frame.
            m_query->FollowPath(space, q, state);
        }
    }

    // Aiming behind the step along the heading, the farther the farther it is, rounds the step on a curve.
    const float curveFactor = data != nullptr ? data->curveFactor : 0.0f;
    const vector3df to = state.stepPoint - q;
    // With a curve factor of 0.5, a step at (10, 0, 0) from the agent and heading (0.71, 0.71, 0),
    // the aim is about (6.5, -3.5, 0): the agent swings out away from the next leg. A factor of 0
    // flies straight at the step.
    const vector3df desired = UnitOfFlight(to - heading * (curveFactor * to.getLength())) * m_speed;
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    const vector3df change = desired - m_velocity;
    const float maxChange = m_acceleration * seconds;
    const float changeLength = change.getLength();
    // At acceleration 20 a 50 ms frame allows a change of 1, so a wanted change of 4 is applied by
    // a quarter. A zero change takes the other branch and never divides.
    m_velocity = changeLength > maxChange ? m_velocity + change * (maxChange / changeLength) : desired;
    // Uses the flag from the previous frame. The push is added after the limit, so the
    // acceleration does not cap it.
    if (m_avoiding != 0) {
        m_velocity += GetAvoidanceForce() * seconds;
    }
    const bool imminent = IsCollisionImminent();
    // The limit is touched only when avoidance begins or ends, and takes effect next frame because
    // this frame's steering is done.
    if (imminent != (m_avoiding != 0)) {
        const float factor = imminent && data != nullptr ? data->avoidAccelFactor : 1.0f;
        m_acceleration = m_baseAcceleration * factor;
        m_avoiding = imminent ? 1 : 0;
    }

    // A direct step moves without consulting the grid; other steps slide along its walls, and q
    // comes back as the place reached.
    if (state.isDirectStep != 0) {
        q += m_velocity * seconds;
    } else {
        const CNavSpace* moved = space;
        m_query->MoveAndSlide(moved, q, q + m_velocity * seconds);
    }
    m_owner->SetPosition(q - m_pivotOffset);
    if (m_faceMovement != 0) {
        FaceDirection(m_velocity, false);
    }
    m_prevVelocity = m_velocity;
    // The agent rests where it is and is not snapped onto the step. Stop comes last because a
    // listener may plan a new route inside it.
    if (m_arrivalArmed != 0 && m_arrivalNormal.dotProduct(q) + m_arrivalDistance <= kArrivalTolerance) {
        Stop();
    }
}

void AirNavigationComponent::UpdateFacing(int elapsedMs) {
    if (m_facingMode == kFacingEuler) {
        const CComponentAirNavigation* data = GetNavigationData();
        // Degrees for this frame: a turn rate of 180 over 50 ms gives 9. Without data the step is
        // 0.
        const float step = (data != nullptr ? data->turnRate : 0.0f) * static_cast<float>(elapsedMs) * 0.001f;
        if (StepEulerTurn(*m_owner, m_targetAngles, step)) {
            m_facingMode = kFacingIdle;
        }
    } else if (m_facingMode == kFacingTimed && StepTimedTurn(*m_owner, m_targetRotation, m_facingTime, elapsedMs)) {
        m_facingMode = kFacingIdle;
    }
}

// --- Avoidance -------------------------------------------------------------------------------------------

bool AirNavigationComponent::IsCollisionImminent() const {
    const CAIController* ai = GetAIController();
    const CComponentAirNavigation* data = GetNavigationData();
    if (ai == nullptr || data == nullptr) {
        return false;
    }
    bool imminent = false;
    ai->ForEachActiveEnemy([&](const CGameObject* other) {
        // The walk goes on after a hit, so the flag skips the remaining enemies; otherwise a later
        // one could overwrite true with false.
        const AirNavigationComponent* flyer = other != m_owner && !imminent ? FlyerOf(other) : nullptr;
        if (flyer == nullptr) {
            return;
        }
        const float radius = m_owner->GetCollisionRadius() + other->GetCollisionRadius() + data->detectMargin;
        SCollisionCourse course;
        // Position and velocity are both taken relative to the other flyer, which can then be
        // treated as standing still.
        imminent = FindCollisionCourse(m_owner->GetPosition() - other->GetPosition(),
                                       m_velocity - flyer->GetVelocity(), radius,
                                       static_cast<float>(data->avoidHorizon), course);
    });
    return imminent;
}

vector3df AirNavigationComponent::GetAvoidanceForce() const {
    const CAIController* ai = GetAIController();
    const CComponentAirNavigation* data = GetNavigationData();
    vector3df force;
    if (ai == nullptr || data == nullptr) {
        return force;
    }
    ai->ForEachActiveEnemy([&](const CGameObject* other) {
        // Stricter than IsCollisionImminent, which does not test for inactive or dead flyers and
        // uses another margin, so the force can be zero while avoidance is on.
        const AirNavigationComponent* flyer =
            other != m_owner && other->IsActive() && !other->IsDead() ? FlyerOf(other) : nullptr;
        if (flyer == nullptr) {
            return;
        }
        const float radius = m_owner->GetCollisionRadius() + other->GetCollisionRadius() + data->avoidMargin;
        SCollisionCourse course;
        if (!FindCollisionCourse(m_owner->GetPosition() - other->GetPosition(), m_velocity - flyer->GetVelocity(),
                                 radius, static_cast<float>(data->avoidHorizon), course)) {
            return;
        }
        // Designer data with no time offset would divide by zero once contact has begun.
        const float time = data->avoidTimeOffset + std::max(course.contactStart, 0.0f);
        if (time > 0.0f) {
            // The push grows as contact nears: with strength 30 and offset 0.5 it is 20 one second
            // ahead and 60 at contact or after it has begun. Pushes from several flyers add up.
            force += course.away * (data->avoidStrength / time);
        }
    });
    return force;
}
