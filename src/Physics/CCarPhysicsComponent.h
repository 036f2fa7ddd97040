#pragma once

#include "Objects/IComponent.h"
#include "Physics/CCarEngineSound.h"
#include "Physics/CCarSimulation.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>

class CComponentCarPhysics;

// The behaviour of component type id 94: a drivable four-wheeled car on its own model (CCarSimulation), not in
// the physics world. It carries the body model "jeep_body.bdae" under its object's node, animates the body and
// the wheel nodes "front_left", "front_right", "rear_left" and "rear_right", places its object from the model
// every frame, plays the layered engine sound and pushes aside and hurts the local player it runs into. Drivers
// (the player's car, the car AI, scripts) steer it through the operations below. Game thread only.
class CCarPhysicsComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 94;
    static constexpr const char* kBodyModelFile = "jeep_body.bdae";
    // Wheels in the model's order: front left, front right, rear left, rear right.
    static constexpr std::array<const char*, 4> kWheelNodeNames = {"front_left", "front_right", "rear_left",
                                                                   "rear_right"};
    // The wheel angle that means straight ahead.
    static constexpr float kStraightWheelAngle = 1.5707964f;

    explicit CCarPhysicsComponent(CGameObject* owner);
    ~CCarPhysicsComponent() override;

    // Places the model at the object, registers the car with the car collision world, sets up its box from the
    // object's node and its tables from the data, and starts the engine sound while the game runs.
    void Init() override;
    // Back to rest where it stands: no speed, pedals or steering, wheels on the ground, straight wheel angle.
    void Reset() override;
    // The first update settles the wheels; later ones step the model and place object, body and wheels.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The body's velocities and angles, the pose, forces, speed, engine, pedals and the zone's id.
    void SaveState(CDataStream& stream) override;
    // Refuses a record cut short (logged; the car keeps its state).
    void LoadState(CDataStream& stream) override;

    // --- Driver operations ------------------------------------------------------------------------------
    void SetThrottle(float value) { Simulation().GetDrive().SetThrottle(value); }
    void SetBrake(float value) { Simulation().GetDrive().SetBrake(value); }
    void SetSteering(float radians) { Simulation().GetDrive().SetSteering(radians); }
    float GetSteeringLimit() { return Simulation().GetDrive().GetSteeringLimit(); }
    void SwapPedals() { Simulation().GetDrive().SwapPedals(); }
    // The car rolls straight ahead at the speed (metres per second) from now on, in the gear that suits it.
    void SetStartingSpeed(float metresPerSecond) { Simulation().GetDrive().SetSpeed(metresPerSecond); }
    void SetDriveFlags(uint32_t flags) { Simulation().GetDrive().GetState().driveFlags = flags; }
    // The engine sound follows the engine (on) or stays as it last was (off).
    void SetEngineSoundOn(bool on) {
        m_soundCommandKind = on ? SMotionSoundCommand::kUpdate : SMotionSoundCommand::kStop;
    }
    int32_t GetSoundCommandKind() const { return m_soundCommandKind; }
    void SetBodyVisible(bool visible);
    void SetWheelsVisible(bool visible);
    // The rotation that tilts an object mounted on the car with its body model; the identity without flags.
    vantor::core::quaternion GetBodyTilt(bool pitch, bool roll) const;
    // The body model's height over its rest place (its bounce on the suspension).
    float GetBodyHeight() const { return m_simulation->GetWheels().visualHeight; }

    // --- Fields drivers read ----------------------------------------------------------------------------
    float GetSpeed() const { return State().bodySpeed; } // km/h
    int32_t GetGear() const { return State().gear; }
    int32_t GetRpm() const { return State().rpm; }
    float GetThrottle() const { return State().throttle; }
    float GetBrake() const { return State().brake; }
    float GetSteering() const { return State().steering; }
    uint32_t GetDriveFlags() const { return State().driveFlags; }
    float GetMaxSteeringAngle() const { return m_simulation->GetTables().maxSteeringAngle; }
    // Standing on the brake long enough to change between forward and reverse.
    bool IsReverseReady() const { return m_simulation->IsDirectionChangeReady(); }
    const vantor::core::vector3df& GetBodyPosition() const { return m_simulation->GetBody().position; }
    // A vector of the car's own axes turned into the car frame.
    vantor::core::vector3df TurnByBody(const vantor::core::vector3df& vector) const {
        return m_simulation->GetBody().Turn(vector);
    }
    float wheelAngle = kStraightWheelAngle;
    bool aiDriven = false;

    bool HasSettled() const { return m_settled; }
    CCarSimulation& Simulation();
    const CCarSimulation& GetSimulation() const { return *m_simulation; }
    const CCarEngineSound* GetEngineSound() const { return m_engineSound.get(); }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetBodyNode() const { return m_bodyNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetWheelNode(size_t wheel) const { return m_wheelNodes[wheel]; }

private:
    const CComponentCarPhysics& CarData() const;
    const SCarDriveState& State() const { return m_simulation->GetDrive().GetState(); }
    // A new model from the car data when the data changed since the model was made.
    void BuildSimulation();
    void BuildModelNodes();
    void StepModel(int elapsedMs);
    void PlaceObject();
    void AnimateNodes(int elapsedMs);
    void RunOverPlayer(int elapsedMs);
    void PlayEngineSound();

    std::unique_ptr<CCarSimulation> m_simulation;
    const CComponentCarPhysics* m_simulationData = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> m_bodyNode;
    std::array<vantor::Ptr<vantor::scene::ISceneNode>, 4> m_wheelNodes;
    float m_frontSpin = 0.0f;
    float m_rearSpin = 0.0f;
    std::unique_ptr<CCarEngineSound> m_engineSound;
    int32_t m_soundCommandKind = SMotionSoundCommand::kStop;
    bool m_settled = false;
};
