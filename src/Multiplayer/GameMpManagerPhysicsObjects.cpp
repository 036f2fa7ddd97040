// The session's side of the free physics objects: the host pushes their bodies and tells the others where
// they are (message 119); a client hands what it hears to the object, which replays it.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CRigidBody.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

using message_words::GetFloat;
using message_words::GetHalf;
using message_words::GetWord;
using message_words::PutFloat;
using message_words::PutHalf;
using message_words::PutWord;
using vantor::core::vector3df;

namespace {

// A rotation component in [-1, 1] travels as a signed 16-bit value of this many steps per unit.
constexpr float kRotationSteps = 32767.0f;

uint16_t QuantiseRotation(float component) {
    const float steps = std::round(std::clamp(component, -1.0f, 1.0f) * kRotationSteps);
    return static_cast<uint16_t>(static_cast<int16_t>(steps));
}

float RotationFromSteps(uint16_t steps) {
    return static_cast<float>(static_cast<int16_t>(steps)) / kRotationSteps;
}

} // namespace

bool GameMpManager::ApplyPhysicsImpulse(CGameObject* object, const vector3df& impulse,
                                        const vector3df& relativePoint) {
    const auto* physicsObject =
        object != nullptr ? static_cast<const CPhysicsObjectComponent*>(object->GetComponent(COMPONENT_PHYSICS_OBJECT))
                          : nullptr;
    CRigidBody* body = physicsObject != nullptr ? physicsObject->GetRigidBody() : nullptr;
    if (!IsServer() || body == nullptr) {
        return false;
    }
    body->ApplyImpulse(impulse, relativePoint);
    return true;
}

void GameMpManager::SendPhysicsObjectState(const CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    vantor::core::quaternion rotation;
    object->GetRotationQuat(rotation);
    rotation.normalize();
    const vector3df& position = object->GetPosition();
    uint8_t message[kPhysicsObjectStateMessageSize];
    message[0] = kMessagePhysicsObjectState;
    PutWord(message + 1, static_cast<uint32_t>(object->GetId()));
    PutWord(message + 5, static_cast<uint32_t>(GetSessionTime()));
    PutFloat(message + 9, position.X);
    PutFloat(message + 13, position.Y);
    PutFloat(message + 17, position.Z);
    PutHalf(message + 21, QuantiseRotation(rotation.X));
    PutHalf(message + 23, QuantiseRotation(rotation.Y));
    PutHalf(message + 25, QuantiseRotation(rotation.Z));
    PutHalf(message + 27, QuantiseRotation(rotation.W));
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandlePhysicsObjectStateMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPhysicsObjectStateMessageSize || message[0] != kMessagePhysicsObjectState) {
        vantor::os::Printer::log("MP_PhysicsObject: message refused, cut short or of another type\n", 1);
        return false;
    }
    // The host's objects move by its own physics; no peer places them.
    if (IsServer()) {
        vantor::os::Printer::log("MP_PhysicsObject: message refused, the host moves its objects itself\n", 1);
        return false;
    }
    const auto objectId = static_cast<int32_t>(GetWord(message + 1));
    CGameObject* object = FindMessageObject(objectId);
    auto* physicsObject =
        object != nullptr ? static_cast<CPhysicsObjectComponent*>(object->GetComponent(COMPONENT_PHYSICS_OBJECT))
                          : nullptr;
    if (physicsObject == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_PhysicsObject: object %d has no physics object\n",
                                  objectId);
        return false;
    }
    SPhysicsObjectSample sample;
    sample.timeMs = static_cast<int32_t>(GetWord(message + 5));
    sample.position.set(GetFloat(message + 9), GetFloat(message + 13), GetFloat(message + 17));
    sample.rotation = vantor::core::quaternion(RotationFromSteps(GetHalf(message + 21)),
                                               RotationFromSteps(GetHalf(message + 23)),
                                               RotationFromSteps(GetHalf(message + 25)),
                                               RotationFromSteps(GetHalf(message + 27)));
    if (!std::isfinite(sample.position.X) || !std::isfinite(sample.position.Y) ||
        !std::isfinite(sample.position.Z) || sample.rotation.getLengthSQ() == 0.0f) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_PhysicsObject: object %d, state refused\n", objectId);
        return false;
    }
    sample.rotation.normalize();
    physicsObject->AddServerSample(sample);
    return true;
}
