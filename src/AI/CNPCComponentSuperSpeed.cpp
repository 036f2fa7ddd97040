// The soldier's queued super-speed run: it starts its super-speed row, turns to where it goes at once, takes the
// distortion material and cannot be hurt, then moves straight there at the data's super speed each frame (on
// along a waypoint chain when asked). Arriving, or reaching its cover point on a run to cover, it is vulnerable
// and looks itself again. A run that is cleared from the queue half-way ends the same way.
#include "AI/CNPCComponent.h"

#include "Level/CWayPointObject.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"

using vantor::core::vector3df;

namespace {

// Squared distance under which the run counts as there.
constexpr float kSuperSpeedArrivedSquared = 0.001f;
// The distortion look of a soldier at super speed.
constexpr const char* kSuperSpeedMaterialFile = "Executor_grunt_mat_distort.bdae";
constexpr const char* kSuperSpeedMaterial = "Marine_distort";

CHealthComponent* SuperSpeedHealthOf(const CGameObject& object) {
    return static_cast<CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH));
}

} // namespace

void CNPCComponent::FaceAtOnce(const vector3df& point, bool replicate) {
    if (m_navigation != nullptr) {
        m_navigation->FacePoint(point, true, replicate);
    } else {
        Face(point);
    }
}

void CNPCComponent::BeginSuperSpeedLook() {
    m_owner->SwitchToMaterialPack(kSuperSpeedMaterialFile, kSuperSpeedMaterial);
    if (CHealthComponent* health = SuperSpeedHealthOf(*m_owner)) {
        health->SetInvulnerable(true);
    }
}

void CNPCComponent::EndSuperSpeedRun() {
    if (!m_superSpeedRunning) {
        return;
    }
    m_superSpeedRunning = false;
    if (CHealthComponent* health = SuperSpeedHealthOf(*m_owner)) {
        health->SetInvulnerable(false);
    }
    m_owner->RestoreMaterialPack();
}

bool CNPCComponent::SuperSpeedGoal(const NPCAction& action, vector3df& goal) const {
    if ((action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) != 0) {
        goal = action.destination;
        return true;
    }
    const CWayPointObject* waypoint = action.waypoint.Get();
    if (waypoint == nullptr) {
        return false;
    }
    goal = waypoint->GetPosition();
    return true;
}

void CNPCComponent::UpdateSuperSpeed(NPCAction& action, int elapsedMs) {
    vector3df goal;
    if (!SuperSpeedGoal(action, goal)) {
        // The waypoint went back to its pool or away with its zone: the run ends where the soldier stands.
        EndSuperSpeedRun();
        action.status = NPCAction::STATUS_FAILED;
        return;
    }
    if (action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART) {
        PlayFullBody(AnimRow(NPCAnim::SuperSpeedStart), -1, 1);
        m_coverState = POSTURE_STAND;
        FaceAtOnce(goal, false);
        BeginSuperSpeedLook();
        m_superSpeedRunning = true;
        StopWeaponsFiring();
        StopAttack();
        action.status = NPCAction::STATUS_RUNNING;
    }
    const float step = action.speed * static_cast<float>(elapsedMs) * 0.001f;
    const vector3df towards = goal - m_owner->GetPosition();
    const float distance = towards.getLength();
    if (distance >= step && towards.getLengthSQ() >= kSuperSpeedArrivedSquared) {
        PlaceAt(m_owner->GetPosition() + towards * (step / distance));
        // A run to cover is over once the soldier is at its cover point.
        const CCoverPoint* cover = GetCoverPoint();
        if (action.param != kPurposeCover || cover == nullptr ||
            cover->GetPosition().getDistanceFromSQ(m_owner->GetPosition()) >= kSuperSpeedArrivedSquared) {
            return;
        }
    } else {
        PlaceAt(goal);
        const CWayPointObject* waypoint = action.waypoint.Get();
        const CWayPointObject* next = waypoint != nullptr ? waypoint->GetNextWaypoint() : nullptr;
        if ((action.flags & NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN) != 0 && next != nullptr) {
            // On along the chain: the next waypoint is the goal from the next frame on.
            action.waypoint = next->GetHandle();
            action.flags &= ~static_cast<uint32_t>(NPCAction::FLAG_ROW_OR_DESTINATION);
            FaceAtOnce(next->GetPosition(), false);
            return;
        }
    }
    EndSuperSpeedRun();
    action.status = NPCAction::STATUS_DONE;
}
