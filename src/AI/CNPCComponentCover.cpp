// The soldier's side of cover: searching the zone's cover points, testing whether a point hides it from its
// target and the enemies close by, holding and giving up a point, and the tests the AI asks before leaning,
// firing or throwing from cover.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "Level/CAiRegionObject.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

// Crouched behind low cover the eye is this share of the standing height.
constexpr float kLowCoverHeight = 0.45f;
// The advance search looks no farther than 15 units.
constexpr float kAdvanceReachSq = 225.0f;
// A way to cover that passes the target nearer than 5 units is refused.
constexpr float kAdvancePassSq = 25.0f;
// Cover on another floor than the target (height apart) is not advanced to.
constexpr float kAdvanceHeightGap = 6.0f;
// Squared limits on how near the target may come to the way to cover: 10 units for the search by
// distance window, 7 for the re-check of a point already picked.
constexpr float kWindowPassSq = 100.0f;
constexpr float kCheckPassSq = 49.0f;
// "In front": the target within 80 degrees of the facing.
constexpr float kInFrontDegrees = 80.0f;
// A cosine: the two directions may differ by about 45 degrees.
constexpr float kFacingTargetCos = 0.7f;
// Compared with a dot product of unit vectors, so it lets the target sit about 6 degrees across
// the middle of the cover.
constexpr float kSideSlack = 0.1f;
constexpr float kSamePlace = 0.000001f;
constexpr int kCoverTimer = 7;
constexpr int32_t kNpcCommandCoverState = 22;

bool IsUsable(const CCoverPoint& point) {
    return point.IsEnabled() && point.IsValid();
}

// A dead occupant holds nothing (one back in its pool already reads as none).
bool IsFree(const CCoverPoint& point) {
    const CGameObject* occupant = point.GetOccupant();
    return occupant == nullptr || occupant->IsDead();
}

// Height is left out, so a point straight above or below counts as the same place.
bool SamePlace(const vector3df& a, const vector3df& b) {
    return std::fabs(a.X - b.X) <= kSamePlace && std::fabs(a.Y - b.Y) <= kSamePlace;
}

// Two equal positions give the zero vector rather than a division by zero. Its dot product with
// anything is 0, which passes the "< 0" facing tests of the searches.
vector3df UnitTo(const vector3df& from, const vector3df& to) {
    vector3df d = to - from;
    if (d.getLengthSQ() > 0.0f) {
        d.normalize();
    }
    return d;
}

struct SCandidate {
    CCoverPoint* point;
    float key;
};

// The zone's usable points ordered by the squared distance from `from` to their stand position (or their own
// position), nearest first; equally near points keep the zone's order.
std::vector<SCandidate> SortedCover(const CZone* zone, const vector3df& from, bool standPosition) {
    // A missing zone yields an empty list, so a search over it simply finds nothing.
    std::vector<SCandidate> index;
    if (zone == nullptr) {
        return index;
    }
    index.reserve(zone->GetCoverPoints().size());
    for (const CZone::SCoverEntry& entry : zone->GetCoverPoints()) {
        const vector3df& at = standPosition ? entry.point->GetPosition() : entry.point->GetWorldPosition();
        index.push_back({entry.point, from.getDistanceFromSQ(at)});
    }
    // Callers depend on this order: the first point that passes their tests is the nearest one,
    // and they may stop at the first key beyond their reach.
    std::stable_sort(index.begin(), index.end(),
                     [](const SCandidate& a, const SCandidate& b) { return a.key < b.key; });
    return index;
}

// The target passes the way from the NPC to the cover (both on the same side of the point) within the limit.
bool PassesTarget(const vector3df& npc, const vector3df& cover, const vector3df& target, float limitSq) {
    // The sign tells whether the target and the NPC lie on the same side of the cover. With the
    // NPC at (0,0), cover at (10,0) and the target at (5,3), it is positive and the squared
    // distance to the way is 9, so a limit of 25 is broken. A target at (12,0) is behind the
    // cover: the sign is negative and the way counts as clear, although the target is only 2 units
    // from its end.
    const float side = UnitTo(cover, target).dotProduct(UnitTo(cover, npc));
    return side > 0.0f && PointSegmentDistanceSq(npc, cover, target) < limitSq;
}

} // namespace

// The point is kept as a bare pointer, so it is handed out only while the handle of the object
// that owns it still resolves. Read the held point through here rather than from the field.
CCoverPoint* CNPCComponent::GetCoverPoint() const {
    return m_coverOwner.Get() != nullptr ? m_coverPoint : nullptr;
}

// Claims the point by making this NPC its occupant. It does not clear the occupant of a point held
// before; that is DropCoverPoint's part, so release first when changing points.
void CNPCComponent::HoldCoverPoint(CCoverPoint* point) {
    m_coverPoint = point;
    m_coverOwner = point != nullptr && point->GetOwner() != nullptr ? point->GetOwner()->GetHandle() : ObjectHandle{};
    if (point != nullptr) {
        point->SetOccupant(m_owner);
    }
}

void CNPCComponent::DropCoverPoint() {
    // The occupant is cleared only if it is still this NPC. IsFree lets another soldier take a
    // point from a dead occupant, and a late release by the dead one must not free it under its
    // new holder.
    if (CCoverPoint* point = GetCoverPoint(); point != nullptr && point->GetOccupant() == m_owner) {
        point->SetOccupant(nullptr);
    }
    m_coverPoint = nullptr;
    m_coverOwner = ObjectHandle{};
}

// Casts a ray from the top of the watcher's collision height to the point. Without a watcher or a
// level nothing can be shown to block the view, so the answer is "not hidden".
bool CNPCComponent::IsPointHiddenFrom(const CGameObject* watcher, const vector3df& point) const {
    const CLevel* level = GetLevel();
    if (watcher == nullptr || level == nullptr) {
        return false;
    }
    const vector3df eye = watcher->GetPosition() + watcher->GetUpAxis() * watcher->GetCollisionHeight();
    vector3df hit;
    vector3df normal;
    if (!level->RayCast(eye, point - eye, hit, normal, kLevelRayGroup, kLevelSightMask)) {
        return false;
    }
    // What the ray hits must be nearer to the eye than the point; a hit at or beyond it covers
    // nothing.
    return eye.getDistanceFromSQ(hit) < eye.getDistanceFromSQ(point);
}

// Tests one spot at head height above the position: for an NPC 2 units high, 0.9 above low cover
// and 2 above high cover. The reason is written only on failure, 1 when the target sees the spot
// and 2 when another close enemy does. With neither a target nor a mind to list enemies, the
// position counts as hidden.
bool CNPCComponent::IsCoverPositionHidden(const vector3df& position, bool low, int* reason) const {
    const float height = m_owner->GetCollisionHeight() * (low ? kLowCoverHeight : 1.0f);
    const vector3df test = position + vector3df(0.0f, 0.0f, height);
    const CGameObject* target = GetTarget();
    if (target != nullptr && !IsPointHiddenFrom(target, test)) {
        if (reason != nullptr) {
            *reason = 1;
        }
        return false;
    }
    if (m_ai != nullptr) {
        std::vector<CGameObject*> close;
        m_ai->CollectCloseEnemies(close);
        for (const CGameObject* enemy : close) {
            // The target was tested above, so its ray is not cast again.
            if (enemy != target && !IsPointHiddenFrom(enemy, test)) {
                if (reason != nullptr) {
                    *reason = 2;
                }
                return false;
            }
        }
    }
    return true;
}

// Takes the nearest point that is usable, free, inside the linked region and reachable. It never
// asks whether the point hides the NPC, which is why the target-driven searches use it only when
// there is no target.
bool CNPCComponent::FindNearestCoverPoint() {
    CZone* zone = m_owner->GetZone();
    const CAiRegionObject* region = m_ai != nullptr ? m_ai->GetLinkedRegion() : nullptr;
    const CAIController* controller = GetAIController();
    const vector3df& here = m_owner->GetPosition();
    for (const SCandidate& candidate : SortedCover(zone, here, true)) {
        CCoverPoint& point = *candidate.point;
        if (!IsUsable(point) || !IsFree(point) || SamePlace(point.GetPosition(), here)) {
            continue;
        }
        if (region != nullptr && !region->Contains(point.GetPosition())) {
            continue;
        }
        if (m_navigation != nullptr && !m_navigation->QueryPath(point.GetPosition(), zone)) {
            continue;
        }
        if (controller != nullptr && !controller->IsPositionFree(m_owner, point.GetPosition())) {
            continue;
        }
        HoldCoverPoint(&point);
        return true;
    }
    return false;
}

// Looks for hidden cover that brings the NPC closer to its target. Unless noFallback is set, it
// also remembers the first hidden point met on the way, even one that gains no ground, and settles
// for that if nothing better turns up.
bool CNPCComponent::FindAdvanceCoverPoint(bool noFallback, CZone* zone) {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return FindNearestCoverPoint();
    }
    const vector3df& here = m_owner->GetPosition();
    const vector3df& there = target->GetPosition();
    const float targetSq = here.getDistanceFromSQ(there);
    const CAiRegionObject* region = m_ai != nullptr ? m_ai->GetLinkedRegion() : nullptr;
    const CAIController* controller = GetAIController();
    // This compares the NPC's own height with the target's, so when they are more than 6 units
    // apart the loop passes over every point and the search fails.
    const bool heightApart = std::fabs(here.Z - there.Z) > kAdvanceHeightGap;
    CCoverPoint* fallback = nullptr;
    float fallbackKey = 0.0f;
    for (const SCandidate& candidate : SortedCover(zone != nullptr ? zone : m_owner->GetZone(), here, true)) {
        if (candidate.key > kAdvanceReachSq) {
            break;
        }
        CCoverPoint& point = *candidate.point;
        const vector3df& stand = point.GetPosition();
        // A point's facing runs from the threat's side towards the soldier's, so a negative
        // product with the direction from target to NPC means the cover is turned the wrong way.
        if (!IsUsable(point) || (region != nullptr && !region->Contains(stand)) || !IsFree(point) ||
            point.GetFacing().dotProduct(here - there) < 0.0f || SamePlace(stand, here) || heightApart ||
            (controller != nullptr && !controller->IsPositionFree(m_owner, stand))) {
            continue;
        }
        // The sight rays are cast once per point, and only for points that passed everything cheaper.
        int hidden = -1;
        if (!noFallback && fallback == nullptr) {
            hidden = IsCoverPositionHidden(stand, true, nullptr) ? 1 : 0;
            if (hidden == 1) {
                fallback = &point;
                fallbackKey = candidate.key;
            }
        }
        // To count as an advance the point must be strictly nearer to the target than the NPC is
        // now, and the straight way there must keep clear of the target.
        if (stand.getDistanceFromSQ(there) >= targetSq || PointSegmentDistanceSq(here, stand, there) < kAdvancePassSq) {
            continue;
        }
        if (hidden < 0) {
            hidden = IsCoverPositionHidden(stand, true, nullptr) ? 1 : 0;
        }
        if (hidden == 1) {
            // The release has to come first: it drops whatever point is held, so after the hold it
            // would give up the new one.
            ReleaseCoverPoint();
            HoldCoverPoint(&point);
            return true;
        }
    }
    // Both values are squared, so the fallback must lie within about 0.71 of the distance to the
    // target. With the target 10 units away its key must be under 50, roughly 7 units.
    if (noFallback || fallback == nullptr || fallbackKey >= 0.5f * targetSq) {
        return false;
    }
    ReleaseCoverPoint();
    HoldCoverPoint(fallback);
    return true;
}

// Finds cover that moves the NPC towards a wanted distance from its target: closer when it is
// beyond refDist, no closer when it is within it. The excluded point is skipped, so a caller can
// ask for a different one.
bool CNPCComponent::FindCoverPointInRange(CZone* zone, float minDist, float maxDist, float refDist,
                                          CCoverPoint* exclude) {
    const CAIController* controller = GetAIController();
    // An NPC locked in cover with a point already chosen considers that point alone. If it is
    // taken or exposed the call fails without searching, and neither the distances nor the
    // excluded point play a part.
    if (m_ai != nullptr && m_ai->IsLockedInCover() && m_ai->GetLockedCoverPoint() != nullptr) {
        CCoverPoint* locked = m_ai->GetLockedCoverPoint();
        const bool low = (locked->GetFlags() & CCoverPoint::LOW) != 0;
        if ((controller != nullptr && !controller->IsPositionFree(m_owner, locked->GetWorldPosition())) ||
            !IsCoverPositionHidden(locked->GetWorldPosition(), low, nullptr)) {
            return false;
        }
        ReleaseCoverPoint();
        HoldCoverPoint(locked);
        return true;
    }
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return FindNearestCoverPoint();
    }
    CZone* searched = zone != nullptr ? zone : m_owner->GetZone();
    const vector3df& here = m_owner->GetPosition();
    const vector3df& there = target->GetPosition();
    const float targetSq = here.getDistanceFromSQ(there);
    const vector3df away = UnitTo(there, here);
    const CAiRegionObject* region = m_ai != nullptr ? m_ai->GetLinkedRegion() : nullptr;
    const bool far = refDist * refDist < targetSq;
    for (const SCandidate& candidate : SortedCover(searched, here, true)) {
        CCoverPoint& point = *candidate.point;
        const vector3df& at = point.GetWorldPosition();
        if (!IsUsable(point) || &point == exclude || (region != nullptr && !region->Contains(at)) || !IsFree(point) ||
            point.GetFacing().dotProduct(away) < 0.0f || SamePlace(at, here)) {
            continue;
        }
        const float fromTarget = at.getDistanceFromSQ(there);
        // With minDist 5, maxDist 20 and refDist 12, an NPC 15 units from the target is far and
        // accepts cover 5 to 15 units from it; one at 8 units accepts cover 8 to 20 units from it.
        // The NPC's present distance is always one end of the window.
        const bool inWindow = far ? (minDist * minDist <= fromTarget && fromTarget <= targetSq)
                                  : (targetSq <= fromTarget && fromTarget <= maxDist * maxDist);
        if (!inWindow || PassesTarget(here, at, there, kWindowPassSq)) {
            continue;
        }
        const bool low = (point.GetFlags() & CCoverPoint::LOW) != 0;
        if (!low) {
            // High cover is used round its edges, so the point must be open on the side where the
            // target lies: negative needs the left flag, positive the right, and exactly 0 needs
            // neither.
            const float w = point.GetSide().dotProduct(UnitTo(at, there));
            if ((w < 0.0f && (point.GetFlags() & CCoverPoint::LEFT_SIDE) == 0) ||
                (w > 0.0f && (point.GetFlags() & CCoverPoint::RIGHT_SIDE) == 0)) {
                continue;
            }
        }
        // The path query and the sight rays come last, so they run only for points that passed the
        // simple tests.
        if ((m_navigation != nullptr && !m_navigation->QueryPath(point.GetPosition(), searched)) ||
            (controller != nullptr && !controller->IsPositionFree(m_owner, at)) ||
            !IsCoverPositionHidden(at, low, nullptr)) {
            continue;
        }
        // The lock had no point yet; storing this one sends later calls into the locked branch at
        // the top.
        if (m_ai != nullptr && m_ai->IsLockedInCover()) {
            m_ai->SetLockedCoverPoint(&point);
        }
        ReleaseCoverPoint();
        HoldCoverPoint(&point);
        return true;
    }
    return false;
}

// Asks whether a point is still good without changing what is held. With skipThreat only the room
// at the point matters. Otherwise no threat at all means yes at once, before the room is tested,
// and a threat other than the current target means no.
bool CNPCComponent::CheckCoverPoint(const CCoverPoint* point, const CGameObject* threat, bool skipThreat) const {
    if (point == nullptr) {
        return false;
    }
    const CGameObject* target = GetTarget();
    if (!skipThreat) {
        if (threat == nullptr) {
            return true;
        }
        if (threat != target) {
            return false;
        }
        // The threat is known here to be non-null and equal to the target, so the target can be
        // used without a check of its own.
        const vector3df& here = m_owner->GetPosition();
        if (point->GetFacing().dotProduct(UnitTo(target->GetPosition(), here)) < 0.0f ||
            PassesTarget(here, point->GetWorldPosition(), target->GetPosition(), kCheckPassSq)) {
            return false;
        }
    }
    const CAIController* controller = GetAIController();
    if (controller != nullptr && !controller->IsPositionFree(m_owner, point->GetPosition())) {
        return false;
    }
    return skipThreat ||
           IsCoverPositionHidden(point->GetWorldPosition(), (point->GetFlags() & CCoverPoint::LOW) != 0, nullptr);
}

// Gives up the point and restarts the cover timer, even if no point was held. A maximum of -1, or
// one not above the minimum, makes the time fixed: 3000 and -1 give 3000, while 2000 and 5000 give
// a random time between them. Without a mind the timer becomes 0.
void CNPCComponent::ReleaseCoverPoint() {
    DropCoverPoint();
    const int32_t low = m_ai != nullptr ? m_ai->GetCoverTimeMin() : 0;
    const int32_t high = m_ai != nullptr ? m_ai->GetCoverTimeMax() : -1;
    m_timers[kCoverTimer] = static_cast<float>(high == -1 || high <= low ? low : RandomRange(low, high));
}

// Sends peers the current posture and position, so m_coverState must be set before the call.
void CNPCComponent::SyncCoverState(bool release) {
    if (m_navigation != nullptr) {
        m_navigation->SetFirstMove(true);
    }
    SendNpcCommand(kNpcCommandCoverState, m_coverState, m_owner->GetPosition());
    if (release) {
        ReleaseCoverPoint();
    }
}

// Picks the side from the aim yaw. Beyond 15 degrees the aim alone decides; nearer the middle the
// point must be open on that side. At yaw 10 a point open on both sides gives right, while one
// open only on the left keeps the side as it was. At yaw 3 with both sides open the two tests pass
// and the later one wins, giving left.
void CNPCComponent::UpdateCoverSide() {
    const CCoverPoint* point = GetCoverPoint();
    if (point == nullptr) {
        return;
    }
    const uint32_t flags = point->GetFlags();
    if (m_aimYaw > 15.0f || (m_aimYaw > -5.0f && (flags & CCoverPoint::RIGHT_SIDE) != 0)) {
        m_coverLeft = false;
    }
    if (m_aimYaw < -15.0f || (m_aimYaw < 5.0f && (flags & CCoverPoint::LEFT_SIDE) != 0)) {
        m_coverLeft = true;
    }
}

// Both low postures count, behind the cover and up firing over it, but only while a point is held.
bool CNPCComponent::IsInLowCover() const {
    return GetCoverPoint() != nullptr && (m_coverState == POSTURE_COVER || m_coverState == POSTURE_COVER_FIRE);
}

bool CNPCComponent::IsInHighCover() const {
    return GetCoverPoint() != nullptr && m_coverState == POSTURE_HIGH_COVER;
}

// Tells whether the held point still shields from the target's direction. Having no target counts
// as yes, having no point as no.
bool CNPCComponent::IsCoverFacingTarget() const {
    const CCoverPoint* point = GetCoverPoint();
    if (point == nullptr) {
        return false;
    }
    const CGameObject* target = GetTarget();
    return target == nullptr ||
           UnitTo(target->GetPosition(), m_owner->GetPosition()).dotProduct(point->GetFacing()) >= kFacingTargetCos;
}

namespace {

uint32_t SideFlag(bool left) {
    return left ? CCoverPoint::LEFT_SIDE : CCoverPoint::RIGHT_SIDE;
}

} // namespace

// Needs the target ahead and the point open on the side the soldier is using now, so the answer
// changes with m_coverLeft.
bool CNPCComponent::CanLeanFromCover() const {
    const CCoverPoint* point = GetCoverPoint();
    return point != nullptr && IsInFrontCone(GetTarget(), kInFrontDegrees) &&
           (point->GetFlags() & SideFlag(m_coverLeft)) != 0;
}

bool CNPCComponent::CanFireFromCoverSide(bool checkSide) const {
    const CCoverPoint* point = GetCoverPoint();
    const CGameObject* target = GetTarget();
    if (point == nullptr || !IsInFrontCone(target, kInFrontDegrees)) {
        return false;
    }
    if (!checkSide) {
        return true;
    }
    if ((point->GetFlags() & SideFlag(m_coverLeft)) == 0) {
        return false;
    }
    // This direction runs from the target to the NPC, the reverse of the one in
    // FindCoverPointInRange, so the signs are swapped: a target fully to the left gives +1 here
    // and passes the left test.
    const float g = UnitTo(target->GetPosition(), m_owner->GetPosition()).dotProduct(point->GetSide());
    return m_coverLeft ? g >= -kSideSlack : g <= kSideSlack;
}

// Only asks: the ticket tested here, from pool 1, is spent later by AddCoverGrenadeThrow. The hand
// tested is the one on the current cover side, where that method attaches the grenade.
bool CNPCComponent::CanThrowGrenadeFromCover() const {
    const CCoverPoint* point = GetCoverPoint();
    if (point == nullptr || !IsInFrontCone(GetTarget(), kInFrontDegrees)) {
        return false;
    }
    const CAIController* controller = GetAIController();
    const CComponentNPC* data = GetNpcData();
    const bool handBound = m_coverLeft ? static_cast<bool>(m_handNodeA) : static_cast<bool>(m_handNodeB);
    return controller != nullptr && controller->IsTicketAvailable(1) && handBound && data != nullptr &&
           data->grenadeTemplate >= 0 && m_grenadesLeft > 0;
}

// Chooses a low point to roll to but does not hold it. AddRollToLowCover works on the held point,
// so the caller has to hold the result first.
bool CNPCComponent::PickLowCoverPoint(CCoverPoint** out) {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return false;
    }
    CZone* zone = m_owner->GetZone();
    const CAiRegionObject* region = m_ai != nullptr ? m_ai->GetLinkedRegion() : nullptr;
    const CAIController* controller = GetAIController();
    const vector3df& here = m_owner->GetPosition();
    const vector3df away = UnitTo(target->GetPosition(), here);
    // About one crouched roll away: from 0.8 to 1.2 of its length.
    const float nearest = 0.8f * m_rollLowCoverLength;
    const float farthest = 1.2f * m_rollLowCoverLength;
    std::vector<CCoverPoint*> found;
    for (const SCandidate& candidate : SortedCover(zone, here, true)) {
        // For a roll of 3 units the ring runs from 2.4 to 3.6, so keys from 5.76 to 12.96 pass.
        // Nearer points are skipped, and the first one farther out ends the loop because the list
        // is sorted.
        if (candidate.key > farthest * farthest) {
            break;
        }
        CCoverPoint& point = *candidate.point;
        if (candidate.key < nearest * nearest || !IsUsable(point) || (point.GetFlags() & CCoverPoint::LOW) == 0 ||
            !IsFree(point)) {
            continue;
        }
        if (m_navigation != nullptr && !m_navigation->IsReachable(here, zone, point.GetPosition())) {
            continue;
        }
        if ((region != nullptr && !region->Contains(point.GetPosition())) || point.GetFacing().dotProduct(away) < 0.0f ||
            (controller != nullptr && !controller->IsPositionFree(m_owner, point.GetPosition())) ||
            !IsCoverPositionHidden(point.GetPosition(), true, nullptr)) {
            continue;
        }
        found.push_back(&point);
    }
    if (found.empty()) {
        return false;
    }
    // Any point in the ring will do, so one is drawn at random instead of taking the nearest. The
    // empty list was turned away above, so there is always something to draw.
    CCoverPoint* chosen = found[static_cast<size_t>(RandomInt(static_cast<int>(found.size())))];
    // The side is settled together with the point, even when the caller passes no out, because
    // AddRollToLowCover picks its clip by it.
    m_coverLeft = UnitTo(here, chosen->GetPosition()).dotProduct(m_owner->GetRightAxis()) > 0.0f;
    if (out != nullptr) {
        *out = chosen;
    }
    return true;
}
