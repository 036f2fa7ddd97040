// The spider drone's body in motion: the easing of its locomotion blend, the next point of the ring it circles its
// target on, the decision to leap, the launch velocity of a leap (leading a moving target) and the flight with its
// mid-air strike timing, its sweep against the level, its slide off walls and its landing.
#include "AI/CBigSpiderAiComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentBigSpiderAi.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CTargetableComponent.h"

#include "vantor/core/vector2d.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Degrees a second the locomotion heading eases by; speed-value units a second it rises and falls by.
constexpr float kHeadingRate = 700.0f;
// Speed drops twice as fast as it builds: a 16 ms frame adds at most 4.8 and takes away at most
// 9.6.
constexpr float kSpeedRise = 300.0f;
constexpr float kSpeedFall = 600.0f;
// The spider's forward axis must point this close to the target for a leap (cosine).
constexpr float kJumpFacingCos = 0.85f;
// Each leap that is begun draws a new wait from this range, 20 to 25 seconds.
constexpr int32_t kJumpCooldownMinMs = 20000;
constexpr int32_t kJumpCooldownMaxMs = 25000;
// The aim point of a leap lies this far below the top of the target.
constexpr float kAimBelowTop = 1.2f;
// A surface whose normal has more z than this can be landed on.
constexpr float kLandingNormalZ = 0.7f;
// The strike reaches this far beyond the target's collision radius.
constexpr float kStrikeReachBeyondRadius = 2.2f;
// The speed away from a wall, along its horizontal normal, that the flight is left with after
// touching it.
constexpr float kWallPush = 0.5f;
// A ring choice that leaves the spider within this share of a step has failed.
constexpr float kStuckShareOfStep = 0.3f;
// The farthest a ring point may lie from its projection on the mesh and still be used; farther
// ones go to the fallback search.
constexpr float kProjectSearchLimit = 1.0f;
// The chance in percent that the circling side flips after a ring point was found.
constexpr int32_t kSideFlipPercent = 80;

// The step is clamped at the target, so the value cannot overshoot and swing around it: 100
// towards 103 with a step of 7 ends at 103. Both steps are passed as positive amounts.
float EaseTowards(float value, float target, float up, float down) {
    if (value < target) {
        return std::min(value + up, target);
    }
    return std::max(value - down, target);
}

} // namespace

// --- Locomotion blend ------------------------------------------------------------------------------------

void CBigSpiderAiComponent::UpdateMoveBlend(int elapsedMs) {
    // In other states, or without navigation, the last target heading and speed stay as they are
    // and the blend goes on easing towards them.
    if ((m_state == STATE_MOVE || m_state == STATE_CIRCLE) && m_navigation != nullptr) {
        vector3df velocity;
        m_owner->GetVelocity(velocity);
        vantor::core::quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        // A body at rest has no direction of travel, so the last heading is kept instead of being
        // worked out from a zero vector.
        m_targetHeading = velocity.getLengthSQ() > 0.0f ? HeadingInFrame(rotation, velocity) : m_targetHeading;
        m_targetSpeedValue = velocity.getLength() * m_speedFactor;
    }
    const float delta = static_cast<float>(elapsedMs) * 0.001f;
    m_heading = EaseTowards(m_heading, m_targetHeading, kHeadingRate * delta, kHeadingRate * delta);
    m_speedValue = EaseTowards(m_speedValue, m_targetSpeedValue, kSpeedRise * delta, kSpeedFall * delta);
    const vantor::core::vector2df position(3.0f * m_heading, m_speedValue);
    m_states->SetBlend2DPosition(m_layers.moveBlend, &position);
}

// --- Ring ------------------------------------------------------------------------------------------------

CBigSpiderAiComponent::SRingBand CBigSpiderAiComponent::RingBand(float d, float radius, float step, float fractionLow,
                                                                 float fractionHigh) {
    // Gives the range of distances from the centre to aim for with one step. From outside, e is
    // how near a straight step gets. If that crosses the ring, the radius itself is returned: d
    // 10, radius 6, step 5 gives e 5, so 6. Otherwise the range lies between e and d: d 20 with
    // fractions 0.2 and 0.6 gives 16 to 18.
    if (d > radius) {
        const float e = std::fabs(d - step);
        if (e < radius) {
            return {radius, radius};
        }
        return {e + fractionLow * (d - e), e + fractionHigh * (d - e)};
    }
    // From inside, the nearest distance considered is never less than d, so the spider does not go
    // further in. With d 2, step 5 and radius 10, m is 3 and w is 4. The step cannot reach the
    // ring, and fractions 0.2 and 0.6 give 4.6 to 6.2. The fractions are mirrored here because
    // progress now means moving outwards.
    const float m = std::max(step - d, d);
    const float w = step + d - m;
    if (m < radius && step + d > radius) {
        return {radius, radius};
    }
    return {m + (1.0f - fractionHigh) * w, m + (1.0f - fractionLow) * w};
}

// Intersects, seen from above, the circle of radius step around the spider with the circle of
// radius r around the centre. The side picks one of the two crossings. When it returns false, out
// is untouched.
bool CBigSpiderAiComponent::RingPoint(const vector3df& from, const vector3df& centre, float step, float r, bool side,
                                      vector3df& out) {
    const vector3df toCentre = centre - from;
    const float d = std::sqrt(toCentre.X * toCentre.X + toCentre.Y * toCentre.Y);
    // Exactly above or below the centre the construction has no direction.
    if (!(d > 0.0f)) {
        return false;
    }
    // The distance along the line to the centre at which the two crossings lie, with h as their
    // offset to the side. For d 5, step 3 and r 4, a is 1.8 and h is 2.4. From the origin towards
    // (5, 0), side true gives (1.8, -2.4) and side false (1.8, 2.4).
    const float a = (d * d + step * step - r * r) / (2.0f * d);
    // Circles that do not quite meet (rounding) touch at their nearest point.
    const double squared = std::max(0.0, static_cast<double>(step) * step - static_cast<double>(a) * a);
    const auto h = static_cast<float>(std::sqrt(squared)) * (side ? 1.0f : -1.0f);
    out.X = from.X + toCentre.X * a / d + toCentre.Y * h / d;
    out.Y = from.Y + toCentre.Y * a / d - toCentre.X * h / d;
    // Height follows the straight line to the centre by the same share a / d, so on a slope the
    // point is only an estimate until it is projected on the mesh.
    out.Z = from.Z + toCentre.Z * a / d;
    return true;
}

// The circling side is passed by reference, so a flip made by ChooseRingPoint lasts into the next
// choice. Use the outputs only when this returns true, as a failed choice may have written them
// too.
bool CBigSpiderAiComponent::ChooseRepositionPoint(const vector3df& centre, float radius, CZone*& outZone,
                                                  vector3df& outPoint) {
    if (m_navigation == nullptr) {
        return false;
    }
    SRingChoice choice;
    choice.from = Position();
    choice.centre = centre;
    choice.radius = radius;
    choice.stepMin = m_spiderData->stepMin;
    choice.stepMax = m_spiderData->stepMax;
    choice.fractionLow = m_spiderData->approachFractionLow;
    choice.fractionHigh = m_spiderData->approachFractionHigh;
    choice.searchLimit = kProjectSearchLimit;
    choice.flipPercent = kSideFlipPercent;
    return ChooseRingPoint(choice, *m_navigation, m_owner->GetZone(), m_circlingSide, outZone, outPoint);
}

bool CBigSpiderAiComponent::ChooseRingPoint(const SRingChoice& choice, GroundNavigationComponent& navigation,
                                            CZone* zone, bool& side, CZone*& outZone, vector3df& outPoint) {
    const vector3df& from = choice.from;
    const float dx = choice.centre.X - from.X;
    const float dy = choice.centre.Y - from.Y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float step = RandomFloatRange(choice.stepMin, choice.stepMax);
    const SRingBand band = RingBand(d, choice.radius, step, choice.fractionLow, choice.fractionHigh);
    // Equal bounds mean the ring itself is within reach, so the exact radius is used and no random
    // number is drawn.
    const float r = band.low == band.high ? band.low : RandomFloatRange(band.low, band.high);
    vector3df point;
    if (!RingPoint(from, choice.centre, step, r, side, point)) {
        return false;
    }
    vector3df projected;
    // The projection has to be close to the wanted point, or the spider could be sent to a
    // different ledge or floor. The path query comes last and runs only for a point that passed
    // the other two tests.
    if (navigation.ProjectOnNavMesh(point, projected) &&
        projected.getDistanceFromSQ(point) <= choice.searchLimit * choice.searchLimit &&
        navigation.QueryPath(projected, zone)) {
        outZone = zone;
        outPoint = projected;
    } else {
        outZone = zone;
        // Starts at the spider's own position, so a fallback search that leaves the point alone
        // measures no distance below and counts as stuck.
        outPoint = from;
        navigation.FindPathNear(outZone, outPoint, point);
        // For a step of 5, a point less than 1.5 away is refused.
        const float stuck = kStuckShareOfStep * step;
        if (outPoint.getDistanceFromSQ(from) < stuck * stuck) {
            // This flip is certain, unlike the random one after a success, so the next attempt
            // tries the other way round the target.
            side = !side;
            return false;
        }
    }
    if (RandomInt(100) < choice.flipPercent) {
        side = !side;
    }
    return true;
}

// --- Leaps -----------------------------------------------------------------------------------------------

vector3df CBigSpiderAiComponent::VelocityOf(const CGameObject& object) {
    vector3df velocity;
    object.GetVelocity(velocity);
    return velocity;
}

// The comparison is exact: the smallest change since the previous position counts as moving.
bool CBigSpiderAiComponent::IsStanding(const CGameObject& object) {
    return object.GetPosition() == object.GetPreviousPosition();
}

// Where the animation has carried the body relative to the owner's position, in the owner's own
// frame or, when turned, along the world axes. It is zero without an animation or a root motion
// node.
vector3df CBigSpiderAiComponent::RootMotionOffset(bool turned) const {
    vector3df offset;
    if (m_animation != nullptr) {
        if (const auto& node = m_animation->GetRootMotionNode()) {
            offset = node->getPosition();
        }
    }
    if (turned) {
        vantor::core::quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        RotateVectorByQuaternion(offset, rotation);
    }
    return offset;
}

void CBigSpiderAiComponent::SetJumpTarget(CGameObject* object) {
    m_jumpTarget = object != nullptr ? object->GetHandle() : ObjectHandle();
}

bool CBigSpiderAiComponent::TryJumpAttack() {
    CGameObject* target = m_target.Get();
    // The cooldown must have dropped below zero; at exactly zero the leap still waits.
    if (m_jumpCooldown >= 0 || target == nullptr) {
        return false;
    }
    const vector3df toTarget = target->GetPosition() - Position();
    const float distanceSq = toTarget.getLengthSQ();
    const float nearest = m_spiderData->jumpDistanceMin;
    const float farthest = m_spiderData->jumpDistanceMax;
    // Both limits are exclusive. With a minimum of zero or more, this also keeps a zero-length
    // vector from being normalized below.
    if (!(distanceSq > nearest * nearest && distanceSq < farthest * farthest)) {
        return false;
    }
    vector3df direction = toTarget;
    direction.normalize();
    // 0.85 is a cone of about 32 degrees around the forward axis. The direction includes height,
    // so a target far above or below can fail this even when straight ahead.
    if (m_owner->GetForwardAxis().dotProduct(direction) <= kJumpFacingCos) {
        return false;
    }
    // A standing target is leapt at through a fixed sector position. A moving one is kept as an
    // object, so that ComputeJumpVelocity can lead it. The sector is taken only after the range
    // and facing tests, so a refused leap does not claim one.
    if (IsStanding(*target)) {
        if (!TakeMeleeSector()) {
            return false;
        }
        const auto* targetable = static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE));
        m_jumpPoint = targetable->GetMeleeSectorPos(m_meleeSector);
        // An object left from an earlier leap would take precedence over m_jumpPoint in
        // ComputeJumpVelocity.
        m_jumpTarget.Reset();
    } else {
        m_jumpTarget = target->GetHandle();
    }
    m_jumpCooldown = RandomRangeInclusive(kJumpCooldownMinMs, kJumpCooldownMaxMs);
    return SetBehaviourState(STATE_JUMP);
}

// Sets m_jumpVelocity and returns the flight time in seconds. The launch speed sets the time along
// the straight line; the lift against gravity is added on top, so the real starting speed is
// higher.
float CBigSpiderAiComponent::ComputeJumpVelocity(float launchSpeed, float gravity) {
    const vector3df from = Position();
    const CGameObject* jumpTarget = m_jumpTarget.Get();
    vector3df aim = m_jumpPoint;
    vector3df moving;
    if (jumpTarget != nullptr) {
        // Measured along the target's own up axis: a height of 2 puts the aim 0.8 above its
        // position.
        aim = jumpTarget->GetPosition() + jumpTarget->GetUpAxis() * (jumpTarget->GetCollisionHeight() - kAimBelowTop);
        moving = VelocityOf(*jumpTarget);
    }
    const vector3df d = aim - from;
    const float dd = d.getLengthSQ();
    // Without distance or speed there is no usable time to divide by. The velocity is cleared and
    // Launch raises the zero time to its minimum.
    if (!(dd > 0.0f) || !(launchSpeed > 0.0f)) {
        m_jumpVelocity = vector3df();
        return 0.0f;
    }
    float t = std::sqrt(dd) / launchSpeed;
    vector3df lead;
    // The target's velocity is added only when an intercept was found; otherwise the leap goes to
    // where the target is now.
    if (jumpTarget != nullptr && SolveInterceptTime(d, moving, launchSpeed, t)) {
        lead = moving;
    }
    // Half of gravity times t upwards cancels the fall over the flight. For d (10, 0, 0), launch
    // speed 10 and gravity 20, t is 1 and the velocity (10, 0, 10): it rises for half a second and
    // is back at the aim height after one.
    m_jumpVelocity = d / t + lead + vector3df(0.0f, 0.0f, gravity * t * 0.5f);
    return t;
}

void CBigSpiderAiComponent::UpdateJump(int elapsedMs) {
    // While airborne, only the flight is stepped and the action rows are ignored; Land hands
    // control back to the checks below.
    if (m_airborne) {
        FlyStep(static_cast<float>(elapsedMs) * 0.001f);
        return;
    }
    const int32_t row = GetActionRow();
    // Launching waits until the action has reached the air row. The test for row >= 0 keeps a
    // negative table entry from matching a negative current row.
    if (row == m_rows[ROW_JUMP_AIR] && row >= 0) {
        Launch();
    } else if (row == m_rows[ROW_NONE]) {
        // With no action left, the leap is over. A commanded jump reports its goal as done before
        // the next state is chosen.
        if (m_mode == MODE_JUMP_TO) {
            m_modeFlag = true;
        }
        if (!SetBehaviourState(STATE_ATTACK)) {
            MoveOn();
        }
    }
}

void CBigSpiderAiComponent::Launch() {
    // A leap to where it stands would take no time; it lasts one frame's worth at least.
    const float t = std::max(ComputeJumpVelocity(m_launchSpeed, m_gravity), 0.033f);
    // Stretches the clip over the flight: a clip of 1 second on a flight of 0.5 plays at speed 2.
    // A clip without length keeps its speed, since the quotient would be zero.
    const float clipS = static_cast<float>(m_animation->GetLength(m_layers.current)) * 0.001f;
    if (clipS > 0.0f) {
        m_states->SetLayerSpeed(m_layers.current, clipS / t);
    }
    if (m_navigation != nullptr) {
        // Passes half the flight time in milliseconds: 400 for a flight of 0.8 seconds.
        m_navigation->FaceDirectionSynced(m_jumpVelocity, static_cast<int32_t>(t * 500.0f));
    }
    m_flightLeft = t + kFlightCapSlackS;
    m_airborne = true;
}

void CBigSpiderAiComponent::FlyStep(float seconds) {
    // The sweep follows the animated body, not the owner's position, so the offset is added here
    // and taken off again wherever a position is set.
    const vector3df offset = RootMotionOffset(true);
    const vector3df a = Position() + offset;
    m_jumpVelocity.Z -= m_gravity * seconds;
    vector3df b = a + m_jumpVelocity * seconds;

    const CGameObject* target = m_target.Get();
    const int32_t row = GetActionRow();
    const bool striking = row == m_rows[ROW_JUMP_AIR_ATTACK_LEFT] || row == m_rows[ROW_JUMP_AIR_ATTACK_RIGHT];
    if (target != nullptr && !striking && !m_struckThisJump) {
        // When the spider's path meets a sphere around the top of the target.
        const vector3df top = target->GetPosition() + target->GetUpAxis() * target->GetCollisionHeight();
        // Working with the velocity relative to the target lets the target be treated as standing
        // still.
        const vector3df w = m_jumpVelocity - VelocityOf(*target);
        const vector3df d = b - top;
        const float reach = target->GetCollisionRadius() + kStrikeReachBeyondRadius;
        // Coefficients of |d + w * t| = reach. Closing head-on from 10 away at speed 10 with a
        // reach of 3 gives 100, -200 and 91, and t is 0.7.
        const float qa = w.getLengthSQ();
        const float qb = 2.0f * d.dotProduct(w);
        const float qc = d.getLengthSQ() - reach * reach;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa > 0.0f && disc >= 0.0f) {
            // The smaller root is the moment of entering the sphere. It is negative when the
            // spider is already inside, and then no strike starts.
            const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
            // d points from the target to the spider, so a negative product with the right axis
            // means the target is on the right.
            const bool right = m_owner->GetRightAxis().dotProduct(d) < 0.0f;
            // The strike starts once contact is nearer than the clip's hit event; started earlier,
            // the blow would land before the spider arrives.
            if (t > 0.0f && t < GetStrikeEventTime(right)) {
                m_struckThisJump = true;
                PlayActionState(m_rows[right ? ROW_JUMP_AIR_ATTACK_RIGHT : ROW_JUMP_AIR_ATTACK_LEFT],
                                static_cast<int32_t>(t * 500.0f));
            }
        }
    }

    m_flightLeft -= seconds;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    bool landed = false;
    if (physics != nullptr) {
        // Must be paired with RestoreCollisionFilters below. That is why a landing is noted in a
        // flag instead of returning from inside this block.
        m_owner->SetCollisionFilters(0, 0, true);
        vector3df end;
        vector3df normal;
        CGameObject* hit = nullptr;
        if (physics->SphereSweepSlide(kJumpSweepRadius, a, b, end, normal, hit, kJumpSweepGroup, kJumpSweepMask)) {
            const bool onJumpTarget = hit != nullptr && hit == m_jumpTarget.Get();
            // Only a falling spider lands, and only on ground tilted less than about 45 degrees.
            // The object leapt at is never a landing place, so the spider slides off it.
            if (normal.Z > kLandingNormalZ && !onJumpTarget && m_jumpVelocity.Z < 0.0f) {
                const vector3df segment = b - a;
                const float along = normal.dotProduct(segment);
                if (along != 0.0f) {
                    // Goes back along the flight path to where it crosses the surface's plane,
                    // rather than taking the slid end. For a segment (2, 0, -4), an upward normal
                    // and end - a of (3, 0, -1), the share is 0.25 and the landing is at a + (0.5,
                    // 0, -1).
                    b = a + segment * (normal.dotProduct(end - a) / along);
                }
                Land(b - offset, normal);
                landed = true;
            } else {
                b = end;
                // Only the horizontal part of the normal pushes, so the vertical speed is left to
                // gravity. A level surface has no such part and leaves the velocity unchanged.
                normal.Z = 0.0f;
                if (normal.getLengthSQ() > 0.0f) {
                    normal.normalize();
                    // Replaces the speed along the normal with the push: at -8 into the wall, 8.5
                    // is added and it leaves at 0.5.
                    m_jumpVelocity -= normal * (m_jumpVelocity.dotProduct(normal) - kWallPush);
                }
            }
        }
        m_owner->RestoreCollisionFilters();
    }
    // Land has already placed the owner; the SetPosition below would be a second placement.
    if (landed) {
        return;
    }
    m_owner->SetPosition(b - offset);
    if (m_flightLeft < 0.0f) {
        // Nothing to land on within the flight and its slack (a pit): the leap ends where the mesh is nearest.
        vector3df ground = b - offset;
        if (m_navigation != nullptr) {
            m_navigation->ProjectOnNavMesh(b - offset, ground);
        }
        Land(ground, vector3df(0.0f, 0.0f, 1.0f));
    }
}

// Ends the flight for both the swept landing and the expired one. The point is the owner's
// position, with the root motion offset already removed.
void CBigSpiderAiComponent::Land(const vector3df& point, const vector3df& normal) {
    m_owner->SetPosition(point);
    m_jumpVelocity = vector3df();
    m_owner->SetUpDirection(normal, m_owner->GetForwardAxis());
    // Takes back the stretching from Launch before the landing action starts; otherwise the layer
    // would keep the flight's playing speed.
    m_states->SetLayerSpeed(m_layers.current, 1.0f);
    PlayActionState(m_rows[ROW_JUMP_LAND], 250);
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(2);
    }
    // From here UpdateJump watches the action rows again and leaves the state once the landing has
    // played out.
    m_airborne = false;
}
