/*
 * Chooses and plays the animation rows of a vehicle's driver and gunner models.
 * SVehicleSeatRows::Find looks up rows and layers by name, DriverPose and GunnerPose turn steering
 * and gun pitch into a kind of row and a time in it, and PlaySeatRow and ScrubSeatLayer put a row
 * and a time on a model. A pose holds an ERow, not a state index, so it has to be matched to the
 * rows Find stored before it is played.
 */
#include "Physics/VehicleSeatPoses.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include <algorithm>
#include <cmath>

namespace {

// The posture row's end stands for this pitch (degrees).
constexpr float kFullPosturePitch = 30.0f;

CStatesSetComponent* StatesOf(const CGameObject* model) {
    return model != nullptr ? dynamic_cast<CStatesSetComponent*>(model->GetComponent(COMPONENT_STATE_SET)) : nullptr;
}

// The last valid millisecond is the length less one: on a 1000 ms clip a share of 1 gives 999 and
// 0.5 gives 499. A length of 0 or the -1 of SeatRowLength gives 0.
int32_t ScrubTime(float share, int32_t lengthMs) {
    return lengthMs > 0 ? static_cast<int32_t>(std::fabs(share) * static_cast<float>(lengthMs - 1)) : 0;
}

} // namespace

// Resets every field to -1 first, so a second call with other models keeps no rows of the earlier
// ones.
void SVehicleSeatRows::Find(const CGameObject* driverModel, const CGameObject* gunnerModel) {
    *this = SVehicleSeatRows();
    if (const CStatesSetComponent* driver = StatesOf(driverModel)) {
        driveIdle = driver->FindState("DriveIdle");
        driveTurnLeft = driver->FindState("DriveTurnLeft");
        driveTurnRight = driver->FindState("DriveTurnRight");
    }
    if (const CStatesSetComponent* gunner = StatesOf(gunnerModel)) {
        shootIdle = gunner->FindState("ShootIdle");
        shootUp = gunner->FindState("ShootUp");
        shootDown = gunner->FindState("ShootDown");
        shootAttack = gunner->FindState("ShootAttack");
        postureLayer = gunner->FindLayer("MachineGunPosture");
        actionLayer = gunner->FindLayer("MachineGunAction");
    }
}

SSeatPose DriverPose(float steering, float maxSteering, int32_t clipLengthMs) {
    // A lock of 0 counts as straight ahead, which avoids the division by zero.
    const float share = maxSteering != 0.0f ? std::clamp(steering / maxSteering, -1.0f, 1.0f) : 0.0f;
    SSeatPose pose;
    if (share > 0.0f) {
        pose.row = SSeatPose::ROW_TURN_LEFT;
    } else if (share < 0.0f) {
        pose.row = SSeatPose::ROW_TURN_RIGHT;
    }
    pose.timeMs = ScrubTime(share, clipLengthMs);
    return pose;
}

SSeatPose GunnerPose(float pitchDegrees, int32_t rowLengthMs) {
    // The remainder lies within -180 to 180, so 345 becomes -15: the down row at half its length.
    const float pitch = std::remainder(pitchDegrees, 360.0f);
    SSeatPose pose;
    pose.row = pitch >= 0.0f ? SSeatPose::ROW_UP : SSeatPose::ROW_DOWN;
    pose.timeMs = ScrubTime(std::min(std::fabs(pitch) / kFullPosturePitch, 1.0f), rowLengthMs);
    return pose;
}

void PlaySeatRow(CGameObject* model, int layer, int row, uint32_t flags, bool always) {
    CStatesSetComponent* states = StatesOf(model);
    if (states == nullptr || row < 0 || layer < 0) {
        return;
    }
    if (always || states->GetCurrentState(layer) != row) {
        states->SetState(layer, row, flags, 0);
    }
}

void ScrubSeatLayer(CGameObject* model, int layer, int32_t timeMs, bool freeze) {
    auto* animation =
        model != nullptr ? dynamic_cast<CAnimationComponent*>(model->GetComponent(COMPONENT_ANIMATED)) : nullptr;
    // The layer is checked against the model's own count, since an index found on the state set
    // may be -1 or past its end.
    if (animation == nullptr || layer < 0 || layer >= animation->GetLayerCount()) {
        return;
    }
    if (freeze) {
        animation->SetLayerSpeed(layer, 0.0f);
    }
    animation->SetLayerTime(layer, timeMs);
}

int32_t SeatRowLength(const CGameObject* model, int row) {
    const CStatesSetComponent* states = StatesOf(model);
    return states != nullptr && row >= 0 ? states->GetStateDuration(row, 0) : -1;
}
