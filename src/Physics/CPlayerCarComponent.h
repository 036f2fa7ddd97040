#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CCarPhysicsComponent;
class CGameCamera;
class PlayerComponent;

// Component type id 50: the local player driving a car of the car model (CCarPhysicsComponent). It sits on the
// player's object beside the walking player and is switched on in its place ("SwitchToCar"). It turns the move
// stick into pedals, steering and drive flags, hands the game camera to the car's camera, keeps the player at
// the driver's eyes and gives the player back to the walking behaviour when the player dies. Game thread only.
class CPlayerCarComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 50;
    static constexpr int32_t kWalkingPlayerTypeId = 42;
    // Pedal changes per millisecond: pressing and releasing the accelerator, and the brake both ways.
    static constexpr float kThrottlePerMs = 0.15f;
    static constexpr float kThrottleReleasePerMs = 0.3f;
    static constexpr float kBrakePerMs = 0.45f;
    // A wheel-angle step never turns by more than this at once (110 degrees).
    static constexpr float kMaxWheelStep = 1.9198622f;
    // Below this distance from straight ahead a centring wheel snaps straight.
    static constexpr float kSnapStraight = 0.0785398f;
    static constexpr float kCarCameraNear = 5.0f;

    explicit CPlayerCarComponent(CGameObject* owner);
    ~CPlayerCarComponent() override;

    void Init() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Only a change runs. On: the walking controls saved and hidden, look and shoot shown, the camera on the
    // car's camera. Off: the saved controls back and the camera on what it followed before.
    void SetEnabled(bool enabled) override;

    // Takes the car: its physics and the first camera node of its scene.
    void EnterCar(CGameObject* car);
    CGameObject* GetCar() const { return m_car.Get(); }
    CCarPhysicsComponent* GetCarPhysics() const;
    // The level's camera, given when the level makes the player.
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCarCamera() const { return m_carCamera; }

    // The pedals, steering and drive flags of one frame from the forward and strafe inputs.
    void Drive(int elapsedMs);
    // Turns the car's wheel angle by the strafe input (or centres it) and gives the steering angle it means.
    float UpdateWheelAngle(int elapsedMs);
    float GetSteeringOverflow() const { return m_steeringOverflow; }

private:
    PlayerComponent* WalkingPlayer() const;

    ObjectHandle m_car;
    ObjectHandle m_camera;
    vantor::Ptr<vantor::scene::ISceneNode> m_carCamera;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraTarget;
    float m_steeringOverflow = 0.0f;
    // The handler writes the owner's angles here; the car keeps its own.
    float m_handlerYaw = 0.0f;
    float m_handlerPitch = 0.0f;
};
