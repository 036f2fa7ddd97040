/*
 * Lets the player's object drive a car with the move stick. EnterCar stores the car's handle and
 * camera node, and switching on then saves the current controls and camera target, which switching
 * off gives back. While on, Update reads the input and Drive turns forward and strafe into pedal
 * changes, a steering share and drive flags on the car's physics, with UpdateWheelAngle keeping
 * the wheel angle in the car itself. The object is then moved to the active camera. A dead owner
 * hands over to the walking component before any input is read.
 */
#include "Physics/CPlayerCarComponent.h"

#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Scene/NodeSearch.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kStraightAhead = CCarPhysicsComponent::kStraightWheelAngle;

// Drive flags the player's car sends.
constexpr uint32_t kAcceleratorFlag = 1u << 0;
constexpr uint32_t kBrakeFlag = 1u << 1;
constexpr uint32_t kLeftFlag = 1u << 2;
constexpr uint32_t kRightFlag = 1u << 3;
constexpr uint32_t kReverseFlag = 1u << 5;

} // namespace

CPlayerCarComponent::CPlayerCarComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_handlerYaw, &m_handlerPitch) {
    // Starts switched off and unsubscribed without running the switching off.
    IComponent::SetEnabled(false);
    RegisterInputEvents(false);
}

CPlayerCarComponent::~CPlayerCarComponent() {
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
}

PlayerComponent* CPlayerCarComponent::WalkingPlayer() const {
    return dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kWalkingPlayerTypeId));
}

CCarPhysicsComponent* CPlayerCarComponent::GetCarPhysics() const {
    const CGameObject* car = m_car.Get();
    return car != nullptr ? dynamic_cast<CCarPhysicsComponent*>(car->GetComponent(CCarPhysicsComponent::kTypeId))
                          : nullptr;
}

void CPlayerCarComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerCarComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

// Has to run before switching on: SetEnabled takes over the view only when m_carCamera is already
// set. A null car clears both the handle and the camera node.
void CPlayerCarComponent::EnterCar(CGameObject* car) {
    m_car = car != nullptr ? car->GetHandle() : ObjectHandle();
    const vantor::Ptr<vantor::scene::ISceneNode> carNode = car != nullptr ? car->GetSceneNode() : nullptr;
    m_carCamera = carNode != nullptr ? FindCameraNode(carNode.get(), nullptr) : nullptr;
}

void CPlayerCarComponent::Init() {
    SetEnabled(false);
}

void CPlayerCarComponent::Reset() {
    m_steeringOverflow = 0.0f;
    SetEnabled(false);
}

void CPlayerCarComponent::SetEnabled(bool enabled) {
    // A repeated call must not get further: a second push would leave one controls state too many,
    // and the car's camera would be saved as the one to return to.
    if (enabled == IsEnabled()) {
        return;
    }
    ResetInput();
    IPlayerHost* host = GetPlayerHost();
    const bool hasControls = host != nullptr && host->HasLevelInterface();
    CGameCamera* camera = GetCamera();
    if (enabled) {
        if (hasControls) {
            host->PushControlsState();
            host->ShowControls(false);
            // The move stick drives; look and shoot stay with the player.
            host->EnableMoveControl(true);
            host->EnableRotateControl(true);
            host->EnableShootControl(true);
        }
        const PlayerComponent* walking = WalkingPlayer();
        if (CWeaponManager* weapons = walking != nullptr ? walking->GetWeaponManager() : nullptr) {
            weapons->SetFireMode(0);
        }
        if (camera != nullptr && m_carCamera) {
            m_savedCameraTarget = camera->GetCameraNode();
            camera->FollowNode(m_carCamera, false, true);
            // The view rolls with the car.
            if (auto* node = dynamic_cast<CCustomColladaCameraSceneNode*>(m_carCamera.get())) {
                node->SetKeepUpVector(false);
            }
            if (auto* followed = dynamic_cast<vantor::scene::ICameraSceneNode*>(camera->GetCameraNode().get())) {
                followed->setZNear(kCarCameraNear);
            }
        }
    } else {
        if (hasControls) {
            host->PopControlsState();
        }
        if (camera != nullptr && m_savedCameraTarget) {
            camera->FollowNode(m_savedCameraTarget, false, true);
        }
        m_savedCameraTarget.reset();
    }
    RegisterInputEvents(enabled);
    IComponent::SetEnabled(enabled);
}

void CPlayerCarComponent::Update(int elapsedMs) {
    if (auto* base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId))) {
        base->UpdateTimers(elapsedMs);
    }
    if (m_owner->IsDead()) {
        // Switching off first gives back the saved controls and camera, so the walking component
        // takes over from a restored state. The return keeps a dead driver from steering the car.
        SetEnabled(false);
        if (IComponent* walking = m_owner->GetComponent(kWalkingPlayerTypeId)) {
            walking->SetEnabled(true);
        }
        return;
    }
    UpdateInput(elapsedMs);
    Drive(elapsedMs);
    // The player's eyes are where the car's camera is.
    const vantor::scene::CSceneManager* scene = GetSceneManager();
    if (scene != nullptr && scene->getActiveCamera()) {
        const vantor::core::vector3df eye = scene->getActiveCamera()->getAbsolutePosition();
        // Lowered by the collision height because the eyes sit at the object's top: a camera at
        // height 180 with a collision height of 170 puts the object at 10.
        m_owner->SetPosition({eye.X, eye.Y, eye.Z - m_owner->GetCollisionHeight()});
    }
}

void CPlayerCarComponent::Drive(int elapsedMs) {
    CCarPhysicsComponent* car = GetCarPhysics();
    if (car == nullptr) {
        return;
    }
    const float ms = static_cast<float>(elapsedMs);
    // Both pedals move every frame: in 16 ms of forward the throttle gains 2.4 while the brake
    // loses 7.2, and letting go takes 4.8 off the throttle.
    car->SetThrottle(car->GetThrottle() + ms * (forward > 0.0f ? kThrottlePerMs : -kThrottleReleasePerMs));
    car->SetBrake(car->GetBrake() + ms * (forward < 0.0f ? kBrakePerMs : -kBrakePerMs));
    if (!car->aiDriven) {
        const float angle = UpdateWheelAngle(elapsedMs);
        const float maxAngle = car->GetMaxSteeringAngle();
        float steering = 0.0f;
        if (angle != kStraightAhead && maxAngle > 0.0f) {
            // Gives a signed share of the maximum angle, negative to the left: an offset of 0.2
            // with a maximum of 0.8 becomes 0.25.
            steering = std::fabs(angle - kStraightAhead) * 100.0f / maxAngle / 100.0f;
            if (angle < kStraightAhead) {
                steering = -steering;
            }
        }
        car->SetSteering(steering);
    }
    uint32_t flags = 0;
    flags |= forward > 0.0f ? kAcceleratorFlag : 0u;
    flags |= forward < 0.0f ? kBrakeFlag : 0u;
    flags |= strafe < 0.0f ? kLeftFlag : 0u;
    flags |= strafe > 0.0f ? kRightFlag : 0u;
    if (!car->aiDriven && (flags & kBrakeFlag) != 0 && car->IsReverseReady()) {
        // Standing on the brake long enough: the brake pedal now drives backwards.
        car->SwapPedals();
        // Brake and left, 2 + 4 = 6, thus go out as accelerator, left and reverse, 1 + 4 + 32 =
        // 37.
        flags = (flags & ~kBrakeFlag) | kAcceleratorFlag | kReverseFlag;
    }
    car->SetDriveFlags(flags);
}

float CPlayerCarComponent::UpdateWheelAngle(int elapsedMs) {
    CCarPhysicsComponent* car = GetCarPhysics();
    if (car == nullptr) {
        return kStraightAhead;
    }
    float wheel = car->wheelAngle;
    const float maxAngle = car->GetMaxSteeringAngle();
    // Whole numbers only: 16 ms gives 3, so the wheel moves by 3/110 of the maximum angle. The
    // change is subtracted below, so a negative turn makes the angle grow, which is to the right.
    const int32_t step = (3 * elapsedMs) / 16;
    int32_t turn = 0;
    if (strafe > 0.0f) {
        turn = -step;
        wheel = std::max(wheel, kStraightAhead);
    } else if (strafe < 0.0f) {
        turn = step;
        wheel = std::min(wheel, kStraightAhead);
    }
    float limit = 0.0f;
    if (turn == 0) {
        // Half-way back to straight each frame.
        wheel = (32.0f * wheel + 16.0f * std::numbers::pi_v<float>) / 64.0f;
        // The centring tends to pi/2: an offset of 0.4 becomes 0.2, 0.1 and then 0.05, which is
        // below kSnapStraight and ends at straight.
        if (std::fabs(wheel - kStraightAhead) < kSnapStraight) {
            wheel = kStraightAhead;
        }
        limit = car->GetSteeringLimit();
    } else {
        float change = maxAngle * static_cast<float>(turn) / 110.0f;
        if (std::fabs(change - m_steeringOverflow) > kMaxWheelStep) {
            m_steeringOverflow += std::clamp(change - m_steeringOverflow, -kMaxWheelStep, kMaxWheelStep);
            change = std::copysign(kMaxWheelStep, change);
        } else {
            m_steeringOverflow = 0.0f;
        }
        wheel -= change;
        limit = car->GetSteeringLimit();
        wheel = std::clamp(wheel, kStraightAhead - maxAngle, kStraightAhead + maxAngle);
    }
    car->wheelAngle = wheel;
    if (maxAngle <= 0.0f) {
        return kStraightAhead;
    }
    // Only the returned angle is scaled by the steering limit; the car keeps the full one. An
    // offset of 0.4 with maximum 0.8 and limit 0.4 returns an offset of 0.2.
    return (wheel - kStraightAhead) * limit / maxAngle + kStraightAhead;
}
