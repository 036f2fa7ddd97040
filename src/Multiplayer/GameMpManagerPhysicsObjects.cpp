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

using message_words::GetHalf;
using message_words::GetWord;
using message_words::PutHalf;
using message_words::PutWord;
using vantor::core::vector3df;

namespace {

// A rotation component c in [-1, 1] travels as truncate((c + 1) x 512), a 10-bit value.
constexpr float kRotationSteps = 512.0f;
// A component of exactly 1 would give (1 + 1) x 512 = 1024, one more than ten bits hold, so the
// top step stands for it.
constexpr uint32_t kLargestRotationStep = 1023;

uint32_t QuantiseRotation(float component) {
    const float steps = (component + 1.0f) * kRotationSteps;
    // The negated test also catches a NaN, which fails any comparison. Converting a NaN or a
    // negative float to an unsigned integer is undefined, so both end as step 0.
    if (!(steps >= 0.0f)) {
        return 0;
    }
    // The comparison is made on the float, before the cast, so a huge or infinite value becomes
    // 1023 as well.
    return steps >= static_cast<float>(kLargestRotationStep + 1) ? kLargestRotationStep : static_cast<uint32_t>(steps);
}

// Gives the lower edge of a step: 0 is -1, 512 is 0 and 1023 is about 0.998. A component in range
// therefore comes back up to 1/512 too small.
float RotationFromSteps(uint32_t steps) {
    return static_cast<float>(steps) * (1.0f / kRotationSteps) - 1.0f;
}

// x, y, z, w as four 10-bit values, most significant bits first, in five bytes.
void PackRotation(const vantor::core::quaternion& rotation, uint8_t* at) {
    const uint32_t x = QuantiseRotation(rotation.X);
    const uint32_t y = QuantiseRotation(rotation.Y);
    const uint32_t z = QuantiseRotation(rotation.Z);
    const uint32_t w = QuantiseRotation(rotation.W);
    // Each byte takes the bits left over from one value and the first bits of the next; the cast
    // drops the bits already written. For the rotation (0, 0, 0, 1) the steps are 512, 512, 512
    // and 1023, and the bytes become 128, 32, 8, 3 and 255.
    at[0] = static_cast<uint8_t>(x >> 2);
    at[1] = static_cast<uint8_t>(x << 6 | y >> 4);
    at[2] = static_cast<uint8_t>(y << 4 | z >> 6);
    at[3] = static_cast<uint8_t>(z << 2 | w >> 8);
    at[4] = static_cast<uint8_t>(w);
}

vantor::core::quaternion UnpackRotation(const uint8_t* at) {
    const uint32_t x = static_cast<uint32_t>(at[0]) << 2 | at[1] >> 6;
    // The masks remove the bits that belong to the value before. With the bytes 128, 32, 8, 3,
    // 255, y is (32 & 0x3F) << 4 | 8 >> 4 = 512, which is 0 again. Any change here has to be
    // mirrored in PackRotation.
    const uint32_t y = (static_cast<uint32_t>(at[1]) & 0x3F) << 4 | at[2] >> 4;
    const uint32_t z = (static_cast<uint32_t>(at[2]) & 0x0F) << 6 | at[3] >> 2;
    const uint32_t w = (static_cast<uint32_t>(at[3]) & 0x03) << 8 | at[4];
    return {RotationFromSteps(x), RotationFromSteps(y), RotationFromSteps(z), RotationFromSteps(w)};
}

} // namespace

// The result is true only when a body received the impulse: on the host, for an object with a
// physics component that has a rigid body.
bool GameMpManager::ApplyPhysicsImpulse(CGameObject* object, const vector3df& impulse, const vector3df& relativePoint) {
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

void GameMpManager::SetPhysicsObjectTransform(CGameObject* object, const vector3df& position,
                                              const vantor::core::quaternion& rotation) {
    const auto* physicsObject =
        object != nullptr ? static_cast<const CPhysicsObjectComponent*>(object->GetComponent(COMPONENT_PHYSICS_OBJECT))
                          : nullptr;
    CRigidBody* body = physicsObject != nullptr ? physicsObject->GetRigidBody() : nullptr;
    // One NaN or infinity among the seven values leaves the body where it was, since it would
    // otherwise enter the simulation.
    const bool finite = std::isfinite(position.X) && std::isfinite(position.Y) && std::isfinite(position.Z) &&
                        std::isfinite(rotation.X) && std::isfinite(rotation.Y) && std::isfinite(rotation.Z) &&
                        std::isfinite(rotation.W);
    if (body != nullptr && finite) {
        body->SetTransform(position, rotation);
    }
}

void GameMpManager::SendPhysicsObjectTransform(const CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    vantor::core::quaternion rotation;
    object->GetRotationQuat(rotation);
    // Packing covers components from -1 to 1 only. A longer quaternion would be clamped component
    // by component and arrive as a different rotation.
    rotation.normalize();
    uint16_t steps[3];
    QuantizePosition(object->GetPosition(), steps);
    uint8_t message[kPhysicsObjectStateMessageSize];
    message[0] = kMessagePhysicsObjectState;
    // The object id is at 1, the session time at 5, the position steps at 9, 11 and 13 and the
    // rotation from 15 to 19. HandlePhysicsObjectStateMessage reads the same offsets.
    PutWord(message + 1, static_cast<uint32_t>(object->GetId()));
    PutWord(message + 5, static_cast<uint32_t>(GetSessionTime()));
    PutHalf(message + 9, steps[0]);
    PutHalf(message + 11, steps[1]);
    PutHalf(message + 13, steps[2]);
    PackRotation(rotation, message + 15);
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
    auto* physicsObject = object != nullptr
                              ? static_cast<CPhysicsObjectComponent*>(object->GetComponent(COMPONENT_PHYSICS_OBJECT))
                              : nullptr;
    if (physicsObject == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_PhysicsObject: object %d has no physics object\n", objectId);
        return false;
    }
    SPhysicsObjectSample sample;
    sample.timeMs = static_cast<int32_t>(GetWord(message + 5));
    const uint16_t steps[3] = {GetHalf(message + 9), GetHalf(message + 11), GetHalf(message + 13)};
    sample.position = DequantizePosition(steps);
    sample.rotation = UnpackRotation(message + 15);
    // Four steps of 512 unpack to an all-zero quaternion, which has no direction to normalise. A
    // single step beside 512 already gives a squared length of about 0.0000038, above the limit,
    // so only that one pattern is refused.
    if (sample.rotation.getLengthSQ() < 1e-6f) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_PhysicsObject: object %d, state refused\n", objectId);
        return false;
    }
    // Truncation leaves the length slightly off 1: an identity rotation arrives with w about
    // 0.998.
    sample.rotation.normalize();
    physicsObject->AddServerSample(sample);
    return true;
}
