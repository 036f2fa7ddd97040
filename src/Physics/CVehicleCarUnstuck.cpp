// Getting the car unstuck: first it drives on with the wheels turned the other way for up to a second, then it
// stops and reverses on full lock for up to five seconds. It resumes its command once its heading has turned away
// from where it was stuck, and parks when the reversing time runs out.
#include "Physics/CVehicleCarComponent.h"

#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

enum ECarTurning : int32_t { CAR_TURNING_START = 0, CAR_TURNING_DRIVE = 1, CAR_TURNING_DONE = 2 };
enum ECarReversing : int32_t {
    CAR_REVERSING_START = 0,
    CAR_REVERSING_DRIVE = 1,
    CAR_REVERSING_BRAKE = 2,
    CAR_REVERSING_STOP = 10
};

constexpr int32_t kUnstuckTurningMs = 1000;
constexpr int32_t kUnstuckReversingMs = 5000;
constexpr float kUnstuckSlowKmH = 10.0f;
constexpr float kUnstuckStandingKmH = 1.0f;

vector3df UnstuckForwardOf(const CGameObject& owner) {
    vantor::core::quaternion rotation;
    owner.GetRotationQuat(rotation);
    vector3df forward(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(forward, rotation);
    return forward;
}

} // namespace

void CVehicleCarComponent::DriveUnstuckTurning(int elapsedMs) {
    const vector3df forward = UnstuckForwardOf(*GetOwner());
    switch (GetSubState()) {
    case CAR_TURNING_START:
        m_ai.unstuckDirection = forward;
        m_ai.unstuckSteering = -m_steering;
        m_ai.unstuckMs = kUnstuckTurningMs;
        SetSubState(CAR_TURNING_DRIVE, 0);
        break;
    case CAR_TURNING_DRIVE:
        // The wheels turn toward the request by their rate: it is asked again every frame.
        m_steering = m_ai.unstuckSteering;
        if (m_ai.unstuckMs > 0) {
            m_ai.unstuckMs -= elapsedMs;
        }
        if (forward.dotProduct(m_ai.unstuckDirection) <= 0.0f) {
            SetState(GetStateParameter(), 0);
        } else if (m_ai.unstuckMs <= 0 && m_speedKmH < kUnstuckSlowKmH) {
            SetSubState(CAR_TURNING_DONE, 0);
        }
        break;
    case CAR_TURNING_DONE:
        SetState(STATE_UNSTUCK_REVERSING, GetStateParameter());
        break;
    default:
        break;
    }
}

void CVehicleCarComponent::DriveUnstuckReversing(int elapsedMs) {
    const CComponentVehicleCar& data = *GetCarData();
    switch (GetSubState()) {
    case CAR_REVERSING_START:
        SetSubState(CAR_REVERSING_STOP, 0);
        break;
    case CAR_REVERSING_STOP:
        if (std::fabs(m_speedKmH) >= kUnstuckStandingKmH) {
            Stop();
            break;
        }
        SetEngineForce(-1.0f);
        SetBrake(0.0f);
        m_ai.unstuckSteering = m_steering < 0.0f ? -std::fabs(data.maxSteering) : std::fabs(data.maxSteering);
        m_steering = m_ai.unstuckSteering;
        m_ai.unstuckMs = kUnstuckReversingMs;
        SetSubState(CAR_REVERSING_DRIVE, 0);
        break;
    case CAR_REVERSING_DRIVE:
        // The reverse force doubles each frame up to the clamp.
        SetEngineForce(2.0f * m_engineForce);
        SetBrake(0.0f);
        m_steering = m_ai.unstuckSteering;
        m_ai.unstuckMs -= elapsedMs;
        if (UnstuckForwardOf(*GetOwner()).dotProduct(m_ai.unstuckDirection) < 0.0f) {
            SetSubState(CAR_REVERSING_BRAKE, 0);
        } else if (m_ai.unstuckMs <= 0) {
            ResetToIdle();
        }
        break;
    case CAR_REVERSING_BRAKE:
        SetEngineForce(0.0f);
        SetBrake(data.brakeForce);
        if (std::fabs(m_speedKmH) < kUnstuckStandingKmH) {
            SetState(GetStateParameter(), 0);
        }
        break;
    default:
        break;
    }
}
