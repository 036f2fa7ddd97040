// The car's own driving: its values from the data, its chassis, and the player's inputs onto the wheels.
#include "Physics/CVehicleCarComponent.h"

#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleChassis.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/CMatrix4.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

// Indices into the car record's float block.
constexpr size_t kCarMaxForce = 0;
constexpr size_t kCarBrakeForce = 1;
constexpr size_t kCarMaxSpeed = 2;
constexpr size_t kCarEngineOverLimit = 3;
constexpr size_t kCarBrakeOverLimit = 4;
constexpr size_t kCarMaxSteering = 5;
constexpr size_t kCarSteeringRate = 6;
// The four values only the player's drive input reads.
constexpr size_t kCarAccelerationRate = 15;
constexpr size_t kCarBrakeRate = 16;
constexpr size_t kCarDragFactor = 17;
constexpr size_t kCarSteeringScale = 18;

constexpr float kCarRadiansPerDegree = 0.017453292f;
// A parked car holds with three times its brake force.
constexpr float kCarParkedBrakeShare = 3.0f;
// The player's steering reaches the wheels' request by this share a frame.
constexpr float kCarSteerFollow = 0.8f;
// Over the speed limit the engine only idles at this force.
constexpr float kCarOverLimitForce = 1.0f;
// A chassis asleep wakes for an engine force above this.
constexpr float kCarWakeForce = 1.0f;
constexpr int32_t kCarSleeping = 2;
constexpr int32_t kCarSimulationOff = 5;
constexpr int32_t kCarPedalScheme = CPlayerJeepComponent::CONTROL_PEDALS;

} // namespace

CVehicleCarComponent::CVehicleCarComponent(CGameObject* owner) : CVehicleComponent(owner) {}

CVehicleCarComponent::~CVehicleCarComponent() = default;

const CComponentVehicleCar* CVehicleCarComponent::GetCarData() const {
    return ComponentDataCast<CComponentVehicleCar>(m_data);
}

void CVehicleCarComponent::Init() {
    const CComponentVehicleCar* data = GetCarData();
    if (data == nullptr) {
        return;
    }
    ApplyCarData(*data);
    EnterWorld();
}

void CVehicleCarComponent::EnterWorld() {
    const CComponentVehicleCar* data = GetCarData();
    if (data == nullptr) {
        return;
    }
    if (!m_chassis && GetOwner()->GetSceneNode()) {
        BuildChassis(*data);
    }
    if (m_chassis) {
        m_chassis->AddToWorld(m_chassis->GetGroup(), m_chassis->GetMask());
    }
}

void CVehicleCarComponent::ApplyCarData(const CComponentVehicleCar& data) {
    m_drive.maxDrive = data.values[kCarMaxForce];
    m_drive.maxBrake = data.values[kCarBrakeForce];
    m_drive.topSpeed = data.values[kCarMaxSpeed];
    m_drive.steeringLimit = std::fabs(data.values[kCarMaxSteering]);
    m_drive.accelerationRate = data.values[kCarAccelerationRate];
    m_drive.brakeRate = data.values[kCarBrakeRate];
    m_drive.dragFactor = data.values[kCarDragFactor];
    m_drive.steeringScale = data.values[kCarSteeringScale];
    SetParameter(PARAM_MAX_SPEED, data.values[kCarMaxSpeed], 0);
    SetParameter(PARAM_STEERING_MAX, std::fabs(data.values[kCarMaxSteering]), 0);
    SetParameter(PARAM_STEERING_SPEED, std::fabs(data.values[kCarSteeringRate]) * kCarRadiansPerDegree, 0);
}

void CVehicleCarComponent::BuildChassis(const CComponentVehicleCar& data) {
    CGameObject* owner = GetOwner();
    vantor::scene::ISceneNode* root = owner->GetSceneNode().get();
    root->updateAbsolutePositionTree(true);
    vantor::core::matrix4 toCar;
    if (!root->getAbsoluteTransformation().getInverse(toCar)) {
        return;
    }
    // Each wheel stands where its node stands in the car's model; wheels after a missing node are left off.
    std::vector<vector3df> connections;
    for (const CContainerWheel& wheel : data.wheels) {
        const vantor::Ptr<vantor::scene::ISceneNode> node = FindNodeByName(wheel.node1.c_str(), root);
        if (!node) {
            break;
        }
        connections.push_back((toCar * node->getAbsoluteTransformation()).getTranslation());
    }
    vantor::core::quaternion rotation;
    owner->GetRotationQuat(rotation);
    m_chassis = std::make_unique<CVehicleChassis>(data, owner, connections, owner->GetPosition(), rotation);
}

void CVehicleCarComponent::OnSceneNodeLoaded() {
    EnterWorld();
}

void CVehicleCarComponent::OnSceneNodeUnloaded() {
    if (m_chassis) {
        m_chassis->RemoveFromWorld();
    }
}

void CVehicleCarComponent::SetCollisionFilter(uint16_t group, uint16_t mask, bool keep) {
    if (m_chassis) {
        m_chassis->SetCollisionFilter(group, mask, keep);
    }
}

void CVehicleCarComponent::RestoreCollisionFilter() {
    if (m_chassis) {
        m_chassis->RestoreCollisionFilter();
    }
}

void CVehicleCarComponent::SetEngineForce(float force) {
    const CComponentVehicleCar* data = GetCarData();
    const float limit = data != nullptr ? std::fabs(data->values[kCarMaxForce]) : 0.0f;
    m_engineForce = std::clamp(force, -limit, limit);
}

void CVehicleCarComponent::SetBrake(float brake) {
    const CComponentVehicleCar* data = GetCarData();
    const float limit = data != nullptr ? std::fabs(data->values[kCarMaxForce]) : 0.0f;
    m_brake = std::clamp(brake, -limit, limit);
}

bool CVehicleCarComponent::IsDrivenRemotely() const {
    if (GetState() == STATE_HOST_DRIVEN) {
        return true;
    }
    const CGameObject* driver = GetDriver();
    const CLevel* level = GetLevel();
    return driver != nullptr && level != nullptr && driver != level->GetPlayer();
}

void CVehicleCarComponent::Update(int elapsedMs) {
    const bool local = m_chassis && !IsDrivenRemotely();
    if (local) {
        FollowChassis();
    }
    if (CPlayerJeepComponent* occupant = GetOccupant()) {
        occupant->UpdateCamera(elapsedMs);
        occupant->UpdateDriveInput(elapsedMs);
    }
    if (local) {
        DriveForPlayer();
        ApplyControls(elapsedMs);
    }
    CVehicleComponent::Update(elapsedMs);
}

void CVehicleCarComponent::Hold(float brake) {
    SetEngineForce(0.0f);
    SetBrake(brake);
    m_steering = 0.0f;
}

void CVehicleCarComponent::DriveForPlayer() {
    const CComponentVehicleCar* data = GetCarData();
    const float brakeForce = data->values[kCarBrakeForce];
    const CPlayerJeepComponent* player = GetOccupant();
    // The car's own driving (following, paths) is not built: outside the player's seat the car holds.
    if (GetState() != STATE_OCCUPIED || player == nullptr ||
        (GameMpManager::IsMultiplayerGame() && GetDriver() == nullptr)) {
        Hold(GetState() == STATE_IDLE ? brakeForce * kCarParkedBrakeShare : brakeForce);
        return;
    }
    const float maxForce = data->values[kCarMaxForce];
    const float throttle = player->GetThrottle();
    if (player->GetControlMode() == kCarPedalScheme) {
        SetEngineForce(throttle * maxForce);
        SetBrake(brakeForce * player->GetBrake());
    } else if (throttle == 0.0f && std::fabs(m_speedKmH) >= kCoastSpeedKmH) {
        SetEngineForce(0.0f);
        SetBrake(brakeForce);
    } else {
        SetEngineForce(throttle * maxForce);
        SetBrake(0.0f);
    }
    const float maxSteering = GetParameter(PARAM_STEERING_MAX);
    m_steering += (std::clamp(player->GetSteering(), -1.0f, 1.0f) * maxSteering - m_steering) * kCarSteerFollow;
    const float limit = GetParameter(PARAM_MAX_SPEED);
    if (limit > 0.0f && std::fabs(m_speedKmH) > limit) {
        SetEngineForce(m_engineForce * data->values[kCarEngineOverLimit]);
        SetBrake(m_brake * data->values[kCarBrakeOverLimit]);
    }
}

void CVehicleCarComponent::ApplyControls(int elapsedMs) {
    const int32_t activation = m_chassis->GetActivationState();
    if ((activation == kCarSleeping || activation == kCarSimulationOff) && GetState() != STATE_IDLE &&
        std::fabs(m_engineForce) > kCarWakeForce) {
        m_chassis->Activate();
    }
    const float limit = GetParameter(PARAM_MAX_SPEED);
    if (limit > 0.0f && std::fabs(m_speedKmH) > limit) {
        m_engineForce = kCarOverLimitForce;
    }
    m_chassis->SetEngineForce(m_engineForce);
    m_chassis->SetBrake(m_brake);
    // The wheels turn from where they stood this frame by at most the rate, and never past the maximum.
    const float step = std::fabs(GetParameter(PARAM_STEERING_SPEED) * static_cast<float>(elapsedMs) * 0.001f);
    const float maxSteering = std::fabs(GetParameter(PARAM_STEERING_MAX));
    m_steering = m_frameStartSteering + std::clamp(m_steering - m_frameStartSteering, -step, step);
    m_steering = std::clamp(m_steering, -maxSteering, maxSteering);
    m_chassis->SetFrontSteering(m_steering);
}

void CVehicleCarComponent::FollowChassis() {
    CGameObject* owner = GetOwner();
    owner->SetPosition(m_chassis->GetPosition());
    owner->SetRotationQuat(m_chassis->GetRotation());
    const vector3df velocity = m_chassis->GetLinearVelocity();
    owner->SetVelocity(velocity);
    m_speedKmH = m_chassis->GetSpeedKmH();
    if (CPlayerJeepComponent* player = GetOccupant()) {
        player->GetOwner()->SetVelocity(velocity);
    }
}
