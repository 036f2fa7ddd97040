// The action layers, the turn choice and the melee-sector release of the walking creatures.
#include "AI/CreatureActionLayers.h"

#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CTargetableComponent.h"

#include <cmath>

namespace {

// Degrees per radian as the creatures' turn tables take it.
constexpr float kDegreesPerRadian = 57.2957763671875f;

} // namespace

void SCreatureActionLayers::LookUp(const CStatesSetComponent& states) {
    animRoot = states.FindTransitional("AnimRoot");
    actionRoot = states.FindTransitional("ActionRoot");
    physicsRoot = states.FindTransitional("PhysicsRoot");
    moveBlend = states.FindBlend2D("Move");
    action1 = states.FindLayer("Action1");
    action2 = states.FindLayer("Action2");
    physics = states.FindLayer("Physics");
    current = action1;
}

void SCreatureActionLayers::PlayActionState(CStatesSetComponent& states, int32_t row, int32_t fadeMs) {
    const bool restingOnActions = states.GetTransitionProgress(animRoot) <= 0.0f;
    if (restingOnActions || fadeMs == 0) {
        current = action1;
        states.SetTransitionWeight(actionRoot, 0.0f, 1);
    } else {
        // The layers swap roles: with action1 in use the row goes to action2 and the transition
        // runs in direction 1, the next time back to action1 with -1. The layer must be chosen
        // before SetState below, which would otherwise replace the row that is fading out.
        current = current == action1 ? action2 : action1;
        states.StartTransition(actionRoot, current == action2 ? 1 : -1, fadeMs, 1);
    }
    states.StartTransition(animRoot, -1, fadeMs, 1);
    states.SetState(current, row, 0, -1);
}

int32_t SCreatureActionLayers::CurrentActionRow(const CStatesSetComponent& states) const {
    return states.GetCurrentState(current);
}

// The conjugate of a unit rotation is its inverse, so it brings the world direction into the
// body's frame. There +y is straight ahead (0) and +x is 90; a local (1, 1, 0) gives 45. The local
// z is ignored.
float HeadingInFrame(const vantor::core::quaternion& rotation, const vantor::core::vector3df& direction) {
    vantor::core::vector3df local = direction;
    RotateVectorByQuaternion(local, rotation.getConjugate());
    return std::atan2(local.X, local.Y) * kDegreesPerRadian;
}

int32_t FindCreatureTurn(const vantor::core::quaternion& rotation, const vantor::core::vector3df& direction) {
    const float angle = HeadingInFrame(rotation, direction);
    if (angle > -kCreatureTurnConeDegrees && angle < kCreatureTurnConeDegrees) {
        return -1;
    }
    // k = 1..4 turn left by 45..180, k = 0..-3 turn right by 45..180.
    const auto k = static_cast<int32_t>((22.5f - angle) / 45.0f);
    // The cast cuts towards zero, which makes left and right symmetric: 40 gives -0.39, so 0
    // (right 45); -40 gives 1.39, so 1 (left 45); 90 gives -1.5, so -1 (right 90). The cone test
    // must come first, as a heading of 0 gives 0.5 and would turn right by 45.
    switch (k) {
    case 1: return TURN_LEFT_45;
    case 2: return TURN_LEFT_90;
    case 3: return TURN_LEFT_135;
    case 4: return TURN_LEFT_180;
    case 0: return TURN_RIGHT_45;
    case -1: return TURN_RIGHT_90;
    case -2: return TURN_RIGHT_135;
    case -3: return TURN_RIGHT_180;
    default: return -1;
    }
}

void ReleaseMeleeSector(const ObjectHandle& target, int32_t& sector) {
    if (sector >= 0) {
        if (CGameObject* object = target.Get()) {
            if (auto* targetable = static_cast<CTargetableComponent*>(object->GetComponent(COMPONENT_TARGETABLE))) {
                targetable->SetMeleeSectorTaken(sector, false);
            }
        }
    }
    // Forgotten even when the target is gone, so that the old index is not given back on another
    // target later.
    sector = -1;
}

ECreatureHurt CreatureHurtForPart(int32_t part) {
    // Parts 12 and 13 are the front right leg, 10 and 11 the front left.
    if (part == 12 || part == 13) {
        return HURT_FRONT_RIGHT_LEG;
    }
    if (part == 10 || part == 11) {
        return HURT_FRONT_LEFT_LEG;
    }
    return HURT_BODY;
}

const CNavPoints::SNavPoint* NearestExitNavPoint(const CGameObject& owner) {
    const CZone* zone = owner.GetZone();
    const CNavPoints* points = zone != nullptr ? zone->GetNavPoints() : nullptr;
    const CNavPoints::SNavPoint* best = nullptr;
    float bestDistance = 0.0f;
    if (points == nullptr) {
        return nullptr;
    }
    // Scanned from the end: a point met later must be strictly nearer.
    const auto& all = points->GetPoints();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const float distance = it->position.getDistanceFromSQ(owner.GetPosition());
        // Squared distances are enough for comparing. The first flagged point met is taken at any
        // distance; of two equally near ones the later in the list wins, as the scan meets it
        // first.
        if (it->flag && (best == nullptr || distance < bestDistance)) {
            best = &*it;
            bestDistance = distance;
        }
    }
    return best;
}

// Squaring the meeting condition gives (v² - s²)t² + bt + dd = 0. The root is taken as 2dd /
// (sqrt(disc) - b), which never divides by v² - s² and so also works at equal speeds. Offset 10,
// target fleeing at 3, speed 5: dd = 100, b = 60, disc = 10000, t = 200 / 40 = 5, and 10 + 15 = 25
// = 5 x 5. On failure t is left untouched.
bool SolveInterceptTime(const vantor::core::vector3df& offset, const vantor::core::vector3df& velocity, float speed,
                        float& t) {
    const float dd = offset.getLengthSQ();
    const float b = 2.0f * offset.dotProduct(velocity);
    const float disc = b * b - 4.0f * dd * (velocity.getLengthSQ() - speed * speed);
    if (!(dd > 0.0f) || disc < 0.0f || !(std::sqrt(disc) > b)) {
        return false;
    }
    t = 2.0f * dd / (std::sqrt(disc) - b);
    return true;
}

bool TakeMeleeSector(CGameObject& owner, const ObjectHandle& target, int32_t& sector) {
    CGameObject* object = target.Get();
    auto* targetable =
        object != nullptr ? static_cast<CTargetableComponent*>(object->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    if (targetable == nullptr) {
        return false;
    }
    const int32_t chosen = targetable->FindMeleeSector(&owner, sector);
    if (chosen != sector) {
        // The old sector is released before the new one is stored, because the release sets sector
        // to -1. When the search finds none, that -1 stays and the result is false.
        ReleaseMeleeSector(target, sector);
        if (chosen >= 0) {
            targetable->SetMeleeSectorTaken(chosen, true);
            sector = chosen;
        }
    }
    return sector >= 0;
}

CWayPointObject* FindOrderWaypoint(const CGameObject& owner, int32_t id) {
    CWayPointObject* waypoint = nullptr;
    if (const CZone* zone = owner.GetZone()) {
        waypoint = zone->FindWaypoint(id);
    }
    if (waypoint == nullptr) {
        if (CLevel* level = GetLevel()) {
            waypoint = level->GetZoneManager()->FindWaypoint(id);
        }
    }
    return waypoint;
}

// A reached waypoint that no longer exists counts as the end of the chain, with goal and goalZone
// untouched. When no path leads on, both already name the next waypoint although the handle is
// reset.
bool ContinueWaypointChain(GroundNavigationComponent& navigation, const CGameObject& owner, WaypointHandle& waypoint,
                           vantor::core::vector3df& goal, CZone*& goalZone) {
    const CWayPointObject* reached = waypoint.Get();
    CWayPointObject* next = reached != nullptr ? reached->GetNextWaypoint() : nullptr;
    if (next == nullptr) {
        waypoint.Reset();
        return false;
    }
    waypoint = next->GetHandle();
    goal = next->GetPosition();
    goalZone = next->GetZone() != nullptr ? next->GetZone() : owner.GetZone();
    if (!navigation.ContinuePathTo(goal, goalZone, true)) {
        waypoint.Reset();
        return false;
    }
    navigation.StartMotion();
    return true;
}
