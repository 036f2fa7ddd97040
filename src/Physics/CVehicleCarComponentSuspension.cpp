// What moves on the car's model every frame: the wheel objects, the suspension arms, the gun platform, and the
// seat models' poses.
#include "Physics/CVehicleCarComponent.h"

#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Physics/CVehicleChassis.h"

#include "vantor/core/CMatrix4.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// An arm's index is added to the front-left enumerator of both the arm and the dummy nodes, so
// each group needs four consecutive enumerators in the chassis' wheel order.
constexpr int kArmCount = 4;

// The point in the car's model frame, from the world through the car's pose.
vector3df ToModelFrame(const vector3df& world, const vector3df& position, const quaternion& rotation) {
    vector3df local = world - position;
    // The offset is taken first and then turned by the conjugate, which undoes a unit rotation.
    // Turning before subtracting would rotate about the world's origin instead of the car's.
    RotateVectorByQuaternion(local, rotation.getConjugate());
    return local;
}

} // namespace

// The wreck is tested first, so a remotely driven car that is wrecked also takes its wheels from
// the bodies.
void CVehicleCarComponent::UpdateWheels(float seconds) {
    if (!m_chassis) {
        return;
    }
    if (GetState() == STATE_WRECKED) {
        m_wheels.FollowBodies();
    } else if (IsDrivenRemotely()) {
        m_wheels.FollowRemoteChassis(*m_chassis, seconds, m_steering);
    } else {
        m_wheels.FollowChassis(*m_chassis);
    }
}

void CVehicleCarComponent::UpdateSuspensionAndGun(float seconds) {
    UpdateWheels(seconds);
    if (!m_chassis) {
        return;
    }
    // A wreck's arms keep their last rotation, while its platform is still aimed below.
    if (GetState() != STATE_WRECKED) {
        TurnSuspensionArms();
    }
    AimPlatform();
}

void CVehicleCarComponent::TurnSuspensionArms() {
    const vector3df position = m_chassis->GetPosition();
    const quaternion rotation = m_chassis->GetRotation();
    // A chassis with fewer than four wheels turns only as many arms, so no wheel is asked for past
    // its count.
    const int arms = std::min(kArmCount, m_chassis->GetWheelCount());
    for (int i = 0; i < arms; ++i) {
        const auto arm = static_cast<CVehicleCarParts::ENode>(CVehicleCarParts::NODE_SUSPENSION_FRONT_LEFT + i);
        const auto dummy = static_cast<CVehicleCarParts::ENode>(CVehicleCarParts::NODE_SUSPENSION_DUMMY_FRONT_LEFT + i);
        vector3df wheel;
        quaternion ignored;
        m_chassis->GetWheelTransform(i, wheel, ignored);
        const vector3df pivot = m_parts.GetModelPosition(arm);
        const vector3df toDummy = m_parts.GetModelPosition(dummy) - pivot;
        const vector3df toWheel = ToModelFrame(wheel, position, rotation) - pivot;
        // Both directions start at the arm's pivot and lie in the model frame, so the car's own
        // pose drops out. The rotation replaces the arm's previous one and does not add to it.
        m_parts.Get(arm)->setRotation(RotationBetween(toDummy, toWheel));
    }
}

// Reads the chassis without a check of its own; UpdateSuspensionAndGun returns first when there is
// none.
void CVehicleCarComponent::AimPlatform() {
    const vantor::Ptr<vantor::scene::ISceneNode>& platform = m_parts.Get(CVehicleCarParts::NODE_PLATFORM_SHOOTER);
    if (!platform) {
        return;
    }
    const vector3df position = m_chassis->GetPosition();
    const quaternion rotation = m_chassis->GetRotation();
    // The aim against the chassis' axes: x right, y forward, z up.
    const vector3df aim = ToModelFrame(m_aimPoint, position, rotation) -
                          m_parts.GetModelPosition(CVehicleCarParts::NODE_PLATFORM_SHOOTER);
    // An aim point exactly on the platform gives no direction, so the platform keeps its last
    // rotation.
    if (aim.getLengthSQ() == 0.0f) {
        return;
    }
    // Straight ahead (0, 1) gives 0 and a point to the right (1, 0) gives -90 degrees, so positive
    // yaw turns left.
    const float yaw = std::atan2(-aim.X, aim.Y);
    // Height is measured against the horizontal distance, so an aim of (0, 10, 10) pitches up 45
    // degrees before the limit applies.
    const float pitch = std::clamp(std::atan2(aim.Z, std::sqrt(aim.X * aim.X + aim.Y * aim.Y)), -kPlatformPitchLimit,
                                   kPlatformPitchLimit);
    const quaternion target =
        quaternion::fromEulerRadians(0.0, 0.0, yaw) * quaternion::fromEulerRadians(pitch, 0.0, 0.0);
    // Each call covers the share kPlatformFollow of the turn still left, so the member must carry
    // the rotation from frame to frame.
    m_platformRotation.slerp(m_platformRotation, target, kPlatformFollow);
    platform->setRotation(m_platformRotation);
}

void CVehicleCarComponent::UpdateSeatModels() {
    if (CGameObject* model = m_driverModel.Get()) {
        const float maxSteering = GetParameter(PARAM_STEERING_MAX);
        // Indexed by the pose's row number, so the order idle, left, right must match those
        // numbers.
        const int rows[] = {m_seatRows.driveIdle, m_seatRows.driveTurnLeft, m_seatRows.driveTurnRight};
        // The clip's length depends on the row, so the pose is asked twice: with length 0 for the
        // row alone, then with the real length for the time.
        const int row = rows[DriverPose(m_steering, maxSteering, 0).row];
        const SSeatPose pose = DriverPose(m_steering, maxSteering, SeatRowLength(model, row));
        PlaySeatRow(model, 0, row, 0, false);
        ScrubSeatLayer(model, 0, pose.timeMs, true);
    }
    const vantor::Ptr<vantor::scene::ISceneNode> root = GetOwner()->GetSceneNode();
    if (!root || !m_chassis) {
        return;
    }
    // The seat nodes' absolute transforms are read below, so they must first be brought up to the
    // car's current pose.
    root->updateAbsolutePositionTree(true);
    CGameObject* gunnerModel = m_gunnerModel.Get();
    const vantor::Ptr<vantor::scene::ISceneNode>& shooter = m_parts.Get(CVehicleCarParts::NODE_SHOOTER);
    if (gunnerModel != nullptr && GetGunner() != nullptr && shooter) {
        gunnerModel->SetPosition(shooter->getAbsolutePosition());
        // The gunner takes the shooter node's own world rotation, whereas the driver further down
        // takes the car's.
        const vector3df angles = shooter->getAbsoluteTransformation().getRotationDegrees();
        gunnerModel->SetRotation(angles.X, angles.Y, angles.Z);
    }
    CGameObject* driverModel = m_driverModel.Get();
    const vantor::Ptr<vantor::scene::ISceneNode>& seat = m_parts.Get(CVehicleCarParts::NODE_DRIVER);
    if (driverModel != nullptr && GetDriver() != nullptr && seat) {
        driverModel->SetPosition(seat->getAbsolutePosition());
        const vector3df angles = GetOwner()->GetRotation();
        driverModel->SetRotation(angles.X, angles.Y, angles.Z);
    }
}

void CVehicleCarComponent::UpdateGunnerPitch() {
    CGameObject* model = m_gunnerModel.Get();
    if (model == nullptr || !model->IsActive()) {
        return;
    }
    // As with the driver, the first call with length 0 only picks the row, whose length then gives
    // the time to scrub to.
    const int row = GunnerPose(m_gunAngles.X, 0).row == SSeatPose::ROW_UP ? m_seatRows.shootUp : m_seatRows.shootDown;
    PlaySeatRow(model, m_seatRows.postureLayer, row, 0, false);
    ScrubSeatLayer(model, m_seatRows.postureLayer, GunnerPose(m_gunAngles.X, SeatRowLength(model, row)).timeMs, false);
}
