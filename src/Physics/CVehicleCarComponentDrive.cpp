// The car's own driving: its values from the data, its chassis, and the player's inputs onto the wheels.
#include "Physics/CVehicleCarComponent.h"

#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CNavMeshQuery.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarEngineSound.h"
#include "Physics/CVehicleCarParts.h"
#include "Physics/CVehicleChassis.h"
#include "Scene/NodeSearch.h"

#include "lumet/CEmitterInstance.h"

#include "bkf/DebugOutput.h"

#include "vantor/core/CMatrix4.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

constexpr float kCarRadiansPerDegree = 0.017453292f;
// A parked car holds with three times its brake force.
constexpr float kCarParkedBrakeShare = 3.0f;
// The player's steering reaches the wheels' request by this share a frame.
constexpr float kCarSteerFollow = 0.8f;
// Over the speed limit the engine only idles at this force.
constexpr float kCarOverLimitForce = 1.0f;
// A chassis asleep wakes for an engine force above this.
constexpr float kCarWakeForce = 1.0f;
// Together with kCarSimulationOff, one of the two activation states from which ApplyControls wakes
// the chassis; in any other state it leaves the activation alone.
constexpr int32_t kCarSleeping = 2;
constexpr int32_t kCarSimulationOff = 5;
constexpr int32_t kCarPedalScheme = CPlayerJeepComponent::CONTROL_PEDALS;

} // namespace

CVehicleCarComponent::CVehicleCarComponent(CGameObject* owner) : CVehicleComponent(owner) {}

// OnDestroyed, called from the destructor, runs this class's version and not that of a class
// derived from it. The query is a plain pointer that no member releases, so it is handed back here
// and cleared.
CVehicleCarComponent::~CVehicleCarComponent() {
    OnDestroyed();
    StopDrivingSounds();
    if (m_ai.query != nullptr) {
        ReleaseNavMeshQuery(m_ai.query);
        m_ai.query = nullptr;
    }
}

// Null when the component has no data; the force and brake setters then clamp everything to 0.
const CComponentVehicleCar* CVehicleCarComponent::GetCarData() const {
    return ComponentDataCast<CComponentVehicleCar>(m_data);
}

void CVehicleCarComponent::ApplyCarData(const CComponentVehicleCar& data) {
    m_drive.maxDrive = data.maxForce;
    m_drive.maxBrake = data.brakeForce;
    m_drive.topSpeed = data.maxSpeed;
    m_drive.steeringLimit = std::fabs(data.maxSteering);
    m_drive.accelerationRate = data.playerAccelerationRate;
    m_drive.brakeRate = data.playerBrakeRate;
    m_drive.dragFactor = data.playerDragFactor;
    m_drive.steeringScale = data.playerSteeringScale;
    SetParameter(PARAM_MAX_SPEED, data.maxSpeed, 0);
    SetParameter(PARAM_STEERING_MAX, std::fabs(data.maxSteering), 0);
    SetParameter(PARAM_STEERING_SPEED, std::fabs(data.steeringRate) * kCarRadiansPerDegree, 0);
}

void CVehicleCarComponent::SetEngineForce(float force) {
    const CComponentVehicleCar* data = GetCarData();
    const float limit = data != nullptr ? std::fabs(data->maxForce) : 0.0f;
    m_engineForce = std::clamp(force, -limit, limit);
}

// The bound is the maximum engine force, not the brake force. With a brake force of 50 and a
// maximum force of 100, the tripled parking brake asks for 150 and gets 100.
void CVehicleCarComponent::SetBrake(float brake) {
    const CComponentVehicleCar* data = GetCarData();
    const float limit = data != nullptr ? std::fabs(data->maxForce) : 0.0f;
    m_brake = std::clamp(brake, -limit, limit);
}

bool CVehicleCarComponent::IsGunMannedHere() const {
    const CGameObject* gunner = GetGunner();
    const CLevel* level = GetLevel();
    return gunner != nullptr && level != nullptr && gunner == level->GetPlayer();
}

// The host-driven state counts as remote even with an empty seat. Otherwise an empty seat, or no
// level, means the car is driven here, which lets its own AI run.
bool CVehicleCarComponent::IsDrivenRemotely() const {
    if (GetState() == STATE_HOST_DRIVEN) {
        return true;
    }
    const CGameObject* driver = GetDriver();
    const CLevel* level = GetLevel();
    return driver != nullptr && level != nullptr && driver != level->GetPlayer();
}

void CVehicleCarComponent::Update(int elapsedMs) {
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    m_net.frameSeconds = seconds;
    m_effectBits = 0;
    // Must come before the wheels are updated below, since refreshing their transforms loses the
    // contacts of the last physics step.
    NoteWheelContacts();
    CountDownHidden(elapsedMs);
    // Decided once, so the pose step and the control step further down agree for the whole frame.
    // Without a chassis neither runs.
    const bool local = m_chassis && !IsDrivenRemotely();
    if (local) {
        FollowChassis();
        UpdateSuspensionAndGun(seconds);
        UpdateAimPoint();
        AimGunMount();
        UpdateSeatModels();
    } else if (m_chassis) {
        PlaceFromNetwork(elapsedMs);
        UpdateWheels(seconds);
        // This device's player at the gun of a vehicle driven elsewhere aims it here.
        if (IsGunMannedHere()) {
            UpdateAimPoint();
            AimGunMount();
        }
        UpdateSeatModels();
    }
    // Comes after the car is placed, so the camera works from this frame's pose, and before
    // RunDriver, so this frame's input reaches the wheels without a frame's delay.
    if (CPlayerJeepComponent* occupant = GetOccupant()) {
        occupant->UpdateCamera(elapsedMs);
        occupant->UpdateDriveInput(elapsedMs);
    }
    if (local) {
        RunDriver(elapsedMs);
        ApplyControls(elapsedMs);
    }
    UpdateEngineSound(elapsedMs);
    UpdateWheelEmitters(elapsedMs);
    UpdateWheelEffects();
    UpdateGunnerPitch();
    // Seat models outside zones animate with the car (a zone runs its own objects).
    for (CGameObject* model : {m_gunnerModel.Get(), m_driverModel.Get()}) {
        if (model != nullptr && model->IsActive() && model->GetZone() == nullptr) {
            if (IComponent* animation = model->GetComponent(COMPONENT_ANIMATED)) {
                animation->Update(elapsedMs);
            }
        }
    }
    CVehicleComponent::Update(elapsedMs);
}

// Only the request is zeroed: ApplyControls still limits the change per frame, so turned wheels
// straighten gradually.
void CVehicleCarComponent::Hold(float brake) {
    SetEngineForce(0.0f);
    SetBrake(brake);
    m_steering = 0.0f;
}

void CVehicleCarComponent::DriveForPlayer() {
    const CComponentVehicleCar* data = GetCarData();
    const float brakeForce = data->brakeForce;
    const CPlayerJeepComponent* player = GetOccupant();
    // In a session with the driver's seat empty, or without the player's behaviour, the car is parked.
    if (player == nullptr || (GameMpManager::IsMultiplayerGame() && GetDriver() == nullptr)) {
        Hold(brakeForce * kCarParkedBrakeShare);
        return;
    }
    const float maxForce = data->maxForce;
    const float throttle = player->GetThrottle();
    // With pedals, throttle and brake act independently. In the other schemes the throttle decides
    // both: released at 5 km/h or more it brakes fully, below that the car rolls freely, and any
    // throttle lifts the brake.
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
    // Covers 80 percent of the gap to the wanted angle: from 0 toward a full lock of 0.6 it
    // requests 0.48. ApplyControls may then cut that down to the steering rate.
    m_steering += (std::clamp(player->GetSteering(), -1.0f, 1.0f) * maxSteering - m_steering) * kCarSteerFollow;
    const float limit = GetParameter(PARAM_MAX_SPEED);
    // A limit of 0 or less means no limit. The absolute speed makes it hold in reverse too.
    if (limit > 0.0f && std::fabs(m_speedKmH) > limit) {
        SetEngineForce(m_engineForce * data->overLimitForceFactor);
        SetBrake(m_brake * data->overLimitBrakeFactor);
    }
}

void CVehicleCarComponent::ApplyControls(int elapsedMs) {
    const int32_t activation = m_chassis->GetActivationState();
    // Tested on the requested force, before the speed limit replaces it below. The idle state is
    // left out so that a parked car can stay asleep.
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
    // PreUpdate stored the starting angle. At 1.5 radians per second a 20 ms frame allows 0.03, so
    // a request of 0.48 from 0.10 ends at 0.13.
    m_steering = m_frameStartSteering + std::clamp(m_steering - m_frameStartSteering, -step, step);
    // The second clamp matters when the maximum drops below the current angle: the wheels then go
    // straight to the new maximum, whatever the rate.
    m_steering = std::clamp(m_steering, -maxSteering, maxSteering);
    m_chassis->SetFrontSteering(m_steering);
}

// Runs first in a locally driven frame, because the later steps rely on the pose and speed it
// copies from the chassis.
void CVehicleCarComponent::FollowChassis() {
    CGameObject* owner = GetOwner();
    owner->SetPosition(m_chassis->GetPosition());
    // A wreck's body tumbles; the object keeps its last rotation.
    if (GetState() != STATE_WRECKED) {
        owner->SetRotationQuat(m_chassis->GetRotation());
    }
    const vector3df velocity = m_chassis->GetLinearVelocity();
    owner->SetVelocity(velocity);
    // The coasting and speed limit checks later in the frame use this stored value, so they judge
    // the speed before this frame's forces act.
    m_speedKmH = m_chassis->GetSpeedKmH();
    for (CGameObject* rider : {m_driverModel.Get(), m_gunnerModel.Get()}) {
        if (rider != nullptr) {
            rider->SetVelocity(velocity);
        }
    }
    // The player's behaviour belongs to a separate object, which needs the car's velocity handed
    // to it just as the seat models do.
    if (CPlayerJeepComponent* player = GetOccupant()) {
        player->GetOwner()->SetVelocity(velocity);
    }
}
