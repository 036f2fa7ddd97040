// The turret's frame: it looks for a target, turns its head towards it at the data's speed and, aligned and idle,
// plays its attack, whose fire events launch the shots (at the target, or in bursts at the zone's waypoints).
#include "AI/CLaserTurretAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "AI/PooledShot.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Math/CRandStream.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentLaserTurretAI.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Sound/CSoundManager.h"

#include "vantor/core/quaternion.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kTurretRadToDeg = 57.29578f;
constexpr float kTurretDegToRad = 0.017453292f;
// The shots' damage kind.
constexpr int32_t kTurretShotKind = 2;

// The shot sound's draw follows the C library's rand, in a stream of the turrets' own.
CRandStream g_turretSoundDraws;

// The bearing of a horizontal direction in [0, 360), measured from +x towards +y.
float TurretBearing(float dx, float dy) {
    // The axis cases give exact angles without atan2. A zero direction returns 90, which
    // AimAtTarget turns into yaw 0, so a target straight above sends the head to its rest
    // direction.
    if (dx == 0.0f) {
        return dy >= 0.0f ? 90.0f : 270.0f;
    }
    if (dy == 0.0f) {
        return dx > 0.0f ? 0.0f : 180.0f;
    }
    return WrapDegrees360(std::atan2(dy, dx) * kTurretRadToDeg);
}

} // namespace

void CLaserTurretAIComponent::Update(int elapsedMs) {
    if (m_owner->IsDead()) {
        HideBeam();
        return;
    }
    if (m_reacquire) {
        SearchTarget();
        m_reacquire = false;
    }
    bool aimed = false;
    if (m_head) {
        if (const CGameObject* target = m_target.Get()) {
            aimed = AimAtTarget(elapsedMs);
            // The handle is dropped only after the aim step, which still needs it. If the head was
            // aligned, the attack check below then runs without a target and takes the waypoint
            // branch.
            if (target->IsDead()) {
                m_target = ObjectHandle{};
            }
        } else if (const CAwarenessComponent* awareness = Awareness(); awareness != nullptr && awareness->HasAwareTarget()) {
            SearchTarget();
        }
    }
    if (m_beamObject) {
        m_beamTimer -= elapsedMs;
        // With a beam time of 100 and frames of 40 ms the timer runs 60, 20, -20, so the beam goes
        // dark in the third frame; at exactly 0 it still shows.
        if (m_beamTimer < 0) {
            HideBeam();
        }
    }
    CStatesSetComponent* states = States();
    if (!aimed || states == nullptr || m_idleState < 0 || states->GetCurrentState(0) != m_idleState) {
        return;
    }
    const CComponentLaserTurretAI* data = TurretData();
    if (const CGameObject* target = m_target.Get()) {
        // Without data the range is 0 and the strict comparison below fails at any distance, so
        // the target is dropped.
        const float range = data != nullptr ? data->range : 0.0f;
        if (m_owner->GetPosition().getDistanceFromSQ(target->GetPosition()) < range * range) {
            states->SetState(0, m_fireState, 0, -1);
        } else {
            m_target = ObjectHandle{};
        }
    } else if (!m_waypointPositions.empty()) {
        states->SetState(0, m_fireState, 0, -1);
    }
}

bool CLaserTurretAIComponent::AimAtTarget(int elapsedMs) {
    const CGameObject* target = m_target.Get();
    const CComponentLaserTurretAI* data = TurretData();
    if (target == nullptr || !m_head || data == nullptr) {
        return true;
    }
    vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    toTarget.Z = 0.0f;
    if (toTarget.getLengthSQ() > 0.0f) {
        toTarget.normalize();
    }
    // Yaw 0 faces +Y while bearings start at +X, hence the quarter turn: a target along +X has
    // bearing 0, minus 90, wrapped to 270.
    const float desired = WrapDegrees360(TurretBearing(toTarget.X, toTarget.Y) - 90.0f);
    if (m_yaw == desired) {
        return true;
    }
    m_prevYaw = m_yaw;
    const float step = static_cast<float>(elapsedMs) * data->turnSpeed * 0.001f;
    bool aligned = false;
    if (std::fabs(m_yaw - desired) <= step) {
        m_yaw = desired;
        aligned = true;
    } else {
        // The short way round: across 0/360 when the two lie more than half a turn apart.
        const float delta = std::remainder(desired - m_yaw, 360.0f);
        // From 350 to 10 the remainder of -340 is 20, so the yaw grows; a step of 3 takes it to
        // 353.
        m_yaw = WrapDegrees360(m_yaw + (delta >= 0.0f ? step : -step));
    }
    // Only this frame's change is added to the head's present rotation, which keeps its rest
    // orientation. Crossing 0 still works: 359 to 2 gives -357 degrees, whose quaternion is the
    // negative of the one for 3 degrees and stands for the same turn.
    const double half = static_cast<double>(m_yaw - m_prevYaw) * 0.5 * kTurretDegToRad;
    const vantor::core::quaternion turn(0.0f, 0.0f, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half)));
    vantor::core::quaternion rotation = m_head->getRotation() * turn;
    m_head->setRotation(rotation.normalize());
    return aligned;
}

void CLaserTurretAIComponent::Fire() {
    const CComponentLaserTurretAI* data = TurretData();
    if (data == nullptr) {
        return;
    }
    vector3df from = m_owner->GetPosition();
    if (m_muzzle) {
        m_muzzle->updateAbsolutePositionTree(false);
        from = m_muzzle->getAbsolutePosition();
    }
    vector3df aim;
    if (const CGameObject* target = m_target.Get()) {
        // Checked again because the target can leave the range between the start of the attack and
        // its fire event. This return, like the one without waypoints, leaves the burst count as
        // it was.
        if (m_owner->GetPosition().getDistanceFromSQ(target->GetPosition()) >= data->range * data->range) {
            return;
        }
        const vector3df point =
            target->GetPosition() + vector3df(0.0f, 0.0f, kAimHeightShare * target->GetCollisionHeight());
        vector3df direction = point - from;
        direction.normalize();
        // The point is far out, so the scatter below becomes a small angle: 70 units off at 7000
        // is about 7 units off at 700. A waypoint is used as it stands and takes the full scatter.
        aim = from + direction * kAimDistance;
    } else if (m_waypointPositions.empty()) {
        return;
    } else {
        aim = m_waypointPositions[static_cast<size_t>(m_waypointIndex)];
    }
    // Whole units of scatter on each coordinate, drawn in order.
    const int scatter = static_cast<int>(data->spread);
    aim.X += static_cast<float>(RandomRange(-scatter, scatter));
    aim.Y += static_cast<float>(RandomRange(-scatter, scatter));
    aim.Z += static_cast<float>(RandomRange(-scatter, scatter));
    if (LaunchShot(from, aim)) {
        if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && !m_soundIds.empty()) {
            const size_t pick = static_cast<size_t>(g_turretSoundDraws.Next()) % m_soundIds.size();
            sound->PlaySound3D(m_soundIds[pick], from, 0, 0);
        }
        ShowBeam(aim);
    }
    // Every shot counts towards the burst, whether it flew or not.
    m_shotsLeft -= 1;
    // The count must go below 0, so a burst length of 3 runs 2, 1, 0, -1 and the fourth shot draws
    // a new waypoint. Shots at a target use up the count too.
    if (m_shotsLeft < 0) {
        m_waypointIndex = RandomRange(0, static_cast<int>(m_waypointPositions.size()));
        m_shotsLeft = data->burstLength;
    }
}

bool CLaserTurretAIComponent::LaunchShot(const vector3df& from, const vector3df& aim) {
    const CComponentLaserTurretAI* data = TurretData();
    return LaunchPooledShot(data->projectileTemplateId, from, aim,
                            SShotParams{kTurretShotKind, m_owner, kTypeId, data->range});
}

void CLaserTurretAIComponent::ShowBeam(const vector3df& aim) {
    const CComponentLaserTurretAI* data = TurretData();
    // The data is read without a check, so the caller must have made sure of it, as Fire does. A
    // new shot restarts the time in full.
    m_beamTimer = data->beamTime;
    if (m_beamObject) {
        m_beamObject->SetNodeVisible(true);
    }
    if (m_beam) {
        m_beam->SetTarget(aim);
        m_beam->setVisible(true);
    }
}

void CLaserTurretAIComponent::HideBeam() {
    if (m_beamObject) {
        m_beamObject->SetNodeVisible(false);
    }
    if (m_beam) {
        m_beam->setVisible(false);
    }
}
