// The red fury's spatial questions: whether it can shoot the target from a point, whether the target is in
// front of it, which cover point to take, where to step or fly next around the target, whether the target is in
// melee reach and where to stand for a blow, and where to land.
#include "AI/CRedFuryAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CTargetableComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using vantor::core::vector3df;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The player's faction, whose targets are aimed at upright whatever their axes.
constexpr uint8_t kPlayerFaction = 1;
// Drops the top bit of the target class, so two classes that differ only in that bit compare as
// the same faction.
constexpr uint8_t kFactionMask = 0x7F;
// The aim point's share of the target's height when not aiming high.
constexpr float kAimHeightShare = 0.6f;
// A cover point nearer the target than this (7 units) is too close to it.
constexpr float kCoverTargetDistanceSq = 49.0f;
// A reposition that moved at least this share of the step counts, even short of its point.
constexpr float kAcceptedShare = 0.1f;
// The circle angle wanders by up to this each air reposition.
constexpr float kCircleWanderDegrees = 10.0f;
// The aim posture must be within this of its target for the cone to count while it eases.
constexpr float kAimSettledDegrees = 5.0f;
// The melee reach: this many times the owner's second scale component beyond the target's radius.
constexpr float kMeleeReachScale = 3.2f;

// The collision cover flag that keeps the trooper out: a low point.
constexpr uint32_t kSkippedCoverFlag = CCoverPoint::LOW;

float Square(float v) {
    return v * v;
}

// Corrects by one turn only, so the input must lie within three half turns of zero: 3.5 becomes
// about -2.78, but 10 would still be out of range. The air reposition stays inside that limit by
// wrapping before each use.
float WrapPi(float radians) {
    if (radians > kPi) {
        return radians - 2.0f * kPi;
    }
    if (radians < -kPi) {
        return radians + 2.0f * kPi;
    }
    return radians;
}

} // namespace

// --- Line of fire and cone ---------------------------------------------------------------------------------

bool CRedFuryAiComponent::HasLineOfFire(const vector3df& point, const CGameObject* target, bool high) const {
    if (target == nullptr) {
        return false;
    }
    // The shot starts at the top of the owner's body as if it stood at the point, using the
    // owner's present up axis. This lets FindCover ask about places the owner has not reached yet.
    const vector3df from = point + m_owner->GetUpAxis() * m_owner->GetCollisionHeight();
    const vector3df targetUp =
        (target->GetTargetClass() & kFactionMask) == kPlayerFaction ? vector3df(0.0f, 0.0f, 1.0f) : target->GetUpAxis();
    // For a target 2 units tall, a high aim ends at its top, 2 units up, and a normal one at 1.2.
    const vector3df to =
        target->GetPosition() + targetUp * (target->GetCollisionHeight() * (high ? 1.0f : kAimHeightShare));

    // Without a physics world the wall test is skipped and only allies can block the shot.
    if (CPhysicsWorld* world = CPhysicsWorld::Get()) {
        // The target's own body never blocks the shot at it.
        IComponent* collision = target->GetComponent(COMPONENT_COLLISION);
        // The former state is remembered so that a collision component which was already disabled
        // is not switched on by the restore below. The restore has to come before the early
        // return, or the target would stay without collision.
        const bool wasEnabled = collision != nullptr && collision->IsEnabled();
        if (collision != nullptr) {
            collision->SetEnabled(false);
        }
        CGameObject* const ignore[] = {const_cast<CGameObject*>(target), nullptr};
        vector3df hit;
        vector3df normal;
        const bool blocked = world->RayTest(from, to, hit, normal, kProbeGroup, kLineOfFireMask, ignore);
        if (collision != nullptr) {
            collision->SetEnabled(wasEnabled);
        }
        // Only a hit short of the aim point counts: a wall behind the target does not.
        if (blocked && (hit - from).getLengthSQ() < (to - from).getLengthSQ()) {
            return false;
        }
    }

    bool allyInTheWay = false;
    // Without a controller no ally can be found, and the ray alone decides.
    if (const CAIController* ai = GetAIController()) {
        const uint8_t faction = m_owner->GetTargetClass() & kFactionMask;
        // With a radius of 0 the shot is a plain line segment, so only the width of the ally's
        // body counts.
        const SCapsule shot{from, to, 0.0f};
        ai->ForEachActiveEnemy([&](const CGameObject* enemy) {
            // The flag is tested first because the walk goes on after a hit, and the assignment
            // below would let a later enemy reset it to false. The owner is skipped since its own
            // body would otherwise block its shot.
            if (allyInTheWay || enemy == m_owner || (enemy->GetTargetClass() & kFactionMask) != faction) {
                return;
            }
            const float radius = enemy->GetCollisionRadius();
            // The upper end stops one radius short of the height because the capsule's round cap
            // adds that radius again: height 2 and radius 0.5 put the upper centre at 1.5 and the
            // top at 2.
            const SCapsule body{enemy->GetPosition(),
                                enemy->GetPosition() + enemy->GetUpAxis() * (enemy->GetCollisionHeight() - radius),
                                radius};
            allyInTheWay = TestCapsuleCapsule(body, shot);
        });
    }
    return !allyInTheWay;
}

// The angle is measured from the forward axis to the edge of the cone, so 30 covers 30 degrees to
// either side. A dead target is never in the cone, whatever its position.
bool CRedFuryAiComponent::IsTargetInCone(const CGameObject* target, float angleDegrees) const {
    if (target == nullptr || target->IsDead()) {
        return false;
    }
    // While an ease is running, both aim axes must be within the limit, so the owner does not
    // count as aiming before its posture has nearly caught up. Once UpdateAimPosture has brought
    // the remaining time to 0, this test no longer applies.
    if (m_aimEaseMs > 0 && (std::fabs(m_aimTarget.X - m_aimCurrent.X) > kAimSettledDegrees ||
                            std::fabs(m_aimTarget.Y - m_aimCurrent.Y) > kAimSettledDegrees)) {
        return false;
    }
    vector3df direction = target->GetPosition() - m_owner->GetPosition();
    direction.normalize();
    // The cosine falls as the angle grows, so a larger dot product means a target nearer the axis.
    // For 30 degrees the limit is about 0.87: a dot product of 0.9 is inside, 0.8 outside.
    return std::cos(angleDegrees * kPi / 180.0f) <= m_owner->GetForwardAxis().dotProduct(direction);
}

// --- Cover -------------------------------------------------------------------------------------------------

CCoverPoint* CRedFuryAiComponent::FindCover(float radius) {
    const CGameObject* target = GetTarget();
    const CZone* zone = m_owner->GetZone();
    if (target == nullptr || zone == nullptr) {
        return nullptr;
    }
    // Works on its own copy, so writing the distances and sorting do not disturb the zone's list.
    std::vector<CZone::SCoverEntry> list = zone->GetCoverPoints();
    for (CZone::SCoverEntry& entry : list) {
        // Distances are kept squared, which gives the same order and saves the roots; the radius
        // is squared below to match.
        entry.distance = (entry.point->GetPosition() - m_owner->GetPosition()).getLengthSQ();
    }
    // Stable: points at one distance keep the zone's order.
    std::stable_sort(list.begin(), list.end(),
                     [](const CZone::SCoverEntry& a, const CZone::SCoverEntry& b) { return a.distance < b.distance; });
    const CAIController* ai = GetAIController();
    const float radiusSq = radius * radius;
    for (const CZone::SCoverEntry& entry : list) {
        // The list is sorted, so the first point beyond the radius ends the search: the rest are
        // at least as far.
        if (entry.distance > radiusSq) {
            return nullptr;
        }
        CCoverPoint* point = entry.point;
        // These flag checks cost little and come first; the ray test and the free-position test
        // run only for points that pass them.
        if (!point->IsEnabled() || !point->IsValid() || (point->GetFlags() & kSkippedCoverFlag) != 0 ||
            point->GetOccupant() != nullptr) {
            continue;
        }
        const vector3df toTarget = target->GetPosition() - point->GetPosition();
        // The facing must point away from the target: the cover stands between them.
        if (toTarget.dotProduct(point->GetFacing()) > 0.0f) {
            continue;
        }
        // A point within 7 units of the target is no cover from it.
        if (toTarget.getLengthSQ() < kCoverTargetDistanceSq) {
            continue;
        }
        // The aim is high on purpose: a point counts as cover only if even the top of the target
        // cannot be hit from it.
        if (HasLineOfFire(point->GetPosition(), target, true)) {
            continue;
        }
        if (ai != nullptr && !ai->IsPositionFree(m_owner, point->GetPosition())) {
            continue;
        }
        return point;
    }
    return nullptr;
}

// The point is resolved anew on each call from the carrier's handle and an index, so no pointer to
// it is kept that could outlive its carrier. A carrier that is gone, an index of -1 or one past
// the end all give null.
CCoverPoint* CRedFuryAiComponent::GetCoverPoint() const {
    const CGameObject* carrier = m_coverCarrier.Get();
    if (carrier == nullptr || m_coverIndex < 0 ||
        static_cast<size_t>(m_coverIndex) >= carrier->GetCoverPoints().size()) {
        return nullptr;
    }
    return carrier->GetCoverPoints()[static_cast<size_t>(m_coverIndex)].get();
}

// Stores the point as its owner's handle plus its place in that owner's list. Null, or a point
// without an owner, clears the cover.
void CRedFuryAiComponent::SetCoverPoint(const CCoverPoint* point) {
    m_coverCarrier = point != nullptr && point->GetOwner() != nullptr ? point->GetOwner()->GetHandle() : ObjectHandle();
    // Reset before the search, so a point missing from its carrier's list ends as -1, which
    // GetCoverPoint reads as no cover.
    m_coverIndex = -1;
    if (const CGameObject* carrier = m_coverCarrier.Get()) {
        const auto& points = carrier->GetCoverPoints();
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].get() == point) {
                m_coverIndex = static_cast<int32_t>(i);
            }
        }
    }
}

// --- Repositions -------------------------------------------------------------------------------------------

float CRedFuryAiComponent::ChooseGroundDistance(float d, float p, float s, float a, float b) {
    float lo = 0.0f;
    float hi = 0.0f;
    if (d > p) {
        // With d 20, s 5, a 0.2 and b 0.6 the step can lead as near as 15, and the range is 16 to
        // 18. A p of 17 is taken as it is, while a p of 10 leads to a random pick.
        const float m = std::fabs(d - s);
        const float length = d - m;
        lo = m + a * length;
        hi = m + b * length;
    } else {
        // A step longer than twice d cannot end nearer than s - d: from 2 units away a step of 10
        // ends 8 to 12 away. With d 8, s 5, a 0.2 and b 0.6 the range is 10 to 12, counted back
        // from the farthest point.
        const float big = std::max(d, s - d);
        const float length = d + s - big;
        lo = big + (1.0f - b) * length;
        hi = big + (1.0f - a) * length;
    }
    return lo < p && p < hi ? p : RandomFloatRange(lo, hi);
}

// Unlike the ground version, p is accepted anywhere in the reachable range, and the fractions
// limit only the random pick. With d 20, s 5, a 0.5 and b 1, a p of 16 is returned here, while on
// the ground it falls outside 17.5 to 20.
float CRedFuryAiComponent::ChooseAirDistance(float d, float p, float s, float a, float b) {
    if (d > p) {
        const float m = std::fabs(d - s);
        return m < p && p < d ? p : RandomFloatRange(m + a * (d - m), m + b * (d - m));
    }
    const float big = std::max(d, s - d);
    const float sum = d + s;
    return big < p && p < sum ? p : RandomFloatRange(big + (1.0f - b) * (sum - big), big + (1.0f - a) * (sum - big));
}

// Finds where a circle of radius s around the owner meets one of radius r around a target d away:
// x is the way along the line to the target, h the offset to its side. With d 10, r 8 and s 6, x
// is 3.6 and h is 4.8. Use the outputs only when it returns true, since x is written even when the
// circles miss.
bool CRedFuryAiComponent::CircleMeeting(float d, float r, float s, float& x, float& h) {
    // No distance to the target leaves no circle; circles that do not meet leave no point.
    if (!(d > 0.0f)) {
        return false;
    }
    x = (s * s - r * r + d * d) / (2.0f * d);
    const float hSq = s * s - x * x;
    // Written as a negated comparison so that a NaN fails as well. Circles that just touch give 0
    // and pass with no side offset.
    if (!(hSq >= 0.0f) || !std::isfinite(x)) {
        return false;
    }
    h = std::sqrt(hSq);
    return true;
}

// Looks for a point one step away at the chosen distance from the target, measured in the
// horizontal plane, on the side given by m_circlingSide. A failed try returns the untouched
// default result.
CRedFuryAiComponent::TReposition CRedFuryAiComponent::ChooseGroundRepositionPoint(float preferred, float step,
                                                                                  float fractionA, float fractionB) {
    TReposition result;
    const CGameObject* target = GetTarget();
    if (target == nullptr || m_ground == nullptr) {
        return result;
    }
    const vector3df e = target->GetPosition() - m_owner->GetPosition();
    const float d = std::sqrt(e.X * e.X + e.Y * e.Y);
    const float r = ChooseGroundDistance(d, preferred, step, fractionA, fractionB);
    float x = 0.0f;
    float h = 0.0f;
    if (!CircleMeeting(d, r, step, x, h)) {
        return result;
    }
    const float side = m_circlingSide != 0 ? 1.0f : -1.0f;
    // With the target at (10, 0) from the owner, x 3.6, h 4.8 and a nonzero side, the offset is
    // (3.6, -4.8): 6 from the owner and 8 from the target. The vector to the target keeps its
    // height, so the point also rises or falls by the share x / d.
    const vector3df wanted = m_owner->GetPosition() + e * (x / d) + vector3df(e.Y, -e.X, 0.0f) * (side * h / d);

    CZone* zone = m_owner->GetZone();
    // Starts at the owner's position, so a search that leaves it there counts as no movement in
    // the test below.
    vector3df reached = m_owner->GetPosition();
    const bool arrived = m_ground->FindPathNear(zone, reached, wanted);
    // With a step of 6, having got 0.6 units along is enough; a shorter move counts as blocked.
    if (arrived || (reached - m_owner->GetPosition()).getLengthSQ() >= Square(kAcceptedShare * step)) {
        result = {true, reached, zone};
    } else if (m_ground->QueryPath(wanted, m_owner->GetZone())) {
        vector3df projected;
        m_ground->ProjectOnNavMesh(wanted, projected);
        result = {true, projected, m_owner->GetZone()};
    } else {
        // The next try circles the other way.
        m_circlingSide = m_circlingSide != 0 ? 0 : 1;
        return result;
    }
    // The result is already filled, so a switch here affects only the next reposition.
    if (m_aggroEntry != nullptr && RandomInt(100) < m_aggroEntry->sideSwitchChance) {
        m_circlingSide = m_circlingSide != 0 ? 0 : 1;
    }
    return result;
}

// The ground search carried into three dimensions: the possible points form a circle around the
// line to the target, and m_circleAngle, kept between calls, picks one. Angle 0 is the top of the
// circle and half a turn either way the bottom.
CRedFuryAiComponent::TReposition CRedFuryAiComponent::ChooseAirRepositionPoint(float preferred, float step,
                                                                               float fractionA, float fractionB,
                                                                               bool mirror) {
    TReposition result;
    const CGameObject* target = GetTarget();
    if (target == nullptr || m_air == nullptr) {
        return result;
    }
    const float wander = RandomFloatRange(-kCircleWanderDegrees, kCircleWanderDegrees) * kPi / 180.0f;
    // The limits below compare the size of the angle, so it must lie within half a turn of zero.
    // This also folds back the half turn that a failed try adds.
    m_circleAngle = WrapPi(m_circleAngle + wander);

    const vector3df e = target->GetPosition() - m_owner->GetPosition();
    const float d = e.getLength();
    const float r = ChooseAirDistance(d, preferred, step, fractionA, fractionB);
    float x = 0.0f;
    float h = 0.0f;
    if (!CircleMeeting(d, r, step, x, h)) {
        return result;
    }
    // Gives two directions at right angles to the line to the target, one sideways and one as near
    // the owner's up axis as possible. They are tested before being normalized because a zero
    // vector has no direction.
    vector3df across = e.crossProduct(m_owner->GetUpAxis());
    vector3df up = across.crossProduct(e);
    if (across.getLengthSQ() == 0.0f || up.getLengthSQ() == 0.0f) {
        // The target straight above or below: no circle around the line to it can be oriented.
        return result;
    }
    across.normalize();
    up.normalize();
    const vector3df base = m_owner->GetPosition() + e * (x / d);

    // Keep the circle's point within the flight band above the target; the lower limit is applied last.
    const float highest = target->GetPosition().Z + m_furyData->highestFlightHeight;
    const float lowest = target->GetPosition().Z + m_furyData->lowestFlightHeight;
    const float rise = up.Z * h;
    float angle = m_circleAngle;
    // The height on the circle follows the cosine of the angle. With the centre at 10, a rise of 4
    // and a limit of 12 the ratio is 0.5, so the angle must be at least 60 degrees, and 20 becomes
    // 60 on the same side. A ratio of -1 or less means the whole circle is too high, and its
    // bottom is taken.
    if (base.Z + rise > highest) {
        const float ratio = (highest - base.Z) / rise;
        const float least = ratio > -1.0f ? std::acos(std::min(ratio, 1.0f)) : kPi;
        if (std::fabs(angle) < least) {
            angle = std::copysign(least, angle);
        }
    }
    // The mirror case: with the centre at 10, a rise of 4 and a lower limit of 8 the ratio is
    // -0.5, so the angle may be at most 120 degrees. If the whole circle is too low, its top is
    // taken.
    if (base.Z - rise < lowest) {
        const float ratio = (lowest - base.Z) / rise;
        const float most = ratio < 1.0f ? std::acos(std::max(ratio, -1.0f)) : 0.0f;
        if (std::fabs(angle) > most) {
            angle = std::copysign(most, angle);
        }
    }
    // The limited angle is stored, so the next wander starts from the edge of the band and not
    // from the angle that was refused.
    m_circleAngle = angle;
    const vector3df wanted = base + (up * std::cos(angle) + across * std::sin(angle)) * h;

    CZone* zone = m_owner->GetZone();
    vector3df reached = m_owner->GetPosition();
    const bool arrived = m_air->IsPathClear(reached, zone, wanted);
    if (arrived || (reached - m_owner->GetPosition()).getLengthSQ() >= Square(kAcceptedShare * step)) {
        result = {true, reached, zone};
    } else if (m_air->IsReachable(wanted, m_owner->GetZone())) {
        vector3df projected;
        m_air->ProjectOnNavSpace(wanted, projected);
        result = {true, projected, m_owner->GetZone()};
    } else {
        // The next try starts on the other side of the circle.
        m_circleAngle += kPi;
        return result;
    }
    // Negating the angle keeps the height but swaps sides for the next reposition: 30 degrees
    // becomes -30.
    if (mirror) {
        m_circleAngle = -m_circleAngle;
    }
    return result;
}

// --- Landing -----------------------------------------------------------------------------------------------

void CRedFuryAiComponent::ComputeLandingPoint() {
    vector3df point = m_owner->GetPosition();
    CZone* zone = m_owner->GetZone();
    // In these two states the end of the flight path is the starting point, if there is one;
    // otherwise it is the owner's own position.
    if (m_air != nullptr && (m_state == 13 || m_state == 14)) {
        vector3df end;
        CZone* endZone = nullptr;
        if (m_air->GetPathEndZone(end, endZone)) {
            point = end;
            zone = endZone;
        }
    }
    if (m_ground != nullptr) {
        m_ground->SetEnabled(true);
        m_ground->SetMoveMode(1);
        vector3df onMesh;
        m_ground->ProjectOnZoneNavMesh(point, zone, onMesh);
        // The point goes to the ground mesh, into the flight space and back to the mesh, so the
        // result is a ground point close to where the owner can fly. Starting from the mesh point
        // keeps the last projection meaningful without air navigation.
        vector3df inSpace = onMesh;
        if (m_air != nullptr) {
            m_air->ProjectOnZoneNavSpace(onMesh, zone, inSpace);
        }
        m_ground->ProjectOnZoneNavMesh(inSpace, zone, point);
    }
    m_destinationPoint = point;
    m_destinationZone = zone;
}

// --- Melee -------------------------------------------------------------------------------------------------

bool CRedFuryAiComponent::IsTargetInMeleeReach(const CGameObject* target) const {
    if (target == nullptr || m_awareness == nullptr) {
        return false;
    }
    // Being near is not enough: the awareness must hold an entry for the target that is marked
    // visible.
    const CAwarenessComponent::TAwarenessEntry* entry = m_awareness->FindTargetEntry(target);
    if (entry == nullptr || (entry->flags & CAwarenessComponent::ENTRY_VISIBLE) == 0) {
        return false;
    }
    const vector3df& own = m_owner->GetPosition();
    const vector3df& other = target->GetPosition();
    // The two bodies must overlap in height. An owner at 0 with height 2 cannot strike a target
    // whose feet are at 2.5.
    if (other.Z > own.Z + m_owner->GetCollisionHeight() || own.Z > other.Z + target->GetCollisionHeight()) {
        return false;
    }
    // Reach is measured from half a radius in front of the owner. A target of radius 0.5 and an
    // owner scale of 1 give a reach of 3.7, and any height difference uses up part of it.
    const vector3df front = own + m_owner->GetForwardAxis() * (m_owner->GetCollisionRadius() * 0.5f);
    const float reach = target->GetCollisionRadius() + kMeleeReachScale * m_owner->GetScale().Y;
    if ((other - front).getLengthSQ() > reach * reach) {
        return false;
    }
    // The direction is flattened, so a target higher or lower is not turned down for its height
    // again. The forward axis is not, so a pitched owner gets a narrower cone.
    vector3df flat(other.X - own.X, other.Y - own.Y, 0.0f);
    flat.normalize();
    return flat.dotProduct(m_owner->GetForwardAxis()) >= m_meleeConeCosine;
}

// Returns true only when m_meleeSector holds a sector marked as taken, so it can be called
// repeatedly. Only the index is stored, not the ring it belongs to, so a sector must be released
// while GetTarget still returns the target it was taken from.
bool CRedFuryAiComponent::TakeMeleeSector() {
    CGameObject* target = GetTarget();
    auto* ring =
        target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    if (ring == nullptr) {
        return false;
    }
    if (m_meleeSector >= 0) {
        if (ring->IsMeleeSectorUsable(m_meleeSector, m_owner, -1)) {
            return true;
        }
        // The old sector is given back before the search, so if none is found the owner is left
        // holding nothing.
        ring->SetMeleeSectorTaken(m_meleeSector, false);
        m_meleeSector = -1;
    }
    const int32_t sector = ring->FindMeleeSector(m_owner, -1);
    if (sector < 0) {
        return false;
    }
    ring->SetMeleeSectorTaken(sector, true);
    m_meleeSector = sector;
    return true;
}

bool CRedFuryAiComponent::MoveToMeleeSector() {
    CGameObject* target = GetTarget();
    auto* ring =
        target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    // The order matters: a sector is taken only once the ring, the navigation and the distance
    // have passed, so an owner too far away does not claim a new one.
    if (ring == nullptr || m_ground == nullptr ||
        (target->GetPosition() - m_owner->GetPosition()).getLengthSQ() > kMeleeSectorReach * kMeleeSectorReach ||
        !TakeMeleeSector()) {
        return false;
    }
    return m_ground->ContinuePathTo(ring->GetMeleeSectorPos(m_meleeSector), target->GetZone(), false);
}

// Safe to repeat, since a cleared index returns at once. If the target or its ring is gone there
// is no mark to remove, and only the index is reset.
void CRedFuryAiComponent::ReleaseMeleeSector() {
    if (m_meleeSector < 0) {
        return;
    }
    CGameObject* target = GetTarget();
    if (auto* ring = target != nullptr ? static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE))
                                       : nullptr) {
        ring->SetMeleeSectorTaken(m_meleeSector, false);
    }
    m_meleeSector = -1;
}
