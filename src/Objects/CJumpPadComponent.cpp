/*
 * Throws the local player toward a waypoint when they come within the pad's radius. Init and
 * OnNodesChanged resolve the waypoint from the record, and Init also looks up the sound id; Update
 * relies on both. On a trigger, ComputeLaunch turns the distance and angle into a horizontal and
 * an upward velocity, which go to the player component together with the start point. Without a
 * resolved waypoint the pad does nothing.
 */
#include "Objects/CJumpPadComponent.h"

#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentJumpPad.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"

#include "bkf/DebugOutput.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kPadDegreesToRadians = 0.017453292f;

// A pad whose angle can reach nothing is data the game never ships; said once per run.
bool s_unreachableLogged = false;

// One flag serves all pads, so only the first pad that fails is named in the log, however many
// fail later.
void LogUnreachable(int32_t objectId, int32_t angle) {
    if (!s_unreachableLogged) {
        s_unreachableLogged = true;
        bkf::Printf("[level] jump pad %d with angle %d reaches nothing: no launch", objectId, angle);
    }
}

} // namespace

const CComponentJumpPad* CJumpPadComponent::GetPadData() const {
    return ComponentDataCast<CComponentJumpPad>(m_data);
}

void CJumpPadComponent::Init() {
    OnNodesChanged();
    const CComponentJumpPad* data = GetPadData();
    const CSoundManager* sounds = CSoundManager::Get();
    m_soundId = data != nullptr && sounds != nullptr ? sounds->GetSoundId(data->sound.c_str()) : -1;
}

// Looks the waypoint up afresh and overwrites the old pointer, with null when the record, level or
// zone manager is missing; Update takes null as no target.
void CJumpPadComponent::OnNodesChanged() {
    const CComponentJumpPad* data = GetPadData();
    CLevel* level = GetLevel();
    m_target = data != nullptr && level != nullptr && level->GetZoneManager() != nullptr
                   ? level->GetZoneManager()->FindWaypoint(data->targetId)
                   : nullptr;
}

// Solves the level-ground range formula, distance = speed² × sin(2 × angle) / gravity, for the
// speed. For a level distance of 9.8 at 45 degrees the sine is 1 and the speed 9.8; velocity and
// lift are then about 6.93 each and the flight takes about 1.41 seconds, which covers 9.8 again.
// On false, launch is left untouched.
bool CJumpPadComponent::ComputeLaunch(const vector3df& start, const vector3df& target, int32_t angleDegrees,
                                      SJumpPadLaunch& launch) {
    const float theta = static_cast<float>(angleDegrees) * kPadDegreesToRadians;
    const float range = std::sin(2.0f * theta);
    // The sine is the divisor below: an angle of 0 would divide by zero, and a negative sine would
    // put a negative number under the root.
    if (!(range > 0.0f)) {
        return false;
    }
    const float distance = start.getDistanceFrom(target);
    const float speed = std::sqrt(distance * kGravity / range);
    if (!std::isfinite(speed)) {
        return false;
    }
    vector3df direction = target - start;
    // When start and target coincide the direction stays zero, and the throw comes out with zero
    // velocity and lift.
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    // The direction turned upward by the angle about the horizontal axis across it, through a quaternion
    // that is not normalised first: for a rising or falling direction it is shorter than 1, and so is
    // the turned speed.
    const float half = theta * 0.5f;
    const float s = std::sin(half);
    vantor::core::quaternion turn(s * direction.Y, -s * direction.X, 0.0f, std::cos(half));
    vantor::core::matrix4 rotation;
    rotation.setRotationFromQuaternion(turn);
    const float turnedSpeed = rotation.rotateVect(direction * speed).getLength();

    launch.velocity = direction * (turnedSpeed * std::cos(theta));
    launch.lift = vector3df(0.0f, 0.0f, turnedSpeed * std::sin(theta));
    // Gravity takes lift / gravity seconds to use up the upward speed, and the fall back to the
    // start height takes as long again.
    launch.flightTime = 2.0f * launch.lift.getLength() / kGravity;
    launch.start = start;
    launch.target = target;
    return true;
}

void CJumpPadComponent::Update(int /*elapsedMs*/) {
    const CComponentJumpPad* data = GetPadData();
    CLevel* level = GetLevel();
    if (m_target == nullptr || data == nullptr || level == nullptr) {
        return;
    }
    const CGameObject* player = level->GetPlayer();
    PlayerComponent* playerComponent = level->GetPlayerComponent();
    if (player == nullptr || playerComponent == nullptr) {
        return;
    }
    const vector3df& start = player->GetPosition();
    // The radius itself is outside: a player exactly at that distance is not thrown.
    if (start.getDistanceFrom(m_owner->GetPosition()) >= data->range) {
        return;
    }
    // The player is still within the radius just after a launch; without this test the following
    // updates would throw them again and replay the sound.
    if (playerComponent->GetMovementState() == PlayerComponent::kMovementLaunched) {
        return;
    }
    SJumpPadLaunch launch;
    if (!ComputeLaunch(start, m_target->GetPosition(), data->angle, launch)) {
        LogUnreachable(m_owner->GetId(), data->angle);
        return;
    }
    playerComponent->Launch(launch.velocity, launch.lift, launch.start);
    if (CSoundManager* sounds = CSoundManager::Get(); sounds != nullptr && m_soundId >= 0) {
        sounds->PlaySound(m_soundId, -1);
    }
}
