// The mech carried to a point: its box through the level, characters pushed off its path, breakables broken.
#include "Physics/CPlayerMechComponent.h"

#include "Level/CCollisionZoneSet.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCharacterController.h"
#include "Objects/CBreakableComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CHitShape.h"
#include "Objects/ComponentTypeId.h"

#include <cmath>
#include <memory>

using vantor::core::vector3df;

namespace {

// sin 45 degrees = cos 45 degrees.
constexpr float kHalfRootTwo = 0.70710677f;
// For a unit normal, Z is the cosine of the slope, so 0.5 means ground tilted 60 degrees.
constexpr float kSteepestGroundZ = 0.5f;

// The horizontal unit direction from one point to another; zero when they stand one above the other.
vector3df FlatDirection(const vector3df& from, const vector3df& to) {
    vector3df direction(to.X - from.X, to.Y - from.Y, 0.0f);
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    return direction;
}

// One shape touching the capsule is enough. Empty entries are skipped and the contact points are
// not used.
bool BreakableOnPath(const CBreakableComponent& breakable, const SCapsule& path) {
    for (const std::unique_ptr<CHitShape>& shape : breakable.GetHitShapes()) {
        vector3df nearest;
        vector3df contact;
        if (shape != nullptr && shape->TestCapsule(path, nearest, contact)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Expects a unit normal. (0.8, 0, 0.6) passes unchanged; (0.96, 0, 0.28) is too steep and becomes
// a 45 degree slope facing the same way, (0.707, 0, 0.707). A normal without a horizontal part,
// such as straight down, becomes straight up.
vector3df ClampGroundNormal(const vector3df& normal) {
    if (normal.Z >= kSteepestGroundZ) {
        return normal;
    }
    const vector3df side = FlatDirection(vector3df(), normal);
    if (side.getLengthSQ() <= 0.0f) {
        return {0.0f, 0.0f, 1.0f};
    }
    return {side.X * kHalfRootTwo, side.Y * kHalfRootTwo, kHalfRootTwo};
}

// Returns whether the last sweep hit the level, not whether the target was reached; without a mech
// nothing moves and the result is false.
bool CPlayerMechComponent::MoveTo(const vector3df& target) {
    CGameObject* mech = m_mech.Get();
    if (mech == nullptr) {
        return false;
    }
    vector3df reached = target;
    vector3df normal(0.0f, 0.0f, 1.0f);
    bool hit = SweepMech(*mech, reached, normal);
    bool moved = false;
    // Each true from ClearPath means the end point was shifted, so the new path has to be checked
    // for further characters. The pass limit ends the loop when two of them keep pushing the point
    // back and forth.
    for (int pass = 0; pass < kPathPasses && ClearPath(*mech, reached); ++pass) {
        moved = true;
    }
    if (moved) {
        // The shifted point was chosen around a character without regard to walls, so it is swept
        // against the level again.
        hit = SweepMech(*mech, reached, normal);
    }
    m_groundNormal = ClampGroundNormal(normal);
    PlaceAt(reached);
    return hit;
}

bool CPlayerMechComponent::SweepMech(const CGameObject& mech, vector3df& target, vector3df& normal) const {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return false;
    }
    const float radius = mech.GetCollisionRadius();
    // The height adds a cap at each end of the capsule: radius 50 and height 100 give 200.
    const vector3df box(radius, radius, mech.GetCollisionHeight() + 2.0f * radius);
    // A mech without a capsule has no box to sweep: it goes where it is sent.
    if (radius <= 0.0f) {
        return false;
    }
    // The call takes target as its output too, so the goal is passed from a copy.
    const vector3df wanted = target;
    return level->GetCollisionZoneSet().SegmentTest(mech.GetPosition(), wanted, box, target, normal);
}

// True means a character was met and target has changed, and the scan stops there because the path
// it tested no longer holds. Breakables on the way are broken without changing target, so they
// alone give false.
bool CPlayerMechComponent::ClearPath(const CGameObject& mech, vector3df& target) const {
    const CZone* zone = mech.GetZone();
    if (zone == nullptr) {
        return false;
    }
    const SCapsule path{mech.GetPosition(), target, kPathRadiusScale * mech.GetCollisionRadius()};
    for (CGameObject* object : zone->GetObjects()) {
        // The mech and its owner would otherwise block their own path.
        if (object == nullptr || object == &mech || object == m_owner || object->IsDead() || !object->IsActive()) {
            continue;
        }
        if (object->GetComponent(COMPONENT_ACTORS_COLLISION) != nullptr) {
            const SSphere body{object->GetPosition(), object->GetCollisionRadius()};
            vector3df nearest;
            if (!ClosestPointOnSegment(path, body, nearest)) {
                continue;
            }
            // The character stands aside: the mech stops short of it, beside it as seen from the path.
            vector3df away = FlatDirection(body.centre, nearest);
            // When the path runs straight over or under the character there is no sideways
            // direction, so the mech backs off towards where it started.
            if (away.getLengthSQ() <= 0.0f) {
                away = FlatDirection(target, path.start);
            }
            // With a body radius of 40 and a path radius of 60, the point lies 100 plus the
            // clearance from the character's centre, at the centre's height.
            target = body.centre + away * (body.radius + path.radius + kPushClearance);
            Crush(object);
            return true;
        }
        auto* breakable = dynamic_cast<CBreakableComponent*>(object->GetComponent(COMPONENT_BREAKABLE));
        // Breakables already at zero health are passed over. The damage equals all the health
        // left.
        if (breakable != nullptr && breakable->GetHealth() > 0.0f && BreakableOnPath(*breakable, path)) {
            breakable->ApplyDamage(breakable->GetHealth());
        }
    }
    return false;
}

// The scene nodes are moved here too, so that their absolute positions are right at once instead
// of after the next update.
void CPlayerMechComponent::PlaceAt(const vector3df& position) {
    for (CGameObject* object : {m_mech.Get(), m_cockpit.get(), m_owner}) {
        if (object == nullptr) {
            continue;
        }
        object->SetPosition(position);
        if (object->GetSceneNode()) {
            object->GetSceneNode()->setPosition(position);
            object->GetSceneNode()->updateAbsolutePositionTree(true);
        }
    }
    m_lastMechPosition = position;
    // The mover walks on from here.
    if (m_mover != nullptr && IsEnabled()) {
        // The owner was moved in the loop above, so the mover is set up again from its new place.
        m_mover->Init(m_owner, kMoverRadius, kMoverHeight);
    }
}

void CPlayerMechComponent::Crush(CGameObject* touched) const {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CGameObject* mech = m_mech.Get();
    // Outside a session there is no game object to report to, so ClearPath may call this freely
    // and nothing is crushed.
    if (session != nullptr && mech != nullptr && touched != nullptr) {
        session->CrushPlayer(touched, mech);
    }
}
