/*
 * Ties a simulated car to its game object: Init and loading carry the object's position into the
 * simulation, and each later update steps the simulation and writes its pose back to the object
 * and its scene nodes. The simulation exists from the constructor on and is used without null
 * checks. The stages of an update depend on their order, because wheel spin and sound read the
 * gear decided just before, and the sound also reads the object's new position. Engine speed, gear
 * and pedals live in the simulation's drive state, which is shared by animation, sound, running
 * over the player and saving.
 */
#include "Physics/CCarPhysicsComponent.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentCarPhysics.h"
#include "Physics/CCarCollisionWorld.h"
#include "Physics/CarRunOver.h"
#include "Render/ColladaScene.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr float kCarDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
constexpr int32_t kRunOverWalkingTypeId = 42;
// The body model leans by ten times the gap between its wheels' pitch and roll and the model's targets.
constexpr float kCarBodyLeanScale = 10.0f;
// The saved record: the body's 15 floats, then 3 + 3 + 3 + 2 + 3 + 3 + 3 + 3 + 1 floats, and 5 integers.
constexpr int kCarSavedBytes = 4 * (15 + 24 + 5);

// A car object without data runs on a record of zeros, which the tables clamp into a runnable car.
const CComponentCarPhysics& NoCarData() {
    static const CComponentCarPhysics record;
    return record;
}

} // namespace

// The simulation must be built first because Reset works on it. If no car data is attached yet, it
// is built from the record of zeros, and Init builds it again once real data is there.
CCarPhysicsComponent::CCarPhysicsComponent(CGameObject* owner) : IComponent(owner) {
    BuildSimulation();
    Reset();
    BuildModelNodes();
}

CCarPhysicsComponent::~CCarPhysicsComponent() {
    // The body model was loaded here and hung under the object's node, so it is taken off again.
    // The wheel nodes were only looked up in that tree and are left alone.
    if (m_bodyNode && m_bodyNode->getParent() != nullptr) {
        m_bodyNode->remove();
    }
}

const CComponentCarPhysics& CCarPhysicsComponent::CarData() const {
    const auto* data = ComponentDataCast<CComponentCarPhysics>(m_data);
    return data != nullptr ? *data : NoCarData();
}

CCarSimulation& CCarPhysicsComponent::Simulation() {
    return *m_simulation;
}

void CCarPhysicsComponent::BuildSimulation() {
    const CComponentCarPhysics& data = CarData();
    // Records are compared by address, not by content, so the second call from Init costs nothing
    // unless the component now points at another record.
    if (m_simulation != nullptr && m_simulationData == &data) {
        return;
    }
    // Built beside the old simulation, which must live until its position and yaw have been copied
    // over.
    auto simulation = std::make_unique<CCarSimulation>(data);
    if (m_simulation != nullptr) {
        // The pose stays where it was.
        simulation->Place(m_simulation->GetBody().position, m_simulation->GetBody().GetAngles().Y);
    }
    m_simulation = std::move(simulation);
    m_simulationData = &data;
}

void CCarPhysicsComponent::BuildModelNodes() {
    const vantor::Ptr<vantor::scene::ISceneNode> objectNode = m_owner != nullptr ? m_owner->GetSceneNode() : nullptr;
    if (objectNode == nullptr) {
        return;
    }
    m_bodyNode = ConstructColladaScene(kBodyModelFile, true, false);
    if (m_bodyNode) {
        m_bodyNode->removeAnimators();
        m_bodyNode->setFlags(objectNode->getFlags());
        objectNode->addChild(m_bodyNode);
        m_bodyNode->setPosition({0.0f, 0.0f, 0.0f});
        m_bodyNode->setRotation(quaternion());
        m_bodyNode->updateAbsolutePosition();
    }
    // Searched from the object's node after the body has been attached to it. A name that is not
    // found leaves a null entry, which the users of the array check for.
    for (size_t wheel = 0; wheel < kWheelNodeNames.size(); ++wheel) {
        m_wheelNodes[wheel] = FindNodeByName(kWheelNodeNames[wheel], objectNode.get());
    }
}

void CCarPhysicsComponent::Init() {
    BuildSimulation();
    const vector3df position = m_owner->GetPosition();
    // The model's yaw is in radians and runs against the object's heading in degrees: a heading of
    // 90 becomes -pi/2. PlaceObject negates it back.
    m_simulation->Place(SwapCarFrame(position), -m_owner->GetRotation().Z / kCarDegreesPerRadian);
    CCarCollisionWorld::Get().RegisterCar(*this);
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        m_simulation->SetUpBox(node->getBoundingBox());
    }
    // Makes the next update settle the wheels again at the new place.
    m_settled = false;
    // Dropped even when the game is not running, so that a repeated Init leaves no sound from
    // before; PlayEngineSound then does nothing.
    m_engineSound.reset();
    if (IsGameRunning()) {
        m_engineSound = std::make_unique<CCarEngineSound>();
        const SCarDriveState& s = State();
        m_engineSound->Start(CarData().maxRpm, s.rpm, s.gear);
        m_soundCommandKind = SMotionSoundCommand::kUpdate;
    }
}

void CCarPhysicsComponent::Reset() {
    m_simulation->Reset();
    wheelAngle = kStraightWheelAngle;
    m_frontSpin = 0.0f;
    m_rearSpin = 0.0f;
}

void CCarPhysicsComponent::Update(int elapsedMs) {
    // The object's collision bodies (type 25).
    CCollisionComponent* collision = m_owner->GetCollisionComponent();
    // Remembered so that bodies which were already disabled stay disabled after the step.
    const bool collisionEnabled = collision != nullptr && collision->IsEnabled();
    if (!m_settled) {
        // The car's own collision bodies must not hold up its wheels.
        if (collision != nullptr) {
            collision->SetEnabled(false);
            m_simulation->SettleWheels();
            collision->SetEnabled(collisionEnabled);
        } else {
            m_simulation->SettleWheels();
        }
        m_settled = true;
        // Nothing else happens in this update: its elapsed time is not simulated, and the object
        // and nodes stay as they are.
        return;
    }
    if (collision != nullptr) {
        // Synced before the step, so the bodies follow the node as it stands before PlaceObject
        // moves the object for this frame.
        collision->SyncBodiesToNode();
        collision->SetEnabled(false);
    }
    StepModel(elapsedMs);
    if (collision != nullptr) {
        collision->SetEnabled(collisionEnabled);
    }
    // Decided after the step and before the animation and the sound, which both read the gear and
    // so agree on it within a frame.
    m_simulation->GetDrive().DecideGear();
    PlaceObject();
    AnimateNodes(elapsedMs);
    RunOverPlayer(elapsedMs);
    PlayEngineSound();
}

void CCarPhysicsComponent::StepModel(int elapsedMs) {
    m_simulation->Step(elapsedMs);
}

void CCarPhysicsComponent::PlaceObject() {
    const CCarSimulation& car = *m_simulation;
    // SwapCarFrame serves both directions: Init and LoadState use it from object to model, this
    // line from model to object.
    m_owner->SetPosition(SwapCarFrame(car.GetBody().position));
    // Pitch is positive nose down: the scene turns the nose (its +y) down about -x.
    const CCarWheels& wheels = car.GetWheels();
    // The body's yaw runs over [0, 2 pi); the object's heading over (-180, 180] degrees.
    float heading = -car.GetBody().GetAngles().Y * kCarDegreesPerRadian;
    // A yaw of 3 pi / 2 gives -270 and becomes 90. A yaw of pi gives exactly -180 and becomes 180,
    // which is why the comparison includes equality.
    if (heading <= -180.0f) {
        heading += 360.0f;
    }
    m_owner->SetRotation(-wheels.pitch * kCarDegreesPerRadian, wheels.roll * kCarDegreesPerRadian, heading);
}

void CCarPhysicsComponent::AnimateNodes(int elapsedMs) {
    const CCarSimulation& car = *m_simulation;
    const CCarWheels& wheels = car.GetWheels();
    if (m_bodyNode) {
        // The body node is a child of the object's node, which already carries position, heading,
        // pitch and roll. Only the bounce and the extra lean are added here.
        m_bodyNode->setPosition({0.0f, 0.0f, wheels.visualHeight});
        m_bodyNode->setRotation(GetBodyTilt(true, true));
    }
    const SCarDriveState& s = State();
    // CarData is the raw record, not the clamped copy inside the tables, so the radius can be 0
    // here and needs its own floor before the division.
    const float radius = std::max(CarData().wheelRadius, 1e-3f);
    const auto spinRate = [&s, radius](float rimSpeed) {
        float rate = rimSpeed / radius;
        // Gear 0 is reverse. The wheels turn only the way the gear drives: a rim speed of 3 on a
        // radius of 0.3 gives a rate of 10 in a forward gear and -10 in reverse, while a negative
        // rim speed shows as standing still.
        if (s.gear == 0) {
            rate = rate > 0.0f ? -rate : 0.0f;
        } else if (rate < 0.0f) {
            rate = 0.0f;
        }
        return rate;
    };
    // Negative because rolling forward lowers the spin angle: at a rate of 10, a frame of 16 ms
    // adds -0.16 radians, and in reverse it adds 0.16.
    const float seconds = -static_cast<float>(elapsedMs) * 0.001f;
    m_frontSpin += spinRate(s.frontRimSpeed) * seconds;
    m_rearSpin += spinRate(s.rearRimSpeed) * seconds;
    // Only the front pair steers. The steering angle is negated like the yaw in PlaceObject.
    const quaternion front = quaternion::fromEulerRadians(m_frontSpin, 0.0, -s.steering);
    const quaternion rear = quaternion::fromEulerRadians(m_rearSpin, 0.0, 0.0);
    for (size_t wheel = 0; wheel < m_wheelNodes.size(); ++wheel) {
        if (m_wheelNodes[wheel]) {
            // Relies on the order of kWheelNodeNames, where entries 0 and 1 are the front wheels.
            m_wheelNodes[wheel]->setRotation(wheel < 2 ? front : rear);
        }
    }
}

// Starts from the identity and adds a lean for each flag, roll about y and pitch about x. With a
// scale of 10, a target 0.01 radians away from the wheels' roll leans the body by 0.1 radians.
// Rotations do not commute, so swapping the product would change the pose when both flags are set.
quaternion CCarPhysicsComponent::GetBodyTilt(bool pitch, bool roll) const {
    const CCarWheels& wheels = m_simulation->GetWheels();
    quaternion tilt;
    if (roll) {
        tilt = quaternion::fromEulerRadians(0.0, (wheels.visualRollTarget - wheels.roll) * kCarBodyLeanScale, 0.0);
    }
    if (pitch) {
        tilt = quaternion::fromEulerRadians(-(wheels.visualPitchTarget - wheels.pitch) * kCarBodyLeanScale, 0.0, 0.0) *
               tilt;
    }
    return tilt;
}

void CCarPhysicsComponent::RunOverPlayer(int elapsedMs) {
    CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    // The body node is required because the capsule that hits the player is taken from it.
    if (player == nullptr || !m_bodyNode) {
        return;
    }
    // A player whose component of this type is absent or disabled is left alone.
    const IComponent* walking = player->GetComponent(kRunOverWalkingTypeId);
    if (walking == nullptr || !walking->IsEnabled()) {
        return;
    }
    ::RunOverPlayer(CarCapsuleOfNode(*m_bodyNode), State().bodySpeed, CarData(), elapsedMs, m_owner, *player);
}

void CCarPhysicsComponent::PlayEngineSound() {
    // Null unless the game was running at the last Init. With the stop kind, Apply returns early
    // and the layers get no command.
    if (m_engineSound != nullptr) {
        const SCarDriveState& s = State();
        m_engineSound->Apply(m_soundCommandKind, s.rpm, s.gear, m_owner->GetPosition());
    }
}

void CCarPhysicsComponent::SetBodyVisible(bool visible) {
    if (m_bodyNode) {
        m_bodyNode->setVisible(visible);
    }
}

void CCarPhysicsComponent::SetWheelsVisible(bool visible) {
    for (const vantor::Ptr<vantor::scene::ISceneNode>& wheel : m_wheelNodes) {
        if (wheel) {
            wheel->setVisible(visible);
        }
    }
}

// LoadState reads the same fields in the same order, so both must change together, along with
// kCarSavedBytes. The record holds 15 body floats, 24 more floats up to the body speed, and five
// last values (engine speed, gear, two pedals, zone id): 44 values of 4 bytes, 176 in all.
void CCarPhysicsComponent::SaveState(CDataStream& stream) {
    const CCarSimulation& car = *m_simulation;
    const SCarDriveState& s = State();
    car.GetBody().Save(stream);
    WriteCarVector(stream, m_owner->GetPosition());
    WriteCarVector(stream, m_owner->GetRotation());
    WriteCarVector(stream, s.localVelocity);
    stream.WriteFloat(s.frontRimSpeed);
    stream.WriteFloat(s.rearRimSpeed);
    WriteCarVector(stream, s.frontLongitudinal);
    WriteCarVector(stream, s.rearLongitudinal);
    WriteCarVector(stream, s.frontTotal);
    WriteCarVector(stream, s.rearTotal);
    stream.WriteFloat(s.bodySpeed);
    stream.WriteInt(s.rpm);
    stream.WriteInt(s.gear);
    stream.WriteFloat(s.throttle);
    stream.WriteFloat(s.brake);
    const CZone* zone = m_owner->GetZone();
    stream.WriteInt(zone != nullptr ? zone->GetId() : -1);
}

void CCarPhysicsComponent::LoadState(CDataStream& stream) {
    // Checked before anything is read, so a short record cannot leave the car half loaded. The
    // stream is moved to its end, and the remaining bytes are skipped.
    if (stream.GetSize() - stream.GetPosition() < kCarSavedBytes) {
        bkf::Printf("[car] a saved car of %d bytes was refused: it needs %d", stream.GetSize() - stream.GetPosition(),
                    kCarSavedBytes);
        stream.SetPosition(stream.GetSize());
        return;
    }
    CCarSimulation& car = *m_simulation;
    SCarDriveState& s = car.GetDrive().GetState();
    car.GetBody().Load(stream);
    // Kept in locals until the whole record has been read; the object and the model are moved
    // afterwards.
    const vector3df position = ReadCarVector(stream);
    const vector3df rotation = ReadCarVector(stream);
    s.localVelocity = ReadCarVector(stream);
    s.frontRimSpeed = stream.ReadFloat();
    s.rearRimSpeed = stream.ReadFloat();
    s.frontLongitudinal = ReadCarVector(stream);
    s.rearLongitudinal = ReadCarVector(stream);
    s.frontTotal = ReadCarVector(stream);
    s.rearTotal = ReadCarVector(stream);
    s.bodySpeed = stream.ReadFloat();
    s.rpm = stream.ReadInt();
    s.gear = stream.ReadInt();
    // Through the pedals' clamps.
    car.GetDrive().SetThrottle(stream.ReadFloat());
    car.GetDrive().SetBrake(stream.ReadFloat());
    const int32_t zoneId = stream.ReadInt();
    m_owner->SetPosition(position);
    m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z);
    CLevel* level = GetLevel();
    // If there is no level or the id matches no zone, the object keeps the zone it has.
    if (CZone* zone = level != nullptr ? level->GetZoneManager()->FindZone(zoneId) : nullptr) {
        m_owner->SetZone(zone);
    }
    // Brings the model to the loaded position, without which the next PlaceObject would put the
    // object back where the model was.
    car.MoveTo(SwapCarFrame(position));
}
